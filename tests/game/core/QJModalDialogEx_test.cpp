/*
 * Checks the animations of the modal dialog by stepping frames of 1/60 s and reading the content
 * node between them. makeDialog() wraps a content in a dialog, adds it to the running scene and
 * counts the callbacks; a test then calls show() or close() with an animation type and compares
 * place, scale, visibility and timing with a table. Tests of close() first show the dialog, mostly
 * with the instant type, so that the content stands at its saved place. Further tests cover
 * showing again, the sounds, removal from within a callback and the buttons that pop in one after
 * another.
 */
#include "game/core/QJModalDialogEx.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/SoundTemplate.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::Size;
using engine::Vec2;

namespace
{

// Not 1, so that a scale relative to the saved one can be told from an absolute one: closing with
// type 2 ends at 0.5 itself, not at 0.5 x 0.8 = 0.4.
constexpr float kSavedScale = 0.8f;
const Vec2 kPlace(500.0f, 300.0f);
const Size kContentSize(200.0f, 100.0f);
constexpr int kNever = -1;

// Rounds to the nearest frame, since float error may leave a product just under the whole number;
// 0.3 s gives 18.
int framesOf(float seconds)
{
    return static_cast<int>(std::lround(seconds * 60.0f));
}

// Asking makes the key's record, so ask only after the play it checks.
bool wasPlayed(const char* key)
{
    // The id is -1 until the key's first play and stays in the record after the sound has ended,
    // so a test that checks several dialogs must reset Common::sound between them.
    return Common::sound.getFreeConParam(key)->audioId != -1;
}

// A running scene; dialogs on a 200 x 100 content at (500, 300) with scale 0.8, counting their shown and
// closed-done calls. An action's first step comes one frame after it starts, so an animation of d seconds
// ends between frames round(d x 60) and round(d x 60) + 1: the checks look one frame before and two after.
class QJModalDialogExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startOver();
        scene = engine::Scene::create();
        engine.runScene(scene);
    }

    void TearDown() override { startOver(); }

    static void startOver()
    {
        Common::sound.reset();
        VKUtils::resetForTests();
        SoundTemplate::reset();
        ConfigLanguageSetting::release();
    }

    // Zeroes the counters, so a test with several dialogs counts the calls of its latest one. The
    // callbacks add to counters in the fixture, and an earlier dialog left running would add to
    // the same ones.
    QJModalDialogEx* makeDialog(VKBase* content)
    {
        shownCalls = 0;
        closedDoneCalls = 0;
        QJModalDialogEx* dialog = QJModalDialogEx::create(content, false);
        dialog->setOnDialogShown([this](QJModalDialog*) { ++shownCalls; });
        dialog->setOnDialogCloseDone([this](QJModalDialog*) { ++closedDoneCalls; });
        scene->addChild(dialog, 10);
        return dialog;
    }

    // This form also sets the fixture's content, which expectNode() reads. The form above has a
    // parameter of the same name and leaves that member as it was.
    QJModalDialogEx* makeDialog()
    {
        content = VKLayer::create();
        content->setContentSize(kContentSize);
        content->setPosition(kPlace);
        content->setScale(kSavedScale);
        return makeDialog(content);
    }

    // Steps to frame `frames` after the start of an animation that has already run `done` frames.
    void stepTo(int frames, int& done)
    {
        // Callers name frames counted from the start of the animation, and these may only grow;
        // the difference is what is left to run.
        engine.step(frames - done);
        done = frames;
    }

    void expectNode(const Vec2& position, float scaleX, float scaleY, bool visible) const
    {
        EXPECT_NEAR(content->getPositionX(), position.x, 0.01f);
        EXPECT_NEAR(content->getPositionY(), position.y, 0.01f);
        EXPECT_NEAR(content->getScaleX(), scaleX, 0.001f);
        EXPECT_NEAR(content->getScaleY(), scaleY, 0.001f);
        EXPECT_EQ(content->isVisible(), visible);
    }

    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
    VKLayer* content = nullptr;
    int shownCalls = 0;
    int closedDoneCalls = 0;
};

} // namespace

TEST_F(QJModalDialogExTest, CreateWithoutContentAnswersNull)
{
    EXPECT_EQ(QJModalDialogEx::create(nullptr, true), nullptr);
}

TEST_F(QJModalDialogExTest, ShowTypesStartEndAndReportOnTime)
{
    const Size win = engine::Director::getInstance()->getWinSize();
    const float s = kSavedScale;
    const struct
    {
        const char* label;
        int type;
        float maskSeconds;
        // The starts outside the window use half the unscaled content: 100 / 2 = 50 plus a margin
        // of 10 above or below the window, and 200 / 2 = 100 beside it. With the scale of 0.8
        // counted in, the halves would be 40 and 80.
        Vec2 startPosition;
        float startScaleX;
        float startScaleY;
        // Read right after show(), before a frame has run: the animated types have not made the
        // content visible yet.
        bool startVisible;
        int shownFrame; // 0: at once; kNever: never
    } cases[] = {
        {"1 scale bounce", 1, 0.5f, kPlace, s * 0.5f, s * 0.5f, false, framesOf(0.4f)},
        {"2 back-eased pop", 2, 0.5f, kPlace, s * 0.5f, s * 0.5f, false, framesOf(0.5f)},
        {"3 pulse", 3, 0.3f, kPlace, s, s, false, framesOf(0.3f)},
        {"4 grow", 4, 0.5f, kPlace, 0.0f, 0.0f, false, framesOf(0.5f)},
        {"5 shrink", 5, 0.2f, kPlace, s * 1.5f, s * 1.5f, false, framesOf(0.2f)},
        {"6 drop down", 6, 0.5f, Vec2(kPlace.x, win.height + 50.0f + 10.0f), s, s, false, framesOf(0.5f)},
        {"7 rise up", 7, 0.5f, Vec2(kPlace.x, -50.0f - 10.0f), s, s, false, framesOf(0.5f)},
        {"8 stretch", 8, 0.4f, kPlace, s * 0.3f, s * 0.05f, false, framesOf(0.4f)},
        {"9 slide in", 9, 0.5f, Vec2(win.width + 100.0f, kPlace.y), s, s, false, framesOf(0.5f)},
        {"10 instant", 10, 0.5f, kPlace, s, s, true, 0},
        {"11 unknown", 11, 0.5f, kPlace, s, s, false, kNever},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        QJModalDialogEx* dialog = makeDialog();
        dialog->show(c.type);
        EXPECT_FLOAT_EQ(dialog->getMaskDuration(), c.maskSeconds);
        {
            SCOPED_TRACE("start");
            expectNode(c.startPosition, c.startScaleX, c.startScaleY, c.startVisible);
        }
        int done = 0;
        if (c.shownFrame == 0)
        {
            EXPECT_EQ(shownCalls, 1);
        }
        else if (c.shownFrame != kNever)
        {
            // For type 1, 0.4 s is frame 24: no call may have come by frame 23, and one must have
            // come by frame 26.
            stepTo(c.shownFrame - 1, done);
            EXPECT_EQ(shownCalls, 0);
            stepTo(c.shownFrame + 2, done);
            EXPECT_EQ(shownCalls, 1);
        }
        // A full second lies well past the longest animation of 0.5 s, so a repeated call or a
        // late move of the content would show here.
        stepTo(framesOf(1.0f), done);
        EXPECT_EQ(shownCalls, c.shownFrame == kNever ? 0 : 1);
        EXPECT_EQ(dialog->isShown(), c.shownFrame != kNever);
        {
            SCOPED_TRACE("end");
            // The unknown type runs no animation: the content keeps its place and scale, but it
            // stays hidden and the dialog does not count as shown.
            const bool isKnown = c.shownFrame != kNever;
            expectNode(kPlace, s, s, isKnown);
        }
        // Taken out of the scene so that the next case's dialog runs alone.
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExTest, DropDownDipsBelowItsPlaceBeforeLanding)
{
    const struct
    {
        const char* label;
        int type;
        // Type 6 comes from above and type 7 from below. Each first passes its place at y = 300 by
        // 50, to 250 or 350, and then returns to it.
        float lowestY;
    } cases[] = {
        {"6 dips below", 6, kPlace.y - 50.0f},
        {"7 overshoots above", 7, kPlace.y + 50.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        QJModalDialogEx* dialog = makeDialog();
        dialog->show(c.type);
        // The first move ends 0.3 s in, one frame after the start.
        engine.step(framesOf(0.3f) + 1);
        EXPECT_NEAR(content->getPositionY(), c.lowestY, 0.5f);
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExTest, RateOneEasesAreLinear)
{
    const float s = kSavedScale;
    const struct
    {
        const char* label;
        bool isClose;
        int type;
        // An ease with rate 1 leaves the time unchanged, so the scale moves in a straight line.
        // Show 4 is a fifth of the way from 0 to 0.88, at 0.176; close 5 is a quarter of the way
        // from 0.8 to 1.2, at 0.9. Easing in with rate 2 would have covered just a ninth of the
        // way after a third of the time.
        float scaleAfterFiftyMs;
    } cases[] = {
        // A third of the way from s to 1.1 s; a fifth of the way from 0 to 1.1 s.
        {"show 3 eases out", false, 3, s * (1.0f + 0.1f / 3.0f)},
        {"show 4 eases out", false, 4, s * 1.1f * 0.2f},
        {"close 3 eases in", true, 3, s * (1.0f + 0.1f / 3.0f)},
        {"close 5 eases in", true, 5, s * (1.0f + 0.5f / 4.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        QJModalDialogEx* dialog = makeDialog();
        if (c.isClose)
        {
            dialog->show(QJModalDialogEx::kAnimationInstant);
            engine.step();
            dialog->close(c.type);
        }
        else
            dialog->show(c.type);
        // Four frames: the first only starts the action, the next three make up the 0.05 s.
        engine.step(1 + framesOf(0.05f));
        EXPECT_NEAR(content->getScaleX(), c.scaleAfterFiftyMs, 0.002f);
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExTest, CloseTypesEndReportAndHideOnTime)
{
    const float s = kSavedScale;
    const struct
    {
        const char* label;
        int type;
        int doneFrame; // 0: at once; kNever: never
        // State after the close has run out. Types 6 and 7 leave by half the content's height plus
        // 10, so to 768 + 60 and to -60. Type 9 leaves on the left, at -100, although it came in
        // from the right. These three stay visible at full opacity, because lying outside the
        // window is what takes them out of sight.
        Vec2 position;
        float scaleX;
        float scaleY;
        bool visible;
        int opacity;
    } cases[] = {
        {"1 scale bounce", 1, framesOf(0.4f), kPlace, s * 0.1f, s * 0.1f, false, 0},
        {"2 back-eased pop", 2, framesOf(0.5f), kPlace, 0.5f, 0.5f, false, 0},
        {"3 pulse", 3, framesOf(0.3f), kPlace, s, s, false, 0},
        {"4 grow", 4, framesOf(0.3f), kPlace, 0.0f, 0.0f, false, 255},
        {"5 shrink", 5, framesOf(0.2f), kPlace, s * 1.5f, s * 1.5f, false, 0},
        {"6 drop down", 6, framesOf(0.5f), Vec2(kPlace.x, 768.0f + 60.0f), s, s, true, 255},
        {"7 rise up", 7, framesOf(0.5f), Vec2(kPlace.x, -60.0f), s, s, true, 255},
        {"8 stretch", 8, framesOf(0.4f), kPlace, s * 0.3f, s * 0.05f, true, 0},
        {"9 slide in", 9, framesOf(0.5f), Vec2(-100.0f, kPlace.y), s, s, true, 255},
        {"10 instant", 10, 0, kPlace, s, s, false, 255},
        {"11 unknown", 11, kNever, kPlace, s, s, true, 255},
    };
    // The table writes the window height as a number, so another window size must stop the test
    // here instead of failing on positions.
    ASSERT_FLOAT_EQ(engine::Director::getInstance()->getWinSize().height, 768.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        QJModalDialogEx* dialog = makeDialog();
        dialog->show(QJModalDialogEx::kAnimationInstant);
        engine.step();
        // The previous case's close sound would still be in its record, and wasPlayed() would
        // answer true for it without a new play.
        Common::sound.reset();
        dialog->close(c.type);
        EXPECT_TRUE(wasPlayed(QJModalDialogEx::kCloseSoundKey));
        int done = 0;
        if (c.doneFrame == 0)
        {
            EXPECT_EQ(closedDoneCalls, 1);
        }
        else if (c.doneFrame != kNever)
        {
            stepTo(c.doneFrame - 1, done);
            EXPECT_EQ(closedDoneCalls, 0);
            stepTo(c.doneFrame + 2, done);
            EXPECT_EQ(closedDoneCalls, 1);
        }
        // The dialog stops showing at a fixed time after close(), whatever the type, even for the
        // unknown one that never reports. stepTo() cannot go back, so this time must lie at least
        // 33 frames after close(): the 0.5 s types have already been stepped to frame 32.
        stepTo(framesOf(QJModalDialog::kCloseHideSeconds) - 1, done);
        EXPECT_TRUE(dialog->isShowing());
        stepTo(framesOf(QJModalDialog::kCloseHideSeconds) + 2, done);
        EXPECT_FALSE(dialog->isShowing());
        stepTo(framesOf(1.0f), done);
        EXPECT_EQ(closedDoneCalls, c.doneFrame == kNever ? 0 : 1);
        expectNode(c.position, c.scaleX, c.scaleY, c.visible);
        EXPECT_EQ(content->getOpacity(), c.opacity);
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExTest, ShowAfterAnOffWindowCloseLandsOnTheSavedPlace)
{
    for (const int type : {6, 7, 9})
    {
        SCOPED_TRACE(type);
        QJModalDialogEx* dialog = makeDialog();
        dialog->show(type);
        engine.stepSeconds(1.0f);
        // -1 is not the number of an animation, yet the close still has to carry the content off
        // its place, as the assert below on the position requires.
        dialog->close(-1);
        engine.stepSeconds(1.0f);
        ASSERT_FALSE(dialog->isShowing());
        // Without this the second show would prove nothing: a close that ended in place also
        // leaves the content where it belongs.
        ASSERT_NE(content->getPosition(), kPlace);
        // This show must aim at the place saved earlier. If it took the node's present position as
        // its target, the content would land outside the window.
        dialog->show(type);
        engine.stepSeconds(1.0f);
        EXPECT_EQ(shownCalls, 2);
        expectNode(kPlace, kSavedScale, kSavedScale, true);
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExTest, SoundFlagDecidesBothSounds)
{
    for (const bool isOn : {true, false})
    {
        SCOPED_TRACE(isOn ? "on" : "off");
        // The run with sound comes first and leaves both ids in their records; without the reset
        // the silent run would find them and fail.
        Common::sound.reset();
        QJModalDialogEx* dialog = makeDialog();
        dialog->setIsPlaySoundEffect(isOn);
        dialog->show(QJModalDialogEx::kAnimationPulse);
        EXPECT_EQ(wasPlayed(QJModalDialogEx::kPopupSoundKey), isOn);
        engine.stepSeconds(0.5f);
        dialog->close(-1);
        EXPECT_EQ(wasPlayed(QJModalDialogEx::kCloseSoundKey), isOn);
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExTest, ClosedDoneCallbackMayRemoveTheDialog)
{
    QJModalDialogEx* dialog = makeDialog();
    dialog->setOnDialogCloseDone([](QJModalDialog* closing) { closing->removeFromParent(); });
    dialog->show(QJModalDialogEx::kAnimationInstant);
    engine.step();
    // With the instant type the callback runs inside close(), so the dialog leaves the scene while
    // its own method is still running. close() must not depend on still being in the scene after
    // that call.
    dialog->close(QJModalDialogEx::kAnimationInstant);
    EXPECT_EQ(scene->getChildren().size(), 0u);
    // Steps past the time at which a closed dialog hides, so an action left behind for the removed
    // dialog would run here.
    engine.stepSeconds(1.0f);
}

namespace
{

// The buttons of the layout fixture: b0 and b1 at saved scale 0.5, b2 at 2, and "panel", a layer.
class QJModalDialogExButtonsTest : public QJModalDialogExTest
{
protected:
    VKLayerJson* makeLayout()
    {
        const std::string file = std::string(VELLI_TEST_DATA) + "/game/core/data/dialogex/buttons2x.json";
        VKLayerJson* layout = VKLayerJson::create(file.c_str());
        // ASSERT_NE returns without a value and cannot stand in a function that answers one. This
        // line only reports a failure, so callers assert again before they use the layout.
        EXPECT_NE(layout, nullptr);
        return layout;
    }
};

} // namespace

TEST_F(QJModalDialogExButtonsTest, ButtonsPopInByTheirPlaceInTheList)
{
    const struct
    {
        const char* label;
        std::vector<std::string> keys;
        float interval;
        // A button starts at 0.2 s plus its place in the list times the interval. In the second
        // case b2 is at place 3, so it starts at 0.2 + 3 x 0.3 = 1.1 s. Keys that give no button
        // still use up a place but do not appear here.
        std::vector<std::pair<std::string, float>> starts; // button, seconds
    } cases[] = {
        {"three at the default interval", {"b0", "b1", "b2"}, 0.2f, {{"b0", 0.2f}, {"b1", 0.4f}, {"b2", 0.6f}}},
        {"missing key and layer keep their places", {"b0", "missing", "panel", "b2", "b1"}, 0.3f,
            {{"b0", 0.2f}, {"b2", 1.1f}, {"b1", 1.4f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKLayerJson* layout = makeLayout();
        ASSERT_NE(layout, nullptr);
        QJModalDialogEx* dialog = makeDialog(layout);
        // The interval and the list are set before show(), which sets up the pop-in.
        dialog->setAddButtonInterval(c.interval);
        for (const std::string& key : c.keys)
            dialog->addAniButton(key);
        dialog->show(QJModalDialogEx::kAnimationInstant);

        std::vector<float> saved;
        std::vector<float> peak(c.starts.size(), 0.0f);
        for (const auto& [key, start] : c.starts)
        {
            // show() sets the scale to 0 at once, before the first frame, so a button does not
            // appear at full size during its delay. The size it grows back to is its saved scale.
            EXPECT_EQ(layout->getSubSprite(key)->getScale(), 0.0f) << key;
            saved.push_back(layout->getSubSprite(key)->getSavedScale());
        }
        // A layer is not animated even when it is listed, and the second case lists it; its scale
        // stays as the layout set it.
        EXPECT_FLOAT_EQ(layout->getSubLayer("panel")->getScale(), 0.5f);
        for (int frame = 1; frame <= framesOf(2.0f); ++frame)
        {
            engine.step();
            for (size_t i = 0; i < c.starts.size(); ++i)
            {
                const float scale = layout->getSubSprite(c.starts[i].first)->getScale();
                // The overshoot lasts only a moment, so the largest scale is collected over all
                // frames and checked after the loop.
                peak[i] = std::max(peak[i], scale);
                const int startFrame = framesOf(c.starts[i].second);
                // A start at 0.2 s is frame 12: the scale is still 0 there, since the action takes
                // its first step a frame later, and it must have grown by frame 14.
                if (frame == startFrame)
                {
                    EXPECT_EQ(scale, 0.0f) << c.starts[i].first << " before its delay";
                }
                if (frame == startFrame + 2)
                {
                    EXPECT_GT(scale, 0.0f) << c.starts[i].first << " after its delay";
                }
            }
        }
        for (size_t i = 0; i < c.starts.size(); ++i)
        {
            SCOPED_TRACE(c.starts[i].first);
            // Each button first passes its own saved scale by a tenth, so b0 peaks at 0.55 and b2
            // at 2.2, and then settles back on it.
            EXPECT_NEAR(peak[i], saved[i] * 1.1f, 0.002f);
            EXPECT_FLOAT_EQ(layout->getSubSprite(c.starts[i].first)->getScale(), saved[i]);
        }
        dialog->removeFromParent();
    }
}

TEST_F(QJModalDialogExButtonsTest, PopInNeedsALayoutAndAList)
{
    VKLayerJson* layout = makeLayout();
    ASSERT_NE(layout, nullptr);
    QJModalDialogEx* withoutList = makeDialog(layout);
    withoutList->show(QJModalDialogEx::kAnimationPulse);
    // Without a list the buttons are left alone: the scale is not even set to 0 for a delay.
    EXPECT_FLOAT_EQ(layout->getSubSprite("b0")->getScale(), 0.5f);

    // A named sprite under a plain layer is not a layout's button.
    VKLayer* plain = VKLayer::create();
    VKSprite* button = VKSprite::create();
    button->setName("b0");
    button->setScale(0.5f);
    plain->addChild(button);
    QJModalDialogEx* notLayout = makeDialog(plain);
    notLayout->addAniButton("b0");
    notLayout->show(QJModalDialogEx::kAnimationPulse);
    // A pop-in would show in two ways: as a scale of 0 right after show(), and as a changed scale
    // in the frames that follow. Both moments are checked.
    EXPECT_FLOAT_EQ(button->getScale(), 0.5f);
    // One second is well past 0.2 s, when the first button of a list would start.
    engine.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(button->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(layout->getSubSprite("b0")->getScale(), 0.5f);
}
