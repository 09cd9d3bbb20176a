/*
 * Builds layouts from JSON fixtures and checks the node trees that result: the name registry,
 * typed lookups, node options, timelines, nesting, backgrounds and size limits. Most tests load a
 * file through the fixture, which puts the layer on a running scene, then look nodes up by name
 * and compare their state. Many of them share tree2x.json, so an edit to that file can break
 * several tests at once. Loading applies frame zero of a timeline, so a value from the file that
 * the timeline overrides has to be read from the node's saved position.
 */
#include "framework/layout/VKLayerJson.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/nodes/VKButton.h"
#include "framework/layout/VKLayerJson1x.h"
#include "framework/layout/VKLayerJson2x.h"
#include "framework/layout/VKLayerJsonValues.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKSpriteImageView.h"
#include "framework/scroll/VKHScrollLayer.h"
#include "framework/scroll/VKVScrollLayer.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/LayerGradient.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/NodeTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace engine;

namespace
{

class VKLayerJsonTest : public ::testing::Test
{
protected:
    VKLayerJsonTest()
    {
        FileUtils::getInstance().setSearchPaths({std::string(VELLI_TEST_DATA) + "/framework/data/", ""});
        m_scene = Scene::create();
        m_engine.runScene(m_scene);
    }
    // This body runs before the members are destroyed, so both caches are emptied while m_engine
    // still exists.
    ~VKLayerJsonTest() override
    {
        VKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        TextureCache::getInstance()->removeAllTextures();
    }

    // Built and shown on the stage.
    VKLayerJson* load(const char* file)
    {
        // A refused file gives null, which is handed on without touching the scene. Tests
        // therefore assert on the result before they use it.
        VKLayerJson* layer = VKLayerJson::create(file);
        if (layer)
            m_scene->addChild(layer);
        return layer;
    }

    // Constructed before the constructor's body runs, so the scene created there already has an
    // engine.
    TestEngine m_engine;
    Scene* m_scene = nullptr;
};

// Counts the background nodes, which carry the tag 32020 and sit in the protected node rather than
// among the ordinary children. The argument must be a VKLayer, since the result of the cast is
// used directly.
int countBackgrounds(Node* layer)
{
    int count = 0;
    for (const Node* child : dynamic_cast<VKLayer*>(layer)->getProtectedNode()->getChildren())
        count += child->getTag() == 32020 ? 1 : 0;
    return count;
}

// Position of the node in its parent's child list, 0 for the first. The node must have a parent;
// -1 means that the list does not hold it.
int childIndex(const Node* node)
{
    const auto& siblings = node->getParent()->getChildren();
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == node)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

TEST_F(VKLayerJsonTest, CreateRefusesUnreadableFiles)
{
    const char* files[] = {"layout/none.json", "layout/empty.json", "layout/not_json.json", "layout/truncated.json"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(VKLayerJson::create(file), nullptr);
    }
    // Refusal and emptiness differ: the files above give null, while this one gives a real layer
    // with nothing registered.
    VKLayerJson* empty = VKLayerJson::create("layout/no_content.json");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSubNodeCount(), 0);
}

TEST_F(VKLayerJsonTest, WidgetTreeReadsAsOldExportEvenWithContent)
{
    VKLayerJson* layer = load("layout/both.json");
    ASSERT_NE(layer, nullptr);
    // The factory returns a different class for each format, so the dynamic type tells which
    // reader was chosen.
    EXPECT_NE(dynamic_cast<VKLayerJson1x*>(layer), nullptr);
    EXPECT_EQ(layer->getSubNode("p"), nullptr);
    VKLayerJson* newer = load("layout/tree2x.json");
    EXPECT_NE(dynamic_cast<VKLayerJson2x*>(newer), nullptr);
    EXPECT_EQ(newer->getJsonFileName(), "layout/tree2x.json");
}

TEST_F(VKLayerJsonTest, JsonHelpers)
{
    const char text[] = R"({"one": 1, "yes": true, "str": "true", "widgetTree": {}, "list": [1, 2]})";
    std::unique_ptr<JsonItem> root = JsonItem::parse(text, std::strlen(text));
    ASSERT_NE(root, nullptr);
    struct Case
    {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // For the three keys that are present, the default is the opposite of the expected result, so
    // falling back to it would fail. The number 1 and the text "true" both read as false, even
    // with a default of true. The absent key yields the default.
    const Case cases[] = {{"one", true, false}, {"yes", false, true}, {"str", true, false}, {"absent", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(VKLayerJson::Json_getBool(root.get(), c.key, c.defaultValue), c.expected);
    }
    // An empty widgetTree object is enough for the 1x format; it needs no content.
    EXPECT_TRUE(VKLayerJson::isJson1x(root.get()));
    const JsonItem* list = root->find("list");
    EXPECT_NE(VKLayerJson::Json_getItemAt(list, 1), nullptr);
    // The list has two items, so 1 is the last valid index. The values 2 and -1 lie just outside
    // the two ends and give null.
    EXPECT_EQ(VKLayerJson::Json_getItemAt(list, 2), nullptr);
    EXPECT_EQ(VKLayerJson::Json_getItemAt(list, -1), nullptr);
}

TEST_F(VKLayerJsonTest, RegistryIsDepthFirstFirstMatchAndCaseSensitive)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    Node* outer = layer->getSubNode("dup");
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(dynamic_cast<VKLayer*>(outer), nullptr);
    // Two nodes share the name "dup". The outer one is registered first, so a lookup by name stops
    // at it, and the inner one follows directly: if the outer has index i, the key at i + 1 is
    // "dup" again.
    EXPECT_EQ(layer->getSubKeyByIndex(layer->getSubNodeIndexByKey("dup") + 1), std::string("dup"));
    EXPECT_EQ(layer->getSubNode("DUP"), nullptr);
    EXPECT_EQ(layer->getSubNode("root"), nullptr) << "the layer itself is not registered";
    EXPECT_EQ(layer->getSubKeyByNode(outer), std::string("dup"));
    EXPECT_EQ(layer->getSubNodeByIndex(-1), nullptr);
    // The count itself is one past the last index. Node and key lookups both answer null there, so
    // a loop that runs too far gets no stale entry.
    EXPECT_EQ(layer->getSubNodeByIndex(layer->getSubNodeCount()), nullptr);
    EXPECT_EQ(layer->getSubKeyByIndex(layer->getSubNodeCount()), nullptr);
    EXPECT_NE(layer->getSubNode(""), nullptr) << "an item without a name registers under an empty name";

    // Removal by name takes the first match, which uncovers the inner sprite under the same name.
    // That sprite's entry is still there right after the call and is gone once a frame has passed,
    // so the step below is part of the check.
    layer->removeSubNode("dup", true);
    Node* inner = layer->getSubNode("dup");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<VKSprite*>(inner), nullptr);
    m_engine.step();
    EXPECT_EQ(layer->getSubNode("dup"), nullptr) << "removed with its parent, the inner node is gone";
}

TEST_F(VKLayerJsonTest, TypedLookups)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getSubSprite("btn"), nullptr) << "a button is a sprite";
    EXPECT_NE(layer->getSubButton("btn"), nullptr);
    // A typed lookup gives null both for a node of another kind, as here, and for an unknown name,
    // as with "nothing" below. A caller cannot tell the two apart from the result.
    EXPECT_EQ(layer->getSubButton("bg"), nullptr);
    EXPECT_NE(layer->getSubSprite("image"), nullptr);
    EXPECT_NE(layer->getSubImageView("image"), nullptr);
    EXPECT_NE(layer->getSubLayer("nested"), nullptr);
    EXPECT_NE(layer->getSubLayerJson("nested"), nullptr);
    EXPECT_NE(layer->getSubLayer("list"), nullptr);
    EXPECT_NE(layer->getSubScrollLayer("list"), nullptr);
    EXPECT_NE(layer->getSubLabel("label"), nullptr);
    EXPECT_NE(layer->getSubSkeleton("hero"), nullptr);
    EXPECT_NE(layer->getSubBase("bg"), nullptr);
    // A label is not a VKBase, so this lookup misses it although the name is registered.
    EXPECT_EQ(layer->getSubBase("label"), nullptr);
    EXPECT_EQ(layer->getSubParticle("bg"), nullptr);
    EXPECT_EQ(layer->getSubTMXTiledMap("bg"), nullptr);
    EXPECT_EQ(layer->getSubSkeleton("nothing"), nullptr);
}

TEST_F(VKLayerJsonTest, SetAndReplaceSubNode)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    const int count = layer->getSubNodeCount();
    Node* extra = Node::create();
    // A new name adds an entry, while the same name a second time swaps the node in place. The
    // count thus rises by one over both calls, not by two.
    layer->setSubNode("extra", extra);
    EXPECT_EQ(layer->getSubNodeCount(), count + 1);
    EXPECT_EQ(extra->getParent(), nullptr) << "the scene graph is not touched";
    Node* other = Node::create();
    layer->setSubNode("extra", other);
    EXPECT_EQ(layer->getSubNodeCount(), count + 1);
    EXPECT_EQ(layer->getSubNode("extra"), other);

    Node* old = layer->getSubNode("bg");
    Node* parent = old->getParent();
    const int z = old->getLocalZOrder();
    const int tag = old->getTag();
    // The replacement takes the old node out of its parent. The guard holds it so that its parent
    // can still be read afterwards.
    RefGuard keepOld(old);

    VKSprite* plain = VKSprite::create();
    plain->setPosition(Vec2(1.0f, 2.0f));
    // With the copy flag off, the new node keeps its own position of (1, 2), but it still takes
    // over the parent, z order, tag and name. Those belong to the place in the tree, not to the
    // copied properties.
    layer->replaceSubNode("bg", plain, false);
    EXPECT_EQ(layer->getSubNode("bg"), plain);
    EXPECT_EQ(plain->getParent(), parent);
    EXPECT_EQ(plain->getLocalZOrder(), z);
    EXPECT_EQ(plain->getTag(), tag);
    EXPECT_EQ(plain->getName(), "bg");
    EXPECT_EQ(plain->getPosition(), Vec2(1.0f, 2.0f));
    EXPECT_EQ(old->getParent(), nullptr);

    VKSprite* copied = VKSprite::create();
    // The node now registered as "bg" is the plain sprite at (1, 2), so that is the position
    // copied here.
    layer->replaceSubNode("bg", copied, true);
    EXPECT_EQ(copied->getPosition(), Vec2(1.0f, 2.0f));

    // Defensive cases: a null node, and an entry whose node has no parent.
    layer->replaceSubNode("bg", nullptr, true);
    // A null replacement changes nothing: the entry still leads to the sprite set before.
    EXPECT_EQ(layer->getSubNode("bg"), copied);
    VKSprite* orphanReplacement = VKSprite::create();
    layer->replaceSubNode("extra", orphanReplacement, true);
    // The node under "extra" was registered but had no parent. There is no place in a tree to take
    // over, so the registry entry is the part that changes.
    EXPECT_EQ(layer->getSubNode("extra"), orphanReplacement);
    EXPECT_EQ(orphanReplacement->getParent(), nullptr);
}

TEST_F(VKLayerJsonTest, SetSubNodeOnClickOnlyForFrameworkNodes)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    // The click handler belongs to VKBase, which a label is not, so nothing is set and null comes
    // back. The same call on "bg" returns the node, and its last argument of false turns touch
    // swallowing off.
    EXPECT_EQ(layer->setSubNodeOnClick("label", nullptr, 0, 0, true), nullptr);
    VKBase* base = layer->setSubNodeOnClick("bg", [](Node*, VKTouchEvent*) {}, 0, 0, false);
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->isTouchSwallowsTouches());
}

TEST_F(VKLayerJsonTest, TreeSkipsUnlistedKindsAndNumbersChildrenByTens)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getSubNode("wrapper"), nullptr);
    EXPECT_EQ(layer->getSubNode("hiddenButton"), nullptr);
    // The first child that is built gets z order 10 and the second 20. The steps of ten leave room
    // to put a node between two neighbours without renumbering them.
    EXPECT_EQ(layer->getSubNode("bg")->getLocalZOrder(), 10);
    EXPECT_EQ(layer->getSubNode("btn")->getLocalZOrder(), 20) << "the skipped item uses no number";
    EXPECT_EQ(layer->getSubNode("editorOnly"), nullptr);
    EXPECT_EQ(layer->getSubNode("badSpine"), nullptr);

    Node* layoutOnly = layer->getSubNode("layoutOnly");
    ASSERT_NE(layoutOnly, nullptr);
    // The item is built, but as something other than a sprite. It still keeps its tag, its
    // position and both children, so the nodes below it are not lost.
    EXPECT_EQ(layer->getSubSprite("layoutOnly"), nullptr);
    EXPECT_EQ(layoutOnly->getChildrenCount(), 2u);
    EXPECT_EQ(layoutOnly->getTag(), 77);
    EXPECT_EQ(layoutOnly->getPosition(), Vec2(5.0f, 6.0f));
    EXPECT_EQ(layer->getSubSprite("lo1")->getParent(), layoutOnly);

    // Wrong-kind "Tag": the default.
    EXPECT_EQ(layer->getSubNode("")->getTag(), -1);
    EXPECT_EQ(childIndex(layer->getSubNode("bg")), 0);
}

TEST_F(VKLayerJsonTest, GeneralOptionsCutToTwoDecimalsAndSnapSkews)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    VKSprite* bg = layer->getSubSprite("bg");
    ASSERT_NE(bg, nullptr);
    // Frame 0 of the timeline moves bg; the keyframe holds (0, 0), so read the file's value from the saved state.
    EXPECT_FLOAT_EQ(bg->getSavedPosition().x, 10.99f);
    EXPECT_FLOAT_EQ(bg->getSavedPosition().y, -3.45f);
    EXPECT_FLOAT_EQ(bg->getScaleX(), 0.29f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 0.57f);
    EXPECT_FLOAT_EQ(bg->getRotationSkewX(), 30.0f);
    EXPECT_FLOAT_EQ(bg->getRotationSkewY(), 30.0f);
    EXPECT_TRUE(bg->isFlippedX());
    EXPECT_EQ(bg->getUserString(), "bgData");
    EXPECT_EQ(bg->getAnimationActionTag(), 1001);

    VKButton* button = layer->getSubButton("btn");
    ASSERT_NE(button, nullptr);
    // The fraction survives here, while both skews of bg came out as 30, so skews are not simply
    // rounded to whole degrees.
    EXPECT_FLOAT_EQ(button->getRotationSkewY(), 30.25f);
    EXPECT_TRUE(button->isClickAble()) << "an empty CallBackName still makes the node clickable";
    EXPECT_TRUE(button->isTouchSwallowsTouches());
    EXPECT_TRUE(button->hasCustomizeTouchRect());
    EXPECT_EQ(button->getNormalFileName(), "framework/a.png");

    Label* label = layer->getSubLabel("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255)) << "a label's CColor is its text colour";
    // A float cannot hold this integer: near two billion its steps are 128 wide, and the nearest
    // one is 2000000000. Equality therefore shows that the tag was not passed through a float.
    EXPECT_EQ(ActionTimeline::getNodeActionTag(label), 2000000001);
}

TEST_F(VKLayerJsonTest, VerticalListMovesItemsUnderItsTopEdge)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    Node* first = layer->getSubNode("item0");
    Node* second = layer->getSubNode("item1");
    ASSERT_NE(first, nullptr);
    // The list places its items downward from its top edge, so the second item ends 110 below the
    // first: 250, then 140. Both values are read from the saved position.
    EXPECT_FLOAT_EQ(dynamic_cast<VKBase*>(first)->getSavedPosition().y, 250.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<VKBase*>(second)->getSavedPosition().y, 140.0f);
}

TEST_F(VKLayerJsonTest, LayerBackgroundsAndClipping)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    VKLayer* colour = layer->getSubLayer("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->isClipAreaEnabled());
    // The background lives in the protected node, apart from the layer's ordinary children, so it
    // is found there by its tag.
    Node* background = colour->getProtectedNode()->getChildByTag(32020);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPosition(), Vec2(40.0f, 30.0f));
    EXPECT_EQ(background->getOpacity(), 128);
    EXPECT_EQ(layer->getSubLayer("gradient")->getProtectedNode()->getChildrenCount(), 2u)
        << "a gradient and a scale-9 picture";
}

TEST_F(VKLayerJsonTest, NestedLayoutsKeepTheirOwnRegistry)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    VKLayerJson* nested = layer->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    // Names inside a nested layout do not reach the outer registry. A caller has to fetch the
    // nested layer first and ask that one for "inner".
    EXPECT_EQ(layer->getSubNode("inner"), nullptr);
    EXPECT_NE(nested->getSubSprite("inner"), nullptr);
    // A nested layout that yields no nodes still leaves a layer in the tree. Its registry is
    // empty, and the outer layout can go on using the name.
    VKLayerJson* missing = layer->getSubLayerJson("missingNested");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getSubNodeCount(), 0);
}

TEST_F(VKLayerJsonTest, SelfNestingIsRefusedWithALogLine)
{
    const char* files[] = {"layout/self_nest.json", "layout/cycle_a.json"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        // The log is cleared for each file, so the count covers this load alone. The layer itself
        // is still built; what is refused is the repeated nesting, with one line per load.
        m_engine.clearLog();
        VKLayerJson* layer = load(file);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(m_engine.countLogLines("nests itself"), 1);
    }
}

TEST_F(VKLayerJsonTest, SkeletonFactorySharesCachedData)
{
    VKLayerJson* first = load("layout/tree2x.json");
    VKLayerJson* second = load("layout/tree2x.json");
    ASSERT_NE(first, nullptr);
    VKSkeletonAnimation* a = first->getSubSkeleton("hero");
    VKSkeletonAnimation* b = second->getSubSkeleton("hero");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compares addresses, not contents: both animations must use the very same data object. Two
    // equal copies would fail.
    EXPECT_EQ(&a->getSkeletonData(), &b->getSkeletonData());
    EXPECT_EQ(b->getAtlasFile(), "skeleton/sample/sample.atlas");
}

TEST_F(VKLayerJsonTest, BuiltLayoutShowsFrameZeroWithoutRunningItsTimeline)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getActionTimeline(), nullptr);
    // Frame zero is applied without leaving an action on the layer. The positions and opacities
    // below are therefore already in place before the first engine step.
    EXPECT_EQ(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
    EXPECT_EQ(layer->getSubNode("bg")->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(layer->getSubNode("bg")->getOpacity(), 100);
    EXPECT_FALSE(layer->getSubNode("colour")->isVisible()) << "a negative action tag binds its node";
    EXPECT_EQ(layer->getSubNode("label")->getPosition(), Vec2(7.0f, 8.0f)) << "a large action tag stays exact";
    // Two nodes share tag 3003: the last visited is animated.
    EXPECT_EQ(layer->getSubNode("twin1")->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(layer->getSubNode("twin2")->getPosition(), Vec2(1.0f, 2.0f));
    // Three more frames would move things on if the timeline were running, so bg must still be
    // where frame zero put it.
    m_engine.step(3);
    EXPECT_EQ(layer->getSubNode("bg")->getPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(VKLayerJsonTest, TimelineReading)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    VKActionTimeline* timeline = layer->getActionTimeline();
    EXPECT_EQ(timeline->getDuration(), 60);
    EXPECT_TRUE(timeline->isAnimationInfoExists("show"));
    EXPECT_TRUE(timeline->isAnimationInfoExists("a"));
    // A property that is not read still gets its timeline, but without frames. Code that walks the
    // timelines has to allow for an empty one.
    int emptyTimelines = 0;
    for (const NodeTimeline* nodeTimeline : timeline->getTimelines())
        emptyTimelines += nodeTimeline->getFrames().empty() ? 1 : 0;
    EXPECT_EQ(emptyTimelines, 1) << "the Skew property gets no frames";
    VKLayerJson* noTimeline = load("layout/self_nest.json");
    EXPECT_EQ(noTimeline->getActionTimeline(), nullptr);
    // Without a timeline, playing gives null and the duration is 0, so a caller may ask for an
    // animation without first checking that the layout has any.
    EXPECT_EQ(noTimeline->playAnimation("show", false, false, nullptr, nullptr), nullptr);
    EXPECT_FLOAT_EQ(noTimeline->getAnimationDuration(""), 0.0f);
}

TEST_F(VKLayerJsonTest, RebuildWhileALoopingCloneRunsIsSafe)
{
    VKLayerJson2x* layer = dynamic_cast<VKLayerJson2x*>(load("layout/tree2x.json"));
    ASSERT_NE(layer, nullptr);
    layer->playAnimation("show", false, true, nullptr, nullptr);
    m_engine.step(5);
    // The rebuild comes five frames into a running animation, whose target nodes are about to be
    // replaced. The action must be gone as soon as the call returns, and the frames stepped
    // afterwards show that nothing still acts on the old nodes.
    ASSERT_TRUE(layer->initFromJsonFile("layout/trim2x.json"));
    EXPECT_EQ(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
    m_engine.step(5);
    EXPECT_NE(layer->getSubNode("X"), nullptr);
    EXPECT_EQ(layer->getSubNode("bg"), nullptr);
}

TEST_F(VKLayerJsonTest, ScrollKindsTakeDirectionPagingAndBackground)
{
    VKLayerJson* layer = load("layout/tree2x.json");
    ASSERT_NE(layer, nullptr);
    VKScrollLayer* scroll = layer->getSubScrollLayer("scroll");
    VKScrollLayer* pages = layer->getSubScrollLayer("pages");
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(pages, nullptr);
    EXPECT_NE(dynamic_cast<VKVScrollLayer*>(scroll), nullptr);
    EXPECT_NE(dynamic_cast<VKHScrollLayer*>(pages), nullptr);
    EXPECT_FALSE(scroll->isPaging());
    EXPECT_TRUE(pages->isPaging());
    EXPECT_NE(scroll->getProtectedNode()->getChildByTag(32020), nullptr);
    // The background sits in the protected node and so does not count as an item.
    EXPECT_EQ(scroll->getItemCount(), 1) << "the scroll layer takes its sub-nodes once added";
    EXPECT_TRUE(scroll->isClipAreaEnabled());
}

TEST_F(VKLayerJsonTest, AlphaReachesTheOpacity)
{
    VKLayerJson* layer = load("layout/alpha2x.json");
    ASSERT_NE(layer, nullptr);
    // Values outside 0 to 255 go to the nearer end: -1 gives 0 and 256 gives 255. A bare
    // conversion to uint8_t would wrap them instead, to 255 and 0, turning a hidden node opaque
    // and an opaque one invisible.
    const struct
    {
        const char* name;
        uint8_t expected;
    } cases[] = {
        {"aMinus1", 0}, {"a0", 0}, {"a1", 1}, {"a128", 128}, {"a254", 254}, {"a255", 255}, {"a256", 255},
        {"aAbsent", 255},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* node = layer->getSubNode(c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getOpacity(), c.expected);
    }
}

TEST_F(VKLayerJsonTest, RebuildingKeepsOneRootBackground)
{
    VKLayerJson* layer = load("layout/background2x.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(countBackgrounds(layer), 1);
    std::unique_ptr<JsonItem> root = VKLayerJson::readJsonFromFile("layout/background2x.json");
    ASSERT_NE(root, nullptr);
    // Loading was the first build, so the loop makes the second and third from one parsed tree. A
    // background left over from the build before would raise the count to 2 in the first pass. The
    // inner panel is counted as well as the root.
    for (int build = 2; build <= 3; ++build)
    {
        SCOPED_TRACE(build);
        ASSERT_TRUE(layer->initFromJson(root.get(), "layout/background2x.json"));
        EXPECT_EQ(countBackgrounds(layer), 1);
        EXPECT_EQ(countBackgrounds(layer->getSubNode("gradient")), 1);
    }
}

TEST_F(VKLayerJsonTest, GradientVectorIsTakenAsWritten)
{
    VKLayerJson* layer = load("layout/background2x.json");
    ASSERT_NE(layer, nullptr);
    VKLayer* panel = layer->getSubLayer("gradient");
    ASSERT_NE(panel, nullptr);
    auto* gradient = dynamic_cast<LayerGradient*>(panel->getProtectedNode()->getChildByTag(32020));
    ASSERT_NE(gradient, nullptr);
    // The third decimal has to survive. The cut to two decimals used for other values would turn
    // 0.123 into 0.12 and -0.987 into -0.98, and so tilt the gradient.
    EXPECT_FLOAT_EQ(gradient->getVector().x, 0.123f);
    EXPECT_FLOAT_EQ(gradient->getVector().y, -0.987f);
}

TEST_F(VKLayerJsonTest, ReplaceSubNodeCopiesScaleOnlyWithTheCopyFlag)
{
    const struct
    {
        const char* label;
        bool copyProperties;
        Vec2 expectedScale;
        Vec2 expectedPosition;
    } cases[] = {
        {"copy", true, Vec2(2.5f, 2.5f), Vec2(7.0f, 8.0f)},
        {"no copy", false, Vec2(1.0f, 1.0f), Vec2(0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case needs a fresh layer, because the previous one has replaced its "bg".
        VKLayerJson* layer = load("layout/tree2x.json");
        ASSERT_NE(layer, nullptr);
        Node* old = layer->getSubNode("bg");
        ASSERT_NE(old, nullptr);
        // Unequal scales show which one is copied: 2.5 and 3 on the old node become 2.5 and 2.5 on
        // the new one.
        old->setScale(2.5f, 3.0f);
        old->setPosition(Vec2(7.0f, 8.0f));
        VKSprite* replacement = VKSprite::create();
        layer->replaceSubNode("bg", replacement, c.copyProperties);
        ASSERT_EQ(layer->getSubNode("bg"), replacement);
        EXPECT_FLOAT_EQ(replacement->getScaleX(), c.expectedScale.x);
        EXPECT_FLOAT_EQ(replacement->getScaleY(), c.expectedScale.y) << "the copy takes the X scale";
        EXPECT_EQ(replacement->getPosition(), c.expectedPosition);
    }
}

TEST_F(VKLayerJsonTest, HugePositionKeepsItsSignAndAnInfiniteRotationIsRefused)
{
    VKLayerJson* layer = load("layout/layout_big_position.json");
    ASSERT_NE(layer, nullptr);
    Node* far = layer->getSubNode("far");
    ASSERT_NE(far, nullptr);
    // A signed 64-bit integer ends near 9.22e18. The value 1e20 is beyond that, and 3.5e18 fits
    // but a hundred times as much does not, so a cut made through such an integer would spoil
    // both, even their signs.
    EXPECT_FLOAT_EQ(far->getPositionX(), 1e20f);
    EXPECT_FLOAT_EQ(far->getPositionY(), 3.5e18f);
    EXPECT_FLOAT_EQ(far->getScaleX(), 1e30f);
    EXPECT_FLOAT_EQ(far->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(far->getRotation(), 0.0f) << "1e39 is no float: the default";
    // The largest float is about 3.4e38, so a scale of 1e30 passes, while the rotation falls back
    // to its default and is reported once by its key.
    EXPECT_EQ(m_engine.countLogLines("VKLayerJson value not finite: Rotation"), 1);
}

TEST_F(VKLayerJsonTest, CutToTwoDecimalsAtItsEdges)
{
    // The cut drops digits and does not round: 12.349 gives 12.34, where rounding would give
    // 12.35. It works toward zero, so -3.459 gives -3.45, where rounding down would give -3.46.
    const struct
    {
        const char* label;
        float value;
        float expected;
    } cases[] = {
        {"cut", 12.349f, 12.34f},
        {"negative cut toward zero", -3.459f, -3.45f},
        {"largest cut", 8.9e16f, 8.9e16f},
        {"past the cut", 9.1e16f, 9.1e16f},
        {"beyond long long", 1e20f, 1e20f},
        {"negative beyond long long", -1e20f, -1e20f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Floats near 9e16 lie billions apart and have no decimals left, so the large cases expect
        // their input back unchanged on either side of the limit.
        EXPECT_FLOAT_EQ(VKLayerJsonValues::cutTwoDecimals(c.value), c.expected);
    }
    // NaN is not equal even to itself, so it cannot stand in the table and is tested by itself.
    EXPECT_TRUE(std::isnan(VKLayerJsonValues::cutTwoDecimals(std::nanf(""))));
}

TEST_F(VKLayerJsonTest, LabelCustomSizeIsClampedToThePictureLimit)
{
    VKLayerJson* layer = load("layout/layout_label_size.json");
    ASSERT_NE(layer, nullptr);
    Label* label = layer->getSubLabel("text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getDimensions(), Size(Label::kMaxPictureSide, Label::kMaxPictureSide));
    // Both sides end at the limit, yet the log gets one line for the label, not one for each side.
    EXPECT_EQ(m_engine.countLogLines("VKLayerJson2x label size clamped"), 1);
    // A picture must exist for the two upper bounds below to mean something, since sizes of zero
    // would satisfy them too.
    EXPECT_FALSE(label->getPicture().empty());
    EXPECT_LE(label->getPictureWidth(), Label::kMaxPictureSide);
    EXPECT_LE(label->getPictureHeight(), Label::kMaxPictureSide);
}

TEST_F(VKLayerJsonTest, LabelOutlineOfIntMaxIsClamped)
{
    VKLayerJson* layer = load("layout/layout_label_outline_intmax.json");
    ASSERT_NE(layer, nullptr);
    Label* label = layer->getSubLabel("text");
    ASSERT_NE(label, nullptr);
    // The clamp has to come before any size is worked out from the outline: twice INT_MAX does not
    // fit an int.
    EXPECT_EQ(label->getOutlineSize(), Label::kMaxOutlineSize);
    EXPECT_FALSE(label->getPicture().empty());
    // The outline widens the picture on its left and right but is not part of the content size. A
    // content width of 40.2 would give 41 plus twice the outline limit.
    EXPECT_EQ(label->getPictureWidth(),
        static_cast<int>(std::ceil(label->getContentSize().width)) + 2 * Label::kMaxOutlineSize);
}
