/*
 * Owns a physics world, records the bodies made in it and carries their motion over to scene
 * nodes. A world has to be set up first, then the floor, because dragging anchors its joint to the
 * static body with tag 1. After that each step advances the simulation and copies body positions
 * and angles to the nodes. Physics works in metres and radians, nodes in points and degrees, and
 * the conversion happens here.
 */
#include "game/minigames/tent/Box2dBase.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/physics/PhysicsLoader.h"
#include "game/minigames/tent/BodyInfo.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"

#include <cstdint>

namespace ZRP005Box2D
{

namespace
{

const char* const kLogTag = "Box2dBase";
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kExtraFloorWidth = 500.0f;
constexpr int kMirroredTag = 100;
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 1;

void logLine(const char* function, const char* text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text);
}

} // namespace

Box2dBase::~Box2dBase()
{
    // The lists hold a reference to each record, given back here. The joint is only forgotten,
    // since the world deletes it.
    releaseRecords(m_staticRecords);
    releaseRecords(m_dynamicRecords);
    m_mouseJoint = nullptr;
    m_world.reset();
}

void Box2dBase::releaseRecords(std::vector<BodyInfo*>& records)
{
    for (BodyInfo* record : records)
        record->release();
    records.clear();
}

b2World* Box2dBase::initWorld()
{
    // The joint belongs to the world replaced on the next line, so its pointer must not outlive
    // it.
    m_mouseJoint = nullptr;
    m_world = std::make_unique<b2World>(b2Vec2(0.0f, kGravityY));
    m_world->SetContinuousPhysics(true);
    return m_world.get();
}

void Box2dBase::initWordByJson(VKLayerJson* layout, bool loadShapes, const std::string& file)
{
    initWorld();
    m_layout = layout;
    if (loadShapes)
    {
        m_shapesLoaded = true;
        PhysicsLoader::getInstance()->addShapesWithFile(file);
    }
}

void Box2dBase::addBodyInfo(int tag, b2Body* body, b2BodyType type)
{
    const bool isDynamic = type == b2_dynamicBody;
    BodyInfo* record = BodyInfo::create(tag, body, isDynamic);
    // The lists store raw pointers, so without this the autorelease pool would free the record;
    // releaseRecords gives the reference back. Kinematic bodies are filed with the static ones.
    record->retain();
    (isDynamic ? m_dynamicRecords : m_staticRecords).push_back(record);
}

b2Body* Box2dBase::getStaticBodyByTag(int tag) const
{
    for (const BodyInfo* record : m_staticRecords)
    {
        if (record->getTag() == tag)
            return record->getBody();
    }
    return nullptr;
}

b2Body* Box2dBase::createStaticThreeEdgeShapeBody(const engine::Vec2& origin, bool useSize, const engine::Size& size)
{
    if (!m_world)
    {
        logLine("createStaticThreeEdgeShapeBody", "no world");
        return nullptr;
    }
    engine::Size extent = size;
    if (!useSize)
    {
        extent = engine::Director::getInstance()->getVisibleSize();
        extent.width += kExtraFloorWidth;
    }
    // With origin (0, 64) and size 800 x 640, the edges run from x = 0 to 25 at y = 2 and y = 20.
    const float left = origin.x / kPixelsPerMetre;
    const float right = extent.width / kPixelsPerMetre;
    const float bottom = origin.y / kPixelsPerMetre;
    const float top = extent.height / kPixelsPerMetre;

    b2BodyDef definition;
    definition.type = b2_staticBody;
    definition.position.Set(0.0f, 0.0f);
    b2Body* body = m_world->CreateBody(&definition);
    for (const float y : {bottom, top})
    {
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(left, y), b2Vec2(right, y));
        body->CreateFixture(&edge, 0.0f);
    }
    // Written straight into the fixtures: the floor keeps no mass either way.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        fixture->SetDensity(1.0f);
        fixture->SetFriction(1.0f);
        fixture->SetRestitution(0.5f);
        b2Filter filter;
        filter.categoryBits = kFloorCategory;
        filter.maskBits = kFloorMask;
        // A positive group overrides the masks: fixtures in group 1 always collide with the floor,
        // others only if category and mask bits match both ways.
        filter.groupIndex = kFloorGroup;
        fixture->SetFilterData(filter);
    }
    // The count is read before the record is added, so the first static body gets tag 1, the one
    // createMouseJoin looks up.
    addBodyInfo(static_cast<int>(m_staticRecords.size()) + 1, body, b2_staticBody);
    return body;
}

b2MouseJoint* Box2dBase::createMouseJoin(b2Body* body, const b2Vec2& target)
{
    b2Body* floor = getStaticBodyByTag(1);
    if (!m_world || !body || !floor)
    {
        logLine("createMouseJoin", "no world, body or floor");
        return nullptr;
    }
    // Done after the checks, so a refused call leaves the current joint in place.
    detroyMouseJoin();
    b2MouseJointDef definition;
    definition.bodyA = floor;
    definition.bodyB = body;
    definition.collideConnected = true;
    definition.target = target;
    // Scales with mass, so heavy and light bodies follow alike: 2 kg allows 2400 N.
    definition.maxForce = kMouseForcePerKg * body->GetMass();
    b2LinearStiffness(definition.stiffness, definition.damping, kMouseFrequencyHz, kMouseDampingRatio, floor, body);
    m_mouseJoint = static_cast<b2MouseJoint*>(m_world->CreateJoint(&definition));
    body->SetEnabled(true);
    // A sleeping body would not start towards the target by itself.
    body->SetAwake(true);
    return m_mouseJoint;
}

bool Box2dBase::detroyMouseJoin()
{
    if (!m_mouseJoint)
        return false;
    if (m_world)
        m_world->DestroyJoint(m_mouseJoint);
    m_mouseJoint = nullptr;
    return true;
}

void Box2dBase::stepAndSync(float dt)
{
    if (m_paused || !m_world)
        return;
    m_world->Step(dt, kVelocityIterations, kPositionIterations);
    const engine::Vec2 offset = getDrawOffset();
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
    {
        // A raw pointer used on every step, so it must be cleared before the node is destroyed.
        auto* node = reinterpret_cast<engine::Node*>(body->GetUserData().pointer);
        if (!node || !body->IsEnabled())
            continue;
        const b2Vec2& position = body->GetPosition();
        // With offset (10, 0), a body at (2, 3) metres lands at (74, 96) points.
        const engine::Vec2 world(offset.x + position.x * kPixelsPerMetre, offset.y + position.y * kPixelsPerMetre);
        engine::Node* parent = node->getParent();
        node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
        // Box2D angles grow counterclockwise and node rotation clockwise, hence the minus sign.
        node->setRotation(-body->GetAngle() * kRadiansToDegrees);
        // Reapplied on every step, so another horizontal scale on such a node does not last.
        if (node->getTag() == kMirroredTag)
            node->setScaleX(-1.0f);
    }
}

} // namespace ZRP005Box2D
