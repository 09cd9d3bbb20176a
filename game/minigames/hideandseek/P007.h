#pragma once

#include "game/core/ModelName.h"
#include "game/core/PBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class HallModel;
class HallVelli;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;

namespace engine
{
class Node;
class ParallaxNode;
} // namespace engine

// Hide and seek (game number 7): the seven friends run off and hide at shuffled points of a wide scrolling
// ground while Velli counts; the child walks Velli by touching the ground and taps buildings (or a peeking
// friend) to find them. Found friends come out and follow Velli in a line; when all seven have joined, the game
// ends with 1 to 3 hearts by the play time. Made by its registry entry; kept by its engine scene; main thread only.
//
// Layout "game/json/p007_hide.json", walk grid "game/p007_hide/hide.tmx" (loaded while the scene lives). A
// missing named node is logged and skipped. Positions of walkers, markers and hide points are "moveLayer"
// points, which is also the map's space.
class P007 : public PBase
{
public:
    static constexpr int kFriendCount = 7;
    static constexpr int kArrowTimerTag = 666;
    static constexpr int kArrowGrowTag = 555;
    static constexpr int kArrowShrinkTag = 554;
    static constexpr int kMapZOrder = 999;
    static constexpr int kArrowZOrder = 9999;
    static constexpr int kArrowHeadZOrder = 10000;
    static constexpr float kNpcStartY = 950.0f;
    static constexpr float kIntroDelay = 2.0f;
    static constexpr float kMaskDelay = 1.8f;
    static constexpr float kStartDelay = 2.0f;
    static constexpr float kFinishDelay = 2.0f;
    static constexpr float kIntroRunSpeed = 300.0f;
    static constexpr float kFindFadeSeconds = 1.0f;
    static constexpr float kArrowDistance = 150.0f;
    static constexpr float kArrowScale = 0.5f;
    static constexpr float kArrowTween = 0.2f;
    static constexpr float kArrowMinDelay = 10.0f;
    static constexpr float kArrowDelayRange = 5.0f;
    static constexpr float kCameraEdge = 950.0f;
    static constexpr float kCameraStep = 5.0f;
    static constexpr int kTrailGap = 20;
    static constexpr float kFlagScale = 0.45f;

    // One friend's hiding place; root and target are cleared once it is found.
    struct HideRecord
    {
        ModelName name = ModelNameNone;
        engine::WeakPtr<HallModel> model;
        engine::WeakPtr<engine::Node> point;
        engine::WeakPtr<engine::Node> root;
        engine::WeakPtr<engine::Node> target;
        // Group and index as read from the point's name ("point<g>_<i>").
        int hideType = 0;
        int pointIndex = 0;
    };

    static engine::Node* createSceneNode(void* data);
    // Queues the layout, the seven friends' side skeletons and Velli's skeleton on the background preloaders.
    static void asyncLoadSceneResource();
    // Seconds of play: up to 120 gives 3, up to 200 gives 2, more 1.
    static int starsForSeconds(float elapsed);
    // The camera's next parallax x: Velli at world x vx with facing (0 left, 1 right) on a window of width
    // windowWidth whose design area starts at originX; moves at most kCameraStep, clamped to [minX, maxX] (the
    // lower bound wins when they cross).
    static float nextParallaxX(float x, float vx, int facing, float windowWidth, float originX, float minX,
                               float maxX);
    // Group and index of a hide point's name "point<g>_<i>"; false (both unchanged) for another name.
    static bool readPointName(const std::string& name, int& group, int& index);
    // The building root of a hide point: its parent named "node_...", or the parent's parent when the parent
    // is "mask"; else null.
    static engine::Node* findBuildRootNode(engine::Node* point);
    // The first child of the point's building root whose name starts with "clickBuilding"; null without one.
    static engine::Node* findClickBuildingNode(engine::Node* point);

    GameNumber getGameNumber() const override { return GameNumberHideAndSeek; }
    bool init() override;
    // The base's handling, then the intro sounds, "aniMain" and the friends' run 2 s later.
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    // "P007:vo_02" and the timer starts.
    void startGame() override;
    void onCountDownActionFinish() override;
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;

    // --- Set-up.
    void initParallaxNode();
    void initHidePoint();
    void initVelli();
    void initBuilding();
    void initModel();

    // --- Intro and tutorial.
    void modelIntro();
    void showScreenMask();
    void modelHide();
    void playNpcIconInAni();

    // --- Finding. Nodes borrowed for the call.
    bool onBuildingTouchable(engine::Node* target, VKTouchEvent* event);
    // The click animation and sound; finds every still-hidden friend whose target this is, in friend order.
    void onBuildingClick(engine::Node* target);
    void onModelClick(engine::Node* friendNode);
    void modelFollow(HallModel* model);
    void updateModelFollow(float dt);
    // Once only: the line breaks up and cheers; finishGame 2 s later.
    void gameFinish();

    // --- Walking and camera.
    // Always false; sends Velli towards the touch and shows the marker when she goes.
    bool onScreenTouchAble(engine::Node* node, VKTouchEvent* event);
    void showClickTip(const engine::Vec2& point);
    void updateBg(float dt);
    float getMinX() const;
    float getMaxX() const;

    // --- Hint arrow.
    void playModelArrowTip();
    void updateModelArrowTip(float dt);
    void hideModelArrowTip();

    // --- State, for tests.
    const std::map<int, HideRecord>& getHideRecords() const { return m_records; }
    const std::vector<engine::WeakPtr<engine::Node>>& getHidePoints() const { return m_hidePoints; }
    std::vector<HallModel*> getFoundList() const;
    std::vector<HallModel*> getHiddenList() const;
    HallModel* getModel(ModelName name) const;
    HallVelli* getVelli() const { return m_velli.get(); }
    engine::ParallaxNode* getParallaxNode() const { return m_parallax.get(); }
    engine::Node* getMoveLayer() const { return m_moveLayer.get(); }
    VKSprite* getArrow() const { return m_arrow.get(); }
    VKSprite* getArrowHead() const { return m_arrowHead.get(); }
    HallModel* getArrowTarget() const { return m_arrowTarget.get(); }
    VKSkeletonAnimation* getClickCircle() const { return m_clickCircle.get(); }
    int getFoundCount() const { return m_foundCount; }
    int getScreenshotTarget() const { return m_screenshotTarget; }
    bool isScreenshotTaken() const { return m_screenshotTaken; }
    float getElapsed() const { return m_elapsed; }
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    int getGameFinishCount() const { return m_gameFinishCount; }
    int getStars() const { return m_stars; }

protected:
    P007();
    ~P007() override;

private:
    static void logLine(const char* function, const std::string& text);
    // Seconds of the skeleton's animation; 0 when it lacks it.
    static float animationSeconds(VKSkeletonAnimation* skeleton, const char* animation);
    // Particles that move with their emitter: at node in its parent, or inside node.
    static void playMovingParticles(engine::Node* node, const char* file, bool inNode);
    engine::Node* layoutNode(const std::string& name) const;
    // Plays a one-shot or looping range (frames only, others kept); onEnd runs at its last frame, or on the
    // next frame without a timeline.
    void playLayoutAnimation(const char* name, bool loop, const std::function<void()>& onEnd);
    // Runs callback after delay on node (the scene when null) while the scene lives; answers the action.
    engine::Action* runDelay(engine::Node* node, float delay, const std::function<void()>& callback);
    HideRecord* recordOf(const HallModel* model);
    bool isHidden(const HallModel* model) const;
    void onOkClick();
    void onArrowTimer();
    void comeOut(ModelName name);
    void countFound();
    void joinLine(ModelName name);
    void playFindModelAni(const HideRecord& record);
    void applyLayoutFacing(HallModel* model);
    void fadeOutCircle();

    std::vector<engine::WeakPtr<engine::Node>> m_hidePoints;
    std::map<int, HideRecord> m_records;
    std::vector<engine::WeakPtr<HallModel>> m_foundList;
    std::vector<engine::WeakPtr<HallModel>> m_hiddenList;
    engine::WeakPtr<engine::ParallaxNode> m_parallax;
    engine::WeakPtr<engine::Node> m_moveLayer;
    float m_groundWidth = 0.0f;
    engine::WeakPtr<HallVelli> m_velli;
    engine::WeakPtr<VKSprite> m_arrow;
    engine::WeakPtr<VKSprite> m_arrowHead;
    engine::WeakPtr<HallModel> m_arrowTarget;
    engine::WeakPtr<VKSkeletonAnimation> m_clickCircle;
    int m_foundCount = 0;
    int m_screenshotTarget = 1;
    bool m_screenshotTaken = false;
    float m_elapsed = 0.0f;
    bool m_started = false;
    bool m_finished = false;
    int m_gameFinishCount = 0;
    int m_stars = 0;
};
