#include "framework/layout/VKLayerJsonValues.h"

#include "platform/json/JsonItem.h"

#include <algorithm>

namespace VKLayerJsonValues
{

namespace
{

uint8_t readByte(const engine::JsonItem* item, const char* key)
{
    return static_cast<uint8_t>(std::clamp(item->getInt(key, 255), 0, 255));
}

} // namespace

float cutTwoDecimals(float value)
{
    // Float on purpose: 0.29f * 100.0f is exactly 29, where double arithmetic gives 28.99...
    return static_cast<float>(static_cast<long long>(value * 100.0f)) / 100.0f;
}

float readCutFloat(const engine::JsonItem* item, const char* key, float defaultValue)
{
    if (!item)
        return defaultValue;
    return cutTwoDecimals(item->getFloat(key, defaultValue));
}

engine::Vec2 readCutVec2(const engine::JsonItem* item, const char* objectKey, const char* xKey, const char* yKey,
    const engine::Vec2& defaultValue)
{
    const engine::JsonItem* object = item ? item->find(objectKey) : nullptr;
    if (!object)
        return defaultValue;
    return engine::Vec2(readCutFloat(object, xKey, defaultValue.x), readCutFloat(object, yKey, defaultValue.y));
}

engine::Color3B readColor(const engine::JsonItem* item, const char* key)
{
    const engine::JsonItem* object = item ? item->find(key) : nullptr;
    if (!object)
        return engine::Color3B(255, 255, 255);
    return engine::Color3B(readByte(object, "R"), readByte(object, "G"), readByte(object, "B"));
}

std::string readFilePath(const engine::JsonItem* item, const char* key)
{
    const engine::JsonItem* object = item ? item->find(key) : nullptr;
    return object ? object->getString("Path", "") : "";
}

} // namespace VKLayerJsonValues
