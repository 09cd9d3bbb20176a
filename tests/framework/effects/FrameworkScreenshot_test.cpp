#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "tests/framework/effects/VKEffectsTestSupport.h"

#include "platform/nodes/LayerColor.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::Color4B;

// A small framework scene drawn on the EGL context and saved as PNG: a sprite, a grey sprite and a clipped
// layer, each checked both on screen and in the file read back.
using FrameworkScreenshotTest = engine::RenderTest;

TEST_F(FrameworkScreenshotTest, SpriteGreySpriteAndClippedLayer)
{
    ASSERT_NE(vktest::solidTexture("screenshot/red", Color4B(200, 40, 40, 255), 16, 16), nullptr);
    ASSERT_NE(vktest::solidTexture("screenshot/blue", Color4B(100, 150, 200, 255), 16, 16), nullptr);
    engine::Node* root = engine::Node::create();

    // Top left, centred at (16, 48), and top right at (48, 48), greyed: 0.299 r + 0.587 g + 0.114 b = 141.
    VKSprite* sprite = VKSprite::spriteWithFile("screenshot/red");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(16, 48);
    root->addChild(sprite);
    VKSprite* grey = VKSprite::spriteWithFile("screenshot/blue");
    ASSERT_NE(grey, nullptr);
    grey->setGrayEnabled(true, false);
    grey->setPosition(48, 48);
    root->addChild(grey);

    // A green 64 x 32 colour layer inside a layer clipped to x 8..56, y 8..24.
    VKLayer* clipped = VKLayer::create();
    clipped->setClipArea(engine::Rect(8, 8, 48, 16), false);
    clipped->addChild(engine::LayerColor::create(Color4B(0, 255, 0, 255), 64, 32));
    root->addChild(clipped);

    drawTree(root);

    const Color4B black(0, 0, 0, 255);
    expectScreenshot("framework_scene.png", {
        {"sprite", 16, 48, Color4B(200, 40, 40, 255)},
        {"grey sprite", 48, 48, Color4B(141, 141, 141, 255)},
        {"between the sprites", 32, 48, black},
        {"inside the clip", 32, 16, Color4B(0, 255, 0, 255)},
        {"left of the clip", 4, 16, black},
        {"right of the clip", 60, 16, black},
        {"below the clip", 32, 4, black},
        {"above the clip, still on the colour layer", 32, 28, black},
    });
}

} // namespace
