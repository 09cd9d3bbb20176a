#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

// File access through ordered search paths under one asset root, plus the writable and temporary folders.
// Every method is safe on any thread (the preloader's workers read files while the main thread does).
// Relative names resolve against each search path in order, then the asset root itself; absolute paths
// are used as they are.
class FileUtils
{
public:
    static FileUtils& getInstance();

    // The folder the search paths are relative to; ends with "/". Default: "assets/" beside the program.
    void setAssetRoot(const std::string& folder);
    std::string getAssetRoot() const;

    // Search paths relative to the asset root (or absolute), each ending with "/" once stored.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The first existing full path for the name; the name unchanged when nothing is found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;

    // Exact bytes, no terminator added; empty (and a log line) when the file is missing or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Writes to a temporary file beside the target and renames it, so a crash never leaves half a file.
    // False and a log line on failure; the old file is then unchanged.
    [[nodiscard]] bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    [[nodiscard]] bool writeStringToFile(const std::string& text, const std::string& fullPath) const;

    // Created on first use; ends with "/".
    std::string getWritablePath() const;
    void setWritablePath(const std::string& folder);
    // Like mkdir -p with mode 0755.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // Names (not paths) of the entries of a folder, "." and ".." left out; empty when it can't be read.
    std::vector<std::string> listFiles(const std::string& folder) const;
    // Full paths only; by reading and writing.
    bool copyFile(const std::string& fromPath, const std::string& toPath) const;

private:
    FileUtils();
    mutable std::mutex m_mutex;
    std::string m_assetRoot;
    std::vector<std::string> m_searchPaths;
    mutable std::string m_writablePath;
};

} // namespace engine
