/*
 * Checks the helpers for game names, screen shape, banner position and common sounds. The banner
 * and sound tests work on static state, so they reset it before and after, which keeps the tests
 * independent of their order.
 */
#include "game/core/Common.h"

#include "framework/services/VKUtils.h"
#include "game/core/SoundTemplate.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

using engine::Size;

TEST(Common, GameNamesAndTheirInverse)
{
    // Numbers 1 and 16 share a name, so the inverse cannot return both. Numbers without a name get
    // "P" and three digits: 17 becomes "P017".
    const struct
    {
        int number;
        const char* name;
    } names[] = {
        {1, "p001_makekite"}, {16, "p001_makekite"}, {12, "p021_finish"}, {14, "p101_main"},
        {0, "P000"},          {17, "P017"},
    };
    for (const auto& c : names)
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Common::getGameName(static_cast<GameNumber>(c.number)), c.name);
    }
    EXPECT_EQ(Common::getGameNumber("p001_makekite"), GameNumberKiteMaking) << "the lowest number wins";
    EXPECT_EQ(Common::getGameNumber("p201_home"), GameNumberHome);
    EXPECT_EQ(Common::getGameNumber("P017"), static_cast<GameNumber>(17));
    // Unknown and empty names give 0, the number whose own name is "P000".
    EXPECT_EQ(Common::getGameNumber("nothing"), static_cast<GameNumber>(0));
    EXPECT_EQ(Common::getGameNumber(""), static_cast<GameNumber>(0));
}

TEST(Common, WideScreenIsLongSideOverShortSideAboveSixteenNinths)
{
    // 1920 / 1080 is exactly 16 / 9 and does not count as wide; one pixel more, 1921 / 1080 =
    // 1.7787, does. The portrait window 1080 x 2160 is wide because the long side is divided by
    // the short one.
    const struct
    {
        Size window;
        bool isWide;
    } cases[] = {
        {Size(1920, 1080), false}, {Size(2160, 1080), true}, {Size(1080, 2160), true},
        {Size(1024, 768), false},  {Size(1921, 1080), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.window.width);
        engine::TestEngine engine(c.window);
        EXPECT_EQ(Common::isWideScreenDevice(), c.isWide);
    }
}

TEST(Common, BannerGoesToTheTopOrTheBottom)
{
    engine::TestEngine engine;
    VKUtils::resetForTests();
    engine::DesktopPlatformSide side;
    engine::PlatformSide::setCurrent(&side);

    Common::showAds(false);
    Common::showAds(true);
    // Without an argument the last position is repeated, so this call must follow the one with
    // true.
    Common::showAds();
    ASSERT_EQ(side.actions().size(), 3u);
    const std::string bottom = side.actions()[0].text;
    const std::string top = side.actions()[1].text;
    EXPECT_EQ(side.actions()[0].code, 12);
    EXPECT_EQ(bottom.substr(0, 8), "5,-2,-2,");
    EXPECT_EQ(top.substr(0, 8), "5,-2,-1,");
    EXPECT_EQ(side.actions()[2].text, top) << "the banner stays where it was last asked for";

    // The current side is a pointer to a local object, so it is cleared before that object goes
    // out of scope.
    engine::PlatformSide::setCurrent(nullptr);
    VKUtils::resetForTests();
}

TEST(Common, LoadCommonEffectRegistersEveryCommonSoundOfTheTable)
{
    engine::TestEngine engine;
    VKUtils::resetForTests();
    SoundTemplate::reset();
    Common::sound.reset();

    Common::loadCommonEffect();
    // Effect keys are the files' base names; every "Common" row and no other section is registered.
    EXPECT_NE(VKUtils::getEffectIndexByKey("button"), -1);
    EXPECT_NE(VKUtils::getEffectIndexByKey("button1"), -1);
    EXPECT_NE(VKUtils::getEffectIndexByKey("common_01"), -1);
    EXPECT_EQ(engine.countLogLines("Not found sound file"), 0);
    const SoundTemplate* bgm = SoundTemplate::Tem("BGM:bgm1");
    ASSERT_NE(bgm, nullptr);
    // Cuts off the folder, and the next line the extension, to get the key form: "a/b.mp3" would
    // give "b". Without a slash, rfind returns npos, and npos + 1 is 0, which keeps the whole
    // name.
    const std::string bgmFile = bgm->Name.substr(bgm->Name.rfind('/') + 1);
    EXPECT_EQ(VKUtils::getEffectIndexByKey(bgmFile.substr(0, bgmFile.rfind('.'))), -1);

    Common::sound.reset();
    SoundTemplate::reset();
    VKUtils::resetForTests();
}
