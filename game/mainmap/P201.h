#pragma once

#include "game/core/PBase.h"
#include "platform/base/Ref.h"

class QJToolbar;
class VKSkeletonAnimation;
class VKTouchEvent;

namespace engine
{
class Node;
}

// The title scene: the animated title from "game/json/p201_home.json", Velli and the zombie friend idling,
// the start button that opens the main map, and the corner buttons (for parents, info, music and, on one
// channel, an extra one) that slide in after the transition. The platform's more-games button shows while the
// scene is on stage. From the base it takes only the hardware back key, which sends platform action 16.
// Made by the registry (the splash builds it at launch); kept by its engine scene; main thread only.
//
// The corner buttons depend on the platform's store name and channel name, read when the scene is built.
// "start" stays disabled until the layout's "homeIn" reaches its last frame.
class P201 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p201_home.json";
    // Toolbar button tags.
    static constexpr int kForParentsTag = 131;
    static constexpr int kInfoTag = 126;
    static constexpr int kMusicTag = 3102;
    static constexpr int kChannelTag = 115;
    static constexpr int kToolbarZOrder = 10;
    // The buttons wait this far off their places until they slide back.
    static constexpr float kButtonOffset = 100.0f;
    static constexpr float kButtonSlideSeconds = 0.2f;
    static constexpr float kBottomAniDelaySeconds = 0.3f;

    // The registry's create function: the scene with data as its user data, autoreleased, returned whatever
    // its initialisation answered.
    static engine::Node* createSceneNode(void* data);
    // Queues the layout on the background preloader.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberHome; }

    bool init() override;
    // The base's layout, then "aniTitleIdle" looped and "start" wired and disabled. Nothing more without the
    // layout (logged by the base).
    void initSceneJson(const char* file) override;
    // The toolbar at z 10 with the buttons the store and channel allow; nothing when it exists.
    void initToolbar();
    // Moves the shown slide-in buttons off their places (saving the places first).
    void restoreToolBarPosition();
    // Velli into "velli" and the zombie into "zombie", each idling; a missing holder or model is skipped.
    void initModel();
    // The shown slide-in buttons move back in 0.2 s; the more-games button is shown again.
    void playBottomAni();
    // By the node's tag; event may be null.
    void onToolbarClick(engine::Node* node, VKTouchEvent* event);

    // Null until initToolbar has run; kept by the scene as its child.
    QJToolbar* getToolbar() const { return m_toolbar.get(); }

    // The base's music, "P201:homepage1", the more-games button, the button slide after 0.3 s, the logo's
    // entry and "homeIn", which enables "start" at its last frame.
    void onEnterTransitionDidFinish() override;
    // Then hides the more-games button.
    void onExit() override;

protected:
    P201() = default;

private:
    void onStartClick();
    // After each completion: "aniIdle" again or, one time in four, "aniHappy"; after "aniHappy", "aniIdle".
    // Velli (withVoice) may also cheer "Velli:happy".
    static void playIdleChain(VKSkeletonAnimation* skeleton, bool withVoice);

    engine::WeakPtr<QJToolbar> m_toolbar;
};
