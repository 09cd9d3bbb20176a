#pragma once

#include "platform/nodes/ParticleSystem.h"

#include <string>

// A particle system that plays its own sound: "Effect:" plus the file's base name, when the sound table has
// that row. Reference counted like any node; main thread only.
class ParticleSystemQuadEx : public engine::ParticleSystem
{
public:
    // Autoreleased; null (the engine logs why, nothing is played) when the file does not load. On success the
    // sound of the file is played at once.
    static ParticleSystemQuadEx* create(const char* plist);

    // The key is "Effect:" plus the text between the last "/" and the last "." after it; a name without a "/"
    // or whose last part has no "." plays nothing, and so does a key that is not a row of the sound table.
    // Played with the row's duration, delay, loop flag and volume.
    void playSoundEffect(const char* file);

protected:
    ParticleSystemQuadEx() = default;
};
