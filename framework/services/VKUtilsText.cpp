/*
 * Holds helpers for time, random numbers, files, file names and text, most of which work on their
 * arguments alone. canClick is the exception and keeps its times in the shared state, while
 * sendUmengEvent and getFolderFiles may pass a request over the callaction bridge. The path
 * functions rest on nameStart and extensionDot, so a dot in a folder's name is not taken for an
 * extension. Names with numbers in them are built through zeroPadded, and split and readInt serve
 * the parsers.
 */
#include "framework/services/VKUtils.h"

#include "framework/services/VKUtilsState.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{

// A whole decimal int with the range clamped; fallback when the text holds no number.
int readInt(const std::string& text, int fallback)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Reads the leading number and ignores what follows: "12abc" gives 12, while "abc" leaves end
    // at begin.
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        return fallback;
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Text that holds no number gives 0.
float readFloat(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}

std::string zeroPadded(int n, int digits)
{
    char buffer[32];
    // digits is a minimum width that includes the sign: 7 with 3 digits gives "007", -5 gives
    // "-05" and 1234 stays "1234". The clamp keeps the text inside the buffer and stops a negative
    // width from turning into left alignment.
    std::snprintf(buffer, sizeof buffer, "%0*d", std::clamp(digits, 0, 20), n);
    return buffer;
}

std::string formatLocalTime(const char* format)
{
    const std::tm local = engine::Clock::localTime();
    char buffer[32];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    // strftime returns 0 when the text does not fit and leaves the buffer undefined, so the length
    // decides and the result is then empty.
    return std::string(buffer, length);
}

// The position of the file's "." and of its name's start; a "." counts only after the last "/".
size_t nameStart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// A name that starts with its only dot, such as ".png", counts as all extension.
size_t extensionDot(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < nameStart(path) ? std::string::npos : dot;
}

bool isUnderWritableFolder(const std::string& folder)
{
    const std::string writable = engine::FileUtils::getInstance().getWritablePath();
    // The second test accepts the writable folder itself when it is given without its closing "/".
    return folder.compare(0, writable.size(), writable) == 0
        || folder + "/" == writable;
}

} // namespace

// The first click on a key is accepted. Monotonic time is used so that a change of the device's
// clock cannot block or free clicks.
bool VKUtils::canClick(const std::string& key, int ms)
{
    std::map<std::string, int64_t>& lastTimes = vkUtilsState().canClickLastTimeMap;
    const int64_t now = engine::Clock::monotonicMilliseconds();
    const auto found = lastTimes.find(key);
    // The limit is inclusive, and a refused click does not renew the time. With ms 500 and a click
    // accepted at 1000, clicks at 1400 and 1500 are refused and one at 1501 passes.
    if (found != lastTimes.end() && now - found->second <= ms)
        return false;
    lastTimes[key] = now;
    return true;
}

int64_t VKUtils::millisecond()
{
    return engine::Clock::wallMilliseconds();
}

// The seed is in whole seconds, so two calls within the same second set the same seed.
void VKUtils::randomize()
{
    engine::Random::seed48(static_cast<long>(engine::Clock::wallMilliseconds() / 1000));
}

int VKUtils::randomInt(int n)
{
    // Guards the modulo below against a zero divisor. A negative n works like its positive: 5 and
    // -5 both give 0 to 4.
    if (n == 0)
        return 0;
    // lrand48 draws non-negative 31-bit numbers, so the result is never negative.
    return static_cast<int>(engine::Random::lrand48() % std::labs(static_cast<long>(n)));
}

std::string VKUtils::getSystemYMDHMS()
{
    return formatLocalTime("%Y%m%d%H%M%S");
}

std::string VKUtils::getSystemYMD()
{
    return formatLocalTime("%Y%m%d");
}

// Joins the parts with commas, so "pay", "gold" and "3" go out as "pay,gold,3".
void VKUtils::sendUmengEvent(const std::vector<std::string>& parts)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : ",") + parts[i];
    callaction_void(kActionUmengEvent, text);
}

void VKUtils::umengEvent0(const char* name)
{
    umengEvent(name);
}

void VKUtils::umengEvent1(const char* name, const char* value)
{
    umengEvent(name, value);
}

bool VKUtils::fileExists(const std::string& path)
{
    return engine::FileUtils::getInstance().isFileExist(path);
}

// Creates the folder as a side effect, except for an empty sub, which returns the writable root as
// it is. A path built from sub ends in "/", so a file name can be added directly.
std::string VKUtils::getWritableFolderPath(const std::string& sub)
{
    std::string path = engine::FileUtils::getInstance().getWritablePath();
    if (sub.empty())
        return path;
    path += sub;
    if (path.back() != '/')
        path += '/';
    engine::FileUtils::getInstance().createDirectory(path);
    return path;
}

std::string VKUtils::getCachesFolderPath(const std::string& sub)
{
    return getWritableFolderPath(sub);
}

bool VKUtils::deleteFile(const std::string& path)
{
    return engine::FileUtils::getInstance().removeFile(path);
}

bool VKUtils::copyFile(const std::string& fromPath, const std::string& toPath)
{
    return engine::FileUtils::getInstance().copyFile(fromPath, toPath);
}

// Adds to list without clearing it, and the sort at the end covers entries that were there before.
void VKUtils::getFolderFiles(const std::string& folder, std::vector<std::string>& list, const std::string& suffix,
    int order)
{
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // Folders under the writable path are listed directly; others are asked for over the bridge,
    // which gets the folder and suffix joined by "|".
    if (isUnderWritableFolder(folder))
    {
        for (const std::string& name : files.listFiles(folder))
        {
            // Hidden files are skipped. An empty suffix lets every other name through, since
            // endWith accepts it.
            if (name.empty() || name[0] == '.' || !endWith(name, suffix))
                continue;
            if (files.isDirectoryExist(folder + "/" + name))
                continue;
            list.push_back(folder + "/" + name);
        }
    }
    else
    {
        std::vector<std::string> names;
        split(callaction_retstr(kActionGetFolderFiles, folder + "|" + suffix), "|", names);
        // Every name is followed by "|", so the last piece is always empty.
        for (const std::string& name : names)
        {
            if (!name.empty())
                list.push_back(folder + "/" + name);
        }
    }
    // Order 1 sorts upwards and 2 downwards; other values keep the order found. Paths compare as
    // text, so "a10.png" comes before "a2.png".
    if (order == 1)
        std::sort(list.begin(), list.end());
    else if (order == 2)
        std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return b < a; });
}

// The extension must bring its own dot; null means ".png". "img_" with 7 and 3 digits gives
// "img_007.png".
std::string VKUtils::createFileName(const std::string& prefix, int n, int digits, const char* extension)
{
    return prefix + zeroPadded(n, digits) + (extension ? extension : ".png");
}

std::string VKUtils::createFileNameSuffix(const std::string& prefix, int a, int b, int digits)
{
    return prefix + zeroPadded(a, digits) + "-" + zeroPadded(b, digits) + ".png";
}

std::vector<std::string> VKUtils::createFileList(const std::string& prefix, int count, int first, int digits)
{
    std::vector<std::string> list;
    // Numbers past the int range have no name: the list ends at INT_MAX rather than wrapping.
    const long long last = static_cast<long long>(first) + count - 1;
    if (count > 0 && last > INT_MAX)
        vkUtilsLog("createFileList", "list ends at the largest number, first " + std::to_string(first));
    // The counter is wider than int so that it can step past INT_MAX and end the loop. A count of
    // 0 or less puts last below first and gives an empty list.
    for (long long n = first; n <= last && n <= INT_MAX; ++n)
        list.push_back(createFileName(prefix, static_cast<int>(n), digits));
    return list;
}

std::string VKUtils::getFileName(const std::string& path)
{
    return path.substr(nameStart(path));
}

// Keeps the closing "/", so this result followed by getFileName's gives back the whole path.
std::string VKUtils::getFilePath(const std::string& path)
{
    return path.substr(0, nameStart(path));
}

// "img/12.png" gives 12 and "img/a.png" gives 0, as its name does not start with a number. A path
// without a "/" or an extension gives -1.
int VKUtils::getFileNameNo(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = extensionDot(path);
    if (slash == std::string::npos || dot == std::string::npos)
        return -1;
    return readInt(path.substr(slash + 1, dot - slash - 1), 0);
}

// Cuts from the last occurrence of suffix up to the extension, including what lies between:
// "a/btn_on2.png" with "_on" gives "a/btn.png". A path without an extension, or with the suffix
// only in a folder's name, comes back unchanged.
std::string VKUtils::removeFileSuffix(const std::string& path, const std::string& suffix)
{
    const size_t dot = extensionDot(path);
    const size_t found = suffix.empty() ? std::string::npos : path.rfind(suffix);
    if (dot == std::string::npos || found == std::string::npos || found < nameStart(path))
        return path;
    // When the match lies inside the extension, the cut runs to the end of the path instead.
    const size_t end = dot < found ? path.size() : dot;
    return path.substr(0, found) + path.substr(end);
}

std::string VKUtils::addFileSuffix(const std::string& path, const std::string& suffix, const std::string& extra)
{
    // Removing the old suffix first makes repeated calls replace it: "btn_on1.png" with "_on" and
    // "2" becomes "btn_on2.png".
    std::string result = removeFileSuffix(path, suffix);
    const size_t dot = extensionDot(result);
    result.insert(dot == std::string::npos ? result.size() : dot, suffix + extra);
    return result;
}

std::string VKUtils::addFileSuffix(const std::string& path, const std::string& suffix, int n)
{
    return addFileSuffix(path, suffix, std::to_string(n));
}

bool VKUtils::replace(std::string& text, const std::string& from, const std::string& to)
{
    // An empty from would match at position 0 every time, so it counts as not found.
    const size_t found = from.empty() ? std::string::npos : text.find(from);
    if (found == std::string::npos)
        return false;
    text.replace(found, from.size(), to);
    return true;
}

std::string VKUtils::replace(const std::string& text, const std::string& from, const std::string& to)
{
    std::string copy = text;
    replace(copy, from, to);
    return copy;
}

void VKUtils::replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    // Starting over is possible only when to does not hold from; replacing "a" with "aa" would
    // find a new match on every round.
    if (to.find(from) == std::string::npos)
    {
        // Replacing may join pieces into a new occurrence ("aaa" with "aa" -> "a" gives "a"), so start over.
        // Such joins can also go on for ever ("aab" with "ab" -> "bbaa" grows without end): past a bound on
        // the rounds and the growth the text goes back as it was.
        const std::string original = text;
        // The allowance grows with the text: 100 characters may grow to 100 * 64 + 65536 = 71936.
        const size_t maxLength = original.size() * 64 + 65536;
        const size_t maxRounds = original.size() * 64 + 65536;
        for (size_t rounds = 0; replace(text, from, to); ++rounds)
        {
            if (rounds >= maxRounds || text.size() > maxLength)
            {
                ENGINE_LOG("VKUtils::replaceAll: replacing \"%s\" keeps making new ones; text left unchanged",
                           from.c_str());
                text = original;
                return;
            }
        }
        return;
    }
    // to holds from: one pass, so that the replacement ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string VKUtils::replaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string copy = text;
    replaceAll(copy, from, to);
    return copy;
}

void VKUtils::stringAddInt(std::string& text, int n, int digits)
{
    text += zeroPadded(n, digits);
}

std::string VKUtils::stringAddInt(const std::string& text, int n, int digits)
{
    return text + zeroPadded(n, digits);
}

// Adds to list without clearing it and keeps empty pieces: "a||b" gives "a", "" and "b", and an
// empty text gives one empty piece.
void VKUtils::split(const std::string& text, const std::string& separator, std::vector<std::string>& list)
{
    // An empty separator matches everywhere without moving begin forward, so the whole text
    // becomes one piece.
    if (separator.empty())
    {
        list.push_back(text);
        return;
    }
    size_t begin = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, begin))
    {
        list.push_back(text.substr(begin, at - begin));
        begin = at + separator.size();
    }
    list.push_back(text.substr(begin));
}

bool VKUtils::startWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A null on either side gives false, even when both are null.
bool VKUtils::startWith(const char* text, const char* prefix)
{
    return text && prefix && startWith(std::string(text), std::string(prefix));
}

bool VKUtils::endWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool VKUtils::endWith(const char* text, const char* suffix)
{
    return text && suffix && endWith(std::string(text), std::string(suffix));
}

bool VKUtils::equals(const std::string& a, const std::string& b)
{
    return a == b;
}

bool VKUtils::equals(const char* a, const char* b)
{
    // Two nulls are equal and a null differs from any text; strcmp must not be given a null.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

void VKUtils::parsePositionCString(const char* text, float& x, float& y)
{
    if (text)
        parsePositionString(std::string(text), x, y);
}

// Drops the first and last characters without looking at them: "{12,34.5}" gives x = 12 and y =
// 34.5. Without a comma, x and y keep their values.
void VKUtils::parsePositionString(const std::string& text, float& x, float& y)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return;
    x = readFloat(text.substr(1, comma - 1));
    const std::string rest = text.substr(comma + 1);
    // The test for an empty rest keeps size() - 1 from wrapping round.
    y = readFloat(rest.substr(0, rest.empty() ? 0 : rest.size() - 1));
}

// Expects "r|g|b". Fewer than three pieces give black, further ones are ignored and a piece
// without a number counts as 0. Through the cast 300 becomes 44 and -1 becomes 255.
engine::Color3B VKUtils::parseColorString(const std::string& text)
{
    std::vector<std::string> parts;
    split(text, "|", parts);
    if (parts.size() < 3)
        return engine::Color3B::BLACK;
    // The cast to 8 bits takes each value modulo 256.
    return engine::Color3B(static_cast<uint8_t>(readInt(parts[0], 0)), static_cast<uint8_t>(readInt(parts[1], 0)),
        static_cast<uint8_t>(readInt(parts[2], 0)));
}
