/*
 * Reads typed values out of JSON items and answers a default when the item, the key or a usable
 * value is missing. The functions that take a key look the member up and hand it to those that
 * take a member or object, which accept null and do the conversion, so a caller that has already
 * found a member can enter there. Floats pass through one check for inf and NaN, and the cut
 * variants then drop the digits after the second decimal. The path helpers at the end work on text
 * alone and open no file.
 */
#include "framework/layout/VKLayerJsonValues.h"

#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VKLayerJsonValues
{

namespace
{

// True and false count as numbers, a number written in quotes does not. The member must not be
// null, so callers test that first.
bool readsAsNumber(const engine::JsonItem* member)
{
    const engine::JsonKind kind = member->getKind();
    return kind == engine::JsonKind::Number || kind == engine::JsonKind::True || kind == engine::JsonKind::False;
}

uint8_t byteOf(const engine::JsonItem* member)
{
    // Clamped before the cast, which alone would wrap 300 to 44: 300 gives 255, -5 gives 0, and an
    // absent or non-numeric member gives 255.
    return static_cast<uint8_t>(std::clamp(member && readsAsNumber(member) ? member->getInt() : 255, 0, 255));
}

} // namespace

int intOf(const engine::JsonItem* member, int defaultValue)
{
    return member && readsAsNumber(member) ? member->getInt() : defaultValue;
}

bool boolOf(const engine::JsonItem* member, bool defaultValue)
{
    // The default covers an absent member only. A member of another kind, such as the number 1,
    // reads as false even when the default is true.
    return member ? member->getKind() == engine::JsonKind::True : defaultValue;
}

const char* stringOf(const engine::JsonItem* member, const char* defaultValue)
{
    // No copy is made: the result points into the item's text or is defaultValue itself, so it
    // must not be used after its source is gone.
    return member && member->getKind() == engine::JsonKind::String ? member->getText().c_str() : defaultValue;
}

float finiteFloatOf(const engine::JsonItem* member, const char* key, float defaultValue)
{
    const float value = member && readsAsNumber(member) ? member->getFloat() : defaultValue;
    // The default takes the same test, so one that is not finite is still returned, after a log
    // line.
    if (std::isfinite(value))
        return value;
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "VKLayerJson value not finite", key);
    return defaultValue;
}

engine::Vec2 vec2Of(const engine::JsonItem* object, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue)
{
    if (!object)
        return defaultValue;
    const std::string_view keys[] = {xKey, yKey};
    const engine::JsonItem* found[2];
    // Both keys are looked up in one call; found[i] belongs to keys[i] and is null for a missing
    // key, which then takes its own part of the default.
    object->findEach(keys, 2, found);
    return engine::Vec2(finiteFloatOf(found[0], xKey, defaultValue.x), finiteFloatOf(found[1], yKey, defaultValue.y));
}

engine::Vec2 cutVec2Of(const engine::JsonItem* object, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue)
{
    // The default is cut as well, even for a null object: 1.239 comes back as 1.23.
    const engine::Vec2 value = vec2Of(object, xKey, yKey, defaultValue);
    return engine::Vec2(cutTwoDecimals(value.x), cutTwoDecimals(value.y));
}

engine::Vec2 cutVec2Of(const engine::JsonItem* object, const engine::JsonKeys& xy, const engine::Vec2& defaultValue)
{
    // Here a null object answers the default uncut, while a missing x or y takes its part of the
    // default through the cut.
    if (!object)
        return defaultValue;
    const engine::JsonItem* found[2];
    object->findEach(xy, found);
    return engine::Vec2(cutTwoDecimals(finiteFloatOf(found[0], xy[0].data(), defaultValue.x)),
        cutTwoDecimals(finiteFloatOf(found[1], xy[1].data(), defaultValue.y)));
}

engine::Color3B colorOf(const engine::JsonItem* object)
{
    if (!object)
        return engine::Color3B(255, 255, 255);
    static constexpr std::string_view kNames[] = {"R", "G", "B"};
    // Both arrays are static, so the keys are prepared on the first call and reused by later ones.
    static const engine::JsonKeys kKeys(kNames, 3);
    const engine::JsonItem* found[3];
    object->findEach(kKeys, found);
    return engine::Color3B(byteOf(found[0]), byteOf(found[1]), byteOf(found[2]));
}

float cutTwoDecimals(float value)
{
    // Beyond this, value * 100 would overflow the long long below. Such a float has no fraction left to cut
    // anyway (every float from 2^23 up is whole). NaN fails the test and stays NaN.
    constexpr float kLargestCut = 9.0e16f;
    if (!(std::fabs(value) < kLargestCut))
        return value;
    // Float on purpose: 0.29f * 100.0f is exactly 29, where double arithmetic gives 28.99...
    return static_cast<float>(static_cast<long long>(value * 100.0f)) / 100.0f;
}

float readFiniteFloat(const engine::JsonItem* item, const char* key, float defaultValue)
{
    if (!item)
        return defaultValue;
    return finiteFloatOf(item->find(key), key, defaultValue);
}

float readCutFloat(const engine::JsonItem* item, const char* key, float defaultValue)
{
    return cutTwoDecimals(readFiniteFloat(item, key, defaultValue));
}

engine::Vec2 readVec2(const engine::JsonItem* item, const char* objectKey, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue)
{
    // A null item and an absent object both become null here, and vec2Of answers either with the
    // whole default.
    return vec2Of(item ? item->find(objectKey) : nullptr, xKey, yKey, defaultValue);
}

engine::Vec2 readCutVec2(const engine::JsonItem* item, const char* objectKey, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue)
{
    return cutVec2Of(item ? item->find(objectKey) : nullptr, xKey, yKey, defaultValue);
}

engine::Color3B readColor(const engine::JsonItem* item, const char* key)
{
    return colorOf(item ? item->find(key) : nullptr);
}

std::string replaceEnding(const std::string& path, const char* from, const char* to)
{
    const size_t fromLength = std::strlen(from);
    // The length test comes first, since the subtraction would wrap for a path shorter than the
    // ending. The comparison minds case: "A.FNT" does not end in ".fnt".
    if (path.size() < fromLength || path.compare(path.size() - fromLength, fromLength, from) != 0)
        return std::string();
    return path.substr(0, path.size() - fromLength) + to;
}

std::string skeletonAtlasFile(const std::string& jsonFile)
{
    return replaceEnding(jsonFile, ".json", ".atlas");
}

std::string readFilePath(const engine::JsonItem* item, const char* key)
{
    const engine::JsonItem* object = item ? item->find(key) : nullptr;
    return object ? object->getString("Path", "") : "";
}

} // namespace VKLayerJsonValues
