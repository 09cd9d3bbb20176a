#pragma once

#include <GLES2/gl2.h>

namespace engine
{

// The GL context belongs to one thread (the main thread). The host that makes a context current marks it
// here; without a mark the engine runs in the null-GL mode: nothing touches GL, nodes still work.
void markGLContextCurrent();
void markGLContextGone();
// True on the thread that made the context current, while it exists.
bool isGLContextCurrent();
// Counts the contexts made current; GL names belong to the generation they were made in, and a name of an
// older context must never be deleted in a newer one, which may have reused it.
unsigned int currentGLContextGeneration();
// isGLContextCurrent() for the context of that generation.
bool isGLContextOfGeneration(unsigned int generation);

// Logs "GL error 0x.... after <call> at <file>:<line>" for every pending error; answers whether there was one.
bool checkGLError(const char* call, const char* file, int line);

// Times every GL call made through GL_CHECK while switched on, so a benchmark can tell the driver's share of
// a frame from the engine's own. Main thread; off by default (then a call costs one extra test).
class GLCallTimer
{
public:
    static void setEnabled(bool isEnabled);
    static bool isEnabled() { return s_isEnabled; }
    // Seconds of the calling thread's CPU time spent inside GL calls since the last reset (time the driver
    // waits for its own threads is not counted).
    static double getSeconds() { return s_seconds; }
    static void reset() { s_seconds = 0.0; }

    // Adds the thread CPU time from its making to its end to the total.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        long long m_startNs;
    };

private:
    static bool s_isEnabled;
    static double s_seconds;
};

} // namespace engine

// Every GL call goes through this wrapper: in debug builds it reports the error and the call site.
// The call itself, timed while GLCallTimer is on.
#define VELLI_GL_TIMED_CALL(call)                                                                                 \
    if (::engine::GLCallTimer::isEnabled())                                                                       \
    {                                                                                                             \
        ::engine::GLCallTimer::Scope timed;                                                                       \
        call;                                                                                                     \
    }                                                                                                             \
    else                                                                                                          \
        call

#ifndef NDEBUG
#define GL_CHECK(call)                                                                                            \
    do                                                                                                            \
    {                                                                                                             \
        VELLI_GL_TIMED_CALL(call);                                                                                \
        ::engine::checkGLError(#call, __FILE__, __LINE__);                                                        \
    } while (0)
#else
#define GL_CHECK(call)                                                                                            \
    do                                                                                                            \
    {                                                                                                             \
        VELLI_GL_TIMED_CALL(call);                                                                                \
    } while (0)
#endif
