#pragma once
// Internal to framework/services/VKUtils*.cpp: the class-wide state of VKUtils.

#include "framework/services/VKUtils.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct VKUtilsState
{
    // Bridge.
    bool isStarted = false;
    VKUtils::ActionCallback pendingCallback;
    int lastActionCallbackType = 0;
    // Answers waiting for the next tick, in arrival order, each owning its message.
    std::deque<std::pair<int, std::string>> queuedAnswers;

    // Sound manager.
    int bgMusicMute = -1;
    int effectMute = -1;
    std::string currentBGMusic;
    int bgMusicEffectId = -1;
    bool bgMusicIsPlaying = false;
    float bgMusicVolume = 1.0f;
    std::vector<std::string> effectKeyVector;
    std::vector<std::string> effectVector;
    unsigned long effectTimerCounter = 0;
    // The ids pauseSound3x paused.
    std::vector<int> backgroundPausedSounds;

    // Utilities.
    std::map<std::string, int64_t> canClickLastTimeMap;

    // Platform operations.
    std::string storeName;
    std::string channelName;
    bool hasDeviceType = false;
    std::string deviceType;
    int lowPerformance = -1;
    bool adsDisabled = false;
    int adsLastPosY = -1;
    int chartboostRequestCount = 0;
    std::vector<int> requestedPermissions;
};

VKUtilsState& vkUtilsState();

// Engine log line "%s: %s" with the function's name under the tag "VKUtils".
void vkUtilsLog(const char* function, const std::string& text);
