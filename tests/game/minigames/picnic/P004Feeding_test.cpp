// The picnic's visitors, wishes, feeding, juice, bites and butterflies.
#include "game/minigames/picnic/P004.h"

#include "P004TestSupport.h"

#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/QdUtils.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"

#include <set>

namespace
{

// Gives an empty string for a null node or one that is not a sprite, so a comparison with a file
// name fails without a crash.
std::string pictureOf(engine::Node* node)
{
    auto* sprite = dynamic_cast<VKSprite*>(node);
    return sprite ? sprite->getSpriteFileName() : std::string();
}

// The picnic laid by touch, the visitors seated and their first wishes shown.
class P004Feast : public P004Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests below can count on a
    // scene that has reached the eating step.
    void SetUp() override
    {
        ASSERT_NE(show(), nullptr);
        layThePicnic();
        ASSERT_EQ(m_scene->getGameStep(), P004::kStepEating);
    }
    // Seats are numbered from 1 to 4. The result is used without a null check, so another number
    // must not be passed.
    P004::Config& visitor(int seat) { return *m_scene->findVisitor(seat); }
    // Takes the first food still to be had. Tag 1 marks a food already given away, and the result
    // is null when none is left.
    engine::Node* anyFood() const
    {
        for (engine::Node* food : m_scene->foodPictures())
        {
            if (food->isVisible() && food->getTag() != 1)
                return food;
        }
        return nullptr;
    }
    // Who sits in a seat depends on the random seating, so the sound key is built from the name of
    // the visitor found there.
    std::string soundOf(int seat, const char* kind)
    {
        return QdUtils::getNpcSoundKey(visitor(seat).model->getName(), kind);
    }
    // Both signs are needed, as a food that is merely hidden has not been given to anyone.
    bool isTaken(engine::Node* item) const { return item->getTag() == 1 && !item->isVisible(); }
};

} // namespace

TEST_F(P004Test, VisitorsAreVelliAndThreeDifferentFriendsOffScreenAtTheirSeats)
{
    // Gathers the seats velli gets over all sixteen seeds. All four must turn up, which a fixed
    // seat would fail.
    std::set<int> velliSeats;
    const float width = engine::Director::getInstance()->getVisibleSize().width;
    // Indexed by seat - 1. Seats 1 and 2 wait beyond the left edge, seats 3 and 4 beyond the right
    // one.
    const float startX[] = {-400.0f, -200.0f, width + 200.0f, width + 400.0f};
    for (uint32_t value = 1; value <= 16; ++value)
    {
        SCOPED_TRACE(value);
        // Seeding must come before the scene is shown, since the visitors are already chosen and
        // seated when show returns.
        minigametest::seedAll(value);
        P004* scene = show();
        ASSERT_NE(scene, nullptr);
        std::set<std::string> names;
        for (const P004::Config& visitor : scene->getVisitors())
        {
            ASSERT_NE(visitor.model, nullptr);
            names.insert(visitor.model->getName());
            if (visitor.model->getName() == "velli")
                velliSeats.insert(visitor.seat);
            EXPECT_EQ(visitor.model->getTag(), visitor.seat);
            EXPECT_EQ(visitor.model->getLocalZOrder(), P004::kVisitorBaseZOrder + visitor.seat);
            EXPECT_FLOAT_EQ(visitor.model->getPositionX(), startX[visitor.seat - 1]);
            ASSERT_NE(visitor.getSkeleton(), nullptr);
            EXPECT_EQ(visitor.getSkeleton()->getTag(), visitor.seat);
            EXPECT_FALSE(visitor.bubble->isVisible());
        }
        // Four different names in the set mean that nobody was invited twice. Together with the
        // single velli below, this leaves three different friends.
        EXPECT_EQ(names.size(), 4u);
        EXPECT_EQ(names.count("velli"), 1u);
    }
    EXPECT_EQ(velliSeats.size(), 4u);
}

TEST_F(P004Test, LayingEndsWithTheParticleThePanTheWalkInAndTheBubbles)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    layUpTo(5);
    int frames = 0;
    // The step changes some time after the last item is laid. The limit of 120 frames keeps a
    // scene that never gets there from hanging the test, and the assertion after the loop reports
    // it.
    while (scene->getGameStep() != P004::kStepEating && frames++ < 120)
        advance(1);
    ASSERT_EQ(scene->getGameStep(), P004::kStepEating);
    engine::Node* root = scene->getSceneLayout();
    const float rootY = root->getPositionY();
    // Boards out (0.5 s), then 1 s, then the 0.5 s pan.
    advance(88);
    // At 60 frames a second the pan starts at frame 90, after 0.5 s and 1 s. Frame 88 is just
    // before it, and frame 123 just after its end at 120.
    EXPECT_FLOAT_EQ(root->getPositionY(), rootY);
    advance(35);
    EXPECT_FLOAT_EQ(root->getPositionY(), rootY - 200.0f);
    // The walk-in takes 5 s; the first bubble's pop-in 0.2 s more enables the eat items.
    advance(290);
    // The walk-in runs from frame 120 to 420. This is frame 413, so no bubble may show yet, and
    // the next check comes at frame 425.
    EXPECT_FALSE(scene->findVisitor(1)->bubble->isVisible());
    advance(12);
    for (const P004::Config& visitor : scene->getVisitors())
    {
        EXPECT_EQ(visitor.model->getPosition(), VKBase::convertToVKBase(visitor.model)->getSavedPosition());
        EXPECT_TRUE(visitor.bubble->isVisible());
    }
    // Foods stay locked while the first bubble pops in, which takes 12 frames from about 420.
    // Frame 425 is inside that time and frame 439 is past it.
    EXPECT_FALSE(VKBase::convertToVKBase(scene->foodPictures().front())->isEnabled());
    advance(14);
    EXPECT_TRUE(VKBase::convertToVKBase(scene->foodPictures().front())->isEnabled());
    for (const P004::Config& visitor : scene->getVisitors())
        EXPECT_TRUE(visitor.wishShown);
}

TEST_F(P004Feast, WishListsShareOutTheTwelvePlateFoodsAndOneLaidJuiceEach)
{
    // The same food can lie on more than one plate, so copies have to be counted. A plain set
    // would hide a food wished too often or not at all.
    std::multiset<std::string> onPlates;
    for (engine::Node* food : m_scene->foodPictures())
        onPlates.insert(P004::itemCode(food));
    std::set<std::string> laid;
    for (engine::Node* bottle : m_scene->shownBottles())
        laid.insert(P004::itemCode(bottle));
    ASSERT_EQ(laid.size(), 2u);
    std::multiset<std::string> wished;
    for (int seat = 1; seat <= 4; ++seat)
    {
        std::vector<std::string> all = m_scene->getWishLists().at(std::to_string(seat));
        // The wish in the bubble has already been taken out of the list, so it is put back to get
        // the visitor's full set.
        all.push_back(visitor(seat).wish);
        int juices = 0;
        for (const std::string& code : all)
        {
            // The first digit of a code tells the kinds apart: 2 is a juice, anything else is
            // counted as a food here.
            if (code[0] == '2')
            {
                ++juices;
                EXPECT_EQ(laid.count(code), 1u) << code;
            }
            else
            {
                wished.insert(code);
            }
        }
        EXPECT_EQ(juices, 1) << seat;
    }
    // Equal multisets mean that each food on the plates is wished exactly as often as it is there,
    // so serving can come out even.
    EXPECT_EQ(wished, onPlates);
}

TEST_F(P004Feast, WishPicturesAndReplacementsFollowWhatIsLeft)
{
    P004::Config& first = visitor(1);
    const struct
    {
        const char* code;
        bool isKept;
        const char* picture;
        float factor;
    } cases[] = {
        {"201", true, "game/p004_picnic/bottle/bottle1.png", 0.3f},
        {"204", true, "game/p004_picnic/bottle/bottle4.png", 0.35f},
        {"199", false, nullptr, 1.0f}, // no food 99 on the plates: another food is wished
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // The code goes to the front because the next wish is taken from there. Added at the end,
        // it would not be reached by the call below.
        m_scene->wishListOf(1).insert(m_scene->wishListOf(1).begin(), c.code);
        m_scene->replaceIdea(first.bubble);
        // The picture is looked up again after each replacement, since the one from the case
        // before may no longer be the one shown.
        engine::Node* shown = first.bubble->getChildByName("showSprite");
        if (c.isKept)
        {
            EXPECT_EQ(first.wish, c.code);
            EXPECT_EQ(pictureOf(shown), c.picture);
        }
        else
        {
            EXPECT_NE(first.wish, c.code);
            std::set<std::string> available;
            for (engine::Node* food : m_scene->foodPictures())
                available.insert(P004::itemCode(food));
            EXPECT_EQ(available.count(first.wish), 1u);
            // The file name uses the code without its first digit, so a food with code 103 would
            // show food03.png.
            EXPECT_EQ(pictureOf(shown), "game/p004_picnic/food/food" + first.wish.substr(1) + ".png");
        }
        // Bottles are scaled down to fit the bubble, and by different amounts: 0.3 for bottle 1
        // and 0.35 for bottle 4. Foods keep their full size.
        EXPECT_FLOAT_EQ(shown->getScaleX(), c.factor);
    }
}

// When the last copy of a food goes to someone else, a visitor still waiting for it could never be
// served. The wish has to change to something that is still on a plate.
TEST_F(P004Feast, AWaitingVisitorsFoodGivenToAnotherIsReplacedWithOneStillThere)
{
    P004::Config& waiting = visitor(2);
    engine::Node* wanted = nullptr;
    for (engine::Node* food : m_scene->foodPictures())
    {
        if (food->isVisible() && food->getTag() != 1)
            wanted = food;
    }
    ASSERT_NE(wanted, nullptr);
    // The food is eaten and freed later on.
    const std::string code = P004::itemCode(wanted);
    waiting.wish = code;
    // Only copies of that food would serve it; every one of them is given to seat 1 and gone.
    for (engine::Node* food : m_scene->foodPictures())
    {
        if (P004::itemCode(food) == waiting.wish && food != wanted)
        {
            // Hidden with tag 1 is the state of a food that has been given away, so these copies
            // no longer count as available.
            food->setVisible(false);
            food->setTag(1);
        }
    }
    // Seat 1 gets the same wish, so the food is what it asked for and is surely taken.
    visitor(1).wish = waiting.wish;
    drag(wanted, centreOf(visitor(1).impact));
    advance(120);
    EXPECT_TRUE(waiting.wishShown);
    // Compared with the saved code and not with the food node, which may be gone by now.
    EXPECT_NE(waiting.wish, code);
    bool isOnAPlate = false;
    for (engine::Node* food : m_scene->foodPictures())
        isOnAPlate |= food->isVisible() && food->getTag() != 1 && P004::itemCode(food) == waiting.wish;
    EXPECT_TRUE(isOnAPlate);
}

TEST_F(P004Feast, VerdictsDecideWhoTakesAFood)
{
    // Each row sets up the visitor's state and gives two results: whether the food is taken, and
    // whether the "full" sound plays. A visitor who is eating or whose bubble is closed turns food
    // away silently. One who has finished, or has just a juice left to wish for, turns it away
    // with the sound.
    const struct
    {
        const char* name;
        bool eating;
        bool wishShown;
        bool finished;
        bool emptyListJuiceWish;
        bool isTaken;
        bool isRefused;
    } cases[] = {
        {"eating", true, true, false, false, false, false},
        {"bubble closed", false, false, false, false, false, false},
        {"finished", false, true, true, false, false, true},
        {"last wish a juice", false, true, false, true, false, true},
        {"normal", false, true, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what earlier cases played, so a "full" sound heard below belongs to this drop.
        Common::sound.reset();
        P004::Config& receiver = visitor(1);
        receiver.eating = c.eating;
        receiver.wishShown = c.wishShown;
        receiver.finished = c.finished;
        const std::vector<std::string> saved = m_scene->wishListOf(1);
        const std::string savedWish = receiver.wish;
        if (c.emptyListJuiceWish)
        {
            // With the list empty and a juice in the bubble, no food wish is left, so any food is
            // refused although the visitor has not finished.
            m_scene->wishListOf(1).clear();
            receiver.wish = "201";
        }
        engine::Node* food = anyFood();
        ASSERT_NE(food, nullptr);
        drag(food, centreOf(receiver.impact));
        EXPECT_EQ(isTaken(food), c.isTaken);
        EXPECT_EQ(Common::sound.isPlaying(soundOf(1, "full")), c.isRefused);
        advance(20);
        if (!c.isTaken)
        {
            EXPECT_TRUE(food->isVisible());
            // A refused food must be home again within 20 frames, ready for the next case to pick
            // it up.
            EXPECT_EQ(food->getPosition(), VKBase::convertToVKBase(food)->getSavedPosition());
        }
        m_scene->wishListOf(1) = saved;
        receiver.wish = savedWish;
        receiver.finished = false;
        // After a real take the visitor is truly eating, so the flag is left to the scene. In the
        // other cases it was set by hand and has to be cleared by hand.
        if (!c.isTaken)
            receiver.eating = false;
    }
}

TEST_F(P004Feast, AVisitorWhoseFoodIsOnItsWayRefusesASecondOne)
{
    P004::Config& receiver = visitor(1);
    engine::Node* first = anyFood();
    drag(first, centreOf(receiver.impact));
    ASSERT_TRUE(isTaken(first));
    // The flag is set at the drop and not at the landing. This closes the gap in which a second
    // food could be accepted while the first is in the air.
    EXPECT_TRUE(receiver.eating);
    // As if its bubble had been reopened while the food flies.
    receiver.wishShown = true;
    engine::Node* second = anyFood();
    ASSERT_NE(second, first);
    drag(second, centreOf(receiver.impact));
    EXPECT_FALSE(isTaken(second));
    advance(300);
    EXPECT_FALSE(receiver.eating);
    EXPECT_TRUE(second->isVisible());
    // The visitor starts with four wishes, one in the bubble and three in the list. One meal moves
    // the next wish into the bubble and leaves two. A second accepted food would have left one.
    EXPECT_EQ(m_scene->wishListOf(1).size(), 2u);
}

// A screenshot can come while a finger holds something. The item must be back in its place for the
// picture, and the rest of that touch must then have no effect.
TEST_F(P004Feast, AHeldFoodOrBottleIsPutBackBeforeTheScreenshot)
{
    for (bool isBottle : {false, true})
    {
        SCOPED_TRACE(isBottle);
        engine::Node* item = isBottle ? m_scene->shownBottles().front() : anyFood();
        ASSERT_NE(item, nullptr);
        VKBase* base = VKBase::convertToVKBase(item);
        engine::Vec2 at = worldOf(item);
        // The touch is sent by hand because the finger has to stay down over the screenshot, while
        // a complete drag would end with a release.
        m_engine.touchBegan(0, at);
        advance(6);
        glide(at, at + engine::Vec2(0.0f, 150.0f));
        ASSERT_EQ(m_scene->getHeldItem(), item);
        // Something is attached to the item while it is held. It must be gone after the return, as
        // a later check confirms.
        ASSERT_NE(base->getUserRef(), nullptr);
        m_scene->onScreenSnapShotBefore();
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->getPosition(), base->getSavedPosition());
        EXPECT_FLOAT_EQ(item->getScale(), base->getSavedScale());
        EXPECT_EQ(base->getUserRef(), nullptr);
        EXPECT_EQ(m_scene->getHeldItem(), nullptr);
        EXPECT_EQ(m_scene->getHeldTouch(), nullptr);
        if (isBottle)
        {
            // A bottle also has a child that must be showing once it stands in its place again.
            EXPECT_TRUE(item->getChildByName("bottleS")->isVisible());
        }
        m_scene->onScreenSnapShotAfter();
        // The same finger moves on and lifts after the screenshot. Since the hold was dropped, the
        // item must not follow it.
        glide(at, at + engine::Vec2(100.0f, 0.0f));
        m_engine.touchEnded(0, at);
        advance(20);
        EXPECT_EQ(item->getPosition(), base->getSavedPosition());
        EXPECT_TRUE(item->isVisible());
    }
}

TEST_F(P004Feast, AJuiceIsPouredDrunkAndTheBottleComesHome)
{
    P004::Config& receiver = visitor(2);
    engine::Node* bottle = m_scene->shownBottles().back();
    // The visitor is made to wish for this very juice, so the bottle is sure to be accepted.
    receiver.wish = P004::itemCode(bottle);
    const std::string happy = soundOf(2, "happy");
    drag(bottle, centreOf(receiver.impact), true);
    ASSERT_TRUE(receiver.eating);
    engine::Node* holder = receiver.cup->getChildByName("cupT");
    bool sawWater = false, sawJuice = false;
    bool wasHappy = false;
    int freeAt = -1;
    for (int frame = 0; frame < 330 && freeAt < 0; ++frame)
    {
        advance(1);
        // The water and the two juice nodes exist for part of the sequence only, so they are
        // looked for in each frame and remembered. A check at the end would find them gone.
        sawWater |= holder->getChildByName("water") != nullptr;
        sawJuice |= holder->getChildByName("A") && holder->getChildByName("B") &&
            holder->getChildByName("A")->isVisible();
        wasHappy |= Common::sound.isPlaying(happy);
        if (!receiver.eating)
            freeAt = frame;
    }
    EXPECT_TRUE(sawWater);
    EXPECT_TRUE(sawJuice);
    EXPECT_TRUE(wasHappy);
    // About 4.4 s after the take: 0.2 s to the cup, 1.3 s tilt and pour, 1.4 s back home, 1 s drink.
    EXPECT_GT(freeAt, 200);
    EXPECT_LT(freeAt, 300);
    EXPECT_TRUE(bottle->isVisible());
    // The bottle has to be usable again, because two laid juices serve four visitors.
    EXPECT_TRUE(VKBase::convertToVKBase(bottle)->isEnabled());
    EXPECT_FLOAT_EQ(bottle->getScale(), VKBase::convertToVKBase(bottle)->getSavedScale());
    EXPECT_EQ(m_scene->wishListOf(2).size(), 2u);
}

TEST_F(P004Feast, TheLastWishShrinksThePlaceAndTheVisitorRefusesAfterwards)
{
    P004::Config& receiver = visitor(3);
    m_scene->wishListOf(3).clear();
    // Called directly in place of a whole meal. With nothing left in the list, it marks the
    // visitor as finished instead of showing another wish.
    m_scene->markEatStatus(3);
    EXPECT_TRUE(receiver.finished);
    advance(35);
    EXPECT_FLOAT_EQ(receiver.plate->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(receiver.cup->getScale(), 0.0f);
    // The other three visitors still have wishes, so one finished visitor must not end the game.
    EXPECT_EQ(m_scene->getFinishCalls(), 0);
    engine::Node* food = anyFood();
    drag(food, centreOf(receiver.impact));
    EXPECT_FALSE(isTaken(food));
    EXPECT_TRUE(Common::sound.isPlaying(soundOf(3, "full")));
}

TEST_F(P004Test, ABiteMakesTheTextureClearWhereTheMaskIs)
{
    // The check reads back drawn pixels, which needs a real graphics context.
    if (!useGL())
        GTEST_SKIP() << "no GL";
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::RenderTexture* texture = engine::RenderTexture::create(60, 60);
    ASSERT_NE(texture, nullptr);
    scene->addChild(texture);
    // The texture starts as solid opaque red, so any clear pixel afterwards was made by the bite.
    texture->beginWithClear(1.0f, 0.0f, 0.0f, 1.0f);
    texture->end();
    scene->eatFood(engine::Vec2(30.0f, 30.0f), texture);
    engine::Image* image = texture->createImage();
    ASSERT_NE(image, nullptr);
    // Rows run from the top; the bite is centred on (30, 30), the far texel is a corner.
    const uint8_t* bitten = image->getData() + (29 * 60 + 30) * 4;
    // A pixel takes 4 bytes and a row has 60 pixels, so row 1, column 1 starts at byte (60 + 1) *
    // 4 = 244. The fourth byte of a pixel is its alpha.
    const uint8_t* far = image->getData() + (1 * 60 + 1) * 4;
    EXPECT_EQ(bitten[3], 0);
    // Near the corner both colour and alpha are untouched, so the bite cuts out the shape of its
    // mask and not the whole texture.
    EXPECT_EQ(far[0], 255);
    EXPECT_EQ(far[3], 255);
}

TEST_F(P004Test, AFoodIsEatenInThreeOrFourBitesOfItsPicture)
{
    if (!useGL())
        GTEST_SKIP() << "no GL";
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    layThePicnic();
    ASSERT_EQ(scene->getGameStep(), P004::kStepEating);
    P004::Config& receiver = *scene->findVisitor(4);
    engine::Node* food = nullptr;
    for (engine::Node* each : scene->foodPictures())
    {
        if (each->isVisible() && each->getTag() != 1)
            food = each;
    }
    ASSERT_NE(food, nullptr);
    drag(food, centreOf(receiver.impact));
    engine::Node* eatNode = nullptr;
    int firstTag = 0;
    // The food flies to the plate first, so the node being eaten appears some frames later. The
    // loop stops as soon as it exists, to read its tag before the next bite.
    for (int frame = 0; frame < 200 && !eatNode; ++frame)
    {
        advance(1);
        eatNode = receiver.plate->getChildByName("eatNode");
    }
    ASSERT_NE(eatNode, nullptr);
    firstTag = eatNode->getTag();
    // One bite is taken at the landing.
    EXPECT_TRUE(firstTag == 12 || firstTag == 23) << firstTag;
    EXPECT_FALSE(food->isVisible());
    // Both nodes are freed in the course of the meal. Weak pointers turn null then, while the
    // plain ones must not be used any more.
    engine::WeakPtr<engine::Node> weakEat(eatNode);
    engine::WeakPtr<engine::Node> weakFood(food);
    advance(150);
    EXPECT_EQ(weakEat.get(), nullptr);
    EXPECT_EQ(weakFood.get(), nullptr);
    EXPECT_FALSE(receiver.eating);
}

TEST_F(P004Test, ButterfliesFlyAlongTheirPathAndTurnWithIt)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* flier = engine::Node::create();
    scene->addChild(flier);
    flier->setPosition(engine::Vec2(300.0f, 0.0f));
    flier->setScale(0.25f);
    // Right, straight up, then left; the path is shifted to start at the node.
    const std::vector<engine::Vec2> path = {{100, 0}, {300, 0}, {300, 100}, {200, 100}};
    // The path is 200 + 100 + 100 = 400 long, which takes 2 s at a speed of 200. It starts at x
    // 100 and the node stands at 300, so all its points move 200 to the right.
    const float seconds = P004::playButterFlyMoveAni(flier, path, 200.0f);
    EXPECT_FLOAT_EQ(seconds, 2.0f);
    engine::WeakPtr<engine::Node> weak(flier);
    // The frames add up, so the checks fall at 1, 1.5 and 2 s, at the ends of the three sections.
    // Flying right gives a negative x scale, the vertical section keeps it, and flying left makes
    // it positive.
    const struct
    {
        int frames;
        float x;
        float y;
        float scaleX;
    } checks[] = {{60, 500, 0, -0.25f}, {30, 500, 100, -0.25f}, {30, 400, 100, 0.25f}};
    for (const auto& c : checks)
    {
        advance(c.frames);
        ASSERT_NE(weak.get(), nullptr);
        // Each turn step takes its own frame.
        EXPECT_NEAR(flier->getPositionX(), c.x, 7.0f);
        // At 200 a second a frame covers about 3.3 units, so a tolerance of 7 allows for about two
        // frames of delay.
        EXPECT_NEAR(flier->getPositionY(), c.y, 7.0f);
        EXPECT_FLOAT_EQ(flier->getScaleX(), c.scaleX);
    }
    advance(2);
    // The flier removes itself at the end of its path, so a caller must not hold on to it.
    EXPECT_EQ(weak.get(), nullptr);

    // With no point or a single one there is no section to fly. The time is then 0 and the node
    // stays in the scene.
    for (size_t count : {0u, 1u})
    {
        engine::Node* still = engine::Node::create();
        scene->addChild(still);
        std::vector<engine::Vec2> shortPath(count, engine::Vec2(10.0f, 10.0f));
        EXPECT_EQ(P004::playButterFlyMoveAni(still, shortPath, 200.0f), 0.0f);
        advance(2);
        EXPECT_EQ(still->getParent(), scene);
    }
}

TEST_F(P004Test, AButterflyComesEveryTenSecondsFromTheBottomEdge)
{
    P004* scene = show();
    ASSERT_NE(scene, nullptr);
    // Butterflies are recognised as skeleton animations on their own z-order, directly under the
    // scene. The list is built anew on each call because they come and go.
    auto butterflies = [scene]() {
        std::vector<VKSkeletonAnimation*> found;
        for (engine::Node* node : scene->getChildren())
        {
            auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(node);
            if (skeleton && node->getLocalZOrder() == P004::kButterflyZOrder)
                found.push_back(skeleton);
        }
        return found;
    };
    // show() ran 40 frames of the first 10 s.
    advance(555);
    // With the 40 frames already run this is frame 595, just short of the 600 that make 10 s. Ten
    // more frames take it past.
    EXPECT_TRUE(butterflies().empty());
    advance(10);
    ASSERT_EQ(butterflies().size(), 1u);
    EXPECT_NEAR(butterflies().front()->getPositionY(), 0.0f, 20.0f);
    // The sign depends on which way the path leads, so only the size is compared.
    EXPECT_FLOAT_EQ(std::fabs(butterflies().front()->getScaleX()), 0.25f);
    advance(600);
    EXPECT_GE(butterflies().size(), 1u);
    // A second butterfly has come by now. The first may or may not have finished its path, so one
    // or two are both right.
    EXPECT_LE(butterflies().size(), 2u);
}

TEST_F(P004Test, NoPathOfTwoPointsMeansNoButterflies)
{
    for (const char* fixture : {"nopaths", "onepoint"})
    {
        SCOPED_TRACE(fixture);
        engine::FileUtils::getInstance().addSearchPath(
            std::string(VELLI_TEST_DATA) + "/game/minigames/picnic/data/" + fixture + "/", true);
        // The log is emptied for each data set, so the count below belongs to this scene alone.
        m_engine.clearLog();
        P004* scene = show();
        ASSERT_NE(scene, nullptr);
        const size_t children = scene->getChildren().size();
        // 1300 frames are more than 21 s, time enough for two butterflies. The message must still
        // appear once and not at each interval.
        advance(1300);
        EXPECT_EQ(scene->getChildren().size(), children);
        EXPECT_EQ(m_engine.countLogLines("no butterfly path"), 1);
        // Without this reset the next data set and later tests would still look for their files in
        // this folder.
        engine::FileUtils::getInstance().setSearchPaths({});
    }
}

TEST_F(P004Test, RandomServingAlwaysFinishesOnce)
{
    for (uint32_t value : {3u, 11u, 27u, 40u})
    {
        SCOPED_TRACE(value);
        minigametest::seedAll(value);
        P004* scene = show();
        ASSERT_NE(scene, nullptr);
        layThePicnic();
        ASSERT_EQ(scene->getGameStep(), P004::kStepEating);
        // The choices come from a generator of their own with a fixed seed, so a failing run can
        // be repeated from the traced value.
        std::mt19937 choose(value);
        auto allFinished = [scene]() {
            for (const P004::Config& visitor : scene->getVisitors())
            {
                if (!visitor.finished)
                    return false;
            }
            return true;
        };
        // Right items, wrong ones, juice for food and food for juice, and drops on busy visitors.
        for (int drop = 0; drop < 200 && !allFinished(); ++drop)
        {
            std::vector<engine::Node*> items;
            for (engine::Node* food : scene->foodPictures())
            {
                if (food->isVisible() && food->getTag() != 1)
                    items.push_back(food);
            }
            for (engine::Node* bottle : scene->shownBottles())
            {
                // A bottle that is pouring or on its way home is disabled and cannot be picked up,
                // so it is left out.
                if (VKBase::convertToVKBase(bottle)->isEnabled())
                    items.push_back(bottle);
            }
            const int seat = static_cast<int>(choose() % 4) + 1;
            const P004::Config& visitor = *scene->findVisitor(seat);
            // About two times in three the visitor is offered what it asks for. Otherwise, or when
            // that item is not to be had, a random one is used, which brings in the wrong offers.
            engine::Node* item = choose() % 3 ? itemFor(visitor) : nullptr;
            if (!item && !items.empty())
                item = items[choose() % items.size()];
            if (!item)
            {
                // With nothing to pick up at the moment, a second is allowed to pass so that a
                // busy bottle can return.
                advance(60);
                continue;
            }
            drag(item, centreOf(visitor.impact), P004::findFoodTypeByName(item) == 2);
            // The pause is between 30 and 329 frames. Short ones are over before a meal is, so the
            // next drop can hit a visitor who is still eating.
            advance(static_cast<int>(30 + choose() % 300));
        }
        advance(330);
        EXPECT_TRUE(allFinished());
        // The four visitors finish at different times, but the end of the game must be reported a
        // single time.
        EXPECT_EQ(scene->getFinishCalls(), 1);
    }
}

TEST_F(P004Feast, FewerFoodsOrBottlesGiveShorterListsFromWhatIsThere)
{
    std::vector<engine::Node*> foods = m_scene->foodPictures();
    // Leaves two foods on the plates for four visitors, so at least two of them can get no food
    // wish at all.
    for (size_t k = 2; k < foods.size(); ++k)
        foods[k]->setVisible(false);
    m_scene->shownBottles().back()->setVisible(false);
    // Read after the other bottle is hidden, so this is the one juice left to wish for.
    const std::string juice = P004::itemCode(m_scene->shownBottles().front());
    m_scene->buildIdeaFoodList();
    int foodWishes = 0;
    for (int seat = 1; seat <= 4; ++seat)
    {
        const std::vector<std::string>& list = m_scene->getWishLists().at(std::to_string(seat));
        ASSERT_FALSE(list.empty());
        // Unlike a food, a bottle can serve more than one visitor, so the single juice appears
        // once in each list.
        EXPECT_EQ(std::count(list.begin(), list.end(), juice), 1) << seat;
        foodWishes += static_cast<int>(list.size()) - 1;
    }
    // The juice is taken off each list's length, which leaves the food wishes. They add up to the
    // two foods that are there, so no food is promised twice.
    EXPECT_EQ(foodWishes, 2);
}
