#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe that sets a node's local z order on entering; never tweened.
class ZOrderFrame : public Keyframe
{
public:
    // Autoreleased; z 0.
    static ZOrderFrame* create();

    void setZOrder(int z) { m_zOrder = z; }
    int getZOrder() const { return m_zOrder; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    ZOrderFrame* clone() const override;

protected:
    ZOrderFrame() = default;

private:
    int m_zOrder = 0;
};

} // namespace engine
