/*
 * Resolves asset names to full paths and does the file work around them: whole-file reads, writes
 * that replace the target in one step, folders and cleanup. Reads and listings go through resolve,
 * which remembers hits in m_foundFiles and m_foundDirectories; writes, removals, renames and
 * copies take their paths as given. Remembered hits are returned without a disk check, so both
 * maps are cleared when the root, the search paths or files are changed here. m_mutex guards the
 * settings and the maps; resolve lets go of it while it searches the disk.
 */
#include "platform/files/FileUtils.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine
{

namespace
{

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// An empty folder stays empty: adding a slash would turn "no folder" into the file system root.
std::string withSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

bool isEntry(const std::string& path, bool wantDirectory)
{
    struct stat info;
    // stat follows links, so a link to a file counts as a file. Any failure, a denied permission
    // included, reads as "not there".
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return wantDirectory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

// The answer may point into buffer, so the buffer must live until the text has been used.
const char* errorText(int error, char* buffer, size_t size)
{
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    return ::strerror_r(error, buffer, size);
}

std::string programFolder()
{
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminating zero, so the string is built from the length it answers.
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    // The slash is kept: "/opt/game/run" gives "/opt/game/", ready to have a name appended.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string environmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    // A relative value counts as unset, since the folder it names would change with the working
    // directory.
    if (value == nullptr || !isAbsolute(value))
        return std::string();
    return withSlash(value);
}

// False (and the bytes read so far dropped) when the file can't be opened or read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    size_t capacity = 4096;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        capacity = static_cast<size_t>(info.st_size) + 1;
    // One byte more than the size, so a file of the reported size ends in a single read that sees EOF next.
    data.resize(capacity);
    size_t used = 0;
    bool isOk = true;
    for (;;)
    {
        // A full buffer must grow before the next read, because reading into zero free bytes
        // answers 0 and would look like the end of the file. A 100-byte file gets 101 bytes: the
        // first read can take 100, the next sees the end with one byte spare. Doubling serves
        // files that grow meanwhile or report size 0.
        if (used == data.size())
            data.resize(data.size() * 2);
        ssize_t count = ::read(fd, data.data() + used, data.size() - used);
        if (count > 0)
            used += static_cast<size_t>(count);
        else if (count == 0)
            break;
        else if (errno != EINTR)
        {
            isOk = false;
            break;
        }
    }
    ::close(fd);
    // Cuts off the unused tail of the buffer, which would otherwise pass for file content.
    data.resize(isOk ? used : 0);
    return isOk;
}

// One write may take only part of the bytes, so it goes on from where the last one stopped. On
// false, errno still holds the reason for the caller to log.
bool writeAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0)
    {
        ssize_t count = ::write(fd, bytes, size);
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

// mkstemp fills the six X with letters and digits.
const char kTemporaryMark[] = ".tmp";
const char kTemporaryTemplate[] = ".tmpXXXXXX";
// Must equal the number of X in kTemporaryTemplate, or isTemporaryOf no longer recognises the
// names mkstemp makes.
constexpr size_t kTemporaryUniqueLength = 6;

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True for the names writeAtomically gives the temporary files of the target named target.
bool isTemporaryOf(const std::string& name, const std::string& target)
{
    // For target "a.dat" the prefix is "a.dat.tmp", 9 characters, so only names of 15 characters
    // can match, such as "a.dat.tmpAb12Cd". The exact length keeps "a.dat.tmp" itself and longer
    // names out.
    const std::string prefix = target + kTemporaryMark;
    if (name.size() != prefix.size() + kTemporaryUniqueLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), isLetterOrDigit);
}

// The temporary file gets a unique name, so two threads writing the same target never share one.
bool writeAtomically(const uint8_t* bytes, size_t size, const std::string& fullPath, const char* caller)
{
    char reason[128];
    // A writable copy, because mkstemp puts the chosen name into the array it is given; the later
    // rename and unlink use that name.
    std::vector<char> temporary(fullPath.begin(), fullPath.end());
    // sizeof counts the terminating zero too, which mkstemp needs. The file lands beside the
    // target, so the rename stays within one folder.
    temporary.insert(temporary.end(), kTemporaryTemplate, kTemporaryTemplate + sizeof(kTemporaryTemplate));
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
    {
        ENGINE_LOG("%s: cannot create a file beside %s: %s", caller, fullPath.c_str(),
            errorText(errno, reason, sizeof(reason)));
        return false;
    }
    // mkstemp opens the file for its owner alone, hence the wider mode. fsync comes before the
    // rename so that the target's name is not moved to data the disk has yet to receive.
    bool isWritten = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // Saved now, because close and unlink may overwrite errno before the log line reads it.
    int error = isWritten ? 0 : errno;
    // close can report a late write error, which must also stop the rename; an earlier error is
    // kept, being the first cause.
    if (::close(fd) != 0 && isWritten)
    {
        isWritten = false;
        error = errno;
    }
    if (isWritten)
    {
        // rename swaps the target in one step: a reader opening it gets the old content or the
        // new, not a half-written file. Until this point the old target is untouched.
        if (::rename(temporary.data(), fullPath.c_str()) == 0)
            return true;
        error = errno;
    }
    ::unlink(temporary.data());
    ENGINE_LOG("%s: cannot write %s: %s", caller, fullPath.c_str(), errorText(error, reason, sizeof(reason)));
    return false;
}

} // namespace

// The instance is never deleted, so code that runs while statics are torn down can still use it.
FileUtils& FileUtils::getInstance()
{
    static FileUtils* instance = new FileUtils();
    return *instance;
}

FileUtils::FileUtils()
    : m_assetRoot(programFolder() + "assets/")
{
}

void FileUtils::setAssetRoot(const std::string& folder)
{
    // Kept absolute: a full path made from a relative root would read as relative again and be looked up a
    // second time under the root.
    std::error_code error;
    // An empty folder is kept empty, and names are then looked up from the working directory.
    const std::filesystem::path absolute = folder.empty() ? std::filesystem::path(folder)
                                                          : std::filesystem::absolute(folder, error);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Normalising removes "." and ".." steps: "/run/x/../data" is stored as "/run/data/". If no
    // absolute path can be made, the folder is kept as given.
    m_assetRoot = withSlash(error ? folder : absolute.lexically_normal().string());
    m_foundFiles.clear();
    m_foundDirectories.clear();
}

void FileUtils::purgeCachedEntries()
{
    purgeFound();
}

std::string FileUtils::getAssetRoot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_assetRoot;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> stored;
    stored.reserve(paths.size());
    for (const std::string& path : paths)
        stored.push_back(withSlash(path));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_searchPaths = std::move(stored);
    m_foundFiles.clear();
    m_foundDirectories.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::string stored = withSlash(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Compared with the slash already added, so "hd" and "hd/" are the same path. Adding a known
    // path moves it: with "a/" and "b/" stored, adding "b" to the front gives "b/", "a/".
    m_searchPaths.erase(std::remove(m_searchPaths.begin(), m_searchPaths.end(), stored), m_searchPaths.end());
    m_searchPaths.insert(front ? m_searchPaths.begin() : m_searchPaths.end(), stored);
    m_foundFiles.clear();
    m_foundDirectories.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_searchPaths;
}

// Answers the full path, or an empty string when nothing of the wanted kind is there. With root
// "/app/assets/" and search path "hd/", "a.png" is tried as "/app/assets/hd/a.png", then as
// "/app/assets/a.png". Misses are not remembered, so a file that appears later is found by the
// next call.
std::string FileUtils::resolve(const std::string& name, EntryKind kind) const
{
    bool wantDirectory = kind == EntryKind::Directory;
    if (name.empty())
        return std::string();
    if (isAbsolute(name))
        return isEntry(name, wantDirectory) ? name : std::string();

    // Copied under the lock, searched without it: the checks touch the disk.
    std::string root;
    std::vector<std::string> searchPaths;
    // Only a reference is taken here; the map itself may be read or changed only under m_mutex.
    auto& found = wantDirectory ? m_foundDirectories : m_foundFiles;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto known = found.find(name);
        if (known != found.end())
            return known->second;
        root = m_assetRoot;
        searchPaths = m_searchPaths;
    }
    std::string path;
    for (const std::string& searchPath : searchPaths)
    {
        // An absolute search path stands on its own; a relative one hangs below the asset root.
        std::string candidate = (isAbsolute(searchPath) ? searchPath : root + searchPath) + name;
        if (isEntry(candidate, wantDirectory))
        {
            path = std::move(candidate);
            break;
        }
    }
    if (path.empty())
    {
        std::string candidate = root + name;
        if (!isEntry(candidate, wantDirectory))
            return std::string();
        path = std::move(candidate);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept only while the root and search paths are the ones it was found under.
    if (root == m_assetRoot && searchPaths == m_searchPaths)
        found.emplace(name, path);
    return path;
}

// A miss gives the name back unchanged, so the result doesn't tell whether the file exists;
// isFileExist does.
std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    std::string path = resolve(filename, EntryKind::File);
    return path.empty() ? filename : path;
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    return !resolve(filename, EntryKind::File).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
    return !resolve(path, EntryKind::Directory).empty();
}

// A missing, an unreadable and an empty file all give an empty result; only the first two are
// logged.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const
{
    std::vector<uint8_t> data;
    std::string path = resolve(filename, EntryKind::File);
    if (path.empty())
        ENGINE_LOG("%s: file not found: %s", __func__, filename.c_str());
    else if (!readWholeFile(path, data))
        ENGINE_LOG("%s: cannot read %s", __func__, path.c_str());
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::vector<uint8_t> data = getDataFromFile(filename);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const
{
    // Needed for new files too: one written under an earlier search path must win over a
    // remembered hit from a later one.
    purgeFound();
    return writeAtomically(data.data(), data.size(), fullPath, __func__);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const
{
    purgeFound();
    return writeAtomically(reinterpret_cast<const uint8_t*>(text.data()), text.size(), fullPath, __func__);
}

// Picks the default for an empty folder and creates the folder once. If creation fails, the path
// is still answered and the next call tries again. The caller holds m_mutex, so nothing called
// from here may lock it.
std::string FileUtils::readyFolder(std::string& folder, bool& isReady, const std::string& defaultFolder) const
{
    if (folder.empty())
        folder = defaultFolder;
    if (!isReady)
        isReady = createDirectory(folder);
    return folder;
}

std::string FileUtils::getWritablePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A folder already chosen skips the environment, so later changes to the variables have no
    // effect on it. Passing the member as its own default is harmless, as a non-empty folder is
    // not assigned.
    if (!m_writablePath.empty())
        return readyFolder(m_writablePath, m_isWritableReady, m_writablePath);
    std::string base = environmentFolder("XDG_DATA_HOME");
    if (base.empty())
    {
        std::string home = environmentFolder("HOME");
        base = home.empty() ? std::string("/tmp/") : home + ".local/share/";
    }
    return readyFolder(m_writablePath, m_isWritableReady, base + "velli/");
}

// An empty folder brings the default back at the next getWritablePath. The folder is created then,
// not here.
void FileUtils::setWritablePath(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writablePath = withSlash(folder);
    m_isWritableReady = false;
}

std::string FileUtils::getTemporaryPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string base = environmentFolder("TMPDIR");
    return readyFolder(m_temporaryPath, m_isTemporaryReady, (base.empty() ? std::string("/tmp/") : base) + "velli/");
}

void FileUtils::setTemporaryPath(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temporaryPath = withSlash(folder);
    m_isTemporaryReady = false;
}

bool FileUtils::createDirectory(const std::string& path) const
{
    if (path.empty())
        return false;
    // Every prefix that ends before a "/", then the whole path; existing levels are fine.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
    {
        // For "/a/b/" the levels are "/a", "/a/b" and "/a/b/". The search starts at 1 so that the
        // leading slash doesn't yield an empty level.
        std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST)
            break;
        if (slash == std::string::npos)
            break;
    }
    // The final check decides, since EEXIST also comes back when a plain file has the name.
    if (isEntry(path, true))
        return true;
    ENGINE_LOG("%s: cannot create %s", __func__, path.c_str());
    return false;
}

bool FileUtils::removeFile(const std::string& path) const
{
    // Otherwise resolve would go on answering the remembered path of a file that is gone.
    purgeFound();
    if (::unlink(path.c_str()) == 0)
        return true;
    char reason[128];
    ENGINE_LOG("%s: cannot remove %s: %s", __func__, path.c_str(), errorText(errno, reason, sizeof(reason)));
    return false;
}

bool FileUtils::rename(const std::string& fromPath, const std::string& toPath) const
{
    purgeFound();
    // The leading :: matters: a plain rename here would call this method again.
    if (::rename(fromPath.c_str(), toPath.c_str()) == 0)
        return true;
    char reason[128];
    ENGINE_LOG("%s: cannot move %s to %s: %s", __func__, fromPath.c_str(), toPath.c_str(),
        errorText(errno, reason, sizeof(reason)));
    return false;
}

// Lists the first matching folder only, without merging those of other search paths. Subfolders
// are included, and the names come bare and in no set order.
std::vector<std::string> FileUtils::listFiles(const std::string& folder) const
{
    std::vector<std::string> names;
    std::string path = resolve(folder, EntryKind::Directory);
    DIR* directory = path.empty() ? nullptr : ::opendir(path.c_str());
    if (directory == nullptr)
    {
        ENGINE_LOG("%s: cannot read folder %s", __func__, folder.c_str());
        return names;
    }
    while (const dirent* entry = ::readdir(directory))
    {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

// The name can't tell an abandoned file from one still being filled, so no write to the same
// target may be running. Answers how many files were removed; a folder that can't be opened gives
// 0.
int FileUtils::removeStaleTemporaryFiles(const std::string& fullPath) const
{
    const size_t slash = fullPath.rfind('/');
    if (!isAbsolute(fullPath) || slash + 1 == fullPath.size())
    {
        ENGINE_LOG("%s: not a full file path: %s", __func__, fullPath.c_str());
        return 0;
    }
    // "/save/a.dat" splits into "/save/" and "a.dat".
    const std::string folder = fullPath.substr(0, slash + 1);
    const std::string target = fullPath.substr(slash + 1);
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        if (!isTemporaryOf(name, target))
            continue;
        const std::string path = folder + name;
        struct stat info;
        // Only a plain file: a folder or link of that name is not one this class made.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlink(path.c_str()) == 0)
        {
            ++removed;
            ENGINE_LOG("%s: removed %s, left by an interrupted write", __func__, path.c_str());
        }
        else
        {
            char reason[128];
            ENGINE_LOG("%s: cannot remove %s: %s", __func__, path.c_str(), errorText(errno, reason, sizeof(reason)));
        }
    }
    ::closedir(directory);
    if (removed > 0)
        purgeFound();
    return removed;
}

bool FileUtils::copyFile(const std::string& fromPath, const std::string& toPath) const
{
    std::vector<uint8_t> data;
    // The kind check comes first, so folders and special files such as pipes are refused before
    // they are opened.
    if (!isEntry(fromPath, false) || !readWholeFile(fromPath, data))
    {
        ENGINE_LOG("%s: cannot read %s", __func__, fromPath.c_str());
        return false;
    }
    purgeFound();
    return writeAtomically(data.data(), data.size(), toPath, __func__);
}

// Takes m_mutex itself, and std::mutex can't be locked twice by one thread, so callers must not
// hold it.
void FileUtils::purgeFound() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_foundFiles.clear();
    m_foundDirectories.clear();
}

} // namespace engine
