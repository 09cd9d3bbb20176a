// Linked like velli: whatever a scene library registers must reach the registry.
#include "game/core/GameNumber.h"
#include "game/core/PLoader.h"

#include <gtest/gtest.h>

namespace
{

// The probe library's number, beside the game's numbers (1 to 16); each scene library adds its own here.
const int kRegisteredNumbers[] = {99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16};

} // namespace

TEST(SceneRegistry, EveryRegisteredNumberIsFoundUnderItsOwnNumber)
{
    for (int number : kRegisteredNumbers)
    {
        SCOPED_TRACE(number);
        const PLoader* loader = PLoader::getLoader(static_cast<GameNumber>(number));
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(static_cast<int>(loader->getGameNumber()), number);
        EXPECT_NE(loader->getCreateSceneSelector(), nullptr);
    }
}
