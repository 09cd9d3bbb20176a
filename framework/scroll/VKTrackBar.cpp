/*
 * Draws a page indicator whose picture is rebuilt from a few stored settings. The setters store
 * file names, scale, spacing or count, and recreateSprites then throws the children away and
 * builds them again from those fields. Selecting moves no plain dot: the highlighted sprite takes
 * the place of dot i, which is hidden meanwhile. After a rebuild the highlighted sprite stays
 * hidden until setSelectIndex places it.
 */
#include "framework/scroll/VKTrackBar.h"

#include "framework/nodes/VKSprite.h"
#include "platform/log/Log.h"

namespace
{
// Plain dots use tags from 0 up, so -1 can't clash with an index.
constexpr int kSelectedDotTag = -1;
constexpr int kSelectedDotZ = 1;
constexpr const char* kLogTag = "VKUtils";
} // namespace

VKTrackBar* VKTrackBar::create()
{
    auto* bar = new VKTrackBar();
    return engine::autoreleaseIfInitialised(bar, bar->init());
}

bool VKTrackBar::init()
{
    if (!VKLayer::init())
        return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}

void VKTrackBar::setSpriteFile(const char* dotFile, const char* selectedDotFile, float scale, float spacing)
{
    // A null name becomes empty, which recreateSprites treats as no file.
    m_dotFileName = dotFile ? dotFile : "";
    m_selectedDotFileName = selectedDotFile ? selectedDotFile : "";
    m_dotScale = scale;
    m_dotSpacing = spacing;
    recreateSprites();
}

void VKTrackBar::setCount(int n)
{
    if (n <= 0)
        return;
    m_count = n;
    recreateSprites();
    setSelectIndex(1);
}

void VKTrackBar::setSelectIndex(int i)
{
    if (i < 0 || i >= m_count)
        return;
    // The check for -1 matters because that is also the highlighted dot's tag. Showing the old dot
    // before hiding the new one lets the same index be selected twice and still end up hidden.
    if (engine::Node* old = m_selectedIndex >= 0 ? getChildByTag(m_selectedIndex) : nullptr)
        old->setVisible(true);
    engine::Node* dot = getChildByTag(i);
    if (m_selectedDot && dot)
    {
        m_selectedDot->setPosition(dot->getPosition());
        m_selectedDot->setVisible(true);
        dot->setVisible(false);
    }
    m_selectedIndex = i;
}

void VKTrackBar::recreateSprites()
{
    removeAllChildrenWithCleanup(true);
    // The sprite was a child and has just been removed, so the pointer must not outlive this step.
    m_selectedDot = nullptr;
    if (m_count < 1 || m_dotFileName.empty())
        return;
    if (m_selectedDotFileName.empty())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKTrackBar::recreateSprites",
            "no highlighted dot file");
        return;
    }

    // Every sprite is made before any is added, so a missing picture leaves the bar empty.
    VKSprite* selected = VKSprite::create(m_selectedDotFileName.c_str(), true);
    std::vector<VKSprite*> dots;
    for (int i = 0; selected && i < m_count; ++i)
    {
        VKSprite* dot = VKSprite::create(m_dotFileName.c_str(), true);
        if (!dot)
            break;
        dots.push_back(dot);
    }
    if (!selected || static_cast<int>(dots.size()) != m_count)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKTrackBar::recreateSprites",
            (m_dotFileName + ", " + m_selectedDotFileName).c_str());
        return;
    }

    selected->setScale(m_dotScale);
    // With both kinds of dot anchored at their corner, setSelectIndex can copy a dot's position
    // unchanged.
    selected->setAnchorPoint(engine::Vec2::ZERO);
    selected->setVisible(false);
    addChild(selected, kSelectedDotZ, kSelectedDotTag);
    m_selectedDot = selected;
    // Measured after setScale, so the width includes the scale. The highlighted dot's size sets
    // the step for the whole row: width 10, spacing 4 and three dots give x = 0, 14, 28 and a
    // content width of 2 * 4 + 3 * 10 = 38.
    const engine::Size dotSize = selected->getBoundingBox().size;
    setContentSize(engine::Size((m_count - 1) * m_dotSpacing + dotSize.width * m_count, dotSize.height));

    for (int i = 0; i < m_count; ++i)
    {
        VKSprite* dot = dots[static_cast<size_t>(i)];
        dot->setScale(m_dotScale);
        dot->setAnchorPoint(engine::Vec2::ZERO);
        dot->setPosition(i * (dotSize.width + m_dotSpacing), 0.0f);
        addChild(dot, 0, i);
    }
}

VKBase* VKTrackBar::clone(bool withTouch, bool clonePlainChildren)
{
    VKTrackBar* copy = VKTrackBar::create();
    if (!copy)
        return nullptr;
    copyProperties(this, copy, withTouch);
    copy->m_dotFileName = m_dotFileName;
    copy->m_selectedDotFileName = m_selectedDotFileName;
    copy->m_dotScale = m_dotScale;
    copy->m_dotSpacing = m_dotSpacing;
    // Set directly, since setCount would select index 1 and refuse a count of 0.
    copy->m_count = m_count;
    copy->recreateSprites();
    // Needs the new dots in place; a selection of -1 is refused, which leaves the copy's own -1.
    copy->setSelectIndex(m_selectedIndex);
    return copy;
}
