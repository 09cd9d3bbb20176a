#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

class VKSkeletonAnimation;
class VKSprite;

// The invisible node a mini-game adds to itself (at z 1000) to show the child what to do: it counts the time
// in which nothing happens, calls the scene's tip function when that time reaches a threshold, and plays the
// hand hints the tip function asks for. It also drops a set of sprites onto their places. Reference counted,
// kept by its scene; main thread only. Times in seconds, points in this node's space (the hand and the click
// hand are its children). The per-frame update runs from creation until the node leaves the stage.
class QdHintNode : public engine::Node
{
public:
    using TipFunction = std::function<void()>;
    using Callback = std::function<void()>;

    // Tags of the hand's hint actions (isPlayingAction).
    static constexpr int kTagRepeatingHint = 10025;
    static constexpr int kTagDelayedHint = 10026;
    static constexpr float kIdleThresholdSeconds = 3.0f;
    static constexpr int kHandZOrder = 1000;
    static constexpr const char* kClickHandFile = "game/skeleton/finger/finger";

    // Autoreleased, with the click hand made (hidden) and the update started. A missing finger skeleton is
    // logged and leaves the node without a click hand; null only when the node itself cannot be made.
    static QdHintNode* create();

    // Whether the idle time grows.
    virtual void setIsTips(bool isTips);
    // Tips off, idle time back to 0.
    virtual void disabled();
    // Step and key stored, tips on; then startTips() when now is set, else resetUnHandleTime().
    virtual void enabled(const std::string& step, bool now, const std::string& key);
    // Idle time 0 and the threshold back to 3 s.
    virtual void resetUnHandleTime();
    // The tip function runs on the next frame, also while tips are off.
    virtual void startTips();
    // Runs from the update after resetUnHandleTime(); it may play a hint, change the step, or remove this
    // node (nothing of the node is touched after it returns). Empty: nothing is called.
    virtual void setGamTip(const TipFunction& tip);
    // The tip step equals text.
    virtual bool equal(const std::string& text) const;
    // The hand picture: anchor top left, at (0, 0), hidden, child at z 1000; replaces an earlier hand. A
    // picture that does not load is logged and leaves no hand, and the hand hints then do nothing.
    virtual void initHand(const std::string& file);
    // The finger skeleton, hidden, child at z 1000; replaces an earlier one. Logged and none when missing.
    virtual void initClickHand();
    // The hand runs a repeating hint or waits to start one.
    virtual bool isPlayingAction() const;
    // Stops the hint, then: place at from, fade in (0.2 s), slide to to (1 s), fade out (0.2 s), hide, wait 3 s;
    // forever when repeat (kTagRepeatingHint), started after delay unless it is 0 (kTagDelayedHint meanwhile).
    virtual void playHandleTipsAni(const engine::Vec2& from, const engine::Vec2& to, bool repeat, float delay);
    // Stops the hint, places the hand at from, fades it in (0.2 s, kTagRepeatingHint), then moves it to and fro
    // between from and to (1 s each way) until stopHandleTips().
    virtual void playHandleTipsAniEx(const engine::Vec2& from, const engine::Vec2& to);
    // The first curve of the path file, secondsPerCurve per segment, faded in (0.2 s) and out (0.2 s), once;
    // the idle threshold becomes its duration + 3 s. A file without curves (or a missing one) plays nothing and
    // leaves the running hint as it is. The int is not read.
    virtual void playHandleBezierAni(const std::string& file, int unused, float secondsPerCurve, bool closed);
    // The hand back to (0, 0), hidden, its actions stopped.
    virtual void stopHandleTips();
    // The click hand at point + (40, -40), fading in (0.3 s) and playing animation looped on track 0; then
    // forever: 2 s, fade out (0.3 s), 2 s, fade in (0.3 s) and the animation again. The idle threshold becomes
    // 3 s. Restarts a running tap hint.
    virtual void playClickHandTipsAni(const engine::Vec2& point, const std::string& animation);
    // The click hand's animations and actions stopped, hidden.
    virtual void stopClickHandTipsAni();
    virtual const std::string& getTipStep() const { return m_tipStep; }
    virtual void setTipStep(const std::string& step) { m_tipStep = step; }
    virtual const std::string& getTipKey() const { return m_tipKey; }
    virtual void setTipKey(const std::string& key) { m_tipKey = key; }
    // Drops each sprite from where it is onto its saved position: shown, after delay and a random 0.1-0.4 s it
    // falls (0.3 s), perLanding runs, and it bounces 20 points up and back (0.1 s each); its saved rotation is
    // set at once. atStart runs now, atEnd once the last one has landed and bounced (on this node's scheduler,
    // so it goes with the node). Answers that time: the longest drop + 0.01 s. The nodes are borrowed for the
    // call. A null or non-sprite node ends it at once with -1 and a log line: the nodes before it are already
    // dropping, atStart and atEnd are not called. Callbacks may be empty.
    virtual float dropGoods(const std::vector<engine::Node*>& nodes, const Callback& atStart,
        const Callback& perLanding, const Callback& atEnd, float delay);

    void update(float dt) override;

    // Borrowed; null when there is none.
    VKSprite* getHand() const { return m_hand.get(); }
    VKSkeletonAnimation* getClickHand() const { return m_clickHand.get(); }
    float getIdleThresholdSeconds() const { return m_idleThresholdSeconds; }

protected:
    QdHintNode() = default;
    bool init() override;

private:
    float m_idleSeconds = 0.0f;
    float m_idleThresholdSeconds = kIdleThresholdSeconds;
    bool m_isTips = false;
    // Children of this node, watched in case a scene takes them away.
    engine::WeakPtr<VKSprite> m_hand;
    engine::WeakPtr<VKSkeletonAnimation> m_clickHand;
    TipFunction m_tipFunction;
    std::string m_tipStep;
    std::string m_tipKey;
    // Each drop ends under a key of its own, so an overlapping drop does not cancel the earlier end.
    unsigned long m_dropCounter = 0;
};
