#pragma once

#include "game/core/GameNumber.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"

#include "platform/base/Geometry.h"

#include <string>

// Interstitial locations of the platform side.
enum VKChartboostLocation : int
{
    VKChartboostLocationDefault = 1,
    VKChartboostLocationResume = 2,
    VKChartboostLocationLoading = 3,
};

// Services every scene of the game shares: scene names by number, the wide-screen test, the ads glue and the
// common sounds. Static only; main thread.
class Common
{
public:
    // The game's one sound controller, made when the program is loaded and never destroyed, so that no
    // destructor runs against a scheduler already torn down at exit.
    static QJAudioControllerT<SoundTemplate>& sound;

    // "p001_makekite" and so on; for a number without a name "P" and three digits ("P017").
    static std::string getGameName(GameNumber gameNumber);
    // The lowest number with that name; else the number after the text's first character (0 without digits).
    static GameNumber getGameNumber(const std::string& name);
    // The window's long side over its short side exceeds 16/9.
    static bool isWideScreenDevice();

    // The banner at the top (y -1) or the bottom (y -2).
    static void showAds(bool top);
    // In the place of the last request.
    static void showAds();
    // In design units.
    static engine::Size getAdsSize();
    static void showChartBoost(VKChartboostLocation location, bool a, bool b);
    static void showChartBoostOnPlayButton(bool a);
    // Preloads every sound of the section "Common", in key order.
    static void loadCommonEffect();
};
