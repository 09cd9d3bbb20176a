/*
 * Plays the kite-making scene with simulated touches and waits, then checks the scene's state, the
 * stored kite and the analytics events. A scene is shown first, the helpers play it forward to the
 * step under test, and touches at world points then do the rest. Because the scene moves on by
 * animation, the waits are part of each check: many are chosen to fall just before or just after a
 * moment at which something changes. Wing and tail lists have one number per slot in slot order,
 * with 0 for an empty slot, so {2, 0} means item 2 in the first slot and nothing in the second.
 */
#include "KiteTestSupport.h"

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/minigames/kite/KiteMaterial.h"

namespace
{

// Adds three helpers to the shared kite fixture: one makes an item to hand straight to the scene's
// drop handling, one finds a slot on screen, one reads the Next button.
class P001Test : public KiteTest
{
protected:
    // A tray item standing in for a dropped one: tag = item number, at a world point.
    engine::Node* droppedItem(int number, const engine::Vec2& worldPoint)
    {
        // The picture is the same for any number. The slot lists are checked against the tag, so
        // the tag alone makes this item "2" or "4".
        VKSprite* item = VKSprite::create("game/p001_makekite/wing/icon/wingicon01.png");
        item->setTag(number);
        m_scene->getSceneLayout()->addChild(item);
        // The position is counted in the parent's space, so the world point goes through the
        // layout's conversion and not through the item's own.
        item->setPosition(m_scene->getSceneLayout()->convertToNodeSpace(worldPoint));
        return item;
    }
    // A missing slot gives the zero point instead of a crash, so a test using it goes on with a
    // touch far from the kite and fails at its later checks.
    engine::Vec2 slotWorld(const char* name) const
    {
        engine::Node* slot = m_scene->kiteChild(name);
        return slot ? worldOf(slot) : engine::Vec2::ZERO;
    }
    bool isNextShown() const
    {
        // Next counts as shown when it can be both seen and pressed. A missing button counts as
        // not shown.
        VKButton* next = m_scene->getNextButton();
        return next && next->isVisible() && next->isEnabled();
    }
};

// Touch is decided by the picture's pixels and not by its rectangle, so a tap on a clear corner
// leaves the number at -1, which stands for no choice yet.
TEST_F(P001Test, ShapeCornerIsTransparentAndTheCentreChoosesTheShape)
{
    ASSERT_NE(show(), nullptr);
    wait(2.0f);
    tap(world(115, 500));
    EXPECT_EQ(m_scene->getShapeNumber(), -1);
    tap(world(440, 400));
    EXPECT_EQ(m_scene->getShapeNumber(), 2);
    // The other shapes no longer take touches.
    tap(world(680, 400));
    // The same point chooses a four-bone shape when it is tapped first, so a number still at 2
    // shows that the first choice locked the others.
    EXPECT_EQ(m_scene->getShapeNumber(), 2);
    wait(1.0f);
    EXPECT_EQ(m_scene->getStep(), P001::StepBones);
    // These counts belong to shape 2. Other tests rely on them when they ask for shape 2 to get
    // three wing slots.
    EXPECT_EQ(m_scene->getBoneCount(), 3);
    EXPECT_EQ(m_scene->getWingSlotCount(), 3);
    EXPECT_EQ(m_scene->getTailSlotCount(), 2);
}

// A drop inside the kite's rectangle but off its colour must count as a miss. With the kite 300 x
// 360 at (560, 400), the rectangle spans 410 to 710 across and 220 to 580 up, so (430, 530) is
// well inside it.
TEST_F(P001Test, BoneDroppedOnATransparentCornerGoesHomeWithTheHandLater)
{
    ASSERT_NE(show(), nullptr);
    wait(2.0f);
    tap(world(200, 400));
    wait(1.3f);
    auto* bone = dynamic_cast<VKSprite*>(node("bond1"));
    ASSERT_NE(bone, nullptr);
    // Home is read once the bone has finished entering. Read earlier, it would be a point on the
    // way in.
    const engine::Vec2 home = bone->getPosition();
    // The kite is 300 x 360 at (560, 400): (430, 560) lies in its rectangle, off the diamond.
    press(engine::Vec2(1000, 384));
    wait(0.2f);
    moveTo(engine::Vec2(1000, 384), world(430, 530));
    release(world(430, 530));
    wait(0.55f);
    // The index is that of the bone now to be laid. It stays at 1 after a miss and moves to 2
    // after the counted drop below.
    EXPECT_EQ(m_scene->getBoneIndex(), 1);
    EXPECT_NEAR(bone->getPosition().x, home.x, 0.01f);
    EXPECT_NEAR(bone->getPosition().y, home.y, 0.01f);
    ASSERT_NE(m_scene->getHand(), nullptr);
    // The hint hand does not appear with the bone's return. It waits about 3 s, which the next
    // wait covers.
    EXPECT_FALSE(m_scene->getHand()->isVisible());
    wait(3.0f);
    EXPECT_TRUE(m_scene->getHand()->isVisible());

    // Anywhere on the colour puts the bone on the current target, turned to it.
    dropBone(world(480, 300));
    auto* first = dynamic_cast<VKSprite*>(m_scene->kiteChild("bonds01"));
    ASSERT_NE(first, nullptr);
    // The target on the kite turns into the laid bone itself: it takes the bone's picture and full
    // opacity, and the dragged bone is free to be used for the next target.
    EXPECT_EQ(first->getSpriteFileName(), "game/p001_makekite/bond.png");
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(m_scene->getBoneIndex(), 2);
}

// The touch area hangs far below the picture. With h = 200 * 1.7 = 340, the lower edge is 170
// under the bone's position, so 1.9 h below that edge is 170 + 646 = 816 under it and still grabs,
// while 2.1 h is 884 under it and does not.
TEST_F(P001Test, BoneTouchAreaReachesTwoLengthsBelowAndNotDuringItsEntry)
{
    ASSERT_NE(show(), nullptr);
    wait(2.0f);
    tap(world(200, 400));
    wait(1.3f);
    auto* bone = dynamic_cast<VKSprite*>(node("bond1"));
    ASSERT_NE(bone, nullptr);
    // The bone shows "bonds01"'s scale (1, 1.7) of a 200 high picture.
    const float h = 200.0f * bone->getScaleY();
    struct Case
    {
        const char* label;
        float below;
        bool grabbed;
    };
    const Case cases[] = {{"1.9 h below", 1.9f, true}, {"2.1 h below", 2.1f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The point is worked out afresh from the bone's current position, so each case needs the
        // bone to be at rest again. The wait at the end of the loop gives a grabbed bone time to
        // get home.
        const engine::Vec2 at = bone->getPositionWorld() - engine::Vec2(0.0f, h * 0.5f + c.below * h);
        press(at);
        EXPECT_EQ(bone->isTouching(), c.grabbed);
        release(at);
        wait(0.6f);
    }
    // Laid, the next bone enters 0.4 s later and takes no touch until its entry ends.
    press(engine::Vec2(1000, 384));
    wait(0.2f);
    moveTo(engine::Vec2(1000, 384), world(560, 370));
    release(world(560, 370));
    wait(0.6f);
    // The press goes to where the bone is at this moment of its entry, so a refusal cannot come
    // from missing it.
    const engine::Vec2 entering = bone->getPositionWorld();
    press(entering);
    EXPECT_FALSE(bone->isTouching());
    release(entering);
}

TEST_F(P001Test, FlipShowsTheBackOverTheKiteAndLeavesTheKiteLayerAsItWas)
{
    ASSERT_NE(show(), nullptr);
    wait(2.0f);
    tap(world(200, 400));
    wait(1.3f);
    VKLayer* kiteLayer = m_scene->getKiteLayer();
    ASSERT_NE(kiteLayer, nullptr);
    // The layer's rectangle is taken before any bone is laid and compared after the flip. A back
    // picture that widened or moved the layer would show up as a difference of more than half a
    // unit.
    const engine::Rect before = kiteLayer->getContentRectInWorld();
    dropBone(world(560, 370));
    dropBone(world(560, 370));
    // This shape has two bones, so the second drop completes it. The step still reads bones here
    // because the flip has to run first.
    EXPECT_EQ(m_scene->getStep(), P001::StepBones);
    wait(1.2f);
    EXPECT_EQ(m_scene->getStep(), P001::StepMaterial);
    EXPECT_FALSE(m_scene->kiteChild("bonds01")->isVisible());
    KiteMaterial* kite = m_scene->getKite();
    ASSERT_NE(kite, nullptr);
    // The back is found by its file name among the layer's children. There must be exactly one,
    // directly above the kite in z-order, so that it covers the kite.
    int backs = 0;
    for (engine::Node* child : kiteLayer->getChildren())
    {
        auto* sprite = dynamic_cast<VKSprite*>(child);
        if (sprite && sprite->getSpriteFileName() == "game/p001_makekite/main/main01B.png")
        {
            ++backs;
            EXPECT_EQ(sprite->getLocalZOrder(), kite->getLocalZOrder() + 1);
        }
    }
    EXPECT_EQ(backs, 1);
    const engine::Rect after = kiteLayer->getContentRectInWorld();
    EXPECT_NEAR(after.origin.x, before.origin.x, 0.5f);
    EXPECT_NEAR(after.size.width, before.size.width, 0.5f);
}

TEST_F(P001Test, NextShowsOnlyOnceAMaterialIsChosenAndActsOncePerSecond)
{
    ASSERT_NE(show(), nullptr);
    playToMaterialTray();
    EXPECT_FALSE(isNextShown());
    tap(itemPoint(3));
    wait(1.0f);
    EXPECT_TRUE(isNextShown());
    tapNext();
    wait(2.2f);
    EXPECT_EQ(m_scene->getStep(), P001::StepWings);
    // Wings are optional: Next is there at once.
    EXPECT_TRUE(isNextShown());
    tapNext();
    // The second tap comes ten engine steps after the first, well inside the one-second debounce.
    // If it counted, the scene would go past the tail step, which the last check would catch.
    m_engine.step(10);
    tapNext();
    wait(2.2f);
    EXPECT_EQ(m_scene->getStep(), P001::StepTails);
}

// A press on Next that is ignored because something is still moving must not start the debounce,
// or the player's next press would be lost as well.
TEST_F(P001Test, NextWaitsWhileAnItemFliesAndLeavesItsDebounceUnused)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    tap(itemPoint(2));
    // Mid-flight: the wing is not in its slot yet.
    EXPECT_GT(m_scene->getBusyCount(), 0);
    tapNext();
    EXPECT_EQ(m_scene->getStep(), P001::StepWings);
    wait(0.6f);
    EXPECT_EQ(m_scene->getBusyCount(), 0);
    // This tap comes 0.6 s after the ignored one, less than the one-second debounce. It works
    // because the ignored tap left the debounce alone.
    tapNext();
    // The kite's own list is read right after Next, without a wait, so Next must hand over the
    // slots' contents at once.
    EXPECT_EQ(m_scene->getKite()->getWingListNo(), (std::vector<int>{2, 0}));
}

// Once Next is accepted the wings are settled. A late tap on the leaving tray or a drag of the
// placed wing must change neither the slots on screen nor the list already given to the kite.
TEST_F(P001Test, AfterNextTheLeavingTrayAndTheKiteChangeNothing)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    tap(itemPoint(2));
    wait(1.0f);
    tapNext();
    // The tray's out-animation runs: its items and the placed wing take no touch.
    m_engine.step(3);
    tap(itemPoint(4));
    m_engine.step(3);
    press(slotWorld("wing01"));
    // The drag ends off the kite, which would remove the wing if it were still allowed to be
    // picked up.
    moveTo(slotWorld("wing01"), world(900, 700));
    release(world(900, 700));
    wait(1.0f);
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{2, 0}));
    EXPECT_EQ(m_scene->getKite()->getWingListNo(), (std::vector<int>{2, 0}));
    EXPECT_EQ(m_scene->getStep(), P001::StepTails);
    EXPECT_EQ(m_scene->getBusyCount(), 0);
}

// The items are dropped 5 units away from the slot centres and in reverse order, so a correct
// result needs the nearest slot and not the first free one.
TEST_F(P001Test, DropGoesToTheNearestSlotAndTheListKeepsEmptySlots)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray(2);
    ASSERT_EQ(m_scene->getWingSlotCount(), 3);
    m_scene->dragItem(droppedItem(2, slotWorld("wing03") + engine::Vec2(5, -5)));
    m_scene->dragItem(droppedItem(4, slotWorld("wing01") + engine::Vec2(-5, 5)));
    wait(0.3f);
    // The list follows the slots and not the order of the drops: wing01 holds 4, wing02 is empty
    // and wing03 holds 2.
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{4, 0, 2}));
    // Dropped on wing03 again: the new one replaces the old in the tick it lands.
    m_scene->dragItem(droppedItem(6, slotWorld("wing03")));
    wait(0.3f);
    // One child means that the old wing was taken out. Otherwise two wings would lie over each
    // other in the same slot.
    EXPECT_EQ(m_scene->kiteChild("wing03")->getChildren().size(), 1u);
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{4, 0, 6}));
}

TEST_F(P001Test, TapFillsEmptySlotsThenReplacesAnotherThanTheLast)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray(2);
    // The shuffle keeps the order, so the first candidate wins.
    P001::setSlotShuffleForTests([](std::vector<engine::Node*>&) {});
    for (int wing = 1; wing <= 3; ++wing)
    {
        tap(itemPoint(wing));
        wait(0.7f);
    }
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{1, 2, 3}));
    // The slot filled last is remembered because the next tap must leave it alone when no slot is
    // empty.
    EXPECT_EQ(m_scene->getLastSlot(), m_scene->kiteChild("wing03"));
    // With all three slots full, wing03 is left out as the last one filled. The candidates are
    // wing01 and wing02, and the unshuffled order picks wing01.
    tap(itemPoint(4));
    wait(0.7f);
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(m_scene->kiteChild("wing01")->getChildren().size(), 1u);
    // Only wing01 (the last) holds wing 4 among the others: slot 2 is replaced.
    tap(itemPoint(4));
    wait(0.7f);
    // The same wing may sit in two slots at once. What is avoided is replacing the last slot again
    // or a slot that already holds this wing.
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{4, 4, 3}));
}

// Shape 5 has no tail slots. A tap on a tail must then start no flight, or the busy count would
// keep Next from working.
TEST_F(P001Test, TapOnAKiteWithoutSlotsOfTheKindPlacesNothing)
{
    ASSERT_NE(show(), nullptr);
    playToTailTray(5);
    ASSERT_EQ(m_scene->getTailSlotCount(), 0);
    tap(itemPoint(1));
    wait(0.7f);
    EXPECT_EQ(m_scene->getLastSlot(), nullptr);
    EXPECT_EQ(m_scene->getBusyCount(), 0);
    tapNext();
    // The default "absent" would come back if the key had not been stored, so the tail list is
    // stored even for a kite without tail slots.
    EXPECT_EQ(store().getStringForKey("P001_tailNo", "absent"), "");
    EXPECT_EQ(store().getIntegerForKey("P001_kiteNo"), 5);
}

// A removed wing stays in the scene while it fades and counts as busy for that time. Next must
// wait for it, so that the slot is surely empty when the list is read.
TEST_F(P001Test, RemovedWingFadesAndItsSlotCountsEmptyAtNext)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    tap(itemPoint(2));
    wait(1.0f);
    const engine::Vec2 at = slotWorld("wing01");
    press(at);
    moveTo(at, world(300, 700));
    release(world(300, 700));
    EXPECT_GT(m_scene->getBusyCount(), 0);
    // The two waits close in on the end of the fade: after 0.45 s it still blocks Next, and after
    // 0.55 s in all it is over.
    wait(0.45f);
    tapNext();
    EXPECT_EQ(m_scene->getStep(), P001::StepWings);
    wait(0.1f);
    EXPECT_EQ(m_scene->getBusyCount(), 0);
    EXPECT_TRUE(m_scene->kiteChild("wing01")->getChildren().empty());
    // One removal sends two events, one with "in" and one with "remove".
    EXPECT_EQ(countAnalytics("p001remove,in"), 1);
    EXPECT_EQ(countAnalytics("p001remove,remove"), 1);
    tapNext();
    EXPECT_EQ(m_scene->getKite()->getWingListNo(), (std::vector<int>{0, 0}));
    // Placed, then removed: no skip event.
    EXPECT_EQ(countAnalytics("p001skip,deco"), 0);
}

// No wing is placed on the way to the tail tray, so the wing step's skip event has been sent by
// the time the tray is reached. The tail's follows at the next press.
TEST_F(P001Test, SkipEventsForStepsWithNothingPlaced)
{
    ASSERT_NE(show(), nullptr);
    playToTailTray();
    EXPECT_EQ(countAnalytics("p001skip,deco"), 1);
    tapNext();
    EXPECT_EQ(countAnalytics("p001skip,tail"), 1);
    // Each slot is stored as its number and a comma, with a comma after the last one too. This
    // kite has two wing slots and one tail slot.
    EXPECT_EQ(store().getStringForKey("P001_wingNo"), "0,0,");
    EXPECT_EQ(store().getStringForKey("P001_tailNo"), "0,");
}

// A drag out of the tray needs more than 10 units to the left and must not be too steep, since
// vertical moves belong to scrolling. The third case goes 15 left, far enough, but its 40 up rules
// it out.
TEST_F(P001Test, TrayDragStartsOnlyLeftwardsAndPausesTheTray)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    VKScrollLayer* tray = m_scene->trayScroll(P001::StepWings);
    ASSERT_NE(tray, nullptr);
    struct Case
    {
        const char* label;
        engine::Vec2 offset;
        bool drags;
    };
    const Case cases[] = {
        {"11 left", engine::Vec2(-11, 0), true},
        {"10 left", engine::Vec2(-10, 0), false},
        {"too steep", engine::Vec2(-15, 40), false},
        {"upwards", engine::Vec2(0, 30), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const engine::Vec2 at = itemPoint(3);
        press(at);
        moveTo(at, at + c.offset, 2);
        // The tray is paused as soon as a drag begins, so the pause shows whether the move was
        // taken as a drag.
        EXPECT_EQ(tray->isScrollPaused(), c.drags);
        release(at + c.offset);
        wait(1.0f);
        EXPECT_FALSE(tray->isScrollPaused());
    }
    // A missed drop leaves nothing behind: the copies are gone with the return.
    EXPECT_EQ(trayItem(P001::StepWings, 3)->getUserObject(), nullptr);
}

// The event carries the step the player was in when going back: step1 while choosing the shape,
// step3 at the materials, with the bones between them.
TEST_F(P001Test, BackReportsTheStepUntilTheKiteIsStored)
{
    ASSERT_NE(show(), nullptr);
    m_scene->onBackClick();
    EXPECT_EQ(countAnalytics("p001back,step1"), 1);
    playToMaterialTray();
    wait(0.6f);
    m_scene->onBackClick();
    EXPECT_EQ(countAnalytics("p001back,step3"), 1);
}

TEST_F(P001Test, BackAfterTheKiteIsStoredReportsNoStep)
{
    ASSERT_NE(show(), nullptr);
    playToTailTray();
    tapNext();
    ASSERT_EQ(m_scene->getStep(), P001::StepDone);
    // Before the switch to kite flying, 0.333 s later.
    wait(0.1f);
    m_scene->onBackClick();
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix. An event with the text further on would pass.
    for (const std::string& event : analytics())
        EXPECT_EQ(event.rfind("p001back", 0), std::string::npos) << event;
}

// The tray must be out of the picture and come back afterwards. The two calls belong together:
// without the second the tray would stay hidden.
TEST_F(P001Test, SnapshotHidesTheTailTray)
{
    ASSERT_NE(show(), nullptr);
    playToTailTray();
    VKLayer* tray = m_scene->trayLayer(P001::StepTails);
    ASSERT_TRUE(tray->isVisible());
    m_scene->onScreenSnapShotBefore();
    EXPECT_FALSE(tray->isVisible());
    m_scene->onScreenSnapShotAfter();
    EXPECT_TRUE(tray->isVisible());
}

} // namespace

namespace
{

// Tests of touches and drags that start in the tray. They need the finger's whole path, so items
// are dragged here from their rows.
class P001TrayTest : public P001Test
{
protected:
    VKScrollLayer* wingTray() const { return m_scene->trayScroll(P001::StepWings); }
    // Drags a tray item out to the left and lets go with the finger at the point.
    void dragItemTo(int row, const engine::Vec2& at)
    {
        const engine::Vec2 start = itemPoint(row);
        press(start);
        // The first 12 units go straight left, just past the 10 that start a drag. A direct path
        // to the target could be too steep and would scroll the tray instead.
        moveTo(start, start + engine::Vec2(-12, 0), 2);
        moveTo(start + engine::Vec2(-12, 0), at);
        release(at);
    }
    int ghostCount(VKScrollLayer* tray) const
    {
        // A dragged item leaves a faint copy in the tray, known by its opacity of 100. Each match
        // adds 1, as the comparison gives 0 or 1.
        int ghosts = 0;
        for (engine::Node* child : tray->getChildren())
            ghosts += child->getOpacity() == 100;
        return ghosts;
    }
};

TEST_F(P001TrayTest, TrayRefusesTouchesWhileScrollingInAndOutsideItsWindow)
{
    ASSERT_NE(show(), nullptr);
    playToMaterialTray();
    tap(itemPoint(3));
    wait(1.0f);
    tapNext();
    // The wing tray shows after 0.433 s and scrolls in for 1 s.
    wait(1.0f);
    engine::Node* item = trayItem(P001::StepWings, 1);
    ASSERT_NE(item, nullptr);
    // The press follows the moving item to where it is now, so the refusal comes from the scroll
    // still running and not from a missed touch.
    press(worldOf(item));
    EXPECT_FALSE(VKBase::convertToVKBase(item)->isTouching());
    release(worldOf(item));
    wait(1.2f);
    // Item 5 hangs below the window: refused, and the "item" debounce is left for the next touch.
    press(itemPoint(5));
    EXPECT_FALSE(VKBase::convertToVKBase(trayItem(P001::StepWings, 5))->isTouching());
    release(itemPoint(5));
    press(itemPoint(1));
    EXPECT_TRUE(VKBase::convertToVKBase(trayItem(P001::StepWings, 1))->isTouching());
    release(itemPoint(1));
    // A second touch within 500 ms is refused.
    m_engine.step(5);
    press(itemPoint(2));
    EXPECT_FALSE(VKBase::convertToVKBase(trayItem(P001::StepWings, 2))->isTouching());
    release(itemPoint(2));
    // After a tap the item is back at its saved scale.
    wait(0.2f);
    VKBase* first = VKBase::convertToVKBase(trayItem(P001::StepWings, 1));
    EXPECT_FLOAT_EQ(trayItem(P001::StepWings, 1)->getScaleX(), first->getSavedScaleX());
}

// A counted drop and a miss tidy up at different times. After a counted drop the tray is restored
// in the same tick while a copy flies on. After a miss the item first travels back, and its ghost
// and attached object stay until it arrives.
TEST_F(P001TrayTest, CountedDropPutsTheItemBackAtOnceAndAMissReturnsItFirst)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    VKScrollLayer* tray = wingTray();
    engine::Node* item = trayItem(P001::StepWings, 3);
    VKBase* base = VKBase::convertToVKBase(item);
    dragItemTo(3, world(600, 360));
    EXPECT_EQ(item->getPosition(), base->getSavedPosition());
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->getUserObject(), nullptr);
    EXPECT_EQ(ghostCount(tray), 0);
    EXPECT_TRUE(tray->isScrollPaused());
    wait(0.15f);
    EXPECT_FALSE(tray->isScrollPaused());
    wait(0.5f);
    // Wing 3 lands in the second slot, the nearer one, although the first is empty too.
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{0, 3}));

    // Off the kite: back in 0.3 s, the ghost goes only then.
    dragItemTo(4, world(900, 650));
    EXPECT_EQ(ghostCount(tray), 1);
    wait(0.2f);
    EXPECT_EQ(ghostCount(tray), 1);
    EXPECT_NE(trayItem(P001::StepWings, 4)->getUserObject(), nullptr);
    wait(0.15f);
    EXPECT_EQ(ghostCount(tray), 0);
    EXPECT_EQ(trayItem(P001::StepWings, 4)->getUserObject(), nullptr);
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{0, 3}));
}

// The same finger path is used for both kinds and gives opposite results, so the difference lies
// in which point of the item is tested. The scene is shown anew for each case because the two
// trays belong to different steps.
TEST_F(P001TrayTest, TailCountsByItsTopMiddleAndAWingByItsCentre)
{
    struct Case
    {
        const char* label;
        bool isTail;
        std::vector<int> expected;
    };
    const Case cases[] = {{"wing", false, {0, 0}}, {"tail", true, {2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(show(), nullptr);
        if (c.isTail)
            playToTailTray();
        else
            playToWingTray();
        // The copy hangs 40 above the finger: its centre at y 200 is below the kite's tip (220); a tail's top
        // middle, 80 higher, is on the kite.
        dragItemTo(2, world(560, 160));
        wait(0.6f);
        EXPECT_EQ(m_scene->slotList(c.isTail ? "tail" : "wing"), c.expected);
    }
}

TEST_F(P001TrayTest, MirroredSlotMirrorsTheFlightAndTheWingLandsAtItsOwnScale)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    m_scene->dragItem(droppedItem(4, slotWorld("wing02")));
    wait(0.2f);
    engine::Node* slot = m_scene->kiteChild("wing02");
    ASSERT_EQ(slot->getChildren().size(), 1u);
    engine::Node* placed = slot->getChildren().front();
    EXPECT_FLOAT_EQ(placed->getScaleX(), 1.0f);
    // The wing's own scale stays at 1 and the slot supplies the mirroring, which is why the scale
    // seen from the layout is negative.
    EXPECT_LT(VKBase::convertToVKBase(placed)->getScaleInNode(m_scene->getSceneLayout()).x, 0.0f);

    // Dragged over to slot 1: it flies mirrored, then lands unmirrored in its new slot.
    const engine::Vec2 from = worldOf(placed);
    press(from);
    // The finger aims 40 below the slot because the dragged item hangs 40 above it, which brings
    // the item itself onto the slot.
    moveTo(from, slotWorld("wing01") - engine::Vec2(0, 40));
    release(slotWorld("wing01") - engine::Vec2(0, 40));
    EXPECT_TRUE(slot->getChildren().empty());
    // In flight the wing is a child of the scene layout and belongs to no slot, so it is looked up
    // there by name.
    engine::Node* flying = nullptr;
    for (engine::Node* child : m_scene->getSceneLayout()->getChildren())
    {
        if (child->getName() == "wing")
            flying = child;
    }
    ASSERT_NE(flying, nullptr);
    // Outside its mirrored slot the wing has to carry the negative scale itself, or it would
    // visibly turn over at the release. It drops the sign on landing.
    EXPECT_LT(flying->getScaleX(), 0.0f);
    wait(0.2f);
    engine::Node* first = m_scene->kiteChild("wing01");
    ASSERT_EQ(first->getChildren().size(), 1u);
    EXPECT_FLOAT_EQ(first->getChildren().front()->getScaleX(), 1.0f);
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{4, 0}));
}

// Both visits make the same removal, and after each one both counts must read 1 and not grow with
// the visits.
TEST_F(P001TrayTest, RemoveEventsAreSentOncePerStore)
{
    for (int visit = 1; visit <= 2; ++visit)
    {
        SCOPED_TRACE(visit);
        ASSERT_NE(show(), nullptr);
        playToWingTray();
        tap(itemPoint(2));
        wait(1.0f);
        const engine::Vec2 at = slotWorld("wing01");
        press(at);
        moveTo(at, world(300, 700));
        release(world(300, 700));
        wait(0.6f);
        EXPECT_EQ(countAnalytics("p001remove,in"), 1);
        EXPECT_EQ(countAnalytics("p001remove,remove"), 1);
    }
}

// Uses a wider window, in which the layout no longer starts at world x 0. Mixing up world and
// layout positions would show here.
class P001WideTest : public KiteTest
{
protected:
    P001WideTest() : KiteTest(engine::Size(1536, 768)) {}
};

TEST_F(P001WideTest, BoneEntersAtTheSameWorldPointForEveryBone)
{
    ASSERT_NE(show(), nullptr);
    ASSERT_FLOAT_EQ(origin().x, 86.5f);
    wait(2.0f);
    tap(world(680, 400));
    wait(1.3f);
    ASSERT_EQ(m_scene->getBoneCount(), 4);
    auto* bone = dynamic_cast<VKSprite*>(node("bond1"));
    ASSERT_NE(bone, nullptr);
    // The same bone node is used for all four bones. Before each drop it must be back at world x
    // 1000, which is 913.5 in the layout, and have lost the turn it took from the last target.
    for (int i = 1; i <= 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bone->getPosition().x, 1000.0f - 86.5f, 0.01f);
        EXPECT_NEAR(bone->getPosition().y, 384.0f, 0.01f);
        EXPECT_FLOAT_EQ(bone->getRotation(), 0.0f);
        dropBone(world(560, 370));
    }
    wait(1.5f);
    EXPECT_EQ(m_scene->getStep(), P001::StepMaterial);
}

} // namespace

namespace
{

TEST_F(P001Test, TouchingTheBoneBeforeTheHandStartsCancelsIt)
{
    ASSERT_NE(show(), nullptr);
    wait(2.0f);
    tap(world(200, 400));
    wait(1.3f);
    // The hand would start 3 s after the bone's entry; a touch 1 s in stops it for good.
    wait(0.5f);
    press(engine::Vec2(1000, 384));
    release(engine::Vec2(1000, 384));
    wait(0.6f);
    ASSERT_NE(m_scene->getHand(), nullptr);
    wait(3.0f);
    // The bone went home, which starts a new hint 3 s after that release.
    EXPECT_TRUE(m_scene->getHand()->isVisible());
    press(engine::Vec2(1000, 384));
    EXPECT_FALSE(m_scene->getHand()->isVisible());
    release(engine::Vec2(1000, 384));
    // Just under 3 s after this release the hand must still be hidden. It would be visible by now
    // if the touch had failed to restart the delay.
    wait(2.9f);
    EXPECT_FALSE(m_scene->getHand()->isVisible());
}

// A marker shows that a slot is free, but just until its first filling. After that its tag marks
// it as retired, and emptying the slot does not bring it back.
TEST_F(P001Test, SlotMarkersBlinkOnEmptySlotsAndRetireOnceFilled)
{
    ASSERT_NE(show(), nullptr);
    playToWingTray();
    engine::Node* first = m_scene->kiteChild("hintwing1");
    engine::Node* second = m_scene->kiteChild("hintwing2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    tap(itemPoint(2));
    wait(1.0f);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->getTag(), P001::kHintRetired);
    EXPECT_TRUE(second->isVisible());
    // Emptied again, slot 1's marker stays away.
    const engine::Vec2 at = slotWorld("wing01");
    press(at);
    moveTo(at, world(300, 700));
    release(world(300, 700));
    wait(0.6f);
    // Called directly to give the first marker a chance to return. The slot is empty again here,
    // so the retired tag is what keeps it hidden.
    m_scene->showItemHintTip(false);
    EXPECT_FALSE(first->isVisible());
    tapNext();
    EXPECT_FALSE(second->isVisible());
}

} // namespace

namespace
{

TEST_F(P001Test, TrayScrollsInFromItsFarEndAfterItsAnimation)
{
    ASSERT_NE(show(), nullptr);
    playToMaterialTray();
    tap(itemPoint(3));
    wait(1.0f);
    tapNext();
    VKScrollLayer* tray = m_scene->trayScroll(P001::StepWings);
    ASSERT_NE(tray, nullptr);
    // If the tray had no distance to scroll, both ends would be the same and the checks below
    // would prove nothing.
    ASSERT_LT(tray->getMinPosition(), tray->getMaxPosition());
    // The out-animation (0.333 s), the in-animation (0.333 s) and 0.1 s: then the scroll-in starts at the far end.
    wait(0.333f + 0.333f + 0.1f + 0.05f);
    // The wait ends about 0.05 s into the scroll, so the tray may have moved a little from its far
    // end, but by less than 20 units.
    EXPECT_GT(tray->getPositionY(), tray->getMaxPosition() - 20.0f);
    // The tray stays disabled until it has come to rest, so a touch cannot catch an item on the
    // move.
    EXPECT_FALSE(tray->isEnabled());
    wait(1.0f);
    EXPECT_FLOAT_EQ(tray->getPositionY(), tray->getMinPosition());
    EXPECT_TRUE(tray->isEnabled());
    EXPECT_TRUE(m_scene->getKiteLayer()->isEnabled());
}

} // namespace
