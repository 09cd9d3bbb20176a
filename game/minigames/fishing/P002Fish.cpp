/*
 * Steers a fish by a state machine whose states act on a Box2D body through forces, velocities and
 * damping. Creation places the node, builds the body from that placement, then settles the facing
 * that gives the swimming speed its sign. On an update, run acts by the current state,
 * updateGravity sets the gravity scale by the water line, and addJoint tests for a bite and hangs
 * the fish from the bait. addJoint also refreshes the bait position that run steers towards on the
 * next update.
 */
#include "game/minigames/fishing/P002Fish.h"

#include "framework/physics/PhysicsLoader.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/QdUtils.h"
#include "game/core/SoundTemplate.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdio>

namespace
{

constexpr float kPi = 3.14159265f;
constexpr float kDegreesToRadians = 0.017453292f;
// The hanging band of a hooked fish (-120 to -60 degrees) damps its swing hard.
constexpr float kHangLow = -2.0943952f;
constexpr float kHangHigh = -1.0471976f;
constexpr float kHangDamping = 40.0f;
constexpr float kSwingDamping = 10.0f;
constexpr float kSwimGain = 3.0f;
constexpr float kSwimOnGain = 1.0f;
constexpr float kSwimDamping = 3.0f;
constexpr float kFleeKick = 3.0f;
constexpr float kFleeSeconds = 1.0f;
constexpr float kSwimOnSeconds = 3.0f;
constexpr float kApproachGain = 0.5f;
constexpr float kEscapeForce = 100.0f;
constexpr float kEscapeDamping = 10.0f;
constexpr float kFreeGravity = 2.0f;
constexpr float kAboveGravity = 50.0f;
constexpr float kEscapeGravity = 10.0f;

constexpr unsigned short kSwimCategory = 1;
constexpr unsigned short kAllMask = 0xFFFF;
constexpr unsigned short kPassCategory = 4;
constexpr unsigned short kPassMask = 0x0006;
constexpr unsigned short kHookedCategory = 2;
constexpr short kHookGroup = 1;

// (-pi, pi]: Box2D never wraps a body's angle.
float wrapAngle(float radians)
{
    // fmod keeps the sign of its input, so the rest lies between -2 pi and 2 pi and one added turn
    // is enough: 4.5 becomes -1.78, inside the hanging band.
    float angle = std::fmod(radians, 2.0f * kPi);
    if (angle <= -kPi)
        angle += 2.0f * kPi;
    else if (angle > kPi)
        angle -= 2.0f * kPi;
    return angle;
}

} // namespace

P002Fish* P002Fish::create(b2World* world, int kind, float scale, int dir, const engine::Vec2& position)
{
    auto* fish = new P002Fish();
    return engine::autoreleaseIfInitialised(fish, fish->initFish(world, kind, scale, dir, position));
}

bool P002Fish::initFish(b2World* world, int kind, float scale, int dir, const engine::Vec2& position)
{
    if (!engine::Node::init())
        return false;
    m_world = world;
    initConfig();
    engine::Vec2 start = position;
    if (start.y <= kMinSpawnY)
        start.y = kMinSpawnY;
    else if (start.y >= kMaxSpawnY)
        start.y = kMaxSpawnY;
    // dir stays at its initial 1: updateFishFace finds the 180 degrees of a right-facing fish and flips it.
    m_id = kind;
    // initPhysical reads the kind, scale, position and rotation, so all four must be set before
    // it. updateFishFace comes last because it may negate the vertical scale.
    setScale(scale);
    setPosition(start);
    setRotation(dir == 1 ? 0.0f : 180.0f);
    createSkeleton(kind);
    initPhysical();
    updateFishFace();
    return true;
}

void P002Fish::initConfig()
{
    static const fishConfig kConfigs[kKindCount] = {
        {-1.0f, 0.0f, 10.0f}, {-1.4f, 0.0f, 15.0f}, {-1.0f, 0.0f, 20.0f}, {-1.2f, 0.0f, 18.0f},
        {-2.0f, 0.0f, 13.0f}, {-2.3f, 0.0f, 12.0f}, {-2.5f, 0.0f, 15.0f}, {-3.0f, 0.0f, 17.0f},
        {-3.0f, 0.0f, 10.0f}, {-3.2f, 0.0f, 14.0f},
    };
    for (int kind = 1; kind <= kKindCount; ++kind)
        m_configs[kind] = kConfigs[kind - 1];
}

const P002Fish::fishConfig& P002Fish::getConfig() const
{
    static const fishConfig kNone;
    const auto found = m_configs.find(m_id);
    return found == m_configs.end() ? kNone : found->second;
}

float P002Fish::getMinForce() const
{
    return getConfig().minForce;
}

void P002Fish::setDiving(VKSkeletonAnimation* splash)
{
    m_diving = splash;
}

void P002Fish::createSkeleton(int kind)
{
    char name[64];
    std::snprintf(name, sizeof(name), kSkeletonFormat, kind);
    VKSkeletonAnimation* skeleton = VKSkeletonAnimation::createWithFile(name, 1.0f);
    if (!skeleton)
        return;
    skeleton->playAnimation("aniIdle", true, 0);
    skeleton->setPosition(engine::Vec2(0.0f, 0.0f));
    addChild(skeleton);
    m_skeleton = skeleton;
}

void P002Fish::initPhysical()
{
    if (!m_world)
        return;
    // m_dir is still 1 here, so the sign comes from the rotation: a right-facing fish of kind 1
    // starts at -1 * -1.0, which is 1 m/s to the right.
    const float sign = getRotation() == 0.0f ? 1.0f : -1.0f;
    m_speedX = getConfig().speedX;
    m_speedY = getConfig().speedY;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(getPositionX() / kPixelsPerMetre, getPositionY() / kPixelsPerMetre);
    def.angle = -getRotation() * kDegreesToRadians;
    def.linearVelocity.Set(sign * m_speedX, sign * m_speedY);
    def.angularDamping = 0.0f;
    def.gravityScale = 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<engine::Node*>(this));
    m_body = m_world->CreateBody(&def);
    char shape[16];
    std::snprintf(shape, sizeof(shape), kShapeFormat, m_id);
    PhysicsLoader::getInstance()->addFixturesToBody(m_body, shape, kSwimCategory, kAllMask, 0);
    // The mass stays the unscaled shape's until a later ResetMassData.
    QdUtils::scaleShape(m_body, getScaleX());
}

// Brings the node's rotation into 0 to 360 and takes anything within 90 degrees of 0 as facing 1:
// -30 becomes 330 and gives 1, -200 becomes 160 and gives 2. flipY negates the scale on each call,
// so it runs only on a change.
void P002Fish::updateFishFace()
{
    const float rotation = getRotation();
    const float whole = std::floor(std::fabs(rotation));
    const float fraction = std::fabs(rotation) - whole;
    const float reduced = std::fmod(whole, 360.0f) + fraction;
    const float angle = rotation >= 0.0f ? reduced : 360.0f - reduced;
    const int dir = ((angle >= 270.0f && angle <= 360.0f) || (angle >= 0.0f && angle <= 90.0f)) ? 1 : 2;
    if (dir != m_dir)
        flipY(dir);
}

void P002Fish::flipY(int dir)
{
    setScaleY(-getScaleY());
    m_dir = dir;
}

// The force is the missing velocity times mass and gain, so the acceleration does not depend on
// the mass: at gain 3, a fish moving at -0.5 m/s that should reach -1 is accelerated by -1.5 m/s
// per second. A fish that is too fast is braked the same way.
void P002Fish::applySwimForce(float gain)
{
    const float mass = m_body->GetMass();
    const b2Vec2 velocity = m_body->GetLinearVelocity();
    const float sign = m_dir == 1 ? 1.0f : -1.0f;
    const b2Vec2 force((sign * m_speedX - velocity.x) * mass * gain, (sign * m_speedY - velocity.y) * mass * gain);
    m_body->ApplyForce(force, m_body->GetPosition(), true);
}

void P002Fish::levelOut()
{
    const float level = m_dir == 1 ? 0.0f : kPi;
    if (m_body->GetAngle() != level)
        m_body->SetTransform(m_body->GetPosition(), level);
}

void P002Fish::run(float dt)
{
    updateFishFace();
    if (!m_body)
        return;
    const float mass = m_body->GetMass();
    const float sign = m_dir == 1 ? 1.0f : -1.0f;
    switch (m_fishAction)
    {
    case FishActoinSwim:
        levelOut();
        applySwimForce(kSwimGain);
        m_body->SetAngularDamping(kSwimDamping);
        break;
    case FishActoinToBait:
    {
        b2Vec2 d = m_baitPos - m_body->GetPosition();
        d.Normalize();
        m_body->SetLinearVelocity(mass * kApproachGain * d);
        // The fish faces left at angle 0, so the direction is negated: a bait straight to the
        // left, d = (-1, 0), gives angle 0.
        m_body->SetTransform(m_body->GetPosition(), std::atan2(-d.y, -d.x));
        m_body->SetAngularDamping(0.0f);
        break;
    }
    case FishActoinFlee:
    {
        bool returned = false;
        // A timer of exactly 0 marks the start of a flight. The kick adds 3 m/s along the current
        // direction with the vertical part reversed, so (-1, 0) becomes (-4, 0); the swim force
        // below then pulls the speed back.
        if (m_fleeTime == 0.0f)
        {
            b2Vec2 u = m_body->GetLinearVelocity();
            u.Normalize();
            m_body->ApplyLinearImpulse(b2Vec2(u.x * mass * kFleeKick, -u.y * mass * kFleeKick),
                                       m_body->GetPosition(), true);
        }
        else if (m_fleeTime >= kFleeSeconds)
        {
            m_fishAction = FishActoinSwim;
            m_fleeTime = 0.0f;
            returned = true;
        }
        // The next flight must start from 0 again, or it would get no kick.
        if (!returned)
            m_fleeTime += dt;
        applySwimForce(kSwimGain);
        break;
    }
    case FishActoinSwimOn:
        levelOut();
        applySwimForce(kSwimOnGain);
        m_body->SetAngularDamping(kSwimDamping);
        m_swimOnTime += dt;
        if (m_swimOnTime >= kSwimOnSeconds)
        {
            m_swimOnTime = 0.0f;
            m_fishAction = FishActoinSwim;
        }
        break;
    case FishActoinHooked:
    {
        // A swinging body can pass a full turn, so the angle is wrapped before the test. At -90
        // degrees, the middle of the band, the fish hangs nose up.
        const float angle = wrapAngle(m_body->GetAngle());
        m_body->SetAngularDamping(angle > kHangLow && angle < kHangHigh ? kHangDamping : kSwingDamping);
        break;
    }
    case FishActoinEscape:
    {
        if (engine::Node* bait = m_eatBait.get())
        {
            if (engine::Node* parent = bait->getParent())
                bait->setPosition(parent->convertToNodeSpace(QdUtils::getNodePointInWorld(this)));
        }
        const float angle = m_body->GetAngle();
        // sin(angle - pi) equals -sin(angle), so the vertical part pushes against the nose. Kind 1
        // facing left at -90 degrees gets (-1, -1) before normalising: down and to the left, back
        // towards the water.
        b2Vec2 w(sign * m_speedX - std::cos(angle), sign * m_speedY - std::sin(angle - kPi));
        w.Normalize();
        m_body->ApplyForce(mass * kEscapeForce * w, m_body->GetPosition(), true);
        m_body->SetLinearDamping(kEscapeDamping);
        break;
    }
    default:
        break;
    }
}

void P002Fish::updateGravity(bool touching)
{
    if (!m_body)
        return;
    const bool isHooked = m_isEaten && !m_eatBait.get();
    bool isAbove = false;
    if (getPositionY() <= kWaterLineY)
    {
        m_body->SetGravityScale(0.0f);
    }
    else
    {
        // The next test can overwrite this one, so the order matters. Above the line a fish off
        // the hook gets 50, a hooked one gets 2 with the finger up, and with the finger down a
        // hooked one keeps the scale it had.
        if (!touching)
            m_body->SetGravityScale(kFreeGravity);
        if (!isHooked)
            m_body->SetGravityScale(kAboveGravity);
        isAbove = true;
    }
    // The remembered side changes only during an escape. It starts as below the line, so a fish
    // whose first escape begins in the air splashes on that first update.
    if (m_fishAction != FishActoinEscape || isAbove == m_wasAboveWater)
        return;
    playSplash();
    m_wasAboveWater = isAbove;
    if (isAbove)
    {
        if (!isHooked)
            m_body->SetGravityScale(kEscapeGravity);
    }
    else
    {
        m_body->SetGravityScale(0.0f);
    }
}

void P002Fish::playSplash()
{
    VKSkeletonAnimation* splash = m_diving.get();
    if (!splash || splash->isVisible())
        return;
    splash->setPosition(engine::Vec2(getPositionX(), kSplashY));
    splash->playAnimation("aniIdle", false, 0);
    splash->setVisible(true);
    Common::sound.play("P002:sfx_03");
}

// Box2D forbids creating joints while the world is stepping, so call this between steps, not from
// a contact callback. m_isEaten keeps a fish from being joined twice.
bool P002Fish::addJoint(b2Body* baitBody)
{
    if (m_isEaten || !m_body || !baitBody)
        return false;
    m_baitPos = baitBody->GetWorldPoint(b2Vec2(kHookX, kHookY));
    if (m_fishAction != FishActoinToBait)
        return false;
    // Any contact entry counts, touching or only overlapping boxes.
    if (b2ContactEdge* edge = m_body->GetContactList())
    {
        for (; edge; edge = edge->next)
        {
            if (edge->other == baitBody)
            {
                // Mask 6 leaves out category 1, the swimming fish. Box2D refilters at the next
                // step, so the bite waits for a later update on which the contact list is empty.
                setFilter(m_body, kPassCategory, kPassMask, kHookGroup);
                break;
            }
        }
        return false;
    }
    if (b2Distance(m_body->GetPosition(), m_baitPos) >= kBiteDistance)
        return false;
    setFilter(m_body, kHookedCategory, kAllMask, kHookGroup);
    m_isEaten = true;
    m_fishAction = FishActoinHooked;
    // Initialize takes the anchor from the body's position, so the fish is first moved onto the
    // hook point; otherwise it would hang up to 0.15 m beside it.
    m_body->SetTransform(m_baitPos, m_body->GetAngle());
    b2RevoluteJointDef joint;
    joint.Initialize(m_body, baitBody, m_body->GetPosition());
    m_world->CreateJoint(&joint);
    // The direction is read before ResetMassData, which can alter a spinning body's velocity when
    // its centre of mass moves, and is set again afterwards at 1 m/s. The reset gives the body the
    // mass of its scaled shape.
    b2Vec2 velocity = m_body->GetLinearVelocity();
    velocity.Normalize();
    m_body->ResetMassData();
    m_body->SetLinearVelocity(velocity);
    Common::sound.play("P002:sfx_05");
    return true;
}

void P002Fish::setFilter(b2Body* body, unsigned short category, unsigned short mask, short group)
{
    if (!body)
        return;
    b2Filter filter;
    filter.categoryBits = category;
    filter.maskBits = mask;
    filter.groupIndex = group;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixture->SetFilterData(filter);
}
