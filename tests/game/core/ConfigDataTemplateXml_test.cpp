/*
 * Looks up rows of the XML tables by exact key (Tem) and by section (Lis) and compares them with
 * the fixture files. A table is loaded by its first lookup, so a test that needs another asset
 * root or language sets it before asking. Later lookups return the same row objects, so a value
 * written through one pointer shows in the next lookup until a change of language name brings a
 * reload. The fixture resets the tables around each test, which keeps such writes from reaching
 * the next one.
 */
#include "game/core/ConfigDataTemplateXml.h"

#include "ConfigTableTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A null row becomes the text "<null>" instead of being dereferenced, so it shows up as a readable
// entry in a failed comparison. The order of the rows is kept, which lets the tests check sorting
// as well as content.
template <typename T>
std::vector<std::string> keysOf(const std::vector<T*>& rows)
{
    std::vector<std::string> keys;
    for (const T* row : rows)
        keys.push_back(row == nullptr ? "<null>" : row->Key);
    return keys;
}

} // namespace

class ConfigDataTemplateXmlTest : public ConfigTableTest
{
};

TEST_F(ConfigDataTemplateXmlTest, FirstRowOfAKeyWins)
{
    const SoundTemplate* button = ConfigDataTemplateXml<SoundTemplate>::Tem("Common:button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name, "sound/common/button_a.wav");
    EXPECT_EQ(button->PlayMode, "Order");
    // The floats are compared exactly, which holds as long as the column's text converts to the
    // same float as the literal here.
    EXPECT_EQ(button->Duration, 1.5f);
    EXPECT_EQ(button->Delay, 0.25f);
    EXPECT_FALSE(button->IsLoop);
    EXPECT_EQ(button->Mutex, "Common:walk,Common:run");
    EXPECT_EQ(button->Volume, 0.8f);
}

// The file's rows are keyed by their first attribute and entered in that key order; when the Key column is
// not first, two rows may share a Key, and the first of them in that order wins.
TEST_F(ConfigDataTemplateXmlTest, RowsKeyedByAnotherFirstColumnEnterInTableOrder)
{
    // The values below tell which of the rows sharing this Key was kept.
    const SoundTemplate* sound = SoundTemplate::Tem("Dup:key");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Name, "sound/dup/a.wav");
    EXPECT_EQ(sound->Volume, 0.5f);
}

TEST_F(ConfigDataTemplateXmlTest, SoundRowColumns)
{
    struct Case
    {
        const char* key;
        bool isLoop;
        float volume;
    };
    // Only "1" and lower-case "true" switch looping on; other text or a missing column gives
    // false. A row without a Volume reads as 0, not as full volume.
    const Case cases[] = {
        {"Common:walk", true, 1.0f},   // IsLoop "1"
        {"Common:run", true, 1.0f},    // "true"
        {"Common:upper", false, 1.0f}, // "TRUE"
        {"Common:word", false, 1.0f},  // "yes"
        {"Common:silent", false, 0.0f}, // neither IsLoop nor Volume
        {"BGM:bgm1", true, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const SoundTemplate* sound = SoundTemplate::Tem(c.key);
        // A missing row ends the whole test here, as the lines below dereference the pointer; the
        // remaining cases are then not tried.
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->IsLoop, c.isLoop);
        EXPECT_EQ(sound->Volume, c.volume);
        EXPECT_EQ(sound->PlayMode, "");
        EXPECT_EQ(sound->Mutex, "");
    }
}

TEST_F(ConfigDataTemplateXmlTest, MissingKeyIsNullAndNeverListed)
{
    EXPECT_EQ(SoundTemplate::Tem("Common:absent"), nullptr);
    // Asking twice catches a lookup that enters a null for the missing key, as operator[] of a
    // std::map would. The listing below looks for the same trace.
    EXPECT_EQ(SoundTemplate::Tem("Common:absent"), nullptr);

    const std::vector<std::string> keys = keysOf(SoundTemplate::Lis("Common"));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "<null>"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Common:absent"), 0);
}

TEST_F(ConfigDataTemplateXmlTest, ListsASectionInKeyOrder)
{
    // A section holds the key "Common" itself and the keys that begin with "Common:", the bare key
    // sorting first. "Common2:x" stays out because it has a "2" where the colon must be.
    const std::vector<std::string> expected = {"Common", "Common:button", "Common:run", "Common:silent",
        "Common:upper", "Common:walk", "Common:word"};
    EXPECT_EQ(keysOf(SoundTemplate::Lis("Common")), expected);
    EXPECT_EQ(keysOf(SoundTemplate::Lis("Common:")), expected);

    EXPECT_EQ(keysOf(SoundTemplate::Lis("Common2")), std::vector<std::string>{"Common2:x"});
    EXPECT_EQ(keysOf(SoundTemplate::Lis("BGM")), std::vector<std::string>{"BGM:bgm1"});
    // The keys go on with "on" where the colon would have to follow "Comm", so part of a section
    // name matches nothing.
    EXPECT_TRUE(SoundTemplate::Lis("Comm").empty());
    EXPECT_TRUE(SoundTemplate::Lis("P001").empty());
    // An empty prefix becomes ":", which only a key beginning with ":" or the empty key would match.
    EXPECT_TRUE(SoundTemplate::Lis("").empty());
}

TEST_F(ConfigDataTemplateXmlTest, ListingIsOneSharedList)
{
    std::vector<SoundTemplate*>& first = SoundTemplate::Lis("BGM");
    std::vector<SoundTemplate*>& second = SoundTemplate::Lis("Common2");
    // Each call refills the same list, so the reference taken for "BGM" now shows the "Common2"
    // row. A caller that needs a section beyond the next Lis call must copy it.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(keysOf(first), std::vector<std::string>{"Common2:x"});
}

TEST_F(ConfigDataTemplateXmlTest, WrittenRecordIsSeenByTheNextLookup)
{
    // This copies the list of pointers, so the later Lis call cannot change it; the rows pointed
    // to are still the table's own.
    std::vector<P006Template*> track = P006Template::Lis("B_01:L_01");
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    ASSERT_EQ(keysOf(track), (std::vector<std::string>{"B_01:L_01:001", "B_01:L_01:M"}));
    // Index 1 is the "M" row, since digits sort before letters.
    track[1]->curCount = 2;
    track[1]->curIndex = 0;

    const P006Template* spawn = P006Template::Tem("B_01:L_01:M");
    // Comparing addresses shows that Tem and Lis hand out the same object, not equal copies.
    ASSERT_EQ(spawn, track[1]);
    EXPECT_EQ(spawn->curCount, 2);
    EXPECT_EQ(P006Template::Lis("B_01:L_01")[1]->curIndex, 0);
}

TEST_F(ConfigDataTemplateXmlTest, ReadsEveryColumnOfTheGameTables)
{
    const P006Template* spawn = P006Template::Tem("B_01:L_01:M");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->Num, 3);
    EXPECT_EQ(spawn->List, "1,2,3");
    EXPECT_EQ(spawn->Interval, 0.5f);
    EXPECT_EQ(spawn->Delay, 1.0f);
    EXPECT_EQ(spawn->Pos, 2);
    EXPECT_EQ(spawn->Dir, 1);
    EXPECT_EQ(spawn->ActionType, 1);
    EXPECT_EQ(spawn->Duration, 2.5f);
    EXPECT_EQ(spawn->LinearVelocity, 120.0f);
    EXPECT_EQ(spawn->AngularVelocity, -30.0f);
    EXPECT_EQ(spawn->RepeatCount, 2);
    EXPECT_EQ(spawn->nIndex, 0);
    EXPECT_EQ(spawn->nCount, 3);
    // WrittenRecordIsSeenByTheNextLookup changes these two fields. The fixture's reset gives the
    // loaded values 0 and -1 back, whatever order the tests run in.
    EXPECT_EQ(spawn->curCount, 0);
    EXPECT_EQ(spawn->curIndex, -1);

    const P003EventTemplate* grid = P003EventTemplate::Tem("ParamConfig:GridSize");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->StratTime, 1.5f);
    EXPECT_EQ(grid->EndTime, 2.25f);
    EXPECT_EQ(grid->intValue, 64);
    EXPECT_EQ(grid->floatValue, 0.5f);

    const P003FoodTemplate* food = P003FoodTemplate::Tem("001:002");
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->Count, 3);
    EXPECT_EQ(food->FilePath, "game/food/001_002.png");
}

TEST_F(ConfigDataTemplateXmlTest, MissingFileGivesEmptyTable)
{
    // This must come before the first lookup, which loads the table. From the deeper root the
    // table's relative path no longer leads to the file.
    useAssetRoot(dataFolder() + "xml/");
    EXPECT_EQ(SoundTemplate::Tem("Common:button"), nullptr);
    EXPECT_TRUE(SoundTemplate::Lis("Common").empty());
    // Loaded once, though empty: the file is not read again.
    EXPECT_EQ(countGameLogLines("configXml/SoundTemplate.xml"), 1);
}

TEST_F(ConfigDataTemplateXmlTest, LoadsOnceUntilTheLanguageNameChanges)
{
    // The 7 is a mark on the loaded row: it lasts as long as the row object does, and a reload
    // puts 0 back. So curCount tells whether the file was read again.
    P006Template::Tem("B_01")->curCount = 7;
    EXPECT_EQ(P006Template::Tem("B_01")->curCount, 7);

    // From "English" to "Default": the rows are freed and the file is read again.
    ConfigLanguageSetting::instance()->setCurLanguage(6);
    // The row is looked up anew each time, because a pointer taken before the reload would point
    // to a freed row.
    EXPECT_EQ(P006Template::Tem("B_01")->curCount, 0);

    // 6 and 13 share the name "Default", so the table stays.
    P006Template::Tem("B_01")->curCount = 8;
    ConfigLanguageSetting::instance()->setCurLanguage(13);
    EXPECT_EQ(P006Template::Tem("B_01")->curCount, 8);
}

TEST_F(ConfigDataTemplateXmlTest, MessageFileFollowsTheLanguage)
{
    struct Case
    {
        int language;
        const char* text;
    };
    // One run of changes: each lookup after a change of name reads that language's file.
    const Case cases[] = {
        {2, "french"},
        {6, "default"},
        {1, "chinese"},
        {8, "korean"},
        {0, "default"},
        {3, "default"},
        {1, "chinese"},
    };
    // English (0) and Italian (3) have different names but both give the default text. Chinese
    // comes up a second time after them, so a table kept from the language before would show the
    // wrong text.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        ConfigLanguageSetting::instance()->setCurLanguage(c.language);
        // The key is the same for every language, and the row's text tells which file was loaded.
        const MessageTemplate* message = ConfigDataTemplateXml<MessageTemplate>::Tem("fixture:file");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->Text, c.text);
    }
}
