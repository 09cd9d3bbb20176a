#pragma once

#include "framework/scroll/VKScrollLayer.h"

// The scroll layer along y: items run top to bottom. Reference counted like any node; main thread only.
class VKVScrollLayer : public VKScrollLayer
{
public:
    // Autoreleased; null when the layer's initialisation fails. The layer covers the window until resized.
    static VKVScrollLayer* create();

    bool isHScrollbox() const override { return false; }
    float getItemScrollPosition(int index) override;
    // The page walk along y (lengthY, the window height and the Y scale).
    void getPageItems(float page, int* first, int* last, float* offset) override;

protected:
    VKVScrollLayer() = default;
};
