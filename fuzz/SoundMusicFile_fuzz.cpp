// The bonfire's music file readers on property lists from the input: an array read as a song file, the
// free-play table and a note list; a dictionary read as a note timing file; then every lookup over a range
// of songs, segments and sets.
#include "game/minigames/bonfire/P011.h"
#include "game/minigames/bonfire/SoundMusicFile.h"

#include "fuzz/FuzzEngine.h"
#include "platform/value/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::ValueVector list;
    engine::ValueMap map;
    if (!engine::PropertyList::parseValueVector(data, size, list))
        list.clear();
    if (!engine::PropertyList::parseValueMap(data, size, map))
        map.clear();
    (void)P011::parseNoteList(list);
    auto file = SoundMusicFile::createFromData({list}, list, {map});
    using namespace ZRP011EnumClass;
    for (int song = 0; song <= 2; ++song)
    {
        for (int index = -1; index <= 8; ++index)
        {
            for (int key = 0; key <= 6; ++key)
                (void)file->getMusicById(song, index, static_cast<SoundMusicTypeKey>(key));
            (void)file->getSlideMusicID(song, index, SlideRight);
            (void)file->getSlideMusicID(song, index, SlideLeft);
            (void)file->getClickMusicID(song, index);
            (void)file->getMusicTimeRange(song, index);
            for (int key = 0; key <= 4; ++key)
                (void)file->getMusicNoteById(song, index, static_cast<MusicNoteTypeKey>(key));
        }
    }
    for (int set = -1; set <= 8; ++set)
    {
        (void)file->getManualClickMusicID(set);
        (void)file->getManualSlideMusicID(set, SlideLeft);
        (void)file->getManualHoldMusicID(set);
    }
    return 0;
}
