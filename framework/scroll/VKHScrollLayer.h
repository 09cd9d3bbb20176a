#pragma once

#include "framework/scroll/VKScrollLayer.h"

// The scroll layer along x: items run left to right. Reference counted like any node; main thread only.
class VKHScrollLayer : public VKScrollLayer
{
public:
    // Autoreleased; null when the layer's initialisation fails. The layer covers the window until resized.
    static VKHScrollLayer* create();

    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) override;

protected:
    VKHScrollLayer() = default;
};
