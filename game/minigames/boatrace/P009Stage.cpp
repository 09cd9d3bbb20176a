/*
 * Turns one stage text into obstacle positions in a single left-to-right pass and refuses a course
 * that cannot be raced. The dictionary overload finds the text by its stage key and hands it to
 * the text overload, which splits it at commas and each entry at underscores while adding up a
 * running position. A fault confined to one entry is logged and passed over, while a fault of the
 * whole course ends the pass. The plan grows in a local object and reaches the caller only after
 * the last check.
 */
#include "game/minigames/boatrace/P009Stage.h"

#include "platform/log/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace
{

const char* const kLogTag = "P009";

// A text with n separators gives n + 1 pieces, so even an empty text gives one empty piece. plan()
// relies on this when it reads fields[0] without a size check.
std::vector<std::string> splitKeepingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (true)
    {
        const size_t end = text.find(separator, begin);
        if (end == std::string::npos)
        {
            pieces.push_back(text.substr(begin));
            return pieces;
        }
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

// A whole decimal integer, else 0 (logged).
long long readNumber(const std::string& field, const std::string& entry)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // spoil a good number. The end pointer catches trailing characters: "12a" stops at the "a" and
    // reads as 0.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    if (field.empty() || end != field.c_str() + field.size() || errno == ERANGE)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009Stage: \"%s\" in \"%s\" is not a number, read as 0",
                           field.c_str(), entry.c_str());
        return 0;
    }
    return value;
}

bool reject(const char* why)
{
    engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009Stage: stage rejected: %s", why);
    return false;
}

} // namespace

std::string P009Stage::stageKey(int stage)
{
    char key[32];
    std::snprintf(key, sizeof(key), "stage%02d", stage);
    return key;
}

bool P009Stage::plan(const std::string& text, bool isFirstRace, Plan& out)
{
    Plan result;
    long long position = 0;
    bool isBeforeStart = true;
    bool hasStart = false;
    bool hasFinish = false;
    for (const std::string& entry : splitKeepingEmpty(text, ','))
    {
        if (entry.empty())
            continue;
        const std::vector<std::string> fields = splitKeepingEmpty(entry, '_');
        const std::string& name = fields[0];
        if (name.empty())
        {
            engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009Stage: entry \"%s\" has no name, skipped",
                               entry.c_str());
            continue;
        }
        // The tutorial stretch is raced only in the first race after launch.
        if (!isFirstRace && isBeforeStart && name != kStartName)
            continue;
        // Skipped tutorial entries never get here, so their distances do not count: in a later
        // race the start gate stands at its own distance from 0.
        const long long distance = fields.size() > 1 ? readNumber(fields[1], entry) : 0;
        // "a_50_" is placed once and leaves the running position on it, while "a_50_1" is placed
        // once and then moves the position on by 100.
        const bool hasCount = fields.size() > 2 && !fields[2].empty();
        const long long count = hasCount ? readNumber(fields[2], entry) : 1;
        if (count > kMaxCount)
        {
            engine::Log::print(engine::LogPriority::Warn, kLogTag,
                               "P009Stage: entry \"%s\" has too many items, skipped", entry.c_str());
            continue;
        }
        // Bounding the distance before adding it keeps the sum far from overflow and lets the
        // casts to int below hold the value.
        if (distance < -kMaxPosition || distance > kMaxPosition)
            return reject("a distance is out of range");
        position += distance;
        if (position < -kMaxPosition || position > kMaxPosition)
            return reject("the course is too long");
        // The flag drops before the entry is stored, so the start gate itself is not marked as
        // tutorial.
        if (name == kStartName)
        {
            result.startX = static_cast<int>(position);
            hasStart = true;
            isBeforeStart = false;
        }
        else if (name == kFinishName)
        {
            result.finishX = static_cast<int>(position);
            hasFinish = true;
        }
        if (result.entries.size() + static_cast<size_t>(count > 0 ? count : 0) > kMaxEntries)
            return reject("too many obstacles");
        if (!hasCount)
        {
            result.entries.push_back({name, static_cast<int>(position), isBeforeStart});
            continue;
        }
        // After a start at 500, "a_200_3" lands at 700, 800 and 900 and leaves the position at
        // 1000, so "finish01_400" stands at 1400 and the race length is 900.
        for (long long i = 0; i < count; ++i)
        {
            result.entries.push_back({name, static_cast<int>(position), isBeforeStart});
            position += kCountStep;
            if (position > kMaxPosition)
                return reject("the course is too long");
        }
    }
    if (!hasStart)
        return reject("no \"start01\"");
    if (!hasFinish)
        return reject("no \"finish01\"");
    if (result.finishX <= result.startX)
        return reject("the finish is not after the start");
    out = std::move(result);
    return true;
}

bool P009Stage::plan(const engine::ValueMap& file, int stage, bool isFirstRace, Plan& out)
{
    const std::string key = stageKey(stage);
    const auto found = file.find(key);
    if (found == file.end() || found->second.getType() != engine::Value::Type::String)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009Stage: no text under \"%s\"", key.c_str());
        return false;
    }
    if (!plan(found->second.asString(), isFirstRace, out))
    {
        // The text overload logs the reason without knowing the stage; this second line ties it to
        // the key.
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009Stage: \"%s\" cannot be raced", key.c_str());
        return false;
    }
    return true;
}
