#include "game/core/XmlTable.h"

#include "ConfigTableTest.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The sample tables under assets/configXml/ that the game ships, read as the game reads them.

namespace
{

enum class Column
{
    Text,
    Int,
    Float,
};

using Columns = std::map<std::string, Column>;
using Row = std::vector<std::pair<std::string, std::string>>;

// The rows with their attributes in document order, straight from the reader, so that a misspelt column
// (which the templates would read as 0) or a repeat shows up.
std::vector<Row> rawRows(const std::string& path)
{
    std::vector<Row> rows;
    const std::string text = engine::FileUtils::getInstance().getStringFromFile(path);
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        ADD_FAILURE() << path << ": " << document.ErrorStr();
        return rows;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "XML_TABLE") != 0)
    {
        ADD_FAILURE() << path << ": no XML_TABLE";
        return rows;
    }
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
    {
        Row row;
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            row.emplace_back(a->Name(), a->Value());
        rows.push_back(std::move(row));
    }
    return rows;
}

bool isWholeNumber(const std::string& text, Column type)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    if (type == Column::Int)
        std::strtol(text.c_str(), &end, 10);
    else
        std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0';
}

std::string format(const char* pattern, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

// "dd" at text[pos], as a number from 1; -1 otherwise.
int twoDigits(const std::string& key, size_t pos)
{
    if (pos + 2 > key.size() || key[pos] < '0' || key[pos] > '9' || key[pos + 1] < '0' || key[pos + 1] > '9')
        return -1;
    return (key[pos] - '0') * 10 + (key[pos + 1] - '0');
}

// The script rows of a track as the butterfly game takes them: the track's section without its first
// row whose key holds an "M".
std::vector<P006Template*> scriptRows(int wave, int track)
{
    std::vector<P006Template*> rows = P006Template::Lis(format("B_%02d:L_%02d", wave, track));
    for (auto it = rows.begin(); it != rows.end(); ++it)
    {
        if ((*it)->Key.find('M') != std::string::npos)
        {
            rows.erase(it);
            break;
        }
    }
    return rows;
}

const char* const kMessageFiles[] = {"configXml/MessageTemplate.xml", "configXml/MessageTemplate_Chinese.xml",
    "configXml/MessageTemplate_French.xml", "configXml/MessageTemplate_Korean.xml"};

} // namespace

class ShippedTablesTest : public ConfigTableTest
{
protected:
    void SetUp() override
    {
        ConfigTableTest::SetUp();
        useAssetRoot(std::string(VELLI_ASSETS) + "/");
    }
};

// Every row writes every column of its table, Key first, each once, with a value its type reads in full;
// no key is repeated (the later row would be dropped without a word).
TEST_F(ShippedTablesTest, RowsHoldTheirTableColumns)
{
    const Columns message = {{"Key", Column::Text}, {"Text", Column::Text}};
    const std::vector<std::pair<std::string, Columns>> tables = {
        {"configXml/P003EventTemplate.xml",
            {{"Key", Column::Text}, {"StratTime", Column::Float}, {"EndTime", Column::Float},
                {"intValue", Column::Int}, {"floatValue", Column::Float}}},
        {"configXml/P003FoodTemplate.xml",
            {{"Key", Column::Text}, {"Count", Column::Int}, {"FilePath", Column::Text}}},
        {"configXml/P006Template.xml",
            {{"Key", Column::Text}, {"Num", Column::Int}, {"List", Column::Text}, {"Interval", Column::Float},
                {"Delay", Column::Float}, {"Pos", Column::Int}, {"Dir", Column::Int}, {"ActionType", Column::Int},
                {"Duration", Column::Float}, {"LinearVelocity", Column::Float},
                {"AngularVelocity", Column::Float}, {"RepeatCount", Column::Int}, {"nIndex", Column::Int},
                {"nCount", Column::Int}, {"curCount", Column::Int}, {"curIndex", Column::Int}}},
        {kMessageFiles[0], message},
        {kMessageFiles[1], message},
        {kMessageFiles[2], message},
        {kMessageFiles[3], message},
    };
    for (const auto& table : tables)
    {
        const std::vector<Row> rows = rawRows(table.first);
        EXPECT_FALSE(rows.empty()) << table.first;
        std::set<std::string> keys;
        for (const Row& row : rows)
        {
            ASSERT_FALSE(row.empty()) << table.first;
            SCOPED_TRACE(table.first + " " + row.front().second);
            EXPECT_EQ(row.front().first, "Key");
            EXPECT_TRUE(keys.insert(row.front().second).second) << "repeated key";
            EXPECT_EQ(row.size(), table.second.size());
            for (const auto& column : row)
            {
                const auto type = table.second.find(column.first);
                if (type == table.second.end())
                {
                    ADD_FAILURE() << "unknown column " << column.first;
                }
                else if (type->second != Column::Text)
                {
                    EXPECT_TRUE(isWholeNumber(column.second, type->second)) << column.first << "=" << column.second;
                }
            }
        }
    }
}

TEST_F(ShippedTablesTest, BarbecueTablesHoldEveryRowTheGameReads)
{
    struct Setting
    {
        const char* key;
        bool isInt;
        // The least value the game can play with.
        float least;
    };
    const Setting settings[] = {
        {"ParamConfig:GridSize", false, 1.0f},
        {"ParamConfig:NumCols", true, 1.0f},
        {"ParamConfig:NumRows", true, 1.0f},
        {"ParamConfig:SamllFoodAmount", true, 4.0f},
        {"ParamConfig:MiddlFoodAmount", true, 1.0f},
        {"ParamConfig:BigFoodAmount", true, 1.0f},
        {"ParamConfig:EventTime", false, 0.1f},
        // A seasoning time of 0 would never complete.
        {"ParamConfig:SeasoingTime01", false, 0.1f},
        {"ParamConfig:SeasoingTime02", false, 0.1f},
        {"ParamConfig:SeasoingTime03", false, 0.1f},
    };
    for (const Setting& setting : settings)
    {
        SCOPED_TRACE(setting.key);
        const P003EventTemplate* row = P003EventTemplate::Tem(setting.key);
        ASSERT_NE(row, nullptr);
        EXPECT_GE(setting.isInt ? static_cast<float>(row->intValue) : row->floatValue, setting.least);
    }
    for (int type = 1; type <= 3; ++type)
    {
        for (const char* pattern : {"Inevitable:%03d", "Random:%03d"})
        {
            SCOPED_TRACE(format(pattern, type));
            const P003EventTemplate* range = P003EventTemplate::Tem(format(pattern, type));
            ASSERT_NE(range, nullptr);
            EXPECT_GT(range->StratTime, 0.0f);
            EXPECT_LE(range->StratTime, range->EndTime);
        }
    }

    // Foods of type 1 (big), 2 (middle) and 3 (small), each with the ids 1 to the type's amount.
    const char* const amounts[] = {"ParamConfig:BigFoodAmount", "ParamConfig:MiddlFoodAmount",
        "ParamConfig:SamllFoodAmount"};
    for (int type = 1; type <= 3; ++type)
    {
        const P003EventTemplate* amount = P003EventTemplate::Tem(amounts[type - 1]);
        ASSERT_NE(amount, nullptr);
        for (int id = 1; id <= amount->intValue; ++id)
        {
            SCOPED_TRACE(format("%03d:%03d", type, id));
            const P003FoodTemplate* food = P003FoodTemplate::Tem(format("%03d:%03d", type, id));
            ASSERT_NE(food, nullptr);
            EXPECT_GE(food->Count, 1);
            EXPECT_LE(food->Count, 3);
            // The grilled, burnt and done pictures are named by replacing "A.png".
            EXPECT_NE(food->FilePath.find("A.png"), std::string::npos) << food->FilePath;
        }
    }
    EXPECT_EQ(countGameLogLines(""), 0);
}

// Waves and tracks counted as the game counts them (from 01 until a number lists nothing); every key in
// the table is a spawn or script row of a counted track; each track has a spawn row with a list of kinds
// and script rows whose jumps stay in the track.
TEST_F(ShippedTablesTest, ButterflyTableHasPlayableWaves)
{
    std::map<int, int> tracksOfWave;
    for (int wave = 1; !P006Template::Lis(format("B_%02d", wave)).empty(); ++wave)
    {
        int tracks = 0;
        while (!scriptRows(wave, tracks + 1).empty())
            ++tracks;
        EXPECT_GE(tracks, 1) << "wave " << wave;
        tracksOfWave[wave] = tracks;
    }
    ASSERT_FALSE(tracksOfWave.empty());

    XmlTable table;
    ASSERT_TRUE(table.parse("configXml/P006Template.xml"));
    for (const auto& entry : table.queryAttributes())
    {
        const std::string& key = entry.first;
        SCOPED_TRACE(key);
        const bool isSpawn = key.size() == 11 && key.compare(9, 2, ":M") == 0;
        const bool isScript = key.size() == 12 && key[9] == ':' && twoDigits(key, 10) >= 0;
        ASSERT_TRUE((isSpawn || isScript) && key.compare(0, 2, "B_") == 0 && key.compare(4, 3, ":L_") == 0);
        const auto wave = tracksOfWave.find(twoDigits(key, 2));
        ASSERT_NE(wave, tracksOfWave.end()) << "wave not reached";
        const int track = twoDigits(key, 7);
        EXPECT_TRUE(track >= 1 && track <= wave->second) << "track not reached";
    }

    for (const auto& wave : tracksOfWave)
    {
        for (int track = 1; track <= wave.second; ++track)
        {
            SCOPED_TRACE(format("B_%02d:L_%02d", wave.first, track));
            const P006Template* spawn = P006Template::Tem(format("B_%02d:L_%02d:M", wave.first, track));
            ASSERT_NE(spawn, nullptr);
            ASSERT_FALSE(spawn->List.empty());
            size_t start = 0;
            while (start <= spawn->List.size())
            {
                size_t end = spawn->List.find(',', start);
                if (end == std::string::npos)
                    end = spawn->List.size();
                const std::string kind = spawn->List.substr(start, end - start);
                EXPECT_TRUE(isWholeNumber(kind, Column::Int) && std::atoi(kind.c_str()) >= 1) << kind;
                start = end + 1;
            }
            EXPECT_GT(spawn->Interval, 0.0f);

            const std::vector<P006Template*> script = scriptRows(wave.first, track);
            const int count = static_cast<int>(script.size());
            for (const P006Template* row : script)
            {
                SCOPED_TRACE(row->Key);
                EXPECT_TRUE(row->nIndex >= 0 && row->nIndex < count) << row->nIndex;
                EXPECT_TRUE(row->curIndex == -1 || (row->curIndex >= 0 && row->curIndex < count)) << row->curIndex;
                // A repeat counts only from a row not yet entered.
                if (row->RepeatCount != 0)
                {
                    EXPECT_EQ(row->curIndex, -1);
                }
                EXPECT_GE(row->Duration, 0.0f);
            }
        }
    }
    EXPECT_EQ(countGameLogLines(""), 0);
}

// The sample font draws plain Latin only, so every text of every language is printable ASCII.
TEST_F(ShippedTablesTest, MessageTextsArePlainLatin)
{
    // English (the default file), Chinese, French, Korean, in the order of kMessageFiles.
    const int languages[] = {0, 1, 2, 8};
    for (size_t i = 0; i < 4; ++i)
    {
        ConfigLanguageSetting::instance()->setCurLanguage(languages[i]);
        XmlTable table;
        ASSERT_TRUE(table.parse(kMessageFiles[i]));
        for (const auto& entry : table.queryAttributes())
        {
            SCOPED_TRACE(std::string(kMessageFiles[i]) + " " + entry.first);
            const MessageTemplate* message = MessageTemplate::Tem(entry.first);
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(std::all_of(message->Text.begin(), message->Text.end(),
                [](char c) { return c >= 0x20 && c <= 0x7E; }))
                << message->Text;
        }
    }
}
