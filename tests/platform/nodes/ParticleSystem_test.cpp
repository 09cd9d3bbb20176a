#include "platform/nodes/ParticleSystem.h"

#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine
{
namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/particles/";

void stepFrames(ParticleSystem* system, int frames)
{
    for (int i = 0; i < frames; ++i)
        system->update(TestEngine::kFrameDt);
}

// One particle a second that neither moves nor fades, so its drawn position shows the position type alone.
ValueMap stillDictionary()
{
    ValueMap d;
    d["maxParticles"] = Value(100);
    d["particleLifespan"] = Value(100.0);
    d["duration"] = Value(-1.0);
    d["startParticleSize"] = Value(8.0);
    d["finishParticleSize"] = Value(-1.0);
    d["startColorAlpha"] = Value(1.0);
    return d;
}

TEST(ParticleSystem, FixtureEmitsThenRemovesItselfWhenFinished)
{
    TestEngine engine;
    Node* parent = Node::create();
    parent->retain();
    ParticleSystem* system = ParticleSystem::create(kData + "burst.plist");
    ASSERT_NE(system, nullptr);
    parent->addChild(system);
    system->setAutoRemoveOnFinish(true);

    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.0f); // 10 particles / 0.5 s
    EXPECT_FLOAT_EQ(system->getDuration(), 0.2f);
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{770, 1}));
    EXPECT_EQ(system->getParticleCount(), 0);

    stepFrames(system, 6); // 0.1 s
    const int early = system->getParticleCount();
    EXPECT_GE(early, 1);
    stepFrames(system, 7); // past the 0.2 s duration
    EXPECT_FALSE(system->isActive());
    const int emitted = system->getParticleCount();
    EXPECT_GT(emitted, early);
    EXPECT_LE(emitted, 5);

    // Live particles finish their 0.5 s after emission stopped; then the system leaves its parent.
    stepFrames(system, 10);
    EXPECT_EQ(system->getParticleCount(), emitted);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    for (int frame = 0; frame < 60 && parent->getChildrenCount() > 0; ++frame)
        system->update(TestEngine::kFrameDt);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->release();
}

TEST(ParticleSystem, OnStageTheSchedulerRunsItUntilItRemovesItself)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    WeakPtr<ParticleSystem> system = ParticleSystem::create(kData + "burst.plist");
    ASSERT_TRUE(system);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system.get());
    engine.step(6);
    EXPECT_GT(system->getParticleCount(), 0);
    engine.stepSeconds(1.0f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(system);
}

TEST(ParticleSystem, EndlessSystemKeepsAtMostItsMaximum)
{
    TestEngine engine;
    ValueMap d = stillDictionary();
    d["maxParticles"] = Value(10);
    d["particleLifespan"] = Value(0.5);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
    ASSERT_NE(system, nullptr);
    int most = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        system->update(TestEngine::kFrameDt);
        most = std::max(most, system->getParticleCount());
    }
    EXPECT_TRUE(system->isActive());
    EXPECT_LE(most, 10);
    EXPECT_GE(system->getParticleCount(), 8);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    stepFrames(system, 31);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    stepFrames(system, 10);
    EXPECT_GT(system->getParticleCount(), 0);
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles)
{
    TestEngine engine;
    auto run = [] {
        Random::seedEngine(42);
        ParticleSystem* system = ParticleSystem::create(kData + "burst.plist");
        stepFrames(system, 12);
        return system->getParticleViews();
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_EQ(first[i].size, second[i].size);
    }
}

TEST(ParticleSystem, PositionTypeDecidesWhetherParticlesFollow)
{
    TestEngine engine;
    // The emitter moves by (100, 0), then its parent by (50, 0); where is the particle in the emitter's space?
    const struct
    {
        const char* label;
        ParticleSystem::PositionType type;
        Vec2 afterEmitterMoved;
        Vec2 afterParentMoved;
    } cases[] = {
        {"free stays in the world", ParticleSystem::PositionType::Free, Vec2(-100, 0), Vec2(-150, 0)},
        {"relative follows the parent", ParticleSystem::PositionType::Relative, Vec2(-100, 0), Vec2(-100, 0)},
        {"grouped follows the emitter", ParticleSystem::PositionType::Grouped, Vec2(0, 0), Vec2(0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* parent = Node::create();
        ParticleSystem* system = ParticleSystem::createWithDictionary(stillDictionary(), "");
        ASSERT_NE(system, nullptr);
        system->setPositionType(c.type);
        parent->addChild(system);
        system->setPosition(100, 100);
        system->update(1.01f);
        system->stopSystem();
        ASSERT_EQ(system->getParticleCount(), 1);
        EXPECT_EQ(system->getParticleViews()[0].position, Vec2(0, 0));

        system->setPosition(200, 100);
        EXPECT_EQ(system->getParticleViews()[0].position, c.afterEmitterMoved);
        parent->setPosition(50, 0);
        EXPECT_EQ(system->getParticleViews()[0].position, c.afterParentMoved);
    }
}

TEST(ParticleSystem, RadiusModeCirclesTheEmitter)
{
    TestEngine engine;
    ValueMap d = stillDictionary();
    d["emitterType"] = Value(1);
    d["maxParticles"] = Value(2);
    d["particleLifespan"] = Value(2.0);
    d["maxRadius"] = Value(100.0);
    d["minRadius"] = Value(0.0);
    d["rotatePerSecond"] = Value(90.0);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::Radius);
    system->setPositionType(ParticleSystem::PositionType::Grouped);
    // One particle a second: the first comes after a second and is stepped by that frame's dt.
    system->update(1.0001f);
    system->stopSystem();
    ASSERT_EQ(system->getParticleCount(), 1);
    // Half its life: halfway from radius 100 to 0, a quarter turn from angle 0.
    const Vec2 p = system->getParticleViews()[0].position;
    EXPECT_NEAR(p.length(), 50.0f, 0.1f);
    EXPECT_NEAR(std::atan2(-p.y, -p.x) * 180.0f / 3.14159265f, 90.0f, 0.1f);
}

TEST(ParticleSystem, PictureFromAFileBesideThePlistOrEmbedded)
{
    TestEngine engine;
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    TextureCache::getInstance()->removeAllTextures();
    const std::string folder = FileUtils::getInstance().fullPathForFilename("particles/skip.plist");
    const struct
    {
        const char* label;
        const char* plist;
        const char* textureName;
    } cases[] = {
        {"file beside the plist", "particles/skip.plist", "dot.png"},
        {"embedded base64 of gzip", "particles/heart.plist", "heart_embedded.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ParticleSystem* system = ParticleSystem::create(c.plist);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTextureFile(), folder.substr(0, folder.rfind('/') + 1) + c.textureName);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 32);
        // Loaded straight, so the file's blend factors apply as authored.
        EXPECT_FALSE(system->getTexture()->hasPremultipliedAlpha());
        EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(system->getTextureFile()), system->getTexture());
    }
    TextureCache::getInstance()->removeAllTextures();
}

TEST(ParticleSystem, MissingOrBrokenFileAnswersNull)
{
    TestEngine engine;
    const struct
    {
        const char* label;
        std::string file;
    } cases[] = {
        {"missing", kData + "nothing_here.plist"},
        {"broken xml", kData + "broken.plist"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        EXPECT_EQ(ParticleSystem::create(c.file), nullptr);
        EXPECT_GE(engine.countLogLines("ParticleSystem::initWithFile"), 1);
    }
    EXPECT_EQ(ParticleSystem::createWithDictionary(ValueMap(), ""), nullptr);
}

using ParticleDrawTest = RenderTest;

TEST_F(ParticleDrawTest, LiveParticlesLightTheFrameAndFinishedOnesDoNot)
{
    Node* root = Node::create();
    ParticleSystem* system = ParticleSystem::create("particles/skip.plist");
    ASSERT_NE(system, nullptr);
    system->setPosition(32, 32);
    root->addChild(system);
    auto litPixels = [] {
        const std::vector<uint8_t> frame = Renderer::readPixels(0, 0, kFrameSide, kFrameSide);
        int lit = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            lit += (frame[i] + frame[i + 1] + frame[i + 2]) > 30;
        return lit;
    };
    stepFrames(system, 6);
    ASSERT_GT(system->getParticleCount(), 0);
    drawTree(root);
    EXPECT_GT(litPixels(), 20);
    stepFrames(system, 120);
    ASSERT_EQ(system->getParticleCount(), 0);
    drawTree(root);
    EXPECT_EQ(litPixels(), 0);
}

} // namespace
} // namespace engine
