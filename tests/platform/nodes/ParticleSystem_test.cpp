/*
 * Builds particle systems from plist files and from in-memory dictionaries, advances them by fixed
 * frame steps and checks their counts, activity, positions, textures and blend settings. Several
 * tests start from stillDictionary() and override only the keys they study, while stepFrames()
 * stands in for the scheduler of a running scene. Expected counts follow from the emission rate,
 * which is maximum particles divided by lifespan, and from frames of 1/60 s. The two drawing tests
 * use the RenderTest fixture in place of their own TestEngine and judge pixels read back from the
 * frame.
 */
#include "platform/nodes/ParticleSystem.h"

#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine
{
namespace
{

// The trailing slash lets the tests append a bare file name or a "fuzz/" subfolder directly.
const std::string kData = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/particles/";

// Calls update() directly, so a system needs no scene and no running scheduler to advance. One
// frame is 1/60 s: 6 frames make 0.1 s and 31 frames just over 0.5 s, which is how the tests below
// choose their counts.
void stepFrames(ParticleSystem* system, int frames)
{
    for (int i = 0; i < frames; ++i)
        system->update(TestEngine::kFrameDt);
}

// One particle a second that neither moves nor fades, so its drawn position shows the position type alone.
ValueMap stillDictionary()
{
    ValueMap d;
    // 100 particles over a lifespan of 100 s give the rate of one a second. A test that overrides
    // either key changes the rate too, for example 10 particles over 0.5 s give 20 a second.
    d["maxParticles"] = Value(100);
    d["particleLifespan"] = Value(100.0);
    // A duration of -1 means emission has no end, so a test that wants exactly one particle has to
    // call stopSystem() itself.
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
    // The parent is held by hand until the release at the end of the test, so its child count can
    // still be read after the system has removed itself.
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

    // At 20 particles a second about two are due by now; asking for only one leaves room for
    // rounding in the summed frame times.
    stepFrames(system, 6); // 0.1 s
    const int early = system->getParticleCount();
    EXPECT_GE(early, 1);
    // 13 frames in total are about 0.217 s, the first whole frames clearly beyond the 0.2 s
    // duration. Emission at 20 a second for 0.2 s gives about 4 particles, so the limit of 5 below
    // allows one for rounding.
    stepFrames(system, 7); // past the 0.2 s duration
    EXPECT_FALSE(system->isActive());
    const int emitted = system->getParticleCount();
    EXPECT_GT(emitted, early);
    EXPECT_LE(emitted, 5);

    // Live particles finish their 0.5 s after emission stopped; then the system leaves its parent.
    stepFrames(system, 10);
    // 23 frames are about 0.38 s, less than the 0.5 s life of even the oldest particle, so the
    // count must not have changed and the finished emitter must still be a child.
    EXPECT_EQ(system->getParticleCount(), emitted);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // The child count is tested before each update, so the system is not touched again once it has
    // left its parent. The limit of 60 frames keeps a system that never removes itself from
    // hanging the test.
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
    // A weak pointer is needed because the scene lets go of the system when it removes itself; the
    // last check relies on the pointer turning empty, which a raw pointer could not show.
    WeakPtr<ParticleSystem> system = ParticleSystem::create(kData + "burst.plist");
    ASSERT_TRUE(system);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system.get());
    engine.step(6);
    EXPECT_GT(system->getParticleCount(), 0);
    // One second more covers the 0.2 s of emission and the 0.5 s life of the last particle, with
    // time left for the removal and the release.
    engine.stepSeconds(1.0f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(system);
}

TEST(ParticleSystem, EndlessSystemKeepsAtMostItsMaximum)
{
    TestEngine engine;
    ValueMap d = stillDictionary();
    // 10 particles living 0.5 s are emitted at 20 a second, so over the 600 frames, or 10 s, some
    // 200 are born and the slots of dead ones must be reused.
    d["maxParticles"] = Value(10);
    d["particleLifespan"] = Value(0.5);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
    ASSERT_NE(system, nullptr);
    // The peak is followed on every frame, since an overshoot in the middle of the run would not
    // show in the final count.
    int most = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        system->update(TestEngine::kFrameDt);
        most = std::max(most, system->getParticleCount());
    }
    EXPECT_TRUE(system->isActive());
    EXPECT_LE(most, 10);
    // In the steady state births replace deaths and the count hovers near 10; 8 allows for
    // particles that have died on this frame before their successors are due.
    EXPECT_GE(system->getParticleCount(), 8);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    // 31 frames are about 0.517 s, just longer than the 0.5 s lifespan, so even a particle born on
    // the last frame before the stop is gone.
    stepFrames(system, 31);
    EXPECT_EQ(system->getParticleCount(), 0);
    // A reset must revive a system that was stopped and is empty. The 10 frames after it are 0.167
    // s, enough for about 3 particles at 20 a second.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    stepFrames(system, 10);
    EXPECT_GT(system->getParticleCount(), 0);
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles)
{
    TestEngine engine;
    auto run = [] {
        // Seeding inside the lambda puts the engine's random sequence back to the same start
        // before each run; seeding once outside would let the second run continue where the first
        // ended.
        Random::seedEngine(42);
        ParticleSystem* system = ParticleSystem::create(kData + "burst.plist");
        stepFrames(system, 12);
        return system->getParticleViews();
    };
    const auto first = run();
    const auto second = run();
    // Equal sizes are asserted first because the loop indexes both lists by the length of the
    // first, and the check for emptiness keeps two empty runs from passing as equal.
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i)
    {
        // Exact equality is intended: the same seed and the same steps must repeat the same
        // arithmetic, so no tolerance is needed.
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
        // At one particle a second a single step of 1.01 s brings exactly one birth, and stopping
        // right after it keeps the count at one for the rest of the case.
        system->update(1.01f);
        system->stopSystem();
        ASSERT_EQ(system->getParticleCount(), 1);
        EXPECT_EQ(system->getParticleViews()[0].position, Vec2(0, 0));

        // No update() runs between the moves and the reads, so getParticleViews() has to work from
        // where the nodes are now. For the free type the particle stays at world x 100 while the
        // emitter goes to 200 and then, with its parent, to 250, which gives -100 and then -150.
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
    // 2 particles over a lifespan of 2 s keep the rate at one a second.
    d["maxParticles"] = Value(2);
    d["particleLifespan"] = Value(2.0);
    d["maxRadius"] = Value(100.0);
    d["minRadius"] = Value(0.0);
    d["rotatePerSecond"] = Value(90.0);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::Radius);
    // The grouped type ties the particle to the emitter, so its position read below is the pure
    // offset on the circle.
    system->setPositionType(ParticleSystem::PositionType::Grouped);
    // One particle a second: the first comes after a second and is stepped by that frame's dt.
    system->update(1.0001f);
    system->stopSystem();
    ASSERT_EQ(system->getParticleCount(), 1);
    // Half its life: halfway from radius 100 to 0, a quarter turn from angle 0.
    const Vec2 p = system->getParticleViews()[0].position;
    EXPECT_NEAR(p.length(), 50.0f, 0.1f);
    // The particle sits at minus (cos, sin) of its angle times the radius, so both coordinates are
    // negated before atan2. After 1.0001 s the radius is about 49.995 and the angle about 90.009
    // degrees, both inside the tolerance of 0.1.
    EXPECT_NEAR(std::atan2(-p.y, -p.x) * 180.0f / 3.14159265f, 90.0f, 0.1f);
}

TEST(ParticleSystem, LifespanZeroEmitsItsWholeBudgetInTheFirstStep)
{
    TestEngine engine;
    // The lives are random, so the seed fixes how many particles survive each step and keeps the
    // bounds below repeatable.
    Random::seedEngine(7);
    ValueMap d = stillDictionary();
    d["maxParticles"] = Value(40);
    d["particleLifespan"] = Value(0.0);
    d["particleLifespanVariance"] = Value(0.5);
    d["duration"] = Value(0.1);
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
    ASSERT_NE(system, nullptr);
    // 40 particles divided by a lifespan of 0 make the rate infinite; the number emitted in a step
    // must then be limited by the free slots and not computed from the rate.
    EXPECT_TRUE(std::isinf(system->getEmissionRate()));
    // Lives are drawn in [0, 0.5]: those below one frame die in the step that made them, about half.
    system->update(TestEngine::kFrameDt);
    EXPECT_GE(system->getParticleCount(), 10);
    EXPECT_LE(system->getParticleCount(), 40);
    // With the step above these make 7 frames, about 0.117 s, the first count that is clearly past
    // the duration of 0.1 s.
    stepFrames(system, 6);
    EXPECT_FALSE(system->isActive());
    // Emission ended at 7 frames; the last particles live at most 0.5 s more.
    stepFrames(system, 12);
    EXPECT_GT(system->getParticleCount(), 0);
    // 31 frames after emission ended are about 0.517 s, past the longest possible life of 0.5 s.
    stepFrames(system, 19);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST(ParticleSystem, DurationEndsWhateverTheEmissionRate)
{
    TestEngine engine;
    const struct
    {
        const char* label;
        double lifespan;
    } cases[] = {
        {"endless lives: rate 0", std::numeric_limits<double>::infinity()},
        {"lifespan 0: rate infinite", 0.0},
        {"ordinary rate", 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ValueMap d = stillDictionary();
        d["particleLifespan"] = Value(c.lifespan);
        d["duration"] = Value(0.5);
        ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
        ASSERT_NE(system, nullptr);
        // 29 frames are about 0.483 s and 31 about 0.517 s. Frame 30 is skipped over because
        // summed float steps may land on either side of exactly 0.5 s.
        stepFrames(system, 29);
        EXPECT_TRUE(system->isActive());
        stepFrames(system, 2);
        EXPECT_FALSE(system->isActive());
    }
}

TEST(ParticleSystem, MaxParticlesFromTheFileIsClampedOrRefused)
{
    TestEngine engine;
    // The limit is taken from the class, so the rows around it follow if the constant changes.
    const int most = ParticleSystem::kMaxParticles;
    const struct
    {
        const char* label;
        // Held as a double, as the rows include values that no int can represent, such as 1e30,
        // infinity and NaN.
        double maxParticles;
        int expectedTotal; // 0: refused
        bool isClampLogged;
    } cases[] = {
        {"one", 1.0, 1, false},
        {"the limit", most, most, false},
        {"one past the limit", most + 1.0, most, true},
        {"two thousand million", 2e9, most, true},
        {"past every integer", 1e30, most, true},
        {"infinite", std::numeric_limits<double>::infinity(), most, true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, false},
        {"below one", 0.5, 0, false},
        {"negative", -5.0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        ValueMap d = stillDictionary();
        d["maxParticles"] = Value(c.maxParticles);
        ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
        EXPECT_EQ(engine.countLogLines("clamped to"), c.isClampLogged ? 1 : 0);
        // A refused count gives no object at all, so the case ends here before anything is
        // dereferenced. NaN belongs to this group and is not clamped, and 0.5 is not rounded up to
        // one.
        if (c.expectedTotal == 0)
        {
            EXPECT_EQ(system, nullptr);
            EXPECT_EQ(engine.countLogLines("no particles"), 1);
            continue;
        }
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), c.expectedTotal);
    }
}

TEST(ParticleSystem, HugeMaxParticlesInAFileIsClampedNotReserved)
{
    TestEngine engine;
    const char* const files[] = {"particle_max_2000000000.plist", "particle_reserve_oom", "particle_max_inf"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        engine.clearLog();
        ParticleSystem* system = ParticleSystem::create(kData + file);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), ParticleSystem::kMaxParticles);
        EXPECT_EQ(engine.countLogLines("clamped to"), 1);
        // A few steps show that the clamped system can also run, not only be constructed.
        stepFrames(system, 3);
        EXPECT_LE(system->getParticleCount(), ParticleSystem::kMaxParticles);
    }
}

TEST(ParticleSystem, BadNumbersInTheFileGetDefaultsNotIntegerCasts)
{
    TestEngine engine;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* label;
        const char* key;
        double value;
        // Each row sets one key only, so the other blend factor is absent from the dictionary and
        // keeps its default. A bad factor is replaced by the default of its own side: 1 for the
        // source, 0x0303 for the destination.
        BlendFunc expectedBlend;
        ParticleSystem::Mode expectedMode;
        // Counts blend warnings only. A bad emitter type falls back to gravity without one, so
        // those rows expect 0.
        int expectedLogLines;
    } cases[] = {
        {"usual factors", "blendFuncSource", 770, {770, 0x0303}, ParticleSystem::Mode::Gravity, 0},
        {"negative source", "blendFuncSource", -1, {1, 0x0303}, ParticleSystem::Mode::Gravity, 1},
        {"fractional source", "blendFuncSource", 770.5, {1, 0x0303}, ParticleSystem::Mode::Gravity, 1},
        {"huge destination", "blendFuncDestination", 1e10, {1, 0x0303}, ParticleSystem::Mode::Gravity, 1},
        {"NaN destination", "blendFuncDestination", nan, {1, 0x0303}, ParticleSystem::Mode::Gravity, 1},
        {"radius mode", "emitterType", 1, {1, 0x0303}, ParticleSystem::Mode::Radius, 0},
        {"NaN mode", "emitterType", nan, {1, 0x0303}, ParticleSystem::Mode::Gravity, 0},
        {"huge mode", "emitterType", 1e30, {1, 0x0303}, ParticleSystem::Mode::Gravity, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        ValueMap d = stillDictionary();
        d[c.key] = Value(c.value);
        ParticleSystem* system = ParticleSystem::createWithDictionary(d, "");
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getBlendFunc(), c.expectedBlend);
        EXPECT_EQ(system->getEmitterMode(), c.expectedMode);
        EXPECT_EQ(engine.countLogLines("is no blend factor"), c.expectedLogLines);
    }
}

TEST(ParticleSystem, PictureFromAFileBesideThePlistOrEmbedded)
{
    TestEngine engine;
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    // An empty cache makes sure that the textures compared below were put there by this test's own
    // loads.
    TextureCache::getInstance()->removeAllTextures();
    // This is the full path of one plist, cut back to its folder below. All three plists share
    // that folder, so one lookup serves every row.
    const std::string folder = FileUtils::getInstance().fullPathForFilename("particles/skip.plist");
    const struct
    {
        const char* label;
        const char* plist;
        const char* textureName;
    } cases[] = {
        {"file beside the plist", "particles/skip.plist", "dot.png"},
        {"embedded base64 of gzip", "particles/heart.plist", "heart_embedded.png"},
        {"embedded base64 of gzip of tiff", "particles/spark.plist", "spark_embedded.tiff"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ParticleSystem* system = ParticleSystem::create(c.plist);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTextureFile(), folder.substr(0, folder.rfind('/') + 1) + c.textureName);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 32);
        // Premultiplied, as the editor's blend factors expect.
        EXPECT_TRUE(system->getTexture()->hasPremultipliedAlpha());
        // An embedded picture is cached like one loaded from disk, under a path made of the
        // plist's folder and the texture name.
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
    // An empty dictionary has no maximum, and a system without particles is refused.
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
    // Counts pixels whose red, green and blue add up to more than 30. The bytes are added as ints,
    // so bright pixels do not wrap, and alpha is left out because an empty frame may be opaque.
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
    // 120 frames are 2 s. The frame must be drawn again afterwards, as the pixels read before
    // still belong to the earlier drawing.
    stepFrames(system, 120);
    ASSERT_EQ(system->getParticleCount(), 0);
    drawTree(root);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(ParticleDrawTest, TransparentTexelsStayClearUnderPremultipliedBlend)
{
    // Left half opaque white, right half transparent white: under (ONE, ONE_MINUS_SRC_ALPHA) a straight
    // picture would add its white rgb everywhere.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgba.insert(rgba.end(), {255, 255, 255, static_cast<uint8_t>(x < 2 ? 255 : 0)});
    // The raw texels are straight, not premultiplied: the right half is (255, 255, 255, 0), which
    // loading has to turn into (0, 0, 0, 0).
    Image picture;
    ASSERT_TRUE(picture.initWithRawData(rgba.data(), 4, 4, false));
    const std::string folder = FileUtils::getInstance().getTemporaryPath();
    ASSERT_TRUE(picture.saveToFile(folder + "half_clear_white.png", false));

    ValueMap d = stillDictionary();
    // At (32, 32) a size of 16 covers 24 to 40, so each of the 4 texels across is 4 pixels wide
    // and the picture's halves meet at x = 32.
    d["startParticleSize"] = Value(16.0);
    d["startColorRed"] = Value(1.0);
    d["startColorGreen"] = Value(1.0);
    d["startColorBlue"] = Value(1.0);
    // Start and finish colours are equal, so the particle is still full white after the 1.01 s
    // step and the left half can be compared with pure white.
    d["finishColorRed"] = Value(1.0);
    d["finishColorGreen"] = Value(1.0);
    d["finishColorBlue"] = Value(1.0);
    d["finishColorAlpha"] = Value(1.0);
    d["blendFuncSource"] = Value(1);
    d["blendFuncDestination"] = Value(0x0303);
    d["textureFileName"] = Value("half_clear_white.png");
    Node* root = Node::create();
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, folder);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    system->setPosition(32, 32);
    root->addChild(system);
    system->update(1.01f);
    system->stopSystem();
    ASSERT_EQ(system->getParticleCount(), 1);
    drawTree(root);
    // The pixel at (2, 2) lies well outside the particle, so the expected background is measured
    // and not assumed.
    const Color4B background = pixelAt(2, 2);
    EXPECT_TRUE(colorNear(pixelAt(28, 32), Color4B(255, 255, 255, background.a)));
    // x = 37 lies in the transparent half, away from the seam at 32 where texture filtering could
    // mix in some white.
    EXPECT_TRUE(colorNear(pixelAt(37, 32), background));
}

// Inputs that once made the reader convert huge blend and emitter numbers; the sanitizer build fails on such casts.
TEST(ParticleSystem, FuzzFoundInputsLoadAndRunWithoutBadConversions)
{
    TestEngine engine;
    const char* const files[] = {
        "crash-837e23047e5e5e3e992bf33154df8d211992138d",
        "crash-f4a5a2675983ffc2160bdd49747154a636df31e0",
    };
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        ParticleSystem* system = ParticleSystem::create(kData + "fuzz/" + file);
        // Null is an accepted answer for these inputs. A system that does load is also stepped, so
        // that its numbers pass through the update code as well.
        if (system)
            stepFrames(system, 3);
    }
}

} // namespace
} // namespace engine
