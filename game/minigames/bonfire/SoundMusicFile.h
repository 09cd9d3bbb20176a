#pragma once

#include "game/minigames/bonfire/ZRP011EnumClass.h"
#include "platform/value/Value.h"

#include <memory>
#include <string>
#include <vector>

// The bonfire's song files, free-play table and note timing files, read once per scene and looked up by song,
// segment and key. Plain data held by the scene's shared pointer; main thread only (the click draw reads the
// engine's device seed).
//
// Every lookup bounds its numbers: a song outside 1..3 loaded files, a segment index outside the song file, a
// set outside the table, a missing value or a missing comma piece answer "" (texts), an empty list (ranges),
// -1 (max order) or 0 (note timings). Comma lists drop empty pieces, so "a,,b" is two keys.
class SoundMusicFile
{
public:
    static constexpr int kSongCount = 3;

    // All seven files from "game/p011_bonfire/"; empty, with a log line naming the file, when one is missing.
    static std::shared_ptr<SoundMusicFile> create();
    // No songs, no sets, no timings: every lookup gives its empty answer.
    static std::shared_ptr<SoundMusicFile> createEmpty();
    // From values already read: song n at n - 1 (root arrays), the manual table, timings n at n - 1.
    static std::shared_ptr<SoundMusicFile> createFromData(std::vector<engine::ValueVector> songs,
        engine::ValueVector manual, std::vector<engine::ValueMap> timings);

    // Entries of the song file (element 0 and the segments); -1 for a song not loaded.
    int getMusicMaxOrder(int song) const;
    // Key 1: "music" of element 0 (index ignored); keys 2 to 5: the named value of element index.
    std::string getMusicById(int song, int index, ZRP011EnumClass::SoundMusicTypeKey key) const;
    // "slide" is "left,right": a strum to the right (1) plays the second key, to the left (2) the first.
    std::string getSlideMusicID(int song, int index, ZRP011EnumClass::SlideModeType type) const;
    // A random key of the "click" list.
    std::string getClickMusicID(int song, int index) const;
    std::string getHoldMusicID(int song, int index) const;
    // [start, end] in milliseconds from "time"; empty unless it holds at least two numbers.
    std::vector<float> getMusicTimeRange(int song, int index) const;
    // Key 1 "num", key 2 the entry named by index in decimal, key 3 "end" (milliseconds).
    int getMusicNoteById(int song, int index, ZRP011EnumClass::MusicNoteTypeKey key) const;

    // Keys 3 "click", 4 "slide", 5 "hold" of set (from 1); "" for other keys.
    std::string getManualMusicById(int set, ZRP011EnumClass::SoundMusicTypeKey key) const;
    std::string getManualSlideMusicID(int set, ZRP011EnumClass::SlideModeType type) const;
    std::string getManualClickMusicID(int set) const;
    std::string getManualHoldMusicID(int set) const;

    bool isEmpty() const { return m_songs.empty(); }

    // The non-empty pieces of a comma list.
    static std::vector<std::string> commaPieces(const std::string& text);

private:
    SoundMusicFile() = default;
    const engine::ValueVector* song(int song) const;
    const engine::ValueMap* element(int song, int index) const;
    const engine::ValueMap* manualSet(int set) const;

    std::vector<engine::ValueVector> m_songs;
    engine::ValueVector m_manual;
    std::vector<engine::ValueMap> m_timings;
};
