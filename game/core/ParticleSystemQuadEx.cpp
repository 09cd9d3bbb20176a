/*
 * Loads a particle system and, only if that succeeds, plays the sound whose key is cut out of the
 * file's path.
 */
#include "game/core/ParticleSystemQuadEx.h"

#include "game/core/Common.h"

namespace
{

// "" when the name gives no key.
std::string soundKeyOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    const size_t dot = file.rfind('.');
    // A dot before the last slash belongs to a folder: "fx.v2/star" gives no key.
    if (dot == std::string::npos || dot < slash)
        return std::string();
    // "particles/star.plist" has its slash at 9 and its dot at 14, so 4 characters from 10 give
    // "Effect:star".
    return "Effect:" + file.substr(slash + 1, dot - slash - 1);
}

} // namespace

ParticleSystemQuadEx* ParticleSystemQuadEx::create(const char* plist)
{
    if (!plist)
        return nullptr;
    auto* system = new ParticleSystemQuadEx();
    ParticleSystemQuadEx* made = engine::autoreleaseIfInitialised(system, system->initWithFile(plist));
    if (made)
        made->playSoundEffect(plist);
    return made;
}

void ParticleSystemQuadEx::playSoundEffect(const char* file)
{
    if (!file)
        return;
    const std::string key = soundKeyOf(file);
    if (key.empty() || !QJAudioControllerT<SoundTemplate>::hasSoundKey(key))
        return;
    Common::sound.play(key);
}
