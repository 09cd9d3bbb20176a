#pragma once
// Internal to the layout readers (framework/layout/VKLayerJson*.cpp, framework/layout/VKActionTimeline.cpp).

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace engine
{
class JsonItem;
class JsonKeys;
} // namespace engine

// Value readers shared by the 2.x layout reader, its timeline reader and the preload scan. Every read of an absent item or
// key answers the default.
namespace VKLayerJsonValues
{

// Cut toward zero to two decimals in float arithmetic, as the editor's values are meant (12.349 -> 12.34).
// Values too large to hold a fraction (from 9e16 up), inf and NaN come back as they are.
float cutTwoDecimals(float value);
// item.key read as a float; a value that is not finite as a float (inf, NaN, beyond 3.4e38) answers the
// default with a log line.
float readFiniteFloat(const engine::JsonItem* item, const char* key, float defaultValue);
// item.key read as readFiniteFloat does and cut to two decimals.
float readCutFloat(const engine::JsonItem* item, const char* key, float defaultValue);
// The object item.objectKey with the two floats xKey and yKey, each cut to two decimals and defaulting to
// the matching part of defaultValue.
engine::Vec2 readCutVec2(const engine::JsonItem* item, const char* objectKey, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue);
// As readCutVec2, the floats taken as written.
engine::Vec2 readVec2(const engine::JsonItem* item, const char* objectKey, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue);
// The object item.key with "R", "G", "B" (each 255 when absent); white when the object is absent.
engine::Color3B readColor(const engine::JsonItem* item, const char* key);
// --- Reads of a member already found (null when absent), answering as the keyed reads of JsonItem do.
int intOf(const engine::JsonItem* member, int defaultValue);
bool boolOf(const engine::JsonItem* member, bool defaultValue);
const char* stringOf(const engine::JsonItem* member, const char* defaultValue);
// As readFiniteFloat; `key` names the member in the log line.
float finiteFloatOf(const engine::JsonItem* member, const char* key, float defaultValue);
// As readVec2, readCutVec2 and readColor, of the object itself.
engine::Vec2 vec2Of(const engine::JsonItem* object, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue);
engine::Vec2 cutVec2Of(const engine::JsonItem* object, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue);
engine::Color3B colorOf(const engine::JsonItem* object);
// As cutVec2Of, with the x and y keys prepared once (keys written as literals: they name the value in log lines).
engine::Vec2 cutVec2Of(const engine::JsonItem* object, const engine::JsonKeys& xy, const engine::Vec2& defaultValue);

// The path with its ending `from` replaced by `to`; empty when it does not end that way.
std::string replaceEnding(const std::string& path, const char* from, const char* to);
// The atlas beside a skeleton json file: its ending ".json" replaced by ".atlas"; empty for a path that does
// not end in ".json".
std::string skeletonAtlasFile(const std::string& jsonFile);
// The text "Path" of the object item.key; empty when absent.
std::string readFilePath(const engine::JsonItem* item, const char* key);

} // namespace VKLayerJsonValues
