/*
 * Runs actions in parallel through Spawn and at changing rates through Speed, checking the results
 * at quarter-second ticks. A spawn lasts as long as its longest part, while shorter parts finish
 * on their own time.
 */
#include "platform/actions/Spawn.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Speed.h"
#include "tests/platform/actions/ActionFixture.h"

namespace engine
{
namespace
{

using SpawnTest = test::ActionFixture;

TEST_F(SpawnTest, PartsRunTogetherAndEachEndsOnItsOwnTime)
{
    Spawn* spawn = Spawn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)),
                                 Sequence::create(DelayTime::create(0.5f), CallFunc::create(recorder("half")), nullptr),
                                 ScaleTo::create(0.5f, 2.0f), CallFunc::create(recorder("start")), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    m_node->runAction(spawn);
    tick(3);
    EXPECT_FLOAT_EQ(m_node->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 50.0f);
    // The scaling part ended at 0.5 seconds. Were it still stepped at its end state, it would
    // write 2 over this value.
    m_node->setScale(5.0f);
    tick(2);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 100.0f);
    // A finished part is left alone afterwards.
    EXPECT_FLOAT_EQ(m_node->getScale(), 5.0f);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"start@1", "half@3"}));
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(SpawnTest, SpeedScalesTheTimeOfItsAction)
{
    Speed* speed = Speed::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), 2.0f);
    m_node->runAction(speed);
    tick(2);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 50.0f);
    // A new speed affects only the time still to come: one tick now adds 0.125 seconds, or 12.5
    // units. At speed 4 a tick offers a full second for the 0.375 left, and the move stops at 100.
    speed->setSpeed(0.5f);
    tick();
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 62.5f);
    speed->setSpeed(4.0f);
    tick();
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 100.0f);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

} // namespace
} // namespace engine
