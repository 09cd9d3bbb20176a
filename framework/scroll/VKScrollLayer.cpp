// Settling after a drag. In page mode a release past 100 points turns the page; otherwise the layer moves back
// to the page it is on. In free mode a quick release (under 300 ms, more than 30 points) flings: the target is
// the drag carried on 200 / elapsedMs times (integer division, so a slow release carries nothing), bounded to a
// screen past either end. A target past an end overshoots 50 points in 0.1 s and springs back in 0.3 s; the
// rubber band while dragging follows the finger by 50 / (distance past the end + 50). Every move is one
// tagged sequence, so a touch or a new settle replaces the one under way.
#include "framework/scroll/VKScrollLayer.h"

#include "framework/scroll/VKScrollItem.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/scroll/VKTrackBar.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <deque>
#include <cmath>

namespace
{
// Compared strictly: a drag of exactly 100 points stays on its page.
constexpr float kPageTurnDistance = 100.0f;
constexpr float kFlingMinDistance = 30.0f;
// Inclusive, so 299 ms still flings and 300 ms does not.
constexpr int64_t kFlingMaxMs = 299;
constexpr int64_t kFlingMultiplierMs = 200;
constexpr float kOvershoot = 50.0f;
constexpr float kRubberBand = 50.0f;
constexpr float kOvershootSeconds = 0.1f;
constexpr float kSettleSeconds = 0.3f;
constexpr float kBackIntoRangeSeconds = 0.2f;
constexpr float kResumeDelaySeconds = 0.1f;
// A remainder of up to this share of a window does not make a page of its own.
constexpr float kPageRemainder = 0.05f;
// Reach to either side across the scroll axis in setLimitScroll, which bounds the drag along the
// axis only.
constexpr float kUnboundedDrag = 10000.0f;
// One fixed key, so pauseScroll can cancel a waiting resume. The insert and remove keys get a
// running number appended, so several item changes can wait at the same time.
constexpr const char* kResumeKey = "scrollResumeKey";
constexpr const char* kInsertKey = "scrollInsertItemKey";
constexpr const char* kRemoveKey = "scrollRemoveItemKey";
} // namespace

// Shared by the layers and counted up before each use, so that waiting item changes don't share a
// timer key.
int VKScrollLayer::s_scheduleNo = 0;

VKScrollLayer::VKScrollLayer() = default;

// Gives back the three kinds of reference the layer holds: its items, the contents whose insert
// timer has not fired yet, and the background. A finished insert has already left
// m_pendingInserts, so its content is not released twice.
VKScrollLayer::~VKScrollLayer()
{
    clearItems();
    for (engine::Node* node : m_pendingInserts)
        node->release();
    if (m_background)
        m_background->nodeInstance()->release();
}

bool VKScrollLayer::init()
{
    if (!VKLayer::init())
        return false;
    setClickAble(false);
    setMoveAble(true);
    setRelativeMove(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
    // isHScrollbox is virtual, so the axis can be asked here but not in the constructor, where the
    // derived class's answer is not reached yet.
    setHorizontalMove(isHScrollbox());
    setVerticalMove(!isHScrollbox());
    return true;
}

// Drops the layer's reference to each item but leaves the content nodes in place: they are
// children of the layer, and initWithItems removes them in a step of its own.
void VKScrollLayer::clearItems()
{
    for (VKScrollItem* item : m_items)
        item->release();
    m_items.clear();
}

// --- Axis helpers.

float VKScrollLayer::axisPosition() const
{
    return isHScrollbox() ? getPositionX() : getPositionY();
}

void VKScrollLayer::setAxisPosition(float position)
{
    if (isHScrollbox())
        setPositionX(position);
    else
        setPositionY(position);
}

float VKScrollLayer::windowLength() const
{
    return isHScrollbox() ? m_scrollRect.size.width : m_scrollRect.size.height;
}

float VKScrollLayer::axisScale() const
{
    return isHScrollbox() ? getScaleX() : getScaleY();
}

float VKScrollLayer::itemLength(const VKScrollItem* item) const
{
    return isHScrollbox() ? item->getLengthX() : item->getLengthY();
}

// Length of slots 0 to index in the parent's units, each slot with the space after it. Two slots
// of 100 with a space of 10 at scale 0.5 give (110 + 110) * 0.5 = 110. Index -1 gives 0, and an
// index past the end gives the whole length.
float VKScrollLayer::slotsLength(int index) const
{
    float sum = 0.0f;
    for (int i = 0; i <= index && i < getItemCount(); ++i)
        sum += itemLength(m_items[static_cast<size_t>(i)]) + m_itemSpace;
    return sum * axisScale();
}

// The finger in the space in which the layer itself is positioned, so its steps can be added to
// the layer's position. Without a touch it returns the last drag point, which makes the next step
// zero.
engine::Vec2 VKScrollLayer::fingerInParent(engine::Touch* touch) const
{
    if (!touch)
        return m_lastDragPoint;
    return getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

void VKScrollLayer::computePageCount()
{
    const float window = windowLength();
    // Keeps the division below valid: a window without length counts as a single page, or none
    // when there are no items.
    if (window <= 0.0f)
    {
        m_pageCount = m_items.empty() ? 0.0f : 1.0f;
        return;
    }
    const float content = isHScrollbox() ? m_contentWidth : m_contentHeight;
    const float q = content / window;
    const float whole = std::floor(q);
    // With a window of 300, a content of 910 gives 3.03 and stays at 3 pages, while 930 gives 3.1
    // and makes a fourth.
    m_pageCount = whole + (q - whole > kPageRemainder ? 1.0f : 0.0f);
    // Short or zero-length items still make a page: with none, the current page would read -1.
    if (!m_items.empty())
        m_pageCount = std::max(m_pageCount, 1.0f);
}

// --- Building.

void VKScrollLayer::initWithSubNodes(bool clip)
{
    // Tells insertItem to measure from the layer's own edges instead of from the scroll rectangle,
    // as the children here were laid out in the layer's space.
    m_fromSubNodes = true;
    m_scrollRect = getBoundingBox();
    if (clip)
        setClipArea(m_scrollRect, true);
    m_touchRect = m_scrollRect;
    setCustomizeTouchRect(m_touchRect, true);
    m_selectedItem = -1;
    m_preSelectedItem = -2;
    clearItems();

    const bool horizontal = isHScrollbox();
    // A copy, so sorting does not disturb the layer's own child list. The order is left to right,
    // or top to bottom with y falling; children at the same position keep their order.
    std::vector<engine::Node*> children = getChildren();
    std::stable_sort(children.begin(), children.end(), [horizontal](engine::Node* a, engine::Node* b) {
        return horizontal ? a->getPositionX() < b->getPositionX() : a->getPositionY() > b->getPositionY();
    });

    const engine::Size size = getContentSize();
    float largestMaxX = 0.0f;
    float smallestMinY = 0.0f;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const engine::Rect c = children[i]->getBoundingBox();
        largestMaxX = i == 0 ? c.getMaxX() : std::max(largestMaxX, c.getMaxX());
        smallestMinY = i == 0 ? c.getMinY() : std::min(smallestMinY, c.getMinY());
        VKBase* base = VKBase::convertToVKBase(children[i]);
        // A child that is no VKBase still counts for the content's bounds and as a neighbour, but
        // gets no slot. This also keeps the rule that an item in m_items has content, which the
        // methods below rely on without testing.
        if (!base)
            continue;
        // The content must let touches through, or a drag that starts on an item would not reach
        // the layer.
        base->setTouchSwallowsTouches(false);
        if (getTouchPriority() != 0)
            base->setTouchPriority(getTouchPriority() - 1);

        // Slots meet halfway between neighbours, and the first one starts at the layer's edge.
        // With children at 0 to 100 and 120 to 220, the first slot runs from 0 to 110 and the
        // second from 110 to 220.
        const bool isFirst = i == 0;
        const bool isLast = i + 1 == children.size();
        float lengthX = 0.0f;
        float lengthY = 0.0f;
        const engine::Rect p = isFirst ? engine::Rect() : children[i - 1]->getBoundingBox();
        const engine::Rect n = isLast ? engine::Rect() : children[i + 1]->getBoundingBox();
        if (horizontal)
        {
            const float start = isFirst ? 0.0f : p.getMaxX() + (c.getMinX() - p.getMaxX()) / 2.0f;
            const float end = isLast ? c.getMaxX() : c.getMaxX() + (n.getMinX() - c.getMaxX()) / 2.0f;
            lengthX = end - start;
            lengthY = size.height;
        }
        else
        {
            const float start = isFirst ? size.height : p.getMinY() - (p.getMinY() - c.getMaxY()) / 2.0f;
            const float end = isLast ? c.getMinY() : c.getMinY() - (c.getMinY() - n.getMaxY()) / 2.0f;
            lengthY = start - end;
            lengthX = size.width;
        }
        VKScrollItem* item = VKScrollItem::create(base, lengthX, lengthY);
        // The tag is the item's index in m_items, not the child's place among the children;
        // getItemIndex reads it back.
        children[i]->setTag(getItemCount());
        item->retain();
        m_items.push_back(item);
    }

    if (horizontal)
    {
        m_contentWidth = largestMaxX * getScaleX();
        m_contentHeight = m_scrollRect.size.height;
    }
    else
    {
        m_contentWidth = m_scrollRect.size.width;
        // Children reaching below the layer's lower edge lengthen the content: a window of 400
        // with the lowest child at -200 gives 600 at scale 1.
        m_contentHeight = m_scrollRect.size.height + (-smallestMinY) * getScaleY();
    }
    // Where the layer stands now counts as the start of page 0. The scroll range and the page
    // positions are measured from here, so the layer must be in its place before this call.
    m_firstPagePosition = getPosition();
    computePageCount();
    m_currentPage = 0.0f;
    m_previousPage = 0.0f;
    m_firstPageLoaded = false;
}

void VKScrollLayer::initWithItems(const std::vector<VKScrollItem*>& items, const engine::Rect& scrollRect,
    const engine::Rect* touchRect, bool lazyLoad, unsigned char effectOpacity, const engine::Color3B& effectColor,
    bool clickable, bool itemTouchRects, bool clip, float itemSpace, float offset)
{
    m_lazyLoad = lazyLoad;
    m_scrollRect = scrollRect;
    m_touchRect = touchRect ? *touchRect : scrollRect;
    m_selectedItem = -1;
    m_preSelectedItem = -2;
    setCustomizeTouchRect(m_touchRect, true);
    m_itemSpace = std::max(itemSpace, 0.0f);
    // Full opacity and white leave the look unchanged, so the press effect can be switched off
    // altogether.
    const bool noPressEffect = effectOpacity == 255 && effectColor == engine::Color3B::WHITE;

    // Retain the new list before letting go of the old one: the two may share items, and the contents of
    // shared items are children that the removal below would otherwise free.
    std::vector<VKScrollItem*> kept;
    std::deque<engine::RefGuard> keptContents;
    for (VKScrollItem* item : items)
    {
        // Later code uses an item's content without a null test, so an item without one must not
        // get into m_items.
        if (!item || !item->getContentNode())
        {
            engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", __func__,
                "item without content skipped");
            continue;
        }
        item->retain();
        keptContents.emplace_back(item->getContentNode());
        kept.push_back(item);
    }
    clearItems();
    m_items = kept;
    removeAllChildrenWithCleanup(true);
    if (m_items.empty())
        return;
    if (clip)
        setClipArea(m_scrollRect, true);

    const bool horizontal = isHScrollbox();
    // Start edge of the next slot: it moves right from the left edge of the window, or down from
    // its top edge.
    float cursor = horizontal ? scrollRect.origin.x + offset : scrollRect.getMaxY() - offset;
    m_contentWidth = horizontal ? 0.0f : scrollRect.size.width;
    m_contentHeight = horizontal ? scrollRect.size.height : 0.0f;
    std::vector<float> slotOffsets;
    for (VKScrollItem* item : m_items)
    {
        engine::Node* node = item->getContentNode();
        float slotOffset = 0.0f;
        if (horizontal)
        {
            // With a space between items the anchor is moved to the slot's start edge, so the node
            // stands at the cursor itself. Without a space the anchor stays and the position makes
            // up for it: a 100 wide slot at cursor 200 with anchor 0.5 puts the node at 250.
            if (m_itemSpace > 0.0f)
                node->setAnchorPoint(engine::Vec2(0.0f, node->getAnchorPoint().y));
            else
                slotOffset = item->getLengthX() * node->getAnchorPoint().x;
            node->setPositionX(cursor + slotOffset);
            cursor += item->getLengthX() + m_itemSpace;
            m_contentWidth += item->getLengthX() + m_itemSpace;
        }
        else
        {
            if (m_itemSpace > 0.0f)
                node->setAnchorPoint(engine::Vec2(node->getAnchorPoint().x, 1.0f));
            else
                slotOffset = item->getLengthY() * (1.0f - node->getAnchorPoint().y);
            node->setPositionY(cursor - slotOffset);
            cursor -= item->getLengthY() + m_itemSpace;
            m_contentHeight += item->getLengthY() + m_itemSpace;
        }
        slotOffsets.push_back(slotOffset);
    }

    for (size_t i = 0; i < m_items.size(); ++i)
    {
        VKScrollItem* item = m_items[i];
        VKBase* base = item->getContentBase();
        engine::Node* node = base->nodeInstance();
        // getItemIndex relies on this tag; insertItem and removeItem shift the tags to keep them
        // equal to the indexes.
        node->setTag(static_cast<int>(i));
        base->saveCurrentProperties();
        base->setTouchSwallowsTouches(false);
        if (getTouchPriority() != 0)
            base->setTouchPriority(getTouchPriority() - 1);
        base->setClickAble(clickable);
        base->setClickEffect(!noPressEffect);
        // Also without a press effect: selecting an item shows these values.
        base->setEffectOpacity(effectOpacity);
        base->setEffectColor(effectColor);
        // The suffix is read here only, so setSpriteItemSelectedSuffix has to be called before the
        // items are handed over.
        if (m_hasItemSelectedSuffix)
            base->setSelectedSpriteSuffix(m_itemSelectedSuffix.c_str(), m_itemSelectedSuffixExtra.c_str(), false);
        if (itemTouchRects && base->getVKInstanceType() == kInstanceLayer)
        {
            const engine::Rect area = horizontal
                ? engine::Rect(-slotOffsets[i], m_touchRect.origin.y - node->getPositionY(), item->getLengthX(),
                      m_touchRect.size.height)
                : engine::Rect(m_touchRect.origin.x - node->getPositionX(), -slotOffsets[i], m_touchRect.size.width,
                      item->getLengthY());
            base->setCustomizeTouchRect(area, true);
        }
        if (clickable)
        {
            // Something else may keep the content alive after the layer is gone. The weak pointer
            // is then null and the click is dropped, where a bare this would dangle.
            engine::WeakPtr<engine::Node> self(this);
            base->setOnClick([self](engine::Node* clicked, VKTouchEvent* event) {
                if (auto* layer = static_cast<VKScrollLayer*>(self.get()))
                    layer->doItemClick(clicked, event);
            });
        }
        addChild(node);
    }

    // Slots are summed in the layer's own units, while the window and the scroll range are in the
    // parent's, so the scale is applied once at the end.
    m_contentWidth *= getScaleX();
    m_contentHeight *= getScaleY();
    computePageCount();
    m_currentPage = 0.0f;
    // Equal page numbers keep showPage from reporting a page change when it first shows page 0.
    m_previousPage = 0.0f;
    m_firstPageLoaded = false;
}

// --- Pages and positions.

void VKScrollLayer::walkPageItems(float page, bool vertical, int* first, int* last, float* offset) const
{
    const float s = vertical ? getScaleY() : getScaleX();
    const float window = vertical ? m_scrollRect.size.height : m_scrollRect.size.width;
    const float pageStart = window * page;
    // One point of slack: a slot that ends at the page's border, or just short of it through
    // rounding, closes the page instead of drawing in the next slot.
    const float pageEnd = window * (page + 1.0f) - 1.0f;
    const float origin = vertical ? m_firstPagePosition.y : -m_firstPagePosition.x;
    int firstIndex = -1;
    int lastIndex = getItemCount() - 1;
    float firstOffset = 0.0f;
    float slotEnd = 0.0f;
    float lengthEnd = 0.0f;
    for (int i = 0; i < getItemCount(); ++i)
    {
        const VKScrollItem* item = m_items[static_cast<size_t>(i)];
        const float length = (vertical ? item->getLengthY() : item->getLengthX()) * s;
        const float slot = ((vertical ? item->getLengthY() : item->getLengthX()) + m_itemSpace) * s;
        slotEnd += slot;
        lengthEnd += length;
        // A slot cut by the page's start opens this page only if more than half of its length lies
        // past that start. With slots of 250 and a window of 300, slot 1 has 200 of its 250 past
        // the start, so page 1 begins with it, at offset 250.
        if (firstIndex < 0 && lengthEnd - pageStart > length / 2.0f)
        {
            firstIndex = i;
            firstOffset = slotEnd - slot + origin;
        }
        if (slotEnd >= pageEnd)
        {
            lastIndex = i;
            break;
        }
    }
    // A page past the content shows its last slot.
    if (firstIndex < 0 && lastIndex >= 0)
    {
        firstIndex = lastIndex;
        firstOffset = slotEnd - ((vertical ? m_items.back()->getLengthY() : m_items.back()->getLengthX()) +
                                    m_itemSpace) * s + origin;
    }
    if (first)
        *first = firstIndex;
    if (last)
        *last = lastIndex;
    if (offset)
        *offset = firstOffset;
}

void VKScrollLayer::getPageItems(float page, int* first, int* last, float* offset)
{
    walkPageItems(page, false, first, last, offset);
}

// Goes to a page in this order: bring the number into range, load textures, move, then report the
// change. An animated move sends its stop event when the settle ends, after the page change
// callback; an immediate one sends it before that callback.
void VKScrollLayer::showPage(float page, bool asyncLoad, bool animated)
{
    // With no items there is no last page to bring the number back to, so the layer returns to its
    // start and still reports that it stopped.
    if (m_items.empty())
    {
        stopActionByTag(kScrollActionTag);
        m_currentPage = 0.0f;
        m_previousPage = 0.0f;
        setPosition(m_firstPagePosition);
        m_firstPageLoaded = true;
        doEventScrollStoped(this);
        return;
    }
    // Numbers outside the range stop at the ends while page scrolling is on and wrap around while
    // it is off. With 3 pages, asking for page 3 gives page 2 or page 0, and asking for page -1
    // gives page 0 or page 2.
    if (page < 0.0f)
        page = m_isPageScrollAni ? 0.0f : m_pageCount - 1.0f;
    else if (page >= m_pageCount)
        page = m_isPageScrollAni ? m_pageCount - 1.0f : 0.0f;

    m_currentPage = page;
    float offset = 0.0f;
    getPageItems(page, nullptr, nullptr, &offset);
    if (m_lazyLoad)
        lazyLoadPage(page, asyncLoad);
    // The offset grows along the content. A horizontal layer moves left to show later items, so
    // its sign is turned; a vertical one moves up.
    const float target = isHScrollbox() ? -offset : offset;

    if (m_isPageScrollAni && animated)
        runSettle(target, kSettleSeconds, false, 0.0f);
    else
    {
        stopActionByTag(kScrollActionTag);
        setAxisPosition(target);
        doEventScrollStoped(this);
    }

    // Showing the same page again, as showCurrPage does after a short drag, reports nothing.
    if (m_currentPage != m_previousPage)
    {
        const int current = static_cast<int>(m_currentPage);
        const int previous = static_cast<int>(m_previousPage);
        if (VKTrackBar* bar = m_pageIndicator.get())
            bar->setSelectIndex(current);
        if (m_onPageChange)
            m_onPageChange(this, current, previous);
    }
    m_previousPage = m_currentPage;
    m_firstPageLoaded = true;
}

void VKScrollLayer::showCurrPage(bool animated)
{
    showPage(m_currentPage, true, animated);
}

void VKScrollLayer::showNextPage()
{
    showPage(m_currentPage + 1.0f, true, true);
}

void VKScrollLayer::showPrevPage()
{
    showPage(m_currentPage - 1.0f, true, true);
}

// Lets onEnter run more than once without sending the layer back: once a page has been shown, this
// does nothing until the items are set up anew.
void VKScrollLayer::loadFirstPageOnce(bool asyncLoad, bool animated)
{
    if (!m_firstPageLoaded)
        showPage(m_currentPage, asyncLoad, animated);
}

void VKScrollLayer::showPageAndHideOther(float page)
{
    // With lazy loading this also makes the neighbouring pages visible, so the hiding below has to
    // come after it.
    showPage(page, m_lazyLoad, false);
    int first = -1;
    int last = -1;
    getPageItems(m_currentPage, &first, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i)
    {
        if (i < first || i > last)
            m_items[static_cast<size_t>(i)]->getContentNode()->setVisible(false);
    }
}

void VKScrollLayer::showLast(bool asyncLoad, bool animated)
{
    if (m_paging)
    {
        showPage(m_pageCount - 1.0f, asyncLoad, animated);
        return;
    }
    // The end of the content is the lowest x but the highest y. The zero update that follows loads
    // textures there and reports the stop.
    setAxisPosition(isHScrollbox() ? getMinPosition() : getMaxPosition());
    updateScrollPosition(0.0f, 0);
}

float VKScrollLayer::getCurrentPage()
{
    // In free mode the result follows the position and is usually fractional; in page mode it is
    // the page last shown, even while the layer is still moving to it.
    return m_paging ? m_currentPage : getPageFromPosition(axisPosition());
}

int VKScrollLayer::getCurrentPageFirstItem()
{
    int first = -1;
    getPageItems(getCurrentPage(), &first, nullptr, nullptr);
    return first;
}

float VKScrollLayer::getPageFromPosition(float position)
{
    const float window = windowLength();
    if (window <= 0.0f || m_pageCount <= 0.0f)
        return 0.0f;
    // Distance from the start in windows: with the start at 0, a window of 300 and a horizontal
    // position of -450, the page is 1.5. Pulled before the start the result is negative;
    // lazyLoadPage bounds it itself.
    const float page = isHScrollbox() ? (m_firstPagePosition.x - position) / window
                                      : (position - m_firstPagePosition.y) / window;
    return page >= m_pageCount ? m_pageCount - 1.0f : page;
}

// For x this is the end of the content, for y its start. With the start at 0, a content of 900 and
// a window of 300, x runs from -600 to 0 and y from 0 to 600, before the extra spaces. Content
// shorter than the window leaves no range beyond those spaces.
float VKScrollLayer::getMinPosition()
{
    if (isHScrollbox())
    {
        const float first = m_firstPagePosition.x;
        return std::min(first, first - (m_contentWidth - m_scrollRect.size.width)) - m_lastSpace;
    }
    return m_firstPagePosition.y - m_firstSpace;
}

float VKScrollLayer::getMaxPosition()
{
    if (isHScrollbox())
        return m_firstPagePosition.x + m_firstSpace;
    const float first = m_firstPagePosition.y;
    return std::max(first, first + m_contentHeight - m_scrollRect.size.height) + m_lastSpace;
}

engine::Vec2 VKScrollLayer::getLastPagePosition()
{
    if (isHScrollbox())
        return engine::Vec2(getMinPosition(), getPositionY());
    return engine::Vec2(getPositionX(), getMaxPosition());
}

// Replaces any settle under way, including its final stop event, so only the move that runs to its
// end reports one. The coordinate across the axis is taken when the steps are built and stays
// fixed during the move.
void VKScrollLayer::runSettle(float target, float duration, bool hasOvershoot, float overshootTarget)
{
    stopActionByTag(kScrollActionTag);
    const bool horizontal = isHScrollbox();
    auto at = [this, horizontal](float position) {
        return horizontal ? engine::Vec2(position, getPositionY()) : engine::Vec2(getPositionX(), position);
    };
    std::vector<engine::FiniteTimeAction*> steps;
    if (hasOvershoot)
    {
        // A limited layer must not leave its range, so an empty delay stands in for the overshoot
        // and the move goes straight to the target.
        if (m_limitScroll)
            steps.push_back(engine::DelayTime::create(0.0f));
        else
            steps.push_back(engine::EaseSineIn::create(engine::MoveTo::create(kOvershootSeconds, at(overshootTarget))));
    }
    steps.push_back(engine::EaseSineOut::create(engine::MoveTo::create(duration, at(target))));
    // The action goes with the layer, so the bare pointer cannot outlive it.
    steps.push_back(engine::CallFunc::create([this]() { doEventScrollStoped(this); }));
    engine::Action* move = engine::Sequence::create(steps);
    move->setTag(kScrollActionTag);
    runAction(move);
}

// Decides where the layer goes after a release. The setters call it with zero delta and time,
// which can neither turn a page nor fling: it then brings the layer back into range, or onto its
// current page in page mode.
void VKScrollLayer::updateScrollPosition(float delta, int64_t elapsedMs)
{
    if (!m_isPageScrollAni)
        return;
    if (m_paging)
    {
        // Dragging left or up leads to the next page: a horizontal delta of -120 goes forward and
        // 120 goes back.
        const bool forward = isHScrollbox() ? delta < -kPageTurnDistance : delta > kPageTurnDistance;
        const bool backward = isHScrollbox() ? delta > kPageTurnDistance : delta < -kPageTurnDistance;
        if (forward)
            showNextPage();
        else if (backward)
            showPrevPage();
        else
            showCurrPage(true);
        return;
    }

    const float position = axisPosition();
    const float minimum = getMinPosition();
    const float maximum = getMaxPosition();
    // The lower limit of 1 ms also guards the division below, and a zero time from the setters
    // takes the other path.
    if (elapsedMs >= 1 && elapsedMs <= kFlingMaxMs && std::fabs(delta) > kFlingMinDistance)
    {
        const engine::Size screen = engine::Director::getInstance()->getWinSize();
        const float screenLength = isHScrollbox() ? screen.width : screen.height;
        // A drag of -60 in 90 ms gives 200 / 90 = 2, so from -200 the target is -320. The position
        // already contains the drag itself; this adds to it.
        const auto k = static_cast<float>(kFlingMultiplierMs / elapsedMs);
        const float target = std::min(std::max(position + k * delta, minimum - screenLength), maximum + screenLength);
        if (target < minimum)
        {
            if (m_lazyLoad)
                lazyLoadPage(getPageFromPosition(minimum), true);
            runSettle(minimum, kSettleSeconds, true, minimum - kOvershoot);
        }
        else if (target > maximum)
        {
            if (m_lazyLoad)
                lazyLoadPage(getPageFromPosition(maximum), true);
            runSettle(maximum, kSettleSeconds, true, maximum + kOvershoot);
        }
        else
        {
            // Textures are requested for the place where the layer will stop, before it starts
            // moving, so they can load during the move.
            if (m_lazyLoad)
                lazyLoadPage(getPageFromPosition(target), true);
            runSettle(target, kSettleSeconds, false, 0.0f);
        }
        return;
    }

    // A slow or short release stays where it is, unless it is past an end; then the layer goes
    // back to that end without an overshoot.
    const float target = std::min(std::max(position, minimum), maximum);
    if (m_lazyLoad)
        lazyLoadPage(getPageFromPosition(target), true);
    if (target != position)
        runSettle(target, kBackIntoRangeSeconds, false, 0.0f);
    else
        doEventScrollStoped(this);
}

// Loads and shows the items from the page before to the page after the given one and hides the
// rest. With 5 pages, page 2 covers pages 1 to 3, and page 0 covers 0 and 1. Hidden items are only
// made invisible; their textures are not released here.
void VKScrollLayer::lazyLoadPage(float page, bool async)
{
    if (m_items.empty())
        return;
    page = std::min(std::max(page, 0.0f), std::max(m_pageCount - 1.0f, 0.0f));
    int first = -1;
    int last = -1;
    int unused = -1;
    getPageItems(page > 0.0f ? page - 1.0f : page, &first, &unused, nullptr);
    getPageItems(page < m_pageCount - 1.0f ? page + 1.0f : page, &unused, &last, nullptr);
    first = std::max(first, 0);
    last = std::min(last, getItemCount() - 1);
    for (int i = 0; i < getItemCount(); ++i)
    {
        VKScrollItem* item = m_items[static_cast<size_t>(i)];
        const bool inRange = i >= first && i <= last;
        if (inRange)
            item->getContentBase()->loadSpriteTexture(async);
        item->getContentNode()->setVisible(inRange);
    }
}

// --- Window and content.

void VKScrollLayer::setScrollRect(const engine::Rect& rect)
{
    m_scrollRect = rect;
    m_touchRect = rect;
    if (isClipAreaEnabled())
        setClipArea(rect, true);
    setCustomizeTouchRect(m_touchRect, true);
    // The range depends on the window's length, so the layer may now be past an end.
    updateScrollPosition(0.0f, 0);
}

void VKScrollLayer::resetScrollRectWithBoundingBox()
{
    // Must come before setScrollRect, which settles the layer within a range measured from this
    // position.
    m_firstPagePosition = getPosition();
    setScrollRect(getBoundingBox());
}

void VKScrollLayer::setScrollFirstLastSpace(float first, float last)
{
    m_firstSpace = first;
    m_lastSpace = last;
    updateScrollPosition(0.0f, 0);
}

// Takes the length in the parent's units, scale included. It neither recounts pages nor moves the
// layer; refreshContent does both around it.
void VKScrollLayer::setScrollContentLength(float length)
{
    if (isHScrollbox())
        m_contentWidth = length;
    else
        m_contentHeight = length;
}

void VKScrollLayer::refreshScrollContent()
{
    refreshContent(false);
}

void VKScrollLayer::refreshContent(bool recountPages)
{
    setScrollContentLength(slotsLength(getItemCount() - 1));
    // Before settling: in page mode the settle clamps to the page count.
    if (recountPages)
        computePageCount();
    // A paused layer is left where it is; its new length counts from the next settle.
    if (!m_scrollPaused)
        updateScrollPosition(0.0f, 0);
}

void VKScrollLayer::setLimitScroll(bool on, float beyondMax, float beyondMin)
{
    m_limitScroll = on;
    if (!on)
    {
        setMoveAbleRect(engine::Rect());
        return;
    }
    // The rectangle is worked out once from the current range, so call this again when the
    // content, window or spaces change. With a range of -600 to 0, beyondMin 20 and beyondMax 30,
    // it starts at -620 and is 650 long, ending at 30.
    const float minimum = getMinPosition();
    const float along = (getMaxPosition() - minimum) + beyondMin + beyondMax;
    if (isHScrollbox())
        setMoveAbleRect(engine::Rect(minimum - beyondMin, -kUnboundedDrag, along, 2.0f * kUnboundedDrag));
    else
        setMoveAbleRect(engine::Rect(-kUnboundedDrag, minimum - beyondMin, 2.0f * kUnboundedDrag, along));
}

void VKScrollLayer::pauseScroll()
{
    // A resume still waiting for its delay would otherwise switch the layer on again after this
    // pause.
    unschedule(kResumeKey);
    m_scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void VKScrollLayer::resumeScroll()
{
    // Touch comes back only after the delay, and until then the layer counts as paused:
    // refreshContent and doEventMoveEnded do not settle it.
    scheduleOnce(
        [this](float) {
            m_scrollPaused = false;
            setHorizontalMove(isHScrollbox());
            setVerticalMove(!isHScrollbox());
            setEnabled(true, false);
        },
        kResumeDelaySeconds, kResumeKey);
}

// --- Items and selection.

VKScrollItem* VKScrollLayer::getItem(int index) const
{
    if (index < 0 || index >= getItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int VKScrollLayer::getItemIndex(engine::Node* node) const
{
    return node ? node->getTag() : -1;
}

VKScrollItem* VKScrollLayer::getItem(engine::Node* node) const
{
    VKScrollItem* item = getItem(getItemIndex(node));
    // The tag alone proves nothing, since an unrelated node may carry the same number; the content
    // has to be this very node.
    return item && item->getContentNode() == node ? item : nullptr;
}

// Puts the item in the list at once, slides the later ones away after the delay, and adds the
// content as a child when the slide is over. Indexes therefore count the new item from the start,
// while the content length follows at the end. An index outside the list is moved to its nearest
// end.
engine::Vec2 VKScrollLayer::insertItem(int index, VKScrollItem* item, float duration, const LayerCallback& callback,
    float delay)
{
    if (!item || !item->getContentNode())
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "VKScrollLayer::insertItem", "no content");
        return engine::Vec2::ZERO;
    }
    const int at = index < 0 ? 0 : std::min(index, getItemCount());
    item->retain();
    m_items.insert(m_items.begin() + at, item);
    // The content length is still the old one, so this mainly lifts the count of an empty layer
    // from 0 to 1; the new slot is counted when refreshContent runs.
    computePageCount();
    engine::Node* content = item->getContentNode();
    // An item does not retain its content, and until the timer fires no parent needs to hold it
    // either. The timer gives this reference back, or the destructor if the layer goes first.
    content->retain();
    m_pendingInserts.push_back(content);

    const bool horizontal = isHScrollbox();
    engine::Vec2 origin;
    if (horizontal)
        origin = m_fromSubNodes ? engine::Vec2::ZERO : engine::Vec2(m_scrollRect.origin.x, 0.0f);
    else
        origin = m_fromSubNodes ? engine::Vec2(0.0f, getContentSize().height)
                                : engine::Vec2(0.0f, m_scrollRect.getMaxY());
    const engine::Size shown = item->getContentBase()->getContentScaleSize();
    engine::Vec2 point;
    if (at == 0)
        point = origin + engine::Vec2(shown.width / 2.0f, -shown.height / 2.0f);
    else
    {
        float before = 0.0f;
        float beforeY = 0.0f;
        for (int i = 0; i < at; ++i)
        {
            before += m_items[static_cast<size_t>(i)]->getLengthX() + m_itemSpace;
            beforeY += m_items[static_cast<size_t>(i)]->getLengthY() + m_itemSpace;
        }
        // In the middle of the list the content is centred in its slot: with slots of 100, no
        // space and an insert at 2, x is the origin + 200 + 50. At the end it is set against the
        // slot's far edge, by half its shown size.
        point = origin + engine::Vec2(before, -beforeY);
        if (at == getItemCount() - 1)
            point = point + engine::Vec2(item->getLengthX() - shown.width / 2.0f,
                                -item->getLengthY() + shown.height / 2.0f);
        else
            point = point + engine::Vec2(item->getLengthX() / 2.0f, -item->getLengthY() / 2.0f);
    }
    // Only the coordinate along the axis is worked out; the other one stays as the caller set it.
    if (horizontal)
        point.y = content->getPositionY();
    else
        point.x = content->getPositionX();

    content->setTag(at);
    const engine::Vec2 shift = horizontal ? engine::Vec2(item->getLengthX() + m_itemSpace, 0.0f)
                                          : engine::Vec2(0.0f, -(item->getLengthY() + m_itemSpace));
    for (int i = at + 1; i < getItemCount(); ++i)
    {
        VKBase* later = m_items[static_cast<size_t>(i)]->getContentBase();
        engine::Node* node = later->nodeInstance();
        // The tags change now, not after the slide, so a node still moving already leads to its
        // right index.
        node->setTag(node->getTag() + 1);
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
            engine::MoveBy::create(duration, shift),
            engine::CallFunc::create([later]() { later->saveCurrentPosition(); })));
    }

    const std::string key = kInsertKey + std::to_string(++s_scheduleNo);
    // Runs when the later items have made room. The content is added before its extra reference is
    // released, so the layer holds it by then, and the length and pages are updated before the
    // callback sees the layer.
    scheduleOnce(
        [this, content, point, callback](float) {
            if (content->getParent() != this)
            {
                // Taken out of another parent without cleanup, so its running actions and timers
                // are not thrown away.
                if (content->getParent())
                    content->removeFromParentAndCleanup(false);
                addChild(content);
            }
            content->setPosition(point);
            if (VKBase* base = VKBase::convertToVKBase(content))
                base->saveCurrentPosition();
            m_pendingInserts.erase(std::find(m_pendingInserts.begin(), m_pendingInserts.end(), content));
            content->release();
            refreshContent(true);
            if (callback)
                callback(this);
        },
        delay + duration, key);
    return point;
}

engine::Vec2 VKScrollLayer::addItem(VKScrollItem* item, float duration, const LayerCallback& callback, float delay)
{
    return insertItem(getItemCount(), item, duration, callback, delay);
}

// The reverse of insertItem: later items close the gap at once, and the content length follows
// when their slide is over. An index outside the list does nothing, and neither does its callback.
void VKScrollLayer::removeItem(int index, float duration, bool removeNode, const LayerCallback& callback)
{
    VKScrollItem* item = getItem(index);
    if (!item)
        return;
    const engine::Vec2 shift = isHScrollbox() ? engine::Vec2(-(item->getLengthX() + m_itemSpace), 0.0f)
                                              : engine::Vec2(0.0f, item->getLengthY() + m_itemSpace);
    // Uses the old indexes, so it must run before the erase below.
    for (int i = index + 1; i < getItemCount(); ++i)
    {
        VKBase* later = m_items[static_cast<size_t>(i)]->getContentBase();
        engine::Node* node = later->nodeInstance();
        node->setTag(node->getTag() - 1);
        node->runAction(engine::Sequence::create(engine::MoveBy::create(duration, shift),
            engine::CallFunc::create([later]() { later->saveCurrentPosition(); })));
    }
    // The content is reached through the item, so it goes first; releasing the item may free it.
    // With removeNode false the content stays a child of the layer.
    if (removeNode && item->getContentNode())
        item->getContentNode()->removeFromParentAndCleanup(true);
    m_items.erase(m_items.begin() + index);
    item->release();

    const std::string key = kRemoveKey + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, callback](float) {
            refreshScrollContent();
            if (callback)
                callback(this);
        },
        duration, key);
}

void VKScrollLayer::removeItem(VKScrollItem* item, float duration, bool removeNode, const LayerCallback& callback)
{
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end())
        removeItem(static_cast<int>(found - m_items.begin()), duration, removeNode, callback);
}

void VKScrollLayer::removeItem(engine::Node* node, float duration, bool removeNode, const LayerCallback& callback)
{
    removeItem(getItemIndex(node), duration, removeNode, callback);
}

// An index outside the list, such as -1, only clears the selection. The old item is switched off
// before the new one is switched on, so selecting the same index again leaves it selected.
void VKScrollLayer::setSelectedItem(int index)
{
    m_preSelectedItem = m_selectedItem;
    if (VKScrollItem* old = getItem(m_selectedItem))
        old->getContentBase()->setIsSelected(false);
    m_selectedItem = index;
    if (VKScrollItem* item = getItem(index))
        item->getContentBase()->setIsSelected(true);
}

void VKScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* extra)
{
    m_hasItemSelectedSuffix = suffix != nullptr;
    m_itemSelectedSuffix = suffix ? suffix : "";
    m_itemSelectedSuffixExtra = extra ? extra : "";
}

// --- Other.

void VKScrollLayer::setPageChangedTrackbar(VKTrackBar* trackBar)
{
    m_pageIndicator = trackBar;
    if (!trackBar)
        return;
    // The count is handed over once, here; showPage later updates only the selected index. Connect
    // the bar after the items are set, and again when the number of pages changes.
    trackBar->setCount(static_cast<int>(m_pageCount));
    trackBar->setSelectIndex(static_cast<int>(m_currentPage));
    trackBar->setVisible(m_pageCount > 1.0f);
}

void VKScrollLayer::setBackground(VKBase* background, float x, float y)
{
    if (m_background)
    {
        engine::Node* old = m_background->nodeInstance();
        old->removeFromParentAndCleanup(true);
        old->release();
        m_background = nullptr;
    }
    if (!background)
        return;
    m_background = background;
    engine::Node* node = background->nodeInstance();
    // The layer's own reference besides the child's, so m_background stays valid even if the node
    // is taken out of the layer. It is released when the background is replaced or the layer is
    // destroyed.
    node->retain();
    node->setPosition(x, y);
    addChild(node, kBackgroundZOrder);
}

void VKScrollLayer::lockLayerJsonBackground()
{
    if (hasProtectedNode())
        scheduleUpdate();
}

// Keeps the locked background in the middle of the window by moving it against the layer. When the
// layer has not moved or been scaled since the last frame, nothing is done.
void VKScrollLayer::update(float dt)
{
    VKLayer::update(dt);
    if (!hasProtectedNode())
        return;
    const engine::AffineTransform transform = getNodeToParentTransform();
    if (m_hasLastTransform && transform == m_lastTransform)
        return;
    m_lastTransform = transform;
    m_hasLastTransform = true;
    const engine::Vec2 middle(m_scrollRect.getMidX(), m_scrollRect.getMidY());
    // The window is given in the parent's space, the child's position in the layer's: with the
    // layer's origin at x -200 and the window's middle at 150, the child goes to 350.
    const engine::Vec2 inLayer = getParentToNodeTransform().apply(middle);
    for (engine::Node* child : getProtectedNode()->getChildren())
    {
        if (child->getTag() == kLockedBackgroundTag)
            child->setPosition(inLayer);
    }
}

// Switching this off does more than stop the animation: dragging ends, updateScrollPosition does
// nothing, and showPage jumps and wraps around at the ends.
void VKScrollLayer::setIsPageScrollAni(bool on)
{
    m_isPageScrollAni = on;
    setMoveAble(on);
}

void VKScrollLayer::doEventScrollStoped(engine::Node* node)
{
    if (m_onScrollStoped)
        m_onScrollStoped(this);
}

// --- Touch.

bool VKScrollLayer::doEventTouchAble(engine::Node* node, VKTouchEvent* event)
{
    // A touch catches the moving layer; without this the settle would go on pulling it away from
    // the finger.
    stopActionByTag(kScrollActionTag);
    m_lastDragPoint = engine::Vec2(event->x, event->y);
    return VKLayer::doEventTouchAble(node, event);
}

bool VKScrollLayer::doEventWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    // Here the rectangle from setLimitScroll bounds the drag, so there is no rubber band.
    if (m_limitScroll)
        return VKLayer::doEventWillMoveTo(node, event);
    const engine::Vec2 finger = fingerInParent(event->touch);
    const bool horizontal = isHScrollbox();
    const float d = horizontal ? finger.x - m_lastDragPoint.x : finger.y - m_lastDragPoint.y;
    // Moved on before the range is looked at, so a step made inside the range is not counted again
    // once the layer is past an end.
    m_lastDragPoint = finger;
    const float p = axisPosition();
    const float minimum = getMinPosition();
    const float maximum = getMaxPosition();
    // Judged from the position before the step, so the step that crosses an end is still taken in
    // full and the resistance starts with the next one.
    const bool pastEnd = p < minimum || p > maximum;
    if (pastEnd)
    {
        const float bound = p < minimum ? minimum : maximum;
        // At 50 points past the end, a finger step of 10 moves the layer 10 * 50 / (50 + 50) = 5.
        // Steps back towards the range are slowed in the same way.
        const float banded = p + d * kRubberBand / (std::fabs(p - bound) + kRubberBand);
        if (horizontal)
            event->x = banded;
        else
            event->y = banded;
    }
    if (!VKLayer::doEventWillMoveTo(node, event))
        return false;
    if (!pastEnd)
        return true;
    // The drag step itself would place the layer at the finger's offset; past an end it takes the banded step.
    setAxisPosition(horizontal ? event->x : event->y);
    return false;
}

void VKScrollLayer::doEventMoveEnded(engine::Node* node, VKTouchEvent* event)
{
    VKLayer::doEventMoveEnded(node, event);
    // A layer disabled or paused during the drag stays where the finger left it.
    if (isEnabled() && !m_scrollPaused)
        updateScrollPosition(isHScrollbox() ? event->offsetWorldX : event->offsetWorldY, event->elapsedMs);
}

bool VKScrollLayer::containsTouchLocation(engine::Touch* touch)
{
    if (!touch)
        return false;
    if (hasCustomizeTouchRect())
    {
        // In this mode the rectangle lies in the parent's space, so the touch window stands still
        // while the layer scrolls under it.
        const engine::Vec2 point = isCustomizeTouchRectInNode() ? fingerInParent(touch) : touch->getLocation();
        return getCustomizeTouchRect().containsPoint(point);
    }
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}

void VKScrollLayer::doItemClick(engine::Node* node, VKTouchEvent* event)
{
    // An item partly outside the window can still be hit on its hidden part; such clicks are
    // dropped. Without a touch the last drag point is tested instead.
    if (!event || !m_touchRect.containsPoint(fingerInParent(event->touch)))
        return;
    if (m_onItemClick)
        m_onItemClick(node, event);
}

void VKScrollLayer::onEnter()
{
    VKLayer::onEnter();
    loadFirstPageOnce(true, false);
}
