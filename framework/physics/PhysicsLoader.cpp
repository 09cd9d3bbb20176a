/*
 * Turns collision shapes from a property list into Box2D fixture definitions, stored by body name,
 * and attaches them to bodies on request. Loading divides lengths by the file's ptm_ratio, drops
 * shapes that Box2D could not take, and chains the remaining fixtures of a body in file order.
 * Attaching walks that chain and creates one fixture for each link. The stored definitions own
 * their shapes and Box2D copies them, so one loaded name can serve many bodies. A file has to be
 * loaded before its names can be used.
 */
#include "framework/physics/PhysicsLoader.h"

#include "framework/physics/PhysicsPolygon.h"
#include "platform/log/Log.h"
#include "platform/value/PropertyList.h"
#include "platform/value/Value.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{

const char* const kTag = "VKUtils";

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kTag, "%s: %s", function, text.c_str());
}

// Finite and within float's range, so the conversion is defined.
bool isFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

const engine::Value& lookup(const engine::ValueMap& map, const char* key)
{
    // Callers keep references to the result, so a missing key needs an object that outlives the
    // call. Missing entries then read as a null value, with no separate test by the callers.
    static const engine::Value s_null;
    const auto it = map.find(key);
    return it == map.end() ? s_null : it->second;
}

// The material and filter of one "fixtures" entry, shared by every fixture it makes.
struct Material
{
    b2FixtureDef fixture;
    int callbackValue = 0;
};

Material readMaterial(const engine::ValueMap& entry)
{
    Material material;
    b2FixtureDef& def = material.fixture;
    // The filter fields are 16 bits wide, so just the low 16 bits of the number are kept: 65535
    // and -1 both set every bit.
    def.filter.categoryBits = static_cast<uint16>(lookup(entry, "filter_categoryBits").asInt());
    def.filter.maskBits = static_cast<uint16>(lookup(entry, "filter_maskBits").asInt());
    // The group is signed. In Box2D, fixtures sharing a negative group never collide and those
    // sharing a positive group always do, ahead of the category and mask test.
    def.filter.groupIndex = static_cast<int16>(lookup(entry, "filter_groupIndex").asInt());
    def.friction = lookup(entry, "friction").asFloat();
    def.density = lookup(entry, "density").asFloat();
    def.restitution = lookup(entry, "restitution").asFloat();
    def.isSensor = lookup(entry, "isSensor").asBool();
    material.callbackValue = lookup(entry, "userdataCbValue").asInt();
    return material;
}

std::unique_ptr<PhysicsLoader::FixtureDef> makeFixture(const Material& material, std::unique_ptr<b2Shape> shape)
{
    auto def = std::make_unique<PhysicsLoader::FixtureDef>();
    def->fixture = material.fixture;
    // Ownership passes to a raw pointer here, and the destructor of FixtureDef deletes it. The
    // definition is allocated first, so the shape is still held by its unique_ptr if that
    // allocation throws.
    def->fixture.shape = shape.release();
    def->callbackValue = material.callbackValue;
    return def;
}

std::unique_ptr<b2Shape> makePolygon(const std::string& body, const engine::ValueVector& texts, float ratio)
{
    b2Vec2 points[b2_maxPolygonVertices];
    // The count is not cut down to the array's size, although the loop stops there. The check
    // below therefore gets the real number of points and not a shortened one.
    const int count = static_cast<int>(texts.size());
    for (int i = 0; i < count && i < b2_maxPolygonVertices; ++i)
    {
        const engine::Vec2 point = engine::pointFromString(texts[i].asString());
        // With a ratio of 32, the point (64, 32) becomes (2, 1).
        points[i].Set(point.x / ratio, point.y / ratio);
    }
    // The check comes before Set(), which asserts on a bad number of points. A null result means
    // no fault; otherwise it is the text for the log.
    if (const char* fault = PhysicsPolygon::findFault(points, count))
    {
        logLine("addShapesWithFile", body + " " + fault + ", fixture skipped");
        return nullptr;
    }
    auto shape = std::make_unique<b2PolygonShape>();
    shape->Set(points, count);
    return shape;
}

std::unique_ptr<b2Shape> makeCircle(const std::string& body, const engine::ValueMap& circle, float ratio)
{
    // The radius stays a double until it has been checked, because narrowing a value outside
    // float's range is undefined.
    const double radius = lookup(circle, "radius").asDouble() / ratio;
    const engine::Vec2 position = engine::pointFromString(lookup(circle, "position").asString());
    const b2Vec2 centre(position.x / ratio, position.y / ratio);
    if (!isFloat(radius) || !centre.IsValid())
    {
        logLine("addShapesWithFile", body + " circle is not finite, fixture skipped");
        return nullptr;
    }
    auto shape = std::make_unique<b2CircleShape>();
    shape->m_radius = static_cast<float>(radius);
    shape->m_p = centre;
    return shape;
}

PhysicsLoader::BodyDef readBody(const std::string& name, const engine::ValueMap& body, float ratio)
{
    PhysicsLoader::BodyDef def;
    def.anchorPoint = engine::pointFromString(lookup(body, "anchorpoint").asString());
    // The tail points at the empty slot where the next fixture goes: first the head of the list,
    // then the next member of the fixture just added. This appends in file order without walking
    // the chain. It points into def, so it must not be used after the function returns.
    std::unique_ptr<PhysicsLoader::FixtureDef>* tail = &def.fixtures;
    const auto append = [&tail](std::unique_ptr<PhysicsLoader::FixtureDef> fixture) {
        *tail = std::move(fixture);
        tail = &(*tail)->next;
    };
    for (const engine::Value& item : lookup(body, "fixtures").asValueVector())
    {
        const engine::ValueMap& entry = item.asValueMap();
        // Read once per entry, so an entry with three polygons gives three fixtures with the same
        // friction, density and filter. An unknown fixture type adds none.
        const Material material = readMaterial(entry);
        const std::string type = lookup(entry, "fixture_type").asString();
        if (type == "POLYGON")
        {
            for (const engine::Value& polygon : lookup(entry, "polygons").asValueVector())
            {
                // A refused shape is left out on its own; the other shapes of the body are still
                // added.
                if (std::unique_ptr<b2Shape> shape = makePolygon(name, polygon.asValueVector(), ratio))
                    append(makeFixture(material, std::move(shape)));
            }
        }
        else if (type == "CIRCLE")
        {
            if (std::unique_ptr<b2Shape> shape = makeCircle(name, lookup(entry, "circle").asValueMap(), ratio))
                append(makeFixture(material, std::move(shape)));
        }
    }
    return def;
}

} // namespace

PhysicsLoader::FixtureDef::FixtureDef() = default;

PhysicsLoader::FixtureDef::~FixtureDef()
{
    // The shape was released into this raw pointer by makeFixture(), so this is where it is freed.
    // The next member then destroys the rest of the chain.
    delete fixture.shape;
}

PhysicsLoader* PhysicsLoader::getInstance()
{
    static PhysicsLoader s_instance;
    return &s_instance;
}

void PhysicsLoader::addShapesWithFile(const std::string& file)
{
    // The whole tree is held in a local, since metadata and the bodies below are references into
    // it.
    const engine::ValueMap root = engine::PropertyList::readValueMap(file);
    const engine::ValueMap& metadata = lookup(root, "metadata").asValueMap();
    const double ratio = lookup(metadata, "ptm_ratio").asDouble();
    // A ratio of 0 would make every point infinite, and Box2D aborts on those.
    if (!(isFloat(ratio) && ratio > 0.0))
    {
        logLine(__func__, file + " has no positive ptm_ratio, nothing loaded");
        return;
    }
    // Set only for an accepted file, so a refused one leaves the earlier ratio in place. Shapes
    // are converted as they are read, so a later file with another ratio does not alter those
    // already loaded.
    m_ptmRatio = static_cast<float>(ratio);
    for (const auto& [name, body] : lookup(root, "bodies").asValueMap())
        m_bodies[name] = readBody(name, body.asValueMap(), m_ptmRatio);
}

PhysicsLoader::BodyDef* PhysicsLoader::findBody(const char* function, const b2Body* body, const std::string& name)
{
    // find, never operator[]: an unknown name must not leave an empty entry behind.
    const auto it = m_bodies.find(name);
    if (it == m_bodies.end())
    {
        // The caller passes its own name, so the log line shows which public method was refused.
        logLine(function, "no shape named " + name);
        return nullptr;
    }
    if (body == nullptr)
    {
        logLine(function, "no body for " + name);
        return nullptr;
    }
    return &it->second;
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, unsigned short categoryBits,
                                      unsigned short maskBits, unsigned short groupIndex)
{
    BodyDef* def = findBody(__func__, body, name);
    if (def == nullptr)
        return;
    for (FixtureDef* fixture = def->fixtures.get(); fixture != nullptr; fixture = fixture->next.get())
    {
        // The filter is written into the stored definitions and not into a copy. A later
        // addFixturesToBodyWithFilter() for this name uses these values in place of the file's,
        // until the name is loaded again.
        fixture->fixture.filter.categoryBits = categoryBits;
        fixture->fixture.filter.maskBits = maskBits;
        // The parameter is unsigned but the field is signed, so 65535 arrives as group -1.
        fixture->fixture.filter.groupIndex = static_cast<int16>(groupIndex);
    }
    addFixturesToBodyWithFilter(body, name);
}

void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name)
{
    const BodyDef* def = findBody(__func__, body, name);
    if (def == nullptr)
        return;
    for (const FixtureDef* fixture = def->fixtures.get(); fixture != nullptr; fixture = fixture->next.get())
        body->CreateFixture(&fixture->fixture);
}

engine::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const
{
    const BodyDef* def = getBodyDef(name);
    if (def == nullptr)
    {
        logLine(__func__, "no shape named " + name);
        // An unknown name gives a default vector, which a caller can't tell from a stored anchor
        // of the same value; getBodyDef() makes the difference visible by answering null.
        return engine::Vec2();
    }
    return def->anchorPoint;
}

const PhysicsLoader::BodyDef* PhysicsLoader::getBodyDef(const std::string& name) const
{
    const auto it = m_bodies.find(name);
    // The pointer leads into m_bodies, so it is borrowed and ends with reset().
    return it == m_bodies.end() ? nullptr : &it->second;
}

void PhysicsLoader::reset()
{
    // Frees the stored definitions and their shapes. Fixtures already created on bodies have their
    // own copies and stay as they are.
    m_bodies.clear();
}
