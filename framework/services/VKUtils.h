#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace engine
{
struct BezierConfig;
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class RenderTexture;
class Texture2D;
class Scene;
}

// The framework's static services: the bridge to the platform side, the sound manager with the stored mute
// settings, click debouncing, time, random numbers, analytics, file, text and geometry helpers, and one
// operation per platform action. No instances; the class-wide state lives for the whole run.
// Everything runs on the engine's main thread.
//
// Platform texts: nullable text arguments are const char*, and a null one is sent as "". Booleans travel as
// "1" or "0". Free texts are joined with "," or "|" as each operation says, without escaping.
// Log lines go to the engine log at debug priority with the tag "VKUtils".
class VKUtils
{
public:
    // (result, message) of the platform side's answer to a callback request.
    using ActionCallback = std::function<void(int result, const std::string& message)>;
    using DelayedFunction = std::function<void(float elapsedSeconds)>;
    using FadeDone = std::function<void()>;

    VKUtils() = delete;

    // ---------------------------------------------------------------- Platform bridge

    // The action codes sent to the platform side, named after the operation that sends them (or what it is
    // for); the numbers are the platform side's contract.
    enum ActionCode : int
    {
        kActionOpenURL = 1,
        kActionSendEMail = 2,
        kActionShowMessageYesNo = 3,
        kActionAlbumFolder = 5, // saveLastScreenShotToSystemAlbum: the album folder for a name
        kActionShowMessage = 7,
        kActionSharePhoto = 8, // facebookUploadPhoto, sharePhoto, richSharePhoto
        kActionShowAds = 12,
        kActionHideAds = 13,
        kActionHomeShown = 14, // sent by the splash once the home scene is shown
        kActionQuit = 16, // the back or menu key asks to leave the game
        kActionAlbumSaved = 17, // saveLastScreenShotToSystemAlbum: a picture was saved
        kActionAppVersion = 18, // text query for the app's version
        kActionShowMoreGameButton = 19, // showMoreGameButton, showMoreGameButtonNew
        kActionHideMoreGameButton = 20,
        kActionUpdateMoreGameData = 21,
        kActionCheckRating = 22, // checkRatingOnStartup, callRating without prompt
        kActionPromptForRating = 23, // promptForRating, callRating with prompt
        kActionSetMoreGameFolder = 24,
        kActionShowMoreGameDialog = 25,
        kActionShowMessage3Button = 27,
        kActionGetFolderFiles = 28,
        kActionShowAwardDialog = 29,
        kActionShowCamera = 30, // showARCamera, selectPhotoFromDeviceAlbum, selectPhotoFromDeviceCamera
        kActionShowChartboost = 31,
        kActionBackPressed = 32,
        kActionGetDeviceType = 33,
        kActionAlbumDone = 34, // saveLastScreenShotToSystemAlbum: saving has finished
        kActionIsAdsVisible = 36,
        kActionGetTemporaryFolderPath = 40,
        kActionPrepareAdsFullScreen = 41,
        kActionShowAdsFullScreen = 42,
        kActionUmengEvent = 43,
        kActionTalkingStartRecord = 45,
        kActionTalkingStopRecord = 46,
        kActionTalkingStartPlayLast = 47,
        kActionTalkingStopPlaying = 48,
        kActionClearAllLocalNotifications = 49,
        kActionAddLocalNotification = 50,
        kActionIsAdsReallyVisible = 57,
        kActionShowForParentDialog = 63,
        kActionIsNetworkAvailable = 64,
        kActionGetPlatformStoreName = 78,
        kActionIsMoreGameEnabled = 79,
        kActionGetSystemUptime = 80,
        kActionSetMoreGameDialogClickCallbackEnabled = 83,
        kActionSetRateClickCallbackEnabled = 86,
        kActionSetMoreGameEventCallbackEnabled = 89,
        kActionPlayVideo = 90,
        kActionShowOfferwall = 92,
        kActionIsOfferwallReady = 93,
        kActionCheckOfferwallRewardOnStartup = 96,
        kActionSetChartboostParentControlEnabled = 97,
        kActionGetAdsSize = 102,
        kActionIsWifiNetworkAvailable = 104,
        kActionGetDeviceOSFullname = 106,
        kActionGetVorpexBIStyleDeviceType = 107,
        kActionShowVerificationDialog = 108,
        kActionGetLocalizedString = 114,
        kActionPlayVibrateEffect = 117,
        kActionIsInterstitialReady = 118,
        kActionFirstTimeRating = 124,
        kActionGetZentorChannel = 126,
        kActionPlayUIImpactFeedback = 133,
        kActionShowZentorCrossInterstitial = 135,
        kActionSetZentorNativeAndroidVersion = 136,
        kActionShowFeedList = 139,
        kActionHideFeedList = 140,
        kActionHasAndroidPermission = 6000,
        kActionRequestAndroidPermission = 6001,
        kActionChannelButton = 7000, // a home-scene toolbar button of one channel
    };


    // Sends an action; nothing happens when the platform side has no such method.
    static void callaction_void(int code, const std::string& text);
    // Makes callback the one pending callback (the old one is dropped uncalled), remembers code as the last
    // callback request, then sends the action. The callback stays pending when the method is missing, after
    // it has been called, and until the next request or clearActionCallback.
    static void callaction_void_callback(int code, int tag, const std::string& text, ActionCallback callback);
    // The platform side's answer; "" when the method is missing or answers null.
    static std::string callaction_retstr(int code, const std::string& text);
    static void clearActionCallback();
    // 0 before the first callback request.
    static int getLastActionCallbackType();

    // The native callback entry: the platform side's (result, message, action); a null message reads as "".
    // Result 15 frees unused textures; action 56 ("name,value") dispatches the custom event name at once with
    // the value text as an engine::Value* payload; the actions the bridge handles act at once and post their
    // notifications 0.1 s later; any other answer goes, on the next tick and in arrival order, to the callback
    // pending at that moment (answers arriving while none is pending are dropped).
    static void nativeCallback(int result, const char* message, int action);

    // Once per run, at launch: makes the shared timer, installs nativeCallback as the platform side's
    // receiver and updates the install-run settings. A second call does nothing.
    static void start();
    // Stored bool "isFirstRunAfterInstall2", default true; false after start() on every launch.
    static bool isInstallRun();
    // Stored bool "isFirstRunAfterInstall", default true: true only during the first launch after install.
    static bool isFirstRunAfterInstall();

    // Runs fn once, delay seconds from now, on the engine's scheduler; calls never replace each other.
    static void delayExecute(float delaySeconds, DelayedFunction fn);

    // ---------------------------------------------------------------- Sound manager
    // The music track is started and set with the bypass flag, so the effects' mute (the master volume)
    // does not silence it; pauseGameSound does.

    // Stored ints "isBGMusicMute" / "isEffectMute" (default 0), read on first use.
    static bool getIsBGMusicMute();
    static bool getIsEffectMute();
    // Stores (with flush) a changed value; while music plays its volume goes to 0 or back to the remembered
    // music volume, without pausing.
    static void setIsBGMusicMute(bool mute);
    // Stores (with flush) a changed value and sets the master volume to 0 or 1 for every sound but the music.
    static void setIsEffectMute(bool mute);

    // Starts path looping (at volume 0 while music is muted) and answers its audio id, -1 when it can't be
    // played. The same path while its track is still known to the audio engine keeps that track and its
    // volume.
    static int playBackgroundMusic(const std::string& path, float volume = 1.0f);
    static void stopBackgroundMusic();
    // Remembered always; applied to the track unless music is muted.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // -1 when there is no track.
    static int getBackgroundMusicId();

    // Around ads: master volume 0 for every sound, music included; nothing is paused.
    static void pauseGameSound();
    // Music back to its volume unless music is muted, then master volume 1 for every sound but the music
    // unless effects are muted.
    static void resumeGameSound();
    // Background and foreground: pauses every sound that is playing (also those started on the audio engine
    // directly), and resumes exactly those, so a sound the game paused itself stays paused.
    static void pauseSound3x();
    static void resumeSound();

    // Registers path under key and preloads it when the file exists; otherwise logs
    // "WARNING addEffect: Not found sound file: %s" and registers nothing. A key may be registered twice;
    // lookups take the first.
    static void addEffect(const std::string& key, const std::string& path);
    static void addEffect(const std::string& path);
    // Only when the path's key is not registered yet.
    static void addEffectOnce(const std::string& path);
    // -1 / "" when the key is not registered.
    static int getEffectIndexByKey(const std::string& key);
    static std::string getEffectFileNameByKey(const std::string& key);
    // The text between the last "/" and the last "." after it: "a/b/click.mp3" gives "click".
    static std::string getEffectKeyByFileName(const std::string& path);
    // Frees the cached audio data (a playing sound plays on); the registry stays as it is.
    static void releaseEffect(const std::string& path);
    static void releaseEffectByKey(const std::string& key);
    // Releases and unregisters every effect whose path is not exactly one of keptPaths; kept ones stay
    // under their keys.
    static void clearAllEffectExcept(const std::vector<std::string>& keptPaths);
    // The same with a list of paths; the list ends at the first nullptr (when there is one).
    template <class... More>
    static void clearAllEffectExcept(const char* path, More... more)
    {
        static_assert(((std::is_convertible_v<More, const char*>) && ...), "paths are C texts or nullptr");
        clearAllEffectExcept(terminatedTexts({path, static_cast<const char*>(more)...}));
    }
    static void clearEffect();
    static void clearAllEffect();

    // Audio id, or -1 for a key that is not registered. While effects are muted playEffect first sets the
    // master volume value to 0 (playing sounds untouched), so the new sound is silent; the Force forms don't.
    static int playEffect(const std::string& key, bool loop = false, float volume = 1.0f);
    static int playEffectForce(const std::string& key, bool loop = false, float volume = 1.0f);
    // -1 for an index out of range.
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);
    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Every sound but the music track.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Stops every sound whose id is neither kept nor the music's.
    static void stopAllEffectExcept(const std::vector<int>& keptIds);
    // The first id is always kept; the list ends at the first further 0 (audio ids start at 1).
    template <class... More>
    static void stopAllEffectExcept(int id, More... more)
    {
        static_assert((std::is_same_v<More, int> && ...), "audio ids are ints");
        stopAllEffectExcept(terminatedIds({id, more...}));
    }
    // Initialising or playing.
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    static bool isEffectPlayingOrPaused(int id);

    // Fades the id's own volume linearly over durationSeconds, starting after delaySeconds, then optionally
    // stops it (the music through stopBackgroundMusic) and calls onDone (may be empty). The music track is
    // faded with the bypass flag and stays at 0 while music is muted; at the end its remembered volume becomes
    // toVolume. Steps on an id the audio engine no longer knows do nothing; onDone still runs at the end.
    // Answers the fade's key ("_effectTimer" and a counter) for breakEffectVolumeFade. Fades outlive scenes.
    static std::string setEffectVolumeFadeTo(int id, float durationSeconds, float toVolume, float delaySeconds,
        bool stopWhenDone, FadeDone onDone);
    static std::string stopEffectFadeOut(int id, float durationSeconds, float delaySeconds, FadeDone onDone);
    // Stops the fade where it is; onDone is not called.
    static void breakEffectVolumeFade(const std::string& key);

    // ---------------------------------------------------------------- Utilities

    // True on a key's first call and whenever more than ms milliseconds passed since the last accepted
    // click of that key (refused clicks don't renew it). Measured on the engine's monotonic clock.
    static bool canClick(const std::string& key, int ms);
    // Wall-clock milliseconds since the epoch.
    static int64_t millisecond();
    // Seeds the 48-bit generator with the wall clock in seconds.
    static void randomize();
    // A draw of the 48-bit generator modulo n, in [0, |n|); 0 without drawing when n is 0.
    static int randomInt(int n);
    // Local time as "%Y%m%d%H%M%S" / "%Y%m%d".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();

    // Analytics (code 43): the name, then "," and each further text; the list ends at the first nullptr.
    template <class... More>
    static void umengEvent(const char* name, More... values)
    {
        static_assert(((std::is_convertible_v<More, const char*>) && ...), "values are C texts or nullptr");
        sendUmengEvent(terminatedTexts({name, static_cast<const char*>(values)...}));
    }
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* value);

    // Through the engine's file utilities (search paths included).
    static bool fileExists(const std::string& path);
    // The writable folder, plus sub (with a "/" added when missing) whose folder levels are created (0755).
    static std::string getWritableFolderPath(const std::string& sub = std::string());
    static std::string getCachesFolderPath(const std::string& sub = std::string());
    // False (and a log line from the file utilities) when nothing was done.
    static bool deleteFile(const std::string& path);
    static bool copyFile(const std::string& fromPath, const std::string& toPath);
    // Appends folder + "/" + name for the files of folder ending with suffix: folders under the writable
    // folder are read directly (hidden entries and folders skipped), any other through the platform side
    // (code 28). order 1 sorts the whole list ascending (byte-wise), 2 descending, others leave it.
    static void getFolderFiles(const std::string& folder, std::vector<std::string>& list,
        const std::string& suffix, int order);

    // prefix + n zero-padded to digits + extension (".png" when null): ("img", 3, 2, nullptr) gives
    // "img03.png".
    static std::string createFileName(const std::string& prefix, int n, int digits,
        const char* extension = nullptr);
    // prefix + a + "-" + b (each zero-padded) + ".png".
    static std::string createFileNameSuffix(const std::string& prefix, int a, int b, int digits);
    // count names from first on, each with ".png".
    static std::vector<std::string> createFileList(const std::string& prefix, int count, int first, int digits);
    // After the last "/" (all of it without one) / up to and including it ("" without one).
    static std::string getFileName(const std::string& path);
    static std::string getFilePath(const std::string& path);
    // The number between the last "/" and the last "." after it; -1 when either is missing.
    static int getFileNameNo(const std::string& path);
    // "a/b_2.png" with "_" gives "a/b.png": from the suffix's last occurrence after the last "/" up to the
    // extension (to the end when the extension comes first); unchanged without either.
    static std::string removeFileSuffix(const std::string& path, const std::string& suffix);
    // removeFileSuffix, then suffix + extra before the extension (at the end without one).
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, const std::string& extra);
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, int n);

    // First occurrence, in place; false (text unchanged) when there is none or from is empty.
    static bool replace(std::string& text, const std::string& from, const std::string& to);
    static std::string replace(const std::string& text, const std::string& from, const std::string& to);
    // Until none is left; when to contains from, one left-to-right pass. Unchanged for an empty from, and
    // (with a log line) when the replacements keep making new occurrences without end.
    static void replaceAll(std::string& text, const std::string& from, const std::string& to);
    static std::string replaceAll(const std::string& text, const std::string& from, const std::string& to);
    static void stringAddInt(std::string& text, int n, int digits);
    static std::string stringAddInt(const std::string& text, int n, int digits);
    // Appends the pieces between separators, empty ones included, and always the piece after the last one:
    // "" gives one empty piece, "a," gives "a" and "". An empty separator gives the whole text.
    static void split(const std::string& text, const std::string& separator, std::vector<std::string>& list);
    // An empty prefix or suffix matches; a null C text matches nothing (two nulls are equal).
    static bool startWith(const std::string& text, const std::string& prefix);
    static bool startWith(const char* text, const char* prefix);
    static bool endWith(const std::string& text, const std::string& suffix);
    static bool endWith(const char* text, const char* suffix);
    static bool equals(const std::string& a, const std::string& b);
    static bool equals(const char* a, const char* b);
    // "{x,y}": x and y unchanged when the text has no ",".
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    // "r|g|b", each modulo 256; black with fewer than two "|".
    static engine::Color3B parseColorString(const std::string& text);

    static float radianToDegree(float radians);
    static float degreeToRadian(float degrees);
    // atan(dy / dx) of a - b; 0 when dy is 0, pi/2 when only dx is 0.
    static float twoPointRadian(const engine::Vec2& a, const engine::Vec2& b);
    // The direction from b to a in [0, 2 pi); pi for equal points.
    static float twoPointRadianNormal(const engine::Vec2& a, const engine::Vec2& b);
    static float twoPointDegreeNormal(const engine::Vec2& a, const engine::Vec2& b);
    static float subDegree(float a, float b);
    // Scales about the centre, in place.
    static void zoomRect(engine::Rect& rect, float factor);

    // Nodes are borrowed for the call; a null node gives a zero result.
    static engine::Rect calculateAABBInWorld(const engine::Node* node);
    static engine::Rect combineAABBInWorld(const engine::Rect& rect, const engine::Node* node);
    // The union of the nodes' world boxes; the list ends at the first nullptr; zero for an empty list.
    template <class... More>
    static engine::Rect combineAABBInWorld(const engine::Node* node, More... more)
    {
        static_assert(((std::is_convertible_v<More, const engine::Node*>) && ...), "nodes or nullptr");
        return combineNodeBoxes({node, static_cast<const engine::Node*>(more)...});
    }
    // Products of the x and of the y scales over the node and its ancestors.
    static engine::Vec2 getNodeToWorldScale(const engine::Node* node);
    // Sum of the rotations (degrees) over the node and its ancestors; the XY form sums the two skews.
    static float getNodeToWorldRotation(const engine::Node* node);
    static engine::Vec2 getNodeToWorldRotationXY(const engine::Node* node);
    // New anchor; the node is moved so that, unrotated, it stays where it was on screen.
    static void setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor);
    // New anchor; the node is moved so that it stays in place also when rotated (unless it ignores its
    // anchor point for positioning).
    static void setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor);
    // The node and every ancestor visible.
    static bool isVisibleInParent(const engine::Node* node);
    // A direct child first, then depth first in child order; null when none. Borrowed.
    static engine::Node* findChildByTag(const engine::Node* node, int tag);
    static engine::Node* findChildByNameStartWith(const engine::Node* node, const std::string& prefix);
    // Replaces the running scene, through a black fade of fadeSeconds unless it is 0.
    static void showScene(engine::Scene* scene, float fadeSeconds);
    static void showScene(engine::Scene* transition);
    // A particle system from the property-list file, removing itself when finished if autoRemove, at position
    // or, with centre, at the centre of the parent (of a framework node's content rectangle), scaled and
    // rotated (degrees), added to parent at z under the file's name. Borrowed (the parent keeps it); null when
    // the file can't be read (logged) or parent is null (nothing made).
    static engine::ParticleSystem* playParticle(const std::string& file, engine::Node* parent, int z,
        bool autoRemove, bool centre, const engine::Vec2& position, float scale, float rotation);

    // ---------------------------------------------------------------- Bezier paths
    // A path file is a property list: "points" holds "{x,y}|{x,y}|{x,y}" texts (a point, its incoming and its
    // outgoing control), "curves" holds comma-separated indices into "points". The segment from A to B runs
    // from A's point through A's outgoing and B's incoming control to B's point. Points in the space the file
    // was drawn in. A missing or malformed pair reads as (0, 0) and a curve index out of range is skipped; each
    // kind is logged once per read. A file without "points" or "curves" gives empty lists (the file utilities
    // log a missing or broken file).

    // One list per curve: for each index, (point, incoming control, outgoing control).
    static std::vector<std::vector<engine::BezierConfig>> preReadBezierPlist(const std::string& file);
    // One list per curve: each segment sampled by getPointVector, then the curve's last point. A curve of one
    // point gives an empty list.
    static std::vector<std::vector<engine::Vec2>> readBezierPonitsFromPlist(const std::string& file, float spacing,
        int samples);
    // One list per curve, to be run in sequence: a place at the first index's point, then a Bezier-to of
    // duration seconds to each further index, leaving with the outgoing control of the entry before it in
    // "points" (the last entry for index 0). With closed, the last one goes back to entry 0, leaving with the
    // last entry's outgoing control. Autoreleased: build the sequence in the same frame or retain them.
    static std::vector<std::vector<engine::FiniteTimeAction*>> readBezierActionPlist(const std::string& file,
        float duration, bool closed);
    // Appends points of the segment p0..p3, about spacing apart (at least 1), from p0 on, p3 itself left out.
    // The length is estimated over samples chords (at least 2), leaving out the last one.
    static void getPointVector(std::vector<engine::Vec2>& points, const engine::Vec2& p0, const engine::Vec2& p1,
        const engine::Vec2& p2, const engine::Vec2& p3, float spacing, int samples);
    // Appends the comma-separated decimal numbers of text; empty pieces add nothing.
    static void parseIntString(const std::string& text, std::vector<int>& numbers);

    // ---------------------------------------------------------------- Platform operations
    // Codes and texts are fixed by the platform side; see each operation.

    static void openURL(const char* url, bool flag = false);                                       // 1
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachment); // 2
    // 8: appId|file|text. richSharePhoto uses the product's sharing app id.
    static void facebookUploadPhoto(const char* file, const char* text, const char* appId);
    static void sharePhoto(const char* file, const char* text, const char* appId);
    static void richSharePhoto(const char* file, const char* text);

    // 3: title|text, or text alone without a title; by callback.
    static void showMessageYesNo(const char* title, const char* text, int tag, ActionCallback callback);
    static void showMessageYesNo(const char* text, int tag, ActionCallback callback);
    // 7: as 3, by callback with an empty callback, so a pending callback is dropped.
    static void showMessage(const char* title, const char* text);
    static void showMessage(const char* text);
    // 27: title|text|b1[|b2][|b3]; by callback.
    static void showMessage3Button(const char* title, const char* text, const char* button1, const char* button2,
        const char* button3, int tag, ActionCallback callback);
    static void showAwardDialog(const char* a, const char* b);                                    // 29: a|b
    static void showForParentDialog(const char* appId, const char* link);                         // 63
    static void showVerificationDialog(int n);                                                    // 108
    static std::string getLocalizedString(const char* key);                                       // 114

    // 12: "%c,%d,%d,%d,%d,%s,%d,%d" of type, x, y, w, h, adId, offset. Remembers y; nothing more while ads are
    // disabled. x and y are converted when at least 0, w and h when above 0.
    static void showAds(const char* adId, char type, float x, float y, float w, float h, int alignment,
        const engine::Vec2& offset);
    static void hideAds();                                                                        // 13
    static int getAdsLastPosY();
    static bool isAdsVisible();                                                                   // 36
    static bool isAdsReallyVisible();                                                             // 57
    // 102: the answer "{w,h}" in screen pixels as a design size; (0, 0) and a log line for a shorter answer
    // or one without ",".
    static engine::Size getAdsSize(char type);
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();
    // 31 with the location; nothing while ads are disabled.
    static void showChartboost(int location);
    // Counts every call; shows (and restarts the count) when forced or when the count reaches everyN.
    static void showChartboost(int everyN, bool force, bool force2, int location);
    // Nothing on the first launch after install or when skip is set; else location 1.
    static void showChartboostOnAppStartup(bool skip, bool force, bool force2, int everyN);
    static void showChartboostOnAppResume(bool force, bool force2, int everyN);                   // location 2
    // Debounced by "playClick" (3000 ms); the first press ever (stored "isFirstPlay") shows nothing.
    static void showChartboostOnPlayButton(bool ignored, bool force, bool force2, int everyN);
    // false without asking while ads are disabled.
    static bool isInterstitialReady();                                                            // 118
    static void prepareAdsFullScreen(const char* text);                                           // 41
    static void showAdsFullScreen();                                                              // 42
    static void setChartboostParentControlEnabled();                                              // 97
    static void showZentorCrossInterstitial();                                                    // 135
    static void showFeedList(float x, float y, float w, float h);                                 // 139
    static void hideFeedList();                                                                   // 140
    static void showOfferwall();                                                                  // 92
    static bool isOfferwallReady();                                                               // 93
    static void checkOfferwallRewardOnStartup();                                                  // 96

    // 19: x and y converted with the alignment when at least 0; type is a letter ('1').
    static void showMoreGameButton(int x, int y, int w, int h, const char* appId, const char* moreLink,
        int alignment, char type);
    // 19; the alignments must be 1 or 2, else one log line and nothing sent.
    static void showMoreGameButtonNew(int w, int h, int hAlign, int vAlign);
    static void hideMoreGameButton();                                                             // 20
    // 21; a null, empty or "debug_appid" appId first shows the message "ERROR" / "please set APPID".
    static void updateMoreGameData(const char* data, bool flag, const char* appId);
    static void setMoreGameFolder(const char* folder);                                            // 24
    static void showMoreGameDialog(const char* appId, const char* moreLink);                      // 25
    // 79: false only on "0".
    static bool isMoreGameEnabled();
    static void setMoreGameDialogClickCallbackEnabled(bool enabled);                              // 83
    static void setMoreGameEventCallbackEnabled();                                                // 89

    // 22 (23 when prompt): a,b,link,flag.
    static void callRating(bool prompt, const char* a, const char* b, const char* link, bool flag);
    static void checkRatingOnStartup(const char* a, const char* b, const char* link, bool flag);
    // callRating(true, ...) and then the analytics event "initiativeRate".
    static void promptForRating(const char* a, const char* b, const char* link, bool flag);
    static void setRateClickCallbackEnabled(bool enabled);                                        // 86
    // 124 on the channels "GOOGLE_PLAY" and "CAFE_BAZAAR", else callRating(false, a, b, c, false).
    static void firstTimeRating(const char* a, const char* b, const char* c);

    // 30: a|f1|f2|f3|f4|f5|extra; by callback.
    static void showARCamera(int tag, const char* a, bool f1, bool f2, bool f3, bool f4, ActionCallback callback,
        bool f5, const char* extra);
    static void selectPhotoFromDeviceAlbum(int tag, ActionCallback callback, bool flag);
    static void selectPhotoFromDeviceCamera(int tag, ActionCallback callback, bool flag);
    // 45: "%f,%f,%f,%c,%f"; by callback.
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int tag, ActionCallback callback);
    static void talkingStopRecord();                                                              // 46
    static void talkingStartPlayLast(float x, int tag, ActionCallback callback);                  // 47
    static void talkingStopPlaying(bool flag);                                                    // 48
    // 90: path|extra|x,y,w,h|x,y,w,h (origins converted with alignment 1, sizes converted); by callback,
    // tag 0.
    static void playVideo(const char* path, ActionCallback callback, const char* extra, const engine::Rect& rect1,
        const engine::Rect& rect2);

    static bool backPressed();                                                                    // 32
    // 33, asked once.
    static std::string getDeviceType();
    static std::string getTemporaryFolderPath();                                                  // 40
    static void clearAllLocalNotifications();                                                     // 49
    static void addLocalNotification(const char* text, float seconds, bool flag, const char* extra); // 50
    static bool isNetworkAvailable();                                                             // 64
    // 78 and 126: asked again only while the kept answer is empty.
    static std::string getPlatformStoreName();
    static std::string getZentorChannel();
    // 80: decimal; 0 for an empty answer.
    static int64_t getSystemUptime();
    static bool isWifiNetworkAvailable();                                                         // 104
    static std::string getDeviceOSFullname();                                                     // 106
    static std::string getVorpexBIStyleDeviceType();                                              // 107
    static void playVibrateEffect();                                                              // 117
    static void playUIImpactFeedback(int n);                                                      // 133
    // 136; the answer "Y" stores int 1 under "IsNewZentorAndroidNativeVersion".
    static void setZentorNativeAndroidVersion(int n);
    static bool isUseNewAndroidAdRule();

    static bool isIPhone5();
    static bool isSmallScreen();
    // Device type "iPhone" or beginning with "Android"; decided once.
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    // Fixed answers on this platform.
    static int getDeviceOSVersion() { return 0; }
    static bool isIosRetina() { return true; }
    static int getIOSDisplayScaleTimes() { return 1; }
    static std::string getDeviceOrientation() { return "0"; }
    static std::string getStatusBarOrientation() { return "0"; }
    static std::string getSystemLanguage() { return "EN"; }
    static void onAppResume(bool) {}

    // 6000: "Y" means granted.
    static bool hasAndroidPermission(const std::vector<int>& permissions);
    static bool hasAndroidPermission(int permission);
    // 6001; remembers the list for the answer (native callback 6002).
    static void requestAndroidPermission(const std::vector<int>& permissions);
    static void requestAndroidPermission(int permission);
    // "1,2,3"; "" for an empty list. str2Permission skips empty pieces, so "" gives an empty list.
    static std::string permission2Str(const std::vector<int>& permissions);
    static std::vector<int> str2Permission(const std::string& text);

    // openURL(url, false); the product's story-album link when url is null.
    static void openVelliStory(const char* url);

    // Design points to screen pixels through the view's scale and viewport: alignment 1 cancels the viewport
    // origin, 2 doubles it, 0 keeps it.
    static int design2RuntimeX(float x, int alignment);
    static int design2RuntimeY(float y, int alignment);
    static int design2RuntimeW(float w);
    static int design2RuntimeH(float h);
    static float runtime2DesignW(float w);
    static float runtime2DesignH(float h);

    // ---------------------------------------------------------------- Screenshots
    // The one last screenshot of the run, shared by the finish popup, the snapshot dialog and the mail and
    // album functions: either an image captured from a node tree, held with one reference and cached as the
    // texture "_K_VK_SC", or a picture file taken as the screenshot. At most one of the two is kept. Textures
    // answered are borrowed from the texture cache: retain one to keep it past the next capture or release.
    static constexpr const char* kScreenshotTextureKey = "_K_VK_SC";

    // True only while a capture draws (read by the layers' scissor clipping).
    static bool s_isCaptureScreen;
    // The capture is in screen pixels.
    static bool s_isCaptureScreenFrameSize;
    // The captured node's position during the capture.
    static engine::Vec2 s_isCaptureScreenOffset;

    // captureScreen(node, zero rect, frameSize).
    static engine::Texture2D* captureScreen(engine::Node* node, bool frameSize);
    // Draws node with its children, at once, into a new last screenshot of rect (world points; zero width
    // means the visible area) and answers its texture. The node is drawn from rect's corner with anchor (0, 0)
    // and gets back its scale, position and anchor. frameSize draws in screen pixels (the view's scale).
    // Parallax nodes are shifted back by the node's capture position meanwhile. Null and a log line without GL
    // or for a null node (the last screenshot unchanged) or when the picture cannot be read back (released).
    static engine::Texture2D* captureScreen(engine::Node* node, const engine::Rect& rect, bool frameSize);
    // Takes the render texture's current picture (upright) as the last screenshot; null and a log line when it
    // cannot be read (the last screenshot is released all the same).
    static engine::Texture2D* captureScreenFromRender(engine::RenderTexture* renderTexture);
    // Takes a picture file as the last screenshot. A file that does not load is not taken: null and a log line,
    // with the last screenshot released.
    static engine::Texture2D* captureScreenFromFile(const std::string& path);

    // Null when no screenshot is kept.
    static engine::Texture2D* getLastScreenShotTexture();
    // Null when the last screenshot is not a capture.
    static engine::Image* getLastScreenShotImage();
    // Drops the kept image and the texture "_K_VK_SC", and forgets the file and removes its texture.
    static void releaseLastScreenShot();

    // Writes the last screenshot to the full path: a captured image as PNG with alpha or, with jpg, as RGB in
    // the format the extension names; unpremultiply undoes the premultiplied alpha on a copy first. A kept
    // ".png" file is converted when jpg is set; any other kept file is copied byte for byte. False and a log
    // line when nothing is kept or writing fails.
    [[nodiscard]] static bool saveLastScreenShot(const std::string& path, bool jpg, bool unpremultiply);
    // Into the platform side's temporary folder (bridge query 40; the engine's temporary folder when the
    // platform side gives none) as "screenshot.jpg" or "screenshot.png"; the full path, or "" on failure.
    static std::string saveLastScreenShot(bool jpg, bool unpremultiply);
    // Into the platform side's album folder (bridge query 5 with name; a missing final "/" is added) as name
    // without its "/", the local time "%Y%m%d%H%M%S" and ".jpg" or ".png"; then bridge action 17 with the path
    // when the save succeeded, and action 34 (empty text) in every case. An empty folder answer writes nothing
    // (logged). Null name: none.
    static void saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unpremultiply);

    // ---------------------------------------------------------------- Tests
    // Forgets the class-wide state: started flag, pending callback and queued answers, timer counters, mute
    // caches, music, effect registry, tracked sounds, debounce table, cached platform answers, ad state and
    // permissions. Timers already scheduled are not touched (the test engine's reset drops them).
    static void resetForTests();

private:
    friend class VKUtilsTimer;

    // On the shared timer's next tick: each queued answer in arrival order to the callback pending then.
    static void deliverQueuedAnswers();
    // Answers whether the bridge handled the action itself.
    static bool handleActionCallback(int result, const std::string& message, int action);
    static void postNotification(const std::string& name, const std::string& text);

    static std::vector<std::string> terminatedTexts(std::initializer_list<const char*> texts);
    static std::vector<int> terminatedIds(std::initializer_list<int> ids);
    static void sendUmengEvent(const std::vector<std::string>& parts);
    static engine::Rect combineNodeBoxes(std::initializer_list<const engine::Node*> nodes);
};
