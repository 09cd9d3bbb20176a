#include "game/core/Common.h"

QJAudioControllerT<SoundTemplate>& Common::sound = *new QJAudioControllerT<SoundTemplate>();
