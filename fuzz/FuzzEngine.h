#pragma once
// Fuzz support, for the programs in this folder only.

#include <cstddef>
#include <cstdint>
#include <string>

// What the fuzz programs share: a muted log, the headless engine set up once per process, and a scratch
// file for readers that only take file names. Main thread only; the engine and the scratch folder go at exit.
class FuzzEngine
{
public:
    FuzzEngine() = delete;

    // Drops every log line: broken input makes the readers log on nearly every run, and printing those
    // lines would cost more than the parsing.
    static void muteLog();
    // The test engine (headless GL context, director, sample assets as the asset root, in-memory store,
    // virtual clock, seeded random sources), made on the first call and kept until exit; the log is
    // muted after it. Call from LLVMFuzzerInitialize.
    static void start();
    // Writes the bytes to `name` in a scratch folder of this process (made on first use) and answers the
    // full path; empty when the folder or the file cannot be written.
    static std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);
};
