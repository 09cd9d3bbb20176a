/*
 * Stands in for a device by logging and storing each call, then answering text queries from a map,
 * a folder path or a file listing. The three call forms go through record first, and callString
 * then asks answer for its text. Traffic the other way goes through deliverNativeCallback, which
 * runs the receiver before it returns. A successful loadSettings replaces the answers and folder
 * names that answer reads, so overrides made with setAnswer must come after it.
 */
#include "platform/bridge/DesktopPlatformSide.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/value/PropertyList.h"
#include "platform/value/Value.h"

#include <climits>
#include <cstdlib>

namespace engine
{

namespace
{

const int kCodeAlbumFolder = 5;
const int kCodeListAssetFolder = 28;
const int kCodeTemporaryFolder = 40;
const int kActionAdClosed = 120;
const int kActionNamedEvent = 56;
const int kActionPlayVideo = 90;

// The switch has no default label, so a compiler can warn when a new Form is left out.
const char* formName(DesktopPlatformSide::Form form)
{
    switch (form)
    {
    case DesktopPlatformSide::Form::Void:
        return "void";
    case DesktopPlatformSide::Form::Callback:
        return "callback";
    case DesktopPlatformSide::Form::String:
        return "query";
    }
    return "";
}

// An existing folder under base, with a trailing "/".
std::string readyFolder(const std::string& base, const std::string& sub)
{
    std::string folder = base + sub;
    // The empty check comes first because back() on an empty string is undefined. "album" becomes
    // "album/", while "album/" stays as it is.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    FileUtils::getInstance().createDirectory(folder);
    return folder;
}

} // namespace

bool DesktopPlatformSide::loadSettings(const std::string& filename)
{
    if (!FileUtils::getInstance().isFileExist(filename))
    {
        ENGINE_LOG("DesktopPlatformSide: no settings file %s", filename.c_str());
        return false;
    }
    const ValueMap settings = PropertyList::readValueMap(filename);
    // Filled on the side and swapped in after the loop, so an exception while reading entries
    // leaves the old answers whole.
    std::map<int, std::string> answers;
    const auto answersEntry = settings.find("Answers");
    const ValueMap noAnswers;
    for (const auto& [key, value] : answersEntry == settings.end() ? noAnswers : answersEntry->second.asValueMap())
    {
        char* end = nullptr;
        const long code = std::strtol(key.c_str(), &end, 10);
        // The whole key must be a number that fits an int: "12x" stops at the x and an empty key
        // has no digits, so both are skipped. "5" and "05" give the same code, and the one visited
        // later wins.
        if (end == key.c_str() || *end != '\0' || code < INT_MIN || code > INT_MAX)
        {
            ENGINE_LOG("DesktopPlatformSide: %s: answer key \"%s\" is not a code", filename.c_str(), key.c_str());
            continue;
        }
        answers[static_cast<int>(code)] = value.asString();
    }
    m_answers.swap(answers);
    const auto folder = settings.find("TemporaryFolder");
    // A missing entry resets the folder to its default instead of keeping the value of an earlier
    // load.
    m_temporaryFolder = folder == settings.end() ? std::string() : folder->second.asString();
    const auto album = settings.find("AlbumFolder");
    m_albumFolder = album == settings.end() ? std::string("album/") : album->second.asString();
    return true;
}

void DesktopPlatformSide::setAnswer(int code, const std::string& answerText)
{
    m_answers[code] = answerText;
}

bool DesktopPlatformSide::callVoid(int code, const std::string& text)
{
    record(Form::Void, code, 0, text);
    return true;
}

bool DesktopPlatformSide::callVoidCallback(int code, int tag, const std::string& text)
{
    // Recorded before the video's callback goes out, so calls made by the receiver land after this
    // one in m_actions.
    record(Form::Callback, code, tag, text);
    // No video decoder here: the video ends as soon as it starts, so a caller waiting for its end goes on.
    if (code == kActionPlayVideo)
        deliverNativeCallback(0, "", kActionPlayVideo);
    return true;
}

bool DesktopPlatformSide::callString(int code, const std::string& text, std::string& answerText)
{
    record(Form::String, code, 0, text);
    answerText = answer(code, text);
    return true;
}

std::vector<std::string> DesktopPlatformSide::actionTexts() const
{
    std::vector<std::string> texts;
    for (const Action& action : m_actions)
        texts.push_back(std::to_string(action.code) + ":" + action.text);
    return texts;
}

void DesktopPlatformSide::sendNativeCallback(int result, const char* message, int action)
{
    deliverNativeCallback(result, message, action);
}

void DesktopPlatformSide::answerLastCallback(int result, const std::string& message)
{
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
    {
        if (it->form == Form::Callback)
        {
            // The code is passed by value and the loop ends right after the call, because the
            // receiver may make new requests that grow m_actions and invalidate the iterator.
            sendNativeCallback(result, message.c_str(), it->code);
            return;
        }
    }
}

void DesktopPlatformSide::sendAdClosed(const std::string& message)
{
    sendNativeCallback(0, message.c_str(), kActionAdClosed);
}

void DesktopPlatformSide::sendNamedEvent(const std::string& name, const std::string& value)
{
    const std::string message = name + "," + value;
    sendNativeCallback(0, message.c_str(), kActionNamedEvent);
}

void DesktopPlatformSide::record(Form form, int code, int tag, const std::string& text)
{
    Log::print(LogPriority::Debug, "platform", "%s %d (%d): %s", formName(form), code, tag, text.c_str());
    m_actions.push_back(Action{form, code, tag, text});
}

std::string DesktopPlatformSide::answer(int code, const std::string& text) const
{
    // A configured answer wins even over the built-in codes, and then no folder is created or
    // listed.
    const auto found = m_answers.find(code);
    if (found != m_answers.end())
        return found->second;
    if (code == kCodeTemporaryFolder)
        return readyFolder(FileUtils::getInstance().getTemporaryPath(), m_temporaryFolder);
    if (code == kCodeAlbumFolder)
        return readyFolder(FileUtils::getInstance().getWritablePath(), m_albumFolder);
    if (code == kCodeListAssetFolder)
        return listAssetFolder(text);
    return std::string();
}

std::string DesktopPlatformSide::listAssetFolder(const std::string& text) const
{
    // Splits at the last bar: "img|.png" gives folder "img" and suffix ".png". Without a bar,
    // substr takes the whole text as the folder and the empty suffix matches every name.
    const size_t bar = text.rfind('|');
    const std::string folder = text.substr(0, bar);
    const std::string suffix = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    const FileUtils& files = FileUtils::getInstance();
    std::string names;
    for (const std::string& name : files.listFiles(folder))
    {
        // The size test must come first, since the unsigned subtraction would wrap for a name
        // shorter than the suffix.
        const bool hasSuffix = name.size() >= suffix.size()
            && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!hasSuffix || name[0] == '.' || files.isDirectoryExist(folder + "/" + name))
            continue;
        names += name + "|";
    }
    return names;
}

} // namespace engine
