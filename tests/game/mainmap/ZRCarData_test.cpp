/*
 * Tests the car store, which keeps each car's data as text in a property list: commas part the
 * fields and colons part the points or stickers. Readers take one field out of a text, writers
 * replace one in memory, and saveFile puts the whole store into a writable copy. Tests that need
 * special contents write that copy before they create a ZRCarData, and check saved results by
 * reading the file directly or through a second object. Other tests start from the shipped store,
 * which is used when no usable writable copy exists.
 */
#include "game/mainmap/ZRCarData.h"

#include "platform/files/FileUtils.h"
#include "platform/testing/TestEngine.h"
#include "platform/value/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <string>
#include <vector>

namespace
{

using engine::FileUtils;
using engine::PropertyList;
using engine::Value;
using engine::ValueMap;

// Gives each test the engine, the file access and helpers that work on the writable copy without
// going through ZRCarData.
class ZRCarDataTest : public ::testing::Test
{
protected:
    std::string storePath() const { return files.getWritablePath() + "carInfo.plist"; }
    // Where a writable copy that could not be parsed is kept.
    std::string brokenPath() const { return storePath() + ".broken"; }

    // Seeds the writable copy with the given texts.
    void seed(const ValueMap& values)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on without its seed and reports further failures.
        ASSERT_TRUE(PropertyList::writeValueMap(values, storePath()));
    }
    void seedBytes(const std::string& bytes) { ASSERT_TRUE(files.writeStringToFile(bytes, storePath())); }

    // Reads the file and not the object, so it shows only what saveFile wrote. The marker for an
    // absent key keeps it distinct from a key with empty text.
    std::string savedText(const std::string& key) const
    {
        ValueMap saved = PropertyList::readValueMap(storePath());
        auto found = saved.find(key);
        return found == saved.end() ? "<missing>" : found->second.asString();
    }

    std::vector<std::string> writableFiles() const
    {
        std::vector<std::string> names = files.listFiles(files.getWritablePath());
        // The order of a directory listing is not fixed, so the names are sorted before they are
        // compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // In the tests, engine followed by a dot is this member, while engine followed by :: still
    // finds the namespace, because a name before :: is looked up only among namespaces and types.
    engine::TestEngine engine;
    FileUtils& files = FileUtils::getInstance();
};

TEST_F(ZRCarDataTest, ShippedStoreIsReadWithoutWritableCopy)
{
    ZRCarData data;
    EXPECT_EQ(data.getCarLockLevelByCarId(3), 3);
    EXPECT_FLOAT_EQ(data.landVelocityXByCarId(1), 300.0f);
    EXPECT_FLOAT_EQ(data.waterVelocityXByCarId(1), 200.0f);
    EXPECT_FLOAT_EQ(data.slideVelocityXByCarId(1), 30.0f);
    EXPECT_EQ(data.getCarColorByCarId(5), 1);
    EXPECT_EQ(data.wheelTypeNumByLevel(5), 5);
    EXPECT_EQ(data.paterTypeNumByLevel(2), 4);
    EXPECT_EQ(data.decoTypeNumByLevel(3), 5);
    // Wheel lists are counted from 1 and indexed by car. The shipped front list is 1,1,2,2,3, so
    // car 3 gets 2.
    EXPECT_EQ(data.getFrontWheelID(3), 2);
    EXPECT_EQ(data.getBackWheelID(5), 3);
    EXPECT_EQ(data.getDecoPointNum(4), 3);
    EXPECT_EQ(data.getDecoPointByIndex(4, 1), engine::Vec2(-12, 20));
    EXPECT_EQ(data.getDecoIdByIndex(4, 3), 12);
    EXPECT_EQ(data.getGameLevel(), 1);
    EXPECT_EQ(data.getSelectCurCar(), 1);
    // Car 2 carries no sticker: its empty text is one empty entry, and nothing loads from it.
    EXPECT_EQ(data.getPaterNum(2), 1);
    std::vector<float> numbers;
    data.getPaterInfo(2, 1, numbers);
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(data.getPaterList(2).empty());
    // Reading alone must not create a writable copy; only a save does.
    EXPECT_TRUE(writableFiles().empty());
}

TEST_F(ZRCarDataTest, ReadersAnswerMissingForAbsentOrShortEntries)
{
    // Empty parts are dropped before counting. The text for car 3 becomes 3, 250.5, 120, 2, so
    // water velocity is 120, slide velocity is 2 and no colour remains. The deco text likewise
    // leaves two points, the second without an id. Keys left out here stay missing, as they are
    // not filled in from the shipped store.
    seed({
        {"carInfo1", Value("1,300,200,30")},
        {"carInfo2", Value("")},
        {"carInfo3", Value("3,250.5,,120,2,")},
        {"wheelInfo1", Value(",,4,,5")},
        {"carDeco1", Value("1,2,0::3,4:")},
        {"pasterInfo1", Value(":")},
        {"pasterInfo2", Value("1,2,3,4,5,6,7,8:")},
    });
    ZRCarData data;
    struct Case
    {
        const char* label;
        float actual;
        float expected;
    };
    // Integer answers are cast to float so that one table can hold both kinds. A missing field
    // gives -1, but a missing player level or current car gives 0, and the sticker count is 1 even
    // without any text.
    const Case cases[] = {
        {"missing key", static_cast<float>(data.getCarColorByCarId(4)), -1},
        {"short list", static_cast<float>(data.getCarColorByCarId(1)), -1},
        {"short list, last field", static_cast<float>(data.slideVelocityXByCarId(1)), 30},
        {"empty text", static_cast<float>(data.getCarLockLevelByCarId(2)), -1},
        {"doubled separator", data.slideVelocityXByCarId(3), 2},
        {"doubled separator, before it", data.waterVelocityXByCarId(3), 120},
        {"trailing separator", static_cast<float>(data.getCarColorByCarId(3)), -1},
        {"fractional float", data.landVelocityXByCarId(3), 250.5f},
        {"leading separators", static_cast<float>(data.getFrontWheelID(1)), 4},
        {"leading separators, second", static_cast<float>(data.getFrontWheelID(2)), 5},
        {"entry 0", static_cast<float>(data.getFrontWheelID(0)), -1},
        {"level beyond list", static_cast<float>(data.wheelTypeNumByLevel(1)), -1},
        {"deco points, runs and trailing collapse", static_cast<float>(data.getDecoPointNum(1)), 2},
        {"deco id without third field", static_cast<float>(data.getDecoIdByIndex(1, 2)), -1},
        {"deco id beyond list", static_cast<float>(data.getDecoIdByIndex(1, 3)), -1},
        {"deco id present", static_cast<float>(data.getDecoIdByIndex(1, 1)), 0},
        {"sticker text of separators only", static_cast<float>(data.getPaterNum(1)), 1},
        {"sticker text with trailing separator", static_cast<float>(data.getPaterNum(2)), 1},
        {"missing sticker text", static_cast<float>(data.getPaterNum(3)), 1},
        {"missing player level", static_cast<float>(data.getGameLevel()), 0},
        {"missing current car", static_cast<float>(data.getSelectCurCar()), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_FLOAT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(data.getDecoPointByIndex(1, 2), engine::Vec2(3, 4));
    // A point beyond the list gives the zero vector, which callers cannot tell from a point stored
    // at 0,0. getDecoPointNum is the way to know the range.
    EXPECT_EQ(data.getDecoPointByIndex(1, 3), engine::Vec2(0, 0));
}

TEST_F(ZRCarDataTest, WritersReplaceOneEntryAndKeepTheRest)
{
    ZRCarData data;
    // Both wheel calls take the car first and the wheel id second, and each changes its own list:
    // the front wheels are under wheelInfo1 and the back wheels under wheelInfo2.
    data.writeFrontWheelInfo(3, 7);
    data.writeBackWheelInfo(1, 4);
    data.writeDecoPoint(2, 3, 5);
    data.writePasterInfo(4, "1,2,0,0,5,5,1,1");
    data.writePlayerLevel(4);
    data.writeSelectCurCar(3);
    // Writers change the object at once, so readers see the new value before anything is saved.
    EXPECT_EQ(data.getFrontWheelID(3), 7);
    EXPECT_EQ(data.getDecoIdByIndex(2, 3), 5);
    ASSERT_TRUE(data.saveFile());

    EXPECT_EQ(savedText("wheelInfo1"), "1,1,7,2,3");
    EXPECT_EQ(savedText("wheelInfo2"), "4,2,2,3,3");
    // Only the third field of the third point has changed, to 5; the other two points and the
    // coordinates are as shipped.
    EXPECT_EQ(savedText("carDeco2"), "-12,20,2:0,22,0:12,20,5");
    EXPECT_EQ(savedText("pasterInfo4"), "1,2,0,0,5,5,1,1");
    ValueMap saved = PropertyList::readValueMap(storePath());
    EXPECT_EQ(saved["playerLevel"], Value(4));
    EXPECT_EQ(saved["curcarIndex"], Value(3));
}

TEST_F(ZRCarDataTest, DecoPointRewriteKeepsOtherPointsAsWritten)
{
    // The texts are chosen to show any reformatting. Point 2 of the second car has a fourth field,
    // so writing id 7 turns 3,4,0,9 into 3,4,7, while 1.50 in the first point must not become 1.5.
    seed({{"carDeco1", Value("10,20,0:30,40,0")}, {"carDeco2", Value("1.50,2,0:3,4,0,9:5,6")}});
    ZRCarData data;
    data.writeDecoPoint(1, 2, 5);
    data.writeDecoPoint(2, 2, 7);
    ASSERT_TRUE(data.saveFile());
    EXPECT_EQ(savedText("carDeco1"), "10,20,0:30,40,5");
    // The rewritten point keeps its first three fields; the others stay byte for byte.
    EXPECT_EQ(savedText("carDeco2"), "1.50,2,0:3,4,7:5,6");
}

TEST_F(ZRCarDataTest, WriteWithoutItsEntryLeavesTextAndLogs)
{
    seed({
        {"carInfo1", Value("1,300,200,30")},
        {"carDeco1", Value("10,20,0:30,40")},
        {"wheelInfo1", Value("1,1,2,2,3")},
        {"wheelInfo2", Value("")},
    });
    // One object goes through all the cases and is saved after each, so a write that wrongly
    // changed something would also show up in later rows.
    ZRCarData data;
    struct Case
    {
        const char* label;
        // A plain function pointer is enough here because the lambdas capture nothing.
        void (*write)(ZRCarData&);
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"colour of a four-field car", [](ZRCarData& d) { d.writeCarColorInfo(1, 4); }, "carInfo1", "1,300,200,30"},
        {"colour of a missing car", [](ZRCarData& d) { d.writeCarColorInfo(2, 4); }, "carInfo2", "<missing>"},
        {"wheel 6 of five", [](ZRCarData& d) { d.writeFrontWheelInfo(6, 9); }, "wheelInfo1", "1,1,2,2,3"},
        {"wheel 0", [](ZRCarData& d) { d.writeFrontWheelInfo(0, 9); }, "wheelInfo1", "1,1,2,2,3"},
        {"wheel of an empty list", [](ZRCarData& d) { d.writeBackWheelInfo(1, 9); }, "wheelInfo2", ""},
        {"deco point with two fields", [](ZRCarData& d) { d.writeDecoPoint(1, 2, 5); }, "carDeco1", "10,20,0:30,40"},
        {"deco point beyond list", [](ZRCarData& d) { d.writeDecoPoint(1, 3, 5); }, "carDeco1", "10,20,0:30,40"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        c.write(data);
        // The log line must name the key, so that the refused write can be traced to its entry.
        EXPECT_EQ(engine.countLogLines(c.key), 1);
        // A refused write does not make the save fail: the store is written as it stands, and a
        // missing key is not created.
        ASSERT_TRUE(data.saveFile());
        EXPECT_EQ(savedText(c.key), c.text);
    }
}

TEST_F(ZRCarDataTest, SavedColourReadsBackAndOtherFieldsStayByteForByte)
{
    // The numbers are written in unusual ways, such as 1e2, which reads as 100. They must come
    // back unchanged in the file, so a save may not print parsed numbers again.
    seed({{"carInfo2", Value("2,300.50,1e2,30.0,1")}, {"carInfo1", Value("1,300,200,30,1")}});
    {
        // This object is gone before the next one is made, so the colour read below can only have
        // come from the file.
        ZRCarData data;
        data.writeCarColorInfo(2, 4);
        ASSERT_TRUE(data.saveFile());
    }
    ZRCarData reread;
    EXPECT_EQ(reread.getCarColorByCarId(2), 4);
    EXPECT_FLOAT_EQ(reread.landVelocityXByCarId(2), 300.5f);
    EXPECT_FLOAT_EQ(reread.waterVelocityXByCarId(2), 100.0f);
    EXPECT_EQ(savedText("carInfo2"), "2,300.50,1e2,30.0,4");
    EXPECT_EQ(savedText("carInfo1"), "1,300,200,30,1");
}

TEST_F(ZRCarDataTest, FirstSaveCreatesTheWritableCopyAtomically)
{
    {
        ZRCarData data;
        data.writeCarColorInfo(2, 4);
        ASSERT_TRUE(data.saveFile());
        // A second save replaces the file in place.
        data.writeCarColorInfo(2, 6);
        ASSERT_TRUE(data.saveFile());
    }
    // The folder holds just the store after two saves, so no temporary file was left behind by
    // either.
    EXPECT_EQ(writableFiles(), (std::vector<std::string>{"carInfo.plist"}));
    ZRCarData reread;
    EXPECT_EQ(reread.getCarColorByCarId(2), 6);
    // Everything else came over from the shipped store.
    EXPECT_EQ(reread.getBackWheelID(2), 2);
    EXPECT_EQ(reread.getPaterNum(1), 2);
    // The shipped text supplies the first four fields, and only the colour is from the last write.
    EXPECT_EQ(savedText("carInfo2"), "2,300,200,30,6");
}

// A save killed before its rename leaves its temporary file: the next load removes it and reads the last save.
TEST_F(ZRCarDataTest, LoadRemovesTheTemporaryFileOfAKilledSave)
{
    {
        ZRCarData data;
        data.writeCarColorInfo(2, 4);
        ASSERT_TRUE(data.saveFile());
    }
    // The leftover is cut off and holds no car, so a colour of 4 below must have been read from
    // the last complete save.
    ASSERT_TRUE(files.writeStringToFile("<?xml version=\"1.0\"?><plist><dict>", storePath() + ".tmpK1ll3d"));
    ZRCarData reread;
    EXPECT_EQ(reread.getCarColorByCarId(2), 4);
    EXPECT_EQ(writableFiles(), (std::vector<std::string>{"carInfo.plist"}));
}

TEST_F(ZRCarDataTest, UnusableWritableCopyFallsBackToShippedStore)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        bool isKeptAside;
    };
    // Text that cannot be parsed is kept aside for later inspection. An empty dictionary parses
    // correctly but holds nothing to preserve, so it also leads to the shipped store but leaves no
    // broken copy.
    const Case cases[] = {
        {"not a property list", "not a property list", true},
        {"cut off", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>carInfo1</key><string>1,", true},
        {"empty file", "", true},
        {"empty dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Removes what the previous case kept, so the checks below see only the result of this
        // one.
        files.removeFile(brokenPath());
        seedBytes(c.bytes);
        engine.clearLog();

        ZRCarData data;
        EXPECT_EQ(data.getCarColorByCarId(3), 1);
        EXPECT_FLOAT_EQ(data.landVelocityXByCarId(3), 300.0f);
        EXPECT_EQ(engine.countLogLines("reading the shipped store"), 1);
        if (c.isKeptAside)
        {
            // The file is moved and not copied: nothing remains under the store's own name, and
            // the kept bytes are exactly those seeded.
            EXPECT_FALSE(files.isFileExist(storePath()));
            EXPECT_EQ(files.getStringFromFile(brokenPath()), c.bytes);
        }
        else
        {
            EXPECT_FALSE(files.isFileExist(brokenPath()));
        }

        // The next save writes the whole shipped store back and leaves the kept copy alone.
        data.writeCarColorInfo(3, 2);
        ASSERT_TRUE(data.saveFile());
        ZRCarData reread;
        EXPECT_EQ(reread.getCarColorByCarId(3), 2);
        EXPECT_EQ(reread.getFrontWheelID(5), 3);
        if (c.isKeptAside)
        {
            // Loading and saving a good store afterwards must not replace the kept copy.
            EXPECT_EQ(files.getStringFromFile(brokenPath()), c.bytes);
        }
    }
}

TEST_F(ZRCarDataTest, FailedSaveLogsAndAnswersFalse)
{
    // A folder where the file should be: the store is read from the shipped copy, and no save can replace it.
    ASSERT_TRUE(files.createDirectory(storePath()));
    ZRCarData data;
    EXPECT_EQ(data.getCarColorByCarId(1), 1);
    engine.clearLog();
    // Nothing was changed beforehand, so this also shows that a save is attempted even without
    // pending writes.
    EXPECT_FALSE(data.saveFile());
    EXPECT_EQ(engine.countLogLines("saveFile: cannot save"), 1);
    EXPECT_TRUE(files.isDirectoryExist(storePath()));
    // The listed name is the folder itself. Nothing else is there, so the failed save has removed
    // its temporary file.
    EXPECT_EQ(writableFiles(), (std::vector<std::string>{"carInfo.plist"}));
}

TEST_F(ZRCarDataTest, StickersLoadUpToFirstEmptyOrShortEntry)
{
    struct Case
    {
        const char* label;
        const char* text;
        std::vector<int> serials;
        int largestSerial;
        int logLines;
    };
    // Loading stops at the first entry it cannot use, even when complete ones follow. In the third
    // row the second entry has seven numbers, one short of the eight required, so it is logged and
    // the third entry is dropped too. An empty entry also ends the list but logs nothing.
    const Case cases[] = {
        {"none", "", {}, 0, 0},
        {"two", "1,3,0,0,12,12,1,1:2,3,15,15,30,12,0.5,0.5", {1, 2}, 2, 0},
        {"stops at a short entry", "1,3,0,0,1,1,1,1:2,3,0,0,1,1,1:3,3,0,0,1,1,1,1", {1}, 1, 1},
        {"seven numbers first", "1,3,0,0,1,1,1", {}, 0, 1},
        {"stops at an entry of separators only", "1,3,0,0,1,1,1,1:,,:2,3,0,0,1,1,1,1", {1}, 1, 0},
        {"eight numbers is enough", "4,3,0,0,1,1,1,1", {4}, 4, 0},
        {"serial is the stored order", "5,3,0,0,1,1,1,1:2,3,0,0,1,1,1,1", {5, 2}, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ZRCarData data;
        // Replaces the car's whole sticker text in memory. It is not saved, so the next case
        // starts from the shipped store again.
        data.writePasterInfo(1, c.text);
        engine.clearLog();
        std::vector<ZRCarData::PaterRecord> stickers = data.getPaterList(1);
        std::vector<int> serials;
        for (const ZRCarData::PaterRecord& record : stickers)
            serials.push_back(record.serial);
        EXPECT_EQ(serials, c.serials);
        // The largest serial is not necessarily the last one: serials 5 and 2 give 5. An empty
        // list gives 0.
        EXPECT_EQ(ZRCarData::largestPaterSerial(stickers), c.largestSerial);
        EXPECT_EQ(engine.countLogLines("numbers, stickers from it on are left out"), c.logLines);
    }
}

TEST_F(ZRCarDataTest, StickerRecordCarriesItsNumbers)
{
    ZRCarData data;
    std::vector<ZRCarData::PaterRecord> stickers = data.getPaterList(1);
    // Must stop the test on a wrong size, as the reference below would otherwise reach past the
    // end of the vector.
    ASSERT_EQ(stickers.size(), 2u);
    const ZRCarData::PaterRecord& second = stickers[1];
    // The eight numbers are, in order, serial, paster, two skews, two coordinates and two scales,
    // here 2,3,15,15,30,12,0.5,0.5.
    EXPECT_EQ(second.serial, 2);
    EXPECT_EQ(second.pasterId, 3);
    EXPECT_FLOAT_EQ(second.skewX, 15.0f);
    EXPECT_FLOAT_EQ(second.skewY, 15.0f);
    EXPECT_EQ(second.position, engine::Vec2(30, 12));
    EXPECT_FLOAT_EQ(second.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(second.scaleY, 0.5f);
    // Both stored stickers share paster 3, so a new one must take a serial above 2.
    EXPECT_EQ(stickers[0].pasterId, 3);
    EXPECT_EQ(ZRCarData::largestPaterSerial(stickers), 2);
}

// A locale whose decimal separator is a comma, as a device language could set it.
class CommaDecimal : public std::numpunct<char>
{
protected:
    // With this separator a plain stream would print 0.5 as 0,5, which would read back as two
    // fields because the comma also parts the numbers.
    char do_decimal_point() const override { return ','; }
};

TEST_F(ZRCarDataTest, StickerNumbersPrintInShortFormWhateverTheLocale)
{
    // Covers whole, negative, zero and long values. Six significant digits are kept, so 123.456789
    // becomes 123.457 and 1234567 switches to exponent form.
    const std::vector<float> numbers = {1.0f, 3.0f, -12.5f, 0.0f, 123.456789f, 1234567.0f, 0.5f, 1.0f / 3.0f};
    const std::string expected = "1,3,-12.5,0,123.457,1.23457e+06,0.5,0.333333";
    EXPECT_EQ(ZRCarData::pasterEntryText(numbers), expected);
    EXPECT_EQ(ZRCarData::pasterEntryText({}), "");

    // The new locale owns the facet and deletes it, so there is no delete here. The call returns
    // the previous global locale, which is needed to restore it.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string underComma = ZRCarData::pasterEntryText(numbers);
    // Restored before any check, so that a failure cannot leave the comma locale active for later
    // tests.
    std::locale::global(previous);
    EXPECT_EQ(underComma, expected);

    // The text reads back into the same sticker.
    ZRCarData data;
    // These values are exact as floats and fit into six digits, so the vectors can be compared for
    // equality. A value such as one third would come back slightly different.
    data.writePasterInfo(2, ZRCarData::pasterEntryText({1, 4, 10, 10, 20.25f, 30, 0.5f, 0.5f}));
    std::vector<float> read;
    data.getPaterInfo(2, 1, read);
    EXPECT_EQ(read, (std::vector<float>{1, 4, 10, 10, 20.25f, 30, 0.5f, 0.5f}));
}

} // namespace
