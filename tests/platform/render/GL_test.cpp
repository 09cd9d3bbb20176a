/*
 * Checks the GL plumbing against a live headless context: error reports from GL_CHECK, the thread
 * the context belongs to, and the release of a texture that outlives its context. The fixture's
 * m_view holds the context, so resetting it ends the context in mid-test.
 */
#include "platform/render/GL.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <thread>
#include <vector>

namespace engine
{
namespace
{

using GLTest = RenderTest;

TEST_F(GLTest, CheckedCallReportsTheErrorAndTheCallSite)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check runs in debug builds only";
#else
    m_engine->clearLog();
    GL_CHECK(glEnable(0x1234));
    EXPECT_EQ(m_engine->countLogLines("GL error 0x0500 after glEnable(0x1234) at "), 1);
    EXPECT_EQ(m_engine->countLogLines("GL_test.cpp:"), 1);
    GL_CHECK(glEnable(GL_BLEND));
    // Still 1: the valid call adds no line, and the earlier error was consumed when it was
    // reported.
    EXPECT_EQ(m_engine->countLogLines("GL error"), 1);
#endif
}

TEST_F(GLTest, ContextBelongsToItsThread)
{
    EXPECT_TRUE(isGLContextCurrent());
    // Starts true, so the expectation fails unless the worker wrote false.
    bool isCurrentElsewhere = true;
    std::thread([&isCurrentElsewhere]() { isCurrentElsewhere = isGLContextCurrent(); }).join();
    EXPECT_FALSE(isCurrentElsewhere);
    m_view.reset();
    EXPECT_FALSE(isGLContextCurrent());
}

TEST_F(GLTest, NameOfAnEarlierContextIsNeverDeletedInALaterOne)
{
    const std::vector<uint8_t> red = {255, 0, 0, 255};
    auto makeTexture = [&red]() {
        Image* image = Image::create();
        EXPECT_TRUE(image->initWithRawData(red.data(), 1, 1, true));
        Texture2D* texture = Texture2D::createWithImage(image);
        // Kept past the drain, which drops the pool's references; the caller is left with one to
        // release.
        texture->retain();
        AutoreleasePool::getInstance().drain();
        return texture;
    };
    Texture2D* old = makeTexture();
    const unsigned int oldName = old->getName();
    ASSERT_NE(oldName, 0u);
    // The old texture outlives its context here. A new context numbers its names afresh and may
    // hand out oldName again.
    m_view.reset();
    m_view = GLView::createHeadless(Size(kFrameSide, kFrameSide));
    ASSERT_TRUE(m_view);
    Texture2D* current = makeTexture();
    const unsigned int name = current->getName();

    // The old texture goes last on a worker, as a skeleton's losing copy would let it.
    std::thread([old]() { old->release(); }).join();
    // A deletion queued by the worker would run here, before glIsTexture is asked.
    MainThreadQueue::getInstance().runPending();
    GLboolean isTexture = GL_FALSE;
    GL_CHECK(isTexture = glIsTexture(name));
    EXPECT_EQ(isTexture, GL_TRUE) << "the later context's texture (name " << name << ", the old one was " << oldName
                                  << ") must survive";
    current->release();
}

} // namespace
} // namespace engine
