#pragma once

#include <functional>
#include <string>

namespace engine
{

enum class LogPriority
{
    Verbose = 2,
    Debug = 3,
    Info = 4,
    Warn = 5,
    Error = 6,
};

// The log sink standing in for the Android log. Safe on any thread.
// Lines go to stderr as "<P>/<tag>: <text>" unless a sink is installed.
class Log
{
public:
    using Sink = std::function<void(LogPriority, const std::string& tag, const std::string& text)>;

    // printf-style; a line longer than 4 KiB is cut.
    static void print(LogPriority priority, const char* tag, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Replaces the sink; an empty function restores stderr. The sink runs under the log's lock.
    static void setSink(Sink sink);
};

} // namespace engine

// Engine-layer lines: tag "engine", debug priority.
#define ENGINE_LOG(...) ::engine::Log::print(::engine::LogPriority::Debug, "engine", __VA_ARGS__)
