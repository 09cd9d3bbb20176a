/*
 * Checks VKLayer in two ways: through the node tree and through rendered pixels. The VKLayerNodes
 * tests build small trees and ask for rectangles, forwarded calls, touch order and clones, using
 * VKTestNode children that record what reaches them. The VKLayerDrawing tests render a tree of
 * plain colour layers, then sample points where a wrong draw order or clip box would show another
 * colour. Both groups rely on the difference between ordinary children and the separate protected
 * node, which has the layer as parent but is missing from its child list.
 */
#include "framework/nodes/VKLayer.h"

#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/GL.h"
#include "platform/render/Image.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/framework/VKTestNode.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace
{

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

// Full frame height by default, so drawing tests need to reason about x only. The caller adds the
// layer to a parent.
engine::LayerColor* colorLayer(const Color4B& color, float x, float width, float height = 64.0f)
{
    engine::LayerColor* layer = engine::LayerColor::create(color, width, height);
    layer->setPosition(x, 0.0f);
    return layer;
}

// A framework child whose world rectangle is its content at its position (anchor (0, 0)).
VKTestNode* frameworkChild(engine::Node* parent, const Rect& rect)
{
    VKTestNode* node = VKTestNode::create(rect.size);
    node->setPosition(rect.origin);
    parent->addChild(node);
    return node;
}

// Compares each component with a float tolerance, since the rectangles come out of transforms, and
// names the component that differs.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

class VKLayerNodes : public ::testing::Test
{
protected:
    // The texture cache is a singleton, so pictures loaded by one test would otherwise still be
    // there in the next.
    void TearDown() override { engine::TextureCache::getInstance()->removeAllTextures(); }

    engine::TestEngine engine;
};

TEST_F(VKLayerNodes, ContentRectIsTheUnionOfFrameworkChildrenElseItsOwnRect)
{
    struct Case
    {
        const char* label;
        // Given in the layer's space. With the layer at (5, 7), (-5, -7) lands at (0, 0) and (15,
        // -2) at (20, 5); two 10 x 10 boxes there have the union (0, 0, 30, 15).
        std::vector<Rect> frameworkChildren;
        bool plainChild;
        Rect expected;
    };
    // The layer sits at (5, 7) with a 40 x 30 content size.
    const Case cases[] = {
        {"no children", {}, false, Rect(5, 7, 40, 30)},
        {"only a plain child", {}, true, Rect(5, 7, 40, 30)},
        {"two framework children", {Rect(-5, -7, 10, 10), Rect(15, -2, 10, 10)}, true, Rect(0, 0, 30, 15)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKLayer* layer = VKLayer::create();
        layer->setContentSize(Size(40, 30));
        layer->setPosition(5, 7);
        // A plain engine node does not count as content: alone it leaves the layer's own rectangle
        // in force, and beside framework children it adds nothing.
        if (c.plainChild)
            layer->addChild(engine::Node::create());
        for (const Rect& rect : c.frameworkChildren)
            frameworkChild(layer, rect);
        expectRect(layer->getContentRectInWorld(), c.expected);
        // The layer is neither scaled nor rotated, so the two spaces differ just by its position.
        expectRect(layer->getContentRectInNode(), Rect(c.expected.origin - Vec2(5, 7), c.expected.size));
        // Follows the union, not the content size: the last case expects 30 x 15 although 40 x 30
        // was set.
        EXPECT_EQ(layer->getContentScaleSize(), c.expected.size);
    }
}

TEST_F(VKLayerNodes, UnloadHidesTheLayerAndLoadShowsItPassingBothToFrameworkChildren)
{
    VKLayer* layer = VKLayer::create();
    VKTestNode* child = frameworkChild(layer, Rect(0, 0, 10, 10));
    engine::Node* plain = engine::Node::create();
    layer->addChild(plain);
    // A framework node below a plain one. Calls are passed to direct framework children and do not
    // travel through the plain node, so both its counters must stay 0.
    VKTestNode* grandchild = frameworkChild(plain, Rect(0, 0, 10, 10));

    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(child->unloadCount, 1);
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(child->loadCount, 1);
    EXPECT_EQ(grandchild->loadCount + grandchild->unloadCount, 0);

    layer->loadSpriteTextureAddSuffix("_sel", "", false);
    layer->loadSpriteTextureRemoveSuffix("_sel", false);
    // Comparing the whole list checks the order as well as that each call arrived exactly once.
    EXPECT_EQ(child->suffixCalls, (std::vector<std::string>{"+_sel", "-_sel"}));
}

TEST_F(VKLayerNodes, ProtectedNodeIsNotAChildButSeesTheLayer)
{
    VKLayer* layer = VKLayer::create();
    layer->setPosition(100, 50);
    // The holder is made by the first getProtectedNode() call, and later calls return the same
    // one. hasProtectedNode() therefore has to be asked first.
    EXPECT_FALSE(layer->hasProtectedNode());
    engine::Node* holder = layer->getProtectedNode();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(layer->getProtectedNode(), holder);
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_EQ(holder->getParent(), layer);

    engine::Node* content = engine::Node::create();
    content->setPosition(10, 10);
    holder->addChild(content);
    // The holder passes the layer's transform on: (100, 50) + (10, 10) = (110, 60).
    EXPECT_EQ(content->convertToWorldSpace(Vec2::ZERO), Vec2(110, 60));

    layer->setOpacity(100);
    // Opacity cascades through the holder as it would to a child. With cascading off, the content
    // falls back to its own 255.
    EXPECT_EQ(content->getDisplayedOpacity(), 100);
    layer->setCascadeOpacityEnabled(false);
    EXPECT_EQ(content->getDisplayedOpacity(), 255);
}

TEST_F(VKLayerNodes, ProtectedNodeFollowsTheLayerOnAndOffTheStage)
{
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    VKLayer* layer = VKLayer::create();
    engine::Node* early = engine::Node::create();
    // The holder is filled before the layer is on the stage, so entering has to reach nodes that
    // are not in the child list.
    layer->getProtectedNode()->addChild(early);
    scene->addChild(layer);
    EXPECT_TRUE(early->isRunning());

    // Children of a holder made while the layer runs are on the stage too.
    VKLayer* late = VKLayer::create();
    scene->addChild(late);
    engine::Node* lateContent = engine::Node::create();
    late->getProtectedNode()->addChild(lateContent);
    EXPECT_TRUE(lateContent->isRunning());

    layer->removeFromParentAndCleanup(false);
    // Leaving the stage must also reach the protected content, even when no cleanup is asked for.
    EXPECT_FALSE(early->isRunning());
}

TEST_F(VKLayerNodes, TouchesReachNodesInTheProtectedNodeInDrawOrder)
{
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    VKLayer* layer = VKLayer::create();
    scene->addChild(layer);
    // Three framework nodes over one point: a child below (z -1), one in the protected node, a child above.
    // Each refuses the touch, so it is offered to all three in turn, front first.
    VKTestNode* below = frameworkChild(layer, Rect(0, 0, 100, 100));
    below->setLocalZOrder(-1);
    VKTestNode* inside = VKTestNode::create(Size(100, 100));
    layer->getProtectedNode()->addChild(inside);
    VKTestNode* above = frameworkChild(layer, Rect(0, 0, 100, 100));
    std::vector<std::string> began;
    // The callbacks run later, inside tap, so each keeps its own copy of the name, while began is
    // held by reference and must outlive the tap.
    for (auto [node, name] : {std::pair<VKTestNode*, const char*>{below, "below"}, {inside, "inside"},
                              {above, "above"}})
    {
        node->setClickAble(true);
        node->setOnTouchAble([&began, name = std::string(name)](engine::Node*, VKTouchEvent*) {
            began.push_back(name);
            return false;
        });
    }
    // This fixture has no SetUp, so the static touch id left by other tests is cleared here before
    // the tap.
    VKBase::globalMovingTouchId = -1;
    engine.tap(Vec2(50, 50));
    // Touch order is the reverse of draw order: the negative child is drawn first and asked last,
    // with the protected content between the two children.
    EXPECT_EQ(began, (std::vector<std::string>{"above", "inside", "below"}));
}

TEST_F(VKLayerNodes, CloneOwnsItsOwnProtectedNodeWithCopies)
{
    VKLayer* layer = VKLayer::create();
    layer->setContentSize(Size(40, 30));
    layer->setIgnoreAnchorPointForPosition(false);
    VKTestNode* inside = VKTestNode::create(Size(5, 5));
    inside->setUserString("inside");
    // Tag 7 and the user string let the copy be recognised without comparing pointers.
    layer->getProtectedNode()->addChild(inside, 1, 7);
    frameworkChild(layer, Rect(1, 2, 3, 4));

    VKBase* copyBase = layer->clone(false, false);
    auto* copy = dynamic_cast<VKLayer*>(copyBase);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(40, 30));
    EXPECT_FALSE(copy->isIgnoreAnchorPointForPosition());
    ASSERT_TRUE(copy->hasProtectedNode());
    EXPECT_NE(copy->getProtectedNode(), layer->getProtectedNode());
    ASSERT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
    engine::Node* copied = copy->getProtectedNode()->getChildren()[0];
    EXPECT_NE(copied, inside);
    EXPECT_EQ(copied->getTag(), 7);
    EXPECT_EQ(VKBase::convertToVKBase(copied)->getUserString(), "inside");
    // Protected content is not counted among the children, so this is the copy of the one
    // framework child.
    EXPECT_EQ(copy->getChildrenCount(), 1u);
}

TEST_F(VKLayerNodes, ClonePlainChildrenCopiesColourLayersAndSprites)
{
    VKLayer* layer = VKLayer::create();
    engine::LayerColor* colour = engine::LayerColor::create(Color4B(10, 20, 30, 40), 12, 8);
    layer->addChild(colour, 2, 5);
    engine::Sprite* sprite = engine::Sprite::create("render/white.png");
    ASSERT_NE(sprite, nullptr);
    // A part of the picture rather than the whole, so a copy that fell back to the full texture
    // would be noticed.
    sprite->setTextureRect(Rect(2, 2, 4, 6));
    layer->addChild(sprite, 3);
    layer->addChild(engine::Node::create());

    // The second argument asks for plain children to be copied as well.
    auto* copy = dynamic_cast<VKLayer*>(layer->clone(false, true));
    ASSERT_NE(copy, nullptr);
    // Three plain children go in and two come out, as the bare Node is skipped. The z orders 2 and
    // 3 put the colour layer at index 0 and the sprite at index 1.
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    auto* colourCopy = dynamic_cast<engine::LayerColor*>(copy->getChildren()[0]);
    ASSERT_NE(colourCopy, nullptr);
    EXPECT_EQ(colourCopy->getTag(), 5);
    EXPECT_EQ(colourCopy->getContentSize(), Size(12, 8));
    // The alpha of the colour, 40, is the layer's opacity.
    EXPECT_EQ(colourCopy->getOpacity(), 40);
    auto* spriteCopy = dynamic_cast<engine::Sprite*>(copy->getChildren()[1]);
    ASSERT_NE(spriteCopy, nullptr);
    // The copy shares the texture object instead of loading another.
    EXPECT_EQ(spriteCopy->getTexture(), sprite->getTexture());
    EXPECT_EQ(spriteCopy->getTextureRect(), Rect(2, 2, 4, 6));
}

class VKLayerDrawing : public engine::RenderTest
{
};

TEST_F(VKLayerDrawing, ProtectedNodeDrawsAfterNegativeChildrenAndBeforeTheOthers)
{
    VKLayer* layer = VKLayer::create();
    layer->addChild(colorLayer(kRed, 0, 64), -1);
    layer->getProtectedNode()->addChild(colorLayer(kGreen, 0, 40));
    layer->addChild(colorLayer(kBlue, 20, 30), 0);
    drawTree(layer);
    // Red covers x 0..64, green 0..40 and blue 20..50. So x 10 shows green over red, x 30 blue
    // over green, and x 55 has only red.
    EXPECT_TRUE(engine::colorNear(pixelAt(10, 10), kGreen));
    EXPECT_TRUE(engine::colorNear(pixelAt(30, 10), kBlue));
    EXPECT_TRUE(engine::colorNear(pixelAt(55, 10), kRed));
}

TEST_F(VKLayerDrawing, ClippingDrawsOnlyInsideTheAreaInEitherSpace)
{
    struct Case
    {
        const char* label;
        bool inParent;
        Rect expectedBox;
    };
    // The layer sits at x 16; its area (0, 0, 16, 64) is x 16..32 in its own space, 0..16 in the parent's.
    const Case cases[] = {
        {"own space", false, Rect(16, 0, 16, 64)},
        {"parent space", true, Rect(0, 0, 16, 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::Node* root = engine::Node::create();
        VKLayer* layer = VKLayer::create();
        layer->setPosition(16, 0);
        layer->setClipArea(Rect(0, 0, 16, 64), c.inParent);
        // Spans x 0..48 in the frame, wider than either clip box, so it is the clipping that makes
        // the outside point black.
        layer->addChild(colorLayer(kGreen, -16, 64));
        root->addChild(layer);
        drawTree(root);
        const int inside = static_cast<int>(c.expectedBox.getMidX());
        EXPECT_TRUE(engine::colorNear(pixelAt(inside, 10), kGreen));
        // The boxes are 16 wide, so 16 past the middle is outside: 24 + 16 = 40 in the layer's own
        // space and 8 + 16 = 24 in the parent's.
        EXPECT_TRUE(engine::colorNear(pixelAt(inside + 16, 10), kBlack));
        EXPECT_EQ(layer->getScreenClipRect(), c.expectedBox);
        // Starts as true so that the check fails if the query does not set it. A scissor test left
        // on would cut whatever is drawn next.
        GLboolean scissorOn = GL_TRUE;
        GL_CHECK(scissorOn = glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(scissorOn, GL_FALSE);
    }
}

TEST_F(VKLayerDrawing, NestedClippingIntersectsAndRestoresTheOuterBox)
{
    struct Case
    {
        const char* label;
        Rect innerArea;
        // The part common to both areas: 0..32 and 16..48 leave 16..32, while 0..32 and 40..50
        // share nothing and give an empty box.
        Rect expectedInnerBox;
        // A point where the inner layer's white must show, or -1 when none of it may.
        int whiteX;
    };
    const Case cases[] = {
        {"overlapping", Rect(16, 0, 32, 64), Rect(16, 0, 16, 64), 20},
        {"disjoint", Rect(40, 0, 10, 64), Rect::ZERO, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKLayer* outer = VKLayer::create();
        outer->setClipArea(Rect(0, 0, 32, 64), false);
        VKLayer* inner = VKLayer::create();
        inner->setClipArea(c.innerArea, false);
        inner->addChild(colorLayer(Color4B(255, 255, 255, 255), 0, 64));
        outer->addChild(inner, 0);
        // Drawn after the inner layer, so it shows whether the outer box came back.
        outer->addChild(colorLayer(kGreen, 0, 12), 1);
        drawTree(outer);

        EXPECT_EQ(inner->getScreenClipRect(), c.expectedInnerBox);
        EXPECT_TRUE(engine::colorNear(pixelAt(6, 10), kGreen));
        // x 45 lies in the inner area in both cases but outside the outer box, so black shows that
        // the inner box cannot reach beyond it.
        EXPECT_TRUE(engine::colorNear(pixelAt(45, 10), kBlack));
        EXPECT_TRUE(engine::colorNear(pixelAt(36, 10), kBlack));
        if (c.whiteX >= 0)
            EXPECT_TRUE(engine::colorNear(pixelAt(c.whiteX, 10), Color4B(255, 255, 255, 255)));
        else
            EXPECT_TRUE(engine::colorNear(pixelAt(20, 10), kBlack));
        GLboolean scissorOn = GL_TRUE;
        GL_CHECK(scissorOn = glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(scissorOn, GL_FALSE);
    }
}

TEST_F(VKLayerDrawing, ClippedChildLandsAtTheSamePlaceInACapture)
{
    engine::Node* root = engine::Node::create();
    VKLayer* layer = VKLayer::create();
    layer->setClipArea(Rect(8, 0, 16, 64), false);
    layer->addChild(colorLayer(kGreen, 0, 64));
    root->addChild(layer);
    drawTree(root);

    ASSERT_NE(VKUtils::captureScreen(root, false), nullptr);
    engine::Image* image = VKUtils::getLastScreenShotImage();
    ASSERT_NE(image, nullptr);
    // Rows from the top; the picture is the 64 x 64 frame.
    auto greenAt = [image](int x) { return image->getData()[(32 * image->getWidth() + x) * 4 + 1]; };
    // The clip covers x 8..24, so the samples are one outside on the left, two inside and one
    // outside on the right.
    for (int x : {4, 12, 20, 28})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(greenAt(x) > 128, pixelAt(x, 32).g > 128);
    }
    // The loop would also pass if both pictures were blank, so one inside and one outside point
    // are checked against fixed values.
    EXPECT_GT(greenAt(12), 128);
    EXPECT_LT(greenAt(28), 128);
    // The last picture is held by VKUtils rather than by this test, so it has to be let go here.
    VKUtils::releaseLastScreenShot();
}

} // namespace
