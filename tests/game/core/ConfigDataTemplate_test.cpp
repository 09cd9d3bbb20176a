/*
 * Checks two tables: the hearts needed for each car level, looked up by the level as text, and the
 * store settings, looked up by "store:setting". The settings have one variant for Chinese and
 * another for the other languages tried here, so the tests set the language before they look a row
 * up. Values that are compared across a language change are first copied into strings.
 */
#include "game/core/ConfigDataTemplate.h"

#include "ConfigTableTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// Counts hits that do not overlap, since each search resumes behind the last hit: "|a|b|" holds
// "|" 3 times. The piece must not be empty, or the search would stay at the same place for ever.
int countOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The length is compared first; without that the subtraction would wrap around for a short
    // text and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

class ConfigDataTemplateTest : public ConfigTableTest
{
};

TEST_F(ConfigDataTemplateTest, HeartsNeededByLevel)
{
    struct Case
    {
        const char* key;
        int hearts; // -1: no row
    };
    // Keys are matched as text, so "03" does not find level 3. "6" is asked twice to show that a
    // miss leaves no entry behind.
    const Case cases[] = {
        {"1", 0}, {"2", 15}, {"3", 30}, {"4", 50}, {"5", 70}, {"6", -1}, {"0", -1}, {"", -1}, {"03", -1}, {"6", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("key \"") + c.key + "\"");
        const CarLevelupTemplate* row = CarLevelupTemplate::Tem(c.key);
        // Level 1 needs 0 hearts, so 0 is a real value and a missing row has to be marked by a
        // negative number.
        if (c.hearts < 0)
        {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->NeedHeartNum, c.hearts);
    }
}

TEST_F(ConfigDataTemplateTest, StoreSettingsHaveTheirShapeInBothVariants)
{
    const char* const stores[] = {"iOS", "Amazon", "Google"};
    const char* const settings[] = {"THIS_APP_ID", "THIS_APP_STORE_URL", "THIS_APP_STORE_URL_LONG", "GOOGLE_ADS_ID",
        "GOOGLE_ADS_ID_INTERSTITIAL", "EMAIL_FEEDBACK", "EMAIL_SHARE"};
    // Language 1 selects the Chinese variant and 0 the other one, so each key is checked in both.
    for (int language : {1, 0})
    {
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        for (const std::string store : stores)
        {
            for (const std::string setting : settings)
            {
                const std::string key = store + ":" + setting;
                SCOPED_TRACE(key + " in language " + std::to_string(language));
                const CommonTemplate* row = CommonTemplate::Tem(key);
                ASSERT_NE(row, nullptr);
                EXPECT_FALSE(row->Value.empty());
                EXPECT_EQ(row->Value.find("debug_appid"), std::string::npos);
            }
            // The loop above has asserted that this row exists, so the result can be dereferenced
            // without a check.
            const std::string feedback = CommonTemplate::Tem(store + ":EMAIL_FEEDBACK")->Value;
            EXPECT_EQ(countOf(feedback, "|"), 1) << feedback;
            EXPECT_TRUE(endsWith(feedback, " V")) << feedback;
            // "|subject|body|", the link put in for every "%s".
            const std::string share = CommonTemplate::Tem(store + ":EMAIL_SHARE")->Value;
            EXPECT_EQ(countOf(share, "|"), 3) << share;
            // With three bars in all, one at each end leaves exactly one between subject and body.
            EXPECT_EQ(share.front(), '|');
            EXPECT_EQ(share.back(), '|');
            EXPECT_EQ(countOf(share, "%s"), store == std::string("iOS") ? 3 : 1) << share;
            // A "%" that does not begin "%s" makes the counts differ, so a text with "50%" in it
            // would fail.
            EXPECT_EQ(countOf(share, "%"), countOf(share, "%s")) << share;
        }
    }
}

TEST_F(ConfigDataTemplateTest, StoreSettingsFollowTheLanguage)
{
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    // Held as a copy, so the comparisons below do not rely on a row from before the language
    // change.
    const std::string chineseAds = CommonTemplate::Tem("Google:GOOGLE_ADS_ID")->Value;
    const std::string chineseLink = CommonTemplate::Tem("Google:THIS_APP_STORE_URL_LONG")->Value;

    ConfigLanguageSetting::instance()->setCurLanguage(0);
    const std::string otherAds = CommonTemplate::Tem("Google:GOOGLE_ADS_ID")->Value;
    EXPECT_NE(chineseAds, otherAds);
    // Outside Chinese the long link is a web link; in Chinese a sentence telling where to search.
    EXPECT_EQ(CommonTemplate::Tem("Google:THIS_APP_STORE_URL_LONG")->Value.rfind("https://", 0), 0u);
    // Searching backwards from position 0 can match only at the very start, so any result but 0
    // means the text does not begin with the prefix.
    EXPECT_NE(chineseLink.rfind("https://", 0), 0u);

    // French gets the same value as English, and going back to Chinese brings the first value
    // back, so the variant follows each change.
    ConfigLanguageSetting::instance()->setCurLanguage(2);
    EXPECT_EQ(CommonTemplate::Tem("Google:GOOGLE_ADS_ID")->Value, otherAds);
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    EXPECT_EQ(CommonTemplate::Tem("Google:GOOGLE_ADS_ID")->Value, chineseAds);
}
