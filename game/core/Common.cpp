/*
 * Maps scene numbers to names and back, measures the window's shape, and passes ad and sound
 * requests on to VKUtils and the shared sound controller. Both name lookups read one table, so a
 * new scene needs a single entry there. The banner calls take their ad id from CommonTemplate and
 * the sound preload takes its keys from SoundTemplate.
 */
#include "game/core/Common.h"

#include "framework/services/VKUtils.h"
#include "game/core/CommonTemplate.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

QJAudioControllerT<SoundTemplate>& Common::sound = *new QJAudioControllerT<SoundTemplate>();

namespace
{

// Built on the first call. Two numbers share "p001_makekite", so going from name to number cannot
// tell them apart.
const std::map<int, std::string>& gameNames()
{
    static const std::map<int, std::string> names = {
        {GameNumberKiteMaking, "p001_makekite"}, {GameNumberFishing, "p002_fishing"},
        {GameNumberBarbecue, "p003_bbq"},        {GameNumberPicnic, "p004_picnic"},
        {GameNumberTent, "p005_tent"},           {GameNumberButterfly, "p006_butterfly"},
        {GameNumberHideAndSeek, "p007_hide"},    {GameNumberCarWorkshop, "p008_car"},
        {GameNumberBoatRace, "p009_boating"},    {GameNumberFruitSeesaw, "p010_catchfruit"},
        {GameNumberBonfire, "p011_bonfire"},     {GameNumberFinishPopup, "p021_finish"},
        {GameNumberCostume, "p031_costume"},     {GameNumberMainMap, "p101_main"},
        {GameNumberHome, "p201_home"},           {GameNumberKiteFlying, "p001_makekite"},
    };
    return names;
}

} // namespace

std::string Common::getGameName(GameNumber gameNumber)
{
    const auto& names = gameNames();
    auto it = names.find(static_cast<int>(gameNumber));
    if (it != names.end())
        return it->second;
    return VKUtils::stringAddInt("P", static_cast<int>(gameNumber), 3);
}

GameNumber Common::getGameNumber(const std::string& name)
{
    // The map runs in ascending number order, which is why the lowest number wins for a shared
    // name.
    for (const auto& entry : gameNames())
    {
        if (entry.second == name)
            return static_cast<GameNumber>(entry.first);
    }
    if (name.size() < 2)
        return static_cast<GameNumber>(0);
    // Skips the first character and reads in base 10, so "P017" gives 17 despite the leading zero.
    // Oversized text saturates in strtol and is then clamped to the int range.
    long number = std::strtol(name.c_str() + 1, nullptr, 10);
    number = std::max<long>(INT_MIN, std::min<long>(INT_MAX, number));
    return static_cast<GameNumber>(static_cast<int>(number));
}

bool Common::isWideScreenDevice()
{
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    // Keeps a window without a size from causing a division by zero below.
    if (size.width <= 0.0f || size.height <= 0.0f)
        return false;
    // Long side over short side, so orientation does not matter: 1920 x 1080 is exactly 16/9 and
    // not wide, 2340 x 1080 is about 2.17 and wide.
    const float ratio = size.width > size.height ? size.width / size.height : size.height / size.width;
    return ratio > 16.0f / 9.0f;
}

void Common::showAds(bool top)
{
    const CommonTemplate* row = CommonTemplate::Tem("Google:GOOGLE_ADS_ID");
    // A missing row gives an empty id instead of a null dereference.
    const std::string adId = row ? row->Value : std::string();
    VKUtils::showAds(adId.c_str(), '5', -2.0f, top ? -1.0f : -2.0f, 0.0f, 0.0f, 0, engine::Vec2(0.0f, 0.0f));
}

void Common::showAds()
{
    // -1 is the y that showAds(bool) sends for the top; any other last value puts the banner at
    // the bottom.
    showAds(VKUtils::getAdsLastPosY() == -1);
}

engine::Size Common::getAdsSize()
{
    return VKUtils::getAdsSize('5');
}

void Common::showChartBoost(VKChartboostLocation location, bool a, bool b)
{
    VKUtils::showChartboost(1, a, b, static_cast<int>(location));
}

void Common::showChartBoostOnPlayButton(bool a)
{
    VKUtils::showChartboostOnPlayButton(a, true, true, 1);
}

void Common::loadCommonEffect()
{
    // A copy: the table's list is shared and the next listing overwrites it.
    const auto rows = ConfigDataTemplateXml<SoundTemplate>::Lis("Common");
    for (const SoundTemplate* row : rows)
    {
        if (row)
            sound.preloadOne(row->Key);
    }
}
