/*
 * Checks the life of a modal dialog in a simulated engine: showing, closing, back key, touch
 * blocking and mask fading. Each test builds a dialog over a clickable node that fills the window,
 * advances time in fixed steps, then reads the dialog's state and the counters raised by the
 * callbacks. Results depend on timing, so the step lengths are chosen to land before or after a
 * given moment of an animation. The tests that loop over cases share one scene, so each round
 * resets the counters it checks and takes its dialog out again.
 */
#include "framework/dialog/QJModalDialog.h"

#include "framework/dialog/QJToolbar.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/framework/VKTestNode.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Size;
using engine::Vec2;

namespace
{

// A running scene holding a clickable node beneath everything and a dialog on a 200 x 100 content at
// (500, 300).
class QJModalDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These toolbar statics outlive a single test, so they are put back before each one.
        QJToolbar::s_backKeyEnabled = true;
        QJToolbar::s_keyBackClickedTime = 0;
        scene = engine::Scene::create();
        engine.runScene(scene);
        // Covers the whole window, so a tap that gets past the dialog shows up in beneathClicks
        // wherever it lands.
        beneath = VKTestNode::create(Size(1363, 768));
        beneath->setOnClick([this](engine::Node*, VKTouchEvent*) { ++beneathClicks; });
        scene->addChild(beneath, 0);
    }

    // Returns a dialog that is in the scene but not yet shown, above beneath (z order 10 against
    // 0). Each call points content at the new dialog's node, so content belongs to the latest
    // dialog only.
    QJModalDialog* makeDialog(bool removeOnClose)
    {
        content = VKTestNode::create(Size(200, 100));
        content->setPosition(500, 300);
        QJModalDialog* dialog = QJModalDialog::create(content, removeOnClose);
        dialog->setOnDialogClose([this](QJModalDialog*) { ++closedCalls; });
        dialog->setOnDialogShown([this](QJModalDialog*) { ++shownCalls; });
        scene->addChild(dialog, 10);
        return dialog;
    }

    // A framework child of the content tagged tag, counting its clicks and the null events among them.
    VKTestNode* addButton(engine::Node* parent, int tag)
    {
        VKTestNode* button = VKTestNode::create(Size(20, 20));
        button->setTag(tag);
        button->setOnClick([this](engine::Node*, VKTouchEvent* event) {
            ++buttonClicks;
            // Adds 1 for a null event and 0 otherwise.
            nullEvents += event == nullptr;
        });
        parent->addChild(button);
        return button;
    }

    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
    VKTestNode* beneath = nullptr;
    VKTestNode* content = nullptr;
    int beneathClicks = 0;
    int closedCalls = 0;
    int shownCalls = 0;
    int buttonClicks = 0;
    int nullEvents = 0;
};

TEST_F(QJModalDialogTest, CreateWithoutContentAnswersNullAndLogs)
{
    EXPECT_EQ(QJModalDialog::create(nullptr, true), nullptr);
    EXPECT_TRUE(engine.hasLogLine("QJModalDialog::init: no content"));
}

TEST_F(QJModalDialogTest, ShowAnimatesTheContentInAndReportsOnce)
{
    QJModalDialog* dialog = makeDialog(true);
    EXPECT_FALSE(dialog->isShowing());
    // The content starts disabled and is enabled by show, before the animation has finished.
    EXPECT_FALSE(content->isEnabled());
    dialog->show(2);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(content->isEnabled());
    // Halfway check: at 0.3 s the animation is still running, at 0.6 s it is over and the callback
    // has fired exactly once.
    engine.stepSeconds(0.3f);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(shownCalls, 0);
    engine.stepSeconds(0.3f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(shownCalls, 1);
    EXPECT_FLOAT_EQ(content->getScaleX(), 1.0f);
}

TEST_F(QJModalDialogTest, ShowWhileVisibleKeepsTheFirstType)
{
    QJModalDialog* dialog = makeDialog(true);
    dialog->show(1);
    dialog->show(2);
    engine.stepSeconds(0.6f);
    // -1 picks the close animation that belongs to the type shown, which reveals which of the two
    // show calls counted.
    dialog->close(-1);
    // Close animation 1 reaches 1.3 times the scale after 0.2 s (the first step comes a frame after the
    // close); animation 2 would still be near 1.
    engine.step(13);
    EXPECT_NEAR(content->getScaleX(), 1.3f, 0.02f);
}

// A type without an animation still marks the dialog as showing, but nothing makes the content
// visible or scales it up, and the shown callback stays silent even after a full second.
TEST_F(QJModalDialogTest, UnknownShowTypeLeavesTheContentHiddenAtHalfScale)
{
    QJModalDialog* dialog = makeDialog(true);
    dialog->show(3);
    engine.stepSeconds(1.0f);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(content->isVisible());
    EXPECT_FLOAT_EQ(content->getScaleX(), 0.5f);
    EXPECT_EQ(shownCalls, 0);
}

// Follows a close through its stages: callback at once, then the animation, then hiding, and
// removal from the scene a little later if asked for.
TEST_F(QJModalDialogTest, CloseRunsItsAnimationHidesAndRemoves)
{
    struct Case
    {
        const char* label;
        int showType;
        int closeType;
        bool removeOnClose;
        // Content scale 0.2 s into the close.
        float scaleAt02;
    };
    // Animation 1 grows to 1.3 in 0.2 s; animation 2 is 0.4 into a 0.5 s back-in ease towards 0.5
    // (progress -0.0994, so the scale is 1.0497).
    const Case cases[] = {
        {"close(-1) after show(1), removed", 1, -1, true, 1.3f},
        {"close(2) after show(1), kept", 1, 2, false, 1.0497f},
        {"close(-1) after show(2), kept", 2, -1, false, 1.0497f},
        {"close(3): no animation", 2, 3, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        closedCalls = 0;
        QJModalDialog* dialog = makeDialog(c.removeOnClose);
        dialog->show(c.showType);
        engine.stepSeconds(0.6f);
        ASSERT_TRUE(dialog->isShown());

        dialog->close(c.closeType);
        EXPECT_EQ(closedCalls, 1);
        EXPECT_FALSE(content->isEnabled());
        // A second close while the first is running must not report again.
        dialog->close(-1);
        EXPECT_EQ(closedCalls, 1);
        // 0.2 s of animation: the first step comes a frame after the close.
        engine.step(13);
        // For animation 2 the scale is 1 + (0.5 - 1) * -0.0994 = 1.0497. The 0.02 tolerance is
        // narrow enough to tell that from an untouched scale of 1.
        EXPECT_NEAR(content->getScaleX(), c.scaleAt02, 0.02f);
        // The 13 frames took about 0.22 s, so this reaches about 0.57 s after the close, and the
        // next step about 0.67 s. The dialog hides between the two, even for close(3), which has
        // no animation.
        engine.stepSeconds(0.35f);
        EXPECT_TRUE(dialog->isShowing());
        engine.stepSeconds(0.1f);
        EXPECT_FALSE(dialog->isShowing());
        // Hidden but still in the scene: removal is a separate, later step.
        EXPECT_EQ(dialog->getParent(), scene);
        // Removal may drop the last reference, and getParent is still called on the dialog
        // afterwards.
        engine::RefGuard keep(dialog);
        engine.stepSeconds(0.1f);
        EXPECT_EQ(dialog->getParent() == scene, !c.removeOnClose);
        if (!c.removeOnClose)
        {
            // A kept dialog can be shown again, with its content enabled once more. It is then
            // removed by hand so that it does not cover the next case.
            dialog->show(1);
            EXPECT_TRUE(dialog->isShowing());
            EXPECT_TRUE(content->isEnabled());
            dialog->removeFromParent();
        }
    }
}

// Without a preceding show, close neither reports nor removes the dialog, although removal on
// close was asked for.
TEST_F(QJModalDialogTest, CloseBeforeShowDoesNothing)
{
    QJModalDialog* dialog = makeDialog(true);
    dialog->close(1);
    EXPECT_EQ(closedCalls, 0);
    engine.stepSeconds(1.0f);
    EXPECT_EQ(dialog->getParent(), scene);
}

// A button tagged 3103 or 3104 takes the back key. If it is disabled or hidden the key does
// nothing at all; only a dialog with neither tag closes on the key.
TEST_F(QJModalDialogTest, BackKeyClicksTheBackButtonOnlyWhileItCanBeClicked)
{
    struct Case
    {
        const char* label;
        int tag;
        bool enabled;
        bool parentVisible;
        int clicks;
        int closes;
    };
    const Case cases[] = {
        {"enabled, visible 3103", 3103, true, true, 1, 0},
        {"enabled, visible 3104", 3104, true, true, 1, 0},
        {"disabled 3103", 3103, false, true, 0, 0},
        {"3103 in a hidden parent", 3103, true, false, 0, 0},
        {"no back or close button", 7, true, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        buttonClicks = nullEvents = closedCalls = 0;
        // Shared by all toolbars, so a key press in one case would otherwise carry over into the
        // next.
        QJToolbar::s_keyBackClickedTime = 0;
        QJModalDialog* dialog = makeDialog(true);
        // An extra level between content and button: it shows that the button is found below the
        // direct children, and lets a parent be hidden while the button itself stays visible.
        VKTestNode* holder = VKTestNode::create(Size(50, 50));
        content->addChild(holder);
        VKTestNode* button = addButton(holder, c.tag);
        dialog->show(1);
        engine.stepSeconds(0.5f);
        button->setEnabled(c.enabled, false);
        holder->setVisible(c.parentVisible);

        engine.releaseKey(engine::KeyCode::Back);
        EXPECT_EQ(buttonClicks, c.clicks);
        // A click made by the key carries no touch event, so click handlers must accept null.
        EXPECT_EQ(nullEvents, c.clicks);
        EXPECT_EQ(closedCalls, c.closes);
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogTest, KeyEscapeCloseKeepsOneToolbarAndOffLetsTheKeyPass)
{
    QJModalDialog* dialog = makeDialog(true);
    // Counts the toolbars among the dialog's direct children; the cast gives null for other nodes.
    const auto toolbars = [dialog]() {
        int count = 0;
        for (engine::Node* child : dialog->getChildren())
            count += dynamic_cast<QJToolbar*>(child) != nullptr;
        return count;
    };
    // Asking for it on a new dialog must leave one toolbar, not add a second.
    dialog->setKeyEscapeClose(true);
    EXPECT_EQ(toolbars(), 1);
    dialog->setKeyEscapeClose(false);
    EXPECT_EQ(toolbars(), 0);
    dialog->show(1);
    engine.stepSeconds(0.5f);
    engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(closedCalls, 0);
    // Switching it back on works while the dialog is already showing, without another show.
    dialog->setKeyEscapeClose(true);
    engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(closedCalls, 1);
}

TEST_F(QJModalDialogTest, TouchesNeverReachTheSceneBeneathAVisibleDialog)
{
    QJModalDialog* dialog = makeDialog(true);
    int outside = 0;
    dialog->setOnClickOutside([&outside](engine::Node*, VKTouchEvent*) { ++outside; });
    dialog->show(1);
    engine.stepSeconds(0.5f);

    // (100, 100) lies outside the content and calls the handler. (600, 350) lies on the content,
    // so the count stays at 1. Neither tap may reach the node beneath.
    engine.tap(Vec2(100, 100));
    EXPECT_EQ(outside, 1);
    engine.tap(Vec2(600, 350));
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(beneathClicks, 0);

    // A closing content refuses touches; its area still belongs to the dialog.
    dialog->close(-1);
    // One frame in, the close animation is still running and the content is already disabled.
    engine.step();
    engine.tap(Vec2(600, 350));
    EXPECT_EQ(beneathClicks, 0);
    EXPECT_EQ(outside, 1);
}

TEST_F(QJModalDialogTest, WithoutClickHandlingOutsideTouchesPass)
{
    QJModalDialog* dialog = makeDialog(true);
    // Switched on first, so that the later switch-off is shown to undo it on a visible dialog.
    dialog->setClickOutsideClose(true);
    dialog->show(1);
    engine.stepSeconds(0.5f);
    dialog->setClickOutsideClose(false);
    engine.tap(Vec2(100, 100));
    EXPECT_EQ(beneathClicks, 1);
    EXPECT_EQ(closedCalls, 0);
    // Inside the content the content itself still takes the touch.
    engine.tap(Vec2(600, 350));
    EXPECT_EQ(beneathClicks, 1);
}

TEST_F(QJModalDialogTest, ClickOutsideCloses)
{
    QJModalDialog* dialog = makeDialog(true);
    dialog->setClickOutsideClose(true);
    dialog->show(1);
    engine.stepSeconds(0.5f);
    engine.tap(Vec2(100, 100));
    EXPECT_EQ(closedCalls, 1);
    // The tap that closes the dialog is used up by it and does not also click what lies beneath.
    EXPECT_EQ(beneathClicks, 0);
}

TEST_F(QJModalDialogTest, MaskCoversTheWindowAndFadesToItsOpacity)
{
    QJModalDialog* dialog = makeDialog(true);
    dialog->setMaskOpacity(200);
    dialog->setMaskDuration(0.25f);
    dialog->show(1);
    engine::Node* mask = nullptr;
    for (engine::Node* child : dialog->getChildren())
    {
        // The mask has no accessor here, so it is recognised by its z order among the children.
        if (child->getLocalZOrder() == QJModalDialog::kMaskZOrder)
            mask = child;
    }
    ASSERT_NE(mask, nullptr);
    EXPECT_FLOAT_EQ(mask->getContentSize().width, 1363.0f);
    EXPECT_FLOAT_EQ(mask->getContentSize().height, 768.0f);
    // Just past the 0.25 s fade, so the opacity must have arrived at its exact end value.
    engine.stepSeconds(0.3f);
    EXPECT_EQ(mask->getOpacity(), 200);
    dialog->close(-1);
    // The fade out takes the same 0.25 s. The dialog is removed well after this moment, so mask
    // still points to a live node.
    engine.stepSeconds(0.3f);
    EXPECT_EQ(mask->getOpacity(), 0);
}

} // namespace
