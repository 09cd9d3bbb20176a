#pragma once
// Test support: a scratch folder and a log capture.

#include "platform/log/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace engine::test
{

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/velli-test-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr)
            m_path = std::string(name.data()) + "/";
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Ends with "/"; empty when the folder could not be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Collects the engine's log lines while it lives; safe when workers log.
class LogCapture
{
public:
    LogCapture()
    {
        Log::setSink([this](LogPriority, const std::string& tag, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(tag + ": " + text);
        });
    }
    ~LogCapture() { Log::setSink(Log::Sink()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // How many lines hold the text.
    size_t count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t found = 0;
        for (const std::string& line : m_lines)
            found += line.find(text) != std::string::npos ? 1 : 0;
        return found;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace engine::test
