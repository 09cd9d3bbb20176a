/*
 * Formats each message into a fixed stack buffer, then passes it to the installed sink, or to
 * stderr when none is set. One mutex covers both delivery and replacing the sink, so a sink is not
 * swapped while it runs.
 */
#include "platform/log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine
{

namespace
{

std::mutex& sinkMutex()
{
    // Allocated once and not deleted, so logging from static destructors still finds a live mutex.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

Log::Sink& currentSink()
{
    static Log::Sink* sink = new Log::Sink();
    return *sink;
}

char priorityLetter(LogPriority priority)
{
    switch (priority)
    {
    case LogPriority::Verbose: return 'V';
    case LogPriority::Debug: return 'D';
    case LogPriority::Info: return 'I';
    case LogPriority::Warn: return 'W';
    case LogPriority::Error: return 'E';
    }
    return '?';
}

} // namespace

void Log::print(LogPriority priority, const char* tag, const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    // Formatting is done before locking. The mutex is not recursive, so a sink must not call print
    // or setSink.
    std::lock_guard<std::mutex> lock(sinkMutex());
    Sink& sink = currentSink();
    if (sink)
        sink(priority, tag ? tag : "", buffer);
    else
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag ? tag : "", buffer);
}

void Log::setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

} // namespace engine
