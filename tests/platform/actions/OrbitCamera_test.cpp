/*
 * Plays a card flip as two orbit actions in sequence and measures at four moments how wide the
 * node appears in world space.
 */
#include "platform/actions/OrbitCamera.h"

#include "platform/actions/Sequence.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(OrbitCamera, FlipsEdgeOnAndBackAboutTheCentre)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Node* kite = Node::create();
    kite->setContentSize(Size(100, 40));
    kite->setAnchorPoint(Vec2(0.5f, 0.5f));
    kite->setPosition(200, 100);
    scene->addChild(kite);

    // The two halves of a card flip: edge-on after the first, face-on (not mirrored) after the second.
    kite->runAction(Sequence::create(OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 0),
                                     OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 0), nullptr));
    // Frame counts add to those before them. After the first frame, 15 more bring the turn to 45
    // degrees, where the width is 100 * cos 45 = 70.71. The second orbit runs from 270 to 360
    // degrees and so ends facing forward.
    const struct
    {
        const char* label;
        int frames;
        float width;
    } checkpoints[] = {
        {"start", 1, 100.0f}, {"a quarter in", 15, 70.71f}, {"edge-on", 15, 0.0f}, {"face-on again", 31, 100.0f},
    };
    for (const auto& c : checkpoints)
    {
        SCOPED_TRACE(c.label);
        engine.step(c.frames);
        const Vec2 left = kite->convertToWorldSpace(Vec2(0, 20));
        const Vec2 right = kite->convertToWorldSpace(Vec2(100, 20));
        // The difference keeps its sign, so a mirrored card would give -100 and fail.
        EXPECT_NEAR(right.x - left.x, c.width, 0.5f);
        EXPECT_NEAR((left.x + right.x) * 0.5f, 200.0f, 1e-3f) << "turns about its centre";
        EXPECT_NEAR(left.y, 100.0f, 1e-3f) << "the height stays";
    }
}
