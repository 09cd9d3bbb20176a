/*
 * Checks the lookup of loaders by number: two loaders claim one number while the program loads,
 * and the lookup must answer the first, with its own callbacks, and null for numbers nobody
 * registered.
 */
#include "game/core/PLoader.h"

#include <gtest/gtest.h>

namespace
{

engine::Node* createFirst(void*)
{
    return nullptr;
}

engine::Node* createSecond(void*)
{
    return nullptr;
}

// Registered at load, as the scene units do.
const PLoader g_first(GameNumberBonfire, createFirst, nullptr);
// Defined after g_first in the same file, so it is constructed, and registers, second.
const PLoader g_second(GameNumberBonfire, createSecond, nullptr);

} // namespace

TEST(PLoader, FirstRegistrationOfANumberWinsAndUnknownNumbersAnswerNull)
{
    const PLoader* loader = PLoader::getLoader(GameNumberBonfire);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader, &g_first);
    EXPECT_EQ(loader->getCreateSceneSelector(), &createFirst);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr);
    for (int number : {0, 12, 17, -1})
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(PLoader::getLoader(static_cast<GameNumber>(number)), nullptr);
    }
}
