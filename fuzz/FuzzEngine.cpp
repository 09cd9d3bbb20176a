/*
 * Silences the log, builds the engine once and puts input bytes on disk, keeping engine and folder
 * in function statics.
 */
#include "fuzz/FuzzEngine.h"

#include "platform/log/Log.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestFiles.h"

#include <fstream>

void FuzzEngine::muteLog()
{
    engine::Log::setSink([](engine::LogPriority, const std::string&, const std::string&) {});
}

void FuzzEngine::start()
{
    static engine::TestEngine testEngine;
    muteLog();
}

std::string FuzzEngine::writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    static const engine::test::TemporaryFolder folder;
    if (folder.path().empty())
        return std::string();
    const std::string path = folder.path() + name;
    // Truncating means a repeated name holds only the latest bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Tested after close, which flushes, so a failed open, write or flush answers empty.
    return out ? path : std::string();
}
