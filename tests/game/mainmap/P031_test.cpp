/*
 * Plays the costume scene as a user would, with taps, drags and simulated time, and then reads the
 * result from its layout nodes, the key-value store, the sounds and the actions recorded by the
 * platform side. show() builds the scene through its registered loader and must come before the
 * node helpers, which look names up in that scene's layout. A test that needs a given outfit
 * writes it to the store before show(). The tap helpers wait after each touch because boards slide
 * and characters change over time; tests that look at a moment in between tap the engine directly.
 */
#include "game/mainmap/P031.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/mainmap/ModelBase.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{

engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

class P031Test : public ::testing::Test
{
protected:
    P031Test()
    {
        // These helpers are global and would carry state from one test to the next.
        VKUtils::resetForTests();
        Common::sound.reset();
        // m_side collects the actions that countAnalytics later searches.
        engine::PlatformSide::setCurrent(&m_side);
        // A fixed seed makes the random outfits the same on each run.
        engine::Random::seedEngine(31);
    }
    ~P031Test() override
    {
        Common::sound.reset();
        // m_side is destroyed right after this body, so the global pointer to it is cleared here
        // first.
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
    }

    P031* show()
    {
        // Goes through the loader table, so a scene that is not registered under its number gives
        // null and fails the caller's assertion.
        const PLoader* loader = PLoader::getLoader(GameNumberCostume);
        if (!loader)
            return nullptr;
        auto* layer = dynamic_cast<P031*>(loader->getCreateSceneSelector()(nullptr));
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        m_engine.runScene(scene);
        m_engine.stepSeconds(0.6f);
        m_scene = layer;
        return layer;
    }

    engine::Node* node(const std::string& name) const
    {
        return m_scene && m_scene->getSceneLayout() ? m_scene->getSceneLayout()->getSubNode(name) : nullptr;
    }
    // A child of the list the open board shows.
    engine::Node* listChild(const char* list, const char* name) const
    {
        engine::Node* owner = node(list);
        return owner ? owner->getChildByName(name) : nullptr;
    }
    // Converts the middle of the node's own box to world space, so it also holds for nodes inside
    // a moved layer. A point taken before a board slides is stale afterwards.
    static engine::Vec2 centreOf(engine::Node* target)
    {
        const engine::Size size = target->getContentSize();
        return target->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    // A tap, then time enough for every board animation and debounce to pass.
    void tapNode(engine::Node* target)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_NE(target, nullptr);
        m_engine.tap(centreOf(target));
        m_engine.stepSeconds(0.8f);
    }
    void tapTypeButton(const char* layer, const char* button)
    {
        tapNode(listChild(layer, button));
    }
    void changeCharacter(const char* name)
    {
        tapNode(node(std::string("head_") + name));
        // Comes on top of the 0.8 seconds in tapNode, since a change of character takes longer
        // than a board.
        m_engine.stepSeconds(1.0f);
    }
    // Lists the visible tick marks of a board in child order. An empty list means no piece is
    // ticked, or that the board's node was not found.
    std::vector<std::string> shownTicks(const char* list) const
    {
        std::vector<std::string> shown;
        engine::Node* owner = node(list);
        if (!owner)
            return shown;
        for (engine::Node* child : owner->getChildren())
        {
            if (child->getName().rfind("correct", 0) == 0 && child->isVisible())
                shown.push_back(child->getName());
        }
        return shown;
    }
    int countAnalytics(const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == 43 && action.text == text;
        return count;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    // Not owned: the scene belongs to the director, so a test that replaces it sets this to null.
    P031* m_scene = nullptr;
};

TEST_F(P031Test, RegisteredUnderItsNumberAndShowsVelliFirst)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberCostume);
    EXPECT_EQ(scene->getCharacter(), ModelNameVelli);
    ASSERT_NE(scene->getVelli(), nullptr);
    EXPECT_EQ(scene->getVelli()->getParent(), node("velli"));
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeNone);
    EXPECT_FALSE(scene->isBoardOpen());
    EXPECT_TRUE(node("rightLayerVelli")->isVisible());
    EXPECT_FALSE(node("rightLayerNpc")->isVisible());
    EXPECT_TRUE(VKBase::convertToVKBase(node("head_velli"))->isSelected());
}

TEST_F(P031Test, EachTypeButtonOpensItsBoardWithTheWornPieceTicked)
{
    struct Case
    {
        const char* label;
        const char* button;
        P031::ItemType type;
        const char* highlight;
        const char* firstIcon;
    };
    const Case cases[] = {
        {"hat", "btnHat", P031::ItemTypeHat, "hat_back", "game/p031_costume/hat/icon/hat01.png"},
        {"head", "btnHead", P031::ItemTypeHead, "head_back", "game/p031_costume/head/icon/head01.png"},
        {"cloth", "btnCloth", P031::ItemTypeCloth, "cloth_back", "game/p031_costume/cloth/icon/cloth01.png"},
        {"item", "btnItem", P031::ItemTypeItem, "item_back", "game/p031_costume/item/icon/item01.png"},
    };
    store().setIntegerForKey("velli_select_hat", 4);
    store().setIntegerForKey("velli_select_item", -1);
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    // In the order of cases: hat 4 was stored, head and cloth were not and fall back to piece 1,
    // and item -1 means nothing is worn, so nothing is ticked.
    const std::vector<std::string> worn[] = {{"correct04"}, {"correct01"}, {"correct01"}, {}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        tapTypeButton("rightLayerVelli", c.button);
        EXPECT_EQ(scene->getOpenType(), c.type);
        EXPECT_TRUE(scene->isBoardOpen());
        EXPECT_TRUE(node("normalList")->isVisible());
        EXPECT_FALSE(node("smallList")->isVisible());
        EXPECT_TRUE(listChild("rightLayerVelli", c.highlight)->isVisible());
        auto* first = dynamic_cast<VKSprite*>(listChild("normalList", "item01"));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getSpriteFileName(), c.firstIcon);
        EXPECT_EQ(first->getTag(), 1);
        EXPECT_EQ(shownTicks("normalList"), worn[i]);
        // The board is up, inside the window.
        EXPECT_GT(node("frameLayer")->getPosition().y, 0.0f);
        // The same button again closes it.
        tapTypeButton("rightLayerVelli", c.button);
        EXPECT_EQ(scene->getOpenType(), P031::ItemTypeNone);
        EXPECT_FALSE(scene->isBoardOpen());
        EXPECT_FALSE(listChild("rightLayerVelli", c.highlight)->isVisible());
        // Below zero the board lies under the window's bottom edge.
        EXPECT_LT(node("frameLayer")->getPosition().y, 0.0f);
    }
}

TEST_F(P031Test, SwitchingBoardsKeepsTheCharacterAside)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* characters = node("characterLayer");
    const float home = characters->getPosition().x;
    tapTypeButton("rightLayerVelli", "btnHat");
    const float aside = characters->getPosition().x;
    EXPECT_LT(aside, home);
    // Tapped directly, because tapNode's 0.8 seconds would run past the moment between the two
    // boards.
    m_engine.tap(centreOf(listChild("rightLayerVelli", "btnCloth")));
    // The old board goes first; the new one opens 0.3 s later.
    m_engine.stepSeconds(0.15f);
    EXPECT_FALSE(scene->isBoardOpen());
    // The type still names the old board until the new one opens; only isBoardOpen tells that it
    // is already going.
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeHat);
    m_engine.stepSeconds(0.6f);
    EXPECT_TRUE(scene->isBoardOpen());
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeCloth);
    // The character stays aside across the switch instead of going home and back.
    EXPECT_FLOAT_EQ(characters->getPosition().x, aside);
    EXPECT_TRUE(listChild("rightLayerVelli", "cloth_back")->isVisible());
    EXPECT_FALSE(listChild("rightLayerVelli", "hat_back")->isVisible());
    // The close button puts the character back.
    tapNode(listChild("normalList", "close"));
    EXPECT_FALSE(scene->isBoardOpen());
    EXPECT_FLOAT_EQ(characters->getPosition().x, home);
}

TEST_F(P031Test, ChangingCharacterLocksTheHeadButtonsUntilTheNewOneIsIn)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    tapTypeButton("rightLayerVelli", "btnHat");
    // No waiting here, so the checks below see the change while it is running.
    m_engine.tap(centreOf(node("head_wolf")));
    EXPECT_FALSE(scene->isBoardOpen());
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeNone);
    EXPECT_FALSE(VKBase::convertToVKBase(node("head_boy"))->isClickAble());
    // A head tapped during the change is refused.
    m_engine.tap(centreOf(node("head_boy")));
    m_engine.stepSeconds(1.2f);
    // Wolf and not Boy: the tap during the change was neither acted on nor kept for later.
    EXPECT_EQ(scene->getCharacter(), ModelNameWolf);
    ASSERT_NE(scene->getFriend(), nullptr);
    EXPECT_EQ(scene->getFriend()->getParent(), node("wolf"));
    EXPECT_EQ(scene->getVelli(), nullptr);
    EXPECT_TRUE(node("rightLayerNpc")->isVisible());
    EXPECT_FALSE(node("rightLayerVelli")->isVisible());
    EXPECT_TRUE(VKBase::convertToVKBase(node("head_boy"))->isClickAble());
    EXPECT_TRUE(VKBase::convertToVKBase(node("frameLayer"))->isEnabled());
    EXPECT_TRUE(VKBase::convertToVKBase(node("head_wolf"))->isSelected());
    EXPECT_FALSE(VKBase::convertToVKBase(node("head_velli"))->isSelected());
    // The shown character's own head does nothing.
    m_engine.tap(centreOf(node("head_wolf")));
    // A change would have locked the other heads, so a clickable one shows that none began.
    EXPECT_TRUE(VKBase::convertToVKBase(node("head_boy"))->isClickAble());
}

TEST_F(P031Test, FriendsBoardsUseTheirOwnIconsAndHaveNoHeadBoard)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    changeCharacter("wolf");
    // Velli's buttons are hidden while a friend is shown, so the handler is called directly to
    // reach the refusal.
    scene->onTypeButtonClick(listChild("rightLayerVelli", "btnHead"), nullptr);
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeNone);
    EXPECT_FALSE(scene->isBoardOpen());

    tapTypeButton("rightLayerNpc", "btnCloth");
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeCloth);
    // A friend's clothes use the small list and icons from its own folder; items use the normal
    // list and the icons shared with Velli.
    EXPECT_TRUE(node("smallList")->isVisible());
    EXPECT_FALSE(node("normalList")->isVisible());
    auto* third = dynamic_cast<VKSprite*>(listChild("smallList", "item03"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getSpriteFileName(), "game/p031_costume/npc/wolf/icon/cloth03.png");
    EXPECT_EQ(shownTicks("smallList"), std::vector<std::string>{"correct01"});

    tapTypeButton("rightLayerNpc", "btnItem");
    EXPECT_TRUE(node("normalList")->isVisible());
    auto* ninth = dynamic_cast<VKSprite*>(listChild("normalList", "item09"));
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(ninth->getSpriteFileName(), "game/p031_costume/item/icon/item09.png");
}

TEST_F(P031Test, TappingAPieceDressesAndStoresIt)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    tapTypeButton("rightLayerVelli", "btnHat");
    tapNode(listChild("normalList", "item03"));
    EXPECT_EQ(store().getIntegerForKey("velli_select_hat", 0), 3);
    EXPECT_EQ(shownTicks("normalList"), std::vector<std::string>{"correct03"});
    EXPECT_EQ(scene->getDressCount(ModelNameVelli), 1);
    // A worn head comes off with the same tap.
    tapTypeButton("rightLayerVelli", "btnHead");
    tapNode(listChild("normalList", "item01"));
    // Nothing was stored for the head, so piece 1 was worn by default and the tap takes it off as
    // -1. The fallback of 0 would show a missing entry.
    EXPECT_EQ(store().getIntegerForKey("velli_select_head", 0), -1);
    EXPECT_TRUE(shownTicks("normalList").empty());
}

TEST_F(P031Test, FriendsWornItemComesOffAndWornClothStaysOn)
{
    store().setIntegerForKey("wolfItemNo", 4);
    store().setIntegerForKey("wolfClothNo", 2);
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    changeCharacter("wolf");
    tapTypeButton("rightLayerNpc", "btnItem");
    EXPECT_EQ(shownTicks("normalList"), std::vector<std::string>{"correct04"});
    tapNode(listChild("normalList", "item04"));
    EXPECT_EQ(store().getIntegerForKey("wolfItemNo", 0), -1);
    EXPECT_TRUE(shownTicks("normalList").empty());
    // Taking a piece off neither cheers nor counts as dressing.
    EXPECT_FALSE(Common::sound.isPlaying("Wolf:happy"));
    EXPECT_EQ(scene->getDressCount(ModelNameWolf), 0);

    tapTypeButton("rightLayerNpc", "btnCloth");
    tapNode(listChild("smallList", "item02"));
    // Unlike an item, a friend's cloth cannot be taken off: tapping the worn one leaves 2 stored.
    EXPECT_EQ(store().getIntegerForKey("wolfClothNo", 0), 2);
    EXPECT_EQ(shownTicks("smallList"), std::vector<std::string>{"correct02"});

    // A new piece cheers.
    tapNode(listChild("smallList", "item03"));
    EXPECT_EQ(store().getIntegerForKey("wolfClothNo", 0), 3);
    EXPECT_EQ(scene->getDressCount(ModelNameWolf), 1);
    // The cheer may be over after tapNode's wait, so the test asks whether an audio id was set
    // instead of whether it is playing.
    EXPECT_NE(Common::sound.getFreeConParam("Wolf:happy")->audioId, -1);
}

TEST_F(P031Test, RandomDressesEveryTypeAndTicksOnlyTheOpenBoard)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    changeCharacter("wolf");
    tapTypeButton("rightLayerNpc", "btnCloth");
    tapNode(node("random"));
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeCloth);
    // The fallbacks equal the default outfit, so a draw that leaves a piece unchanged and unstored
    // still reads as a value in range.
    const int hat = store().getIntegerForKey("wolfHatNo", 1);
    const int cloth = store().getIntegerForKey("wolfClothNo", 1);
    const int item = store().getIntegerForKey("wolfItemNo", -1);
    EXPECT_GE(hat, 1);
    EXPECT_LE(hat, 3);
    EXPECT_GE(cloth, 1);
    EXPECT_LE(cloth, 3);
    EXPECT_TRUE(item == -1 || (item >= 1 && item <= 9)) << item;
    // The tick has to match the stored cloth: 2 gives "correct02". Hat and item may have changed
    // too, but their boards are not open.
    EXPECT_EQ(shownTicks("smallList"), std::vector<std::string>{"correct0" + std::to_string(cloth)});
    // The fallback is true, so false can come only from the store.
    EXPECT_FALSE(store().getBoolForKey(P031::kFirstRandomKey, true));

    // With the board closed the random still dresses; "costume_random" went once.
    tapNode(listChild("smallList", "close"));
    const int before = scene->getDressCount(ModelNameWolf);
    for (int i = 0; i < 3; ++i)
        tapNode(node("random"));
    EXPECT_EQ(scene->getOpenType(), P031::ItemTypeNone);
    EXPECT_GT(scene->getDressCount(ModelNameWolf), before);
    EXPECT_EQ(countAnalytics("costume_random"), 1);
}

TEST_F(P031Test, DraggingACopyOntoTheCharacterDressesItAndElsewhereSendsItBack)
{
    store().setIntegerForKey("velli_select_cloth", 1);
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    tapTypeButton("rightLayerVelli", "btnCloth");
    engine::Node* worn = listChild("normalList", "item01");
    engine::Node* other = listChild("normalList", "item05");
    const engine::Vec2 character = centreOf(node("velli")) + engine::Vec2(0.0f, 60.0f);
    const engine::Vec2 outside(1000.0f, 700.0f);

    // The worn piece gives no copy.
    m_engine.touchBegan(0, centreOf(worn));
    for (int i = 1; i <= 10; ++i)
    {
        m_engine.touchMoved(0, centreOf(worn) + engine::Vec2(-12.0f * i, 0.0f));
        m_engine.step();
        EXPECT_EQ(scene->getChildByTag(P031::kDragCopyTag), nullptr);
    }
    m_engine.touchEnded(0, centreOf(worn) + engine::Vec2(-120.0f, 0.0f));
    m_engine.stepSeconds(0.6f);

    // Dropped outside: the copy goes back and is removed; nothing changes.
    const engine::Vec2 start = centreOf(other);
    m_engine.drag(start, outside);
    EXPECT_EQ(store().getIntegerForKey("velli_select_cloth", 0), 1);
    // Only the copy travels; the icon stays in the list, which is why start can be used again for
    // the next drag.
    EXPECT_FLOAT_EQ(centreOf(other).x, start.x);
    m_engine.stepSeconds(0.6f);
    // Searched by type and not by tag, so a copy that has lost its tag is found too.
    for (engine::Node* child : scene->getChildren())
        EXPECT_EQ(dynamic_cast<VKSprite*>(child), nullptr) << "copy left behind";

    // Dropped on Velli: dressed.
    m_engine.drag(start, character);
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(store().getIntegerForKey("velli_select_cloth", 0), 5);
    EXPECT_EQ(shownTicks("normalList"), std::vector<std::string>{"correct05"});
    EXPECT_EQ(scene->getChildByTag(P031::kDragCopyTag), nullptr);
}

TEST_F(P031Test, DestructionReportsEveryDressedCharacterOnce)
{
    {
        P031* scene = show();
        ASSERT_NE(scene, nullptr);
        tapTypeButton("rightLayerVelli", "btnHat");
        tapNode(listChild("normalList", "item02"));
        tapNode(listChild("normalList", "item03"));
        changeCharacter("boy");
        ASSERT_EQ(scene->getCharacter(), ModelNameBoy);
        tapTypeButton("rightLayerNpc", "btnHat");
        tapNode(listChild("smallList", "item02"));
        EXPECT_EQ(scene->getDressCount(ModelNameBoy), 1);
        EXPECT_EQ(scene->getOpenType(), P031::ItemTypeHat);
        EXPECT_EQ(store().getIntegerForKey("boyHatNo", 0), 2);
        // The report is made when the scene is destroyed, so it is replaced by an empty one and a
        // few frames let the director release it.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        m_scene = nullptr;
        m_engine.step(3);
    }
    // Two hats for Velli still make one report; Wolf was not dressed and gets none.
    EXPECT_EQ(countAnalytics("costume_characters,velli"), 1);
    EXPECT_EQ(countAnalytics("costume_characters,boy"), 1);
    EXPECT_EQ(countAnalytics("costume_characters,wolf"), 0);
}

TEST_F(P031Test, BackButtonLeavesForTheMainMap)
{
    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getBackButton(), nullptr);
    // -1 means the sound has not been started, so the same check after the tap proves that the
    // click played it.
    EXPECT_EQ(Common::sound.getFreeConParam("Common:button1")->audioId, -1);
    tapNode(scene->getBackButton());
    // The scene base's back click: its sound, then the switch to the main map.
    EXPECT_NE(Common::sound.getFreeConParam("Common:button1")->audioId, -1);
    // Both outcomes are accepted: the main map is not registered and the loader logs it, or it is
    // and the running scene has changed.
    EXPECT_TRUE(m_engine.hasLogLine("Loading::gotoScene: no registered scene 14")
                || engine::Director::getInstance()->getRunningScene() != scene->getParent());
}

// A layout without timelines: every board and character step runs at once, so nothing stays locked.
TEST_F(P031Test, MissingAnimationsDoNotLockTheScene)
{
    // FileUtils is one shared instance, so its paths are kept here and put back at the end.
    const std::vector<std::string> searchPaths = engine::FileUtils::getInstance().getSearchPaths();
    std::string text;
    {
        std::ifstream in(engine::FileUtils::getInstance().fullPathForFilename(P031::kLayoutFile));
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t animation = text.find("\"Animation\"");
    ASSERT_NE(animation, std::string::npos);
    // The key is renamed, so the layout reads without a timeline.
    text.replace(animation, 11, "\"NoAnimatio\"");
    const std::string folder = m_engine.scratchFolder() + "stripped/";
    engine::FileUtils::getInstance().createDirectory(folder + "game/json");
    {
        std::ofstream out(folder + P031::kLayoutFile);
        out << text;
    }
    // Added at the front, so the stripped layout is found before the full one.
    engine::FileUtils::getInstance().addSearchPath(folder, true);

    P031* scene = show();
    ASSERT_NE(scene, nullptr);
    // Keeps only the lines of the coming change for the counts below.
    m_engine.clearLog();
    // No time is stepped after the tap: with no timeline to wait for, the change has to finish
    // within it and unlock the heads.
    m_engine.tap(centreOf(node("head_dragon")));
    EXPECT_EQ(scene->getCharacter(), ModelNameDragon);
    EXPECT_TRUE(VKBase::convertToVKBase(node("head_velli"))->isClickAble());
    EXPECT_TRUE(scene->getTopLayer()->isEnabled());
    EXPECT_EQ(m_engine.countLogLines("animation not played: ChangeCharacterIn"), 1);
    EXPECT_EQ(m_engine.countLogLines("animation not played: ChangeCharacterOut"), 1);
    engine::FileUtils::getInstance().setSearchPaths(searchPaths);
}

} // namespace
