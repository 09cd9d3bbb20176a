/*
 * Feeds taps, drags and stepped time to VKButton and checks its click count, sounds, scale,
 * position and title. The fixture owns the engine and a scene that is already running, and it
 * resets static state that would otherwise outlive a test, such as the moving touch id, the
 * registered effects and the class-wide button defaults. Tests either take a staged button from
 * addButton, whose callback counts into clicks, or create one directly to read back its
 * properties. Animation checks step the engine first, so each expected value belongs to a known
 * moment.
 */
#include "framework/nodes/VKButton.h"

#include "framework/services/VKUtils.h"
#include "platform/audio/AudioEngine.h"
#include "platform/nodes/Label.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using engine::Size;
using engine::Vec2;

namespace
{

const char* const kSound = "sounds/common/button.wav";
const char* const kSoundKey = "click";
const Vec2 kCentre(100, 100);

class VKButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This id is static and may hold a value from an earlier test. The tests press with touch
        // id 0, which -1 cannot match.
        VKBase::globalMovingTouchId = -1;
        VKUtils::resetForTests();
        engine::AudioEngine::getInstance().reset();
        // Registered after both resets, so that neither stands between the registration and the
        // test that plays the key.
        VKUtils::addEffect(kSoundKey, kSound);
        scene = engine::Scene::create();
        engine.runScene(scene);
    }
    void TearDown() override
    {
        // The defaults are static and are picked up by buttons created later, so a value left here
        // would change the animations or sound of the next test.
        VKButton::setDefaultClickAniType(VKButton::kClickAniNone);
        VKButton::setDefaultNormalAniType(VKButton::kNormalAniNone);
        VKButton::setDefaultClickSoundName(nullptr);
        VKUtils::resetForTests();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // An 8 x 8 button centred on kCentre, on the stage, counting its clicks.
    VKButton* addButton(VKButton::ClickAniType type, float scale = 1.0f)
    {
        VKButton* button = VKButton::create("framework/a.png");
        button->setClickAniType(type);
        // The scale must be set before addChild: the animations work around the saved scale, which
        // is the one the button has when it enters the stage.
        button->setScale(scale);
        button->setPosition(kCentre);
        // Counts into the fixture, so several buttons in one test share the counter unless the
        // test zeroes it.
        button->setOnClick([this](engine::Node*, VKTouchEvent*) { ++clicks; });
        scene->addChild(button);
        return button;
    }

    // Audio ids count up by one per play, so two probes around an interval tell how many sounds it played.
    int probe() { return engine::AudioEngine::getInstance().play(kSound); }

    engine::TestEngine engine;
    // Not owned here; the fixture never releases it.
    engine::Scene* scene = nullptr;
    int clicks = 0;
};

TEST_F(VKButtonTest, BounceDropsASecondTapUntilItEnds)
{
    VKButton* button = addButton(VKButton::kClickAniScale);
    button->setClickSoundName(kSoundKey);
    const int before = probe();
    engine.tap(kCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(button->getActionByTag(VKButton::kClickBounceTag), nullptr);
    // The bounce is still running 0.2 s after the first tap, so the second tap must neither click
    // nor play a sound.
    engine.stepSeconds(0.2f);
    engine.tap(kCentre);
    EXPECT_EQ(clicks, 1);
    // If the first probe got id 7, the click took 8 and this probe gets 9: 9 - 7 - 1 = 1 sound. A
    // sound from the dropped tap would make it 2.
    EXPECT_EQ(probe() - before - 1, 1);

    // Now 0.8 s after the first tap: the bounce action is gone and the button accepts taps again.
    engine.stepSeconds(0.6f);
    EXPECT_EQ(button->getActionByTag(VKButton::kClickBounceTag), nullptr);
    engine.tap(kCentre);
    EXPECT_EQ(clicks, 2);
}

TEST_F(VKButtonTest, EmptySoundNamePlaysNothing)
{
    addButton(VKButton::kClickAniNone);
    const int before = probe();
    engine.tap(kCentre);
    EXPECT_EQ(clicks, 1);
    // With no sound in between, the two probes get neighbouring ids, so the difference of 1 less 1
    // is 0.
    EXPECT_EQ(probe() - before - 1, 0);
}

TEST_F(VKButtonTest, SqueezeFollowsTheFingerAndNeverMoves)
{
    struct Case
    {
        const char* label;
        Vec2 releaseAt;
        int expectedClicks;
    };
    const Case cases[] = {
        {"released on the button", kCentre, 1},
        {"dragged out and released there", Vec2(200, 200), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The cases share one fixture, so the count of the previous case has to be cleared.
        clicks = 0;
        VKButton* button = addButton(VKButton::kClickAniSqueeze, 0.5f);
        engine.step();
        EXPECT_TRUE(button->isMoveAble());
        engine.touchBegan(0, kCentre);
        engine.stepSeconds(0.2f);
        // Holding stretches the width to 1.1 and flattens the height to 0.8 of the saved scale:
        // 0.5 * 1.1 = 0.55 and 0.5 * 0.8 = 0.4.
        EXPECT_NEAR(button->getScaleX(), 0.55f, 0.01f);
        EXPECT_NEAR(button->getScaleY(), 0.4f, 0.01f);
        engine.touchMoved(0, c.releaseAt);
        engine.stepSeconds(0.2f);
        engine.touchEnded(0, c.releaseAt);
        // Leaves time for the spring-back to finish before the resting scale is checked.
        engine.stepSeconds(1.0f);
        EXPECT_EQ(clicks, c.expectedClicks);
        // Although isMoveAble() is true, dragging the finger 100 units away on both axes must
        // leave the button in place.
        EXPECT_EQ(button->getPosition(), kCentre);
        EXPECT_NEAR(button->getScaleX(), 0.5f, 0.001f);
        EXPECT_NEAR(button->getScaleY(), 0.5f, 0.001f);
        // Otherwise the next case would put a second button over this one at kCentre, and both
        // could compete for the touch.
        button->removeFromParent();
    }
}

TEST_F(VKButtonTest, ClickSoundPlaysOnceWithoutLooping)
{
    addButton(VKButton::kClickAniNone)->setClickSoundName(kSoundKey);
    const int before = probe();
    engine.tap(kCentre);
    // The click is the next sound played after the probe, so its id is the probe's plus one.
    const int clickSound = before + 1;
    auto& audio = engine::AudioEngine::getInstance();
    const std::vector<int> playing = audio.getPlayingIds();
    // Finding the id now is what gives the last check its meaning: a wrong id would be absent from
    // the later list too.
    ASSERT_NE(std::find(playing.begin(), playing.end(), clickSound), playing.end());
    const float length = audio.getFileDuration(kSound);
    ASSERT_GT(length, 0.0f);
    // Runs just past the end of the file; a looping sound would still be listed as playing.
    engine.stepSeconds(length + 0.1f);
    const std::vector<int> after = audio.getPlayingIds();
    EXPECT_EQ(std::find(after.begin(), after.end(), clickSound), after.end()) << "the click sound has ended";
}

TEST_F(VKButtonTest, SqueezeSpringsBackAroundTheSavedScale)
{
    // The peaks of the spring-back after the finger leaves: 1.2, 1.12 and 1.05 times the saved scale.
    VKButton* button = addButton(VKButton::kClickAniSqueeze, 0.5f);
    engine.step();
    engine.touchBegan(0, kCentre);
    engine.stepSeconds(0.2f);
    // The spring-back starts when the finger leaves the button, not when it is lifted, so
    // touchEnded can wait until the frames have been sampled.
    engine.touchMoved(0, Vec2(200, 200));
    std::vector<float> peaks;
    float previous = button->getScaleX();
    // The width is at about 0.55 here and climbs to the first peak at 0.6, so the search starts in
    // the rising state.
    bool rising = true;
    for (int frame = 0; frame < 60; ++frame)
    {
        engine.step();
        const float scale = button->getScaleX();
        // A peak is known only one frame late, when the scale first drops, so the previous value
        // is the one recorded.
        if (rising && scale < previous)
            peaks.push_back(previous);
        // An unchanged scale keeps the current direction. In 0.58, 0.60, 0.60, 0.57 the flat top
        // stays "rising", and 0.60 is recorded once instead of being lost.
        rising = scale > previous || (scale == previous && rising);
        previous = scale;
    }
    engine.touchEnded(0, Vec2(200, 200));
    // Must stop the test on a mismatch, because the next lines index three elements.
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_NEAR(peaks[0], 0.6f, 0.002f);
    EXPECT_NEAR(peaks[1], 0.56f, 0.002f);
    EXPECT_NEAR(peaks[2], 0.525f, 0.002f);
    EXPECT_NEAR(button->getScaleX(), 0.5f, 0.001f);
}

TEST_F(VKButtonTest, SqueezeRefusedByTheTouchAbleCallbackReturnsToRest)
{
    VKButton* button = addButton(VKButton::kClickAniSqueeze);
    button->setOnTouchAble([](engine::Node*, VKTouchEvent*) { return false; });
    engine.step();
    engine.touchBegan(0, kCentre);
    // The finger stays down for the whole second, so the return to rest cannot depend on lifting
    // it.
    engine.stepSeconds(1.0f);
    engine.touchEnded(0, kCentre);
    engine.step();
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(button->getScaleX(), 1.0f, 0.001f);
    EXPECT_NEAR(button->getScaleY(), 1.0f, 0.001f);
}

TEST_F(VKButtonTest, AnimationsScaleAroundTheSavedScale)
{
    struct Case
    {
        const char* label;
        VKButton::NormalAniType idle;
        bool tap;
        // The lowest and highest scale seen on either axis: factors of 1.2, 0.8 and 0.95 on the
        // saved 0.5 give 0.6, 0.4 and 0.475.
        float expectedMin;
        float expectedMax;
    };
    // The button is at scale 0.5 when it enters the stage.
    const Case cases[] = {
        {"idle bounce", VKButton::kNormalAniBounce, false, 0.5f, 0.6f},
        {"idle breathing", VKButton::kNormalAniBreath, false, 0.4f, 0.5f},
        {"idle squash", VKButton::kNormalAniSqueeze, false, 0.475f, 0.5f},
        {"click bounce", VKButton::kNormalAniNone, true, 0.5f, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKButton* button = VKButton::create("framework/a.png");
        button->setNormalAniType(c.idle);
        button->setClickAniType(c.tap ? VKButton::kClickAniScale : VKButton::kClickAniNone);
        button->setScale(0.5f);
        button->setPosition(kCentre);
        button->setOnClick([](engine::Node*, VKTouchEvent*) {});
        scene->addChild(button);
        EXPECT_FLOAT_EQ(button->getSavedScale(), 0.5f);
        if (c.tap)
            engine.tap(kCentre);
        // Both start outside the expected range of 0.4 to 0.6, so the first frame replaces them.
        float low = 1.0f;
        float high = 0.0f;
        for (int frame = 0; frame < 6 * 60; ++frame)
        {
            engine.step();
            low = std::min({low, button->getScaleX(), button->getScaleY()});
            high = std::max({high, button->getScaleX(), button->getScaleY()});
        }
        // The tolerance allows for an extreme that falls between two frames, yet is well below the
        // smallest movement tested, 0.025 for the squash.
        EXPECT_NEAR(low, c.expectedMin, 0.005f);
        EXPECT_NEAR(high, c.expectedMax, 0.005f);
        button->removeFromParent();
    }
}

TEST_F(VKButtonTest, JumpReplacesTheIdleAnimationAndComesBackDown)
{
    VKButton* button = addButton(VKButton::kClickAniNone);
    button->setNormalAniType(VKButton::kNormalAniBreath);
    // On a running button the idle animation starts as soon as its type is set, without a frame in
    // between.
    EXPECT_NE(button->getActionByTag(VKButton::kNormalAniTag), nullptr);
    button->playJumpAni();
    EXPECT_EQ(button->getActionByTag(VKButton::kNormalAniTag), nullptr);
    EXPECT_NE(button->getActionByTag(VKButton::kJumpAniTag), nullptr);
    // Within a frame's worth of movement.
    engine.stepSeconds(0.3f);
    EXPECT_NEAR(button->getPositionY(), kCentre.y + 5.0f, 0.5f);
    // 1.2 s after the start the jump has brought the button back to its original height.
    engine.stepSeconds(0.9f);
    EXPECT_NEAR(button->getPositionY(), kCentre.y, 0.5f);
}

TEST_F(VKButtonTest, TitleIsCentredAndShownOnlyWithText)
{
    VKButton* button = VKButton::create("framework/a.png");
    button->setTitle(nullptr);
    engine::Label* title = button->getTitleControl();
    ASSERT_NE(title, nullptr);
    // A null text still creates the label, but empty and hidden, so later calls can reuse it.
    EXPECT_EQ(title->getString(), "");
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(title->getParent(), button->getProtectedNode());
    EXPECT_EQ(title->getLocalZOrder(), 1);

    button->setTitle("Go");
    EXPECT_EQ(button->getTitleControl(), title);
    EXPECT_TRUE(title->isVisible());
    // The middle of the 8 x 8 content; with the anchor at the label's own centre the text is
    // centred on it.
    EXPECT_EQ(title->getPosition(), Vec2(4, 4));
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Once a title exists, this overload leaves it alone: both the label and the text "Go" stay.
    button->setTitle("Other", "fonts/none.ttf", 30.0f, engine::Color3B(255, 0, 0));
    EXPECT_EQ(button->getTitleControl(), title);
    EXPECT_EQ(title->getString(), "Go");
}

TEST_F(VKButtonTest, TrueTypeTitleTakesWholeFontSizes)
{
    VKButton* trueType = VKButton::create("framework/a.png");
    trueType->setTitle("A", "fonts/none.ttf", 10.0f, engine::Color3B(255, 0, 0));
    EXPECT_EQ(trueType->getTitleControl()->getTextColor(), engine::Color4B(255, 0, 0, 255));
    trueType->setTitleFontSize(20.7f);
    // The TrueType size is a whole number, so 20.7 loses its fraction and becomes 20 rather than
    // 21. The system font below keeps 20.7.
    EXPECT_EQ(trueType->getTitleControl()->getTTFConfig().fontSize, 20);

    VKButton* system = VKButton::create("framework/a.png");
    system->setTitleSystemFont("A", "Arial", 10.0f, engine::Color3B(0, 0, 255));
    system->setTitleFontSize(20.7f);
    EXPECT_FLOAT_EQ(system->getTitleControl()->getSystemFontSize(), 20.7f);
}

TEST_F(VKButtonTest, ChangedDefaultsApplyToLaterButtons)
{
    // Created before the defaults change, to show that they are read at creation and do not reach
    // existing buttons.
    VKButton* earlier = VKButton::create();
    VKButton::setDefaultClickAniType(VKButton::kClickAniScale);
    VKButton::setDefaultNormalAniType(VKButton::kNormalAniBreath);
    VKButton::setDefaultClickSoundName(kSound);
    VKButton* later = VKButton::create();
    EXPECT_EQ(earlier->getClickAniType(), VKButton::kClickAniNone);
    EXPECT_EQ(earlier->getNormalAniType(), VKButton::kNormalAniNone);
    EXPECT_EQ(earlier->getClickSoundName(), "");
    EXPECT_EQ(later->getClickAniType(), VKButton::kClickAniScale);
    EXPECT_EQ(later->getNormalAniType(), VKButton::kNormalAniBreath);
    EXPECT_EQ(later->getClickSoundName(), kSound);
}

TEST_F(VKButtonTest, KeepsItsSizeThroughAPictureChange)
{
    VKButton* button = VKButton::create("framework/a.png");
    button->setSelectedSpriteSuffix("_sel", "", false);
    button->setEffect(true);
    // The suffix goes before the extension, so "framework/a.png" becomes "framework/a_sel.png".
    EXPECT_EQ(button->getSpriteFileName(), "framework/a_sel.png");
    EXPECT_EQ(button->getContentSize(), Size(8, 8));
}

} // namespace
