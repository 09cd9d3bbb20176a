/*
 * Loads the bonfire's song, free-play and timing plists into memory and answers lookups on them by
 * song, segment and key. Loading fills the three members once; the lookups are const and leave
 * them unchanged. A text lookup first finds the right map, or null when a number is out of range,
 * then reads one value from it as text. The slide, click and time lookups go on to cut that text
 * at its commas and pick a position, draw at random or parse numbers.
 */
#include "game/minigames/bonfire/SoundMusicFile.h"

#include "framework/services/VKUtils.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/value/PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace
{

const char* const kFolder = "game/p011_bonfire/";

const char* keyName(ZRP011EnumClass::SoundMusicTypeKey key)
{
    switch (key)
    {
    case ZRP011EnumClass::MusicKeyMusic: return "music";
    case ZRP011EnumClass::MusicKeyTime: return "time";
    case ZRP011EnumClass::MusicKeyClick: return "click";
    case ZRP011EnumClass::MusicKeySlide: return "slide";
    case ZRP011EnumClass::MusicKeyHold: return "hold";
    }
    return "";
}

// Accepts a null map so that the results of element() and manualSet() can be passed in unchecked;
// a null map and an absent key both give "".
std::string textOf(const engine::ValueMap* map, const char* key)
{
    if (!map)
        return "";
    auto found = map->find(key);
    return found == map->end() ? std::string() : found->second.asString();
}

bool missing(const std::string& path)
{
    if (engine::FileUtils::getInstance().isFileExist(path))
        return false;
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "SoundMusicFile::init",
                       ("missing " + path).c_str());
    return true;
}

// Right reads position 1, left position 0 and any other type position 2, counted after empty
// pieces are dropped. With "a,b", right gives "b", left gives "a" and the rest give "".
std::string slidePiece(const std::string& slide, ZRP011EnumClass::SlideModeType type)
{
    const std::vector<std::string> pieces = SoundMusicFile::commaPieces(slide);
    const size_t index = type == ZRP011EnumClass::SlideRight ? 1 : type == ZRP011EnumClass::SlideLeft ? 0 : 2;
    return index < pieces.size() ? pieces[index] : std::string();
}

std::string randomPiece(const std::string& list)
{
    std::vector<std::string> pieces = SoundMusicFile::commaPieces(list);
    if (pieces.empty())
        return "";
    // The generator is seeded afresh on each call and nothing is remembered between calls, so the
    // same key can come up twice running.
    std::mt19937 generator(engine::Random::deviceSeed());
    std::shuffle(pieces.begin(), pieces.end(), generator);
    return pieces.front();
}

// A whole number text, such as "1500"; false for anything else.
bool parseNumber(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod reads the longest numeric start of the text and moves end past it: "1500" gives 1500
    // and "12.5" gives 12.5. If end has not moved, no number was found and out keeps its old
    // value.
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    out = static_cast<float>(value);
    return true;
}

} // namespace

// Returns a null pointer, not the object of createEmpty(), as soon as one file is missing;
// whatever was read before that is dropped.
std::shared_ptr<SoundMusicFile> SoundMusicFile::create()
{
    std::vector<engine::ValueVector> songs;
    // Files are numbered from 1 and pushed in order, so music1.plist lands at position 0. song()
    // subtracts 1 on the strength of this order.
    for (int n = 1; n <= kSongCount; ++n)
    {
        const std::string path = std::string(kFolder) + "music" + std::to_string(n) + ".plist";
        if (missing(path))
            return nullptr;
        songs.push_back(engine::PropertyList::readValueVector(path));
    }
    const std::string manualPath = std::string(kFolder) + "manual.plist";
    if (missing(manualPath))
        return nullptr;
    engine::ValueVector manual = engine::PropertyList::readValueVector(manualPath);
    std::vector<engine::ValueMap> timings;
    for (int n = 1; n <= kSongCount; ++n)
    {
        const std::string path = std::string(kFolder) + "music" + std::to_string(n) + "note.plist";
        if (missing(path))
            return nullptr;
        timings.push_back(engine::PropertyList::readValueMap(path));
    }
    return createFromData(std::move(songs), std::move(manual), std::move(timings));
}

std::shared_ptr<SoundMusicFile> SoundMusicFile::createEmpty()
{
    // The constructor is private, which rules out std::make_shared; new works because this is a
    // member.
    return std::shared_ptr<SoundMusicFile>(new SoundMusicFile());
}

// Sizes are taken as given, so there may be fewer timings than songs. That is why getMusicNoteById
// checks its number against m_timings and not m_songs.
std::shared_ptr<SoundMusicFile> SoundMusicFile::createFromData(std::vector<engine::ValueVector> songs,
    engine::ValueVector manual, std::vector<engine::ValueMap> timings)
{
    std::shared_ptr<SoundMusicFile> file(new SoundMusicFile());
    file->m_songs = std::move(songs);
    file->m_manual = std::move(manual);
    file->m_timings = std::move(timings);
    return file;
}

std::vector<std::string> SoundMusicFile::commaPieces(const std::string& text)
{
    std::vector<std::string> all;
    VKUtils::split(text, ",", all);
    std::vector<std::string> pieces;
    for (std::string& piece : all)
    {
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The pointer leads into m_songs, so it is valid only while this object lives.
const engine::ValueVector* SoundMusicFile::song(int song) const
{
    if (song < 1 || song > static_cast<int>(m_songs.size()))
        return nullptr;
    return &m_songs[static_cast<size_t>(song - 1)];
}

const engine::ValueMap* SoundMusicFile::element(int songNumber, int index) const
{
    const engine::ValueVector* file = song(songNumber);
    if (!file || index < 0 || index >= static_cast<int>(file->size()))
        return nullptr;
    // The type is checked before asValueMap(), so an entry that is not a map counts as absent.
    const engine::Value& value = (*file)[static_cast<size_t>(index)];
    return value.getType() == engine::Value::Type::Map ? &value.asValueMap() : nullptr;
}

const engine::ValueMap* SoundMusicFile::manualSet(int set) const
{
    if (set < 1 || set > static_cast<int>(m_manual.size()))
        return nullptr;
    const engine::Value& value = m_manual[static_cast<size_t>(set - 1)];
    return value.getType() == engine::Value::Type::Map ? &value.asValueMap() : nullptr;
}

// Element 0 is counted too: a file with element 0 and five segments gives 6, and the highest
// usable index is 5.
int SoundMusicFile::getMusicMaxOrder(int songNumber) const
{
    const engine::ValueVector* file = song(songNumber);
    return file ? static_cast<int>(file->size()) : -1;
}

std::string SoundMusicFile::getMusicById(int songNumber, int index, ZRP011EnumClass::SoundMusicTypeKey key) const
{
    if (key == ZRP011EnumClass::MusicKeyMusic)
        return textOf(element(songNumber, 0), "music");
    // This range test relies on the time, click, slide and hold keys being consecutive in the
    // enum. A new key placed outside that range would answer "" until the test is widened.
    if (key < ZRP011EnumClass::MusicKeyTime || key > ZRP011EnumClass::MusicKeyHold)
        return "";
    return textOf(element(songNumber, index), keyName(key));
}

std::string SoundMusicFile::getSlideMusicID(int songNumber, int index, ZRP011EnumClass::SlideModeType type) const
{
    return slidePiece(getMusicById(songNumber, index, ZRP011EnumClass::MusicKeySlide), type);
}

// Draws anew on each call, so a caller that needs the same key twice must keep the result.
std::string SoundMusicFile::getClickMusicID(int songNumber, int index) const
{
    return randomPiece(getMusicById(songNumber, index, ZRP011EnumClass::MusicKeyClick));
}

std::string SoundMusicFile::getHoldMusicID(int songNumber, int index) const
{
    return getMusicById(songNumber, index, ZRP011EnumClass::MusicKeyHold);
}

std::vector<float> SoundMusicFile::getMusicTimeRange(int songNumber, int index) const
{
    const std::vector<std::string> pieces =
        commaPieces(getMusicById(songNumber, index, ZRP011EnumClass::MusicKeyTime));
    float start = 0.0f;
    float end = 0.0f;
    // "1500,3000" gives {1500, 3000}, while "1500" alone gives an empty list. Pieces after the
    // second are ignored, and start is not compared with end.
    if (pieces.size() < 2 || !parseNumber(pieces[0], start) || !parseNumber(pieces[1], end))
        return {};
    return {start, end};
}

// Only NoteKeyEntry uses index. An absent entry and a stored 0 both answer 0, so callers can't
// tell them apart.
int SoundMusicFile::getMusicNoteById(int songNumber, int index, ZRP011EnumClass::MusicNoteTypeKey key) const
{
    if (songNumber < 1 || songNumber > static_cast<int>(m_timings.size()))
        return 0;
    const engine::ValueMap& timing = m_timings[static_cast<size_t>(songNumber - 1)];
    std::string name;
    switch (key)
    {
    case ZRP011EnumClass::NoteKeyNum: name = "num"; break;
    // Entries are keyed by text, not position: index 12 looks up "12". No range check is needed
    // because an unknown name is simply not found.
    case ZRP011EnumClass::NoteKeyEntry: name = std::to_string(index); break;
    case ZRP011EnumClass::NoteKeyEnd: name = "end"; break;
    default: return 0;
    }
    auto found = timing.find(name);
    return found == timing.end() ? 0 : found->second.asInt();
}

std::string SoundMusicFile::getManualMusicById(int set, ZRP011EnumClass::SoundMusicTypeKey key) const
{
    // The music and time keys are refused here even if the set's map happens to hold such values.
    if (key != ZRP011EnumClass::MusicKeyClick && key != ZRP011EnumClass::MusicKeySlide
        && key != ZRP011EnumClass::MusicKeyHold)
        return "";
    return textOf(manualSet(set), keyName(key));
}

std::string SoundMusicFile::getManualSlideMusicID(int set, ZRP011EnumClass::SlideModeType type) const
{
    return slidePiece(getManualMusicById(set, ZRP011EnumClass::MusicKeySlide), type);
}

std::string SoundMusicFile::getManualClickMusicID(int set) const
{
    return randomPiece(getManualMusicById(set, ZRP011EnumClass::MusicKeyClick));
}

std::string SoundMusicFile::getManualHoldMusicID(int set) const
{
    return getManualMusicById(set, ZRP011EnumClass::MusicKeyHold);
}
