/*
 * Drives a row of dots through its public calls and checks layout, selection, rebuilding, missing
 * pictures and cloning. Most tests start from the fixture's three-dot bar, then find the dots by
 * tag and the highlight by its z order. The picture files are set before the count, and the count
 * brings its own default selection, so a test that needs another index selects it afterwards. The
 * texture cache is shared by the tests and is emptied after each one.
 */
#include "framework/scroll/VKTrackBar.h"

#include "platform/render/TextureCache.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const std::string kDot = std::string(VELLI_TEST_DATA) + "/framework/data/trackbar/dot.png";
const std::string kSelectedDot = std::string(VELLI_TEST_DATA) + "/framework/data/trackbar/dot_on.png";

class VKTrackBarTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine.step();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // Three 20-point dots 10 apart.
    VKTrackBar* threeDots()
    {
        VKTrackBar* bar = VKTrackBar::create();
        bar->setSpriteFile(kDot.c_str(), kSelectedDot.c_str(), 1.0f, 10.0f);
        bar->setCount(3);
        return bar;
    }
    // Finds the highlight by its local z order of 1, so it depends on no dot using that order. It
    // returns null on a bar without sprites, so check the result before using it.
    static engine::Node* highlight(VKTrackBar* bar)
    {
        for (engine::Node* child : bar->getChildren())
        {
            if (child->getLocalZOrder() == 1)
                return child;
        }
        return nullptr;
    }

    engine::TestEngine engine;
};

TEST_F(VKTrackBarTest, DotsAreSpacedByTheirWidthAndTheHighlightCoversTheSelectedDot)
{
    VKTrackBar* bar = threeDots();
    // Three dots of 20 and two gaps of 10 make 80. The step from one dot to the next is 20 + 10 =
    // 30, which puts the dots at 0, 30 and 60.
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 80.0f);
    EXPECT_FLOAT_EQ(bar->getContentSize().height, 20.0f);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(bar->getChildByTag(i), nullptr);
        EXPECT_FLOAT_EQ(bar->getChildByTag(i)->getPositionX(), 30.0f * i);
    }
    EXPECT_EQ(bar->getSelectedIndex(), 1) << "a new count selects the second dot";

    // Neither index is the default 1, so both calls have to move the highlight, first to the right
    // and then back to the left.
    for (int i : {2, 0})
    {
        SCOPED_TRACE(i);
        bar->setSelectIndex(i);
        EXPECT_EQ(bar->getSelectedIndex(), i);
        ASSERT_NE(highlight(bar), nullptr);
        EXPECT_TRUE(highlight(bar)->isVisible());
        EXPECT_FLOAT_EQ(highlight(bar)->getPositionX(), 30.0f * i);
        // The selected dot is hidden while the highlight stands in its place, so exactly one of
        // the three is invisible.
        for (int dot = 0; dot < 3; ++dot)
            EXPECT_EQ(bar->getChildByTag(dot)->isVisible(), dot != i) << "dot " << dot;
    }
}

TEST_F(VKTrackBarTest, OutOfRangeCallsChangeNothing)
{
    struct Case
    {
        const char* label;
        // A plain function pointer: the lambdas in the table convert to it because they capture
        // nothing.
        void (*call)(VKTrackBar*);
    };
    const Case cases[] = {
        {"select -1", [](VKTrackBar* bar) { bar->setSelectIndex(-1); }},
        {"select the count", [](VKTrackBar* bar) { bar->setSelectIndex(3); }},
        {"count 0", [](VKTrackBar* bar) { bar->setCount(0); }},
        {"count -2", [](VKTrackBar* bar) { bar->setCount(-2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKTrackBar* bar = threeDots();
        c.call(bar);
        EXPECT_EQ(bar->getCount(), 3);
        EXPECT_EQ(bar->getSelectedIndex(), 1);
        // Three dots plus the highlight.
        EXPECT_EQ(bar->getChildrenCount(), 4u);
        EXPECT_FALSE(bar->getChildByTag(1)->isVisible());
    }
}

TEST_F(VKTrackBarTest, RebuildKeepsTheSelectionAndSkipsADotThatIsGone)
{
    VKTrackBar* bar = threeDots();
    bar->setSelectIndex(2);
    // Index 2 no longer exists with two dots, so the selection falls to 1, the last dot left.
    bar->setCount(2);
    EXPECT_EQ(bar->getChildByTag(2), nullptr);
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_TRUE(bar->getChildByTag(0)->isVisible());
    EXPECT_FALSE(bar->getChildByTag(1)->isVisible());

    // A single dot: nothing new is selected and the old index stays.
    bar->setCount(1);
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_TRUE(bar->getChildByTag(0)->isVisible());
    // The highlight stays a child but is hidden, because the kept index 1 has no dot to cover.
    EXPECT_FALSE(highlight(bar)->isVisible());
}

TEST_F(VKTrackBarTest, MissingPicturesLeaveAnEmptyBar)
{
    struct Case
    {
        const char* label;
        std::string dot;
        // A pointer rather than a string, so that a case can pass null. The non-null values point
        // into constants that outlive the table.
        const char* selectedDot;
    };
    const Case cases[] = {
        {"missing dot picture", "framework/data/trackbar/none.png", kSelectedDot.c_str()},
        {"missing highlighted picture", kDot, "framework/data/trackbar/none.png"},
        {"no highlighted file", kDot, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        VKTrackBar* bar = VKTrackBar::create();
        bar->setSpriteFile(c.dot.c_str(), c.selectedDot, 1.0f, 10.0f);
        bar->setCount(3);
        EXPECT_EQ(bar->getChildrenCount(), 0u);
        // The count is stored even though no sprite could be made, which is why index 2 can still
        // be selected below.
        EXPECT_EQ(bar->getCount(), 3);
        EXPECT_EQ(engine.countLogLines("VKTrackBar::recreateSprites"), 1);
        bar->setSelectIndex(2);
        EXPECT_EQ(bar->getSelectedIndex(), 2);
    }
}

TEST_F(VKTrackBarTest, CloneHasTheSameDotsAndSelection)
{
    VKTrackBar* bar = threeDots();
    bar->setSelectIndex(2);
    // A position away from the origin, so that the comparison fails if the clone keeps a default
    // one.
    bar->setPosition(40, 50);
    auto* copy = static_cast<VKTrackBar*>(bar->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_EQ(copy->getSelectedIndex(), 2);
    EXPECT_EQ(copy->getPosition(), bar->getPosition());
    EXPECT_EQ(copy->getContentSize(), bar->getContentSize());
    EXPECT_FALSE(copy->getChildByTag(2)->isVisible());
    EXPECT_FLOAT_EQ(highlight(copy)->getPositionX(), 60.0f);
}

} // namespace
