/*
 * Checks how textures enter the shared cache, synchronously or through the background loader, and
 * how they are looked up, updated and removed. An asynchronous request is decoded by the loader,
 * and its callback runs during a later engine step on the thread that owns the GL context; a file
 * already cached is answered inside the call. The tests therefore queue requests, let the loader
 * finish, step the engine and only then read their callback records. Those records are plain
 * locals, so they must outlive the delivery.
 */
#include "platform/render/TextureCache.h"

#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace engine
{
namespace
{

class TextureCacheTest : public RenderTest
{
protected:
    // Lets outstanding loads finish and be delivered while the engine and the GL view still exist,
    // since the base class destroys both.
    void TearDown() override
    {
        TextureCache::getInstance()->waitForLoader(5000);
        m_engine->step();
        RenderTest::TearDown();
    }

    // Lets the loader finish, then runs one tick so the main-thread queue delivers.
    void deliver()
    {
        // A timeout ends only this helper and not the calling test, which then goes on to its own
        // checks without a step.
        ASSERT_TRUE(TextureCache::getInstance()->waitForLoader(5000));
        m_engine->step();
    }
};

struct CallbackRecord
{
    int calls = 0;
    // Null both before any call and after a failed load, so it means something only together with
    // calls.
    Texture2D* texture = nullptr;
    bool wasOnGLThread = false;
};

// The callback writes through the pointer and does not own the record.
TextureCache::Callback recorder(CallbackRecord* record)
{
    return [record](Texture2D* texture) {
        ++record->calls;
        record->texture = texture;
        // A current GL context identifies the main thread, as a context is current on one thread
        // at a time.
        record->wasOnGLThread = isGLContextCurrent();
    };
}

// Success and failure take the same path: nothing inside the call, then exactly one callback on
// delivery, with a null texture if the file is missing or broken.
TEST_F(TextureCacheTest, AsyncLoadCallsBackOnceOnTheMainThread)
{
    struct Case
    {
        const char* label;
        const char* file;
        bool isLoaded;
    };
    const Case cases[] = {
        {"picture", "render/quadrants.png", true},
        {"missing file", "render/no_such.png", false},
        {"broken file", "render/broken.png", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CallbackRecord record;
        TextureCache::getInstance()->addImageAsync(c.file, recorder(&record));
        EXPECT_EQ(record.calls, 0);
        EXPECT_TRUE(TextureCache::getInstance()->isLoading());
        deliver();
        EXPECT_EQ(record.calls, 1);
        EXPECT_TRUE(record.wasOnGLThread);
        EXPECT_EQ(record.texture != nullptr, c.isLoaded);
        EXPECT_FALSE(TextureCache::getInstance()->isLoading());
        // Further ticks would expose a request that stays queued and is delivered again.
        m_engine->step(3);
        EXPECT_EQ(record.calls, 1);
    }
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey("render/quadrants.png");
    ASSERT_NE(texture, nullptr);
    // A nonzero name shows that the GL texture exists, not just the decoded picture.
    EXPECT_NE(texture->getName(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadLandsInTheNextEngineFrameWithoutAWaitByHand)
{
    // Noise compresses badly: its decoding takes far longer than an empty frame, so only a frame that waits
    // for the loader sees the result.
    constexpr int kSide = 1024;
    std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
    uint32_t noise = 12345;
    for (uint8_t& byte : rgba)
    {
        // A linear congruential generator that relies on unsigned wrap-around at 32 bits. The
        // fixed seed gives the same picture on each run, and the top byte is taken because the low
        // bits of such a generator repeat after short periods.
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(noise >> 24);
    }
    Image* image = new Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), kSide, kSide, false));
    const std::string path = m_engine->scratchFolder() + "noise.png";
    const bool isSaved = image->saveToFile(path, false);
    // Released before the assertion on the result, which would otherwise leave the test with the
    // image still held.
    image->release();
    ASSERT_TRUE(isSaved);

    CallbackRecord record;
    TextureCache::getInstance()->addImageAsync(path, recorder(&record));
    // One step without deliver(): the frame itself has to wait for the loader.
    m_engine->step();
    EXPECT_EQ(record.calls, 1);
    EXPECT_NE(record.texture, nullptr);
}

TEST_F(TextureCacheTest, CachedFileCompletesInsideTheCall)
{
    Texture2D* cached = TextureCache::getInstance()->addImage("render/white.png");
    ASSERT_NE(cached, nullptr);
    CallbackRecord record;
    // Asks for straight alpha, yet gets the cached premultiplied texture unchanged, since a hit
    // does not reload the file.
    TextureCache::getInstance()->addImageAsync("render/white.png", recorder(&record), false);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.texture, cached);
    EXPECT_TRUE(cached->hasPremultipliedAlpha());
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileShareTheTexture)
{
    CallbackRecord first;
    CallbackRecord second;
    TextureCache::getInstance()->addImageAsync("render/nine.png", recorder(&first));
    // Made before the first request is delivered, so the texture cannot come from the cache yet.
    // Both callbacks must still receive one shared object.
    TextureCache::getInstance()->addImageAsync("render/nine.png", recorder(&second));
    deliver();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_NE(first.texture, nullptr);
    EXPECT_EQ(first.texture, second.texture);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, WorkerLookupAnswersCachedTexturesAndNeverLoads)
{
    // A non-null marker that is never dereferenced. Only an actual answer from the worker can turn
    // it into null.
    Texture2D* miss = reinterpret_cast<Texture2D*>(1);
    std::thread worker([&]() { miss = TextureCache::getInstance()->getTextureForWorker("render/quadrants.png"); });
    // Joining first makes the worker's write visible here without a lock.
    worker.join();
    EXPECT_EQ(miss, nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);

    Texture2D* loaded = TextureCache::getInstance()->addImage("render/quadrants.png");
    ASSERT_NE(loaded, nullptr);
    const int countBefore = loaded->getReferenceCount();
    Texture2D* hit = nullptr;
    std::thread again([&]() { hit = TextureCache::getInstance()->getTextureForWorker("render/quadrants.png"); });
    again.join();
    EXPECT_EQ(hit, loaded);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->getReferenceCount(), countBefore + 1) << "retained for the worker";
    // The extra reference belongs to whoever asked, who has to give it back.
    hit->release();
}

TEST_F(TextureCacheTest, RemovesUnusedAndByKey)
{
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* kept = cache->addImage("render/white.png");
    ASSERT_NE(kept, nullptr);
    // Keeps this texture in use through the purge below.
    kept->retain();
    ASSERT_NE(cache->addImage("render/nine.png"), nullptr);
    Image* image = Image::create();
    ASSERT_TRUE(image->initWithImageFile("render/quadrants.png"));
    ASSERT_NE(cache->addImage(image, "_K_VK_SC"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 3u);
    EXPECT_EQ(cache->addImage("render/missing.png"), nullptr);

    // Removes by key straight away, before the pool has been drained, so it does not depend on the
    // texture being unused.
    cache->removeTextureForKey("_K_VK_SC");
    EXPECT_EQ(cache->getTextureForKey("_K_VK_SC"), nullptr);
    m_engine->step(); // drains the autoreleased references of the new textures
    cache->removeUnusedTextures();
    // Of the three textures one went by key and nine.png went as unused. Only the retained one is
    // left.
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("render/white.png"), kept);
    kept->release();
}

TEST_F(TextureCacheTest, SubImageUpdateChangesTexels)
{
    Texture2D* texture = TextureCache::getInstance()->addImage("render/white.png");
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> green(4 * 4 * 4, 0);
    std::vector<uint8_t> patch = green;
    // Sets green and alpha in each 4-byte texel, turning the zeroed 4 x 4 patch into opaque green.
    for (size_t i = 0; i < patch.size(); i += 4)
    {
        patch[i + 1] = 255;
        patch[i + 3] = 255;
    }
    EXPECT_TRUE(texture->updateWithData(patch.data(), 0, 0, 4, 4));
    // 30 + 4 = 34 runs past the 32 texel side, so the update is refused as a whole.
    EXPECT_FALSE(texture->updateWithData(patch.data(), 30, 30, 4, 4));
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2::ZERO);
    drawTree(sprite);
    // Texture row 0 is the picture's top, so the patch shows at the top left.
    EXPECT_TRUE(colorNear(pixelAt(1, 30), Color4B(0, 255, 0, 255), 0));
    // The opposite corner stays white, so the patch was neither placed upside down nor spread over
    // the picture.
    EXPECT_TRUE(colorNear(pixelAt(1, 1), Color4B(255, 255, 255, 255), 0));
}

} // namespace
} // namespace engine
