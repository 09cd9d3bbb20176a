#pragma once

#include "platform/bridge/PlatformSide.h"

#include <map>
#include <string>
#include <vector>

namespace engine
{

// The platform side off the device, for the desktop program and the tests: it shows nothing and contacts
// nothing. Every action is recorded (and logged under the tag "platform"); text queries are answered from a
// settings property list; tests send native callbacks through it to drive every answer path.
//
// Settings file (a dictionary): "Answers" maps an action code, written in decimal, to its answer text;
// "TemporaryFolder" (code 40) and "AlbumFolder" (code 5) are folders under the engine's temporary and
// writable folders, created when asked and answered with a trailing "/". Code 28 ("folder|suffix") lists
// that asset folder: each file name ending with suffix followed by "|". Other codes answer "".
// Code 90 (play a video) plays nothing: it answers at once, inside the call, with one native callback
// (0, "", 90), the end of the video.
// Main thread only.
class DesktopPlatformSide : public PlatformSide
{
public:
    enum class Form
    {
        Void,
        Callback,
        String,
    };

    struct Action
    {
        Form form;
        int code;
        int tag;
        std::string text;
    };

    DesktopPlatformSide() = default;

    // Replaces the settings; false and a log line (settings left as they were) when the file can't be read.
    bool loadSettings(const std::string& filename);
    // Overrides one answer, for tests.
    void setAnswer(int code, const std::string& answer);

    bool callVoid(int code, const std::string& text) override;
    bool callVoidCallback(int code, int tag, const std::string& text) override;
    bool callString(int code, const std::string& text, std::string& answer) override;

    const std::vector<Action>& actions() const { return m_actions; }
    // Codes and texts only, e.g. "43:name,value"; in order.
    std::vector<std::string> actionTexts() const;
    void clearActions() { m_actions.clear(); }

    // Native callbacks as the device would send them, delivered at once.
    void sendNativeCallback(int result, const char* message, int action);
    // The answer to the last callback request (its code as the action): a message box's button and so on.
    // Nothing without a callback request.
    void answerLastCallback(int result, const std::string& message);
    // Action 120 with the message.
    void sendAdClosed(const std::string& message);
    // Action 56 with "name,value".
    void sendNamedEvent(const std::string& name, const std::string& value);

private:
    void record(Form form, int code, int tag, const std::string& text);
    std::string answer(int code, const std::string& text) const;
    std::string listAssetFolder(const std::string& text) const;

    std::map<int, std::string> m_answers;
    std::string m_temporaryFolder;
    std::string m_albumFolder = "album/";
    std::vector<Action> m_actions;
};

} // namespace engine
