/*
 * Checks the rules of the hide-and-seek scene in two ways. The plain tests call static functions
 * of P007 on literal values or a small node tree, while the fixture tests show the scene on the
 * headless engine and drive it with touches and single frames. A played test goes through show(),
 * playToTutorial() and closeTutorial() in that order, because the play clock starts after "ok" has
 * been tapped. From there the tests read the scene's hide records, found list and running actions.
 * A find clears the record's target, so a test that needs the target afterwards copies it before
 * it taps.
 */
#include "game/minigames/hideandseek/P007.h"

#include "HideTestSupport.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/ModelBase.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

using hidetest::HideSceneTest;
using hidetest::worldOf;

// Answers 0 for a missing skeleton as well as for an unknown animation name, so a caller that
// builds a time span on the result has to assert first that it is above 0.
float seconds(VKSkeletonAnimation* skeleton, const char* name)
{
    const engine::Animation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->getDuration() : 0.0f;
}

// A friend's record and the other records that share its click target.
struct SharedTarget
{
    engine::Node* target = nullptr;
    std::vector<int> friends;
};

// Groups the friends by click target and answers the first target with two or more of them. The
// friends stand in the order of the records, which is the order the find is expected to bring them
// out. With no such target the result has a null target and an empty list, which callers that need
// a pair must assert on.
SharedTarget sharedTarget(const P007* scene)
{
    std::map<engine::Node*, std::vector<int>> byTarget;
    for (const auto& entry : scene->getHideRecords())
        byTarget[entry.second.target.get()].push_back(entry.first);
    for (const auto& entry : byTarget)
    {
        // Records without a target collect under the null key, and that group must not pass for a
        // building.
        if (entry.first && entry.second.size() >= 2)
            return {entry.first, entry.second};
    }
    return {};
}

TEST(P007Stars, ByPlayTimeOnBothSidesOfEachBoundary)
{
    // Both limits belong to the better result: 120.0 s still gives three stars and 120.1 s gives
    // two, 200.0 s gives two and 200.1 s gives one.
    const struct
    {
        float elapsed;
        int stars;
    } cases[] = {{0.0f, 3}, {120.0f, 3}, {120.1f, 2}, {200.0f, 2}, {200.1f, 1}, {900.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(P007::starsForSeconds(c.elapsed), c.stars);
    }
}

TEST(P007Camera, ShiftIsCappedAtFivePointsAndClampedToTheGround)
{
    // Design-width window: limits -1037 (right end of the ground) and 0.
    const float minX = 1363.0f - 2400.0f;
    // Facing 0 raises x and facing 1 lowers it, by the distance past the threshold but at most 5.
    // At the design width the left threshold is 950, so vx 948 is 2 past it and -500 becomes -498.
    // The right threshold is the width less the left one: 1363 - 950 = 413, and 1536 - 863.5 =
    // 672.5. The clamp comes last: -2 + 5 = 3 ends at 0, and -88 + 5 = -83 ends at -86.5.
    const struct
    {
        const char* label;
        float x;
        float vx;
        int facing;
        float width;
        float origin;
        float maxX;
        float expected;
    } cases[] = {
        {"left, far from the edge: five", -500.0f, 100.0f, 0, 1363.0f, 0.0f, 0.0f, -495.0f},
        {"left, just inside the threshold", -500.0f, 948.0f, 0, 1363.0f, 0.0f, 0.0f, -498.0f},
        {"left, at the threshold", -500.0f, 950.0f, 0, 1363.0f, 0.0f, 0.0f, -500.0f},
        {"left, at the ground's left end", -2.0f, 100.0f, 0, 1363.0f, 0.0f, 0.0f, 0.0f},
        {"right, past the threshold: five", -500.0f, 1200.0f, 1, 1363.0f, 0.0f, 0.0f, -505.0f},
        {"right, at the threshold", -500.0f, 413.0f, 1, 1363.0f, 0.0f, 0.0f, -500.0f},
        {"right, at the ground's right end", minX, 1300.0f, 1, 1363.0f, 0.0f, 0.0f, minX},
        {"facing right, near the left edge: no shift", -500.0f, 100.0f, 1, 1363.0f, 0.0f, 0.0f, -500.0f},
        // 2:1 window: thresholds 863.5 and 672.5, limits 1536 - 2400 - 86.5 and -86.5.
        {"wide, left threshold", -300.0f, 860.5f, 0, 1536.0f, 86.5f, -86.5f, -297.0f},
        {"wide, right threshold", -300.0f, 673.5f, 1, 1536.0f, 86.5f, -86.5f, -301.0f},
        {"wide, clamped at -X0", -88.0f, 100.0f, 0, 1536.0f, 86.5f, -86.5f, -86.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The lower limit follows from the row's own window: 1363 - 2400 - 0 = -1037 for the
        // design width and 1536 - 2400 - 86.5 = -950.5 for the wide one.
        const float wideMin = c.width - 2400.0f - c.origin;
        EXPECT_FLOAT_EQ(P007::nextParallaxX(c.x, c.vx, c.facing, c.width, c.origin, wideMin, c.maxX), c.expected);
    }
}

TEST(P007Buildings, RootIsTheNodeParentOrTheParentOfAMask)
{
    // The tree holds one child directly under the root and one under a "mask", so that both depths
    // must lead to the same root. The click target is a child of that root, and it is looked up
    // from the masked node, two levels down.
    engine::Node* root = engine::Node::create();
    root->setName("node_shed");
    engine::Node* direct = engine::Node::create();
    root->addChild(direct);
    engine::Node* mask = engine::Node::create();
    mask->setName("mask");
    root->addChild(mask);
    engine::Node* masked = engine::Node::create();
    mask->addChild(masked);
    engine::Node* target = engine::Node::create();
    target->setName("clickBuildingShed");
    root->addChild(target);
    // This parent lacks the "node_" at the start of its name, so from its child neither a root nor
    // a click target may be found.
    engine::Node* other = engine::Node::create();
    other->setName("shed");
    engine::Node* loose = engine::Node::create();
    other->addChild(loose);

    EXPECT_EQ(P007::findBuildRootNode(direct), root);
    EXPECT_EQ(P007::findBuildRootNode(masked), root);
    EXPECT_EQ(P007::findBuildRootNode(loose), nullptr);
    // A node without a parent has to give null too, not a crash on the way up.
    EXPECT_EQ(P007::findBuildRootNode(engine::Node::create()), nullptr);
    EXPECT_EQ(P007::findClickBuildingNode(masked), target);
    EXPECT_EQ(P007::findClickBuildingNode(loose), nullptr);
}

TEST(P007HidePoints, GroupAndIndexComeFromTheNameEvenPastNine)
{
    // The whole name has to fit: text before "point", a missing index and a trailing letter are
    // each refused. "point1_10" must give index 10, which a reader of one digit would turn into 1.
    const struct
    {
        const char* name;
        bool read;
        int group;
        int index;
    } cases[] = {{"point1_1", true, 1, 1}, {"point6_9", true, 6, 9}, {"point1_10", true, 1, 10},
                 {"point2_30", true, 2, 30}, {"outpoint1_1", false, 0, 0}, {"point1", false, 0, 0},
                 {"point1_2x", false, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both start at 0 for each name, so the refused names also show that no half-read value,
        // such as the group 1 of "point1", is left in the outputs.
        int group = 0;
        int index = 0;
        EXPECT_EQ(P007::readPointName(c.name, group, index), c.read);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(HideSceneTest, SetUpReadsEveryHidePointAndGivesEachFriendItsOwn)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    // There are more points than friends: ten are read and seven are used, so three stay empty in
    // a game.
    EXPECT_EQ(scene->getHidePoints().size(), 10u);
    std::set<engine::Node*> points;
    for (const auto& entry : scene->getHideRecords())
    {
        const P007::HideRecord& record = entry.second;
        engine::Node* point = record.point.get();
        ASSERT_NE(point, nullptr);
        SCOPED_TRACE(point->getName());
        // The insert answers false for a point that is in the set already, which is how two
        // friends on one point would show.
        EXPECT_TRUE(points.insert(point).second);
        // The tag packs both numbers of the place into one: type 5 with index 1 gives 51.
        EXPECT_EQ(point->getTag(), record.hideType * 10 + record.pointIndex);
        EXPECT_NE(record.target.get(), nullptr);
    }
    EXPECT_EQ(points.size(), 7u);
    // The game starts at the right end of the ground; "middle" moves one for one with the node.
    engine::ParallaxNode* parallax = scene->getParallaxNode();
    ASSERT_NE(parallax, nullptr);
    EXPECT_FLOAT_EQ(parallax->getPositionX(), scene->getMinX());
    m_engine.step();
    EXPECT_NEAR(worldOf(node("middle")).x, scene->getMinX(), 0.01f);
    parallax->setPositionX(parallax->getPositionX() + 10.0f);
    m_engine.step();
    EXPECT_NEAR(worldOf(node("middle")).x, scene->getMinX() + 10.0f, 0.01f);
}

TEST_F(HideSceneTest, IntroRunsOnItsClockAndOnlyPlayTimeCounts)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    HallModel* boy = scene->getModel(ModelNameBoy);
    ASSERT_NE(boy, nullptr);
    VKBase* root = VKBase::convertToVKBase(scene->getSceneLayout());
    // The length of the cheer is read from the skeleton, so the expected hiding time below follows
    // the animation data.
    const float cheer = seconds(scene->getVelli()->velliSkeleton, "aniHappy1");
    ASSERT_GT(cheer, 0.0f);

    // The friends run 2.0 s after the transition; they hide at the end of "eyeClose" (0.5 s), the length of
    // Velli's cheer plus 1.8 s later, while the countdown still runs.
    int introFrame = -1;
    int hideFrame = -1;
    // Goes frame by frame for up to 8 s and notes the first frame of each event. Both checks come
    // before the step, so frame 0 is the state right after show().
    for (int frame = 0; frame < 60 * 8 && hideFrame < 0; ++frame)
    {
        if (introFrame < 0 && boy->getModel()->getPlayingAnimationName(0) == "aniHappy")
            introFrame = frame;
        if (hideFrame < 0 && hasHidden())
        {
            hideFrame = frame;
            // The layout still refuses touches at this moment, which shows that the hiding falls
            // inside the countdown.
            EXPECT_FALSE(root->isEnabled());
        }
        m_engine.step();
    }
    // At 60 frames a second, 2.0 s is frame 120; three frames either way are allowed.
    EXPECT_NEAR(introFrame, 120, 3);
    EXPECT_NEAR(hideFrame - introFrame, static_cast<int>(std::lround((cheer + 1.8f + 0.5f) * 60.0f)), 3);

    ASSERT_TRUE(stepUntil([root] { return root->isEnabled(); }, 5.0f));
    // The layout takes touches again before "ok" does, so an enabled root alone does not mean that
    // the tutorial can be closed.
    EXPECT_FALSE(base("ok")->isEnabled());
    ASSERT_TRUE(playToTutorial());
    // Three seconds spent on the open tutorial must leave the play time at 0.
    m_engine.stepSeconds(3.0f);
    EXPECT_FALSE(scene->isStarted());
    EXPECT_FLOAT_EQ(scene->getElapsed(), 0.0f);

    const engine::Size size = node("ok")->getContentSize();
    tapAt(node("ok")->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
    EXPECT_FALSE(base("ok")->isEnabled());
    // "TutorialOut" 0.5 s, then 2.0 s to the start.
    m_engine.stepSeconds(2.5f - 6.0f / 60.0f);
    // 2.5 s are 150 frames. The game must not run yet after 144 of them and must run within the
    // next 12, so the start is pinned to six frames either side.
    EXPECT_FALSE(scene->isStarted());
    EXPECT_TRUE(stepUntil([scene] { return scene->isStarted(); }, 12.0f / 60.0f));
    m_engine.stepSeconds(1.0f);
    EXPECT_NEAR(scene->getElapsed(), 1.0f, 0.1f);
}

TEST_F(HideSceneTest, TapsBeforeTheHidingFindNobody)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    // At 2.5 s the friends have begun their run, which starts at 2.0 s, but have not hidden yet.
    m_engine.stepSeconds(2.5f);
    const P007::HideRecord& record = scene->getHideRecords().at(ModelNameBoy);
    engine::Node* target = record.target.get();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(lookAt(target));
    tapTarget(target);
    // The second tap goes to a running friend itself, so both ways to find somebody are tried too
    // early.
    tapAt(worldOf(scene->getModel(ModelNameDragon)));
    m_engine.stepSeconds(4.0f);
    EXPECT_EQ(scene->getFoundCount(), 0);
    EXPECT_TRUE(scene->getFoundList().empty());
    // A find would have set this target to null. That it is unchanged shows the early tap used
    // nothing up, and the friend can still be found later.
    EXPECT_EQ(record.target.get(), target);
    ASSERT_TRUE(playToTutorial());
    EXPECT_TRUE(hasHidden());
}

TEST_F(HideSceneTest, OneTapFindsEveryFriendOfABuildingInFriendOrderAndASecondOnlyWiggles)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    // Taken before the tap, since afterwards the records of the found friends no longer name the
    // building.
    const SharedTarget shared = sharedTarget(scene);
    ASSERT_NE(shared.target, nullptr);
    ASSERT_EQ(shared.friends.size(), 2u);
    ASSERT_TRUE(bringIntoView(shared.target));
    findAndJoin(shared.target);
    const std::vector<HallModel*> found = scene->getFoundList();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->getModelName(), shared.friends[0]);
    EXPECT_EQ(found[1]->getModelName(), shared.friends[1]);
    // The numbers in the line start at 1 and go on in friend order, even when one tap finds both.
    EXPECT_EQ(found[0]->followNo, 1);
    EXPECT_EQ(found[1]->followNo, 2);
    EXPECT_EQ(scene->getFoundCount(), 2);
    for (int name : shared.friends)
    {
        // The node of a head in the bar is named "head_" plus the model's own name string. The
        // index maps the friend back to its place in the found list, 0 for the first of the pair
        // and 1 for the second.
        VKBase* head = base(std::string("head_") + found[name == shared.friends[0] ? 0 : 1]->getModel()->getModelNameStr());
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(head->isSelected());
    }

    // Found already: the building only plays its click and the button sound.
    auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(shared.target);
    // Silences the sounds of the find, so that whatever plays after the next tap was started by
    // that tap.
    Common::sound.stopAll();
    tapTarget(shared.target);
    EXPECT_TRUE(Common::sound.isPlaying("Common:button1"));
    EXPECT_FALSE(Common::sound.isPlaying("P007:vo_03"));
    // The target may also be a sprite, which has no click animation to look at.
    if (skeleton)
    {
        EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniClick");
    }
    // Four seconds leave time for a wrongly started second find to be counted.
    m_engine.stepSeconds(4.0f);
    EXPECT_EQ(scene->getFoundCount(), 2);
}

TEST_F(HideSceneTest, TapOnAPeekingFriendFindsItAndAFoundFriendsTapDoesNothing)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    // A friend that shows (not type 4) and whose building hides nobody else.
    const SharedTarget shared = sharedTarget(scene);
    HallModel* peeking = nullptr;
    for (const auto& entry : scene->getHideRecords())
    {
        // A type 4 friend is invisible in its place, and one from the shared building would bring
        // a second friend along and spoil the expected count of 1.
        if (entry.second.hideType != 4 && entry.second.target.get() != shared.target)
        {
            peeking = entry.second.model.get();
            break;
        }
    }
    ASSERT_NE(peeking, nullptr);
    ASSERT_TRUE(lookAt(peeking));
    // Stops the friend's own movement, so that it still stands at the measured place when the
    // touch lands.
    peeking->stopAllActions();
    tapAt(worldOf(peeking) + engine::Vec2(0.0f, 20.0f));
    ASSERT_TRUE(stepUntil([scene] { return scene->getFoundList().size() == 1; }, 6.0f));
    EXPECT_EQ(scene->getFoundList()[0], peeking);
    // The find clears the record's target, which marks the friend as found for later taps.
    EXPECT_EQ(scene->getHideRecords().at(peeking->getModelName()).target.get(), nullptr);
    tapAt(worldOf(peeking) + engine::Vec2(0.0f, 20.0f));
    m_engine.stepSeconds(4.0f);
    EXPECT_EQ(scene->getFoundCount(), 1);
}

TEST_F(HideSceneTest, HideTypesShowWhatTheyHideAndComeOutUpright)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    for (const auto& entry : scene->getHideRecords())
    {
        const P007::HideRecord& record = entry.second;
        SCOPED_TRACE(record.hideType);
        HallModel* model = record.model.get();
        EXPECT_EQ(model->getParent(), record.point.get());
        // Type 4 hides the friend completely, while every other type leaves it showing.
        EXPECT_EQ(model->isVisible(), record.hideType != 4);
        if (record.hideType == 4 || record.hideType == 6)
        {
            // For these two types the building itself has to be on screen as well.
            EXPECT_TRUE(record.root.get()->isVisible());
        }
    }
    ASSERT_TRUE(closeTutorial());
    // A leaning friend found mid-lean comes out at rotation 0.
    for (const auto& entry : scene->getHideRecords())
    {
        const P007::HideRecord& record = entry.second;
        if (record.hideType != 2 && record.hideType != 3)
            continue;
        HallModel* model = record.model.get();
        engine::Node* target = record.target.get();
        ASSERT_TRUE(bringIntoView(target));
        // Sets a lean by hand, so that the find starts from a known slant and the 0 below cannot
        // come from an upright moment of the movement.
        model->setRotation(-17.0f);
        findAndJoin(target);
        EXPECT_FLOAT_EQ(model->getRotation(), 0.0f);
        // On coming out, the friend leaves its hide point for the layer in which the friends and
        // Velli walk.
        EXPECT_EQ(model->getParent(), scene->getMoveLayer());
        EXPECT_TRUE(model->isVisible());
        // One leaning friend is enough for this check.
        break;
    }
}

TEST_F(HideSceneTest, AFriendFoundBeforeVelliMovesFollowsFromBesideHer)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    // The building nearest Velli's start, found without walking.
    const engine::Vec2 start = scene->getVelli()->getPosition();
    engine::Node* nearest = nullptr;
    for (const auto& entry : scene->getHideRecords())
    {
        engine::Node* target = entry.second.target.get();
        // Velli and the targets hang under different parents, so their distances are compared in
        // world space.
        if (target && (!nearest || std::fabs(worldOf(target).x - worldOf(scene->getVelli()).x)
                                       < std::fabs(worldOf(nearest).x - worldOf(scene->getVelli()).x)))
            nearest = target;
    }
    ASSERT_NE(nearest, nullptr);
    // The view is scrolled instead of walking Velli there; one step of hers would give the
    // follower other points to follow.
    ASSERT_TRUE(lookAt(nearest));
    findAndJoin(nearest);
    ASSERT_FALSE(scene->getFoundList().empty());
    // Its first follow point is Velli's start, which it walks to; never the ground's corner.
    HallModel* follower = scene->getFoundList()[0];
    // The follower must still have more than 100 points to go, otherwise the end position would
    // prove no walk.
    EXPECT_GT(follower->getPosition().distance(start), 100.0f);
    float smallestX = follower->getPositionX();
    for (int frame = 0; frame < 60 * 5; ++frame)
    {
        m_engine.step();
        // The smallest x of the whole walk is kept, because a detour towards the corner at x 0
        // would not show in the final position.
        smallestX = std::min(smallestX, follower->getPositionX());
    }
    EXPECT_EQ(scene->getVelli()->getPosition(), start);
    EXPECT_GT(smallestX, 500.0f);
    EXPECT_LT(follower->getPosition().distance(start), 40.0f);
}

TEST_F(HideSceneTest, ABuildingWithoutShowpointPlaysTheFindAtItsTarget)
{
    // A shuffle seed that gives "point5_1" (eighth in reading order, under the root without "showpoint") to a
    // friend.
    for (uint32_t value = 1; value < 100; ++value)
    {
        engine::Random::setDeviceSeed(value);
        // The ten numbers stand for the hide points in reading order and the first seven places
        // for the friends. The search stops at the first seed that puts the number 7, the eighth
        // point, among those seven places.
        std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        VelliUtils::randomShuffleVector(order);
        if (std::find(order.begin(), order.begin() + P007::kFriendCount, 7) != order.begin() + P007::kFriendCount)
            break;
    }
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    engine::Node* target = nullptr;
    for (const auto& entry : scene->getHideRecords())
    {
        engine::Node* candidate = entry.second.target.get();
        if (candidate && !candidate->getParent()->getChildByName("showpoint"))
            target = candidate;
    }
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(bringIntoView(target));
    // A bare tap without waiting for the join, as the particles are looked for right after the
    // touch.
    tapTarget(target);
    int atTarget = 0;
    for (engine::Node* child : target->getParent()->getChildren())
    {
        // The particles are siblings of the target, so the two positions share one space and can
        // be compared directly.
        if (dynamic_cast<engine::ParticleSystem*>(child) && child->getPosition() == target->getPosition())
            ++atTarget;
    }
    EXPECT_EQ(atTarget, 2);
}

TEST_F(HideSceneTest, TheCaptureIsTakenOnceAtTheDrawnFindWithoutTheHeadBar)
{
    for (uint32_t value : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
    {
        minigametest::seedAll(value);
        // Stops at the first seed whose draw from 1 to 7 is 7. The scene's own number is read back
        // below, so the rest of the test works for any number in that range.
        if (engine::Random::randomInt(1, 7) == 7)
            break;
    }
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    const int target = scene->getScreenshotTarget();
    ASSERT_GE(target, 1);
    ASSERT_LE(target, 7);
    // The two callbacks are called by hand first: the head bar has to be gone in between and back
    // afterwards.
    scene->onScreenSnapShotBefore();
    EXPECT_FALSE(node("npc")->isVisible());
    scene->onScreenSnapShotAfter();
    EXPECT_TRUE(node("npc")->isVisible());

    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    // 0 means no capture yet. The found count is stored once, at the first frame that reports the
    // capture.
    int takenAt = 0;
    for (int n = 0; n < P007::kFriendCount && !scene->isFinished(); ++n)
    {
        engine::Node* building = scene->getHideRecords().at(n).target.get();
        // The target is null when an earlier tap on a shared building has already found this
        // friend.
        if (!building)
            continue;
        ASSERT_TRUE(bringIntoView(building));
        tapTarget(building);
        // Stepping in single frames reads the count at the capture itself and not after the whole
        // 4 s.
        for (int frame = 0; frame < 60 * 4; ++frame)
        {
            m_engine.step();
            if (!takenAt && scene->isScreenshotTaken())
                takenAt = scene->getFoundCount();
        }
    }
    EXPECT_EQ(takenAt, target);
    EXPECT_TRUE(node("npc")->isVisible());
}

TEST_F(HideSceneTest, TheFinishComesOnceWhenTheLineIsSevenLong)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    // Everyone but the pair of the shared building, then that building: one tap finds the last two.
    const SharedTarget shared = sharedTarget(scene);
    ASSERT_NE(shared.target, nullptr);
    for (int n = 0; n < P007::kFriendCount; ++n)
    {
        engine::Node* target = scene->getHideRecords().at(n).target.get();
        if (!target || target == shared.target)
            continue;
        ASSERT_TRUE(bringIntoView(target));
        findAndJoin(target);
    }
    // Seven friends less the pair in the shared building.
    ASSERT_EQ(scene->getFoundList().size(), 5u);
    ASSERT_TRUE(bringIntoView(shared.target));
    tapTarget(shared.target);
    // Both are counted at the end of their fade-in, and the game waits for them to join the line.
    ASSERT_TRUE(stepUntil([scene] { return scene->getFoundCount() == 7; }, 6.0f));
    EXPECT_FALSE(scene->isFinished());
    EXPECT_EQ(scene->getFoundList().size(), 5u);
    ASSERT_TRUE(stepUntil([scene] { return scene->isFinished(); }, 2.0f));
    EXPECT_EQ(scene->getFoundList().size(), 7u);
    EXPECT_EQ(scene->getGameFinishCount(), 1);
    EXPECT_FALSE(scene->getBackButton()->isEnabled());
    EXPECT_FALSE(VKBase::convertToVKBase(scene->getSceneLayout())->isEnabled());
    for (HallModel* model : scene->getFoundList())
    {
        // At the finish the line breaks up: no place numbers, no walk action, and everyone cheers.
        EXPECT_EQ(model->followNo, 0);
        EXPECT_EQ(model->getActionByTag(MoveBase::kTagWalk), nullptr);
        EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniHappy");
    }
    const float elapsed = scene->getElapsed();
    // Two frames short of 2.0 s the popup must not be there yet, and the play time must have stood
    // still since the finish.
    m_engine.stepSeconds(2.0f - 2.0f / 60.0f);
    EXPECT_EQ(hidetest::findKind<P021>(engine::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_FLOAT_EQ(scene->getElapsed(), elapsed);
    EXPECT_EQ(finishPopupStars(), 3);
}

// --- Walking

class HideWalkTest : public HideSceneTest
{
protected:
    // Brings each walking test to a running game. A failed assertion here keeps the test body from
    // running, so the bodies use m_scene without checking it.
    void SetUp() override
    {
        ASSERT_NE(show(), nullptr);
        ASSERT_TRUE(playToTutorial());
        ASSERT_TRUE(closeTutorial());
    }
    // A world point of the walkable road, x points left of Velli.
    engine::Vec2 roadLeftOfVelli(float x) const { return engine::Vec2(worldOf(m_scene->getVelli()).x - x, 150.0f); }
};

TEST_F(HideWalkTest, AGroundTouchRunsVelliThereUnderAMarkerThatGoesOnArrival)
{
    HallVelli* velli = m_scene->getVelli();
    const engine::Vec2 at = roadLeftOfVelli(300.0f);
    // Converted before the tap, because the view may scroll once Velli runs and the same world
    // point would then be another place on the ground.
    const engine::Vec2 point = m_scene->getMoveLayer()->convertToNodeSpace(at);
    tapAt(at);
    VKSkeletonAnimation* circle = m_scene->getClickCircle();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getParent(), m_scene->getMoveLayer());
    EXPECT_EQ(circle->getPosition(), point);
    // The lower on the ground, the further in front: y 150 gives 768 - 150 = 618.
    EXPECT_EQ(circle->getLocalZOrder(), static_cast<int>(768.0f - point.y));
    EXPECT_NE(velli->getActionByTag(MoveBase::kTagWalk), nullptr);
    EXPECT_FLOAT_EQ(velli->getMoveSpeed(), HallVelli::kRunSpeed);
    // The weak pointer becomes null when the marker is freed, so its end can be checked without
    // touching a dead node.
    engine::WeakPtr<VKSkeletonAnimation> weak(circle);
    ASSERT_TRUE(stepUntil([velli] { return !velli->getActionByTag(MoveBase::kTagWalk); }, 3.0f));
    EXPECT_LT(velli->getPosition().distance(point), 32.0f);
    // The scene lets go of the marker at the arrival; the node itself has up to 0.3 s more to
    // disappear.
    EXPECT_EQ(m_scene->getClickCircle(), nullptr);
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(HideWalkTest, ASecondTouchReplacesTheMarkerAndTheTarget)
{
    HallVelli* velli = m_scene->getVelli();
    tapAt(roadLeftOfVelli(500.0f));
    engine::WeakPtr<VKSkeletonAnimation> first(m_scene->getClickCircle());
    m_engine.stepSeconds(0.3f);
    // The negative distance puts the point 100 to the right of Velli, and 40 higher, so she has to
    // turn round in the middle of her run.
    const engine::Vec2 second = roadLeftOfVelli(-100.0f) + engine::Vec2(0.0f, 40.0f);
    const engine::Vec2 point = m_scene->getMoveLayer()->convertToNodeSpace(second);
    tapAt(second);
    ASSERT_NE(m_scene->getClickCircle(), nullptr);
    EXPECT_NE(m_scene->getClickCircle(), first.get());
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_TRUE(stepUntil([velli] { return !velli->getActionByTag(MoveBase::kTagWalk); }, 4.0f));
    EXPECT_LT(velli->getPosition().distance(point), 32.0f);
}

TEST_F(HideWalkTest, ATouchOnABuildingWalksVelliWhereItCanAndTapsTheBuilding)
{
    HallVelli* velli = m_scene->getVelli();
    // A building nobody hides in: its click only.
    engine::Node* empty = nullptr;
    VKLayerJson* layout = m_scene->getSceneLayout();
    for (int i = 0; i < layout->getSubNodeCount() && !empty; ++i)
    {
        engine::Node* candidate = layout->getSubNodeByIndex(i);
        // Wanted is a visible skeleton building with no friend in it. One with a "hitlayer" is
        // passed over, since the taps below are placed relative to the skeleton itself.
        if (!VKUtils::startWith(layout->getSubKeyByIndex(i), "clickBuilding")
            || !dynamic_cast<VKSkeletonAnimation*>(candidate) || !candidate->getParent()->isVisible())
            continue;
        bool hides = false;
        for (const auto& entry : m_scene->getHideRecords())
            hides = hides || entry.second.target.get() == candidate;
        if (!hides && !candidate->getParent()->getChildByName("hitlayer"))
            empty = candidate;
    }
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(lookAt(empty));
    auto* skeleton = static_cast<VKSkeletonAnimation*>(empty);

    // Its roof stands on blocked ground: the tap only.
    Common::sound.stopAll();
    // 120 points above the building's base is the blocked part; the later tap at 20 lands on
    // ground that can be walked.
    tapAt(empty->convertToWorldSpace(engine::Vec2(0.0f, 120.0f)));
    EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniClick");
    EXPECT_TRUE(Common::sound.isPlaying("Common:button1"));
    EXPECT_EQ(velli->getActionByTag(MoveBase::kTagWalk), nullptr);
    EXPECT_EQ(m_scene->getClickCircle(), nullptr);

    // Its door band is walkable: both.
    m_engine.stepSeconds(1.0f);
    tapAt(empty->convertToWorldSpace(engine::Vec2(0.0f, 20.0f)));
    EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniClick");
    EXPECT_NE(velli->getActionByTag(MoveBase::kTagWalk), nullptr);
    EXPECT_NE(m_scene->getClickCircle(), nullptr);
}

TEST_F(HideWalkTest, ATapOnVelliWalksHerAndNeverCheers)
{
    HallVelli* velli = m_scene->getVelli();
    VKSkeletonAnimation* skeleton = velli->velliSkeleton;
    ASSERT_NE(skeleton, nullptr);
    tapAt(skeleton->convertToWorldSpace(engine::Vec2(0.0f, 40.0f)));
    // Watches a full second, since a cheer could also begin some frames after the touch.
    for (int frame = 0; frame < 60; ++frame)
    {
        const std::string playing = skeleton->getPlayingAnimationName(0);
        EXPECT_NE(playing, "aniHappy1");
        EXPECT_NE(playing, "aniHappy2");
        m_engine.step();
    }
    // One touch may be claimed once, even though it lands on Velli and on the ground she walks to.
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 1);
}

// --- Hint arrow

class HideArrowTest : public HideSceneTest
{
protected:
    // Up to the first arrow; answers the frames from arming to its showing.
    int waitForArrow()
    {
        // The timer is an action on the scene itself. Its first appearance is the arming from
        // which the frames are counted; -1 means that it never came within 15 s.
        if (!stepUntil([this] { return m_scene->getActionByTag(P007::kArrowTimerTag) != nullptr; }, 15.0f))
            return -1;
        int frames = 0;
        while (frames < 60 * 20 && !(m_scene->getArrow() && m_scene->getArrow()->isVisible()))
        {
            m_engine.step();
            ++frames;
        }
        // Leaves the arrow time to reach its full size, so that tests can read its scale and start
        // with no action running.
        m_engine.stepSeconds(0.3f);
        return frames;
    }
    // Moves the arrow's target (out of its hiding place, still hidden) so that its pointing place lies at
    // the arrow plus offset.
    HallModel* placeTarget(const engine::Vec2& offset)
    {
        HallModel* target = m_scene->getArrowTarget();
        engine::Node* moveLayer = m_scene->getMoveLayer();
        // Stops the movement of the hiding place, which would otherwise carry the friend away from
        // the distance under test.
        target->stopAllActions();
        if (target->getParent() != moveLayer)
        {
            // Holds a reference while the friend has no parent; without it the removal could free
            // the model before it is added again.
            engine::RefGuard keep(target);
            target->removeFromParent();
            moveLayer->addChild(target);
        }
        // The arrow points 100 above the friend's position. For an offset of (150, 0) the friend
        // is therefore put at the arrow plus (150, -100), and the measured distance is exactly
        // 150.
        const engine::Vec2 world = worldOf(m_scene->getArrow()) + offset - engine::Vec2(0.0f, 100.0f);
        target->setPosition(moveLayer->convertToNodeSpace(world));
        m_engine.step();
        return target;
    }
};

TEST_F(HideArrowTest, ComesUpTenToFifteenSecondsAfterArmingAndPointsAtAHiddenFriend)
{
    ASSERT_NE(show(), nullptr);
    const int frames = waitForArrow();
    // 600 to 899 frames are 10 s up to just under 15 s.
    EXPECT_GE(frames, 600);
    EXPECT_LT(frames, 900);
    // The tutorial is still open here: the arrow's timer does not wait for the play clock.
    EXPECT_FALSE(m_scene->isStarted());
    HallModel* target = m_scene->getArrowTarget();
    ASSERT_NE(target, nullptr);
    const std::vector<HallModel*> hidden = m_scene->getHiddenList();
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), target), hidden.end());
    ASSERT_NE(m_scene->getArrowHead(), nullptr);
    EXPECT_TRUE(m_scene->getArrowHead()->isVisible());
    EXPECT_FLOAT_EQ(m_scene->getArrow()->getScaleX(), P007::kArrowScale);
    EXPECT_TRUE(m_scene->getArrow()->isFlippedX());
}

TEST_F(HideArrowTest, TurnsTowardsItsTargetWhileTheFaceStaysUpright)
{
    ASSERT_NE(show(), nullptr);
    ASSERT_GT(waitForArrow(), 0);
    // Positive rotation turns clockwise, so a target straight above needs -90. Straight to the
    // left is expected as 180, not -180.
    const struct
    {
        const char* label;
        engine::Vec2 offset;
        float rotation;
    } cases[] = {{"right", {300.0f, 0.0f}, 0.0f}, {"above", {0.0f, 300.0f}, -90.0f}, {"left", {-300.0f, 0.0f}, 180.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        placeTarget(c.offset);
        m_engine.step();
        EXPECT_NEAR(m_scene->getArrow()->getRotation(), c.rotation, 0.01f);
        EXPECT_FLOAT_EQ(m_scene->getArrowHead()->getRotation(), 0.0f);
    }
}

TEST_F(HideArrowTest, ShrinksWithinOneHundredFiftyAndGrowsBeyondIt)
{
    ASSERT_NE(show(), nullptr);
    ASSERT_GT(waitForArrow(), 0);
    VKSprite* arrow = m_scene->getArrow();
    VKSprite* head = m_scene->getArrowHead();

    // At 151 the arrow is already at full size, so nothing may start; at exactly 150 neither
    // direction starts.
    placeTarget(engine::Vec2(151.0f, 0.0f));
    EXPECT_EQ(arrow->getActionByTag(P007::kArrowGrowTag), nullptr);
    placeTarget(engine::Vec2(150.0f, 0.0f));
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 0);

    placeTarget(engine::Vec2(149.0f, 0.0f));
    engine::Action* shrink = arrow->getActionByTag(P007::kArrowShrinkTag);
    ASSERT_NE(shrink, nullptr);
    EXPECT_FALSE(head->isVisible());
    m_engine.step();
    // The same action has to be running a frame later. If it were started anew each frame, the
    // arrow would never finish shrinking.
    EXPECT_EQ(arrow->getActionByTag(P007::kArrowShrinkTag), shrink);
    m_engine.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(arrow->getScaleX(), 0.0f);
    EXPECT_FALSE(arrow->isVisible());

    // At 150 the arrow keeps the state it is in: here it stays hidden, where earlier at the same
    // distance it stayed shown.
    placeTarget(engine::Vec2(150.0f, 0.0f));
    EXPECT_EQ(arrow->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(arrow->isVisible());

    placeTarget(engine::Vec2(151.0f, 0.0f));
    engine::Action* grow = arrow->getActionByTag(P007::kArrowGrowTag);
    ASSERT_NE(grow, nullptr);
    EXPECT_TRUE(head->isVisible());
    m_engine.step();
    EXPECT_EQ(arrow->getActionByTag(P007::kArrowGrowTag), grow);
    m_engine.stepSeconds(0.3f);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_FLOAT_EQ(arrow->getScaleX(), P007::kArrowScale);
}

TEST_F(HideArrowTest, AFindWhileTheArrowIsHiddenDropsItsTarget)
{
    ASSERT_NE(show(), nullptr);
    ASSERT_GT(waitForArrow(), 0);
    ASSERT_TRUE(closeTutorial());
    VKSprite* arrow = m_scene->getArrow();
    // 100 is inside the 150 limit, so the arrow shrinks and is hidden within the next 0.3 s.
    HallModel* target = placeTarget(engine::Vec2(100.0f, 0.0f));
    m_engine.stepSeconds(0.3f);
    ASSERT_FALSE(arrow->isVisible());

    // Found through its building; it then walks in the line, far from the arrow.
    engine::Node* building = m_scene->getHideRecords().at(target->getModelName()).target.get();
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(lookAt(building));
    findAndJoin(building);
    // Puts the found friend well outside the 150 limit, where the arrow would grow again if it
    // still followed this friend.
    target->setPosition(target->getPosition() + engine::Vec2(-600.0f, 0.0f));
    for (int frame = 0; frame < 60 * 8; ++frame)
    {
        m_engine.step();
        // The arrow may come back for another friend; what must not happen is that it shows for
        // the found one.
        ASSERT_FALSE(arrow->isVisible() && m_scene->getArrowTarget() == target) << frame;
    }
}

TEST_F(HideArrowTest, NoArrowAfterTheLastFind)
{
    ASSERT_NE(show(), nullptr);
    ASSERT_TRUE(playToTutorial());
    ASSERT_TRUE(closeTutorial());
    findAll();
    ASSERT_TRUE(stepUntil([this] { return m_scene->isFinished(); }, 10.0f));
    // Asks for the arrow directly after the finish, so the test does not depend on a timer being
    // left over from the play.
    m_scene->playModelArrowTip();
    // A minute is four times the longest wait of 15 s, so an armed timer would have run out within
    // it.
    for (int frame = 0; frame < 60 * 60; ++frame)
    {
        m_engine.step();
        ASSERT_FALSE(m_scene->getArrow() && m_scene->getArrow()->isVisible()) << frame;
    }
    EXPECT_EQ(m_scene->getActionByTag(P007::kArrowTimerTag), nullptr);
}

} // namespace
