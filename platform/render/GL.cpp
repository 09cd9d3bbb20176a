/*
 * Keeps the record of which thread has the GL context and how many contexts there have been, and
 * gives GL_CHECK its error report and timer. The host's marks write the record and the queries
 * read it, both under one mutex. The timer's statics are outside that lock.
 */
#include "platform/render/GL.h"

#include "platform/log/Log.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

namespace engine
{

namespace
{

std::mutex g_contextMutex;
bool g_hasContext = false;
std::thread::id g_contextThread;
unsigned int g_generation = 0;

} // namespace

void markGLContextCurrent()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    g_hasContext = true;
    g_contextThread = std::this_thread::get_id();
    // The first context is generation 1, so 0 matches none before it. Marking the same context
    // again also counts, and makes names recorded earlier look stale.
    ++g_generation;
}

void markGLContextGone()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    g_hasContext = false;
}

bool isGLContextCurrent()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    return g_hasContext && g_contextThread == std::this_thread::get_id();
}

unsigned int currentGLContextGeneration()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    return g_generation;
}

bool isGLContextOfGeneration(unsigned int generation)
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    // Tested under one lock, not through the functions above: the mutex is not recursive.
    return g_hasContext && g_contextThread == std::this_thread::get_id() && g_generation == generation;
}

bool checkGLError(const char* call, const char* file, int line)
{
    bool hadError = false;
    // GL keeps one flag per error kind; a bounded loop avoids spinning on a lost context.
    for (int i = 0; i < 8; ++i)
    {
        // Called bare, since GL_CHECK would call back into this function.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        hadError = true;
        ENGINE_LOG("GL error 0x%04x after %s at %s:%d", error, call, file, line);
    }
    return hadError;
}

bool GLCallTimer::s_isEnabled = false;
double GLCallTimer::s_seconds = 0.0;

void GLCallTimer::setEnabled(bool isEnabled)
{
    s_isEnabled = isEnabled;
}

namespace
{

long long threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

GLCallTimer::Scope::Scope() : m_startNs(threadCpuNanoseconds()) {}

GLCallTimer::Scope::~Scope()
{
    // The clock is per thread, so a scope must end on the thread that began it; 1500000 ns add
    // 0.0015 s.
    s_seconds += static_cast<double>(threadCpuNanoseconds() - m_startNs) * 1e-9;
}

} // namespace engine
