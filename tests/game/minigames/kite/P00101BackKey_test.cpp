#include "KiteTestSupport.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "game/minigames/kite/P00101.h"
#include "platform/base/Ref.h"

namespace
{

// The kite-flying scene entered as the workshop enters it: through the scene switch.
class P00101BackKeyTest : public KiteTest
{
protected:
    void SetUp() override { resetSwitch(); }
    void TearDown() override
    {
        VKLayerJsonPreload::getInstance()->waitUntilIdle(5000);
        resetSwitch();
    }
    static void resetSwitch()
    {
        Loading::s_isLoading = false;
        QJToolbar::setBackKeyEnabled(true);
    }

    // Frames until no switch or fade is under way. False when one still is.
    bool settle()
    {
        engine::Director* director = engine::Director::getInstance();
        for (int frame = 0; frame < 1200 && (Loading::s_isLoading || director->isInTransition()); ++frame)
            m_engine.step();
        return !Loading::s_isLoading && !director->isInTransition();
    }
    int backEvents() const
    {
        int count = 0;
        for (const std::string& event : analytics())
            count += event.rfind("gameBack", 0) == 0 ? 1 : 0;
        return count;
    }
    // The switch puts the scene layer straight into its engine scene.
    static P00101* shownFlying()
    {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running && !running->getChildren().empty() ? dynamic_cast<P00101*>(running->getChildren().front())
                                                          : nullptr;
    }
};

// The back key leaves for the main map as in every game, though the scene shows no back button; once the game
// is finished the popup keeps the result and the key does nothing. This program links no main map, so the
// switch refuses the request with its log line: that line and the back event show what the key asked for.
TEST_F(P00101BackKeyTest, BackKeyAsksForTheMainMapUntilTheFinish)
{
    const struct
    {
        const char* label;
        // After the fade; the walk and the voice began with it, 0.8 s earlier.
        float secondsBeforeBack;
        bool hasArrived;
        bool isFinished;
    } cases[] = {
        {"while Velli runs", 0.5f, false, false},
        {"after she arrived, the voice still playing", 2.5f, true, false},
        {"after the voice ended the game", 3.5f, true, true},
    };
    const char* const mainMapAsked = "Loading::gotoScene: no registered scene 14";
    ASSERT_EQ(PLoader::getLoader(GameNumberMainMap), nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Loading::gotoScene(GameNumberKiteFlying, nullptr);
        m_engine.step();
        ASSERT_TRUE(settle());
        const engine::WeakPtr<P00101> scene(shownFlying());
        ASSERT_NE(scene.get(), nullptr);
        wait(c.secondsBeforeBack);
        ASSERT_EQ(scene.get()->hasArrived(), c.hasArrived);
        ASSERT_EQ(scene.get()->hasFinishedGame(), c.isFinished);

        const int backEventsBefore = backEvents();
        const int askedBefore = m_engine.countLogLines(mainMapAsked);
        m_engine.releaseKey(engine::KeyCode::Back);
        m_engine.step();
        const int asked = c.isFinished ? 0 : 1;
        EXPECT_EQ(backEvents(), backEventsBefore + asked);
        EXPECT_EQ(m_engine.countLogLines(mainMapAsked), askedBefore + asked);
    }
}

} // namespace
