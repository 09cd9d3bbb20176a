/*
 * Turns a constant list of settings into table rows, picking one of two texts for each by
 * language. ConfigDataTemplate calls loadRows() on the first lookup and again after a language
 * change, so the choice is made per load and not per lookup. The rows of all stores are loaded
 * together; a caller selects its store through the key prefix.
 */
#include "game/core/CommonTemplate.h"

namespace
{

// Holds bare pointers to string literals, which live as long as the program; loadRows() copies the
// texts into the rows.
struct Setting
{
    // Should be unique in the list: the loader keeps the first row of a key and drops later ones.
    const char* key;
    // Must not be null, as it is the fallback and is assigned to a std::string. Only chineseValue
    // may be null.
    const char* value;
    // Null where the Chinese variant has the same value.
    const char* chineseValue;
};

// Every product value of the stores is here and nowhere else. They are placeholders: put the real
// identifiers, links and addresses in before a release.
const Setting kSettings[] = {
    {"iOS:THIS_APP_ID", "placeholder-ios-app-id", nullptr},
    {"iOS:THIS_APP_STORE_URL", "https://example.com/store/ios/velli", nullptr},
    {"iOS:THIS_APP_STORE_URL_LONG", "https://example.com/store/ios/app/velli-at-the-campsite", nullptr},
    {"iOS:GOOGLE_ADS_ID", "placeholder-ios-banner", "placeholder-ios-banner-cn"},
    {"iOS:GOOGLE_ADS_ID_INTERSTITIAL", "placeholder-ios-interstitial", "placeholder-ios-interstitial-cn"},
    {"iOS:EMAIL_FEEDBACK", "feedback@example.com|Velli feedback V", "feedback@example.com|Velli 意见反馈 V"},
    {"iOS:EMAIL_SHARE",
        "|Velli at the campsite|<html><body><p>%s</p><p><a href=\"%s\">Velli at the campsite</a></p>"
        "<p><img src=\"%s\"/></p><p><img src=\"data:image/jpeg;base64,IMAGE_BASE64_DATA\"/></p></body></html>|",
        "|营地里的Velli|<html><body><p>%s</p><p><a href=\"%s\">营地里的Velli</a></p>"
        "<p><img src=\"%s\"/></p><p><img src=\"data:image/jpeg;base64,IMAGE_BASE64_DATA\"/></p></body></html>|"},

    {"Amazon:THIS_APP_ID", "placeholder-amazon-app-id", nullptr},
    {"Amazon:THIS_APP_STORE_URL", "amzn://apps/android?p=example.velli", nullptr},
    {"Amazon:THIS_APP_STORE_URL_LONG", "https://example.com/store/amazon/velli-at-the-campsite", nullptr},
    {"Amazon:GOOGLE_ADS_ID", "placeholder-amazon-banner", "placeholder-amazon-banner-cn"},
    {"Amazon:GOOGLE_ADS_ID_INTERSTITIAL", "placeholder-amazon-interstitial", "placeholder-amazon-interstitial-cn"},
    {"Amazon:EMAIL_FEEDBACK", "feedback@example.com|Velli feedback V", "feedback@example.com|Velli 意见反馈 V"},
    {"Amazon:EMAIL_SHARE", "|Velli at the campsite|A camping game for little ones: %s|",
        "|营地里的Velli|给小朋友的露营游戏：%s|"},

    {"Google:THIS_APP_ID", "placeholder-google-app-id", nullptr},
    {"Google:THIS_APP_STORE_URL", "market://details?id=example.velli", nullptr},
    {"Google:THIS_APP_STORE_URL_LONG", "https://example.com/store/google/velli-at-the-campsite",
        "请在手机的应用商店里搜索“Velli”。"},
    {"Google:GOOGLE_ADS_ID", "placeholder-google-banner", "placeholder-google-banner-cn"},
    {"Google:GOOGLE_ADS_ID_INTERSTITIAL", "placeholder-google-interstitial", "placeholder-google-interstitial-cn"},
    {"Google:EMAIL_FEEDBACK", "feedback@example.com|Velli feedback V", "feedback@example.com|Velli 意见反馈 V"},
    {"Google:EMAIL_SHARE", "|Velli at the campsite|A camping game for little ones: %s|",
        "|营地里的Velli|给小朋友的露营游戏：%s|"},
};

} // namespace

std::vector<CommonTemplate> CommonTemplate::loadRows(const std::string& languageName)
{
    // An exact, case-sensitive match; any other name, an empty one included, selects the general
    // values.
    const bool isChinese = languageName == "Chinese";
    std::vector<CommonTemplate> rows;
    for (const Setting& setting : kSettings)
    {
        CommonTemplate row;
        row.Key = setting.key;
        // With "Chinese", "Google:GOOGLE_ADS_ID" takes its chineseValue, while
        // "Google:THIS_APP_ID", which has none, falls back to value.
        row.Value = isChinese && setting.chineseValue != nullptr ? setting.chineseValue : setting.value;
        rows.push_back(row);
    }
    return rows;
}
