/*
 * Checks the settings store mainly through what a fresh start would read back. The store is a
 * single shared instance, so each test points it at a path in its own temporary folder, and
 * opening the same path again stands for a restart: what was not written is gone. Setters change
 * memory, flushIfDirty plays the end of a frame and writes after a change, and flush writes at
 * once. Damaged files, left-over temporary files, awkward texts, failed writes and the memory mode
 * have their own tests.
 */
#include "platform/store/KeyValueStore.h"

#include "platform/files/FileUtils.h"
#include "platform/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

class KeyValueStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.path().empty());
        store.useFile(m_path);
    }

    // The store as a new run of the program would find it.
    void restart() { store.useFile(m_path); }

    // One setting of each type.
    void setSample()
    {
        // Values that would show a lossy round trip: 0.3f has no exact binary form, and
        // 1234567890123.5 needs more digits than a float holds. The text starts with a number so
        // that it can also be read as an integer.
        store.setBoolForKey("flag", true);
        store.setIntegerForKey("curDecoCarID", 7);
        store.setFloatForKey("volume", 0.3f);
        store.setDoubleForKey("lastTime", 1234567890123.5);
        store.setStringForKey("text", "12 apples");
    }
    void expectSample()
    {
        EXPECT_TRUE(store.getBoolForKey("flag"));
        EXPECT_EQ(store.getIntegerForKey("curDecoCarID"), 7);
        EXPECT_EQ(store.getFloatForKey("volume"), 0.3f);
        EXPECT_EQ(store.getDoubleForKey("lastTime"), 1234567890123.5);
        EXPECT_EQ(store.getStringForKey("text"), "12 apples");
    }

    KeyValueStore& store = KeyValueStore::getInstance();
    FileUtils& files = FileUtils::getInstance();
    test::TemporaryFolder m_folder;
    // Has to be declared after m_folder, whose path it uses: members are initialised in the order
    // of their declaration.
    const std::string m_path = m_folder.path() + "settings.plist";
    test::LogCapture m_log;
};

TEST_F(KeyValueStoreTest, MissingKeysAnswerDefaults)
{
    EXPECT_FALSE(store.getBoolForKey("p001RemoveIn"));
    EXPECT_TRUE(store.getBoolForKey("isFirstRunAfterInstall2", true));
    EXPECT_EQ(store.getIntegerForKey("gameInCount"), 0);
    EXPECT_EQ(store.getIntegerForKey("LanguageType", 1), 1);
    EXPECT_EQ(store.getFloatForKey("volume", 0.5f), 0.5f);
    EXPECT_EQ(store.getDoubleForKey("lastTime", -1.0), -1.0);
    EXPECT_EQ(store.getStringForKey("name"), "");
    EXPECT_EQ(store.getStringForKey("name", "velli"), "velli");
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(KeyValueStoreTest, SetValuesReadBackAndConvert)
{
    setSample();

    expectSample();
    // Types convert on reading: 7 becomes the text "7", "12 apples" gives its leading 12, and true
    // counts as 1.
    EXPECT_EQ(store.getStringForKey("curDecoCarID"), "7");
    EXPECT_EQ(store.getIntegerForKey("text"), 12);
    EXPECT_EQ(store.getIntegerForKey("flag"), 1);
}

TEST_F(KeyValueStoreTest, SetsSurviveAKillAfterTheFrameEndsWithoutFlush)
{
    setSample();
    EXPECT_FALSE(files.isFileExist(m_path));

    store.flushIfDirty();
    restart();

    expectSample();
}

TEST_F(KeyValueStoreTest, SetsOfTheUnfinishedFrameAreLostButEarlierOnesKept)
{
    store.setIntegerForKey("level", 1);
    store.flushIfDirty();
    store.setIntegerForKey("level", 2);
    // Drops the 2, which was set after the last write; the file still holds 1.
    restart();
    EXPECT_EQ(store.getIntegerForKey("level"), 1);
}

TEST_F(KeyValueStoreTest, FlushIfDirtyWritesOnlyAfterAChange)
{
    store.setIntegerForKey("level", 1);
    store.flushIfDirty();
    // With the file gone, its return is the sign of a write. A flush without a change, and a set
    // to the value already held, must both leave it missing; going from 1 to 2 brings it back.
    ASSERT_TRUE(files.removeFile(m_path));

    store.flushIfDirty();
    store.setIntegerForKey("level", 1);
    store.flushIfDirty();
    EXPECT_FALSE(files.isFileExist(m_path));

    store.setIntegerForKey("level", 2);
    store.flushIfDirty();
    EXPECT_TRUE(files.isFileExist(m_path));
}

TEST_F(KeyValueStoreTest, FlushWritesAtOnce)
{
    // Nothing has been set yet: unlike flushIfDirty, flush writes even an unchanged, empty store.
    store.flush();
    EXPECT_TRUE(files.isFileExist(m_path));

    store.setIntegerForKey("isBGMusicMute", 1);
    store.flush();
    restart();
    EXPECT_EQ(store.getIntegerForKey("isBGMusicMute"), 1);
}

// Damaged content is moved to a ".corrupt" name instead of being overwritten, so its bytes can
// still be recovered. An empty file counts as damaged, while a missing one is a normal first
// start.
TEST_F(KeyValueStoreTest, CorruptFileIsKeptAsideAndStoreStartsEmpty)
{
    struct Case
    {
        const char* label;
        std::string content;
    } cases[] = {
        {"garbage", "\x01\x02 not a property list"},
        {"truncated", "<?xml version=\"1.0\"?><plist><dict><key>level</key><integer>4"},
        {"empty file", ""},
        {"wrong root", "<plist><array><integer>1</integer></array></plist>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_log.clear();
        ASSERT_TRUE(files.writeStringToFile(c.content, m_path));
        restart();

        // The truncated case holds a readable 4 for this key, but nothing is salvaged from a
        // damaged file, so the default comes back.
        EXPECT_EQ(store.getIntegerForKey("level", -1), -1);
        EXPECT_EQ(m_log.count("corrupt store"), 1u);
        EXPECT_FALSE(files.isFileExist(m_path));
        // From the second round on, a copy from the round before already has this name and has to
        // be replaced.
        EXPECT_EQ(files.getStringFromFile(m_path + ".corrupt"), c.content);

        store.setIntegerForKey("level", 5);
        store.flushIfDirty();
        restart();
        EXPECT_EQ(store.getIntegerForKey("level"), 5);
    }
}

// A kill between a write's temporary file and its rename leaves that file; the next start removes it and reads
// the last whole store.
TEST_F(KeyValueStoreTest, StartRemovesTheTemporaryFileOfAKilledWrite)
{
    setSample();
    store.flush();
    const std::string leftOver = m_path + ".tmpQ1w2E3";
    ASSERT_TRUE(files.writeStringToFile("<?xml version=\"1.0\"?><plist><dict><key>flag</key>", leftOver));
    // Has the same temporary ending but another file's name in front, so the clean-up must match
    // the store's own name and not just the ending.
    ASSERT_TRUE(files.writeStringToFile("someone else's", m_folder.path() + "notes.txt.tmpQ1w2E3"));
    m_log.clear();

    restart();
    expectSample();
    EXPECT_FALSE(files.isFileExist(leftOver));
    EXPECT_TRUE(files.isFileExist(m_folder.path() + "notes.txt.tmpQ1w2E3"));
    EXPECT_EQ(m_log.count("settings.plist.tmpQ1w2E3"), 1u);

    // The same with no store file yet: still removed, the store starts empty.
    ASSERT_TRUE(files.removeFile(m_path));
    ASSERT_TRUE(files.writeStringToFile("", leftOver));
    restart();
    EXPECT_FALSE(files.isFileExist(leftOver));
    EXPECT_FALSE(store.getBoolForKey("flag"));
}

TEST_F(KeyValueStoreTest, AwkwardTextsInKeysAndValuesReadBackExactlyAfterARestart)
{
    const struct
    {
        const char* label;
        std::string text;
    } cases[] = {
        {"carriage return", "a\rb"},
        {"carriage return alone", "\r"},
        {"crlf", "line\r\nnext\r\n"},
        {"newline then carriage return", "a\n\rb"},
        {"leading and trailing spaces", "  velli  "},
        {"only spaces", "   "},
        {"one space", " "},
        {"tabs", "\tsun\t"},
        {"only tabs and newlines", "\t\n\t"},
        {"markup", "<&>"},
        {"entity look-alike", "&#13;&amp;"},
        {"quotes", "\"say\" 'it'"},
        {"non-ascii", "caf\xc3\xa9 \xe5\xb0\x8f\xe7\x86\x8a"},
        {"empty", ""},
    };
    // Each text serves as a value and as a key, since both are escaped and parsed. XML parsing
    // turns a literal carriage return into a newline, so it has to be written as a character
    // reference, and a text that merely looks like such a reference must come back undecoded.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The round before removed the file, so this starts an empty store and no keys carry over.
        store.useFile(m_path);
        store.setStringForKey("value", c.text);
        store.setStringForKey(c.text, "key");
        store.flush();
        restart();

        // The default differs from every text in the table, so a lost entry cannot pass for the
        // empty one.
        EXPECT_EQ(store.getStringForKey("value", "missing"), c.text);
        EXPECT_EQ(store.getStringForKey(c.text, "missing"), "key");
        ASSERT_TRUE(files.removeFile(m_path));
    }
    EXPECT_TRUE(m_log.lines().empty());
}

// A store file found by fuzzing: a key that holds a carriage return, written as a character reference.
TEST_F(KeyValueStoreTest, KeyWithCarriageReturnIsNotLostWhenTheStoreIsWrittenAgain)
{
    const std::string source = std::string(VELLI_TEST_DATA) + "/platform/store/data/kvstore_cr_key";
    ASSERT_TRUE(files.writeStringToFile(files.getStringFromFile(source), m_path));
    restart();
    ASSERT_EQ(store.getDoubleForKey("\ris", -1.0), 0.0);

    // A change is needed to make flushIfDirty write the whole store again, the carriage-return key
    // included.
    store.setIntegerForKey("level", 1);
    store.flushIfDirty();
    restart();

    EXPECT_EQ(store.getDoubleForKey("\ris", -1.0), 0.0);
    // A hit under the newline key would mean that the carriage return was written raw and
    // normalised on reading.
    EXPECT_EQ(store.getDoubleForKey("\nis", -1.0), -1.0);
    EXPECT_EQ(store.getIntegerForKey("level"), 1);
}

TEST_F(KeyValueStoreTest, FileOfTheEarlierWriterStillReads)
{
    const std::string earlier = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n"
                                "    <dict>\n"
                                "        <key>isBGMusicMute</key>\n"
                                "        <integer>1</integer>\n"
                                "        <key>name</key>\n"
                                "        <string>  velli &amp; &lt;friends&gt;  </string>\n"
                                "        <key>volume</key>\n"
                                "        <real>0.25</real>\n"
                                "        <key>isFirstPlay</key>\n"
                                "        <false/>\n"
                                "    </dict>\n"
                                "</plist>\n";
    ASSERT_TRUE(files.writeStringToFile(earlier, m_path));
    restart();

    EXPECT_EQ(store.getIntegerForKey("isBGMusicMute"), 1);
    // Spaces inside the string element belong to the value, unlike the indentation between
    // elements.
    EXPECT_EQ(store.getStringForKey("name"), "  velli & <friends>  ");
    EXPECT_EQ(store.getDoubleForKey("volume"), 0.25);
    EXPECT_FALSE(store.getBoolForKey("isFirstPlay", true));
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(KeyValueStoreTest, MissingFileStartsEmptyQuietly)
{
    EXPECT_EQ(store.getStringForKey("anything", "default"), "default");
    EXPECT_TRUE(m_log.lines().empty());
    EXPECT_FALSE(files.isFileExist(m_path));
}

TEST_F(KeyValueStoreTest, FailedWriteStaysDirtyAndIsRetried)
{
    const std::string folder = m_folder.path() + "later/";
    store.useFile(folder + "settings.plist");
    store.setIntegerForKey("level", 9);
    // The folder does not exist yet, so the write fails with one log line. The change has to stay
    // marked as unsaved, or the second flushIfDirty would have nothing to do.
    store.flushIfDirty();
    EXPECT_EQ(m_log.lines().size(), 1u);

    ASSERT_TRUE(files.createDirectory(folder));
    store.flushIfDirty();
    // Reads the file again, which shows that the 9 is on disk and not just still in memory.
    store.useFile(folder + "settings.plist");
    EXPECT_EQ(store.getIntegerForKey("level"), 9);
}

TEST_F(KeyValueStoreTest, MemoryModeWritesNothing)
{
    store.useMemory();
    store.setIntegerForKey("level", 4);
    store.setStringForKey("name", "velli");
    store.flushIfDirty();
    store.flush();

    EXPECT_EQ(store.getIntegerForKey("level"), 4);
    EXPECT_EQ(store.getStringForKey("name"), "velli");
    // Neither kind of flush may create a file here, and the useFile in SetUp left none behind
    // either.
    EXPECT_TRUE(files.listFiles(m_folder.path()).empty());

    store.useMemory();
    EXPECT_EQ(store.getIntegerForKey("level"), 0);
}

} // namespace
} // namespace engine
