#pragma once

#include "platform/timeline/Keyframe.h"

#include <string>

namespace engine
{

// Keyframe that passes its text to the timeline action's frame-event callback on entering, when its index
// lies within the range being played.
class EventFrame : public Keyframe
{
public:
    // Autoreleased; empty text.
    static EventFrame* create();

    void setEvent(const std::string& event) { m_event = event; }
    const std::string& getEvent() const { return m_event; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    EventFrame* clone() const override;

protected:
    EventFrame() = default;

private:
    std::string m_event;
};

} // namespace engine
