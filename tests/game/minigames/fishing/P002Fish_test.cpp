/*
 * Tests one fish against a real Box2D world, without the fishing scene. A fish is both a node,
 * measured in pixels, and a body, measured in metres at 32 pixels each; the tests set one side and
 * watch what run, updateGravity or addJoint does with it. The action state selects the behaviour:
 * swimming, fleeing, approaching the bait, hooked or escaping. The world is stepped only where
 * contacts or motion matter, so elsewhere the values are exactly those the fish has set.
 */
#include "game/minigames/fishing/P002Fish.h"

#include "framework/physics/PhysicsLoader.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Box2dHelper.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "platform/clock/Random.h"
#include "platform/scene/Node.h"
#include "platform/testing/TestEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

// One frame at 60 per second, used for both the fish and the world.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// Owns the world and the parent node of the fish. Shapes, sounds and utilities are shared by the
// whole process, so they are reset before and after each test.
class P002FishTest : public ::testing::Test
{
protected:
    P002FishTest() : m_world(Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f)))
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::Random::seedEngine(8);
        PhysicsLoader::getInstance()->reset();
        // The shapes must be loaded before a fish or the bait is created, since their fixtures
        // come from here.
        PhysicsLoader::getInstance()->addShapesWithFile("game/p002_fishing/physics_file.plist");
        PhysicsLoader::getInstance()->addShapesWithFile("game/p002_fishing/fish/FishShape.plist");
        m_parent = engine::Node::create();
        // Retained because create returns a node that nobody owns yet; the destructor gives this
        // reference back.
        m_parent->retain();
    }
    ~P002FishTest() override
    {
        // The world goes first, as in the scene: the fish never touch their bodies when they are released.
        m_world.reset();
        m_parent->release();
        PhysicsLoader::getInstance()->reset();
        Common::sound.reset();
        VKUtils::resetForTests();
    }

    // The parent node keeps the fish alive, so tests hold plain pointers. A failed create is
    // passed on as null and must be checked.
    P002Fish* spawn(int kind, int dir, const engine::Vec2& position, float scale = 0.3f)
    {
        P002Fish* fish = P002Fish::create(m_world.get(), kind, scale, dir, position);
        if (fish)
            m_parent->addChild(fish);
        return fish;
    }
    // The bait of the scene: the "bait01" circle on a dynamic body with no gravity.
    b2Body* bait(const b2Vec2& position)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.gravityScale = 0.0f;
        b2Body* body = m_world->CreateBody(&def);
        // The bait is in category 1 and accepts contact with everything. Whether a fish meets it
        // is therefore decided by the mask on the fish.
        PhysicsLoader::getInstance()->addFixturesToBody(body, "bait01", 1, 0xFFFF, 0);
        return body;
    }
    // Looks at the first fixture alone and needs one to exist: a body without fixtures has a null
    // list.
    static b2Filter filterOf(b2Body* body) { return body->GetFixtureList()->GetFilterData(); }
    int jointCount() const { return m_world->GetJointCount(); }
    void stepWorld() { m_world->Step(kDt, 8, 2); }

    engine::TestEngine m_engine;
    std::unique_ptr<b2World> m_world;
    engine::Node* m_parent = nullptr;
};

TEST_F(P002FishTest, SpawnsInsideTheBandAndFacesItsDirection)
{
    // Heights are clamped to 180 to 345, limits included. The body has to get the clamped value
    // too, for otherwise fish and body would start apart.
    const struct
    {
        const char* label;
        float y;
        float expected;
    } cases[] = {{"below the band", 170.0f, 180.0f}, {"inside", 250.0f, 250.0f}, {"at the top", 345.0f, 345.0f},
                 {"above", 390.0f, 345.0f}, {"at the bottom", 180.0f, 180.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        P002Fish* fish = spawn(3, 1, engine::Vec2(100.0f, c.y));
        ASSERT_NE(fish, nullptr);
        EXPECT_FLOAT_EQ(fish->getPositionY(), c.expected);
        EXPECT_FLOAT_EQ(fish->getBody()->GetPosition().y * 32.0f, c.expected);
    }
}

TEST_F(P002FishTest, RightFacingFishFlipsOnceAndLevelsOutAtPi)
{
    P002Fish* fish = spawn(2, 2, engine::Vec2(0.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    EXPECT_FLOAT_EQ(fish->getRotation(), 180.0f);
    EXPECT_EQ(fish->getDir(), 2);
    // Turned by 180 degrees the art would be upside down, so it is mirrored once in y. A second
    // flip would make the scale positive again.
    EXPECT_LT(fish->getScaleY(), 0.0f) << "one flip";
    EXPECT_GT(fish->getScaleX(), 0.0f);
    b2Body* body = fish->getBody();
    // Node rotation and body angle have opposite signs, so 180 degrees becomes -pi.
    EXPECT_NEAR(body->GetAngle(), -kPi, 1e-5f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 1.4f) << "the negation of the kind's speed";
    fish->run(kDt);
    EXPECT_NEAR(body->GetAngle(), kPi, 1e-5f);
    EXPECT_EQ(fish->getDir(), 2) << "-pi and pi face the same way: no second flip";
    EXPECT_LT(fish->getScaleY(), 0.0f);
}

TEST_F(P002FishTest, BodyKeepsTheMassOfTheUnscaledShape)
{
    // Two fish of one kind that differ only in scale must weigh the same, so that forces move them
    // alike.
    P002Fish* small = spawn(5, 1, engine::Vec2(0.0f, 250.0f), 0.21f);
    P002Fish* large = spawn(5, 1, engine::Vec2(0.0f, 250.0f), 0.3f);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(small->getBody()->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(small->getBody()->GetMass(), large->getBody()->GetMass());
    // Recomputing from the fixtures shows what is lost: the area shrinks with the square of the
    // scale, 0.3 * 0.3 = 0.09. Anything that makes Box2D recompute the mass has this effect.
    large->getBody()->ResetMassData();
    EXPECT_NEAR(large->getBody()->GetMass(), small->getBody()->GetMass() * 0.09f, 1e-3f);
}

TEST_F(P002FishTest, FaceFollowsTheRotationIntoAFullTurn)
{
    // Direction 2 is strictly between 90 and 270 degrees after reduction to one turn: 450.5
    // becomes 90.5 and faces right, 725.5 becomes 5.5 and faces left, -90.5 becomes 269.5.
    const struct
    {
        float rotation;
        int dir;
    } cases[] = {{0.0f, 1},    {90.0f, 1},   {90.5f, 2},  {269.5f, 2}, {270.0f, 1},
                 {-30.0f, 1},  {-90.5f, 2},  {450.5f, 2}, {725.5f, 1}, {-360.0f, 1}};
    P002Fish* fish = spawn(1, 1, engine::Vec2(0.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        fish->setRotation(c.rotation);
        const float scaleY = fish->getScaleY();
        // The fish is reused for all rows, so the flip expected depends on the direction the row
        // before left behind.
        const int before = fish->getDir();
        fish->updateFishFace();
        EXPECT_EQ(fish->getDir(), c.dir);
        EXPECT_FLOAT_EQ(fish->getScaleY(), before == c.dir ? scaleY : -scaleY);
    }
}

TEST_F(P002FishTest, FleeingKicksOnEveryEntryAndSwimsOnAfterASecond)
{
    P002Fish* fish = spawn(1, 1, engine::Vec2(0.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    b2Body* body = fish->getBody();
    // The second round shows that the kick is armed again on each entry into the state, not once
    // per fish.
    for (int entry = 1; entry <= 2; ++entry)
    {
        SCOPED_TRACE(entry);
        // A known velocity of -1 gives the kick its direction; adding three times the unit vector
        // makes -4.
        body->SetLinearVelocity(b2Vec2(-1.0f, 0.0f));
        fish->setFishAction(P002Fish::FishActoinFlee);
        fish->run(kDt);
        // The kick: three times the unit velocity, per unit of mass.
        EXPECT_NEAR(body->GetLinearVelocity().x, -4.0f, 1e-4f);
        // Starts at 1 because the run that gave the kick also counted towards the second.
        int updates = 1;
        while (fish->getFishAction() == P002Fish::FishActoinFlee && updates < 200)
        {
            stepWorld();
            fish->run(kDt);
            ++updates;
        }
        EXPECT_EQ(fish->getFishAction(), P002Fish::FishActoinSwim);
        // Sixty frames make one second. The margin allows for rounding in the sum of many small
        // time steps.
        EXPECT_GE(updates, 60);
        EXPECT_LE(updates, 62);
        EXPECT_EQ(fish->getFleeTime(), 0.0f) << "the next flight starts from 0";
    }
}

TEST_F(P002FishTest, SwimsOnForThreeSecondsThenSwims)
{
    P002Fish* fish = spawn(4, 1, engine::Vec2(0.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    fish->setFishAction(P002Fish::FishActoinSwimOn);
    int updates = 0;
    // The world is not stepped, as the timer depends on the time passed to run alone. Three
    // seconds are 180 updates; the limit of 400 keeps a stuck state from looping forever.
    while (fish->getFishAction() == P002Fish::FishActoinSwimOn && updates < 400)
    {
        fish->run(kDt);
        ++updates;
    }
    EXPECT_GE(updates, 179);
    EXPECT_LE(updates, 181);
    EXPECT_EQ(fish->getSwimOnTime(), 0.0f);
}

TEST_F(P002FishTest, SwimsToTheBaitNoseFirstAtHalfItsMass)
{
    P002Fish* fish = spawn(6, 1, engine::Vec2(320.0f, 256.0f));
    ASSERT_NE(fish, nullptr);
    b2Body* body = fish->getBody();
    // The fish is at (320, 256) pixels, which is (10, 8) in metres. The bait is then (3, 4) away
    // at distance 5, giving the direction (0.6, 0.8).
    fish->setBaitPos(b2Vec2(13.0f, 12.0f));
    fish->setFishAction(P002Fish::FishActoinToBait);
    fish->run(kDt);
    const b2Vec2 d(3.0f / 5.0f, 4.0f / 5.0f);
    const float m = body->GetMass();
    EXPECT_NEAR(body->GetLinearVelocity().x, d.x * m * 0.5f, 1e-4f);
    EXPECT_NEAR(body->GetLinearVelocity().y, d.y * m * 0.5f, 1e-4f);
    // The direction is negated because the art looks left at angle 0. For this bait the angle is
    // about -127 degrees.
    EXPECT_NEAR(body->GetAngle(), std::atan2(-d.y, -d.x), 1e-5f) << "the mouth (the art's left) points at the bait";
    EXPECT_EQ(body->GetAngularDamping(), 0.0f);
}

TEST_F(P002FishTest, HookedFishDampsHardOnlyWhileHangingDown)
{
    // Hanging means an angle around -90 degrees. Box2D does not wrap angles, so a fish that has
    // spun round may be at 270 or 630, and both have to be reduced to -90 before the comparison.
    const struct
    {
        const char* label;
        float degrees;
        float damping;
    } cases[] = {{"hanging", -90.0f, 40.0f},       {"just inside", -119.0f, 40.0f}, {"beyond", -121.0f, 10.0f},
                 {"level", -30.0f, 10.0f},         {"up", 90.0f, 10.0f},
                 {"hanging a turn later", 270.0f, 40.0f}, {"two turns later", -90.0f + 720.0f, 40.0f}};
    P002Fish* fish = spawn(7, 1, engine::Vec2(0.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    fish->setFishAction(P002Fish::FishActoinHooked);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        fish->getBody()->SetTransform(fish->getBody()->GetPosition(), c.degrees * kPi / 180.0f);
        fish->run(kDt);
        EXPECT_EQ(fish->getBody()->GetAngularDamping(), c.damping);
    }
}

TEST_F(P002FishTest, GravityAroundTheWaterLine)
{
    // Free has not eaten, Hooked has, and Escaping has eaten and is in the escape state with a
    // bait node set.
    enum Kind
    {
        Free,
        Hooked,
        Escaping,
    };
    // The water line is at 448, which itself still counts as under water. The touching flag
    // matters in one case: a hooked fish above the line keeps whatever gravity it had, shown by
    // the 7.
    const struct
    {
        const char* label;
        float y;
        bool touching;
        Kind kind;
        float gravity;
    } cases[] = {
        {"free under water", 447.0f, false, Free, 0.0f},   {"free at the line", 448.0f, true, Free, 0.0f},
        {"free above", 449.0f, false, Free, 50.0f},        {"free above, reeling", 449.0f, true, Free, 50.0f},
        {"hooked above", 449.0f, false, Hooked, 2.0f},     {"hooked above, reeling", 449.0f, true, Hooked, 7.0f},
        {"hooked under water", 447.0f, true, Hooked, 0.0f}, {"escaping above", 449.0f, false, Escaping, 10.0f},
        {"escaping under water", 447.0f, false, Escaping, 0.0f},
    };
    engine::Node* copy = engine::Node::create();
    m_parent->addChild(copy);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        P002Fish* fish = spawn(1, 1, engine::Vec2(0.0f, 250.0f));
        ASSERT_NE(fish, nullptr);
        // The last value shows it was left alone.
        fish->getBody()->SetGravityScale(7.0f);
        fish->setEat(c.kind != Free);
        if (c.kind == Escaping)
        {
            fish->setFishAction(P002Fish::FishActoinEscape);
            fish->setEatBait(copy);
        }
        // Only the node is moved. The body stays where it was created, so the result must come
        // from the node's height.
        fish->setPositionY(c.y);
        fish->updateGravity(c.touching);
        EXPECT_EQ(fish->getBody()->GetGravityScale(), c.gravity);
    }
}

TEST_F(P002FishTest, EscapingFishSplashesOncePerCrossingWhileTheSplashIsHidden)
{
    VKSkeletonAnimation* splash = VKSkeletonAnimation::createWithFile("game/skeleton/p002/diving01/diving01", 1.0f);
    ASSERT_NE(splash, nullptr);
    m_parent->addChild(splash);
    // A visible splash counts as still playing, so it has to be hidden before a new one can start.
    splash->setVisible(false);
    P002Fish* fish = spawn(1, 1, engine::Vec2(300.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    fish->setDiving(splash);
    fish->setEat(true);
    fish->setFishAction(P002Fish::FishActoinEscape);
    // The first call under water sets the side from which the later crossing is measured.
    fish->setPositionY(400.0f);
    fish->updateGravity(false);
    EXPECT_FALSE(splash->isVisible()) << "still under water: no crossing yet";
    fish->setPositionY(460.0f);
    fish->updateGravity(false);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FLOAT_EQ(splash->getPositionX(), 300.0f);
    EXPECT_FLOAT_EQ(splash->getPositionY(), 458.0f);
    EXPECT_TRUE(Common::sound.isPlaying("P002:sfx_03"));
    // Back under while the splash still plays: no second splash, but the side is taken.
    splash->setPositionX(0.0f);
    fish->setPositionY(400.0f);
    fish->updateGravity(false);
    // The x of 0 was set as a marker. A second splash would have moved it back to the fish at 300.
    EXPECT_FLOAT_EQ(splash->getPositionX(), 0.0f);
    EXPECT_EQ(fish->getBody()->GetGravityScale(), 0.0f);
    // The way down was already recorded while the splash was busy. Hiding it now must not bring a
    // late splash for that crossing.
    splash->setVisible(false);
    fish->updateGravity(false);
    EXPECT_FALSE(splash->isVisible()) << "no change of side";
}

TEST_F(P002FishTest, BitesOnlyWhenFreeOfContactsAndCloseToTheHook)
{
    // The hook point lies 0.6 m under the bait's origin.
    b2Body* baitBody = bait(b2Vec2(10.0f, 8.6f));
    P002Fish* fish = spawn(1, 1, engine::Vec2(320.0f, 256.0f));
    ASSERT_NE(fish, nullptr);
    b2Body* body = fish->getBody();
    // Placed at the height of the hook point, 8.6 - 0.6 = 8.0, and 0.2 to its side.
    body->SetTransform(b2Vec2(10.2f, 8.0f), 0.0f);
    fish->setFishAction(P002Fish::FishActoinToBait);
    // Contacts are created during a world step, so without it the list would be empty.
    stepWorld();
    ASSERT_NE(body->GetContactList(), nullptr) << "the fish's box overlaps the bait's";
    EXPECT_FALSE(fish->addJoint(baitBody));
    // Even a refused bite changes the filter. Mask 6 is 2 + 4, which leaves out the bait's
    // category 1, so the fish can pass through the bait to the hook but still meets other fish.
    // Group 1 does not override this, as the bait is in group 0.
    EXPECT_EQ(filterOf(body).categoryBits, 4);
    EXPECT_EQ(filterOf(body).maskBits, 6);
    EXPECT_EQ(filterOf(body).groupIndex, 1);
    EXPECT_NEAR(fish->getBaitPos().y, 8.0f, 1e-5f);
    EXPECT_FALSE(fish->isEated());
    // The pass-through filter drops the contact at the next step; 0.2 m off the hook is still too far.
    stepWorld();
    EXPECT_EQ(body->GetContactList(), nullptr);
    EXPECT_FALSE(fish->addJoint(baitBody));
    // At 0.14 the fish is near enough, where 0.2 was not. The angle is set to show that the bite
    // moves the fish onto the hook point but leaves its rotation alone.
    body->SetTransform(b2Vec2(10.14f, 8.0f), 0.3f);
    EXPECT_TRUE(fish->addJoint(baitBody));
    EXPECT_EQ(fish->getFishAction(), P002Fish::FishActoinHooked);
    EXPECT_TRUE(fish->isEated());
    EXPECT_EQ(jointCount(), 1);
    EXPECT_NEAR(body->GetPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().y, 8.0f, 1e-5f);
    EXPECT_NEAR(body->GetAngle(), 0.3f, 1e-6f);
    // Once hooked, the fish gives up the approach filter and collides with everything its partners
    // allow.
    EXPECT_EQ(filterOf(body).categoryBits, 2);
    EXPECT_EQ(filterOf(body).maskBits, 0xFFFF);
    EXPECT_TRUE(Common::sound.isPlaying("P002:sfx_05"));
    // Eaten: no second bite even back in state 4.
    fish->setFishAction(P002Fish::FishActoinToBait);
    EXPECT_FALSE(fish->addJoint(baitBody));
    EXPECT_EQ(jointCount(), 1);
}

TEST_F(P002FishTest, ApproachingFishTouchingAnotherNeverBites)
{
    b2Body* baitBody = bait(b2Vec2(10.0f, 8.6f));
    P002Fish* fish = spawn(1, 1, engine::Vec2(320.0f, 256.0f));
    P002Fish* other = spawn(2, 1, engine::Vec2(320.0f, 256.0f));
    ASSERT_NE(fish, nullptr);
    ASSERT_NE(other, nullptr);
    fish->getBody()->SetTransform(b2Vec2(10.0f, 8.0f), 0.0f);
    other->getBody()->SetTransform(b2Vec2(10.3f, 8.0f), 0.0f);
    fish->setFishAction(P002Fish::FishActoinToBait);
    stepWorld();
    // The step pushes the overlapping fish apart, so this one is put back on the hook point. Its
    // contact stays in the list until the next step, which leaves the contact as the reason for
    // the refusal.
    fish->getBody()->SetTransform(b2Vec2(10.0f, 8.0f), 0.0f);
    EXPECT_FALSE(fish->addJoint(baitBody)) << "within the bite radius, but in contact with a fish";
    EXPECT_EQ(fish->getFishAction(), P002Fish::FishActoinToBait);
    EXPECT_EQ(jointCount(), 0);
    // Another state never bites.
    fish->setFishAction(P002Fish::FishActoinSwim);
    // The other fish is moved away and the world stepped, so that the old contact cannot be what
    // prevents the bite here.
    other->getBody()->SetTransform(b2Vec2(20.0f, 8.0f), 0.0f);
    stepWorld();
    fish->getBody()->SetTransform(b2Vec2(10.0f, 8.0f), 0.0f);
    EXPECT_FALSE(fish->addJoint(baitBody));
}

TEST_F(P002FishTest, KindWithoutDataStillSwims)
{
    // No skeleton, no shape and no table row: a bare, massless body that forces do not move.
    P002Fish* fish = spawn(11, 1, engine::Vec2(200.0f, 250.0f));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->getSkeleton(), nullptr);
    EXPECT_EQ(fish->getBody()->GetFixtureList(), nullptr);
    EXPECT_EQ(fish->getMinForce(), 0.0f);
    // With no skeleton, fixture or force values, both updates must still run through without using
    // what is missing.
    fish->run(kDt);
    fish->updateGravity(false);
    stepWorld();
    EXPECT_EQ(fish->getBody()->GetMass(), 0.0f);
    // The position is still the starting one, 6.25 metres or 200 pixels.
    EXPECT_FLOAT_EQ(fish->getBody()->GetPosition().x * 32.0f, 200.0f);
}

} // namespace
