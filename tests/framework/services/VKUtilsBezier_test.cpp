/*
 * Checks how cubic curves are sampled into points, read from plist files and turned into node
 * actions. Sampling is tested on hand-made straight segments whose estimated length can be worked
 * out. The file tests read the same curves in three forms: raw entries, point lists and action
 * lists. Action lists are run on a node in the fixture's scene, and the positions it passes are
 * compared with the curve formula, so these tests depend on the actions being started in the frame
 * that made them.
 */
#include "VKUtilsTestSupport.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/BezierBy.h"
#include "platform/actions/Sequence.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

std::string pathFile(const std::string& name)
{
    return std::string(VELLI_TEST_DATA) + "/framework/services/data/bezier/" + name;
}

// Allows a hundredth of a unit per axis, since the compared points come out of float sums and
// timed steps.
void expectNear(const engine::Vec2& actual, const engine::Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

// B(1/2) of a segment: (P0 + 3 P1 + 3 P2 + P3) / 8.
engine::Vec2 midpoint(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2, const engine::Vec2& p3)
{
    return (p0 + p1 * 3.0f + p2 * 3.0f + p3) * 0.125f;
}

class VKUtilsBezier : public VKUtilsFixture
{
protected:
    VKUtilsBezier()
    {
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }

    // Runs the actions (made in this frame) in sequence on a fresh node and records its position every half
    // second.
    std::vector<engine::Vec2> positionsEachSecond(const std::vector<engine::FiniteTimeAction*>& actions, int seconds)
    {
        // A new node for each call, so that no position or running action carries over from an
        // earlier curve.
        engine::Node* node = engine::Node::create();
        m_scene->addChild(node);
        node->runAction(engine::Sequence::create(actions));
        // The action takes its first step, at time 0, on the next tick.
        m_engine.step();
        std::vector<engine::Vec2> positions;
        // Entry i is taken at (i + 1) / 2 seconds. With moves of one second, even entries are
        // halfway along a move and odd entries are at its end.
        for (int i = 0; i < seconds * 2; ++i)
        {
            m_engine.stepSeconds(0.5f);
            positions.push_back(node->getPosition());
        }
        return positions;
    }

    engine::Scene* m_scene = nullptr;
};

} // namespace

TEST_F(VKUtilsBezier, SamplingCountsTheEstimatedLengthOverTheSpacing)
{
    // A straight segment with its controls at the thirds runs at an even speed: B(t) = t * end. Two samples
    // measure only its first half.
    struct Case
    {
        const char* label;
        float length;
        float spacing;
        int samples;
        size_t expected;
    };
    // The estimate covers (samples - 1) / samples of the length, and the count is that estimate
    // over the spacing, rounded down. For 190 with two samples it is 95, and 95 / 10 gives 9
    // points. For 30 with three samples it is 20, which gives 20 points at spacing 1.
    const Case cases[] = {
        {"estimate 95 at spacing 10", 190.0f, 10.0f, 2, 9},
        {"estimate 100 at spacing 10", 200.0f, 10.0f, 2, 10},
        {"estimate just under 100", 199.0f, 10.0f, 2, 9},
        {"spacing 0 acts as 1", 20.0f, 0.0f, 2, 10},
        {"spacing 1", 20.0f, 1.0f, 2, 10},
        {"spacing under 1 acts as 1", 20.0f, 0.5f, 2, 10},
        {"samples 0 act as 2", 20.0f, 1.0f, 0, 10},
        {"samples 1 act as 2", 20.0f, 1.0f, 1, 10},
        {"samples 3 measure two thirds", 30.0f, 1.0f, 3, 20},
        {"estimate under the spacing gives nothing", 10.0f, 10.0f, 2, 0},
        {"a point gives nothing", 0.0f, 10.0f, 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const engine::Vec2 end(c.length, 0.0f);
        // A marker that lies off the curve. It has to stay in front, which shows that the call
        // adds to the list and does not clear it.
        std::vector<engine::Vec2> points{engine::Vec2(-1.0f, -1.0f)};
        VKUtils::getPointVector(points, engine::Vec2::ZERO, end * (1.0f / 3.0f), end * (2.0f / 3.0f), end, c.spacing,
            c.samples);
        ASSERT_EQ(points.size(), c.expected + 1) << "appends after what is there";
        expectNear(points.front(), engine::Vec2(-1.0f, -1.0f));
        if (c.expected == 0)
            continue;
        expectNear(points[1], engine::Vec2::ZERO);
        // The points are even in t and stop one step before the end: 9 points on a length of 190
        // end at 8/9 of it, about 168.9. Whoever joins segments has to add the final point.
        expectNear(points.back(), end * (static_cast<float>(c.expected - 1) / static_cast<float>(c.expected)));
    }
}

TEST_F(VKUtilsBezier, SamplingABrokenSegmentGivesNothing)
{
    // A length near 1e30 at spacing 1 is more points than a 64-bit count can hold, and NaN fails
    // every ordered comparison. Both have to be caught before the length is converted to a count,
    // because converting such a float to an integer is undefined.
    const engine::Vec2 huge(1e30f, 0.0f);
    std::vector<engine::Vec2> points;
    VKUtils::getPointVector(points, engine::Vec2::ZERO, huge, huge, huge, 1.0f, 10);
    const engine::Vec2 nan(std::nanf(""), 0.0f);
    VKUtils::getPointVector(points, engine::Vec2::ZERO, nan, nan, nan, 1.0f, 10);
    EXPECT_TRUE(points.empty());
}

TEST_F(VKUtilsBezier, ParseIntStringSkipsEmptyPieces)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };
    // Pieces that are empty or not a number are dropped without ending the parse. Negative numbers
    // are kept, so a range check belongs to the code that uses them as indices.
    const Case cases[] = {
        {"", {}},
        {"0,1,2", {0, 1, 2}},
        {"0,1,2,", {0, 1, 2}},
        {",3,,4", {3, 4}},
        {"12", {12}},
        {"-1,x,5", {-1, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The 9 is there beforehand to show that parsed numbers are appended.
        std::vector<int> numbers{9};
        VKUtils::parseIntString(c.text, numbers);
        std::vector<int> expected{9};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(numbers, expected);
    }
}

TEST_F(VKUtilsBezier, PreReadGivesPointIncomingOutgoingPerIndex)
{
    const auto curves = VKUtils::preReadBezierPlist(pathFile("open.plist"));
    // The four curves list the indices 0,1,2, then 1, then 2,0, then nothing. In an entry,
    // endPosition is the point itself, controlPoint1 the control for arriving there and
    // controlPoint2 the control for leaving. A segment therefore takes its first control from the
    // entry it leaves and its second from the entry it reaches.
    ASSERT_EQ(curves.size(), 4u);
    ASSERT_EQ(curves[0].size(), 3u);
    expectNear(curves[0][1].endPosition, engine::Vec2(90, 0));
    expectNear(curves[0][1].controlPoint1, engine::Vec2(60, 0));
    expectNear(curves[0][1].controlPoint2, engine::Vec2(90, 30));
    ASSERT_EQ(curves[1].size(), 1u);
    expectNear(curves[1][0].endPosition, engine::Vec2(90, 0));
    ASSERT_EQ(curves[2].size(), 2u);
    expectNear(curves[2][1].endPosition, engine::Vec2::ZERO);
    EXPECT_TRUE(curves[3].empty());
    EXPECT_EQ(m_engine.countLogLines("preReadBezierPlist"), 0);
}

TEST_F(VKUtilsBezier, PointsOfAFileFollowEachCurveToItsLastPoint)
{
    const auto curves = VKUtils::readBezierPonitsFromPlist(pathFile("open.plist"), 10.0f, 10);
    ASSERT_EQ(curves.size(), 4u);
    // Each straight side of 90 is estimated at 81 over ten samples: eight points each, then the end.
    const std::vector<engine::Vec2>& square = curves[0];
    // 8 + 8 + 1 points. The corner at (90, 0) appears once, as the start of the second side,
    // because the first side leaves out its own end. The step is 90 / 8 = 11.25, wider than the
    // requested 10 because the count comes from the shorter estimate.
    ASSERT_EQ(square.size(), 17u);
    expectNear(square[0], engine::Vec2::ZERO);
    expectNear(square[1], engine::Vec2(11.25f, 0));
    expectNear(square[8], engine::Vec2(90, 0));
    expectNear(square[9], engine::Vec2(90, 11.25f));
    expectNear(square[16], engine::Vec2(90, 90));
    EXPECT_TRUE(curves[1].empty()) << "a curve of one point";
    EXPECT_TRUE(curves[3].empty()) << "an empty curve";
}

TEST_F(VKUtilsBezier, ActionsPlaceThenMoveAlongEachSegment)
{
    auto curves = VKUtils::readBezierActionPlist(pathFile("open.plist"), 1.0f, false);
    ASSERT_EQ(curves.size(), 4u);
    // One action places the node on the first point and one move follows for each further index,
    // so three indices give two moves. The duration passed in is that of a single move, not of the
    // whole curve.
    ASSERT_EQ(curves[0].size(), 3u);
    EXPECT_NE(dynamic_cast<engine::Place*>(curves[0][0]), nullptr);
    EXPECT_NE(dynamic_cast<engine::BezierTo*>(curves[0][1]), nullptr);
    EXPECT_FLOAT_EQ(curves[0][1]->getDuration(), 1.0f);
    ASSERT_EQ(curves[1].size(), 1u) << "a single index gives one place action";
    EXPECT_NE(dynamic_cast<engine::Place*>(curves[1][0]), nullptr);
    EXPECT_TRUE(curves[3].empty());

    const auto positions = positionsEachSecond(curves[0], 2);
    // Halfway to 1 and to 2 the controls show: the square's sides are straight.
    expectNear(positions[0], engine::Vec2(45, 0));
    expectNear(positions[1], engine::Vec2(90, 0));
    expectNear(positions[2], engine::Vec2(90, 45));
    expectNear(positions[3], engine::Vec2(90, 90));
}

TEST_F(VKUtilsBezier, ActionToIndexZeroLeavesWithTheLastEntrysControl)
{
    auto curves = VKUtils::readBezierActionPlist(pathFile("open.plist"), 1.0f, false);
    const auto positions = positionsEachSecond(curves[2], 1);
    // The curve 2,0 leaves (90, 90) with the outgoing control of index 2 and arrives with the
    // incoming control of index 0. Halfway, x is (90 + 360 - 30 + 0) / 8 = 52.5 and y is (90 + 270
    // + 0 + 0) / 8 = 45.
    expectNear(positions[0], midpoint(engine::Vec2(90, 90), engine::Vec2(120, 90), engine::Vec2(-10, 0),
        engine::Vec2::ZERO));
    expectNear(positions[1], engine::Vec2::ZERO);
}

TEST_F(VKUtilsBezier, ClosedCurveReturnsToTheFirstEntry)
{
    struct Case
    {
        const char* label;
        const char* file;
    };
    // "0,1,2,0" goes back to 0 from point 2 either way; "0,1,2" read closed goes to 0 instead of to 2.
    const Case cases[] = {{"listed closed", "closed.plist"}, {"open curve read closed", "open.plist"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto curves = VKUtils::readBezierActionPlist(pathFile(c.file), 1.0f, true);
        ASSERT_FALSE(curves.empty());
        // The first action only places the node, so it is not counted as a move.
        const size_t moves = curves[0].size() - 1;
        const auto positions = positionsEachSecond(curves[0], static_cast<int>(moves));
        expectNear(positions[1], engine::Vec2(90, 0));
        // Reading the open curve closed replaces its last target, so the closing move starts at
        // point 1 and not at point 2. It still leaves with the control of index 2: the midpoint is
        // (52.5, 33.75) here and (52.5, 45) for the listed closed curve.
        const engine::Vec2 from = moves == 3 ? engine::Vec2(90, 90) : engine::Vec2(90, 0);
        // The entry halfway through the last move: index 4, at 2.5 seconds, for three moves, and
        // index 2, at 1.5 seconds, for two.
        expectNear(positions[moves * 2 - 2],
            midpoint(from, engine::Vec2(120, 90), engine::Vec2(-10, 0), engine::Vec2::ZERO));
        expectNear(positions.back(), engine::Vec2::ZERO);
    }
}

TEST_F(VKUtilsBezier, MalformedFileReadsZerosSkipsBadIndicesAndLogsOncePerKind)
{
    const auto curves = VKUtils::preReadBezierPlist(pathFile("malformed.plist"));
    ASSERT_EQ(curves.size(), 2u);
    // A bad index drops out of the list while the entries around it stay, so positions in the
    // result need not match positions in the file's list.
    ASSERT_EQ(curves[0].size(), 3u) << "index 7 skipped";
    expectNear(curves[0][1].endPosition, engine::Vec2(50, 50));
    expectNear(curves[0][1].controlPoint1, engine::Vec2(40, 50));
    // The missing outgoing pair, then the pair without a comma.
    expectNear(curves[0][1].controlPoint2, engine::Vec2::ZERO);
    expectNear(curves[0][2].endPosition, engine::Vec2::ZERO);
    expectNear(curves[0][2].controlPoint1, engine::Vec2(1, 2));
    ASSERT_EQ(curves[1].size(), 1u) << "index -1 skipped";
    expectNear(curves[1][0].endPosition, engine::Vec2::ZERO);
    expectNear(curves[1][0].controlPoint1, engine::Vec2(1, 1));
    EXPECT_EQ(m_engine.countLogLines("malformed point pairs"), 1);
    EXPECT_EQ(m_engine.countLogLines("out of range"), 1);

    // Starts the count afresh, since the first read has already logged both kinds.
    m_engine.clearLog();
    const auto actions = VKUtils::readBezierActionPlist(pathFile("malformed.plist"), 1.0f, true);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].size(), 3u);
    EXPECT_EQ(actions[1].size(), 1u);
    // One line for the malformed pairs and one for the bad indices, both under the name of the
    // function that was called.
    EXPECT_EQ(m_engine.countLogLines("readBezierActionPlist"), 2);
    const auto points = VKUtils::readBezierPonitsFromPlist(pathFile("malformed.plist"), 10.0f, 10);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FALSE(points[0].empty());
}

TEST_F(VKUtilsBezier, FileWithoutCurvesOrMissingGivesEmptyLists)
{
    // One file holds no curves and the other does not exist. The result is an empty outer list in
    // both cases, so callers have to check for that before taking the first curve.
    for (const char* name : {"points_only.plist", "missing.plist"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(VKUtils::preReadBezierPlist(pathFile(name)).empty());
        EXPECT_TRUE(VKUtils::readBezierPonitsFromPlist(pathFile(name), 10.0f, 10).empty());
        EXPECT_TRUE(VKUtils::readBezierActionPlist(pathFile(name), 1.0f, true).empty());
    }
}
