#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Node;
class NodeTimeline;

// One keyframe of a timeline: its frame index, and whether and along which curve it tweens toward the next
// keyframe. Each kind derives from it and sets one property of its timeline's node. Retained by the timeline
// it is added to. Main thread only.
class Keyframe : public Ref
{
public:
    // Easing number of the custom curve (see setEasingPoints).
    static constexpr int kCustomEasing = -1;

    // Set the index before adding the keyframe to a timeline: the timeline sorts its keyframes on insertion.
    void setFrameIndex(int index) { m_frameIndex = index; }
    int getFrameIndex() const { return m_frameIndex; }
    // False: the keyframe's value holds until the next keyframe. Default true.
    void setTween(bool tween) { m_isTween = tween; }
    bool isTween() const { return m_isTween; }
    // The layout editor's easing number: -1 the custom curve, 0 linear, 1 to 30 the standard curves in the
    // order of TweenType (sine, quad, cubic, quart, quint, expo, circ, elastic, back, bounce; each in, out,
    // in-out); any other number is linear. Default 0.
    void setTweenType(int easingNumber) { m_tweenType = easingNumber; }
    int getTweenType() const { return m_tweenType; }
    // Points of the custom curve: only the Y values of the first four are used; with fewer than four the
    // custom curve is linear.
    void setEasingPoints(const std::vector<Vec2>& points) { m_easingPoints = points; }
    const std::vector<Vec2>& getEasingPoints() const { return m_easingPoints; }
    // The eased value of progress t in [0, 1] along this keyframe's curve. 0 at 0 and 1 at 1 for the standard
    // curves; elastic, back and custom curves may leave [0, 1] in between.
    float tweenPercent(float t) const;

    // Null when the keyframe is in no timeline, the timeline is unbound, or its node is gone.
    Node* getNode() const;
    // The owning timeline, or null.
    NodeTimeline* getTimeline() const { return m_timeline; }

    // Called when stepping makes this keyframe the current one of its timeline, and again whenever the
    // play is restarted or sent to a frame. nextFrame: the following keyframe or null, borrowed for the call.
    // currentFrameIndex: the frame the timeline steps to (at or after this keyframe's index). Only called
    // while the timeline has a node. May start or stop actions, including the stepping timeline action.
    virtual void onEnter(Keyframe* nextFrame, int currentFrameIndex);
    // Shows progress in [0, 1] of the way to the next keyframe, after onEnter and at every later step of the
    // same span: eased by this keyframe's curve when it tweens, else 0 (the value holds).
    void apply(float progress);

    // Autoreleased copy with the same properties, in no timeline.
    virtual Keyframe* clone() const = 0;

protected:
    Keyframe() = default;
    ~Keyframe() override = default;

    // Index, tween flag, easing number and points: what every kind's clone copies.
    void copyFrameProperties(const Keyframe& source);
    // Sets the node's property for eased progress (0 this keyframe's value, 1 the next keyframe's); values
    // outside [0, 1] overshoot. The keyframe kinds that only act on entering keep the default.
    virtual void onApply(float easedProgress);
    // A colour channel or opacity between two values, rounded and held within 0..255 when the curve overshoots.
    static uint8_t tweenByte(uint8_t from, uint8_t to, float easedProgress);

private:
    friend class NodeTimeline;

    int m_frameIndex = 0;
    bool m_isTween = true;
    int m_tweenType = 0;
    std::vector<Vec2> m_easingPoints;
    // Set by the timeline while the keyframe is in it.
    NodeTimeline* m_timeline = nullptr;
};

} // namespace engine
