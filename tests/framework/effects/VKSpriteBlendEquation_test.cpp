/*
 * Draws small node trees and checks that the blend equation chosen on a VKSpriteBlendEquation
 * applies to its subtree and not to what is drawn after it. The evidence is of two kinds: probe
 * nodes that queue a command reading the GL state at their place in the draw order, and pixels
 * compared with hand-worked sums. The probes write into a vector owned by the test, so that vector
 * has to outlive the call to render(). The table-driven tests choose the mode through one shared
 * helper.
 */
#include "framework/effects/VKSpriteBlendEquation.h"

#include "tests/framework/effects/VKEffectsTestSupport.h"

#include "platform/render/GL.h"

#include <vector>

namespace
{

using engine::Color4B;

// Records the blend equation in force where its drawing sits in the renderer's order.
class EquationProbe : public engine::Node
{
public:
    static EquationProbe* create(std::vector<int>* seen)
    {
        auto* probe = new EquationProbe();
        probe->m_seen = seen;
        return engine::autoreleaseIfInitialised(probe, probe->init());
    }
    // Visiting only queues commands, so the state is read inside the command: a query made
    // directly here would see the equation from before the frame's commands ran.
    void draw(engine::Renderer* renderer, const engine::AffineTransform&, bool) override
    {
        // The lambda gets a copy of the pointer, so it does not depend on the probe still existing
        // when the command runs.
        std::vector<int>* seen = m_seen;
        renderer->addCustomCommand(getGlobalZOrder(), [seen]() {
            GLint equation = 0;
            GL_CHECK(glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation));
            seen->push_back(equation);
        });
    }

private:
    std::vector<int>* m_seen = nullptr;
};

using VKSpriteBlendEquationTest = engine::RenderTest;

// Values other than the two subtract modes end in add, so a wrong mode in a table would be tested
// as add.
void setMode(VKSpriteBlendEquation* sprite, int mode)
{
    if (mode == VKSpriteBlendEquation::kModeSubtract)
        sprite->setBlendGlFuncSubtract();
    else if (mode == VKSpriteBlendEquation::kModeReverseSubtract)
        sprite->setBlendGlFuncReverseSutract();
    else
        sprite->setBlendGlFuncAdd();
}

TEST_F(VKSpriteBlendEquationTest, EquationHoldsForTheSubtreeOnly)
{
    ASSERT_NE(vktest::solidTexture("effects/white", Color4B(255, 255, 255, 255)), nullptr);
    const struct
    {
        const char* label;
        int mode;
        int inside;
        int after;
    } cases[] = {
        // The equation is preset to reverse subtract: add mode must not touch it.
        {"add makes no call", VKSpriteBlendEquation::kModeAdd, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
        {"subtract", VKSpriteBlendEquation::kModeSubtract, GL_FUNC_SUBTRACT, GL_FUNC_ADD},
        {"reverse subtract", VKSpriteBlendEquation::kModeReverseSubtract, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<int> seen;
        engine::Node* root = engine::Node::create();
        VKSpriteBlendEquation* sprite = VKSpriteBlendEquation::create("effects/white");
        // From another mode, so that the add setter is seen to switch back.
        sprite->setBlendGlFuncSubtract();
        setMode(sprite, c.mode);
        EXPECT_EQ(sprite->getMode(), c.mode);
        // The protected node (a framework sprite's) is part of the subtree too.
        sprite->getProtectedNode()->addChild(EquationProbe::create(&seen));
        sprite->addChild(EquationProbe::create(&seen));
        root->addChild(sprite);
        // Both inner probes expect the same value, so their mutual order does not matter, but this
        // one has to come after the sprite to be the third entry.
        root->addChild(EquationProbe::create(&seen));
        renderer()->beginFrame();
        // The preset is queued before the visit and the reset after it, both with order 0, so that
        // they enclose the tree's commands. This counts on commands of equal order running in the
        // order they were queued.
        renderer()->addCustomCommand(0.0f, []() { GL_CHECK(glBlendEquation(GL_FUNC_REVERSE_SUBTRACT)); });
        root->visit(renderer(), engine::AffineTransform::IDENTITY, true);
        // Without this the add row, which leaves the equation alone, would carry its reverse
        // subtract into whatever is drawn next.
        renderer()->addCustomCommand(0.0f, []() { GL_CHECK(glBlendEquation(GL_FUNC_ADD)); });
        renderer()->render();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0], c.inside);
        EXPECT_EQ(seen[1], c.inside);
        EXPECT_EQ(seen[2], c.after);
    }
}

TEST_F(VKSpriteBlendEquationTest, InvisibleNodeStillSwitchesAroundNothing)
{
    ASSERT_NE(vktest::solidTexture("effects/white", Color4B(255, 255, 255, 255)), nullptr);
    std::vector<int> seen;
    engine::Node* root = engine::Node::create();
    VKSpriteBlendEquation* sprite = VKSpriteBlendEquation::create("effects/white");
    sprite->setBlendGlFuncSubtract();
    // The only probe is the sibling's, so one entry is expected, and add in it shows that the
    // hidden node's subtract did not leak out.
    sprite->setVisible(false);
    root->addChild(sprite);
    root->addChild(EquationProbe::create(&seen));
    drawTree(root);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], GL_FUNC_ADD);
}

TEST_F(VKSpriteBlendEquationTest, HalfTransparentPictureOverGrey)
{
    // Premultiplied (64, 64, 64, 128) over 200 with (ONE, ONE_MINUS_SRC_ALPHA): 64 + 99.6 added,
    // 64 - 99.6 (clamped to 0) subtracted, 99.6 - 64 reverse-subtracted.
    ASSERT_NE(vktest::solidTexture("effects/back", Color4B(200, 200, 200, 255), 64, 64), nullptr);
    ASSERT_NE(vktest::solidTexture("effects/half", Color4B(64, 64, 64, 128)), nullptr);
    const struct
    {
        const char* label;
        int mode;
        Color4B expected;
    } cases[] = {
        // Alpha goes through the same equation: 0.5 + 0.5, 0.502 - 0.498, 0.498 - 0.502.
        {"add", VKSpriteBlendEquation::kModeAdd, Color4B(164, 164, 164, 255)},
        {"subtract", VKSpriteBlendEquation::kModeSubtract, Color4B(0, 0, 0, 1)},
        {"reverse subtract", VKSpriteBlendEquation::kModeReverseSubtract, Color4B(36, 36, 36, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::Node* root = engine::Node::create();
        engine::Sprite* back = engine::Sprite::create("effects/back");
        // With its corner as anchor the 64 x 64 background starts at the origin and lies under
        // both read points.
        back->setAnchorPoint(engine::Vec2::ZERO);
        root->addChild(back);
        VKSpriteBlendEquation* sprite = VKSpriteBlendEquation::create("effects/half");
        setMode(sprite, c.mode);
        sprite->setPosition(16, 16);
        root->addChild(sprite);
        // Drawn after the node, outside its subtree: always added.
        engine::Sprite* later = engine::Sprite::create("effects/half");
        later->setPosition(48, 48);
        root->addChild(later);
        drawTree(root);
        EXPECT_TRUE(engine::colorNear(pixelAt(16, 16), c.expected, 2));
        EXPECT_TRUE(engine::colorNear(pixelAt(48, 48), Color4B(164, 164, 164, 255), 2));
    }
}

TEST_F(VKSpriteBlendEquationTest, MissingPictureStillGivesAnEmptyNode)
{
    VKSpriteBlendEquation* sprite = VKSpriteBlendEquation::create("effects/missing.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 0.0f);
    EXPECT_EQ(sprite->getSpriteFileName(), "effects/missing.png");
    // No pixel is compared: the point is that a node with a null texture can be visited and
    // rendered.
    drawTree(sprite);
    EXPECT_GE(m_engine->countLogLines("effects/missing.png"), 1);
}

} // namespace
