/*
 * Checks the shared record of the friends' states, events and event times, along with the choice
 * of a resting friend to talk to. ModelManager is reached through its one instance, which the
 * fixture destroys after each test, so the next getInstance call builds a fresh record. The
 * selection test writes states by hand, asks under a range of device seeds and compares the set of
 * answers with the set allowed.
 */
#include "game/mainmap/ModelManager.h"

#include "platform/clock/Random.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace
{

class ModelManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { ModelManager::destroy(); }

    engine::TestEngine engine;
};

TEST_F(ModelManagerTest, StartsWithEveryFriendUnplaced)
{
    ModelManager* manager = ModelManager::getInstance();
    EXPECT_EQ(ModelManager::getInstance(), manager);
    ASSERT_EQ(manager->modelStates.size(), 7u);
    ASSERT_EQ(manager->modelEvents.size(), 7u);
    ASSERT_EQ(manager->modelEventTimes.size(), 7u);
    for (int friendNo = ModelNameBoy; friendNo <= ModelNameZombie; ++friendNo)
    {
        SCOPED_TRACE(friendNo);
        const auto name = static_cast<ModelName>(friendNo);
        EXPECT_EQ(manager->modelStates.at(name), ModelStateNone);
        EXPECT_EQ(manager->modelEvents.at(name), ModelEventIdle);
        EXPECT_EQ(manager->modelEventTimes.at(name), 0.0f);
    }
    // Velli has no entry. count asks without inserting one, which operator[] would do.
    EXPECT_EQ(manager->modelStates.count(ModelNameVelli), 0u);
    EXPECT_EQ(manager->velliLastPosition, engine::Vec2::ZERO);
}

TEST_F(ModelManagerTest, DestroyGivesAFreshRecord)
{
    ModelManager::getInstance()->modelStates[ModelNameWolf] = ModelStateIdle;
    ModelManager::getInstance()->velliLastPosition = engine::Vec2(10, 20);
    ModelManager::destroy();
    // The second call finds no instance left and has to be harmless.
    ModelManager::destroy();
    EXPECT_EQ(ModelManager::getInstance()->modelStates.at(ModelNameWolf), ModelStateNone);
    EXPECT_EQ(ModelManager::getInstance()->velliLastPosition, engine::Vec2::ZERO);
}

TEST_F(ModelManagerTest, IdleModelExceptSelfPicksAnotherRestingFriend)
{
    struct Case
    {
        const char* label;
        std::initializer_list<ModelName> resting;
        ModelName self;
        std::set<int> expected;
    };
    const Case cases[] = {
        {"nobody resting", {}, ModelNameBoy, {ModelNameNone}},
        {"only self resting", {ModelNameBoy}, ModelNameBoy, {ModelNameNone}},
        {"one other", {ModelNameBoy, ModelNameWolf}, ModelNameBoy, {ModelNameWolf}},
        {"self is Velli", {ModelNameZombie}, ModelNameVelli, {ModelNameZombie}},
        {"three others", {ModelNameDragon, ModelNameAlien, ModelNameBoy, ModelNameVampire}, ModelNameAlien,
         {ModelNameDragon, ModelNameBoy, ModelNameVampire}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ModelManager::destroy();
        ModelManager* manager = ModelManager::getInstance();
        // Walking and talking friends cannot be talked to.
        manager->modelStates[ModelNamePrimitive] = ModelStateWalk;
        // These two are set before the resting list, so a case that lists Wolf, such as "one
        // other", overrides its Talk with Idle.
        manager->modelStates[ModelNameWolf] = ModelStateTalk;
        for (ModelName name : c.resting)
            manager->modelStates[name] = ModelStateIdle;
        std::set<int> answered;
        // Each seed gives one answer. Thirty of them are enough for all three candidates of the
        // last case to turn up, and a friend outside the expected set would make the sets differ.
        for (uint32_t seed = 0; seed < 30; ++seed)
        {
            engine::Random::setDeviceSeed(seed);
            answered.insert(manager->getIdleModelExceptSelf(c.self));
        }
        EXPECT_EQ(answered, c.expected);
    }
}

} // namespace
