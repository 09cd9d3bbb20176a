#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

// File access through ordered search paths under one asset root, plus the writable and temporary folders.
// Every method is safe on any thread (the preloader's workers read files while the main thread does).
// Relative names resolve against each search path in order, then the asset root itself; absolute paths
// are used as they are. Found relative names are remembered until the root or the search paths change, or
// a file is written, removed or moved through this class; a file changed by other means may need
// purgeCachedEntries(). A process-wide singleton that lives for the whole run.
class FileUtils
{
public:
    static FileUtils& getInstance();

    // The folder the search paths are relative to, made absolute; ends with "/". Default: "assets/" beside the
    // program.
    void setAssetRoot(const std::string& folder);
    std::string getAssetRoot() const;

    // Search paths relative to the asset root (or absolute), each ending with "/" once stored; "" stands
    // for the asset root itself. Adding a path that is already there moves it to the requested end.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // Forgets every remembered name.
    void purgeCachedEntries();

    // The first existing full path for the name; the name unchanged when nothing is found.
    std::string fullPathForFilename(const std::string& filename) const;
    // Regular files only; a folder answers false.
    bool isFileExist(const std::string& filename) const;
    // Resolved like a file name.
    bool isDirectoryExist(const std::string& path) const;

    // Exact bytes, no terminator added; empty (and a log line) when the file is missing or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Writes to a temporary file beside the target, syncs it and renames it over the target, so a crash
    // never leaves half a file. The folder must exist. False and a log line on failure; the old file is
    // then unchanged.
    [[nodiscard]] bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    [[nodiscard]] bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    // Removes the temporary files that writes of this target left when the process died before the rename:
    // plain files beside it named "<name>.tmp" and six letters or digits; nothing else. One log line per
    // removed file. Answers how many were removed (0 for a missing folder, and with a log line for a path that
    // is not a full file path). Only where no other thread may be writing the same target, such as a load at
    // start.
    int removeStaleTemporaryFiles(const std::string& fullPath) const;

    // Created (with its parents) on first use after each set; ends with "/". Default (also after setting
    // ""): "velli/" under $XDG_DATA_HOME, else ~/.local/share/velli/.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& folder);
    // Where screenshots and other throw-away files go. Created on first use after each set; ends with "/".
    // Default (also after setting ""): "velli/" under $TMPDIR, else /tmp/velli/.
    std::string getTemporaryPath() const;
    void setTemporaryPath(const std::string& folder);

    // Like mkdir -p with mode 0755; true when the folder exists afterwards. Full paths.
    bool createDirectory(const std::string& path) const;
    // Full path; false and a log line when nothing was removed.
    bool removeFile(const std::string& path) const;
    // Full paths; moves the file in one step (rename(2)), replacing any file at toPath, so a reader sees
    // either the old or the new entry, never a half. Both must be on one file system. False and a log line
    // on failure; nothing moved then.
    [[nodiscard]] bool rename(const std::string& fromPath, const std::string& toPath) const;
    // Names (not paths) of the entries of a folder (resolved like a file name), "." and ".." left out, in
    // the order the file system gives; empty when it can't be read.
    std::vector<std::string> listFiles(const std::string& folder) const;
    // Full paths only; by reading and writing, atomically like writeDataToFile.
    bool copyFile(const std::string& fromPath, const std::string& toPath) const;

private:
    enum class EntryKind
    {
        File,
        Directory,
    };

    FileUtils();
    // Forgets the found names (const: writing a file changes no setting).
    void purgeFound() const;
    // The first candidate of the name that exists as the kind asked for; empty when there is none.
    std::string resolve(const std::string& name, EntryKind kind) const;
    // Called under the lock: the folder (or its default when unset) with "/", created the first time.
    std::string readyFolder(std::string& folder, bool& isReady, const std::string& defaultFolder) const;

    mutable std::mutex m_mutex;
    // Relative name -> full path, one map per entry kind; only names that were found.
    mutable std::unordered_map<std::string, std::string> m_foundFiles;
    mutable std::unordered_map<std::string, std::string> m_foundDirectories;
    std::string m_assetRoot;
    std::vector<std::string> m_searchPaths;
    mutable std::string m_writablePath;
    mutable bool m_isWritableReady = false;
    mutable std::string m_temporaryPath;
    mutable bool m_isTemporaryReady = false;
};

} // namespace engine
