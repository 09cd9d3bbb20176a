/*
 * Opens the snapshot dialog in a running test scene and checks how it scales, how it is timed and
 * what it reports. The fixture supplies the scene and a cached 1363 x 768 screenshot; a test calls
 * snapShow, sets the click callback and then steps the engine, because the flash, the showing and
 * the closing advance with engine time. Two layouts take part: the sample with its timeline, and
 * snapshot_plain.json, which has no aniFlash timeline and a frame too wide for the window.
 */
#include "framework/dialog/QJSnapshotLayerJson.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/LayerColor.h"
#include "platform/scene/Scene.h"
#include "tests/framework/VKTestNode.h"
#include "tests/framework/effects/VKEffectsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using engine::Vec2;

namespace
{

constexpr const char* kSampleLayout = "game/json/snapshot.json";
// The sample's ranges at 60 frames a second: 0-12, 12-36, 48-66.
constexpr float kFlashSeconds = 0.2f;
// Counts from the end of the flash, so the sample dialog is fully shown 0.2 + 0.4 = 0.6 s after it
// opens.
constexpr float kShowSeconds = 0.4f;
constexpr float kCloseSeconds = 0.3f;

class QJSnapshotLayerJsonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These are statics and outlive a test: a switch left off or an old key time could make
        // the back key do nothing here.
        QJToolbar::s_backKeyEnabled = true;
        QJToolbar::s_keyBackClickedTime = 0;
        // Lets the tests name snapshot_plain.json without its folder.
        engine::FileUtils::getInstance().addSearchPath(std::string(VELLI_TEST_DATA) + "/framework/dialog/data/");
        scene = engine::Scene::create();
        engine.runScene(scene);
        screenshot = vktest::solidTexture("snapshot-test-shot", engine::Color4B(10, 120, 200, 255), 1363, 768);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // screenshot without checking it again.
        ASSERT_NE(screenshot, nullptr);
    }
    // Runs before the members are destroyed, so the engine still exists while the cache is
    // emptied.
    void TearDown() override { engine::TextureCache::getInstance()->removeAllTextures(); }

    // The fixture layout with one text replaced, written to the scratch folder; answers its full path.
    std::string variant(const std::string& from, const std::string& to)
    {
        std::ifstream in(std::string(VELLI_TEST_DATA) + "/framework/dialog/data/snapshot_plain.json");
        std::stringstream text;
        text << in.rdbuf();
        // The number gives every call its own file. The table of failures builds all its variants
        // before the first one is loaded, so a shared name would leave just the last text.
        const std::string path = engine.scratchFolder() + "variant" + std::to_string(++variants) + ".json";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the path is handed out.
        std::ofstream(path) << VKUtils::replace(text.str(), from, to);
        return path;
    }

    static engine::Node* mask(QJSnapshotLayerJson* dialog)
    {
        // Searches the direct children by type and takes the first match; null when there is none,
        // so callers assert on it.
        for (engine::Node* child : dialog->getChildren())
        {
            if (dynamic_cast<engine::LayerColor*>(child))
                return child;
        }
        return nullptr;
    }

    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
    engine::Texture2D* screenshot = nullptr;
    int variants = 0;
};

TEST_F(QJSnapshotLayerJsonTest, PictureFillsPicAndKeepsItsProportions)
{
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow(kSampleLayout, screenshot, nullptr, 5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), scene);
    VKLayerJson* layout = dialog->getLayerJson();
    VKSprite* picture = dialog->getPictureSprite();
    // The 1363 x 768 picture is first squeezed unevenly into the 400 x 300 node, by about 0.293
    // across and 0.391 down.
    EXPECT_FLOAT_EQ(picture->getScaleX(), 400.0f / 1363.0f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 300.0f / 768.0f);
    EXPECT_EQ(picture->getParent(), layout->getSubLayer("pic"));
    // About 1.331. Widening mainLayer by it undoes the uneven squeeze: 0.293 x 1.331 = 0.391, the
    // same as the vertical scale.
    const float stretch = (300.0f / 768.0f) / (400.0f / 1363.0f);
    engine::Node* mainLayer = layout->getSubLayer("mainLayer");
    EXPECT_FLOAT_EQ(mainLayer->getScaleX(), stretch);
    EXPECT_FLOAT_EQ(mainLayer->getScaleY(), 1.0f);
    for (const char* name : {"close", "button1", "button2", "button3"})
    {
        SCOPED_TRACE(name);
        // The buttons sit under the stretched layer, so they take the inverse, about 0.751, to
        // keep their own shape.
        EXPECT_FLOAT_EQ(layout->getSubNode(name)->getScaleX(), 1.0f / stretch);
        EXPECT_FLOAT_EQ(layout->getSubNode(name)->getScaleY(), 1.0f);
    }
    EXPECT_EQ(layout->getSubNode("close")->getTag(), QJToolbar::kCloseButtonTag);
    // The sample's "bg" fits without shrinking.
    const engine::Rect frame = layout->getSubSprite("bg")->getContentRectInWorld();
    EXPECT_LE(frame.size.width, 1363.0f);
    EXPECT_LE(frame.size.height, 768.0f);
    dialog->setButtonLabelString("text2", "Mail");
    EXPECT_EQ(layout->getSubLabel("text2")->getString(), "Mail");
    // A name the layout lacks must be tolerated; the check is simply that the call returns.
    dialog->setButtonLabelString("nothing", "x");
}

TEST_F(QJSnapshotLayerJsonTest, WideFrameShrinksToTheVisibleWidth)
{
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow("snapshot_plain.json", screenshot, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    const float stretch = (300.0f / 768.0f) / (400.0f / 1363.0f);
    // "bg" is 560 points scaled by 4, then stretched.
    const float f = 1363.0f / (560.0f * 4.0f * stretch);
    engine::Node* mainLayer = dialog->getLayerJson()->getSubLayer("mainLayer");
    // The frame would be 560 x 4 x 1.331 = 2981.6 points wide, so f is about 0.457. It multiplies
    // both axes, which keeps the picture's proportions.
    EXPECT_FLOAT_EQ(mainLayer->getScaleX(), stretch * f);
    EXPECT_FLOAT_EQ(mainLayer->getScaleY(), f);
    EXPECT_NEAR(dialog->getLayerJson()->getSubSprite("bg")->getContentRectInWorld().size.width, 1363.0f, 0.01f);
}

TEST_F(QJSnapshotLayerJsonTest, FlashThenShowThenBackKeyCloseAndRemoval)
{
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow(kSampleLayout, screenshot, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> clicked;
    int nullEvents = 0;
    dialog->setOnButtonClick([&](engine::Node* node, VKTouchEvent* event) {
        clicked.push_back(node->getName());
        // The back key has no touch behind it, so its report carries a null event.
        nullEvents += event == nullptr;
    });
    engine::Node* dim = mask(dialog);
    ASSERT_NE(dim, nullptr);

    // Stops at 0.15 s, inside the flash, where the mask must still be clear; the next step crosses
    // into the show range at 0.25 s.
    engine.stepSeconds(kFlashSeconds - 0.05f);
    EXPECT_EQ(dim->getOpacity(), 0);
    engine.stepSeconds(0.1f);
    EXPECT_FLOAT_EQ(dialog->getMaskDuration(), kShowSeconds);
    EXPECT_FALSE(dialog->isShown());
    engine.stepSeconds(kShowSeconds);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(dim->getOpacity(), 150);

    engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(clicked, std::vector<std::string>{"close"});
    EXPECT_EQ(nullEvents, 1);
    EXPECT_FLOAT_EQ(dialog->getMaskDuration(), kCloseSeconds);
    // The dialog is read again after it has left the scene, so a reference is held here. The guard
    // is declared after the variables the callback captures and therefore goes first.
    engine::RefGuard keep(dialog);
    engine.stepSeconds(kCloseSeconds + 0.05f);
    // At 0.35 s the fade is over but the dialog is still attached; by 0.45 s it must be gone.
    EXPECT_EQ(dialog->getParent(), scene);
    EXPECT_EQ(dim->getOpacity(), 0);
    engine.stepSeconds(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(QJSnapshotLayerJsonTest, ButtonTakesTouchesOverItsIconAndReportsItself)
{
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow(kSampleLayout, screenshot, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> clicked;
    dialog->setOnButtonClick([&](engine::Node* node, VKTouchEvent*) { clicked.push_back(node->getName()); });
    engine.stepSeconds(1.0f);
    ASSERT_TRUE(dialog->isShown());
    engine::Node* button = dialog->getLayerJson()->getSubNode("button1");
    // The icon (56 x 56, centred on the button's left edge) reaches 28 points beyond the left side.
    const Vec2 onIcon = button->convertToWorldSpace(Vec2(-20, 24));
    const Vec2 pastIcon = button->convertToWorldSpace(Vec2(-32, 24));

    engine.touchBegan(1, onIcon);
    EXPECT_EQ(button->getOpacity(), 128);
    engine.step();
    engine.touchEnded(1, onIcon);
    EXPECT_EQ(clicked, std::vector<std::string>{"button1"});
    engine.tap(pastIcon);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(QJSnapshotLayerJsonTest, FailuresAnswerNullWithALogLine)
{
    struct Case
    {
        const char* label;
        std::string layout;
        bool withTexture;
        const char* logFragment;
    };
    // Each variant renames one node the dialog needs, or gives "pic" a height of 0, which leaves
    // no usable scale.
    const Case cases[] = {
        {"missing layout", "game/json/none.json", true, "cannot load game/json/none.json"},
        {"no texture", kSampleLayout, false, "no screenshot for"},
        {"no pic", variant("\"Name\": \"pic\"", "\"Name\": \"picture\""), true, "no node pic"},
        {"no mainLayer", variant("\"Name\": \"mainLayer\"", "\"Name\": \"main\""), true, "no node mainLayer"},
        {"no bg", variant("\"Name\": \"bg\"", "\"Name\": \"back\""), true, "no node bg"},
        {"pic of zero height", variant("\"Y\": 300", "\"Y\": 0"), true, "zero-sized node pic"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        // Compared again after the call: a failed snapShow must leave nothing behind in the scene.
        const size_t children = scene->getChildrenCount();
        EXPECT_EQ(QJSnapshotLayerJson::snapShow(c.layout, c.withTexture ? screenshot : nullptr, nullptr, 0),
            nullptr);
        EXPECT_EQ(engine.countLogLines(c.logFragment), 1);
        EXPECT_EQ(scene->getChildrenCount(), children);
    }
}

TEST_F(QJSnapshotLayerJsonTest, PictureFileThatDoesNotLoadAnswersNull)
{
    EXPECT_EQ(QJSnapshotLayerJson::snapShow(kSampleLayout, "snapshot/none.png"), nullptr);
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow(kSampleLayout, "snapshot/bg.png");
    ASSERT_NE(dialog, nullptr);
    // Here the width comes from the file: bg.png is 560 wide, not 1363.
    EXPECT_FLOAT_EQ(dialog->getPictureSprite()->getScaleX(), 400.0f / 560.0f);
}

TEST_F(QJSnapshotLayerJsonTest, WithoutTimelineTheDialogStillShowsClosesAndLeaves)
{
    int beneathClicks = 0;
    VKTestNode* beneath = VKTestNode::create(engine::Size(1363, 768));
    beneath->setOnClick([&beneathClicks](engine::Node*, VKTouchEvent*) { ++beneathClicks; });
    // Lies below the dialog and covers the window, so it receives a tap once nothing above takes
    // it.
    scene->addChild(beneath, -1);
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow("snapshot_plain.json", screenshot, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    int closes = 0;
    dialog->setOnButtonClick([&closes](engine::Node* node, VKTouchEvent*) { closes += node->getName() == "close"; });
    engine.step(3);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_GE(engine.countLogLines("no timeline for aniFlash"), 1);

    dialog->close(-1);
    EXPECT_EQ(closes, 1);
    engine.stepSeconds(0.2f);
    // What remains is the node beneath; the tap that follows shows that touches are no longer held
    // back.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    engine.tap(Vec2(20, 20));
    EXPECT_EQ(beneathClicks, 1);
}

} // namespace
