/*
 * Checks greying from the drawn pixel back to the program each node holds. Nodes created grey and
 * framework pictures switched to grey must share one program, which is compared by pointer, while
 * the pixel shows the luminance it computes. Further tests follow the grey state down a small
 * tree, through picture changes on one node, and into an engine without GL, where only the flag
 * can be kept.
 */
#include "framework/effects/VKSpriteShaderGray.h"

#include "framework/nodes/VKBase.h"
#include "framework/effects/VKSpriteShader.h"
#include "tests/framework/effects/VKEffectsTestSupport.h"

#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"

#include <functional>

namespace
{

using engine::Color3B;
using engine::Color4B;

// A framework picture that leaves greying to VKBase.
class GreyablePicture : public engine::Sprite, public VKBase
{
public:
    static GreyablePicture* create(const char* file)
    {
        auto* node = new GreyablePicture();
        return engine::autoreleaseIfInitialised(node, node->initWithFile(file));
    }
    // Loading and unloading do nothing here, so the picture given at creation stays and only the
    // program can change the drawn colour.
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override { return getContentSize(); }
    engine::Rect getContentRectInWorld() override { return getBoundingBox(); }
    engine::Rect getContentRectInNode() override { return engine::Rect(engine::Vec2::ZERO, getContentSize()); }
    VKBase* clone(bool, bool) override { return nullptr; }
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}

private:
    GreyablePicture() = default;
};

class VKSpriteShaderGrayTest : public engine::RenderTest
{
protected:
    // The program a picture is expected to hold whenever grey is off; the tests compare it by
    // pointer.
    engine::GLProgram* standard() const
    {
        return engine::GLProgramCache::getInstance()->getGLProgram(engine::GLProgram::kPositionTextureColorNoMV);
    }
};

TEST_F(VKSpriteShaderGrayTest, LuminanceOfTheColouredTexel)
{
    // The first row sums 29.9 + 88.05 + 22.8 = 140.75, read back as 141. In the second, green
    // times magenta is zero in every channel before the weights apply. Red alone gives 0.299 * 255
    // = 76.2.
    const struct
    {
        const char* label;
        Color4B texel;
        Color3B color;
        Color4B expected;
    } cases[] = {
        {"weights 0.299, 0.587, 0.114", Color4B(100, 150, 200, 255), Color3B(255, 255, 255),
            Color4B(141, 141, 141, 255)},
        // Grey of the texel first would give 150 times magenta.
        {"colour applied before the grey", Color4B(0, 255, 0, 255), Color3B(255, 0, 255), Color4B(0, 0, 0, 255)},
        {"red alone", Color4B(255, 0, 0, 255), Color3B(255, 255, 255), Color4B(76, 76, 76, 255)},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each row has a key of its own, so it cannot be handed the cached texture of an earlier
        // row.
        const std::string key = "effects/grey" + std::to_string(n++);
        ASSERT_NE(vktest::solidTexture(key, c.texel), nullptr);
        VKSpriteShaderGray* sprite = VKSpriteShaderGray::create(key.c_str());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getGLProgram(), VKSpriteShaderGray::getShader());
        sprite->setColor(c.color);
        sprite->setPosition(32, 32);
        drawTree(sprite);
        EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), c.expected, 1));
    }
    // The lookup by name comes after nodes have been made, because a name gives null until its
    // program has been added.
    EXPECT_EQ(VKSpriteShader::getShader("gray"), VKSpriteShaderGray::getShader());
    // A missing picture yields no node at all here, unlike the blend equation sprite, which comes
    // back empty.
    EXPECT_EQ(VKSpriteShaderGray::create("effects/missing.png"), nullptr);
}

TEST_F(VKSpriteShaderGrayTest, GreyFrameworkNodeAndItsPlainPictures)
{
    ASSERT_NE(vktest::solidTexture("effects/red", Color4B(255, 0, 0, 255)), nullptr);
    GreyablePicture* picture = GreyablePicture::create("effects/red");
    ASSERT_NE(picture, nullptr);
    engine::Sprite* child = engine::Sprite::create("effects/red");
    engine::Node* holder = engine::Node::create();
    engine::Sprite* grandchild = engine::Sprite::create("effects/red");
    holder->addChild(grandchild);
    picture->addChild(child);
    picture->addChild(holder);

    // The second argument passes the change on to the children. The direct child is a plain engine
    // sprite, not a VKBase, and still gets the grey program; the holder has no picture, and what
    // lies under it is left alone.
    picture->setGrayEnabled(true, true);
    EXPECT_EQ(picture->getGLProgram(), VKSpriteShaderGray::getShader());
    EXPECT_EQ(child->getGLProgram(), VKSpriteShaderGray::getShader());
    // The recursion stops below plain nodes.
    EXPECT_EQ(grandchild->getGLProgram(), standard());
    picture->setPosition(32, 32);
    drawTree(picture);
    EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), Color4B(76, 76, 76, 255), 1));

    picture->setGrayEnabled(false, true);
    EXPECT_EQ(picture->getGLProgram(), standard());
    EXPECT_EQ(child->getGLProgram(), standard());
    drawTree(picture);
    EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), Color4B(255, 0, 0, 255), 1));
}

TEST_F(VKSpriteShaderGrayTest, StaysGreyThroughPictureChangesUntilGreyIsTurnedOff)
{
    VKSpriteShaderGray* sprite = VKSpriteShaderGray::create("framework/a.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isGrayEnabled());
    sprite->setPosition(32, 32);
    // The steps build on each other with one sprite, so their order matters: red gives 76, the
    // swap to green gives 0.587 * 255 = 149.7, and turning grey off then shows that same green in
    // full.
    const struct
    {
        const char* label;
        std::function<void()> change;
        Color4B expected;
    } steps[] = {
        {"lazy load of the red picture",
            [sprite] {
                sprite->unloadSpriteTexture();
                sprite->loadSpriteTexture(false);
            },
            Color4B(76, 76, 76, 255)},
        {"suffix swap to the green one", [sprite] { sprite->loadSpriteTextureAddSuffix("_sel", "", false); },
            Color4B(150, 150, 150, 255)},
        {"grey off", [sprite] { sprite->setGrayEnabled(false, false); }, Color4B(0, 255, 0, 255)},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.label);
        step.change();
        drawTree(sprite);
        EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), step.expected, 1));
    }
}

TEST(VKSpriteShaderGrayNoGL, GreyingWithoutGLKeepsThePicture)
{
    engine::TestEngine testEngine(engine::Size(64, 64));
    ASSERT_NE(vktest::solidTexture("effects/red", Color4B(255, 0, 0, 255)), nullptr);
    GreyablePicture* picture = GreyablePicture::create("effects/red");
    ASSERT_NE(picture, nullptr);
    picture->setGrayEnabled(true, false);
    // The flag is kept although there is no program to switch to, so the state can be asked for
    // without GL.
    EXPECT_TRUE(picture->isGrayEnabled());
    EXPECT_EQ(picture->getGLProgram(), nullptr);
    EXPECT_EQ(VKSpriteShaderGray::getShader(), nullptr);
    // The cache is emptied while testEngine still exists; it goes out of scope at the end of the
    // test.
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace
