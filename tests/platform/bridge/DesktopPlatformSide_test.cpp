#include "platform/bridge/DesktopPlatformSide.h"

#include "platform/files/FileUtils.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The path is joined from two adjacent literals at compile time, so the macro must expand to a
// string literal.
const std::string kData = VELLI_TEST_DATA "/platform/bridge/data/";

class DesktopPlatformSideTest : public ::testing::Test
{
protected:
    DesktopPlatformSideTest()
    {
        // The receiver is static and captures this fixture, so the destructor has to clear it;
        // otherwise a later callback would write into a destroyed list.
        engine::PlatformSide::setNativeCallbackReceiver(
            [this](int result, const char* message, int action) {
                m_received.push_back(std::to_string(result) + ":" + (message ? message : "(null)") + ":"
                    + std::to_string(action));
            });
    }
    ~DesktopPlatformSideTest() override { engine::PlatformSide::setNativeCallbackReceiver(nullptr); }

    std::string ask(int code, const std::string& text = std::string())
    {
        // Starting from "unset" tells an empty answer apart from one that was not written at all.
        std::string answer = "unset";
        EXPECT_TRUE(m_side.callString(code, text, answer));
        return answer;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    std::vector<std::string> m_received;
};

} // namespace

TEST_F(DesktopPlatformSideTest, AnswersFromTheSettingsFile)
{
    ASSERT_TRUE(m_side.loadSettings(kData + "settings.plist"));
    EXPECT_EQ(ask(78), "TEST_STORE");
    EXPECT_EQ(ask(80), "42");
    EXPECT_EQ(ask(126), "") << "codes without an answer answer empty";
    // The settings hold one entry that is not a code. It is logged and skipped, and the load still
    // succeeds.
    EXPECT_TRUE(m_engine.countLogLines("answer key \"code\" is not a code") == 1);

    const engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string temporary = ask(40);
    EXPECT_EQ(temporary, files.getTemporaryPath() + "shots/");
    // The folder must exist by the time its path is returned, so the game can write there at once.
    EXPECT_TRUE(files.isDirectoryExist(temporary));
    const std::string album = ask(5, "name");
    EXPECT_EQ(album, files.getWritablePath() + "photos/");
    EXPECT_TRUE(files.isDirectoryExist(album));

    // An answer set by hand replaces the one loaded from the file.
    m_side.setAnswer(78, "OVERRIDDEN");
    EXPECT_EQ(ask(78), "OVERRIDDEN");
}

TEST_F(DesktopPlatformSideTest, MissingSettingsKeepTheOldOnes)
{
    ASSERT_TRUE(m_side.loadSettings(kData + "settings.plist"));
    EXPECT_FALSE(m_side.loadSettings(kData + "none.plist"));
    EXPECT_TRUE(m_engine.countLogLines("none.plist") >= 1);
    EXPECT_EQ(ask(78), "TEST_STORE");
}

TEST_F(DesktopPlatformSideTest, TheShippedSettingsAnswerTheGamesQueries)
{
    ASSERT_TRUE(m_side.loadSettings("platformSide.plist"));
    for (int code : {18, 33, 78, 102, 126})
    {
        SCOPED_TRACE(code);
        EXPECT_FALSE(ask(code).empty());
    }
    const std::string temporary = ask(40);
    EXPECT_EQ(temporary, engine::FileUtils::getInstance().getTemporaryPath());
    EXPECT_EQ(ask(102).substr(0, 1), "{");
}

TEST_F(DesktopPlatformSideTest, ListsAnAssetFolderForCode28)
{
    const std::string folder = kData + "listing";
    // Names come in the file system's order.
    const std::string answer = ask(28, folder + "|.png");
    // The length leaves room for exactly these two names, whichever comes first; the searches
    // below then confirm each one.
    EXPECT_EQ(answer.size(), std::string("a.png|b.png|").size());
    EXPECT_NE(answer.find("a.png|"), std::string::npos);
    EXPECT_NE(answer.find("b.png|"), std::string::npos);
    EXPECT_EQ(answer.find("hidden"), std::string::npos);
    EXPECT_EQ(answer.find("sub"), std::string::npos);
    EXPECT_EQ(ask(28, folder + "|.jpg"), "c.jpg|");
    // A folder that does not exist lists as empty, and the query still counts as answered.
    EXPECT_EQ(ask(28, kData + "none|.png"), "");
}

TEST_F(DesktopPlatformSideTest, RecordsEveryActionInOrder)
{
    EXPECT_TRUE(m_side.callVoid(43, "event,1"));
    EXPECT_TRUE(m_side.callVoidCallback(3, 9, "title|text"));
    // Queries are recorded too, here with an empty text after the colon.
    ask(78);
    ASSERT_EQ(m_side.actions().size(), 3u);
    EXPECT_EQ(m_side.actions()[1].tag, 9);
    EXPECT_EQ(m_side.actionTexts(), (std::vector<std::string>{"43:event,1", "3:title|text", "78:"}));
    EXPECT_TRUE(m_engine.hasLogLine("callback 3 (9): title|text"));
    m_side.clearActions();
    EXPECT_TRUE(m_side.actions().empty());
}

TEST_F(DesktopPlatformSideTest, SendsNativeCallbacks)
{
    // With no callback request made yet there is no action to answer, so nothing is sent.
    m_side.answerLastCallback(1, "nothing asked");
    EXPECT_TRUE(m_received.empty());
    m_side.callVoidCallback(27, 0, "a|b|c");
    // A plain request in between does not become the one to answer: the reply below still carries
    // action 27.
    m_side.callVoid(43, "x");
    m_side.answerLastCallback(2, "second button");
    m_side.sendAdClosed("done");
    m_side.sendNamedEvent("evt", "v,w");
    // A null message reaches the receiver as null, which the fixture writes as "(null)".
    m_side.sendNativeCallback(15, nullptr, 0);
    EXPECT_EQ(m_received,
        (std::vector<std::string>{"2:second button:27", "0:done:120", "0:evt,v,w:56", "15:(null):0"}));

    // Without a receiver the callback is dropped with a log line instead of being called.
    engine::PlatformSide::setNativeCallbackReceiver(nullptr);
    m_side.sendNativeCallback(1, "lost", 3);
    EXPECT_EQ(m_engine.countLogLines("dropped: no receiver"), 1);
}

TEST_F(DesktopPlatformSideTest, AVideoEndsAsSoonAsItIsPlayed)
{
    m_side.callVoidCallback(3, 0, "title|text");
    EXPECT_TRUE(m_received.empty()) << "other callback requests wait for their answer";
    // Code 90 is answered inside the call itself, with result 0 and an empty message, so the game
    // does not wait for a video to finish.
    EXPECT_TRUE(m_side.callVoidCallback(90, 0, "movie.mp4|skip.png|0,0,0,0|0,0,0,0"));
    EXPECT_EQ(m_received, (std::vector<std::string>{"0::90"}));
    EXPECT_EQ(m_side.actionTexts(),
        (std::vector<std::string>{"3:title|text", "90:movie.mp4|skip.png|0,0,0,0|0,0,0,0"}));
}
