// The picnic's laying steps, its food board and its back button, by touch and through the scene's operations.
#include "game/minigames/picnic/P004.h"

#include "P004TestSupport.h"

#include "game/core/QdHintNode.h"
#include "framework/nodes/VKLayer.h"
#include "platform/scene/Scene.h"

#include <set>

namespace
{

// Only the cloth hint test runs on this 2160 by 1080 size; the other tests here take the size
// P004Test gives by default.
class P004Wide : public P004Test
{
protected:
    P004Wide() : P004Test(engine::Size(2160.0f, 1080.0f)) {}
};

// Gives an empty string for null and for a node that is no VKSprite, so a wrong node fails the
// comparison with a readable message and does not crash.
std::string pictureOf(engine::Node* node)
{
    auto* sprite = dynamic_cast<VKSprite*>(node);
    return sprite ? sprite->getSpriteFileName() : std::string();
}

// The sprite comes without a parent. Callers add it to a group or hand it to replaceDesktop, which
// reads the number of the picture from its file name.
VKSprite* pictureSprite(const char* file)
{
    VKSprite* sprite = VKSprite::create(file);
    return sprite;
}

} // namespace

TEST_F(P004Test, BackSendsTheStepOfTheMomentAndStepSixFromTheEndOfLaying)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    const struct
    {
        int step;
        const char* event;
    } cases[] = {{1, "p004back,step1"}, {2, "p004back,step2"}, {3, "p004back,step3"}, {4, "p004back,step4"},
        {5, "p004back,step5"}, {8, "p004back,step6"}, {6, nullptr}, {0, nullptr}};
    // The cases run on one scene, so the recorded actions are cleared first and each count covers
    // a single back click.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        m_side.clearActions();
        scene->setGameStep(c.step);
        scene->onBackClick();
        int sent = 0;
        // rfind with position 0 matches only at the start of the text. Counting by this prefix
        // also catches an event sent for the wrong step; countAnalytics then checks the exact
        // text.
        for (const auto& action : m_side.actions())
            sent += action.code == VKUtils::kActionUmengEvent && action.text.rfind("p004back", 0) == 0;
        EXPECT_EQ(sent, c.event ? 1 : 0);
        if (c.event)
        {
            EXPECT_EQ(countAnalytics(c.event), 1);
        }
    }
}

TEST_F(P004Test, BoardFoodsComeAtMostThreeOfANumberInWalkOrder)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    std::set<int> seen;
    for (uint32_t value : {1u, 2u, 3u, 7u, 99u, 1234u})
    {
        SCOPED_TRACE(value);
        // Each seed gives a repeatable deal, and loadUI(5) deals the board again on the same
        // scene.
        minigametest::seedAll(value);
        scene->loadUI(5);
        const std::vector<int>& foods = scene->getBoardFoods();
        ASSERT_EQ(foods.size(), 27u);
        for (int number = 1; number <= 10; ++number)
            EXPECT_LE(std::count(foods.begin(), foods.end(), number), 3) << number;
        seen.insert(foods.begin(), foods.end());
        // The index runs on across groups and pages without a reset, which pins the order of
        // getBoardFoods to page, then group, then child.
        size_t next = 0;
        for (int page = 1; page <= 3; ++page)
        {
            for (engine::Node* group : groupsOf(page))
            {
                for (engine::Node* picture : group->getChildren())
                {
                    char file[64];
                    std::snprintf(file, sizeof(file), "game/p004_picnic/food/food%02d.png", foods[next++]);
                    EXPECT_EQ(pictureOf(picture), file);
                }
            }
        }
    }
    // One deal may lack a number, since nine numbers at three each already fill the 27 places. The
    // ten are therefore expected only over all six seeds together.
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(P004Test, AtwentyEighthBoardPictureKeepsItsOwnAndIsLoggedOnce)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    // The last group of the last page ends the walk, so pictures appended here come after the 27
    // that receive foods.
    engine::Node* group = groupsOf(3).back();
    VKSprite* extra = pictureSprite("game/p004_picnic/bubble.png");
    ASSERT_NE(extra, nullptr);
    group->addChild(extra);
    VKSprite* another = pictureSprite("game/p004_picnic/bubble.png");
    group->addChild(another);
    // Clearing here leaves only what the next loadUI writes. Two surplus pictures and one expected
    // line show that the message comes once per load, not once per picture.
    m_engine.clearLog();
    scene->loadUI(5);
    EXPECT_EQ(pictureOf(extra), "game/p004_picnic/bubble.png");
    EXPECT_EQ(pictureOf(another), "game/p004_picnic/bubble.png");
    EXPECT_EQ(m_engine.countLogLines("more board pictures than foods"), 1);
}

TEST_F(P004Test, ImpactTestCountsTouchingEdgesOnScaledAndTurnedNodes)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    // With the anchor at zero the position is the lower left corner, and scale and rotation turn
    // about that corner. Both layers get the scene as parent, so their positions compare directly.
    auto make = [scene](const engine::Vec2& at, const engine::Size& size, float scale, float rotation) {
        VKLayer* layer = VKLayer::create();
        layer->setAnchorPoint(engine::Vec2::ZERO);
        layer->setContentSize(size);
        layer->setPosition(at);
        layer->setScale(scale);
        layer->setRotation(rotation);
        scene->addChild(layer);
        return layer;
    };
    // Covers x 100 to 200 and y 100 to 150; the cases below are measured against these edges.
    VKLayer* a = make(engine::Vec2(100, 100), engine::Size(100, 50), 1.0f, 0.0f);
    // Mode 1 compares the two areas and gives 1 on contact; modes 2 and 3 test one node's point
    // against the other's area and give 2. The turned case: 10 by 120 at (50,130) spans x 50 to 60
    // upright and misses a, but 90 degrees clockwise it spans x 50 to 170 and y 120 to 130, which
    // crosses a.
    const struct
    {
        engine::Vec2 at;
        engine::Size size;
        float scale;
        float rotation;
        int mode;
        int expected;
    } cases[] = {
        {{200, 100}, {10, 10}, 1.0f, 0.0f, 1, 1},   // touching the right edge
        {{201, 100}, {10, 10}, 1.0f, 0.0f, 1, 0},
        {{210, 100}, {10, 10}, 2.0f, 0.0f, 1, 0},   // grown from its corner, still right of a
        {{40, 100}, {30, 10}, 2.0f, 0.0f, 1, 1},    // grown to reach a's left edge
        {{50, 130}, {10, 120}, 1.0f, 0.0f, 1, 0},
        {{50, 130}, {10, 120}, 1.0f, 90.0f, 1, 1},  // turned clockwise into a
        {{150, 125}, {1, 1}, 1.0f, 0.0f, 2, 2},     // b's point in a
        {{200, 150}, {1, 1}, 1.0f, 0.0f, 2, 2},     // on a's corner
        {{201, 150}, {1, 1}, 1.0f, 0.0f, 2, 0},
        {{50, 50}, {100, 100}, 1.0f, 0.0f, 3, 2},   // a's point in b
        {{101, 100}, {100, 100}, 1.0f, 0.0f, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " mode " << c.mode);
        VKLayer* b = make(c.at, c.size, c.scale, c.rotation);
        EXPECT_EQ(P004::impactTest(a, b, c.mode), c.expected);
        b->removeFromParent();
    }
    // A missing second node counts as no contact.
    EXPECT_EQ(P004::impactTest(a, nullptr, 1), 0);
}

TEST_F(P004Test, TargetsAreFoundOnlyWhenFreeAndTheClothOnlyOffTheBoard)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* icon = node("iconCloth")->getChildren().front();
    // On the board: no cloth; anywhere else: the cloth at its own place.
    EXPECT_EQ(scene->findImpactNode("cloth", icon), nullptr);
    const engine::Vec2 home = icon->getPosition();
    // setPosition takes coordinates of the parent, so the world point (100,700) has to be
    // converted first.
    icon->setPosition(icon->getParent()->convertToNodeSpace(engine::Vec2(100, 700)));
    EXPECT_EQ(scene->findImpactNode("cloth", icon), node("cloth"));
    icon->setPosition(home);

    // The cloth icon serves as the probe for the other layers too: the search goes by the layer
    // name and by where the node is, not by what kind of item it is.
    engine::Node* probe = icon;
    engine::Node* rect1 = child("bottle", "Rect01");
    engine::Node* rect2 = child("bottle", "Rect02");
    // This offset puts the probe on both rectangles at once. Rect01 wins while it is free, and the
    // search falls through to Rect02 once Rect01 is taken.
    probe->setPosition(probe->getParent()->convertToNodeSpace(worldOf(rect1) + engine::Vec2(50, 60)));
    EXPECT_EQ(scene->findImpactNode("bottle", probe), rect1);
    rect1->setTag(1);
    EXPECT_EQ(scene->findImpactNode("bottle", probe), rect2);
    // A target counts as taken by tag 1 or by being visible. Rect01 is closed by the tag and
    // Rect02 by visibility, so nothing is left to find.
    rect2->setVisible(true);
    EXPECT_EQ(scene->findImpactNode("bottle", probe), nullptr);

    engine::Node* plate = child("plateNpc", "plate02");
    probe->setPosition(probe->getParent()->convertToNodeSpace(worldOf(plate)));
    EXPECT_EQ(scene->findImpactNode("plateNpc", probe), plate);
    plate->setVisible(true);
    EXPECT_EQ(scene->findImpactNode("plateNpc", probe), nullptr);
    EXPECT_EQ(scene->findImpactNode("", probe), nullptr);
    EXPECT_EQ(scene->findImpactNode("noSuchLayer", probe), nullptr);
}

TEST_F(P004Test, PlacedItemsTurnTheirTargetsIntoTheirPictures)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* plate = child("plateNpc", "plate01");
    // The first argument is the laying step and selects how the target changes. The number comes
    // from the dropped icon, not from the target: plate3.png turns plate01 into plate03.png. Tag 1
    // then marks the place as taken.
    scene->replaceDesktop(2, pictureSprite("game/p004_picnic/plate/icon/plate3.png"), plate);
    EXPECT_EQ(pictureOf(plate), "game/p004_picnic/plate/plate03.png");
    EXPECT_TRUE(plate->isVisible());
    EXPECT_EQ(plate->getTag(), 1);

    engine::Node* cup = child("cup", "cup02");
    // From cup4s.png the digit 4 gives two pictures, cup4A.png for cupB and cup4B.png for cupT,
    // even though the place is cup02.
    scene->replaceDesktop(3, pictureSprite("game/p004_picnic/cup/icon/cup4s.png"), cup);
    EXPECT_TRUE(cup->isVisible());
    EXPECT_TRUE(cup->getChildByName("cupS")->isVisible());
    EXPECT_EQ(pictureOf(cup->getChildByName("cupB")), "game/p004_picnic/cup/cup4A.png");
    EXPECT_EQ(pictureOf(cup->getChildByName("cupT")), "game/p004_picnic/cup/cup4B.png");

    engine::Node* rect = child("bottle", "Rect02");
    scene->replaceDesktop(4, pictureSprite("game/p004_picnic/bottle/icon/bottleicon3.png"), rect);
    // For bottles the target is only a place. The node shown is the one whose number matches the
    // icon, so bottleicon3 brings bottle03 to Rect02.
    engine::Node* bottle = child("bottle", "bottle03");
    EXPECT_TRUE(bottle->isVisible());
    EXPECT_TRUE(bottle->getChildByName("bottleM")->isVisible());
    EXPECT_EQ(bottle->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    // The anchor moved to the middle keeping the bottom-middle on the place.
    EXPECT_NEAR(bottle->getPositionY(), rect->getPositionY() + 80.0f, 0.01f);
    EXPECT_NEAR(bottle->getPositionX(), rect->getPositionX(), 0.01f);
    EXPECT_TRUE(rect->isVisible());

    engine::Node* foodPlateNode = foodPlate(1);
    engine::Node* group = groupsOf(1)[1];
    auto* item = dynamic_cast<VKSprite*>(group->getChildByName("item02"));
    // The board's foods are dealt at random, so the item gets a known picture before it is
    // compared.
    item->loadSpriteTexture("game/p004_picnic/food/food07.png", false, true);
    scene->replaceDesktop(5, group, foodPlateNode);
    // Items and foods pair up by the number in their names, item02 with food02, and the food also
    // takes over the item's position within its group.
    engine::Node* food = foodPlateNode->getChildByName("food02");
    EXPECT_EQ(pictureOf(food), "game/p004_picnic/food/food07.png");
    EXPECT_TRUE(food->isVisible());
    EXPECT_EQ(food->getPosition(), item->getPosition());

    // A name too short to read changes nothing.
    engine::Node* other = child("plateNpc", "plate04");
    // This sprite has no file and so no name to take a number from. The plate must stay hidden and
    // untagged, otherwise the place would be lost to later drops.
    VKSprite* bad = VKSprite::create();
    scene->replaceDesktop(2, bad, other);
    EXPECT_FALSE(other->isVisible());
    EXPECT_NE(other->getTag(), 1);
}

TEST_F(P004Test, PlatesDroppedWhileEarlierCopiesFlyEndTheStepOnceAtTheLastLanding)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    layUpTo(1);
    ASSERT_EQ(scene->getGameStep(), 2);
    // Each drop lands the icon off its plate, so its copy flies a while after the next one is dropped.
    int stepChanges = 0;
    int lastStep = scene->getGameStep();
    // Watching the step on every frame catches a step that ends more than once, which a look at
    // the final value alone could miss.
    m_onFrame = [&]() {
        stepChanges += scene->getGameStep() != lastStep;
        lastStep = scene->getGameStep();
    };
    for (int k = 1; k <= 4; ++k)
    {
        engine::Node* icon = node("iconPlate")->getChildren()[static_cast<size_t>(k - 1)];
        engine::Vec2 at = worldOf(icon);
        m_engine.touchBegan(0, at);
        // The icon shifts away from the finger when it is picked up. These frames let that finish,
        // so that the offset measured next is the final one.
        advance(6);
        const engine::Vec2 lifted = worldOf(icon);
        // Moves the finger by the distance the icon still has to go, so the icon and not the
        // finger ends 90 points right of the plate. With the icon at (300,200) and the plate at
        // (500,400), the finger moves by (290,200).
        at += worldOf(child("plateNpc", "plate0" + std::to_string(k))) + engine::Vec2(90, 0) - lifted;
        m_engine.touchMoved(0, at);
        advance(1);
        m_engine.touchEnded(0, at);
        // A single frame before the next press keeps the earlier copies in the air.
        advance(1);
    }
    advance(120);
    // Four landings but one change: the step may end only when the last copy is down.
    EXPECT_EQ(stepChanges, 1);
    EXPECT_EQ(scene->getGameStep(), 3);
    for (int k = 1; k <= 4; ++k)
    {
        engine::Node* plate = child("plateNpc", "plate0" + std::to_string(k));
        EXPECT_TRUE(plate->isVisible()) << k;
        EXPECT_EQ(pictureOf(plate), "game/p004_picnic/plate/plate0" + std::to_string(k) + ".png");
    }
    // The new step must open with all cups unfilled; a late plate landing may not reach into it.
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(child("cup", "cup0" + std::to_string(k))->getChildByName("cupS")->isVisible()) << k;
}

TEST_F(P004Test, FoodGroupsDroppedWhileEarlierCopiesFlyAllLandBeforeTheVisitorsCome)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    layUpTo(4);
    ASSERT_EQ(scene->getGameStep(), 5);
    // The three groups of the first page, each let go at the edge of its plate, so that its copy still flies
    // when the next one is let go (a new press needs a few frames after the last release).
    for (int k = 1; k <= 3; ++k)
    {
        engine::Node* group = groupsOf(1)[static_cast<size_t>(k - 1)];
        engine::Vec2 at = centreOf(group);
        m_engine.touchBegan(0, at);
        advance(2);
        // The drag first goes up 40 points over four frames, because a long sideways drag on the
        // board scrolls the pages instead of lifting a group.
        for (int m = 0; m < 4; ++m)
        {
            at.y += 10.0f;
            m_engine.touchMoved(0, at);
            advance(1);
        }
        at = worldOf(foodPlate(k)) + engine::Vec2(170, 0);
        m_engine.touchMoved(0, at);
        advance(7);
        // The previous copy is still in the air when this one is let go.
        if (k > 1)
        {
            // 25 frames have passed since the last release (12 + 2 + 4 + 7). The plate stays
            // hidden until its copy lands, so a hidden plate proves the overlap.
            EXPECT_FALSE(foodPlate(k - 1)->isVisible()) << k;
        }
        m_engine.touchEnded(0, at);
        advance(12);
    }
    advance(60);
    // The fourth plate is filled only after the three overlapping copies had time to land, so this
    // drop completes the step.
    lift(groupsOf(3).front(), worldOf(foodPlate(4)));
    advance(480);
    EXPECT_EQ(scene->getGameStep(), P004::kStepEating);
    int filled = 0;
    for (engine::Node* food : scene->foodPictures())
        filled += food->isVisible();
    // Four plates with three foods each make 12, and the wish lists below must hold the same
    // number in total.
    EXPECT_EQ(filled, 12);
    int wishes = 0;
    for (const auto& entry : scene->getWishLists())
        wishes += static_cast<int>(entry.second.size());
    EXPECT_EQ(wishes, 12);
}

TEST_F(P004Test, AStepFiveTapSendsTheGroupBackWithoutACopy)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    layUpTo(4);
    ASSERT_EQ(scene->getGameStep(), 5);
    engine::Node* group = groupsOf(1).front();
    const engine::Vec2 home = group->getPosition();
    m_engine.touchBegan(0, centreOf(group));
    advance(8);
    // A held group grows to 1.1, which shows that the press did pick it up before the release
    // without any movement.
    EXPECT_NEAR(group->getScale(), 1.1f, 0.01f);
    m_engine.touchEnded(0, centreOf(group));
    advance(20);
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(group->getPosition(), home);
    EXPECT_NEAR(group->getScale(), 1.0f, 0.01f);
    // Neither the group nor the layer may keep a reference from the press, and no plate may carry
    // tag 1, so the next drag starts from a clean state.
    EXPECT_EQ(VKBase::convertToVKBase(group)->getUserRef(), nullptr);
    EXPECT_EQ(VKBase::convertToVKBase(node("scrollEventLayer"))->getUserRef(), nullptr);
    for (int k = 1; k <= 4; ++k)
        EXPECT_NE(foodPlate(k)->getTag(), 1);
    EXPECT_EQ(scene->getGameStep(), 5);
}

TEST_F(P004Test, MoveBackSoundsOnlyBeyondAHundredPoints)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* icon = node("iconPlate")->getChildren().front();
    const engine::Vec2 home = VKBase::convertToVKBase(icon)->getSavedPosition();
    // The limit itself is silent: 100 points away gives no sound, 101 does.
    for (const auto& c : {std::make_pair(100.0f, false), std::make_pair(101.0f, true)})
    {
        SCOPED_TRACE(c.first);
        Common::sound.reset();
        icon->setPosition(home + engine::Vec2(0.0f, c.first));
        scene->playBackSound(icon);
        EXPECT_EQ(Common::sound.isPlaying("Common:moveback"), c.second);
    }
}

TEST_F(P004Wide, TheClothHintRunsFromTheBoardToTheClothInWorldSpace)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    QdHintNode* hint = scene->getHintNode();
    ASSERT_NE(hint, nullptr);
    hint->setTipStep("PutCloth");
    scene->gameTips();
    advance(1);
    ASSERT_NE(hint->getHand(), nullptr);
    // The hand's position is local to the hint node, so it is converted before it is compared with
    // the board and the cloth.
    const engine::Vec2 start = hint->convertToWorldSpace(hint->getHand()->getPosition());
    EXPECT_NEAR(start.x, worldOf(scene->getBoard(1)).x, 1.0f);
    EXPECT_NEAR(start.y, worldOf(scene->getBoard(1)).y, 1.0f);
    m_engine.stepSeconds(3.0f);
    bool isNearCloth = false;
    // The hand keeps moving, so no single frame can be relied on. The loop watches up to 240
    // frames and stops at the first one within a point of the cloth.
    for (int frame = 0; frame < 240 && !isNearCloth; ++frame)
    {
        advance(1);
        const engine::Vec2 at = hint->convertToWorldSpace(hint->getHand()->getPosition());
        isNearCloth = at.distance(worldOf(node("cloth"))) < 1.0f;
    }
    EXPECT_TRUE(isNearCloth);
}

// ---------------------------------------------------------------- The food board

class P004Board : public P004Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests below can rely on step 5
    // and on three carousel places.
    void SetUp() override
    {
        ASSERT_NE(show(), nullptr);
        layUpTo(4);
        ASSERT_EQ(m_scene->getGameStep(), 5);
        ASSERT_EQ(m_scene->getCarouselPlaces().size(), 3u);
    }
    // The place index of each page; -1 when a page is between places.
    std::vector<int> placesOfPages() const
    {
        // Pages count from 1 and places from 0: {1, 2, 0} means page 1 on the second place, page 2
        // on the third and page 3 on the first.
        std::vector<int> out;
        for (int page = 1; page <= 3; ++page)
        {
            int found = -1;
            for (int k = 0; k < 3; ++k)
            {
                if (m_scene->getBoard(page)->getPosition().distance(m_scene->getCarouselPlaces()[k]) < 0.01f)
                    found = k;
            }
            out.push_back(found);
        }
        return out;
    }
    bool isLayerEnabled() const { return VKBase::convertToVKBase(node("scrollEventLayer"))->isEnabled(); }
};

TEST_F(P004Board, ThreeScrollsEitherWayBringEveryPageHome)
{
    // The second direction starts from where the first one ended, which works because three
    // scrolls bring the pages full circle.
    for (int direction : {1, -1})
    {
        SCOPED_TRACE(direction);
        for (int k = 0; k < 3; ++k)
        {
            m_scene->scroll(direction, nullptr);
            // The wrapping page jumps at once; its neighbours glide for half a second.
            advance(2);
            const std::vector<int> moving = placesOfPages();
            // The two gliding pages are between places and read -1; only the one that wrapped
            // already stands on its new place.
            EXPECT_EQ(std::count(moving.begin(), moving.end(), -1), 2);
            advance(30);
            std::vector<int> places = placesOfPages();
            EXPECT_EQ(std::set<int>(places.begin(), places.end()).size(), 3u);
        }
        EXPECT_EQ(placesOfPages(), (std::vector<int>{0, 1, 2}));
    }
}

TEST_F(P004Board, ArrowsScrollOnceAndAPressDuringAScrollDoesNothing)
{
    m_engine.touchBegan(0, worldOf(node("arrowR")));
    advance(1);
    m_engine.touchEnded(0, worldOf(node("arrowR")));
    // The layer is switched off as soon as the scroll starts and comes back when it ends; this is
    // what makes the second press, six frames later, have no effect.
    EXPECT_FALSE(isLayerEnabled());
    advance(5);
    m_engine.touchBegan(0, worldOf(node("arrowR")));
    advance(1);
    m_engine.touchEnded(0, worldOf(node("arrowR")));
    advance(40);
    EXPECT_TRUE(isLayerEnabled());
    // Scroll +1: page 1 takes page 2's place.
    EXPECT_EQ(placesOfPages(), (std::vector<int>{1, 2, 0}));
}

TEST_F(P004Board, OverlappingScrollsAndARollbackLeaveThePagesOnThreePlaces)
{
    m_scene->scroll(1, nullptr);
    advance(10);
    m_scene->scroll(1, nullptr);
    advance(5);
    // The rollback comes while the second scroll still glides. It settles the pages on the places
    // of that scroll and undoes neither: page 1 goes 0, 1, 2 and stays there.
    m_scene->rollback();
    advance(60);
    EXPECT_EQ(placesOfPages(), (std::vector<int>{2, 0, 1}));
    // The saved positions must agree with the final places too, since a later rollback or scroll
    // could otherwise start from an outdated place.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(VKBase::convertToVKBase(m_scene->getBoard(page))->getSavedPosition(),
            m_scene->getCarouselPlaces()[static_cast<size_t>(placesOfPages()[static_cast<size_t>(page - 1)])]);
}

TEST_F(P004Board, AScrollInWhichEveryPageJumpsEnablesTheLayerOnce)
{
    // Stand-in for pages spaced wider than the window: every page is far from its next place.
    int ends = 0;
    for (int page = 1; page <= 3; ++page)
        m_scene->getBoard(page)->setPositionX(m_scene->getBoard(page)->getPositionX() + 5000.0f);
    m_scene->scroll(1, [&ends]() { ++ends; });
    // Even with nothing to glide, the callback does not run inside scroll() but within the next
    // two frames, and it must not come again later.
    EXPECT_EQ(ends, 0);
    advance(2);
    EXPECT_EQ(ends, 1);
    advance(60);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(m_scene->isScrolling());
}

TEST_F(P004Board, ShortDragsRollBackAndLongOnesScroll)
{
    engine::Node* layer = node("scrollEventLayer");
    const engine::Vec2 start = centreOf(layer) + engine::Vec2(-300, 0);
    // The two lengths bracket the limit between rolling back and scrolling: 190 points return the
    // pages, 210 move them on by one place.
    for (const auto& c : {std::make_pair(190.0f, false), std::make_pair(210.0f, true)})
    {
        SCOPED_TRACE(c.first);
        engine::Vec2 at = start + engine::Vec2(0, 0);
        m_engine.touchBegan(0, at);
        advance(1);
        glide(at, start + engine::Vec2(c.first, 0));
        // Read before the release, because a long drag starts the scroll while the finger is still
        // down.
        const bool scrolled = m_scene->isScrolling();
        EXPECT_EQ(scrolled, c.second);
        m_engine.touchEnded(0, at);
        advance(40);
        EXPECT_EQ(placesOfPages(), c.second ? (std::vector<int>{1, 2, 0}) : (std::vector<int>{0, 1, 2}));
        if (c.second)
        {
            // Scrolls the pages back to {0, 1, 2}, the arrangement each case assumes at its start.
            m_scene->scroll(-1, nullptr);
            advance(40);
        }
    }
}
