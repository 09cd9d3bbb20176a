/*
 * Checks the VKUtils helpers for click throttling, time and chance, analytics texts, string
 * editing, file names and folder listings. Several tests are tables whose rows are the edge cases,
 * with a trace that names the failing row. Time comes from the test engine's virtual clock, so
 * dates and waits can be compared exactly. Where a helper turns to the platform side, the test
 * reads the recorded requests from the fixture's m_side, and an empty record proves that none was
 * made.
 */
#include "framework/services/VKUtils.h"

#include "VKUtilsTestSupport.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

class VKUtilsText : public VKUtilsFixture
{
protected:
    // The clock counts in seconds. Dividing by 1000.0 keeps the fraction, so 1 ms becomes 0.001
    // and not 0. No frame is stepped.
    void advanceMs(int ms) { engine::Clock::advanceVirtual(ms / 1000.0); }
};

} // namespace

// A click is accepted when more than the given time has passed since the last accepted one with
// the same key. The first click of a key has nothing to wait for.
TEST_F(VKUtilsText, CanClickMeasuresFromTheLastAcceptedClickPerKey)
{
    EXPECT_TRUE(VKUtils::canClick("back", 500));
    advanceMs(400);
    EXPECT_FALSE(VKUtils::canClick("back", 500));
    EXPECT_TRUE(VKUtils::canClick("camera", 2000)) << "keys are independent";
    advanceMs(100);
    EXPECT_FALSE(VKUtils::canClick("back", 500)) << "500 ms is not more than 500";
    advanceMs(1);
    // Now at 501 ms. The wait is counted from the click accepted at 0, not from those refused at
    // 400 and 500.
    EXPECT_TRUE(VKUtils::canClick("back", 500)) << "refused clicks did not renew the time";
    advanceMs(500);
    // Now at 1001 ms, exactly 500 after the click accepted at 501, so it is refused. The camera
    // click was accepted at 400, which is 601 ms ago and well short of 2000.
    EXPECT_FALSE(VKUtils::canClick("back", 500));
    EXPECT_FALSE(VKUtils::canClick("camera", 2000));
}

TEST_F(VKUtilsText, TimeAndChance)
{
    EXPECT_EQ(VKUtils::millisecond(), engine::TestEngine::kStartWallMs);
    EXPECT_EQ(VKUtils::getSystemYMDHMS(), "20260101000000");
    EXPECT_EQ(VKUtils::getSystemYMD(), "20260101");

    engine::Random::seed48(7);
    const long first = engine::Random::lrand48();
    // Seeding again makes the generator repeat its first number. Had randomInt(0) drawn one, the
    // next call would get the second number instead.
    engine::Random::seed48(7);
    EXPECT_EQ(VKUtils::randomInt(0), 0);
    EXPECT_EQ(VKUtils::randomInt(1000003), first % 1000003) << "randomInt(0) drew nothing";
    for (int i = 0; i < 100; ++i)
    {
        // A negative bound counts by its size, so -3 gives 0, 1 or 2.
        const int value = VKUtils::randomInt(-3);
        EXPECT_TRUE(value >= 0 && value < 3) << value;
    }

    VKUtils::randomize();
    const long seeded = engine::Random::lrand48();
    // The same seed, the start time in whole seconds, must give the same first number as randomize
    // did.
    engine::Random::seed48(static_cast<long>(engine::TestEngine::kStartWallMs / 1000));
    EXPECT_EQ(seeded, engine::Random::lrand48());
}

TEST_F(VKUtilsText, AnalyticsEventsJoinTheirTextsWithCommas)
{
    // The argument list ends at the nullptr, so the text behind it is not sent.
    VKUtils::umengEvent("game", "p001", "3", nullptr, "dropped");
    VKUtils::umengEvent0("initiativeRate");
    VKUtils::umengEvent1("enter", "p002");
    EXPECT_EQ(m_side.actionTexts(), (Texts{"43:game,p001,3", "43:initiativeRate", "43:enter,p002"}));
}

// A text with n separators gives n + 1 pieces, empty ones included: "a,,b" has two and gives
// three. An empty text gives one empty piece, and an empty separator leaves the text whole.
TEST_F(VKUtilsText, SplitKeepsEveryPiece)
{
    struct Case
    {
        const char* text;
        const char* separator;
        Texts pieces;
    };
    const Case cases[] = {
        {"a,b", ",", {"a", "b"}},
        {"a,", ",", {"a", ""}},
        {"", ",", {""}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a::b:c", "::", {"a", "b:c"}},
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " by " + c.separator);
        // The pieces are appended, so what the list held before must still be at its front.
        Texts pieces{"kept"};
        VKUtils::split(c.text, c.separator, pieces);
        Texts expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected);
    }
}

TEST_F(VKUtilsText, ReplaceAndReplaceAll)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        const char* first;
        const char* all;
    };
    // replaceAll also finds matches that its own replacements form: "aaa" becomes "aa" and then
    // "a". A replacement that contains the searched text is not searched again, so "%s" becomes
    // "[%s]" once at each place. An empty search text changes nothing.
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b-c", "a+b+c"},
        {"aaa", "aa", "a", "aa", "a"},
        {"%s and %s", "%s", "[%s]", "[%s] and %s", "[%s] and [%s]"},
        {"abc", "", "x", "abc", "abc"},
        {"abc", "z", "x", "abc", "abc"},
        // Each replacement makes a new "ab" from the "a" before it, for ever: left as it was.
        {"aab", "ab", "bbaa", "abbaa", "aab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + c.from + " " + c.to);
        std::string inPlace = c.text;
        // A string variable is changed in place, and the result tells whether anything was
        // replaced. The form given a temporary returns the new text instead.
        EXPECT_EQ(VKUtils::replace(inPlace, c.from, c.to), std::string(c.first) != c.text);
        EXPECT_EQ(inPlace, c.first);
        EXPECT_EQ(VKUtils::replace(std::string(c.text), c.from, c.to), c.first);
        std::string all = c.text;
        VKUtils::replaceAll(all, c.from, c.to);
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(VKUtils::replaceAll(std::string(c.text), c.from, c.to), c.all);
    }
}

TEST_F(VKUtilsText, TextTests)
{
    // The last argument is the width, filled with zeros: 17 in width 3 is "017".
    EXPECT_EQ(VKUtils::stringAddInt(std::string("P"), 17, 3), "P017");
    std::string text = "p";
    VKUtils::stringAddInt(text, 5, 2);
    EXPECT_EQ(text, "p05");

    EXPECT_TRUE(VKUtils::startWith(std::string("abc"), std::string("")));
    EXPECT_TRUE(VKUtils::startWith("abc", "ab"));
    EXPECT_FALSE(VKUtils::startWith("a", "ab"));
    // The C string forms accept a null pointer and answer false.
    EXPECT_FALSE(VKUtils::startWith(nullptr, "a"));
    EXPECT_TRUE(VKUtils::endWith(std::string("abc"), std::string("bc")));
    EXPECT_TRUE(VKUtils::endWith("abc", ""));
    EXPECT_FALSE(VKUtils::endWith("c", "bc"));
    EXPECT_TRUE(VKUtils::equals("a", "a"));
    EXPECT_FALSE(VKUtils::equals("a", nullptr));
    EXPECT_TRUE(VKUtils::equals(std::string("a"), std::string("a")));
}

TEST_F(VKUtilsText, PositionAndColourTexts)
{
    float x = -1.0f;
    float y = -1.0f;
    VKUtils::parsePositionString("{12.5,-3}", x, y);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3.0f);
    // Both variables still hold the first result, so a failed parse that touched them would be
    // noticed.
    VKUtils::parsePositionCString("{7 8}", x, y);
    EXPECT_FLOAT_EQ(x, 12.5f) << "no comma leaves both";
    VKUtils::parsePositionCString(nullptr, x, y);
    EXPECT_FLOAT_EQ(y, -3.0f);

    struct Case
    {
        const char* text;
        engine::Color3B color;
    };
    // Each part is cut to one byte, so 256 becomes 0, 257 becomes 1 and -1 becomes 255. Fewer than
    // three parts give black.
    const Case cases[] = {
        {"10|20|30", engine::Color3B(10, 20, 30)},
        {"256|257|-1", engine::Color3B(0, 1, 255)},
        {"10|20", engine::Color3B::BLACK},
        {"", engine::Color3B::BLACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VKUtils::parseColorString(c.text), c.color);
    }
}

TEST_F(VKUtilsText, FileNames)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* folder;
        int number;
    };
    // The number needs both a slash and a dot after it, otherwise it is -1: "12.png" has no slash
    // and "a.b/12" has its dot in the folder. A name that is not a number, as in "a/x.png", gives
    // 0.
    const Case cases[] = {
        {"x/12.png", "12.png", "x/", 12},
        {"12.png", "12.png", "", -1},
        {"a.b/12", "12", "a.b/", -1},
        {"a/b/7", "7", "a/b/", -1},
        {"a/x.png", "x.png", "a/", 0},
        {"a/", "", "a/", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VKUtils::getFileName(c.path), c.name);
        EXPECT_EQ(VKUtils::getFilePath(c.path), c.folder);
        EXPECT_EQ(VKUtils::getFileNameNo(c.path), c.number);
    }

    // A null extension stands for ".png".
    EXPECT_EQ(VKUtils::createFileName("img", 3, 2, nullptr), "img03.png");
    EXPECT_EQ(VKUtils::createFileName("img", 3, 2, ".jpg"), "img03.jpg");
    EXPECT_EQ(VKUtils::createFileNameSuffix("f", 1, 12, 2), "f01-12.png");
    // Long enough to show that the prefix is not cut to a small fixed size.
    const std::string longPrefix(150, 'p');
    // The arguments after the prefix are the count, the first number and the width: two names from
    // 9 on, in width 2.
    EXPECT_EQ(VKUtils::createFileList(longPrefix, 2, 9, 2), (Texts{longPrefix + "09.png", longPrefix + "10.png"}));
}

TEST_F(VKUtilsText, FileListEndsAtTheLargestNumberInsteadOfOverflowing)
{
    // Three names are asked for, but only two numbers are left up to INT_MAX, so the list is
    // shorter than the count.
    EXPECT_EQ(VKUtils::createFileList("f", 3, INT_MAX - 1, 1),
              (Texts{"f" + std::to_string(INT_MAX - 1) + ".png", "f" + std::to_string(INT_MAX) + ".png"}));
    EXPECT_EQ(VKUtils::createFileList("f", 1, INT_MAX, 1), (Texts{"f" + std::to_string(INT_MAX) + ".png"}));
    EXPECT_TRUE(VKUtils::createFileList("f", 0, INT_MAX, 1).empty());
    EXPECT_TRUE(VKUtils::createFileList("f", -5, 1, 1).empty());
}

// The suffix is looked for in the file name alone, so the "_" of "a_x/" stays. Adding first
// removes the old suffix and then inserts the new one before the extension: "a/x.y_1" becomes
// "a/x.y" and then "a/x_2.y". Without an extension nothing is removed, and "c_1" grows to "c_1_2".
TEST_F(VKUtilsText, FileSuffixes)
{
    struct Case
    {
        const char* path;
        const char* removed;
        const char* added;
    };
    // Suffix "_", extra 2.
    const Case cases[] = {
        {"a/b_1.png", "a/b.png", "a/b_2.png"},
        {"a/b.png", "a/b.png", "a/b_2.png"},
        {"a_x/b.png", "a_x/b.png", "a_x/b_2.png"},
        {"a.b/c_1", "a.b/c_1", "a.b/c_1_2"},
        {"a/x.y_1", "a/x.y", "a/x_2.y"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VKUtils::removeFileSuffix(c.path, "_"), c.removed);
        EXPECT_EQ(VKUtils::addFileSuffix(c.path, "_", 2), c.added);
    }
    EXPECT_EQ(VKUtils::addFileSuffix("btn_press.png", "_", std::string("disable")), "btn_disable.png");
}

TEST_F(VKUtilsText, FoldersUnderTheWritableFolderAreListedDirectly)
{
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // Asking for the path also creates the folder, nested ones included, and the returned path
    // ends with a slash.
    const std::string folder = VKUtils::getWritableFolderPath("shots/deep");
    EXPECT_EQ(folder, files.getWritablePath() + "shots/deep/");
    EXPECT_TRUE(files.isDirectoryExist(folder));
    EXPECT_EQ(VKUtils::getCachesFolderPath(""), files.getWritablePath());

    const std::string base = files.getWritablePath() + "shots";
    // Written out of order so that sorting shows. The hidden ".c.png" and the "d.jpg" with its
    // other extension must be missing from the lists.
    for (const char* name : {"b.png", "a.png", ".c.png", "d.jpg"})
        ASSERT_TRUE(files.writeStringToFile("x", base + "/" + name));
    EXPECT_TRUE(VKUtils::copyFile(base + "/a.png", base + "/e.png"));
    // The copy has to go before the listing, or "e.png" would turn up in both lists.
    EXPECT_TRUE(VKUtils::deleteFile(base + "/e.png"));
    EXPECT_FALSE(VKUtils::fileExists(base + "/e.png"));

    Texts ascending;
    // The last argument sets the order: 1 ascending, 2 descending. The folder is given without its
    // closing slash, which the results gain.
    VKUtils::getFolderFiles(base, ascending, ".png", 1);
    EXPECT_EQ(ascending, (Texts{base + "/a.png", base + "/b.png"}));
    Texts descending;
    VKUtils::getFolderFiles(base, descending, ".png", 2);
    EXPECT_EQ(descending, (Texts{base + "/b.png", base + "/a.png"}));
    EXPECT_TRUE(m_side.actions().empty());
}

TEST_F(VKUtilsText, AssetFoldersAreListedByThePlatformSide)
{
    // The answer closes with a separator, which must not produce an empty file name. Order 0 keeps
    // the names as they were answered, b before a, and puts the folder in front of each.
    m_side.setAnswer(28, "b.wav|a.wav|");
    Texts files;
    VKUtils::getFolderFiles("sounds/common", files, ".wav", 0);
    EXPECT_EQ(m_side.actionTexts(), (Texts{"28:sounds/common|.wav"}));
    EXPECT_EQ(files, (Texts{"sounds/common/b.wav", "sounds/common/a.wav"}));
}
