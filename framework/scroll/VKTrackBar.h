#pragma once

#include "framework/nodes/VKLayer.h"

#include <string>

class VKSprite;

// A row of dots, one per page, with a highlighted dot standing over the current page's dot. A scroll layer that
// is given one keeps it in step with its pages. Reference counted like any node; main thread only.
// Dots are children tagged with their index (z 0); the highlighted dot is a child at z 1.
class VKTrackBar : public VKLayer
{
public:
    // Autoreleased; null when the layer's initialisation fails. Positioned by its anchor, (0.5, 0.5).
    static VKTrackBar* create();

    // Copies the texts, then rebuilds the dots. scale applies to every dot; spacing is the gap in points.
    void setSpriteFile(const char* dotFile, const char* selectedDotFile, float scale, float spacing);
    // Nothing when n <= 0. Otherwise rebuilds n dots and selects index 1 (with one dot nothing new is selected).
    void setCount(int n);
    int getCount() const { return m_count; }
    // -1 = none.
    int getSelectedIndex() const { return m_selectedIndex; }
    // Nothing outside 0..count-1. Shows the old dot again, puts the highlighted dot on dot i and hides dot i.
    void setSelectIndex(int i);

    // A bar with the same touch properties, sprite settings, dots and selection. Autoreleased.
    VKBase* clone(bool withTouch, bool clonePlainChildren) override;

protected:
    VKTrackBar() = default;
    bool init() override;

private:
    // Removes every child and builds the dots anew. A missing file or picture leaves the bar empty (logged).
    void recreateSprites();

    int m_selectedIndex = -1;
    int m_count = 0;
    std::string m_dotFileName;
    std::string m_selectedDotFileName;
    float m_dotScale = 1.0f;
    float m_dotSpacing = 0.0f;
    // A child of the bar while set.
    VKSprite* m_selectedDot = nullptr;
};
