/*
 * Runs FileUtils against real files: lookups use a fixed tree of test data, while whatever is
 * written goes to a temporary folder. A relative name is looked for in the search paths in order
 * and then under the asset root. Both settings live in an instance shared by the whole process, so
 * the fixture sets them anew before each test. Many failures are checked twice, by the returned
 * value and by counting captured log lines, because an empty result alone does not tell a failure
 * from an empty file or folder.
 */
#include "platform/files/FileUtils.h"

#include "platform/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace engine
{
namespace
{

// Ends in a slash because expected paths are made by appending names to it.
const std::string kRoot = std::string(VELLI_TEST_DATA) + "/platform/files/data/root/";

class FileUtilsTest : public ::testing::Test
{
protected:
    // An empty folder path would turn every scratch name into a relative one, so the test stops
    // first. setSearchPaths replaces the whole list, dropping what an earlier test left; the
    // language folder then goes in front, which gives "zh-cn/", "extra/".
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.path().empty());
        files.setAssetRoot(kRoot);
        files.setSearchPaths({"extra"});
        files.addSearchPath("zh-cn", true);
    }

    // The folder's path already ends in a slash, so names are appended directly.
    std::string scratch(const std::string& name) const { return m_folder.path() + name; }

    FileUtils& files = FileUtils::getInstance();
    test::TemporaryFolder m_folder;
    // New for each test, so counts start at zero and then add up over the whole test.
    test::LogCapture m_log;
};

// Writes behind FileUtils' back.
bool writeBehind(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// A folder's entries come in no fixed order, so listings of several names are sorted before they
// are compared.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileUtilsTest, SearchPathsInsertAtFrontAndMoveDuplicates)
{
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"zh-cn/", "extra/"}));
    // Without the flag a path goes to the end. This one is already listed, with or without its
    // slash, so it moves there instead of appearing twice.
    files.addSearchPath("zh-cn/");
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"extra/", "zh-cn/"}));
    files.addSearchPath("fr-fr", true);
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"fr-fr/", "extra/", "zh-cn/"}));
}

TEST_F(FileUtilsTest, FullPathResolvesInSearchOrder)
{
    const std::string absoluteMissing = kRoot + "nowhere.txt";
    // A failed lookup gives the name back as it came, so a caller can't recognise it by an empty
    // result. A folder counts as not found here, even though it exists.
    struct Case
    {
        const char* label;
        std::string name;
        std::string expected;
    } cases[] = {
        {"language folder wins over root", "a.txt", kRoot + "zh-cn/a.txt"},
        {"second search path wins over root", "b.txt", kRoot + "extra/b.txt"},
        {"root after the search paths", "c.txt", kRoot + "c.txt"},
        {"nested name under root", "folder/sub/e.txt", kRoot + "folder/sub/e.txt"},
        {"missing name unchanged", "missing.txt", "missing.txt"},
        {"folder is not a file", "folder", "folder"},
        {"absolute existing as is", kRoot + "a.txt", kRoot + "a.txt"},
        {"absolute missing as is", absoluteMissing, absoluteMissing},
        {"empty name", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected);
    }
}

TEST_F(FileUtilsTest, AbsoluteSearchPathIsUsedAsIs)
{
    // An absolute search path is not joined to the asset root, but it still gets its closing
    // slash.
    files.setSearchPaths({kRoot + "extra"});
    EXPECT_EQ(files.fullPathForFilename("b.txt"), kRoot + "extra/b.txt");
}

TEST_F(FileUtilsTest, ExistenceOfFilesAndFolders)
{
    struct Case
    {
        const char* label;
        std::string name;
        bool isFile;
        bool isDirectory;
    } cases[] = {
        {"file in search path", "a.txt", true, false},
        {"folder under root", "folder", false, true},
        {"nested folder", "folder/sub", false, true},
        {"missing", "missing", false, false},
        {"absolute folder", kRoot + "zh-cn", false, true},
        {"empty", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(files.isFileExist(c.name), c.isFile);
        EXPECT_EQ(files.isDirectoryExist(c.name), c.isDirectory);
    }
}

TEST_F(FileUtilsTest, ReadsExactBytesWithoutTerminator)
{
    // The zeros, the 0xff and the newline would expose a read that stops at the first zero or
    // translates text.
    const std::vector<uint8_t> bytes = {0x00, 'a', 0x00, 0xff, '\n'};
    ASSERT_TRUE(files.writeDataToFile(bytes, scratch("bytes.bin")));

    EXPECT_EQ(files.getDataFromFile(scratch("bytes.bin")), bytes);
    // The length has to be given: without it the string would end at the leading zero and be
    // empty.
    EXPECT_EQ(files.getStringFromFile(scratch("bytes.bin")), std::string("\0a\0\xff\n", 5));
    EXPECT_EQ(files.getStringFromFile("a.txt"), "zh a");
    // An empty file reads the same as a missing one; only the absence of a log line tells them
    // apart.
    ASSERT_TRUE(files.writeStringToFile("", scratch("empty.txt")));
    EXPECT_TRUE(files.getDataFromFile(scratch("empty.txt")).empty());
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(FileUtilsTest, MissingFileReadsEmptyWithLogLine)
{
    EXPECT_TRUE(files.getDataFromFile("missing.txt").empty());
    // Reading a folder fails like reading a missing file, with one log line that names it.
    EXPECT_TRUE(files.getStringFromFile("folder").empty());
    EXPECT_EQ(m_log.count("missing.txt"), 1u);
    EXPECT_EQ(m_log.count("folder"), 1u);
}

TEST_F(FileUtilsTest, WriteReplacesWholeFileAndLeavesNoTemporary)
{
    // The first text is the longer one, so its tail would show if the second write did not replace
    // the whole file.
    ASSERT_TRUE(files.writeStringToFile("a much longer first version", scratch("note.txt")));
    ASSERT_TRUE(files.writeStringToFile("short", scratch("note.txt")));

    EXPECT_EQ(files.getStringFromFile(scratch("note.txt")), "short");
    // Data goes to a temporary file beside the target and is then renamed over it; a single entry
    // shows that none stayed behind.
    EXPECT_EQ(files.listFiles(m_folder.path()), (std::vector<std::string>{"note.txt"}));
}

TEST_F(FileUtilsTest, FailedWriteLeavesTargetAndNoTemporary)
{
    ASSERT_TRUE(files.createDirectory(scratch("taken/inside")));

    // A folder in the way makes the final rename fail after the data went out.
    EXPECT_FALSE(files.writeStringToFile("text", scratch("taken")));
    // This write fails before the rename: the temporary belongs beside the target, and a write
    // does not create missing folders.
    EXPECT_FALSE(files.writeStringToFile("text", scratch("no/such/folder/file.txt")));

    EXPECT_TRUE(files.isDirectoryExist(scratch("taken/inside")));
    EXPECT_EQ(files.listFiles(m_folder.path()), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(m_log.count("taken"), 1u);
    EXPECT_EQ(m_log.count("no/such/folder/file.txt"), 1u);
}

// What a write killed before its rename leaves beside the target goes; nothing that only looks like it does.
TEST_F(FileUtilsTest, RemoveStaleTemporaryFilesTakesOnlyTheTargetsOwn)
{
    const std::string target = scratch("settings.plist");
    ASSERT_TRUE(files.writeStringToFile("kept", target));
    // One made exactly as a write makes it.
    std::string made = target + ".tmpXXXXXX";
    // mkstemp creates the file and replaces the six X in the string itself, so from here on the
    // variable holds the real name.
    const int fd = ::mkstemp(made.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A match is the target's full name, ".tmp" and exactly six letters or digits. Five or seven
    // characters, a dash, capitals in "TMP" or a different name in front each spare the file.
    const struct
    {
        const char* name;
        bool isRemoved;
    } cases[] = {
        {"settings.plist.tmpAb3dE9", true},
        {"settings.plist.tmp000000", true},
        {"settings.plist.tmpAb3dE", false},
        {"settings.plist.tmpAb3dE90", false},
        {"settings.plist.tmpAb-dE9", false},
        {"settings.plist.TMPAb3dE9", false},
        {"settings.plist.corrupt", false},
        {"xsettings.plist.tmpAb3dE9", false},
        {"cars.plist.tmpAb3dE9", false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(writeBehind(scratch(c.name), "half a write"));
    // "Folder" has six letters too, so the name matches and only its being a folder keeps it.
    ASSERT_TRUE(files.createDirectory(scratch("settings.plist.tmpFolder")));

    // Two files from the table and the one made by mkstemp, each with its own log line.
    EXPECT_EQ(files.removeStaleTemporaryFiles(target), 3);
    EXPECT_EQ(m_log.count("interrupted write"), 3u);
    EXPECT_FALSE(files.isFileExist(made));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.isFileExist(scratch(c.name)), !c.isRemoved);
    }
    EXPECT_TRUE(files.isDirectoryExist(scratch("settings.plist.tmpFolder"))) << "a folder is not a left-over write";
    EXPECT_EQ(files.getStringFromFile(target), "kept");

    // Nothing left, no folder, no full path: nothing removed, no crash.
    EXPECT_EQ(files.removeStaleTemporaryFiles(target), 0);
    EXPECT_EQ(files.removeStaleTemporaryFiles(scratch("no/such/folder/settings.plist")), 0);
    // A relative name is refused with a log line and not looked up in the search paths.
    EXPECT_EQ(files.removeStaleTemporaryFiles("settings.plist"), 0);
    EXPECT_EQ(m_log.count("not a full file path"), 1u);
    EXPECT_EQ(m_log.count("interrupted write"), 3u);
}

TEST_F(FileUtilsTest, WritableAndTemporaryFoldersAreCreatedOnFirstUse)
{
    files.setWritablePath(scratch("write/deeper"));
    files.setTemporaryPath(scratch("temp"));
    // Setting the paths only stores them; the getters below create the folders, with all levels
    // above them, and add the closing slash.
    EXPECT_FALSE(files.isDirectoryExist(scratch("write")));

    EXPECT_EQ(files.getWritablePath(), scratch("write/deeper/"));
    EXPECT_EQ(files.getTemporaryPath(), scratch("temp/"));
    EXPECT_TRUE(files.isDirectoryExist(scratch("write/deeper")));
    EXPECT_TRUE(files.isDirectoryExist(scratch("temp")));
}

TEST_F(FileUtilsTest, DefaultFoldersFollowTheEnvironment)
{
    // The environment belongs to the whole process, so it is put back at the end. isSet tells a
    // variable that was not set from one that was set to an empty text.
    struct Saved
    {
        const char* name;
        std::string value;
        bool isSet;
    } saved[] = {{"XDG_DATA_HOME", "", false}, {"HOME", "", false}, {"TMPDIR", "", false}};
    for (Saved& variable : saved)
    {
        // The text is copied into a string because a later setenv may change what this pointer
        // refers to.
        const char* value = std::getenv(variable.name);
        variable.isSet = value != nullptr;
        variable.value = value ? value : "";
    }

    ::setenv("XDG_DATA_HOME", scratch("xdg").c_str(), 1);
    ::setenv("HOME", scratch("home").c_str(), 1);
    ::setenv("TMPDIR", scratch("tmp").c_str(), 1);
    // An empty path selects the default, which is worked out from the environment.
    files.setWritablePath("");
    files.setTemporaryPath("");
    EXPECT_EQ(files.getWritablePath(), scratch("xdg/velli/"));
    EXPECT_EQ(files.getTemporaryPath(), scratch("tmp/velli/"));

    ::unsetenv("XDG_DATA_HOME");
    // Set to empty once more so that the getter works out the default anew; without XDG_DATA_HOME
    // it falls back to .local/share under HOME.
    files.setWritablePath("");
    EXPECT_EQ(files.getWritablePath(), scratch("home/.local/share/velli/"));
    EXPECT_TRUE(files.isDirectoryExist(scratch("home/.local/share/velli")));

    // The checks above are all EXPECT, which carries on after a failure; a failed ASSERT would
    // leave the test here and skip this restoring.
    for (const Saved& variable : saved)
    {
        if (variable.isSet)
            ::setenv(variable.name, variable.value.c_str(), 1);
        else
            ::unsetenv(variable.name);
    }
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryLevelWithMode755)
{
    // The umask takes bits away from the mode of a new folder. A stricter one, such as 077, would
    // leave 0700 and fail the check below, while 022 leaves 0755 whole.
    mode_t oldMask = ::umask(022);
    EXPECT_TRUE(files.createDirectory(scratch("a/b/c")));
    // A folder that is already there counts as success, and a closing slash makes no difference.
    EXPECT_TRUE(files.createDirectory(scratch("a/b/c/")));
    ::umask(oldMask);

    for (const char* level : {"a", "a/b", "a/b/c"})
    {
        SCOPED_TRACE(level);
        struct stat info;
        ASSERT_EQ(::stat(scratch(level).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);
    }

    ASSERT_TRUE(files.writeStringToFile("x", scratch("file")));
    // A regular file stands where a parent folder is needed, so nothing can be made below it.
    EXPECT_FALSE(files.createDirectory(scratch("file/sub")));
    EXPECT_FALSE(files.createDirectory(""));
    EXPECT_EQ(m_log.count("file/sub"), 1u);
}

TEST_F(FileUtilsTest, RemoveFile)
{
    ASSERT_TRUE(files.writeStringToFile("x", scratch("gone.txt")));

    EXPECT_TRUE(files.removeFile(scratch("gone.txt")));
    EXPECT_FALSE(files.isFileExist(scratch("gone.txt")));
    // Removing a file that is not there is a failure and gives the one log line counted below; the
    // successful removal gave none.
    EXPECT_FALSE(files.removeFile(scratch("gone.txt")));
    EXPECT_EQ(m_log.count("gone.txt"), 1u);
}

TEST_F(FileUtilsTest, RenameMovesAndReplacesInOneStep)
{
    ASSERT_TRUE(files.writeStringToFile("new", scratch("from.txt")));
    ASSERT_TRUE(files.writeStringToFile("old", scratch("to.txt")));

    EXPECT_TRUE(files.rename(scratch("from.txt"), scratch("to.txt")));
    EXPECT_FALSE(files.isFileExist(scratch("from.txt")));
    EXPECT_EQ(files.getStringFromFile(scratch("to.txt")), "new");
    EXPECT_EQ(sorted(files.listFiles(scratch(""))), (std::vector<std::string>{"to.txt"}));
    // Checked before the failing calls below, since those do write log lines.
    EXPECT_TRUE(m_log.lines().empty());

    // A missing source and a missing target folder move nothing and leave the target as it was.
    EXPECT_FALSE(files.rename(scratch("missing.txt"), scratch("to.txt")));
    EXPECT_FALSE(files.rename(scratch("to.txt"), scratch("nofolder/to.txt")));
    EXPECT_EQ(files.getStringFromFile(scratch("to.txt")), "new");
    EXPECT_EQ(m_log.count("missing.txt"), 1u);
    EXPECT_EQ(m_log.count("nofolder"), 1u);
}

TEST_F(FileUtilsTest, ListFilesNamesEntriesOfAFolder)
{
    // Lists a single level and bare names: "sub" appears, but the e.txt inside it does not.
    EXPECT_EQ(sorted(files.listFiles("folder")), (std::vector<std::string>{"d.txt", "sub"}));
    EXPECT_EQ(sorted(files.listFiles(kRoot + "folder/sub")), (std::vector<std::string>{"e.txt"}));
    EXPECT_TRUE(files.listFiles(scratch("")).empty());
    EXPECT_TRUE(m_log.lines().empty());

    // A missing folder, or a file in place of one, lists as empty just like the empty folder
    // above, but is logged.
    EXPECT_TRUE(files.listFiles("missing").empty());
    EXPECT_TRUE(files.listFiles("a.txt").empty());
    EXPECT_EQ(m_log.count("missing"), 1u);
    EXPECT_EQ(m_log.count("a.txt"), 1u);
}

TEST_F(FileUtilsTest, CopyFileCopiesBytes)
{
    EXPECT_TRUE(files.copyFile(kRoot + "zh-cn/a.txt", scratch("copy.txt")));
    EXPECT_EQ(files.getStringFromFile(scratch("copy.txt")), "zh a");

    // A failed copy must leave an existing target as it was, which the read below confirms.
    EXPECT_FALSE(files.copyFile(scratch("missing.txt"), scratch("copy.txt")));
    // A lookup would find a.txt, yet the copy fails: the source is not searched for and has to be
    // a full path.
    EXPECT_FALSE(files.copyFile("a.txt", scratch("copy2.txt")));
    EXPECT_EQ(files.getStringFromFile(scratch("copy.txt")), "zh a");
    EXPECT_FALSE(files.isFileExist(scratch("copy2.txt")));
    EXPECT_EQ(m_log.count("missing.txt"), 1u);
}

// Two workers read while the main thread reads and rewrites the search paths to the same order.
// Found names are remembered; a change through this class, or a purge, makes the next lookup search again.
TEST_F(FileUtilsTest, FoundNamesAreRememberedUntilAChangeOrAPurge)
{
    const std::string root = m_folder.path();
    ASSERT_TRUE(files.createDirectory(root + "first"));
    ASSERT_TRUE(files.createDirectory(root + "second"));
    // The root moves to the temporary folder because this test creates and removes files in the
    // searched folders.
    files.setAssetRoot(root);
    files.setSearchPaths({"first", "second"});
    ASSERT_TRUE(files.writeStringToFile("2", root + "second/x.txt"));
    EXPECT_EQ(files.fullPathForFilename("x.txt"), root + "second/x.txt");

    // A file made behind the class's back is not seen until a purge.
    ASSERT_TRUE(writeBehind(root + "first/x.txt", "1"));
    // "first" comes earlier in the search order and now has the file, so the old answer can only
    // come from memory.
    EXPECT_EQ(files.fullPathForFilename("x.txt"), root + "second/x.txt");
    files.purgeCachedEntries();
    EXPECT_EQ(files.fullPathForFilename("x.txt"), root + "first/x.txt");

    // Removing, moving and writing through the class are seen at once.
    ASSERT_TRUE(files.removeFile(root + "first/x.txt"));
    // The remembered path pointed at the removed file; had it been kept, this read would fail
    // instead of finding the copy in "second".
    EXPECT_EQ(files.getStringFromFile("x.txt"), "2");
    // A rename changes two places at once: the remembered path in "second" is gone, and "first"
    // holds the file again.
    ASSERT_TRUE(files.rename(root + "second/x.txt", root + "first/x.txt"));
    EXPECT_EQ(files.fullPathForFilename("x.txt"), root + "first/x.txt");
    ASSERT_TRUE(files.writeStringToFile("3", root + "second/y.txt"));
    EXPECT_TRUE(files.isFileExist("y.txt"));
    // A name not found is never remembered.
    EXPECT_FALSE(files.isFileExist("z.txt"));
    ASSERT_TRUE(writeBehind(root + "second/z.txt", "4"));
    EXPECT_TRUE(files.isFileExist("z.txt"));
    // New search paths search again.
    files.setSearchPaths({"second"});
    EXPECT_EQ(files.fullPathForFilename("y.txt"), root + "second/y.txt");
    // Since the rename x.txt is only in "first", which is no longer searched; a path remembered
    // from before would still report it.
    EXPECT_FALSE(files.isFileExist("x.txt"));
}

TEST_F(FileUtilsTest, ConcurrentReadsFromWorkersAndMainThread)
{
    constexpr int kRounds = 200;
    // Counts wrong rounds instead of checking inside the thread. Each worker has its own counter,
    // so the counters need no lock.
    auto readRounds = [this](int& failures) {
        for (int round = 0; round < kRounds; ++round)
        {
            bool isRight = files.getStringFromFile("a.txt") == "zh a" && files.isFileExist("b.txt") &&
                files.fullPathForFilename("c.txt") == kRoot + "c.txt" && files.isDirectoryExist("folder") &&
                files.getDataFromFile("folder/d.txt").size() == 9;
            failures += isRight ? 0 : 1;
        }
    };

    int workerFailures[2] = {0, 0};
    // std::thread copies its arguments, so std::ref is needed for the worker to count in the array
    // itself.
    std::thread first(readRounds, std::ref(workerFailures[0]));
    std::thread second(readRounds, std::ref(workerFailures[1]));
    int mainFailures = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        // "zh-cn/" is already in front and the root is the same, so these calls rewrite the
        // settings without changing any right answer. A worker that saw the list while "zh-cn/"
        // was taken out would find a different a.txt and count a failure.
        files.addSearchPath("zh-cn/", true);
        files.setAssetRoot(kRoot);
        bool isRight = files.getSearchPaths().size() == 2 && files.getStringFromFile("a.txt") == "zh a";
        mainFailures += isRight ? 0 : 1;
    }
    // Both workers must be joined before their counters are read; otherwise the reads would race
    // with their writes.
    first.join();
    second.join();

    EXPECT_EQ(workerFailures[0], 0);
    EXPECT_EQ(workerFailures[1], 0);
    EXPECT_EQ(mainFailures, 0);
}

} // namespace
} // namespace engine
