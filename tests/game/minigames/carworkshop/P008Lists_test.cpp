/*
 * Plays the car workshop scene on a virtual clock and checks how its item lists open, scroll,
 * carry items and apply them to the car. Each test writes its car store first, because the scene
 * is shown inside goToStep or show, and then sends touches or calls the scene directly. Results
 * are read back from the scene's game data, its nodes, the recorded analytics actions or, with a
 * GL view, the drawn texels. Many waits are chosen to fall just before or just after a timed
 * change, so altering one can make a check pass or fail for the wrong reason.
 */
#include "game/minigames/carworkshop/P008.h"

#include "P008TestSupport.h"

#include "game/mainmap/ZRCarData.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/testing/TestGL.h"
#include "game/minigames/carworkshop/ZRP008Logical.h"
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"

namespace
{

using p008_test::P008Test;
using p008_test::store;

struct OpenCase
{
    const char* label;
    int level;
    // Text rather than a number, because it goes into the store file as written.
    const char* storedLevel;
    int opened;
    // First place that shows its "new" mark; a value above 6 means that no place does.
    int firstNew;
};

class P008OpenTest : public P008Test, public ::testing::WithParamInterface<OpenCase>
{
};

// Wheels: "3,4,5,6,6" open at levels 1 to 5; places above the stored level's count are new.
TEST_P(P008OpenTest, LevelOpensItemsAndMarksTheNewOnes)
{
    const OpenCase& c = GetParam();
    // The fixture has already set level 1, so this has to replace it before goToStep shows the
    // scene.
    store().setIntegerForKey("gameLevel", c.level);
    writeStore({{"playerLevel", c.storedLevel}});
    goToStep(3);
    ASSERT_EQ(m_scene->getDisplayNodes().size(), static_cast<size_t>(c.opened));
    ASSERT_EQ(list()->getItemCount(), c.opened);
    // Six is the largest count in the wheel levels, so the loop also visits places that must be
    // absent. With level 2 over stored level 1, places 1 to 3 are old, 4 is new, and 5 and 6 have
    // no node.
    for (int place = 1; place <= 6; ++place)
    {
        SCOPED_TRACE(place);
        engine::Node* item = list()->getChildByName("item" + std::to_string(place));
        if (place > c.opened)
        {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getChildByName("new")->isVisible(), place >= c.firstNew);
    }
    // The items after a removed one still work: the last one is tapped onto the front pair.
    tapItem(c.opened);
    EXPECT_EQ(data()->getCurSelectFrontWheelId(), c.opened);
}

// Stored level 1 had opened 3 wheels, so level 2 with 4 makes place 4 the first new one. Stored
// level 0 had opened none, so all three are new from place 1.
INSTANTIATE_TEST_SUITE_P(Levels, P008OpenTest,
                         ::testing::Values(OpenCase{"level1_stored1", 1, "1", 3, 99},
                                           OpenCase{"level2_stored1", 2, "1", 4, 4},
                                           OpenCase{"level1_stored0", 1, "0", 3, 1}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

TEST_F(P008Test, NextAppearsOnceTheListHasScrolledInAndCountsOncePerHalfSecond)
{
    writeStore({});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    ZRCarDeco* car = m_scene->getCars()->getCarByID(1);
    m_engine.tap(centreOf(car->getCar()));
    // Stepping one frame at a time stops on the frame where the step changes, so the waits below
    // are measured from there. goToStep would already have waited past the moment under test.
    for (int i = 0; i < 200 && data()->getGameStep() != 2; ++i)
        m_engine.step();
    ASSERT_EQ(data()->getGameStep(), 2);
    m_engine.stepSeconds(0.95f);
    // Hidden or disabled is enough here, since either one keeps the button from being used.
    EXPECT_FALSE(m_scene->getNextButton()->isVisible() && m_scene->getNextButton()->isEnabled());
    m_engine.stepSeconds(0.2f);
    EXPECT_TRUE(m_scene->getNextButton()->isVisible());

    m_engine.stepSeconds(0.5f);
    // No time passes between the two calls, so the second falls inside the half second and the
    // step goes from 2 to 3, not 4.
    m_scene->onNextButtonClick(nullptr, nullptr);
    m_scene->onNextButtonClick(nullptr, nullptr);
    EXPECT_EQ(data()->getGameStep(), 3);
    // Out 1/3 s + 0.2 s, in 1/3 s: the voice changes, then the list scrolls in for 0.5 s.
    m_engine.stepSeconds(0.95f);
    EXPECT_TRUE(Common::sound.isPlaying("P008:vo_03"));
    EXPECT_FALSE(Common::sound.isPlaying("P008:vo_02"));
    // The two waits add up to 1.45 s, just past the 0.87 s change of lists plus the 0.5 s scroll.
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(m_scene->getNextButton()->isVisible());
}

TEST_F(P008Test, NextWithoutAColourKeepsTheStoredOne)
{
    // The last field is the colour. It differs from the sample store's 1, so a reset to the
    // default would show.
    writeStore({{"carInfo1", "1,300,200,30,4"}});
    goToStep(6);
    ZRCarData saved;
    EXPECT_EQ(saved.getCarColorByCarId(1), 4);
}

class P008PanelTest : public P008Test, public ::testing::WithParamInterface<engine::Size>
{
protected:
    // The frame goes to the base constructor because the resolution policy is chosen there, before
    // a scene exists.
    P008PanelTest() : P008Test(GetParam()) {}
};

// 4:3 (the visible area starts 169.5 in), 16:9 and a wide 19.5:9 frame.
TEST_P(P008PanelTest, PanelSitsInsideTheVisibleAreaAfterEachScrollIn)
{
    writeStore({});
    goToStep(2);
    // The scene base's design area is what the window shows of the layout.
    const engine::Rect visible = m_scene->getDesignRect();
    for (int step = 2; step <= 5; ++step)
    {
        SCOPED_TRACE(step);
        // The current list is asked for again on each pass, since Next moves the scene on to
        // another step.
        engine::Node* panel = list()->getParent();
        const engine::Vec2 low = panel->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 high =
            panel->convertToWorldSpace(engine::Vec2(panel->getContentSize().width, panel->getContentSize().height));
        EXPECT_GE(low.x, visible.getMinX() - 0.5f);
        EXPECT_LE(high.x, visible.getMaxX() + 0.5f);
        auto* holder = VKBase::convertToVKBase(node("ZRScrollLayer"));
        // Being back at the saved position shows that the scroll-in ended exactly at rest, not
        // merely near it.
        EXPECT_EQ(node("ZRScrollLayer")->getPosition(), holder->getSavedPosition());
        if (step < 5)
        {
            // Lets the half second between accepted Next presses run out, or the step would not
            // advance.
            m_engine.stepSeconds(0.6f);
            pressNext();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, P008PanelTest,
                         ::testing::Values(engine::Size(1024, 768), engine::Size(1920, 1080), engine::Size(2340, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST_F(P008Test, VerticalDragScrollsLeftwardDragPicksUpAndReleaseFliesBack)
{
    writeStore({});
    goToStep(2);
    VKScrollLayer* scroll = list();
    VKSprite* item = display(4);
    ASSERT_NE(item, nullptr);
    bringIntoView(4);

    // Up along the list: it scrolls and nothing is picked up.
    const float listY = scroll->getPositionY();
    engine::Vec2 at = worldOf(item);
    // Five steps of 8 move the finger 40 up, mostly along the list, which must not count as a
    // pick-up.
    at = pressAndMove(at, engine::Vec2(0.0f, 8.0f), 5);
    EXPECT_FALSE(scroll->isScrollPaused());
    EXPECT_NE(scroll->getPositionY(), listY);
    m_engine.touchEnded(1, at);
    m_engine.stepSeconds(0.8f);

    // Left out of the list: carried, the list paused, the copy shown.
    bringIntoView(4);
    auto* record = dynamic_cast<ZRP008ObjectCfg::carItemColorInfo*>(item->getUserRef());
    ASSERT_NE(record, nullptr);
    // Read after the scrolling has settled, so that it is the place the item has to fly back to.
    const engine::Vec2 rest = item->getPosition();
    at = worldOf(item);
    // Three steps of 4 carry the finger 12 to the left, and the item is picked up at the third.
    at = pressAndMove(at, engine::Vec2(-4.0f, 0.0f), 3);
    EXPECT_TRUE(scroll->isScrollPaused());
    EXPECT_EQ(record->getFloatingCopy()->getOpacity(), 255);
    at = engine::Vec2(900.0f, 600.0f);
    m_engine.touchMoved(1, at);
    m_engine.step();
    m_engine.touchEnded(1, at);
    // The flight takes 0.2 s and the list resumes 0.1 s later, so 0.35 s covers both.
    m_engine.stepSeconds(0.35f);
    EXPECT_NEAR(item->getPosition().distance(rest), 0.0f, 0.5f);
    EXPECT_EQ(record->getFloatingCopy()->getOpacity(), 0);
    EXPECT_FALSE(scroll->isScrollPaused());
    EXPECT_EQ(data()->geSelectCarColor(), 1);
}

TEST_F(P008Test, SecondPickUpWithinHalfASecondIsCancelled)
{
    writeStore({});
    goToStep(2);
    bringIntoView(3);
    VKScrollLayer* scroll = list();
    auto* record = dynamic_cast<ZRP008ObjectCfg::carItemColorInfo*>(display(3)->getUserRef());
    ASSERT_NE(record, nullptr);
    // Answers whether the item was carried at the third leftward step.
    auto pickUp = [&]() {
        engine::Vec2 at = worldOf(display(3));
        at = pressAndMove(at, engine::Vec2(-4.0f, 0.0f), 3);
        const bool carried = record->getFloatingCopy()->getOpacity() == 255;
        m_engine.touchEnded(1, at);
        return carried;
    };
    EXPECT_TRUE(pickUp());
    // Back at rest (0.2 s flight, 0.1 s resume) and still within the half second of the first pick-up.
    m_engine.stepSeconds(0.37f);
    ASSERT_FALSE(scroll->isScrollPaused());
    EXPECT_FALSE(pickUp());
    // Takes the time since the first pick-up well past half a second, so the next attempt has to
    // work.
    m_engine.stepSeconds(0.6f);
    EXPECT_FALSE(scroll->isScrollPaused());
    EXPECT_TRUE(pickUp());
}

TEST_F(P008Test, TappingTheSelectedColourDoesNothing)
{
    writeStore({});
    goToStep(2);
    ZRCarDeco* car = m_scene->getSelectedCar();
    const std::string before = car->getCar()->getSpriteFileName();
    // Compared after the tap's wait, an equal count shows that the tap left no extra node in the
    // layout.
    const size_t children = m_scene->getSceneLayout()->getChildrenCount();
    tapItem(1);
    EXPECT_EQ(car->getCar()->getSpriteFileName(), before);
    EXPECT_EQ(m_scene->getSceneLayout()->getChildrenCount(), children);
    EXPECT_EQ(data()->geSelectCarColor(), 1);
}

TEST_F(P008Test, WheelTapsGoFrontBackFrontAndADropCountsAtTheLanding)
{
    writeStore({});
    goToStep(3);
    // The three taps go to the front, the back and the front again, so wheel 3 replaces wheel 1
    // while wheel 2 stays at the back.
    tapItem(1);
    tapItem(2);
    tapItem(3);
    EXPECT_EQ(data()->getCurSelectFrontWheelId(), 3);
    EXPECT_EQ(data()->getCurSelectBackWheelId(), 2);
    ZRCarDeco* car = m_scene->getSelectedCar();
    EXPECT_EQ(car->getBackWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel2.png");
    EXPECT_EQ(car->getBackBackWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel2.png");
    EXPECT_FALSE(car->getFrontWheel()->getChildByName("hint")->isVisible());

    bringIntoView(1);
    // With no wait after the release the wheel is still on its way, so the old id must hold until
    // the landing.
    dragItem(worldOf(display(1)), worldOf(car->getBackWheel()), 0.0f);
    EXPECT_EQ(data()->getCurSelectBackWheelId(), 2);
    m_engine.stepSeconds(0.7f);
    EXPECT_EQ(data()->getCurSelectBackWheelId(), 1);
}

TEST_F(P008Test, HandHintStartsFromAnItemInsideThePanel)
{
    writeStore({});
    goToStep(2);
    VKSprite* hand = m_scene->getHand();
    ASSERT_NE(hand, nullptr);
    // It waits 3 s after the list has scrolled in, then fades in where it starts.
    for (int frame = 0; frame < 300 && hand->getOpacity() == 0; ++frame)
        m_engine.step();
    EXPECT_GT(hand->getOpacity(), 0);
    const engine::Rect panel = ZRP008Logical::worldRect(list()->getParent());
    EXPECT_TRUE(panel.containsPoint(worldOf(hand)));
}

class P008WideTest : public P008Test
{
protected:
    P008WideTest() : P008Test(engine::Size(2340, 1080)) {}
};

TEST_F(P008WideTest, HandHintNeverShowsOnAWideScreen)
{
    writeStore({});
    ASSERT_TRUE(Common::isWideScreenDevice());
    goToStep(2);
    // Longer than the 3 s after which the hand would appear on a narrower screen.
    m_engine.stepSeconds(5.0f);
    VKSprite* hand = m_scene->getHand();
    EXPECT_TRUE(!hand || hand->getOpacity() == 0);
}

TEST_F(P008Test, BackSendsTheStep)
{
    writeStore({});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    m_scene->onBackClick();
    EXPECT_EQ(countAnalytics("p008back,step1"), 1);
}

TEST_F(P008Test, BackInTheDecorationsSendsStepFiveAndNothingAtTheFinish)
{
    writeStore({});
    goToStep(5);
    m_scene->onBackClick();
    EXPECT_EQ(countAnalytics("p008back,step5"), 1);
    m_engine.stepSeconds(0.6f);
    m_scene->gameStep(6);
    data()->setGameStep(ZRP008EnumClass::GameStepOver);
    m_engine.stepSeconds(0.6f);
    m_scene->onBackClick();
    // The search text leaves out the step, so a second back action with any step number would
    // raise the count to 2.
    EXPECT_EQ(countAnalytics("p008back"), 1);
}

} // namespace

namespace
{

// RGBA of the car's sticker picture at a point of the body picture (y up).
std::vector<int> stickerTexel(ZRCarDeco* car, int x, int y)
{
    engine::RenderTexture* picture = nullptr;
    // If the layer holds several render textures, the last one is used.
    for (engine::Node* child : car->getCarBodyLayer()->getChildren())
    {
        if (auto* texture = dynamic_cast<engine::RenderTexture*>(child))
            picture = texture;
    }
    if (!picture)
        return {};
    // Runs the queued drawing first, so that the image read back holds the current picture.
    engine::Director::getInstance()->getRenderer()->render();
    engine::Image* image = picture->createImage();
    if (!image)
        return {};
    // Image rows run from the top while y runs up: in a picture 24 high, y 12 is row 11. The point
    // has to lie inside the picture.
    const size_t row = static_cast<size_t>(image->getHeight() - 1 - y);
    const uint8_t* texel = image->getData() + (row * image->getWidth() + x) * 4;
    return {texel[0], texel[1], texel[2], texel[3]};
}

TEST_F(P008Test, ColourChangeRedrawsTheBodyAndKeepsTheStickers)
{
    // Made before the scene is shown, so that the car's pictures are really drawn; without a GL
    // context the test is skipped.
    m_view = engine::GLView::createHeadless(engine::Size(1363, 768));
    if (!m_view)
        VELLI_SKIP_WITHOUT_GL();
    writeStore({});
    goToStep(2);
    ZRCarDeco* car = m_scene->getSelectedCar();
    // A stored sticker covers (12, 12); (40, 12) is bare body.
    const std::vector<int> stickerBefore = stickerTexel(car, 12, 12);
    const std::vector<int> bodyBefore = stickerTexel(car, 40, 12);
    // An empty result means that no picture could be read, and two empty results would otherwise
    // compare as equal.
    ASSERT_EQ(stickerBefore.size(), 4u);
    EXPECT_NE(stickerBefore, bodyBefore);
    tapItem(3);
    EXPECT_EQ(stickerTexel(car, 12, 12), stickerBefore);
    EXPECT_NE(stickerTexel(car, 40, 12), bodyBefore);
}

} // namespace
