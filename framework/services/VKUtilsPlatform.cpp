/*
 * Turns typed calls into an action code plus one text message for the platform side, and turns the
 * text answers back into flags, numbers and sizes. Nearly everything passes through send, ask or
 * callaction_void_callback, and the separator and field order of each message are part of the
 * contract with the receiver. Design coordinates are converted to screen pixels before they are
 * sent, and sizes that come back are converted the other way. The state from vkUtilsState holds
 * what must last between calls: the ads switch, the interstitial counter and cached device
 * answers.
 */
#include "framework/services/VKUtils.h"

#include "framework/services/VKProductSettings.h"
#include "framework/services/VKUtilsState.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace
{

// Building a std::string from a null pointer is undefined, so C string arguments pass through here
// and null becomes empty.
std::string text(const char* value)
{
    return value ? value : "";
}

const char* flag(bool value)
{
    return value ? "1" : "0";
}

// Empty parts keep their separator, so the later fields hold their positions: "a", "" and "b" with
// "|" give "a||b".
std::string join(std::initializer_list<std::string> parts, const char* separator)
{
    std::string joined;
    bool isFirst = true;
    for (const std::string& part : parts)
    {
        if (!isFirst)
            joined += separator;
        joined += part;
        isFirst = false;
    }
    return joined;
}

// printf into a text of any length.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    // The first pass only measures. The buffer needs one more byte for the terminating zero that
    // the second pass writes, and the final resize drops it again. A negative length, which means
    // a formatting error, gives an empty text.
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0)
        return std::string();
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, args...);
    out.resize(static_cast<size_t>(length));
    return out;
}

void send(int code, const std::string& message)
{
    VKUtils::callaction_void(code, message);
}

std::string ask(int code, const std::string& message = std::string())
{
    return VKUtils::callaction_retstr(code, message);
}

// Only an exact match counts, so an empty or unexpected answer reads as false. The expected word
// differs between actions, "Y" for some and "1" for others.
bool askFlag(int code, const char* yes)
{
    return ask(code) == yes;
}

// The platform side's contract: alignment 1 cancels the viewport origin, 2 doubles it.
int designToScreen(float value, float scale, float origin, int alignment)
{
    // With value 100, scale 2 and origin 30, alignment 1 gives 200, alignment 2 gives 260 and any
    // other gives 230. The cast drops the fraction towards zero.
    float screen = origin + scale * value;
    if (alignment == 2)
        screen += origin;
    else if (alignment == 1)
        screen -= origin;
    return static_cast<int>(screen);
}

// A null title leaves out the separator as well, while an empty title still sends "|message".
std::string sayOrTitle(const char* title, const char* message)
{
    return title ? text(title) + "|" + text(message) : text(message);
}

} // namespace

void VKUtils::openURL(const char* url, bool withFlag)
{
    // The suffix is added only when the flag is set; otherwise the message is the bare address.
    send(kActionOpenURL, text(url) + (withFlag ? "|||1" : ""));
}

void VKUtils::sendEMail(const char* to, const char* subject, const char* body, const char* attachment)
{
    send(kActionSendEMail, join({text(to), text(subject), text(body), text(attachment)}, "|"));
}

void VKUtils::facebookUploadPhoto(const char* file, const char* message, const char* appId)
{
    // The app id goes first in the message although it is the last parameter.
    send(kActionSharePhoto, join({text(appId), text(file), text(message)}, "|"));
}

void VKUtils::sharePhoto(const char* file, const char* message, const char* appId)
{
    facebookUploadPhoto(file, message, appId);
}

void VKUtils::richSharePhoto(const char* file, const char* message)
{
    facebookUploadPhoto(file, message, VKProductSettings::kSharingAppId);
}

void VKUtils::showMessageYesNo(const char* title, const char* message, int tag, ActionCallback callback)
{
    callaction_void_callback(kActionShowMessageYesNo, tag, sayOrTitle(title, message), std::move(callback));
}

void VKUtils::showMessageYesNo(const char* message, int tag, ActionCallback callback)
{
    showMessageYesNo(nullptr, message, tag, std::move(callback));
}

void VKUtils::showMessage(const char* title, const char* message)
{
    callaction_void_callback(kActionShowMessage, 0, sayOrTitle(title, message), ActionCallback());
}

void VKUtils::showMessage(const char* message)
{
    showMessage(nullptr, message);
}

void VKUtils::showMessage3Button(const char* title, const char* message, const char* button1, const char* button2,
    const char* button3, int tag, ActionCallback callback)
{
    // A null button1 still takes an empty field, whereas a null button2 or button3 adds no field
    // at all.
    std::string out = join({text(title), text(message), text(button1)}, "|");
    if (button2)
        out += "|" + text(button2);
    if (button3)
        out += "|" + text(button3);
    callaction_void_callback(kActionShowMessage3Button, tag, out, std::move(callback));
}

void VKUtils::showAwardDialog(const char* a, const char* b)
{
    send(kActionShowAwardDialog, join({text(a), text(b)}, "|"));
}

void VKUtils::showForParentDialog(const char* appId, const char* link)
{
    send(kActionShowForParentDialog, join({text(appId), text(link)}, "|"));
}

void VKUtils::showVerificationDialog(int n)
{
    send(kActionShowVerificationDialog, format("%d", n));
}

std::string VKUtils::getLocalizedString(const char* key)
{
    return ask(kActionGetLocalizedString, text(key));
}

void VKUtils::showAds(const char* adId, char type, float x, float y, float w, float h, int alignment,
    const engine::Vec2& offset)
{
    VKUtilsState& state = vkUtilsState();
    // Recorded in design units and before the disabled test, so getAdsLastPosY reports the last
    // requested position even when nothing was shown.
    state.adsLastPosY = static_cast<int>(y);
    if (state.adsDisabled)
        return;
    // Negative positions, and below them sizes of zero or less, are passed on unscaled, so x = -1
    // arrives as -1 whatever the screen scale is.
    const int screenX = x >= 0.0f ? design2RuntimeX(x, alignment) : static_cast<int>(x);
    const int screenY = y >= 0.0f ? design2RuntimeY(y, alignment) : static_cast<int>(y);
    const int screenW = w > 0.0f ? design2RuntimeW(w) : static_cast<int>(w);
    const int screenH = h > 0.0f ? design2RuntimeH(h) : static_cast<int>(h);
    // The offset is a distance, not a point, so it is scaled without the viewport origin.
    send(kActionShowAds, format("%c,%d,%d,%d,%d,%s,%d,%d", type, screenX, screenY, screenW, screenH, text(adId).c_str(),
        design2RuntimeW(offset.x), design2RuntimeH(offset.y)));
}

void VKUtils::hideAds()
{
    send(kActionHideAds, "");
}

int VKUtils::getAdsLastPosY()
{
    return vkUtilsState().adsLastPosY;
}

bool VKUtils::isAdsVisible()
{
    return askFlag(kActionIsAdsVisible, "Y");
}

bool VKUtils::isAdsReallyVisible()
{
    return askFlag(kActionIsAdsReallyVisible, "Y");
}

engine::Size VKUtils::getAdsSize(char type)
{
    const std::string answer = ask(kActionGetAdsSize, std::string(1, type));
    // "{w,h}": one wrapping character on each side.
    const size_t comma = answer.find(',');
    // The shortest readable answer is "{1,2}". The comma needs at least one character between it
    // and the wrapper on each side, and the length test comes first so that size() - 3 can't wrap
    // below zero.
    if (answer.size() < 5 || comma == std::string::npos || comma < 2 || comma > answer.size() - 3)
    {
        vkUtilsLog(__func__, "unreadable ads size: \"" + answer + "\"");
        return engine::Size::ZERO;
    }
    // For "{320,50}" the comma is at 4, so the width is the 3 characters from 1 and the height the
    // 2 characters from 5. Text that is not a number reads as 0.
    const float width = std::strtof(answer.substr(1, comma - 1).c_str(), nullptr);
    const float height = std::strtof(answer.substr(comma + 1, answer.size() - comma - 2).c_str(), nullptr);
    return engine::Size(runtime2DesignW(width), runtime2DesignH(height));
}

// Only sets the switch that later requests look at; nothing is sent to the platform, so hiding a
// banner takes a separate hideAds.
void VKUtils::setAdsDisabled(bool disabled)
{
    vkUtilsState().adsDisabled = disabled;
}

bool VKUtils::isAdsDisabled()
{
    return vkUtilsState().adsDisabled;
}

void VKUtils::showChartboost(int location)
{
    if (!isAdsDisabled())
        send(kActionShowChartboost, format("%d", location));
}

// Shows on every everyN-th request: with 3, two calls only count and the third shows. Either force
// flag shows at once, and showing restarts the count. The counter is shared by the startup, resume
// and play button calls, and it restarts even when the ads switch then stops the request.
void VKUtils::showChartboost(int everyN, bool force, bool force2, int location)
{
    VKUtilsState& state = vkUtilsState();
    ++state.chartboostRequestCount;
    if (!force && !force2 && state.chartboostRequestCount < everyN)
        return;
    state.chartboostRequestCount = 0;
    showChartboost(location);
}

void VKUtils::showChartboostOnAppStartup(bool skip, bool force, bool force2, int everyN)
{
    // Leaving here keeps the skipped start out of the interstitial count.
    if (skip || isFirstRunAfterInstall())
        return;
    showChartboost(everyN, force, force2, 1);
}

void VKUtils::showChartboostOnAppResume(bool force, bool force2, int everyN)
{
    showChartboost(everyN, force, force2, 2);
}

void VKUtils::showChartboostOnPlayButton(bool, bool force, bool force2, int everyN)
{
    // A refused click changes neither the count nor the first-play mark.
    if (!canClick("playClick", 3000))
        return;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // The mark is tested before it is cleared below, so the first accepted press shows nothing and
    // isn't counted; later presses go through the counter. Clearing it first would let that first
    // press through.
    if (!store.getBoolForKey("isFirstPlay", true))
        showChartboost(everyN, force, force2, 1);
    if (store.getBoolForKey("isFirstPlay", true))
    {
        store.setBoolForKey("isFirstPlay", false);
        store.flush();
    }
}

bool VKUtils::isInterstitialReady()
{
    // With ads disabled the platform isn't asked at all.
    return !isAdsDisabled() && askFlag(kActionIsInterstitialReady, "1");
}

void VKUtils::prepareAdsFullScreen(const char* message)
{
    if (!isAdsDisabled())
        send(kActionPrepareAdsFullScreen, text(message));
}

void VKUtils::showAdsFullScreen()
{
    if (!isAdsDisabled())
        send(kActionShowAdsFullScreen, "");
}

void VKUtils::setChartboostParentControlEnabled()
{
    send(kActionSetChartboostParentControlEnabled, "");
}

void VKUtils::showZentorCrossInterstitial()
{
    vkUtilsLog(__func__, "VKUtils::showZentorCrossInterstitial Play Ads");
    send(kActionShowZentorCrossInterstitial, "");
}

void VKUtils::showFeedList(float x, float y, float w, float h)
{
    // The values go out as given, with two decimals and no conversion from design to screen units.
    send(kActionShowFeedList, format("%.2f|||%.2f|||%.2f|||%.2f", x, y, w, h));
}

void VKUtils::hideFeedList()
{
    send(kActionHideFeedList, "");
}

void VKUtils::showOfferwall()
{
    send(kActionShowOfferwall, "");
}

bool VKUtils::isOfferwallReady()
{
    return askFlag(kActionIsOfferwallReady, "1");
}

void VKUtils::checkOfferwallRewardOnStartup()
{
    send(kActionCheckOfferwallRewardOnStartup, "");
}

void VKUtils::showMoreGameButton(int x, int y, int w, int h, const char* appId, const char* moreLink, int alignment,
    char type)
{
    // Negative positions pass through as in showAds, but width and height are scaled whatever
    // their sign.
    const int screenX = x >= 0 ? design2RuntimeX(static_cast<float>(x), alignment) : x;
    const int screenY = y >= 0 ? design2RuntimeY(static_cast<float>(y), alignment) : y;
    send(kActionShowMoreGameButton, format("%d,%d,%d,%d,%c", screenX, screenY, design2RuntimeW(static_cast<float>(w)),
                 design2RuntimeH(static_cast<float>(h)), type)
            + "," + text(appId) + "," + text(moreLink));
}

// Sends the same action as showMoreGameButton with a shorter message: size and two alignments in
// place of a position. Alignments other than 1 or 2 are logged and nothing is sent.
void VKUtils::showMoreGameButtonNew(int w, int h, int hAlign, int vAlign)
{
    const auto isAlignment = [](int alignment) { return alignment == 1 || alignment == 2; };
    if (!isAlignment(hAlign) || !isAlignment(vAlign))
    {
        vkUtilsLog(__func__, "Wrong Alignment Parameter for showMoreGameButtonNew.");
        return;
    }
    send(kActionShowMoreGameButton,
        format("%d,%d,%d,%d", design2RuntimeW(static_cast<float>(w)), design2RuntimeH(static_cast<float>(h)), hAlign,
            vAlign));
}

void VKUtils::hideMoreGameButton()
{
    send(kActionHideMoreGameButton, "");
}

void VKUtils::updateMoreGameData(const char* data, bool withFlag, const char* appId)
{
    // This only warns on screen; the data is sent in either case.
    if (appId == nullptr || *appId == '\0' || equals(appId, "debug_appid"))
        showMessage("ERROR", "please set APPID");
    send(kActionUpdateMoreGameData, join({text(data), flag(withFlag), text(appId)}, ","));
}

void VKUtils::setMoreGameFolder(const char* folder)
{
    send(kActionSetMoreGameFolder, text(folder));
}

void VKUtils::showMoreGameDialog(const char* appId, const char* moreLink)
{
    send(kActionShowMoreGameDialog, join({text(appId), text(moreLink)}, ","));
}

bool VKUtils::isMoreGameEnabled()
{
    // Anything but "0" means enabled, so an empty answer counts as yes, the reverse of askFlag.
    return ask(kActionIsMoreGameEnabled) != "0";
}

void VKUtils::setMoreGameDialogClickCallbackEnabled(bool enabled)
{
    send(kActionSetMoreGameDialogClickCallbackEnabled, flag(enabled));
}

void VKUtils::setMoreGameEventCallbackEnabled()
{
    send(kActionSetMoreGameEventCallbackEnabled, "");
}

// Both rating calls share one message layout and differ only in the action code.
void VKUtils::callRating(bool prompt, const char* a, const char* b, const char* link, bool withFlag)
{
    send(prompt ? kActionPromptForRating : kActionCheckRating,
        join({text(a), text(b), text(link), flag(withFlag)}, ","));
}

void VKUtils::checkRatingOnStartup(const char* a, const char* b, const char* link, bool withFlag)
{
    callRating(false, a, b, link, withFlag);
}

void VKUtils::promptForRating(const char* a, const char* b, const char* link, bool withFlag)
{
    callRating(true, a, b, link, withFlag);
    umengEvent0("initiativeRate");
}

void VKUtils::setRateClickCallbackEnabled(bool enabled)
{
    send(kActionSetRateClickCallbackEnabled, flag(enabled));
}

void VKUtils::firstTimeRating(const char* a, const char* b, const char* c)
{
    const std::string channel = getZentorChannel();
    // These two channels get their own action with three fields. The others fall back to the
    // ordinary check, where c takes the link's place and a fourth field "0" follows.
    if (channel == "GOOGLE_PLAY" || channel == "CAFE_BAZAAR")
        send(kActionFirstTimeRating, join({text(a), text(b), text(c)}, ","));
    else
        callRating(false, a, b, c, false);
}

void VKUtils::showARCamera(int tag, const char* a, bool f1, bool f2, bool f3, bool f4, ActionCallback callback,
    bool f5, const char* extra)
{
    // f5 is sent right after f4 and before extra, although the callback stands between them in the
    // parameter list.
    callaction_void_callback(kActionShowCamera, tag,
        join({text(a), flag(f1), flag(f2), flag(f3), flag(f4), flag(f5), text(extra)}, "|"), std::move(callback));
}

// Goes through the camera action: the word in the extra field, "OPEN_ALBUM,1" with the flag set,
// is what selects the album. The message copies the text before the local string ends.
void VKUtils::selectPhotoFromDeviceAlbum(int tag, ActionCallback callback, bool withFlag)
{
    const std::string extra = std::string("OPEN_ALBUM,") + flag(withFlag);
    showARCamera(tag, "", false, false, false, false, std::move(callback), false, extra.c_str());
}

void VKUtils::selectPhotoFromDeviceCamera(int tag, ActionCallback callback, bool withFlag)
{
    const std::string extra = std::string("OPEN_CAMERA,") + flag(withFlag);
    showARCamera(tag, "", false, false, false, false, std::move(callback), false, extra.c_str());
}

void VKUtils::talkingStartRecord(float a, float b, float c, bool withFlag, float d, int tag, ActionCallback callback)
{
    callaction_void_callback(kActionTalkingStartRecord, tag, format("%f,%f,%f,%c,%f", a, b, c, withFlag ? '1' : '0', d),
        std::move(callback));
}

void VKUtils::talkingStopRecord()
{
    send(kActionTalkingStopRecord, "");
}

void VKUtils::talkingStartPlayLast(float x, int tag, ActionCallback callback)
{
    callaction_void_callback(kActionTalkingStartPlayLast, tag, format("%f", x), std::move(callback));
}

void VKUtils::talkingStopPlaying(bool withFlag)
{
    send(kActionTalkingStopPlaying, flag(withFlag));
}

void VKUtils::playVideo(const char* path, ActionCallback callback, const char* extra, const engine::Rect& rect1,
    const engine::Rect& rect2)
{
    // Alignment 1 cancels the viewport origin, so the corner is relative to the viewport: at scale
    // 2, a rectangle at (10, 20) of 100 by 50 becomes "20,40,200,100".
    const auto screenRect = [](const engine::Rect& rect) {
        return format("%d,%d,%d,%d", design2RuntimeX(rect.origin.x, 1), design2RuntimeY(rect.origin.y, 1),
            design2RuntimeW(rect.size.width), design2RuntimeH(rect.size.height));
    };
    callaction_void_callback(kActionPlayVideo, 0,
        join({text(path), text(extra), screenRect(rect1), screenRect(rect2)}, "|"), std::move(callback));
}

bool VKUtils::backPressed()
{
    // Only the first character of the answer decides; whatever follows the "1" is ignored.
    return startWith(ask(kActionBackPressed), "1");
}

std::string VKUtils::getDeviceType()
{
    VKUtilsState& state = vkUtilsState();
    // A separate flag marks the answer as known, so even an empty one is kept and the platform is
    // asked once.
    if (!state.hasDeviceType)
    {
        state.deviceType = ask(kActionGetDeviceType);
        state.hasDeviceType = true;
    }
    return state.deviceType;
}

std::string VKUtils::getTemporaryFolderPath()
{
    return ask(kActionGetTemporaryFolderPath);
}

void VKUtils::clearAllLocalNotifications()
{
    send(kActionClearAllLocalNotifications, "");
}

void VKUtils::addLocalNotification(const char* message, float seconds, bool withFlag, const char* extra)
{
    send(kActionAddLocalNotification, join({text(message), format("%f", seconds), flag(withFlag), text(extra)}, "|"));
}

bool VKUtils::isNetworkAvailable()
{
    return askFlag(kActionIsNetworkAvailable, "Y");
}

std::string VKUtils::getPlatformStoreName()
{
    // Here an empty text means not yet known, so an empty answer is asked for again on the next
    // call. getZentorChannel works in the same way.
    std::string& cached = vkUtilsState().storeName;
    if (cached.empty())
        cached = ask(kActionGetPlatformStoreName);
    return cached;
}

std::string VKUtils::getZentorChannel()
{
    std::string& cached = vkUtilsState().channelName;
    if (cached.empty())
        cached = ask(kActionGetZentorChannel);
    return cached;
}

int64_t VKUtils::getSystemUptime()
{
    // An empty or non-numeric answer gives 0.
    return std::strtoll(ask(kActionGetSystemUptime).c_str(), nullptr, 10);
}

bool VKUtils::isWifiNetworkAvailable()
{
    return askFlag(kActionIsWifiNetworkAvailable, "Y");
}

std::string VKUtils::getDeviceOSFullname()
{
    return ask(kActionGetDeviceOSFullname);
}

std::string VKUtils::getVorpexBIStyleDeviceType()
{
    return ask(kActionGetVorpexBIStyleDeviceType);
}

void VKUtils::playVibrateEffect()
{
    send(kActionPlayVibrateEffect, "");
}

void VKUtils::playUIImpactFeedback(int n)
{
    send(kActionPlayUIImpactFeedback, format("%d", n));
}

void VKUtils::setZentorNativeAndroidVersion(int n)
{
    // The mark is stored only when the platform confirms with "Y". isUseNewAndroidAdRule reads it
    // from the store, so it needs no platform call.
    if (ask(kActionSetZentorNativeAndroidVersion, format("%d", n)) != "Y")
        return;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("IsNewZentorAndroidNativeVersion", 1);
    store.flush();
}

bool VKUtils::isUseNewAndroidAdRule()
{
    return engine::KeyValueStore::getInstance().getIntegerForKey("IsNewZentorAndroidNativeVersion", 0) == 1;
}

bool VKUtils::isIPhone5()
{
    return getDeviceType() == "iPhone5";
}

bool VKUtils::isSmallScreen()
{
    return startWith(getDeviceType(), std::string("iPhone"));
}

bool VKUtils::isLowPerformanceDevice()
{
    int& decision = vkUtilsState().lowPerformance;
    // Negative means undecided; afterwards the stored 0 or 1 is returned. The type "iPhone" must
    // match exactly, so "iPhone5" is not low, while every type starting with "Android" is.
    if (decision < 0)
    {
        const std::string type = getDeviceType();
        decision = type == "iPhone" || startWith(type, std::string("Android")) ? 1 : 0;
    }
    return decision == 1;
}

bool VKUtils::isIosLowPerformanceDevice()
{
    const std::string type = getDeviceType();
    return type == "iPad1" || type == "iPhone";
}

// Each of these checks widens the one before it by one model, so a change to
// isIosLowPerformanceDevice reaches all of them.
bool VKUtils::isIosLowPerformanceDeviceIPad2()
{
    return isIosLowPerformanceDevice() || getDeviceType() == "iPad2";
}

bool VKUtils::isIosLowPerformanceDeviceIPad2Mini1()
{
    return isIosLowPerformanceDeviceIPad2() || getDeviceType() == "iPadMini1";
}

// The whole list gets a single yes or no, not one answer per permission.
bool VKUtils::hasAndroidPermission(const std::vector<int>& permissions)
{
    return ask(kActionHasAndroidPermission, permission2Str(permissions)) == "Y";
}

bool VKUtils::hasAndroidPermission(int permission)
{
    return hasAndroidPermission(std::vector<int>{permission});
}

void VKUtils::requestAndroidPermission(const std::vector<int>& permissions)
{
    // Stored before the send, so code that runs during it already sees the new list. Each request
    // replaces the list of the one before.
    vkUtilsState().requestedPermissions = permissions;
    const std::string list = permission2Str(permissions);
    send(kActionRequestAndroidPermission, list);
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "VKUtils Request Android Permission : %s.", list.c_str());
}

void VKUtils::requestAndroidPermission(int permission)
{
    requestAndroidPermission(std::vector<int>{permission});
}

// The inverse of str2Permission: 3 and 7 become "3,7", and an empty list becomes an empty text.
std::string VKUtils::permission2Str(const std::vector<int>& permissions)
{
    std::string out;
    for (size_t i = 0; i < permissions.size(); ++i)
        out += (i == 0 ? "" : ",") + std::to_string(permissions[i]);
    return out;
}

std::vector<int> VKUtils::str2Permission(const std::string& message)
{
    std::vector<std::string> pieces;
    split(message, ",", pieces);
    std::vector<int> permissions;
    for (const std::string& piece : pieces)
    {
        if (!piece.empty())
        {
            const long value = std::strtol(piece.c_str(), nullptr, 10);
            // A long can be wider than an int, so values out of range are held at the nearest
            // limit instead of being cut to unrelated numbers.
            permissions.push_back(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
        }
    }
    return permissions;
}

void VKUtils::openVelliStory(const char* url)
{
    // Only null selects the default link; an empty address is passed on as it is.
    openURL(url ? url : VKProductSettings::kStoryAlbumLink, false);
}

int VKUtils::design2RuntimeX(float x, int alignment)
{
    const engine::Director* director = engine::Director::getInstance();
    return designToScreen(x, director->getScaleX(), director->getViewportRect().origin.x, alignment);
}

int VKUtils::design2RuntimeY(float y, int alignment)
{
    const engine::Director* director = engine::Director::getInstance();
    return designToScreen(y, director->getScaleY(), director->getViewportRect().origin.y, alignment);
}

// Lengths take the scale but not the viewport origin, and the fraction is dropped. Converting back
// with runtime2DesignW is therefore not exact: 33 at scale 1.5 gives 49, which returns as about
// 32.67.
int VKUtils::design2RuntimeW(float w)
{
    return static_cast<int>(w * engine::Director::getInstance()->getScaleX());
}

int VKUtils::design2RuntimeH(float h)
{
    return static_cast<int>(h * engine::Director::getInstance()->getScaleY());
}

float VKUtils::runtime2DesignW(float w)
{
    return w / engine::Director::getInstance()->getScaleX();
}

float VKUtils::runtime2DesignH(float h)
{
    return h / engine::Director::getInstance()->getScaleY();
}
