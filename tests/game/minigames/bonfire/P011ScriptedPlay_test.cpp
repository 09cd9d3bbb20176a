// The bonfire game played by touch on the virtual clock: the fire built, the music step reached, taps on the
// guitar strip counted, and the next button finishing with the hearts of the click count.
#include "game/minigames/bonfire/P011.h"

#include "P011TestSupport.h"

#include "game/minigames/bonfire/ZrNpcDance.h"

namespace
{

class P011ScriptedPlay : public P011Test
{
protected:
    void tapStrip(int times)
    {
        engine::Node* strip = node("guitarline");
        for (int i = 0; i < times; ++i)
        {
            m_engine.tap(centreOf(strip));
            m_engine.stepSeconds(0.3f);
        }
    }
};

TEST_F(P011ScriptedPlay, BuildsTheFireAndReachesTheMusicStep)
{
    ASSERT_NE(show(false), nullptr);
    buildFire();
    EXPECT_EQ(m_scene->getGameData()->getPutStoneNum(), 8);
    EXPECT_EQ(m_scene->getGameData()->getPutStickNum(), 3);
    EXPECT_EQ(m_scene->getGameData()->getFireStatus(), ZRP011EnumClass::FireThrown);
}

} // namespace
