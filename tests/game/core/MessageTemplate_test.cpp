/*
 * Looks up a fixed set of keys in the shipped text tables for four languages and wants a non-empty
 * text back for each. The asset root is pointed at the shipped files first, and the current
 * language is switched before each round, because the lookup takes only a key and depends on that
 * shared setting.
 */
#include "game/core/MessageTemplate.h"

#include "ConfigTableTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Holds 20 fixed keys and 33 built ones, from "p021:game01_1" to "p021:game11_3". Spellings such
// as "lcoklevel" belong to the key and must match the tables.
std::vector<std::string> keysTheGameReads()
{
    std::vector<std::string> keys = {"snapshot:share", "snapshot:email", "snapshot:photos", "info:contact_us",
        "info:like_us", "info:rate_us", "p101:levelboardmax", "p101:levelboardcar", "p101:levelboardheart",
        "p101:unlocknewcar", "p101:unlocknewitem", "p101:gotocargame", "p002:step01", "p002:step02",
        "p002:step03", "p008:lcoklevel", "p008:nowlevel", "p008:upcar", "p010:1player", "p010:2player"};
    for (int game = 1; game <= 11; ++game)
    {
        for (int stars = 1; stars <= 3; ++stars)
        {
            char key[32];
            std::snprintf(key, sizeof(key), "p021:game%02d_%d", game, stars);
            keys.push_back(key);
        }
    }
    return keys;
}

} // namespace

class MessageTemplateTest : public ConfigTableTest
{
};

TEST_F(MessageTemplateTest, ShippedTablesHoldEveryText)
{
    useAssetRoot(std::string(VELLI_ASSETS) + "/");
    // English (the default file), Chinese, French, Korean.
    for (int language : {0, 1, 2, 8})
    {
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        for (const std::string& key : keysTheGameReads())
        {
            SCOPED_TRACE(key + " in language " + std::to_string(language));
            const MessageTemplate* message = MessageTemplate::Tem(key);
            // Ends the whole test at the first missing key, since the lines below dereference the
            // pointer.
            ASSERT_NE(message, nullptr);
            EXPECT_FALSE(message->Text.empty());
            // Filled in with snprintf and one int, so exactly one "%d" and no other "%".
            const size_t percent = message->Text.find('%');
            if (key == "p101:levelboardheart")
            {
                ASSERT_NE(percent, std::string::npos) << message->Text;
                // A "%" at the very end of the text fails here too, as compare then has one
                // character against two.
                EXPECT_EQ(message->Text.compare(percent, 2, "%d"), 0) << message->Text;
                EXPECT_EQ(message->Text.find('%', percent + 1), std::string::npos) << message->Text;
            }
            else
            {
                EXPECT_EQ(percent, std::string::npos) << message->Text;
            }
        }
    }
    EXPECT_EQ(countGameLogLines(""), 0);
}
