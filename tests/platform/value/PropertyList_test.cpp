/*
 * Checks reading property list files and text into value maps and vectors, and writing maps back
 * out. Reads go through the shared FileUtils, which the fixture points at the test data before
 * each test, while written files go into a temporary folder. A captured log runs alongside: good
 * input must leave it empty, and each failure must add exactly one line. Round trips compare whole
 * maps, so value types count as well as contents.
 */
#include "platform/value/PropertyList.h"

#include "platform/files/FileUtils.h"
#include "platform/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/platform/value/data/";

class PropertyListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.path().empty());
        FileUtils::getInstance().setAssetRoot(kData);
        // FileUtils is shared by the whole process, so search paths set elsewhere are cleared to
        // keep lookups within the root above.
        FileUtils::getInstance().setSearchPaths({});
    }

    test::TemporaryFolder m_folder;
    test::LogCapture m_log;
};

TEST_F(PropertyListTest, ReadsEveryElementKindThroughSearchPaths)
{
    // The comparison fixes types too: 4294967295 doesn't fit a 32-bit signed integer and is
    // expected as a double, while the timestamp and the blob stay plain strings.
    const ValueMap expected = {
        {"name", Value("fish & bait")},
        {"empty", Value("")},
        {"count", Value(12)},
        {"group", Value(-1)},
        {"big", Value(4294967295.0)},
        {"ratio", Value(0.25)},
        {"on", Value(true)},
        {"off", Value(false)},
        {"when", Value("2024-01-02T03:04:05Z")},
        {"blob", Value("AAEC")},
        {"bodies", Value(ValueVector{
            Value(ValueMap{
                {"anchor", Value("{0.5,0.5}")},
                {"fixtures", Value(ValueVector{Value(1), Value(-2.5)})},
            }),
            Value(ValueVector{}),
        })},
    };
    EXPECT_EQ(PropertyList::readValueMap("sample.plist"), expected);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(PropertyListTest, ReadsArrayRoot)
{
    // "2" and 3 differ in type on purpose: text that looks like a number must stay a string.
    const ValueVector expected = {Value(ValueMap{{"music", Value("song1.mp3")}}), Value("2"), Value(3)};
    EXPECT_EQ(PropertyList::readValueVector("list.plist"), expected);
}

TEST_F(PropertyListTest, BadFilesReadEmptyWithLogLine)
{
    struct Case
    {
        const char* label;
        std::string file;
        // Picks the reader, so a file with a valid root of the other kind can be tested as a
        // failure as well.
        bool asMap;
    } cases[] = {
        {"missing", "missing.plist", true},
        {"broken", "broken.plist", true},
        {"array asked as map", "list.plist", true},
        {"map asked as array", "sample.plist", false},
        {"missing as array", "missing.plist", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Cleared for each case, so the single line counted below belongs to this read alone.
        m_log.clear();
        bool isEmpty = c.asMap ? PropertyList::readValueMap(c.file).empty()
                               : PropertyList::readValueVector(c.file).empty();
        EXPECT_TRUE(isEmpty);
        EXPECT_EQ(m_log.lines().size(), 1u);
        EXPECT_EQ(m_log.count(c.file), 1u);
    }
}

// Parsing reports failure through its return value and must not touch the output map, so a
// caller's existing values survive bad input.
TEST_F(PropertyListTest, BadMemoryFailsAndLeavesOutUnchanged)
{
    struct Case
    {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not xml", "key = value"},
        {"unclosed", "<plist><dict><key>a</key>"},
        {"no container", "<plist version=\"1.0\"/>"},
        {"array root", "<plist><array/></plist>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_log.clear();
        // Filled beforehand, because an empty map couldn't show whether a failed parse had cleared
        // it.
        ValueMap out = {{"kept", Value(1)}};
        EXPECT_FALSE(PropertyList::parseValueMap(c.text.data(), c.text.size(), out));
        EXPECT_EQ(out, (ValueMap{{"kept", Value(1)}}));
        EXPECT_EQ(m_log.lines().size(), 1u);
    }
}

// Reads a dict without the plist wrapper. The string without a key is dropped, "lost" is dropped
// because another key follows it, and "b" is dropped with its unknown element, which is logged
// once; "a" and "c" remain.
TEST_F(PropertyListTest, ReadsBareContainerAndSkipsStrayElements)
{
    const std::string text = "<dict><key>a</key><integer>1</integer><string>stray</string>"
                             "<key>lost</key><key>b</key><unknown/><key>c</key><true/></dict>";
    ValueMap out;
    ASSERT_TRUE(PropertyList::parseValueMap(text.data(), text.size(), out));
    EXPECT_EQ(out, (ValueMap{{"a", Value(1)}, {"c", Value(true)}}));
    EXPECT_EQ(m_log.count("unknown"), 1u);
}

TEST_F(PropertyListTest, WrittenFileReadsBackEqual)
{
    // Values that are easy to damage: outer spaces, characters that XML must escape, doubles such
    // as 0.1 and 1e-300 that need enough digits, and empty containers.
    const ValueMap written = {
        {"text", Value("  <spaced> & \"quoted\"  ")},
        {"empty", Value("")},
        {"int", Value(-42)},
        {"double", Value(0.1)},
        {"tiny", Value(1e-300)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{})})},
        {"car", Value(ValueMap{{"carInfo", Value("1,2,3,4,5")}, {"speed", Value(2.75)}})},
    };
    const std::string path = m_folder.path() + "carInfo.plist";
    ASSERT_TRUE(PropertyList::writeValueMap(written, path));

    EXPECT_EQ(PropertyList::readValueMap(path), written);
    EXPECT_TRUE(m_log.lines().empty());
}

// A float comes back as a double, yet converting it to float must give exactly 0.1f again. Nulls
// vanish from maps and arrays alike, so the 2 moves from index 1 to index 0 in the list.
TEST_F(PropertyListTest, FloatsReadBackAsDoublesAndNullsAreLeftOut)
{
    const std::string path = m_folder.path() + "floats.plist";
    ASSERT_TRUE(PropertyList::writeValueMap(
        {{"f", Value(0.1f)}, {"gone", Value()}, {"list", Value(ValueVector{Value(), Value(2)})}}, path));

    ValueMap read = PropertyList::readValueMap(path);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read["f"].getType(), Value::Type::Double);
    EXPECT_EQ(read["f"].asFloat(), 0.1f);
    EXPECT_EQ(read["list"], Value(ValueVector{Value(2)}));
}

// The keys are given out of order and must be written sorted, so equal maps produce identical
// files.
TEST_F(PropertyListTest, WriteIsStableAndInKeyOrder)
{
    const ValueMap map = {{"zebra", Value(1)}, {"apple", Value(2)}, {"mango", Value(3)}};
    const std::string first = m_folder.path() + "first.plist";
    const std::string second = m_folder.path() + "second.plist";
    ASSERT_TRUE(PropertyList::writeValueMap(map, first));
    ASSERT_TRUE(PropertyList::writeValueMap(map, second));

    FileUtils& files = FileUtils::getInstance();
    std::string text = files.getStringFromFile(first);
    EXPECT_EQ(text, files.getStringFromFile(second));
    size_t apple = text.find("apple");
    size_t mango = text.find("mango");
    size_t zebra = text.find("zebra");
    // Checking zebra is enough: npos is the largest size_t, so a missing apple or mango would fail
    // one of the comparisons below.
    ASSERT_NE(zebra, std::string::npos);
    EXPECT_LT(apple, mango);
    EXPECT_LT(mango, zebra);
}

// The missing folder isn't created: the write returns false, leaves no file and logs the path
// once.
TEST_F(PropertyListTest, WriteIntoMissingFolderFails)
{
    const std::string path = m_folder.path() + "missing/out.plist";
    EXPECT_FALSE(PropertyList::writeValueMap({{"a", Value(1)}}, path));
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(path));
    EXPECT_EQ(m_log.count(path), 1u);
}

} // namespace
} // namespace engine
