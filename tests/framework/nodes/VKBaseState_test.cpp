/*
 * Tests the state handling of framework nodes on a running scene: saved values, fades, enabled and
 * grey switches, copying, following, coordinates and timed actions. A test builds a small tree,
 * calls a method and, where time matters, advances the engine by hand before reading the result.
 * Many cases turn on the difference between framework nodes, which hold saved state and pass calls
 * on to their children, and plain engine nodes, which take a fade or grey call from their parent
 * but pass no enabled or grey call further down.
 */
#include "framework/nodes/VKBase.h"

#include "framework/nodes/VKTouchEvent.h"
#include "platform/actions/RotateTo.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/framework/VKTestNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// The test library builds a new fixture for each test, so no nodes or running actions carry over
// from one to the next.
class VKBaseState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This value is static and outlives the fixture, so it is reset here to keep tests
        // independent of their order.
        VKBase::globalMovingTouchId = -1;
        scene = engine::Scene::create();
        engine.runScene(scene);
    }

    // The kind matters to the fades: a sprite changes its own opacity, while a layer keeps its own
    // and fades its children.
    VKTestNode* addNode(engine::Node* parent, int kind = VKBase::kInstanceSprite)
    {
        VKTestNode* node = VKTestNode::create(engine::Size(100, 100), kind);
        parent->addChild(node);
        return node;
    }
    engine::Node* addPlain(engine::Node* parent)
    {
        engine::Node* node = engine::Node::create();
        parent->addChild(node);
        return node;
    }

    // The member shares its name with the namespace. C++ looks up a name before :: only among
    // namespaces, types and templates, so engine::Node still works inside the fixture while
    // engine.step() reaches the member.
    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
};

// For positions that pass through transforms or frame timing, where exact float equality cannot be
// expected.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(VKBaseState, RestoreSavedPositionAtOnceOrOverTimeBesideOtherActions)
{
    VKTestNode* node = addNode(scene);
    node->setPosition(Vec2(0, 0));
    node->saveCurrentPosition();
    node->setPosition(Vec2(60, 30));
    // With a duration of 0 the position is set inside the call, so no step is needed before the
    // check.
    node->restoreSavedPosition(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    node->setPosition(Vec2(60, 30));
    node->runAction(engine::RotateTo::create(0.6f, 90.0f));
    node->restoreSavedPosition(0.3f);
    engine.step();
    engine.stepSeconds(0.15f);
    // Half of the 0.3 s has gone, so the node is about halfway between (60, 30) and (0, 0); one
    // unit of tolerance allows for frame timing.
    expectNear(node->getPosition(), Vec2(30, 15), 1.0f);
    // About 0.35 s in total: the move is over but the 0.6 s turn is not. An angle between 0 and 90
    // shows that restoring the position left the other action running.
    engine.stepSeconds(0.2f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_GT(node->getRotation(), 0.0f);
    EXPECT_LT(node->getRotation(), 90.0f);
}

TEST_F(VKBaseState, RestoreWithEnabledSwitchesRunsInOrder)
{
    VKTestNode* node = addNode(scene);
    node->setSavedPosition(Vec2(0, 0));
    node->setPosition(Vec2(100, 0));
    int calls = 0;
    // The order is: disable, wait 0.2 s, move for 0.5 s, enable, call back. The callback therefore
    // already sees the final position and an enabled node.
    node->restoreSavedPosition(0.5f, false, true, false, 0.2f, [&calls, node] {
        ++calls;
        EXPECT_TRUE(node->isEnabled());
        EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    });
    engine.step();
    EXPECT_FALSE(node->isEnabled());
    // Still inside the 0.2 s delay, so the node is disabled but has not moved.
    engine.stepSeconds(0.15f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_FALSE(node->isEnabled());
    // About 0.55 s in, the node is on its way and must stay disabled until it arrives.
    engine.stepSeconds(0.4f);
    EXPECT_FALSE(node->isEnabled());
    EXPECT_LT(node->getPositionX(), 100.0f);
    // About 0.75 s, past the 0.7 s that delay and move take together.
    engine.stepSeconds(0.2f);
    EXPECT_TRUE(node->isEnabled());
    EXPECT_EQ(calls, 1);
}

TEST_F(VKBaseState, SaveAndRestoreProperties)
{
    VKTestNode* node = addNode(scene);
    EXPECT_EQ(node->getUserTag(), -1.0f);
    node->setPosition(Vec2(5, 6));
    node->setRotation(30.0f);
    node->setScale(2.0f, 3.0f);
    node->setLocalZOrder(4);
    // The fraction of 7.9 tells cutting from rounding: the restore below gives 7, where rounding
    // would give 8.
    node->setGlobalZOrder(7.9f);
    node->setVisible(false);
    node->setEnabled(false, false);
    node->setOpacity(90);
    node->saveCurrentProperties();

    // Each property gets a different value, so a restore that did nothing would fail its check.
    node->setPosition(Vec2(0, 0));
    node->setRotation(0.0f);
    node->setScale(1.0f);
    node->setLocalZOrder(0);
    node->setGlobalZOrder(0.0f);
    node->setVisible(true);
    node->setEnabled(true, false);
    node->setOpacity(255);

    node->restoreSavedPosition(0.0f);
    node->restoreSavedRotation(0.0f);
    node->restoreSavedScale(0.0f);
    node->restoreSavedZOrder();
    node->restoreSavedGlobalZOrder();
    node->restoreSavedVisible();
    node->restoreSavedEnabled(false);
    node->restoreSavedOpacity(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
    EXPECT_EQ(node->getRotation(), 30.0f);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    EXPECT_EQ(node->getLocalZOrder(), 4);
    // The global z is kept as a whole number.
    EXPECT_EQ(node->getGlobalZOrder(), 7.0f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(node->isEnabled());
    EXPECT_EQ(node->getOpacity(), 90);
}

TEST_F(VKBaseState, FadeInOfAHiddenSpriteFadesItsPlainChildrenWithoutShowingThem)
{
    VKTestNode* sprite = addNode(scene);
    sprite->setVisible(false);
    engine::Node* shown = addPlain(sprite);
    engine::Node* hidden = addPlain(sprite);
    hidden->setVisible(false);

    // The opacities drop to 0 inside the call, before any step, so the nodes do not flash at full
    // opacity when the sprite is shown.
    sprite->runActionFadeIn(0.5f, 0.0f, true, 0, false);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(shown->getOpacity(), 0);
    EXPECT_EQ(hidden->getOpacity(), 0);
    engine.step();
    engine.stepSeconds(0.25f);
    EXPECT_TRUE(sprite->isVisible());
    // Halfway through 0.5 s the opacity is near 127; the wide range allows for frame timing.
    EXPECT_GT(sprite->getOpacity(), 100);
    EXPECT_LT(sprite->getOpacity(), 160);
    engine.stepSeconds(0.3f);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(shown->getOpacity(), 255);
    EXPECT_EQ(hidden->getOpacity(), 255);
    EXPECT_TRUE(shown->isVisible());
    // The fade shows only the sprite itself. The hidden child ends at full opacity but stays
    // hidden.
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(VKBaseState, FadeOutOfANonCascadingLayerHidesItAfterDelayAndDuration)
{
    VKTestNode* layer = addNode(scene, VKBase::kInstanceLayer);
    VKTestNode* framework = addNode(layer);
    engine::Node* plain = addPlain(layer);
    layer->setOpacity(255);

    // The fade lasts 0.5 s after a delay of 1 s, so it ends at 1.5 s; the checks fall at 1.4 s and
    // 1.6 s.
    layer->runActionFadeOut(0.5f, 1.0f, true, 0, false);
    engine.stepSeconds(1.4f);
    EXPECT_TRUE(layer->isVisible());
    // A layer without its own picture keeps its opacity.
    EXPECT_EQ(layer->getOpacity(), 255);
    engine.stepSeconds(0.2f);
    EXPECT_FALSE(layer->isVisible());
    // At depth 0 the framework child fades to 0 but keeps its visible flag, while the plain child
    // is hidden together with the layer.
    EXPECT_EQ(framework->getOpacity(), 0);
    EXPECT_TRUE(framework->isVisible());
    EXPECT_EQ(plain->getOpacity(), 0);
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(VKBaseState, FadeOutLeavesInvisiblePlainChildrenAlone)
{
    // The two rows cover both ways a fade reaches plain children, once with hiding at the end and
    // once without.
    struct Case
    {
        const char* label;
        int kind;
        bool hide;
    };
    const Case cases[] = {
        {"non-cascading layer, hiding", VKBase::kInstanceLayer, true},
        {"sprite, not hiding", VKBase::kInstanceSprite, false},
    };
    constexpr int kOwnActionTag = 77;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKTestNode* parent = addNode(scene, c.kind);
        engine::Node* shown = addPlain(parent);
        engine::Node* hidden = addPlain(parent);
        hidden->setVisible(false);
        // Ten seconds far outlast the 0.4 s stepped below, so the action can only be missing if
        // something stopped it.
        engine::Action* own = engine::RotateTo::create(10.0f, 90.0f);
        own->setTag(kOwnActionTag);
        hidden->runAction(own);

        // The last argument asks for running actions to be stopped. An invisible plain child is
        // passed over altogether, so it keeps its opacity and its rotation.
        parent->runActionFadeOut(0.2f, 0.0f, c.hide, 0, true);
        engine.stepSeconds(0.4f);
        EXPECT_EQ(shown->getOpacity(), 0);
        EXPECT_EQ(shown->isVisible(), !c.hide);
        EXPECT_EQ(hidden->getOpacity(), 255);
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_NE(hidden->getActionByTag(kOwnActionTag), nullptr) << "its own actions are not stopped";
        // Clears the tree so that the next case starts without this one's nodes.
        parent->removeFromParent();
    }
}

TEST_F(VKBaseState, FadeToTheSavedOpacityGivesPlainChildrenFullOpacity)
{
    VKTestNode* sprite = addNode(scene);
    sprite->setSavedOpacity(128);
    engine::Node* plain = addPlain(sprite);
    VKTestNode* framework = addNode(sprite);
    framework->setSavedOpacity(64);

    // Each framework node fades to its own saved opacity, here 128 and 64. A plain node has none
    // saved, so it goes to 255.
    sprite->runActionFadeInSavedOpacity(0.3f, 0.0f, false, 0, false);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(plain->getOpacity(), 0);
    engine.step();
    engine.stepSeconds(0.35f);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(plain->getOpacity(), 255);
    EXPECT_EQ(framework->getOpacity(), 64);
}

TEST_F(VKBaseState, FadeDepthShowsThatManyFrameworkLevels)
{
    VKTestNode* top = addNode(scene);
    VKTestNode* middle = addNode(top);
    VKTestNode* bottom = addNode(middle);
    for (VKTestNode* node : {top, middle, bottom})
        node->setVisible(false);

    // Depth 1 shows the top node and one framework level below it. The opacity is not limited by
    // the depth: the bottom node reaches 200 while still hidden.
    top->runActionFadeTo(0.1f, 200, 0.0f, true, 1, false);
    engine.stepSeconds(0.2f);
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(middle->isVisible());
    EXPECT_FALSE(bottom->isVisible());
    EXPECT_EQ(bottom->getOpacity(), 200);
}

TEST_F(VKBaseState, EnabledAndGreyRecurseThroughFrameworkChildrenOnly)
{
    VKTestNode* root = addNode(scene, VKBase::kInstanceLayer);
    VKTestNode* child = addNode(root);
    VKTestNode* grandchild = addNode(child);
    engine::Node* plain = addPlain(root);
    // A framework node behind a plain one shows where the recursion ends: the plain node does not
    // pass the switch on.
    VKTestNode* belowPlain = addNode(plain);

    root->setEnabled(false, true);
    EXPECT_FALSE(root->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    EXPECT_TRUE(belowPlain->isEnabled());

    root->setGrayEnabled(true, true);
    EXPECT_TRUE(grandchild->isGrayEnabled());
    EXPECT_FALSE(belowPlain->isGrayEnabled());
    using Calls = std::vector<std::pair<engine::Node*, bool>>;
    // The root's list holds its own change and the one it made for its plain child; framework
    // children record theirs in their own lists.
    EXPECT_EQ(root->grayCalls, (Calls{{root, true}, {plain, true}}));
    EXPECT_EQ(grandchild->grayCalls, (Calls{{grandchild, true}}));

    // Unchanged nodes keep their program, but the call still goes down to the plain children.
    root->setGrayEnabled(true, true);
    // Only the plain child is added by the second call; the root is already grey and is not
    // recorded again.
    EXPECT_EQ(root->grayCalls, (Calls{{root, true}, {plain, true}, {plain, true}}));
    EXPECT_EQ(grandchild->grayCalls.size(), 1u);
    EXPECT_TRUE(belowPlain->grayCalls.empty());
}

TEST_F(VKBaseState, SavedEnabledLevels)
{
    VKTestNode* root = addNode(scene, VKBase::kInstanceLayer);
    VKTestNode* child = addNode(root);
    VKTestNode* grandchild = addNode(child);

    // Setting the saved value with recursion reaches the direct child only, so the grandchild
    // still has true saved.
    root->setSavedEnabled(false, true);
    EXPECT_FALSE(root->getSavedEnabled());
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled());

    // Replaces the false saved above with the current enabled state, which is still true, so the
    // restore can switch the nodes back on.
    root->saveCurrentEnabled(true);
    root->setEnabled(false, true);
    // Unlike setSavedEnabled, the restore goes down to the grandchild.
    root->restoreSavedEnabled(true);
    EXPECT_TRUE(root->isEnabled());
    EXPECT_TRUE(grandchild->isEnabled());
}

TEST_F(VKBaseState, CopyPropertiesCopiesTheListedFieldsOnly)
{
    // Off the stage, so that the touch priority may still be set.
    VKTestNode* src = VKTestNode::create();
    int selectedCalls = 0;
    // Clicking and dragging have no switch of their own here: the rows that read isClickAble and
    // isMoveAble depend on these handlers being copied.
    src->setOnClick([](engine::Node*, VKTouchEvent*) {});
    src->setOnMoveEnded([](engine::Node*, VKTouchEvent*) {});
    src->setOnSelected([&selectedCalls](engine::Node*, bool) { ++selectedCalls; });
    src->setHorizontalMove(false);
    src->setTouchPriority(3);
    src->setTouchSwallowsTouches(false);
    src->setMoveEffect(false);
    src->setEffectColor(engine::Color3B(1, 2, 3));
    src->setEffectOpacity(100);
    src->setZoomAble(true, true);
    src->setZoomMinScale(0.3f);
    src->setRotateAble(true, true);
    src->setEnabled(false, false);
    src->setInvisibleTouchAble(true);
    src->setRelativeMove(false);
    src->setUserTag(5.0f);
    src->setUserString("text");
    src->setPosition(Vec2(7, 8));
    src->setScale(2.0f, 3.0f);
    src->setRotationSkewX(10.0f);
    src->setAnchorPoint(Vec2(0.5f, 0.5f));
    src->setName("source");
    src->setCustomizeTouchRect(engine::Rect(1, 2, 3, 4), true);
    src->setSelectedSpriteSuffix("_sel", "", false);
    // Not copied:
    src->setDoubleClickSpeed(100);
    src->setMoveAbleRect(engine::Rect(0, 0, 9, 9));
    src->setCustomizeHollowTouchRect(engine::Rect(1, 1, 1, 1));
    src->setTouchOneNodeOnce(false);
    src->setDisabledFileName("off.png");
    src->setAnimationActionTag(4);
    src->setSavedOpacity(10);
    src->setGrayEnabled(true, false);
    src->setOnTouchCancelled([](engine::Node*, VKTouchEvent*) {});

    // One copy for each value of the flag, both checked against the same table; the flag decides
    // whether the touch settings come along.
    VKTestNode* withTouch = VKTestNode::create();
    VKTestNode* without = VKTestNode::create();
    VKBase::copyProperties(src, withTouch, true);
    VKBase::copyProperties(src, without, false);

    // One row per property, with the result expected for each copy. The check must answer false on
    // a fresh node, or a row that expects no copy could not pass.
    struct Field
    {
        const char* label;
        bool copiedWithTouch;
        bool copiedWithout;
        std::function<bool(VKTestNode*)> hasSourceValue;
    };
    // For example, the touch priority row expects 3 on the copy made with touch settings and
    // another value on the one made without.
    const Field fields[] = {
        {"click", true, false, [](VKTestNode* n) { return n->isClickAble(); }},
        {"drag", true, false, [](VKTestNode* n) { return n->isMoveAble(); }},
        {"horizontal move", true, false, [](VKTestNode* n) { return !n->getHorizontalMove(); }},
        {"touch priority", true, false, [](VKTestNode* n) { return n->getTouchPriority() == 3; }},
        {"swallowing", true, false, [](VKTestNode* n) { return !n->isTouchSwallowsTouches(); }},
        {"move effect", true, false, [](VKTestNode* n) { return !n->getMoveEffect(); }},
        {"effect colour", true, false, [](VKTestNode* n) { return n->getEffectColor() == engine::Color3B(1, 2, 3); }},
        {"effect opacity", true, false, [](VKTestNode* n) { return n->getEffectOpacity() == 100; }},
        {"zoom", true, false, [](VKTestNode* n) { return n->isZoomAble() && n->getZoomMinScale() == 0.3f; }},
        {"rotation switch", true, false, [](VKTestNode* n) { return n->isRotateAble(); }},
        {"enabled", true, true, [](VKTestNode* n) { return !n->isEnabled(); }},
        {"invisible touch", true, true, [](VKTestNode* n) { return n->isInvisibleTouchAble(); }},
        {"relative move", true, true, [](VKTestNode* n) { return !n->isRelativeMove(); }},
        {"user tag", true, true, [](VKTestNode* n) { return n->getUserTag() == 5.0f; }},
        {"user text", true, true, [](VKTestNode* n) { return n->getUserString() == "text"; }},
        {"position", true, true, [](VKTestNode* n) { return n->getPosition() == Vec2(7, 8); }},
        {"scale", true, true, [](VKTestNode* n) { return n->getScaleX() == 2.0f && n->getScaleY() == 3.0f; }},
        {"rotation", true, true, [](VKTestNode* n) { return n->getRotationSkewX() == 10.0f; }},
        {"anchor", true, true, [](VKTestNode* n) { return n->getAnchorPoint() == Vec2(0.5f, 0.5f); }},
        {"name", true, true, [](VKTestNode* n) { return n->getName() == "source"; }},
        {"touch area", true, true,
            [](VKTestNode* n) { return n->hasCustomizeTouchRect() && n->isCustomizeTouchRectInNode(); }},
        {"selected suffix", true, true,
            [](VKTestNode* n) { return n->getSelectedSuffix() && std::string(n->getSelectedSuffix()) == "_sel"; }},
        {"double-click speed", false, false, [](VKTestNode* n) { return n->getDoubleClickSpeed() == 100; }},
        {"move rectangle", false, false, [](VKTestNode* n) { return n->getMoveAbleRect().size.width == 9.0f; }},
        {"touch one node once", false, false, [](VKTestNode* n) { return !n->getTouchOneNodeOnce(); }},
        {"disabled picture", false, false, [](VKTestNode* n) { return n->getDisabledSuffix() != nullptr; }},
        {"animation tag", false, false, [](VKTestNode* n) { return n->getAnimationActionTag() == 4; }},
        {"saved state", false, false, [](VKTestNode* n) { return n->getSavedOpacity() == 10; }},
        {"grey", false, false, [](VKTestNode* n) { return n->isGrayEnabled(); }},
    };
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.label);
        EXPECT_EQ(field.hasSourceValue(withTouch), field.copiedWithTouch);
        EXPECT_EQ(field.hasSourceValue(without), field.copiedWithout);
    }
    // The selected callback arrives after the selection is applied, so the copy does not call it.
    EXPECT_EQ(selectedCalls, 0);
    // Selecting the copy raises the count from 0 to 1, which proves that the callback itself was
    // copied.
    withTouch->setIsSelected(true);
    EXPECT_EQ(selectedCalls, 1);
}

TEST_F(VKBaseState, CloneWithAWholeFilePressedPictureKeepsItsPicture)
{
    VKTestNode* button = addNode(scene);
    button->shownFile = "button/play.png";
    button->setNormalFileName("button/play.png");
    // This is a whole file name, not a suffix added to the normal name as in the copy test above.
    button->setSelectedFileName("button/play_pressed.png");

    VKBase* copy = button->clone(true, false);
    auto* node = static_cast<VKTestNode*>(copy);
    // The clone must show the normal picture, even though its source has a pressed one set.
    EXPECT_EQ(node->shownFile, "button/play.png");
    EXPECT_EQ(node->getNormalFileName(), "button/play.png");
}

TEST_F(VKBaseState, CloneToNodeLooksTheSameInsideAScaledTurnedTarget)
{
    VKTestNode* source = addNode(scene);
    source->setPosition(Vec2(300, 200));
    source->setScale(1.5f);
    source->setRotation(30.0f);
    source->setLocalZOrder(7);
    VKTestNode* frameworkChild = addNode(source);
    frameworkChild->setTag(5);
    frameworkChild->setLocalZOrder(2);
    addPlain(source);

    // Inside this target the copy needs a scale of 1.5 / 2 = 0.75 and a rotation of 30 - 90 = -60
    // degrees to look like its source.
    engine::Node* target = addPlain(scene);
    target->setPosition(Vec2(50, 60));
    target->setScale(2.0f);
    target->setRotation(90.0f);

    // This constant keeps the source's z of 7; a plain number, such as 140 below, is used as the z
    // itself.
    auto* copy = static_cast<VKTestNode*>(source->cloneToNode(target, VKBase::kCloneOwnZOrder, true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), target);
    EXPECT_EQ(copy->getLocalZOrder(), 7);
    // The local values of the two nodes must differ, so the comparison is made on their world
    // rectangles.
    const engine::Rect expected = source->getContentRectInWorld();
    const engine::Rect actual = copy->getContentRectInWorld();
    expectNear(actual.origin, expected.origin);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
    // Framework children come along with their z and tag; plain ones only when asked.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getTag(), 5);
    EXPECT_EQ(copy->getChildren()[0]->getLocalZOrder(), 2);

    auto* atZ = static_cast<VKTestNode*>(source->cloneToNode(target, 140, true, false));
    EXPECT_EQ(atZ->getLocalZOrder(), 140);
}

TEST_F(VKBaseState, FollowKeepsTheOffsetWhileBothAreOnTheStage)
{
    engine::Node* leaderParent = addPlain(scene);
    leaderParent->setPosition(Vec2(100, 0));
    engine::Node* leader = addPlain(leaderParent);
    leader->setPosition(Vec2(10, 20));
    engine::Node* followerParent = addPlain(scene);
    followerParent->setPosition(Vec2(0, 50));
    VKTestNode* follower = addNode(followerParent);

    follower->followNode(leader, Vec2(10, 0), false, false);
    EXPECT_EQ(follower->getFollowingNode(), leader);
    engine.step();
    // The leader is at (110, 20) in the world. The offset makes that (120, 20), and taking off the
    // follower's parent at (0, 50) leaves (120, -30).
    EXPECT_EQ(follower->getPosition(), Vec2(120, -30));
    leader->setPosition(Vec2(30, 20));
    engine.step();
    EXPECT_EQ(follower->getPosition(), Vec2(140, -30));

    // Keeps the leader alive while it has no parent; a destroyed leader would end the following
    // instead of pausing it.
    leader->retain();
    leader->removeFromParent();
    leader->setPosition(Vec2(0, 0));
    engine.step();
    // The leader's new position is ignored while it is off the stage.
    EXPECT_EQ(follower->getPosition(), Vec2(140, -30));
    leaderParent->addChild(leader);
    leader->release();
    engine.step();
    // Following resumes by itself: (100, 0) plus the offset is (110, 0), which is (110, -50)
    // inside the follower's parent.
    EXPECT_EQ(follower->getPosition(), Vec2(110, -50));

    // A null leader ends the following, and the follower stays where it is.
    follower->followNode(nullptr, Vec2(), false, false);
    leader->setPosition(Vec2(50, 50));
    engine.step();
    EXPECT_EQ(follower->getPosition(), Vec2(110, -50));
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
}

TEST_F(VKBaseState, FollowingWaitsWhileTheFollowerIsOffTheStage)
{
    engine::Node* leader = addPlain(scene);
    leader->setPosition(Vec2(10, 20));
    VKTestNode* follower = addNode(scene);
    follower->followNode(leader, Vec2(10, 0), false, false);
    engine.step();
    EXPECT_EQ(follower->getPosition(), Vec2(20, 20));

    follower->retain();
    // Without cleanup the follower keeps its timers, so following can go on once it is back in the
    // scene.
    follower->removeFromParentAndCleanup(false);
    // Resumed by hand off the stage, its timers run again; following must still wait.
    follower->resume();
    leader->setPosition(Vec2(50, 50));
    engine.step();
    EXPECT_EQ(follower->getPosition(), Vec2(20, 20));

    scene->addChild(follower);
    follower->release();
    engine.step();
    // The leader's current place (50, 50) plus the offset, picked up in the first step after the
    // return.
    EXPECT_EQ(follower->getPosition(), Vec2(60, 50));
}

TEST_F(VKBaseState, FollowScaleAndRotation)
{
    engine::Node* holder = addPlain(scene);
    holder->setScale(2.0f);
    holder->setRotation(10.0f);
    engine::Node* leader = addPlain(holder);
    leader->setScale(3.0f);
    leader->setRotation(20.0f);
    VKTestNode* follower = addNode(scene);

    follower->followNode(leader, Vec2(), true, true);
    engine.step();
    // Scales multiply and angles add up along the leader's parents: 2 * 3 = 6 and 10 + 20 = 30.
    // The follower sits directly in the scene, so it takes these values unchanged.
    EXPECT_EQ(follower->getScaleX(), 6.0f);
    EXPECT_EQ(follower->getRotationSkewX(), 30.0f);
    EXPECT_EQ(follower->getRotationSkewY(), 30.0f);
}

TEST_F(VKBaseState, FollowingADestroyedNodeStops)
{
    engine::Node* leader = addPlain(scene);
    VKTestNode* follower = addNode(scene);
    follower->followNode(leader, Vec2(5, 5), false, false);
    engine.step();
    // The scene was the leader's only owner, so this destroys it; following must not have kept it
    // alive.
    leader->removeFromParent();
    engine.step();
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    // The last followed position is kept: the leader at (0, 0) plus the offset (5, 5).
    EXPECT_EQ(follower->getPosition(), Vec2(5, 5));
}

TEST_F(VKBaseState, Coordinates)
{
    engine::Node* parent = addPlain(scene);
    parent->setPosition(Vec2(100, 100));
    parent->setScale(2.0f);
    VKTestNode* node = addNode(parent);
    node->setPosition(Vec2(10, 10));
    engine::Node* other = addPlain(scene);
    other->setPosition(Vec2(140, 100));
    other->setScale(3.0f);
    other->setRotation(40.0f);

    // The parent's scale applies to the local position: 100 + 2 * 10 = 120 on both axes.
    EXPECT_EQ(node->getPositionWorld(), Vec2(120, 120));
    // The other node lies 40 to the right of the parent in the world, which is 20 in the parent's
    // doubled units.
    EXPECT_EQ(node->getPositionFromNode(other), Vec2(20, 0));
    node->setPositionFromNode(other);
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    node->setPositionWorld(Vec2(100, 120));
    EXPECT_EQ(node->getPosition(), Vec2(0, 10));
    // The other node has a scale of 3 and this node's parent one of 2, so the ratio is 3 / 2 seen
    // from here and 2 / 3 the other way round.
    EXPECT_EQ(node->getScaleFromNode(other), Vec2(1.5f, 1.5f));
    EXPECT_EQ(node->getScaleInNode(other), Vec2(2.0f / 3.0f, 2.0f / 3.0f));
    EXPECT_EQ(node->getRotationFromNode(other), 40.0f);
    // The same angle with the opposite sign, as the view is reversed.
    EXPECT_EQ(node->getRotationInNode(other), -40.0f);
}

TEST_F(VKBaseState, MoveInAndMoveOut)
{
    VKTestNode* node = addNode(scene);
    node->setPosition(Vec2(100, 100));
    // The call places the node at its start, (100, 100) + (0, -50), and hides it until the delay
    // is over; the move then ends at the original place.
    node->runActionMoveIn(0.2f, Vec2(0, -50), 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_FALSE(node->isVisible());
    engine.stepSeconds(0.5f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    node->runActionMoveOut(0.2f, Vec2(50, 0), 0.1f);
    // After the 0.1 s delay the move is about halfway, with the node still visible.
    engine.stepSeconds(0.2f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_GT(node->getPositionX(), 100.0f);
    engine.stepSeconds(0.3f);
    EXPECT_FALSE(node->isVisible());
    // Once hidden, the node is put back where it started, so it can be shown again in place.
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(VKBaseState, DelayRepeatAndRemoval)
{
    VKTestNode* node = addNode(scene);
    int delayed = 0;
    int repeated = 0;
    int forever = 0;
    node->runActionDelay(0.2f, [&delayed] { ++delayed; });
    node->runActionRepeat(0.1f, 3, [&repeated] { ++repeated; });
    node->runActionRepeatForever(0.25f, [&forever] { ++forever; });
    engine.stepSeconds(0.15f);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(repeated, 1);
    // At about 1.05 s the endless action has fired at 0.25, 0.5, 0.75 and 1.0 s, while the limited
    // one stopped after three calls.
    engine.stepSeconds(0.9f);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(forever, 4);

    engine::WeakPtr<VKTestNode> watch(node);
    // The endless action is still running on the node, so the check below also shows that it does
    // not keep a removed node alive.
    node->runActionDelayRemoveSelf(0.1f);
    engine.stepSeconds(0.05f);
    EXPECT_EQ(node->getParent(), scene);
    engine.stepSeconds(0.1f);
    EXPECT_FALSE(watch);
}

TEST_F(VKBaseState, DelayAnswersItsActionForTheCallerToTag)
{
    constexpr int kDelayTag = 12;
    VKTestNode* node = addNode(scene);
    int kept = 0;
    int stopped = 0;
    // Both delays are alike and only the second gets a tag, so the counts show that stopping by
    // tag leaves the first one alone.
    engine::Action* keptDelay = node->runActionDelay(0.2f, [&kept] { ++kept; });
    engine::Action* stoppedDelay = node->runActionDelay(0.2f, [&stopped] { ++stopped; });
    ASSERT_NE(keptDelay, nullptr);
    ASSERT_NE(stoppedDelay, nullptr);
    // The tag is set after the action was started, and looking it up by tag still finds it.
    stoppedDelay->setTag(kDelayTag);
    EXPECT_EQ(node->getActionByTag(kDelayTag), stoppedDelay);
    node->stopActionByTag(kDelayTag);
    engine.stepSeconds(0.3f);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(stopped, 0);
}

TEST_F(VKBaseState, UserReferenceIsRetainedWhileKept)
{
    engine::Node* object = engine::Node::create();
    object->retain();
    VKTestNode* node = addNode(scene);
    node->setUserRef(object);
    // The three references are the one from create, whose autorelease is still pending, the test's
    // own and the node's.
    EXPECT_EQ(object->getReferenceCount(), 3);
    // Setting the same object again must leave the count unchanged.
    node->setUserRef(object);
    EXPECT_EQ(object->getReferenceCount(), 3);
    node->removeFromParent();
    engine.step();
    // The autorelease has drained and the node gave its reference back.
    EXPECT_EQ(object->getReferenceCount(), 1);
    // Gives back the test's own reference, the last one left.
    object->release();
}

} // namespace
