#pragma once

#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"

// Services every scene of the game shares.
class Common
{
public:
    // The game's one sound controller, made when the program is loaded and never destroyed, so that no
    // destructor runs against a scheduler already torn down at exit.
    static QJAudioControllerT<SoundTemplate>& sound;
};
