#include "platform/render/GL.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <thread>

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
    EXPECT_EQ(m_engine->countLogLines("GL error"), 1);
#endif
}

TEST_F(GLTest, ContextBelongsToItsThread)
{
    EXPECT_TRUE(isGLContextCurrent());
    bool isCurrentElsewhere = true;
    std::thread([&isCurrentElsewhere]() { isCurrentElsewhere = isGLContextCurrent(); }).join();
    EXPECT_FALSE(isCurrentElsewhere);
    m_view.reset();
    EXPECT_FALSE(isGLContextCurrent());
}

} // namespace
} // namespace engine
