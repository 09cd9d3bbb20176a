#pragma once

#include "platform/timeline/Keyframe.h"

#include <string>

namespace engine
{

// Keyframe that plays the animation of a nested layout standing at its node. It holds what the layout
// file says about that play; the layout side, which knows nested layouts and their timelines, derives from
// it and overrides onEnter and clone. In the engine alone entering does nothing. The outer play's start,
// end and duration are on getTimeline()->getActionTimeline().
class InnerActionFrame : public Keyframe
{
public:
    // The nested play: looping, once, or held at one frame.
    enum class InnerActionType
    {
        LoopAction = 0,
        NoLoopAction = 1,
        SingleFrame = 2,
    };

    // The layout editor's name for the nested layout's whole timeline.
    static constexpr const char* kAllAnimationName = "-- ALL --";

    // Autoreleased; looping, entering by the name kAllAnimationName.
    static InnerActionFrame* create();

    void setInnerActionType(InnerActionType type) { m_innerActionType = type; }
    InnerActionType getInnerActionType() const { return m_innerActionType; }
    void setSingleFrameIndex(int index) { m_singleFrameIndex = index; }
    int getSingleFrameIndex() const { return m_singleFrameIndex; }
    // True: the nested play is chosen by animation name, false: by the start and end indexes.
    void setEnterWithName(bool enterWithName) { m_isEnterWithName = enterWithName; }
    bool isEnterWithName() const { return m_isEnterWithName; }
    void setAnimationName(const std::string& name) { m_animationName = name; }
    const std::string& getAnimationName() const { return m_animationName; }
    void setStartFrameIndex(int index) { m_startFrameIndex = index; }
    int getStartFrameIndex() const { return m_startFrameIndex; }
    void setEndFrameIndex(int index) { m_endFrameIndex = index; }
    int getEndFrameIndex() const { return m_endFrameIndex; }

    // Autoreleased; copies every field above and the common keyframe properties.
    InnerActionFrame* clone() const override;

protected:
    InnerActionFrame() = default;
    // The fields above and the common keyframe properties, for a subclass's clone.
    void copyInnerActionProperties(const InnerActionFrame& source);

private:
    InnerActionType m_innerActionType = InnerActionType::LoopAction;
    int m_singleFrameIndex = 0;
    bool m_isEnterWithName = true;
    std::string m_animationName = kAllAnimationName;
    int m_startFrameIndex = 0;
    int m_endFrameIndex = 0;
};

} // namespace engine
