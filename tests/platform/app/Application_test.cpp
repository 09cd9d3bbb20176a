#include "platform/app/Application.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Application, DeviceLanguageFromLocaleNames)
{
    const struct
    {
        const char* locale;
        int language;
    } cases[] = {
        {"zh_CN.UTF-8", 1}, {"fr_FR", 2}, {"de", 4}, {"nl_NL.UTF-8@euro", 6}, {"ar_SA", 12}, {"en_US.UTF-8", 0},
        {"C", 0}, {"POSIX", 0}, {"", 0}, {"xx_YY", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Application::languageFromLocaleName(c.locale), c.language);
    }
}
