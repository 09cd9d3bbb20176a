/*
 * Turns pixel input into Box2D bodies. Each body-making method first runs the checks in the
 * anonymous namespace, which answer a fault text or null; a fault goes through refuse(), which
 * logs it and gives null. Only after the checks does makeBody() add a body to the world, and then
 * its shape is attached, so a refused call leaves the world as it was. A new check therefore
 * belongs ahead of makeBody().
 */
#include "game/core/Box2dHelper.h"

#include "framework/physics/PhysicsPolygon.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{

// False as soon as one value is a NaN or an infinity; an empty list passes.
bool areFinite(std::initializer_list<float> values)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Null when the call may go on: a world outside its own step (Box2D asserts on creating a body from its
// callbacks), and every value finite (it asserts on a non-finite position).
const char* findCallFault(const b2World* world, std::initializer_list<float> values)
{
    // The null test has to come first, since IsLocked() reads the world.
    if (world == nullptr)
        return "no world";
    if (world->IsLocked())
        return "world is locked";
    return areFinite(values) ? nullptr : "value is not finite";
}

// Answers null as a body pointer, so a caller can log and leave in one return statement. The
// logged text reads like "createBox: world is locked".
b2Body* refuse(const char* function, const char* fault)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, fault);
    return nullptr;
}

// The offset is in pixels too and is added before the division: x 48 with offset 16 gives 64 / 32
// = 2 m.
b2Vec2 toMetres(const engine::Vec2& point, float offsetX = 0.0f)
{
    return b2Vec2((point.x + offsetX) / Box2dHelper::kPixelsPerMetre, point.y / Box2dHelper::kPixelsPerMetre);
}

// Checks nothing itself, so callers run findCallFault() first. The user data is stored as a plain
// integer: whoever reads it back must cast it to the type that was passed in.
b2Body* makeBody(b2World* world, float x, float y, bool isStatic, void* userData)
{
    b2BodyDef def;
    def.type = isStatic ? b2_staticBody : b2_dynamicBody;
    def.position.Set(x / Box2dHelper::kPixelsPerMetre, y / Box2dHelper::kPixelsPerMetre);
    def.userData.pointer = reinterpret_cast<uintptr_t>(userData);
    return world->CreateBody(&def);
}

void addFixture(b2Body* body, const b2Shape& shape, float density, float friction, float restitution)
{
    b2FixtureDef def;
    // Pointing at the caller's local shape is enough, because CreateFixture clones it.
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    body->CreateFixture(&def);
}

// Null when the box can be built; the same test Box2D makes on a polygon, on the box's corners in metres.
const char* findBoxFault(float width, float height)
{
    // Half sides in metres: a width of 64 pixels gives 64 / 64 = 1 m on either side of the centre.
    const float hx = width / (2.0f * Box2dHelper::kPixelsPerMetre);
    const float hy = height / (2.0f * Box2dHelper::kPixelsPerMetre);
    // The sign needs its own test: with both sides negative the corners only turn half a circle
    // and keep their winding.
    if (!(hx > 0.0f && hy > 0.0f))
        return "box needs a positive width and height";
    const b2Vec2 corners[] = {b2Vec2(-hx, -hy), b2Vec2(hx, -hy), b2Vec2(hx, hy), b2Vec2(-hx, hy)};
    return PhysicsPolygon::findFault(corners, 4);
}

// The minimum of two also covers zero and negative counts, and createChain() relies on it when it
// reads the second vertex and the last but one.
const char* findPointsFault(const engine::Vec2* points, int count)
{
    if (points == nullptr || count < 2)
        return "needs at least 2 points";
    for (int i = 0; i < count; ++i)
    {
        if (!areFinite({points[i].x, points[i].y}))
            return "point is not finite";
    }
    return nullptr;
}

} // namespace

std::unique_ptr<b2World> Box2dHelper::createWorld(b2Vec2 gravity)
{
    // Gravity is handed over unscaled, unlike the positions and sizes below.
    return std::make_unique<b2World>(gravity);
}

b2Body* Box2dHelper::createBox(b2World* world, float x, float y, float width, float height, bool isStatic,
                               void* userData)
{
    // The first fault found is the one reported, and the box test runs only on finite numbers.
    const char* fault = findCallFault(world, {x, y, width, height});
    if (fault == nullptr)
        fault = findBoxFault(width, height);
    if (fault != nullptr)
        return refuse(__func__, fault);
    b2Body* body = makeBody(world, x, y, isStatic, userData);
    b2PolygonShape shape;
    // SetAsBox takes half sides. Keep this formula equal to the one in findBoxFault(), or the
    // check would cover a different box from the one built.
    shape.SetAsBox(width / (2.0f * kPixelsPerMetre), height / (2.0f * kPixelsPerMetre));
    addFixture(body, shape, 10.0f, 0.3f, 0.2f);
    return body;
}

b2Body* Box2dHelper::createCircle(b2World* world, float x, float y, float radius, bool isStatic, void* userData)
{
    const char* fault = findCallFault(world, {x, y, radius});
    // A zero radius is refused along with negative ones.
    if (fault == nullptr && !(radius > 0.0f))
        fault = "circle needs a positive radius";
    if (fault != nullptr)
        return refuse(__func__, fault);
    b2Body* body = makeBody(world, x, y, isStatic, userData);
    b2CircleShape shape;
    shape.m_radius = radius / kPixelsPerMetre;
    addFixture(body, shape, 10.0f, 0.0f, 0.0f);
    return body;
}

b2Body* Box2dHelper::createWrapWall(b2World* world, float width, float height, bool isStatic, void* userData)
{
    const float ox = engine::Director::getInstance()->getVisibleOrigin().x;
    const float thickness = 10.0f;
    // Centres and sizes in pixels. The walls straddle the border: the one at y = 0 with thickness
    // 10 reaches from -5 to 5. The right-hand wall must stay the last entry, as the loop below
    // answers the body made last.
    const struct
    {
        float x, y, width, height;
    } walls[] = {
        {width / 2.0f, 0.0f, width, thickness},
        {width / 2.0f, height, width, thickness},
        {ox, height / 2.0f, thickness, height},
        {width - ox, height / 2.0f, thickness, height},
    };
    // Checked as a whole first, so a refused wall leaves no half-built frame behind.
    for (const auto& wall : walls)
    {
        const char* fault = findCallFault(world, {wall.x, wall.y, wall.width, wall.height});
        if (fault == nullptr)
            fault = findBoxFault(wall.width, wall.height);
        if (fault != nullptr)
            return refuse(__func__, fault);
    }
    b2Body* last = nullptr;
    for (const auto& wall : walls)
        last = createBox(world, wall.x, wall.y, wall.width, wall.height, isStatic, userData);
    return last;
}

b2Body* Box2dHelper::createEdge(b2World* world, float x, float y, const engine::Vec2& from, const engine::Vec2& to,
                                bool isStatic, void* userData)
{
    if (const char* fault = findCallFault(world, {x, y, from.x, from.y, to.x, to.y}))
        return refuse(__func__, fault);
    b2Body* body = makeBody(world, x, y, isStatic, userData);
    b2EdgeShape shape;
    shape.SetTwoSided(toMetres(from), toMetres(to));
    addFixture(body, shape, 10.0f, 0.0f, 0.0f);
    return body;
}

b2Body* Box2dHelper::createEdge(b2World* world, float x, float y, const engine::Vec2* points, int count,
                                float offsetX, bool isStatic, void* userData)
{
    const char* fault = findCallFault(world, {offsetX});
    if (fault == nullptr)
        fault = findPointsFault(points, count);
    if (fault != nullptr)
        return refuse(__func__, fault);
    b2Body* body = makeBody(world, 0.0f, 0.0f, true, nullptr);
    // Starts at 1 because each edge joins a point to the one before it: 4 points give 3 edges.
    for (int i = 1; i < count; ++i)
    {
        b2EdgeShape shape;
        shape.SetTwoSided(toMetres(points[i - 1], offsetX), toMetres(points[i], offsetX));
        body->CreateFixture(&shape, 0.0f);
    }
    return body;
}

b2Body* Box2dHelper::createChain(b2World* world, float x, float y, const engine::Vec2* points, int count,
                                 bool isStatic, void* userData)
{
    const char* fault = findCallFault(world, {x, y});
    if (fault == nullptr)
        fault = findPointsFault(points, count);
    if (fault != nullptr)
        return refuse(__func__, fault);
    // Converted and compared before the body is made, so that points too close together can still
    // be refused without leaving an empty body.
    std::vector<b2Vec2> vertices;
    vertices.reserve(count);
    for (int i = 0; i < count; ++i)
        vertices.push_back(toMetres(points[i]));
    // Box2D's own test for neighbouring chain points, which it asserts.
    for (int i = 1; i < count; ++i)
    {
        // In pixels the limit is 0.005 * 32 = 0.16; a distance of exactly the limit is refused
        // too.
        if (!(b2DistanceSquared(vertices[i - 1], vertices[i]) > b2_linearSlop * b2_linearSlop))
            return refuse(__func__, "neighbouring points too close");
    }
    b2Body* body = makeBody(world, x, y, isStatic, userData);
    // The ghost vertices continue the end segments, so a body sliding off an end meets no phantom corner.
    const b2Vec2 prev = 2.0f * vertices[0] - vertices[1];
    // For vertices (0, 0), (1, 0), (2, 1) the ghosts are (-1, 0) before the start and (3, 2) after
    // the end.
    const b2Vec2 next = 2.0f * vertices[count - 1] - vertices[count - 2];
    b2ChainShape shape;
    // CreateChain copies the vertices, so the vector may go when the method returns.
    shape.CreateChain(vertices.data(), count, prev, next);
    addFixture(body, shape, 10.0f, 0.3f, 0.2f);
    return body;
}
