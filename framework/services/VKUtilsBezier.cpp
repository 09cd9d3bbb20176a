// Bezier path files: hand-drawn paths stored as chains of cubic segments.
//
// The files come from a drawing tool and are read as they stand: a pair is "{x,y}" with its braces dropped,
// a curve names entries of "points" by index. Everything is parsed once into plain records, with the two
// kinds of damage a hand-edited file shows (a short or broken pair, an index past the end) mended on the way
// and reported with one line each per read, so that a bad file gives a visibly odd path, never a crash.
//
// The actions take their leaving control from the entry before the target in "points", not from the
// curve's previous index; the files are drawn with consecutive indices, so the two agree there.
#include "framework/services/VKUtils.h"

#include "framework/services/VKUtilsState.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/BezierBy.h"
#include "platform/value/PropertyList.h"
#include "platform/value/Value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr size_t kPairsPerEntry = 3;
// A segment of a broken file (a coordinate of 1e30) must not ask for billions of points.
constexpr float kMaxPointsPerSegment = 100000.0f;

struct PathEntry
{
    engine::Vec2 point;
    engine::Vec2 incoming;
    engine::Vec2 outgoing;
};

struct PathFile
{
    std::vector<PathEntry> entries;
    // Only indices inside entries.
    std::vector<std::vector<size_t>> curves;
};

// "{x,y}": false for a text too short to hold the braces or without a comma between them.
bool parsePair(const std::string& text, engine::Vec2& out)
{
    if (text.size() < 2)
        return false;
    const std::string inner = text.substr(1, text.size() - 2);
    const size_t comma = inner.find(',');
    if (comma == std::string::npos)
        return false;
    // Value reads the leading number without the locale, so a device set to a decimal comma reads the same.
    out.x = engine::Value(inner.substr(0, comma)).asFloat();
    out.y = engine::Value(inner.substr(comma + 1)).asFloat();
    return true;
}

PathFile readPathFile(const char* function, const std::string& file)
{
    PathFile path;
    const engine::ValueMap map = engine::PropertyList::readValueMap(file);
    const auto points = map.find("points");
    const auto curves = map.find("curves");
    if (points == map.end() || curves == map.end())
        return path;

    bool hasBadPair = false;
    for (const engine::Value& item : points->second.asValueVector())
    {
        std::vector<std::string> pairs;
        VKUtils::split(item.asString(), "|", pairs);
        engine::Vec2 read[kPairsPerEntry];
        for (size_t i = 0; i < kPairsPerEntry; ++i)
        {
            if (i >= pairs.size() || !parsePair(pairs[i], read[i]))
            {
                read[i] = engine::Vec2::ZERO;
                hasBadPair = true;
            }
        }
        path.entries.push_back({read[0], read[1], read[2]});
    }
    if (hasBadPair)
        vkUtilsLog(function, file + ": malformed point pairs read as (0, 0)");

    bool hasBadIndex = false;
    for (const engine::Value& item : curves->second.asValueVector())
    {
        std::vector<int> numbers;
        VKUtils::parseIntString(item.asString(), numbers);
        std::vector<size_t> indices;
        for (int n : numbers)
        {
            if (n < 0 || static_cast<size_t>(n) >= path.entries.size())
                hasBadIndex = true;
            else
                indices.push_back(static_cast<size_t>(n));
        }
        path.curves.push_back(std::move(indices));
    }
    if (hasBadIndex)
        vkUtilsLog(function, file + ": curve indices out of range skipped");
    return path;
}

engine::Vec2 bezierAt(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2, const engine::Vec2& p3,
    float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

} // namespace

std::vector<std::vector<engine::BezierConfig>> VKUtils::preReadBezierPlist(const std::string& file)
{
    const PathFile path = readPathFile("preReadBezierPlist", file);
    std::vector<std::vector<engine::BezierConfig>> result;
    result.reserve(path.curves.size());
    for (const std::vector<size_t>& curve : path.curves)
    {
        std::vector<engine::BezierConfig> configs;
        configs.reserve(curve.size());
        for (size_t index : curve)
        {
            const PathEntry& entry = path.entries[index];
            configs.push_back({entry.point, entry.incoming, entry.outgoing});
        }
        result.push_back(std::move(configs));
    }
    return result;
}

std::vector<std::vector<engine::Vec2>> VKUtils::readBezierPonitsFromPlist(const std::string& file, float spacing,
    int samples)
{
    std::vector<std::vector<engine::Vec2>> result;
    for (const std::vector<engine::BezierConfig>& curve : preReadBezierPlist(file))
    {
        std::vector<engine::Vec2> points;
        for (size_t i = 1; i < curve.size(); ++i)
        {
            const engine::BezierConfig& from = curve[i - 1];
            const engine::BezierConfig& to = curve[i];
            getPointVector(points, from.endPosition, from.controlPoint2, to.controlPoint1, to.endPosition, spacing,
                samples);
        }
        if (curve.size() > 1)
            points.push_back(curve.back().endPosition);
        result.push_back(std::move(points));
    }
    return result;
}

std::vector<std::vector<engine::FiniteTimeAction*>> VKUtils::readBezierActionPlist(const std::string& file,
    float duration, bool closed)
{
    const PathFile path = readPathFile("readBezierActionPlist", file);
    std::vector<std::vector<engine::FiniteTimeAction*>> result;
    result.reserve(path.curves.size());
    for (const std::vector<size_t>& curve : path.curves)
    {
        std::vector<engine::FiniteTimeAction*> actions;
        if (!curve.empty())
            actions.push_back(engine::Place::create(path.entries[curve.front()].point));
        for (size_t k = 1; k < curve.size(); ++k)
        {
            const bool isClosing = closed && k + 1 == curve.size();
            const size_t to = isClosing ? 0 : curve[k];
            const size_t leaving = isClosing ? path.entries.size() - 1 : (to == 0 ? path.entries.size() - 1 : to - 1);
            const engine::BezierConfig config{path.entries[to].point, path.entries[leaving].outgoing,
                path.entries[to].incoming};
            actions.push_back(engine::BezierTo::create(duration, config));
        }
        result.push_back(std::move(actions));
    }
    return result;
}

void VKUtils::getPointVector(std::vector<engine::Vec2>& points, const engine::Vec2& p0, const engine::Vec2& p1,
    const engine::Vec2& p2, const engine::Vec2& p3, float spacing, int samples)
{
    // Written as "not at least" so that NaN takes the floor too.
    if (!(spacing >= 1.0f))
        spacing = 1.0f;
    samples = std::max(samples, 2);

    float length = 0.0f;
    engine::Vec2 previous = p0;
    for (int i = 0; i < samples; ++i)
    {
        const engine::Vec2 current = bezierAt(p0, p1, p2, p3, static_cast<float>(i) / static_cast<float>(samples));
        length += current.distance(previous);
        previous = current;
    }

    const float wanted = length / spacing;
    if (!(wanted < kMaxPointsPerSegment))
    {
        vkUtilsLog("getPointVector", "segment of estimated length " + std::to_string(length) + " not sampled");
        return;
    }
    const int count = static_cast<int>(wanted);
    points.reserve(points.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points.push_back(bezierAt(p0, p1, p2, p3, static_cast<float>(i) / static_cast<float>(count)));
}

void VKUtils::parseIntString(const std::string& text, std::vector<int>& numbers)
{
    std::vector<std::string> pieces;
    split(text, ",", pieces);
    for (const std::string& piece : pieces)
    {
        const char* begin = piece.c_str();
        char* end = nullptr;
        const long value = std::strtol(begin, &end, 10);
        // Empty pieces (a trailing comma, an empty text) and pieces without a number add nothing.
        if (end != begin)
            numbers.push_back(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
    }
}
