/*
 * Follows the kite-flying scene from the stored kite to the end of the game. Two clocks start when
 * the scene is shown: Velli's run and the voice. The tests stop just before and just after each is
 * due, and edit the voice's sound row to make it short or silent. Such an edit has to come before
 * the scene is shown.
 */
#include "KiteTestSupport.h"

#include "game/mainmap/HallKite.h"
#include "game/mainmap/HallVelli.h"
#include "game/minigames/kite/P00101.h"

namespace
{

class P00101Test : public KiteTest
{
protected:
    // The sound row sits in a table shared by all tests, so the saved copy goes back even after a
    // failed check.
    ~P00101Test() override
    {
        if (SoundTemplate* row = ConfigDataTemplateXml<SoundTemplate>::Tem("P001:vo_07"))
            *row = m_savedVoice;
    }
    void SetUp() override
    {
        SoundTemplate* row = ConfigDataTemplateXml<SoundTemplate>::Tem("P001:vo_07");
        ASSERT_NE(row, nullptr);
        m_savedVoice = *row;
        // The kite the workshop has just stored.
        store().setIntegerForKey("P001_kiteNo", 1);
        store().setIntegerForKey("P001_materialNo", 3);
        store().setStringForKey("P001_wingNo", "2,4,");
        store().setStringForKey("P001_tailNo", "1,");
    }
    P00101* showFlying() { return showLayer<P00101>(GameNumberKiteFlying); }
    SoundTemplate m_savedVoice;
};

TEST_F(P00101Test, VelliRunsWithTheStoredKiteAndTheVoiceEndFinishes)
{
    P00101* scene = showFlying();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberKiteFlying);
    ASSERT_NE(scene->getVelli(), nullptr);
    EXPECT_NE(scene->getVoiceId(), -1);
    ASSERT_NE(scene->getVelli()->kite.get(), nullptr);
    EXPECT_EQ(scene->getVelli()->kite.get()->getKiteNo(), 1);
    EXPECT_EQ(scene->getVelli()->kite.get()->getWingList(), (std::vector<int>{2, 4}));
    EXPECT_FALSE(scene->getVelli()->isClickAble());
    // 700 points at 300 a second.
    wait(2.2f);
    // The run takes 700 / 300 = 2.33 s: at 2.2 s she has covered 660 points, at 2.5 s she has
    // stopped.
    EXPECT_FALSE(scene->hasArrived());
    wait(0.3f);
    EXPECT_TRUE(scene->hasArrived());
    EXPECT_NEAR(scene->getVelli()->getPositionX(), 1050.0f, 0.5f);
    EXPECT_FALSE(scene->hasFinishedGame());
    // The 4 s voice ends the game.
    wait(1.4f);
    // 3.9 s after the start here, 4.1 s at the next check, on either side of the voice's end.
    EXPECT_FALSE(scene->hasFinishedGame());
    wait(0.2f);
    EXPECT_TRUE(scene->hasFinishedGame());
}

TEST_F(P00101Test, TapsChangeNothing)
{
    P00101* scene = showFlying();
    ASSERT_NE(scene, nullptr);
    wait(0.5f);
    ASSERT_NE(scene->getVelli(), nullptr);
    tap(scene->getVelli()->getPositionWorld() + engine::Vec2(0, 20));
    wait(2.0f);
    EXPECT_TRUE(scene->hasArrived());
    for (const std::string& event : analytics())
        EXPECT_EQ(event.rfind("gameBack", 0), std::string::npos) << event;
}

TEST_F(P00101Test, AShortVoiceFinishesBeforeVelliArrives)
{
    ConfigDataTemplateXml<SoundTemplate>::Tem("P001:vo_07")->Name = "sounds/common/common_walk.wav";
    P00101* scene = showFlying();
    ASSERT_NE(scene, nullptr);
    // By now she has run about 330 of the 700 points, so the finish does not wait for her.
    wait(1.1f);
    EXPECT_TRUE(scene->hasFinishedGame());
    EXPECT_FALSE(scene->hasArrived());
}

TEST_F(P00101Test, WithoutTheVoiceTheFinishComesThreeSecondsAfterArrival)
{
    // A delayed row with no earlier play cannot sound.
    ConfigDataTemplateXml<SoundTemplate>::Tem("P001:vo_07")->Delay = 1.0f;
    P00101* scene = showFlying();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getVoiceId(), -1);
    wait(2.4f);
    ASSERT_TRUE(scene->hasArrived());
    // Arrival at 2.33 s puts the finish at 5.33 s; the checks fall at 5.3 s and 5.5 s.
    wait(2.9f);
    EXPECT_FALSE(scene->hasFinishedGame());
    wait(0.2f);
    EXPECT_TRUE(scene->hasFinishedGame());
}

} // namespace
