#pragma once

#include "platform/base/Ref.h"
#include "platform/value/Value.h"

#include <string>

namespace engine
{

struct TMXObjectGroupInfo;

// A named group of map objects. Each object is a value map: "name", "type", "x", "y", "width", "height"
// (floats in map points, origin bottom left) and the object's custom properties, typed as the file says
// (int, float, bool; anything else as text). Kept by its map; main thread only.
class TMXObjectGroup : public Ref
{
public:
    // Autoreleased.
    static TMXObjectGroup* create(const TMXObjectGroupInfo& info);

    const std::string& getGroupName() const { return m_groupName; }
    // Value maps in file order.
    const ValueVector& getObjects() const { return m_objects; }
    // A copy of the first object with the name; empty when the group has none.
    ValueMap getObject(const std::string& name) const;

private:
    TMXObjectGroup() = default;

    std::string m_groupName;
    ValueVector m_objects;
};

} // namespace engine
