/*
 * Drives horizontal and vertical scroll trays in a test engine, by simulated touches or direct
 * calls, and checks paging, settling, item changes, selection, clicks and backgrounds. Most tests
 * build a tray, act on it and step frames until the stop callback has raised a shared counter. A
 * horizontal tray scrolls from 0 to negative x, a vertical one from 0 to positive y, so expected
 * values differ in sign between the axes. Cases in one test share the scene and the page-change
 * list, so loops take their tray out at the end and clear the list where they need it empty.
 */
#include "framework/scroll/VKScrollLayer.h"

#include "framework/scroll/VKHScrollLayer.h"
#include "framework/scroll/VKScrollItem.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/scroll/VKTrackBar.h"
#include "framework/scroll/VKVScrollLayer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/framework/VKTestNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace
{

const std::string kDot = std::string(VELLI_TEST_DATA) + "/framework/data/trackbar/dot.png";
const std::string kSelectedDot = std::string(VELLI_TEST_DATA) + "/framework/data/trackbar/dot_on.png";

class VKScrollLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This static outlives a test, so it is put back before each one. A touch id left by an
        // earlier test would otherwise carry over.
        VKBase::globalMovingTouchId = -1;
        scene = engine::Scene::create();
        engine.runScene(scene);
    }
    void TearDown() override
    {
        // The order matters: the children leave the scene, a frame lets the autorelease pool drop
        // them, and only then are the textures they used removed.
        scene->removeAllChildren();
        engine.step();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // A tray of framework nodes (anchor (0, 0)) with these lengths along the axis and 100 across, built from the
    // list in a window of that length starting at the origin, and put on the stage.
    VKScrollLayer* tray(bool horizontal, const std::vector<float>& lengths, float window, float itemSpace = 0.0f,
        bool clickable = false)
    {
        // The casts give both branches the same type, which the conditional operator needs for two
        // different subclasses.
        VKScrollLayer* layer = horizontal ? static_cast<VKScrollLayer*>(VKHScrollLayer::create())
                                          : static_cast<VKScrollLayer*>(VKVScrollLayer::create());
        std::vector<VKScrollItem*> items;
        for (float length : lengths)
        {
            const Size size = horizontal ? Size(length, 100.0f) : Size(100.0f, length);
            VKTestNode* node = VKTestNode::create(size);
            items.push_back(VKScrollItem::create(node, size.width, size.height));
        }
        const Rect window_ = horizontal ? Rect(0, 0, window, 100) : Rect(0, 0, 100, window);
        layer->initWithItems(items, window_, nullptr, false, 255, engine::Color3B::WHITE, clickable, false, false,
            itemSpace, 0.0f);
        // Both callbacks capture the test object, so the tray must not outlive it. TearDown takes
        // it off the scene.
        layer->setOnScrollStoped([this](VKScrollLayer*) { ++stoppedCount; });
        layer->setOnPageChange([this](engine::Node*, int page, int previous) {
            pageChanges.push_back({page, previous});
        });
        scene->addChild(layer);
        // Zeroed only after the tray has joined the scene, so a stop reported while entering is
        // not counted. pageChanges is left alone, which lets callers check that entering changed
        // no page.
        stoppedCount = 0;
        return layer;
    }

    // Steps frames until the scroll-stopped callback has run again; answers the frames taken (-1 after 2 s).
    int framesUntilStopped(VKScrollLayer* layer, float* extreme = nullptr)
    {
        // Only stops after this call count. If the tray has already stopped, the loop runs through
        // its 120 frames and answers -1, so call this while a move is under way.
        const int before = stoppedCount;
        for (int frame = 1; frame <= 120; ++frame)
        {
            engine.step();
            const float position = layer->isHScrollbox() ? layer->getPositionX() : layer->getPositionY();
            // Compares sizes but keeps the sign, starting from the caller's value. A tray that
            // goes from -650 to -750 and back to -700 leaves -750 here.
            if (extreme && std::fabs(position) > std::fabs(*extreme))
                *extreme = position;
            if (stoppedCount > before)
                return frame;
        }
        return -1;
    }

    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
    int stoppedCount = 0;
    // Each pair is the new page followed by the page before it, in the order reported.
    std::vector<std::pair<int, int>> pageChanges;
};

TEST_F(VKScrollLayerTest, PageCountIgnoresARemainderOfUpToFivePercent)
{
    struct Case
    {
        const char* label;
        std::vector<float> lengths;
        float window;
        // Content length over window length, with a remainder of at most 5% dropped and a larger
        // one counted as a page: 204 / 100 = 2.04 gives 2, 206 / 100 = 2.06 gives 3. A zero window
        // cannot be divided by and counts as one page. Only a tray without items has none.
        float expectedPages;
    };
    const Case cases[] = {
        {"2.04 windows", {100, 104}, 100, 2},
        {"2.06 windows", {100, 106}, 100, 3},
        {"exactly 2 windows", {100, 100}, 100, 2},
        {"less than a window", {30}, 100, 1},
        {"zero window", {100, 100}, 0, 1},
        {"no items", {}, 100, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(true, c.lengths, c.window);
        EXPECT_FLOAT_EQ(layer->getPageCount(), c.expectedPages);
        EXPECT_FLOAT_EQ(layer->getPositionX(), 0.0f) << "entering shows page 0 without a NaN";
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), 0.0f);
        // The list is not cleared between cases, so this covers every tray built so far.
        EXPECT_TRUE(pageChanges.empty());
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, ShortOrZeroLengthItemsStillMakeOnePage)
{
    struct Case
    {
        const char* label;
        std::vector<float> lengths;
    };
    // A window of 100: up to 5 points of content rounds down to no whole page.
    const Case cases[] = {
        {"5% of the window", {5}},
        {"just over 5%", {6}},
        {"4% of the window", {4}},
        {"zero-length items", {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        pageChanges.clear();
        VKScrollLayer* layer = tray(true, c.lengths, 100);
        // 4 / 100 rounds down to 0 pages, but a tray that has items is raised to 1. This separates
        // it from the empty tray, which stays at 0.
        EXPECT_FLOAT_EQ(layer->getPageCount(), 1.0f);
        EXPECT_TRUE(pageChanges.empty()) << "entering stays on page 0";
        layer->setPaging(true);
        // With a count of 0 the last page would be -1, so asking for page 0 with paging on shows
        // whether the minimum of one page holds here too.
        layer->showPage(0.0f, false, false);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), 0.0f);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, InsertingIntoAnEmptyTrayCountsItsPages)
{
    struct Case
    {
        const char* label;
        bool append;
    };
    const Case cases[] = {
        {"addItem", true},
        {"insertItem", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(true, {}, 100);
        EXPECT_FLOAT_EQ(layer->getPageCount(), 0.0f);
        for (int i = 0; i < 3; ++i)
        {
            auto* item = VKScrollItem::create(VKTestNode::create(Size(100, 100)), 100, 100);
            if (c.append)
                layer->addItem(item, 0.1f, nullptr, 0.0f);
            else
                layer->insertItem(0, item, 0.1f, nullptr, 0.0f);
            // Checked inside the loop, with no frame run since the insertion. The count may not
            // wait for the timer that adds the content.
            EXPECT_GE(layer->getPageCount(), 1.0f) << "a tray with items has a page before the content joins";
        }
        // Longer than the 0.1 s each insertion takes, so all three items have joined before the
        // width is read: 3 * 100 = 300.
        engine.stepSeconds(0.2f);
        EXPECT_FLOAT_EQ(layer->getContentWidth(), 300.0f);
        EXPECT_FLOAT_EQ(layer->getPageCount(), 3.0f);
        layer->setPaging(true);
        layer->showPage(2.0f, false, false);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), 2.0f);
        // Page 2 starts two windows in: 2 * 100 = 200, negative on the horizontal axis.
        EXPECT_FLOAT_EQ(layer->getPositionX(), -200.0f);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, SelectedItemShowsTheTrayEffectValues)
{
    struct Case
    {
        const char* label;
        unsigned char effectOpacity;
        engine::Color3B effectColor;
    };
    const Case cases[] = {
        {"no press effect", 255, engine::Color3B::WHITE},
        {"own effect values", 100, engine::Color3B(200, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKHScrollLayer* layer = VKHScrollLayer::create();
        std::vector<VKScrollItem*> items;
        for (int i = 0; i < 2; ++i)
            items.push_back(VKScrollItem::create(VKTestNode::create(Size(100, 100)), 100, 100));
        // The tray helper fixes the effect at opacity 255 and white, so this test builds its own
        // tray to pass other values.
        layer->initWithItems(items, Rect(0, 0, 300, 100), nullptr, false, c.effectOpacity, c.effectColor, true,
            false, false, 0.0f, 0.0f);
        scene->addChild(layer);
        layer->setSelectedItem(1);
        engine::Node* selected = layer->getItem(1)->getContentNode();
        EXPECT_EQ(selected->getOpacity(), c.effectOpacity);
        EXPECT_TRUE(selected->getColor() == c.effectColor);
        // Choosing another item is what deselects item 1. It must then get back full opacity and
        // white, or the effect would stay on an item that is no longer selected.
        layer->setSelectedItem(0);
        EXPECT_EQ(selected->getOpacity(), 255);
        EXPECT_TRUE(selected->getColor() == engine::Color3B::WHITE);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, SubNodeSlotsReachHalfwayToTheNeighbours)
{
    struct Case
    {
        const char* label;
        bool horizontal;
        Size layerSize;
        std::vector<Rect> children;
        int plainIndex; // the child at this index is a plain engine node

        // A slot ends midway in the gap to the next child, and a plain node counts as a neighbour
        // though it gets no item. Horizontally the edges are (50 + 80) / 2 = 65, (130 + 150) / 2 =
        // 140 and (170 + 200) / 2 = 185, so the framework children get 0..65, 65..140 and
        // 185..250. Vertically, from the top at 400, the edges are 300 and 125, which gives 100,
        // 175 and 125.
        std::vector<float> expectedLengths;
        // The horizontal content ends at the last child's edge, 250, and not at the layer's 400.
        // It includes the 45 points around the plain node, which belong to no item.
        float expectedContent;
    };
    const Case cases[] = {
        // Framework children over x 0..50, 80..130, 200..250 and a plain one over 150..170 in between.
        {"horizontal", true, Size(400, 100), {Rect(0, 0, 50, 50), Rect(80, 0, 50, 50), Rect(150, 0, 20, 20),
            Rect(200, 0, 50, 50)}, 2, {65, 75, 65}, 250},
        // Over y 350..400, 200..250 and 0..50, the top one first.
        {"vertical", false, Size(100, 400), {Rect(0, 0, 50, 50), Rect(0, 350, 50, 50), Rect(0, 200, 50, 50)}, -1,
            {100, 175, 125}, 400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = c.horizontal ? static_cast<VKScrollLayer*>(VKHScrollLayer::create())
                                            : static_cast<VKScrollLayer*>(VKVScrollLayer::create());
        // The size has to be set before initWithSubNodes, which takes the scroll window from it.
        layer->setContentSize(c.layerSize);
        std::vector<engine::Node*> nodes;
        for (size_t i = 0; i < c.children.size(); ++i)
        {
            engine::Node* node = static_cast<int>(i) == c.plainIndex ? engine::Node::create()
                                                                     : VKTestNode::create(c.children[i].size);
            node->setContentSize(c.children[i].size);
            node->setPosition(c.children[i].origin);
            layer->addChild(node);
            nodes.push_back(node);
        }
        layer->initWithSubNodes(false);
        ASSERT_EQ(layer->getItemCount(), static_cast<int>(c.expectedLengths.size()));
        for (int i = 0; i < layer->getItemCount(); ++i)
        {
            VKScrollItem* item = layer->getItem(i);
            EXPECT_FLOAT_EQ(c.horizontal ? item->getLengthX() : item->getLengthY(), c.expectedLengths[size_t(i)])
                << "item " << i;
            // Tags follow the order along the axis, not the order of adding: the vertical case
            // adds its bottom child first, yet that one becomes item 2.
            EXPECT_EQ(item->getContentNode()->getTag(), i);
            // An item that swallowed its touch would keep a drag that starts on it from reaching
            // the tray.
            EXPECT_FALSE(item->getContentBase()->isTouchSwallowsTouches());
        }
        EXPECT_FLOAT_EQ(c.horizontal ? layer->getContentWidth() : layer->getContentHeight(), c.expectedContent);
        EXPECT_EQ(layer->getScrollRect(), Rect(Vec2::ZERO, c.layerSize));
    }
}

TEST_F(VKScrollLayerTest, PageItemsAndOffsets)
{
    struct Case
    {
        const char* label;
        bool horizontal;
        float page;
        int first;
        int last;
        float offset;
    };
    const Case cases[] = {
        {"page 0", true, 0, 0, 1, 0},
        {"page 1 starts at the item more than half inside it", true, 1, 2, 3, 250},
        {"page 2", true, 2, 4, 4, 400},
        {"vertical page 1", false, 1, 2, 3, 250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The items start at 0, 100, 250, 300 and 400, and a page is 200 long. Item 1 covers
        // 100..250 with 100 of its 150 points before 200, so it belongs to page 0. Page 1
        // therefore begins with item 2, at offset 250 instead of 200.
        VKScrollLayer* layer = tray(c.horizontal, {100, 150, 50, 100, 200}, 200);
        EXPECT_FLOAT_EQ(layer->getPageCount(), 3.0f);
        // No case expects -9, so an output that was never written fails the checks below.
        int first = -9;
        int last = -9;
        float offset = -9.0f;
        layer->getPageItems(c.page, &first, &last, &offset);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_FLOAT_EQ(offset, c.offset);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, PagingByDragTurnsPastAHundredPoints)
{
    struct Case
    {
        const char* label;
        bool horizontal;
        float drag;
        float expectedPage;
        // Six items of 100 in a window of 300 make two pages. Page 1 lies one window on, at -300
        // horizontally and +300 vertically.
        float expectedPosition;
    };
    const Case cases[] = {
        {"left 101 turns to the next page", true, -101, 1, -300},
        {"left 100 stays", true, -100, 0, 0},
        {"right 101 stays on the first page", true, 101, 0, 0},
        {"up 101 turns to the next page", false, 101, 1, 300},
        {"down 101 stays on the first page", false, -101, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Every case writes to the same list, so a page turn from the case before would break the
        // comparison further down.
        pageChanges.clear();
        VKScrollLayer* layer = tray(c.horizontal, {100, 100, 100, 100, 100, 100}, 300);
        layer->setPaging(true);
        VKTrackBar* bar = VKTrackBar::create();
        bar->setSpriteFile(kDot.c_str(), kSelectedDot.c_str(), 1.0f, 4.0f);
        scene->addChild(bar);
        layer->setPageChangedTrackbar(bar);
        EXPECT_EQ(bar->getCount(), 2);
        EXPECT_EQ(bar->getSelectedIndex(), 0);
        EXPECT_TRUE(bar->isVisible());

        engine.drag(c.horizontal ? Vec2(200, 50) : Vec2(50, 150), c.horizontal ? Vec2(200 + c.drag, 50)
                                                                              : Vec2(50, 150 + c.drag));
        // A drag that turns no page has still moved the tray, so it too must settle and report a
        // stop. The answer -1 would fail here.
        EXPECT_GT(framesUntilStopped(layer), 0);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), c.expectedPage);
        EXPECT_NEAR(c.horizontal ? layer->getPositionX() : layer->getPositionY(), c.expectedPosition, 0.01);
        EXPECT_EQ(bar->getSelectedIndex(), static_cast<int>(c.expectedPage));
        if (c.expectedPage != 0)
            EXPECT_EQ(pageChanges, (std::vector<std::pair<int, int>>{{1, 0}}));
        else
            EXPECT_TRUE(pageChanges.empty());
        layer->removeFromParent();
        bar->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, ShowPageClampsOrWrapsByPageScrollAni)
{
    struct Case
    {
        const char* label;
        bool pageScrollAni;
        float page;
        // There are two pages, 0 and 1. With the flag on, -1 becomes 0 and 2 becomes 1. With it
        // off, the page wraps, so -1 becomes 1 and 2 becomes 0.
        float expectedPage;
    };
    const Case cases[] = {
        {"-1 clamps to the first", true, -1, 0},
        {"the count clamps to the last", true, 2, 1},
        {"-1 wraps to the last", false, -1, 1},
        {"the count wraps to the first", false, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(true, {100, 100, 100, 100, 100, 100}, 300);
        layer->setPaging(true);
        layer->setIsPageScrollAni(c.pageScrollAni);
        EXPECT_EQ(layer->isMoveAble(), c.pageScrollAni);
        layer->showPage(c.page, false, false);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), c.expectedPage);
        // No frame has run since showPage, so without animation the tray must already be in place,
        // with no scroll action left behind.
        EXPECT_FLOAT_EQ(layer->getPositionX(), -300.0f * c.expectedPage);
        EXPECT_EQ(layer->getActionByTag(VKScrollLayer::kScrollActionTag), nullptr);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, SettlingAfterARelease)
{
    struct Case
    {
        const char* label;
        float start;
        float delta;
        int64_t elapsedMs;
        bool limitScroll;
        float expectedEnd;
        // An overshoot goes at most 50 beyond the end: from -650 a carry of twice -60 would reach
        // -770, but the tray turns at -750 and comes back to -700. Limit scroll cuts the same
        // fling off at -700.
        float expectedExtreme; // the furthest point from 0 on the way
        // A fling takes 0.3 s and the spring back from an overshoot another 0.1 s, together 0.4. A
        // plain return from past the end takes 0.2 s. Zero means the callback runs inside
        // updateScrollPosition itself.
        float seconds;         // until the scroll-stopped callback
    };
    // Ten items of 100 in a window of 300: positions -700 to 0.
    const Case cases[] = {
        {"fling over 100 ms carries twice the drag", -300, -60, 100, false, -420, -420, 0.3f},
        {"fling over 250 ms carries nothing", -300, -60, 250, false, -300, -300, 0.3f},
        {"fling past the end overshoots and springs back", -650, -60, 100, false, -700, -750, 0.4f},
        {"with limit scroll it goes straight to the end", -650, -60, 100, true, -700, -700, 0.3f},
        {"slow release past the end comes back", 50, 30, 400, false, 0, 50, 0.2f},
        {"slow release inside stays at once", -300, 20, 100, false, -300, -300, 0.0f},
        {"a release at 299 ms still flings, in place", -300, -60, 299, false, -300, -300, 0.3f},
        {"a release at 300 ms does not fling", -300, -60, 300, false, -300, -300, 0.0f},
        {"past the end at 299 ms the fling overshoots", -720, -60, 299, false, -700, -750, 0.4f},
        {"past the end at 300 ms it only comes back", -720, -60, 300, false, -700, -720, 0.2f},
        {"a release at 1 ms flings", -300, -60, 1, false, -700, -750, 0.4f},
        {"a release at 0 ms does not fling", -300, -60, 0, false, -300, -300, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(true, std::vector<float>(10, 100.0f), 300);
        layer->setLimitScroll(c.limitScroll, 0, 0);
        // Setting the position puts the tray where a drag would have left it, so the release can
        // be tested with an exact time and no touch events.
        layer->setPositionX(c.start);
        layer->updateScrollPosition(c.delta, c.elapsedMs);
        // Starting from the case's own start keeps it as the extreme when the tray only moves
        // towards 0, as from 50 to 0 or from -720 to -700.
        float extreme = c.start;
        if (c.seconds == 0.0f)
        {
            // tray() has just zeroed the counter, so 1 means exactly one stop, reported without
            // stepping a frame.
            EXPECT_EQ(stoppedCount, 1);
            EXPECT_EQ(layer->getActionByTag(VKScrollLayer::kScrollActionTag), nullptr);
        }
        else
        {
            ASSERT_NE(layer->getActionByTag(VKScrollLayer::kScrollActionTag), nullptr);
            const int frames = framesUntilStopped(layer, &extreme);
            // Rounding avoids losing a frame to float error: 0.4 * 60 is taken as 24. Up to two
            // more frames are allowed, so this case passes with 24 to 26.
            EXPECT_GE(frames, static_cast<int>(std::lround(c.seconds * 60)));
            EXPECT_LE(frames, static_cast<int>(std::lround(c.seconds * 60)) + 2);
        }
        EXPECT_NEAR(layer->getPositionX(), c.expectedEnd, 0.01);
        EXPECT_NEAR(extreme, c.expectedExtreme, 0.5);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, RubberBandFollowsTheFingerLessPastAnEnd)
{
    struct Case
    {
        const char* label;
        bool horizontal;
        float start;
        float move;
        // Beyond an end the tray moves half as far as the finger, both outwards and back: 50 + 30
        // / 2 = 65 and 50 - 30 / 2 = 35.
        float expected;
    };
    // Ten items of 100 in a window of 300.
    const Case cases[] = {
        {"50 past the start, 30 further", true, 50, 30, 65},
        {"50 past the end, 30 further", true, -750, -30, -765},
        {"vertical, 50 below the start", false, -50, -30, -65},
        {"50 past the start, 30 back", true, 50, -30, 35},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(c.horizontal, std::vector<float>(10, 100.0f), 300);
        if (c.horizontal)
            layer->setPositionX(c.start);
        else
            layer->setPositionY(c.start);
        const Vec2 finger = c.horizontal ? Vec2(150, 50) : Vec2(50, 150);
        engine.touchBegan(1, finger);
        engine.step();
        engine.touchMoved(1, c.horizontal ? finger + Vec2(c.move, 0) : finger + Vec2(0, c.move));
        EXPECT_NEAR(c.horizontal ? layer->getPositionX() : layer->getPositionY(), c.expected, 0.01);
        engine.step(20); // a release after more than 299 ms does not fling
        engine.touchEnded(1, c.horizontal ? finger + Vec2(c.move, 0) : finger + Vec2(0, c.move));
        EXPECT_GT(framesUntilStopped(layer), 0);
        const float end = c.horizontal ? layer->getPositionX() : layer->getPositionY();
        // Only the horizontal row that starts at -750 lies past the far end and returns to -700.
        // The other rows lie before the start and return to 0.
        EXPECT_NEAR(end, c.start > 0 || (!c.horizontal) ? 0.0f : -700.0f, 0.01) << "back at the end";
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, AQuickDragFlingsFurtherThanTheFingerWent)
{
    VKScrollLayer* layer = tray(true, std::vector<float>(10, 100.0f), 300);
    engine.drag(Vec2(250, 50), Vec2(150, 50), 5);
    // Up to the release the tray has moved exactly as far as the finger, 100 points. What comes
    // after this is the fling.
    EXPECT_FLOAT_EQ(layer->getPositionX(), -100.0f);
    ASSERT_NE(layer->getActionByTag(VKScrollLayer::kScrollActionTag), nullptr);
    EXPECT_GT(framesUntilStopped(layer), 0);
    // Only bounds are checked: the fling must add more than 50 points to the drag, and the tray
    // must end inside its range, which stops at -700.
    EXPECT_LT(layer->getPositionX(), -150.0f);
    EXPECT_GE(layer->getPositionX(), -700.0f);
}

TEST_F(VKScrollLayerTest, ATouchStopsTheSettlingMoveWhereItIs)
{
    VKScrollLayer* layer = tray(true, std::vector<float>(10, 100.0f), 300);
    layer->setPositionX(-300);
    // This fling would run 0.3 s, or 18 frames, from -300 to -420. The touch after 5 frames
    // therefore meets it in mid-move.
    layer->updateScrollPosition(-60, 100);
    engine.step(5);
    const float stoppedAt = layer->getPositionX();
    EXPECT_LT(stoppedAt, -300.0f);
    engine.touchBegan(1, Vec2(150, 50));
    EXPECT_EQ(layer->getActionByTag(VKScrollLayer::kScrollActionTag), nullptr);
    // Half a second is longer than the whole fling, so a move that was still running would show.
    engine.step(30);
    EXPECT_FLOAT_EQ(layer->getPositionX(), stoppedAt);
    // The touch is ended so that none is left down when the test finishes.
    engine.touchCancelled(1, Vec2(150, 50));
}

TEST_F(VKScrollLayerTest, InsertingRenumbersAndMakesRoom)
{
    struct Case
    {
        const char* label;
        int index;
        float itemSpace;
        int expectedIndex;
        // The start of the slot plus half the new item's length: index 2 with a gap of 10 gives 2
        // * 110 + 50 = 270.
        float expectedX;
    };
    // Four items of 100 from x 0; the new one is 100 wide.
    const Case cases[] = {
        {"a negative index inserts at the front", -5, 0, 0, 50},
        {"an index past the end appends", 99, 0, 4, 450},
        {"in the middle", 2, 0, 2, 250},
        {"in the middle with a gap of 10", 2, 10, 2, 270},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(true, {100, 100, 100, 100}, 300, c.itemSpace);
        std::vector<engine::Node*> before;
        for (VKScrollItem* item : layer->getItems())
            before.push_back(item->getContentNode());
        VKTestNode* node = VKTestNode::create(Size(100, 100));
        node->setPositionY(7);
        int callbacks = 0;
        // The point comes back at once, before the content is on the tray, so a caller can aim at
        // the place early. The item list and the tags also change right away, while the move and
        // the callback wait for the timer.
        const Vec2 point = layer->insertItem(c.index, VKScrollItem::create(node, 100, 100), 0.2f,
            [&callbacks](VKScrollLayer*) { ++callbacks; }, 0.1f);
        EXPECT_FLOAT_EQ(point.x, c.expectedX);
        EXPECT_FLOAT_EQ(point.y, 7.0f) << "the coordinate across the axis is the node's own";
        EXPECT_EQ(layer->getItemCount(), 5);
        EXPECT_EQ(layer->getItem(c.expectedIndex)->getContentNode(), node);
        EXPECT_EQ(node->getTag(), c.expectedIndex);

        // The 0.2 s move and the 0.1 s delay add up to 0.3 s. Nothing may have fired at 0.25 s,
        // and everything must have by 0.35 s.
        engine.stepSeconds(0.25f);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(node->getParent(), nullptr) << "the content joins when its timer fires";
        engine.stepSeconds(0.1f);
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(node->getParent(), layer);
        EXPECT_EQ(node->getPosition(), point);
        for (size_t i = 0; i < before.size(); ++i)
        {
            // Old items from the insertion index on move up by one place and one slot. With index
            // 2 and a gap of 10, old item 2 goes from 220 to 330 and its tag from 2 to 3.
            const bool after = static_cast<int>(i) >= c.expectedIndex;
            EXPECT_EQ(before[i]->getTag(), static_cast<int>(i) + (after ? 1 : 0)) << "old item " << i;
            EXPECT_FLOAT_EQ(before[i]->getPositionX(), i * (100 + c.itemSpace) + (after ? 100 + c.itemSpace : 0))
                << "old item " << i;
        }
        // The gap after the last item counts too: five items with a gap of 10 make 550.
        EXPECT_FLOAT_EQ(layer->getContentWidth(), 5 * (100 + c.itemSpace));
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, RemovingSlidesLaterItemsBack)
{
    struct Case
    {
        const char* label;
        bool removeNode;
        float itemSpace;
    };
    const Case cases[] = {
        {"the node stays for the caller", false, 0},
        {"the node goes at once", true, 0},
        {"with a gap of 10", false, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(true, {100, 100, 100, 100}, 300, c.itemSpace);
        // Weak pointers let the test see when a node is destroyed without keeping it alive. They
        // are taken before the removal, while the items can still be reached through the tray.
        std::vector<engine::WeakPtr<engine::Node>> nodes;
        for (VKScrollItem* item : layer->getItems())
            nodes.emplace_back(item->getContentNode());
        int callbacks = 0;
        layer->removeItem(1, 0.2f, c.removeNode, [&callbacks](VKScrollLayer*) { ++callbacks; });
        EXPECT_EQ(layer->getItemCount(), 3);
        // Even a node removed at once still exists within the same frame. Its end is checked only
        // after frames have run.
        ASSERT_NE(nodes[1].get(), nullptr);
        if (c.removeNode)
            EXPECT_EQ(nodes[1]->getParent(), nullptr);
        else
        {
            ASSERT_NE(nodes[1].get(), nullptr);
            EXPECT_EQ(nodes[1]->getParent(), layer);
            EXPECT_TRUE(nodes[1]->isVisible());
        }
        // The slide takes 0.2 s, so the callback must be silent at 0.15 s and have run once by
        // 0.25 s.
        engine.stepSeconds(0.15f);
        EXPECT_EQ(callbacks, 0);
        engine.stepSeconds(0.1f);
        EXPECT_EQ(callbacks, 1);
        const float slot = 100 + c.itemSpace;
        EXPECT_EQ(nodes[2]->getTag(), 1);
        EXPECT_EQ(nodes[3]->getTag(), 2);
        // Items 2 and 3 move back by one slot: with a gap of 10, from 220 to 110 and from 330 to
        // 220. A node left for the caller stays at 110, so item 2 ends up on the same spot.
        EXPECT_FLOAT_EQ(nodes[2]->getPositionX(), slot);
        EXPECT_FLOAT_EQ(nodes[3]->getPositionX(), 2 * slot);
        if (c.removeNode)
            EXPECT_EQ(nodes[1].get(), nullptr) << "nothing kept it";
        else
            EXPECT_FLOAT_EQ(nodes[1]->getPositionX(), slot) << "left where it was";
        EXPECT_FLOAT_EQ(layer->getContentWidth(), 3 * slot);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, OutOfRangeItemCallsChangeNothing)
{
    VKScrollLayer* layer = tray(true, {100, 100, 100}, 300);
    // Three items have the indices 0 to 2. Both an index past the end and a negative one must be
    // refused without touching the list.
    layer->removeItem(5, 0.1f, true, nullptr);
    layer->removeItem(-1, 0.1f, true, nullptr);
    EXPECT_EQ(layer->getItemCount(), 3);
    EXPECT_EQ(layer->getItem(3), nullptr);
    EXPECT_EQ(layer->getItem(VKTestNode::create()), nullptr) << "a stranger's tag";

    layer->setSelectedItem(2);
    EXPECT_TRUE(layer->getItem(2)->getContentBase()->isSelected());
    // The selected item is removed, yet the selection still says 2 while only indices 0 and 1
    // remain. The next setSelectedItem must cope with a previous index that has no item.
    layer->removeItem(2, 0.0f, true, nullptr);
    layer->setSelectedItem(0);
    EXPECT_EQ(layer->getPreSelectedItem(), 2);
    EXPECT_EQ(layer->getSelectedItem(), 0);
    EXPECT_TRUE(layer->getItem(0)->getContentBase()->isSelected());
}

TEST_F(VKScrollLayerTest, ItemsKeepTheirOwnClicksAndDoNotSwallowTheDrag)
{
    VKHScrollLayer* layer = VKHScrollLayer::create();
    layer->setContentSize(Size(300, 100));
    std::vector<int> clicks;
    for (int i = 0; i < 6; ++i)
    {
        VKTestNode* node = VKTestNode::create(Size(80, 80));
        // The nodes are 80 wide and start every 100 points, so the tap at x 140 lands on node 1,
        // which covers 100..180.
        node->setPosition(i * 100.0f, 10.0f);
        node->setOnClick([&clicks, i](engine::Node*, VKTouchEvent*) { clicks.push_back(i); });
        layer->addChild(node);
    }
    layer->initWithSubNodes(true);
    scene->addChild(layer);
    engine.step();

    engine.tap(Vec2(140, 50));
    EXPECT_EQ(clicks, std::vector<int>{1});
    engine.drag(Vec2(140, 50), Vec2(40, 50));
    EXPECT_FLOAT_EQ(layer->getPositionX(), -100.0f) << "the tray follows a drag that starts on an item";
    // The tray moved with the finger, so at the release node 1 is still under it, at 140 - 100 =
    // 40. Even so the drag adds no click.
    EXPECT_EQ(clicks, std::vector<int>{1});
}

TEST_F(VKScrollLayerTest, ItemClickCountsOnlyInsideTheTouchRect)
{
    // The items cover 0..150, 150..300 and 300..450, and the window ends at 300. The tap at 200
    // hits item 1. The one at 350 lies over item 2 but outside the window.
    VKScrollLayer* layer = tray(true, {150, 150, 150}, 300, 0, true);
    std::vector<int> clicked;
    layer->setOnItemClick([&clicked](engine::Node* node, VKTouchEvent*) { clicked.push_back(node->getTag()); });
    engine.step();
    engine.tap(Vec2(200, 50));
    engine.tap(Vec2(350, 50)); // item 2, clipped away outside the window
    EXPECT_EQ(clicked, std::vector<int>{1});
}

TEST_F(VKScrollLayerTest, APauseSoonAfterAResumeStaysPaused)
{
    VKScrollLayer* layer = tray(true, std::vector<float>(10, 100.0f), 300);
    layer->pauseScroll();
    layer->resumeScroll();
    // Three frames are only 50 ms, so the resume is still waiting when the second pause comes.
    // That pause has to cancel it.
    engine.step(3);
    layer->pauseScroll();
    // Longer than the 0.15 s that is enough for a resume further down, so a resume that was not
    // cancelled would have taken effect by now.
    engine.stepSeconds(0.3f);
    EXPECT_TRUE(layer->isScrollPaused());
    engine.drag(Vec2(250, 50), Vec2(150, 50));
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0.0f);

    layer->resumeScroll();
    engine.stepSeconds(0.15f);
    EXPECT_FALSE(layer->isScrollPaused());
    engine.drag(Vec2(250, 50), Vec2(150, 50));
    EXPECT_LT(layer->getPositionX(), 0.0f);
}

TEST_F(VKScrollLayerTest, LockedBackgroundStaysCentredInTheWindow)
{
    VKScrollLayer* layer = tray(true, std::vector<float>(10, 100.0f), 300);
    engine::Node* background = engine::Node::create();
    background->setTag(VKScrollLayer::kLockedBackgroundTag);
    engine::Node* other = engine::Node::create();
    layer->getProtectedNode()->addChild(background);
    layer->getProtectedNode()->addChild(other);
    layer->lockLayerJsonBackground();
    engine.step();
    EXPECT_EQ(background->getPosition(), Vec2(150, 50));
    // The background is placed in the tray's own coordinates. With the tray at -240 it must sit at
    // 150 + 240 = 390 to stay at 150 in the window, and a frame has to run before it is moved
    // there.
    layer->setPositionX(-240);
    engine.step();
    EXPECT_EQ(background->getPosition(), Vec2(390, 50));
    // Only the child with the background tag follows the window. The other one scrolls with the
    // tray.
    EXPECT_EQ(other->getPosition(), Vec2::ZERO);
}

TEST_F(VKScrollLayerTest, BackgroundOutlivesARebuild)
{
    VKScrollLayer* layer = tray(true, {100, 100}, 300);
    VKTestNode* background = VKTestNode::create();
    layer->setBackground(background, 10, 20);
    EXPECT_EQ(background->getParent(), layer);
    EXPECT_EQ(background->getLocalZOrder(), VKScrollLayer::kBackgroundZOrder);
    EXPECT_EQ(background->getPosition(), Vec2(10, 20));
    layer->initWithItems({}, Rect(0, 0, 300, 100), nullptr, false, 255, engine::Color3B::WHITE, false, false,
        false, 0, 0);
    // The rebuild takes the background off the tray along with the other content.
    EXPECT_EQ(background->getParent(), nullptr);
    // The frame empties the autorelease pool, so only a reference held by the tray can keep the
    // detached background until the next line gives it up.
    engine.step();
    layer->setBackground(nullptr, 0, 0);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(VKScrollLayerTest, ItemScrollPositionStaysInsideTheAllowedRange)
{
    struct Case
    {
        const char* label;
        bool horizontal;
        int index;
        // The position just after an item, cut to the range: item 2 ends at 3 * 100 = 300, while
        // item 9 ends at 1000 and is held at 700. The sign follows the axis.
        float expected;
    };
    // Ten items of 100 in a window of 300: the allowed range is 700 long.
    const Case cases[] = {
        {"horizontal, after item 2", true, 2, -300},
        {"horizontal, after the last item", true, 9, -700},
        {"vertical, after item 2", false, 2, 300},
        {"vertical, after the last item", false, 9, 700},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKScrollLayer* layer = tray(c.horizontal, std::vector<float>(10, 100.0f), 300);
        EXPECT_FLOAT_EQ(layer->getItemScrollPosition(c.index), c.expected);
        layer->removeFromParent();
    }
}

TEST_F(VKScrollLayerTest, LazyLoadingShowsThePageAndItsNeighboursOnly)
{
    VKHScrollLayer* layer = VKHScrollLayer::create();
    std::vector<VKTestNode*> nodes;
    std::vector<VKScrollItem*> items;
    for (int i = 0; i < 6; ++i)
    {
        nodes.push_back(VKTestNode::create(Size(100, 100)));
        items.push_back(VKScrollItem::create(nodes.back(), 100, 100));
    }
    // The fourth argument turns lazy loading on, which the tray helper leaves off. With a window
    // of 100, each item is a page of its own.
    layer->initWithItems(items, Rect(0, 0, 100, 100), nullptr, true, 255, engine::Color3B::WHITE, false, false,
        false, 0, 0);
    layer->setPaging(true);
    scene->addChild(layer);
    struct Step
    {
        float page;
        int first;
        int last;
    };
    // The range is the page with one neighbour on each side, cut at the ends of the list: page 3
    // shows items 2 to 4, page 5 shows only 4 and 5.
    const Step steps[] = {{0, 0, 1}, {3, 2, 4}, {5, 4, 5}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.page);
        // Page 0 is already on show from entering the scene. Asking for it again could load its
        // items a second time and upset the count below.
        if (s.page != 0)
            layer->showPage(s.page, false, false);
        for (int i = 0; i < 6; ++i)
        {
            const bool inRange = i >= s.first && i <= s.last;
            EXPECT_EQ(nodes[size_t(i)]->isVisible(), inRange) << "item " << i;
        }
    }
    EXPECT_EQ(nodes[0]->loadCount, 1);
    // Item 4 lies in the ranges of page 3 and page 5 and is loaded once for each. Item 0 lies only
    // in the first range.
    EXPECT_EQ(nodes[4]->loadCount, 2);

    // Free scrolling settles from a position before the first page: the range is clamped to the list.
    layer->setPaging(false);
    layer->setPositionX(40);
    layer->updateScrollPosition(0, 0);
    EXPECT_TRUE(nodes[0]->isVisible());
    EXPECT_TRUE(nodes[1]->isVisible());
    EXPECT_FALSE(nodes[2]->isVisible());
}

} // namespace

TEST_F(VKScrollLayerTest, RebuildFromItemsItAlreadyShowsKeepsTheirContent)
{
    // The vector holds plain pointers and keeps nothing alive. The second initWithItems must
    // therefore hold on to the new list before it lets the old one go, or it would work on
    // destroyed items.
    VKHScrollLayer* layer = VKHScrollLayer::create();
    std::vector<VKScrollItem*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(VKScrollItem::create(VKTestNode::create(Size(100, 100)), 100, 100));
    layer->initWithItems(items, Rect(0, 0, 200, 100), nullptr, false, 255, engine::Color3B::WHITE, false, false,
        false, 0, 0);
    scene->addChild(layer);
    engine.step();
    // The same items again, after the frame that emptied the autorelease pool: only the layer keeps them.
    layer->initWithItems(items, Rect(0, 0, 200, 100), nullptr, false, 255, engine::Color3B::WHITE, false, false,
        false, 0, 0);
    // Three and not six: the old content is taken off before the same nodes are added again.
    ASSERT_EQ(layer->getChildrenCount(), 3u);
    for (VKScrollItem* item : items)
        EXPECT_EQ(item->getContentNode()->getParent(), layer);
    // A last frame empties the pool once more, after the rebuild has handed its old references
    // over.
    engine.step();
}
