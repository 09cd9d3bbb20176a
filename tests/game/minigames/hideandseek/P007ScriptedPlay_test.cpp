// Whole games played by touch on the virtual clock: the intro, the tutorial, every find and the finish popup.
#include "game/minigames/hideandseek/P007.h"

#include "HideTestSupport.h"

#include "game/core/Loading.h"

namespace
{

using hidetest::HideSceneTest;

TEST_F(HideSceneTest, ScriptedPlayFindsEveryoneForThreeHearts)
{
    P007* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    EXPECT_TRUE(hasHidden());
    ASSERT_TRUE(closeTutorial());
    findAll();
    ASSERT_TRUE(waitUntil([scene] { return scene->isFinished(); }, 10.0f));
    EXPECT_EQ(scene->getFoundCount(), P007::kFriendCount);
    EXPECT_EQ(finishPopupStars(), 3);
}

} // namespace
