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

} // namespace engine

// Every GL call goes through this wrapper: in debug builds it reports the error and the call site.
#ifndef NDEBUG
#define GL_CHECK(call)                                                                                            \
    do                                                                                                            \
    {                                                                                                             \
        call;                                                                                                     \
        ::engine::checkGLError(#call, __FILE__, __LINE__);                                                        \
    } while (0)
#else
#define GL_CHECK(call) call
#endif
