#pragma once

#include "platform/value/Value.h"

#include <cstddef>
#include <string>
#include <vector>

// The boat race's stage file: a property-list dictionary of "stage01" to "stage07", each one text of entries
// "name_distance[_count]" separated by ",". Turns one stage into the course positions of its obstacles and
// checks that it can be raced. Plain data; safe on any thread.
//
// Positions are x values in the course's moving layer. The running position starts at 0; each entry adds its
// distance before it is placed, and an entry with a count is placed count times, 100 apart, the running
// position moving on by 100 after each one.
class P009Stage
{
public:
    static constexpr const char* kStartName = "start01";
    static constexpr const char* kFinishName = "finish01";
    static constexpr int kFirstStage = 1;
    static constexpr int kLastStage = 7;
    static constexpr int kCountStep = 100;
    // Larger counts and positions are stage faults (no course is that long).
    static constexpr int kMaxCount = 1000;
    static constexpr long long kMaxPosition = 10000000;
    static constexpr size_t kMaxEntries = 20000;

    struct Entry
    {
        std::string name;
        int x = 0;
        // Placed before the start gate.
        bool isTutorial = false;
    };

    struct Plan
    {
        std::vector<Entry> entries;
        int startX = 0;
        int finishX = 0;
        int raceLength() const { return finishX - startX; }
    };

    P009Stage() = delete;

    // "stage%02d".
    static std::string stageKey(int stage);

    // Plans one stage text. isFirstRace keeps the tutorial stretch before "start01"; otherwise the course
    // begins at the start gate. Empty entries are dropped; a distance or count that is not a number reads as
    // 0 (logged); an empty count field means no count; an entry without a name, or with a count above
    // kMaxCount, is dropped (logged). False (logged, out unchanged) when the stage has no "start01", no
    // "finish01", the finish is not after the start, a position leaves +-kMaxPosition or it places more than
    // kMaxEntries obstacles.
    [[nodiscard]] static bool plan(const std::string& text, bool isFirstRace, Plan& out);
    // The same for the stage's key of the file's dictionary; false (logged) when the key is missing or does
    // not hold a text.
    [[nodiscard]] static bool plan(const engine::ValueMap& file, int stage, bool isFirstRace, Plan& out);
};
