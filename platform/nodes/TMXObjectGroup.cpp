/*
 * Converts each parsed map object into one value map, custom properties and fixed fields together,
 * and finds objects by a linear search on "name".
 */
#include "platform/nodes/TMXObjectGroup.h"

#include "platform/nodes/TMXMapInfo.h"

namespace engine
{

TMXObjectGroup* TMXObjectGroup::create(const TMXObjectGroupInfo& info)
{
    auto* group = new TMXObjectGroup();
    group->m_groupName = info.name;
    for (const TMXObjectInfo& object : info.objects)
    {
        ValueMap map = TMXMapInfo::toValueMap(object.properties);
        // The fixed fields are written after the custom properties, so a custom property called
        // "x" or "name" is overwritten by the object's own.
        map["name"] = Value(object.name);
        map["type"] = Value(object.type);
        map["x"] = Value(object.x);
        map["y"] = Value(object.y);
        map["width"] = Value(object.width);
        map["height"] = Value(object.height);
        group->m_objects.push_back(Value(std::move(map)));
    }
    return autoreleaseIfInitialised(group, true);
}

ValueMap TMXObjectGroup::getObject(const std::string& name) const
{
    for (const Value& object : m_objects)
    {
        const ValueMap& map = object.asValueMap();
        const auto found = map.find("name");
        if (found != map.end() && found->second.asString() == name)
            return map;
    }
    return ValueMap();
}

} // namespace engine
