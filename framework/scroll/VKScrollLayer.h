#pragma once

#include "framework/nodes/VKLayer.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VKScrollItem;
class VKTouchEvent;
class VKTrackBar;

// The framework's scrolling tray: a layer whose children are items lined up along one axis, dragged along
// that axis. It scrolls freely (fling, rubber band past the ends, overshoot and spring-back) or page by page,
// keeps a selected item, inserts and removes items with animation and reports page changes. Scrolling moves
// the whole layer within its parent; the visible window (the scroll rect) stays fixed in the parent's space.
// VKHScrollLayer scrolls along x, VKVScrollLayer along y. Reference counted like any node; main thread only.
//
// "Position" below is the layer's coordinate along its axis in its parent's space; lengths are points.
// Every settling or page move runs tagged kScrollActionTag, so a new move or a new touch stops the one under way.
class VKScrollLayer : public VKLayer
{
public:
    using LayerCallback = std::function<void(VKScrollLayer*)>;
    using ItemClickCallback = std::function<void(engine::Node*, VKTouchEvent*)>;
    // (the scroll layer, page, previous page)
    using PageChangeCallback = std::function<void(engine::Node*, int, int)>;

    static constexpr int kScrollActionTag = 3101;
    // Children of the protected node with this tag stay centred in the window (lockLayerJsonBackground).
    static constexpr int kLockedBackgroundTag = 32020;
    static constexpr int kBackgroundZOrder = -1000;

    // Counter that makes the keys of the insert and remove timers unique.
    static int s_scheduleNo;

    // --- Building.
    // Lays out the layer's existing children: each framework child becomes an item whose slot reaches halfway
    // to its neighbours. The window is the layer's bounding box in its parent; clip clips drawing to it.
    void initWithSubNodes(bool clip);
    // Builds the tray from items (retained), removing the layer's children first. touchRect null = scrollRect.
    // Items get no press effect when effectOpacity is 255 and effectColor white; either way a selected item
    // shows these two values. itemTouchRects gives item layers a touch area covering their slot; clickable
    // routes their clicks to the item-click callback.
    // itemSpace (negative = 0) is the gap after each item; offset moves the first item along the axis.
    void initWithItems(const std::vector<VKScrollItem*>& items, const engine::Rect& scrollRect,
        const engine::Rect* touchRect, bool lazyLoad, unsigned char effectOpacity, const engine::Color3B& effectColor,
        bool clickable, bool itemTouchRects, bool clip, float itemSpace, float offset);

    // --- Pages and positions. Pages are whole numbers except while free scrolling.
    // Brings page into range (clamped with isPageScrollAni, else wrapped), moves there (0.3 s sine-out when
    // animated and isPageScrollAni, else at once), then runs the scroll-stopped callback; a changed page is
    // reported to the track bar and the page-change callback at once. An empty tray goes to its first page
    // position and reports nothing.
    void showPage(float page, bool asyncLoad, bool animated);
    void showCurrPage(bool animated);
    void showNextPage();
    void showPrevPage();
    // showPage(current page) unless the first page was shown already.
    void loadFirstPageOnce(bool asyncLoad, bool animated);
    // showPage without animation, then hides every item outside that page's range.
    void showPageAndHideOther(float page);
    // Paging: the last page; otherwise the far end of the allowed positions, then settles.
    void showLast(bool asyncLoad, bool animated);
    float getCurrentPage();
    // -1 for an empty tray.
    int getCurrentPageFirstItem();
    float getPageCount() const { return m_pageCount; }
    // Not rounded; a result not below the page count becomes page count - 1; 0 with a zero window or no pages.
    float getPageFromPosition(float position);
    float getMinPosition();
    float getMaxPosition();
    const engine::Vec2& getFirstPagePosition() const { return m_firstPagePosition; }
    engine::Vec2 getLastPagePosition();
    // The position that shows the items after index at the window's start, kept inside the allowed range.
    virtual float getItemScrollPosition(int index) = 0;
    // The items of a page: first (-1 when none), last, and the offset of the first item's slot from the first
    // page position. Any out-argument may be null.
    virtual void getPageItems(float page, int* first, int* last, float* offset);
    // Settles the layer after a drag of delta world points along the axis over elapsedMs (paging: turns the
    // page past 100 points; free: a fling under 300 ms, else back into range). (0, 0) re-settles in place.
    // Nothing while isPageScrollAni is off.
    void updateScrollPosition(float delta, int64_t elapsedMs);

    // --- Window and content. Rectangles are in the parent's space.
    // Also the touch rect, the clip area (when clipping) and the touch area; then settles.
    void setScrollRect(const engine::Rect& rect);
    // The current position becomes the first page position; the bounding box becomes the window.
    void resetScrollRectWithBoundingBox();
    const engine::Rect& getScrollRect() const { return m_scrollRect; }
    const engine::Rect& getTouchRect() const { return m_touchRect; }
    // Extra room before the first and after the last item; then settles.
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    float getContentWidth() const { return m_contentWidth; }
    float getContentHeight() const { return m_contentHeight; }
    // Content length = the items' slots and gaps, scaled; then settles unless paused. Pages stay as they are
    // (an insert counts them again when its content joins).
    void refreshScrollContent();
    // On: drags stay within the allowed range widened by beyondMin and beyondMax; no rubber band and no
    // overshoot. Off: drags are unbounded.
    void setLimitScroll(bool on, float beyondMax, float beyondMin);
    // Stops dragging and disables the layer (not its children) until resumeScroll.
    void pauseScroll();
    // Takes effect 0.1 s later unless pauseScroll comes first.
    void resumeScroll();
    bool isScrollPaused() const { return m_scrollPaused; }

    // --- Items and selection. Indexes outside the list answer null or change nothing.
    const std::vector<VKScrollItem*>& getItems() const { return m_items; }
    VKScrollItem* getItem(int index) const;
    int getItemCount() const { return static_cast<int>(m_items.size()); }
    // The node's tag (its index in the tray).
    int getItemIndex(engine::Node* node) const;
    // Null when the node is not an item's content.
    VKScrollItem* getItem(engine::Node* node) const;
    // Inserts at index (negative = the front, past the end = appended). Later items slide aside over duration
    // after delay; after delay + duration the content is added to the layer at the answered point (parent
    // space of the content: the layer's own space), the content length and page count refreshed and callback
    // run (may be empty). The item is retained; its content is kept alive until then. An item without content changes
    // nothing, logs a line and answers (0, 0).
    engine::Vec2 insertItem(int index, VKScrollItem* item, float duration, const LayerCallback& callback,
        float delay);
    engine::Vec2 addItem(VKScrollItem* item, float duration, const LayerCallback& callback, float delay);
    // Later items slide back over duration; removeNode removes the content at once (with cleanup), otherwise it
    // stays where it is for the caller. After duration the content length is refreshed and callback runs.
    void removeItem(int index, float duration, bool removeNode, const LayerCallback& callback);
    void removeItem(VKScrollItem* item, float duration, bool removeNode, const LayerCallback& callback);
    void removeItem(engine::Node* node, float duration, bool removeNode, const LayerCallback& callback);
    // Deselects the old item and selects index (-1 = none).
    void setSelectedItem(int index);
    int getSelectedItem() const { return m_selectedItem; }
    int getPreSelectedItem() const { return m_preSelectedItem; }
    // Pressed-picture suffixes handed to the items by initWithItems; null = none.
    void setSpriteItemSelectedSuffix(const char* suffix, const char* extra);

    // --- Other.
    // Watched, not kept. It gets the page count and current page, and is shown only with more than one page.
    void setPageChangedTrackbar(VKTrackBar* trackBar);
    VKTrackBar* getPageChangedTrackbar() const { return m_pageIndicator.get(); }
    // Removes the old background (with cleanup); the new one (retained while held, may be null) is added at
    // (x, y) in the layer at z kBackgroundZOrder.
    void setBackground(VKBase* background, float x, float y);
    // With a protected node: every frame the layer has moved, its children tagged kLockedBackgroundTag are put
    // at the middle of the window.
    void lockLayerJsonBackground();
    void setFirstPageLoaded(bool loaded) { m_firstPageLoaded = loaded; }
    bool getIsPageScrollAni() const { return m_isPageScrollAni; }
    // Also switches dragging.
    void setIsPageScrollAni(bool on);
    bool isPaging() const { return m_paging; }
    void setPaging(bool paging) { m_paging = paging; }
    void setOnItemClick(const ItemClickCallback& callback) { m_onItemClick = callback; }
    void setOnPageChange(const PageChangeCallback& callback) { m_onPageChange = callback; }
    // Runs after every settling or page move, and once when the layer first shows its page on entering.
    void setOnScrollStoped(const LayerCallback& callback) { m_onScrollStoped = callback; }
    virtual void doEventScrollStoped(engine::Node* node);

    // --- Touch. A touch stops the settling move; drags past an end follow the finger less the further they go;
    // the release settles the layer.
    bool doEventTouchAble(engine::Node* node, VKTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, VKTouchEvent* event) override;
    void doEventMoveEnded(engine::Node* node, VKTouchEvent* event) override;
    // The custom touch area in the parent's space when it is marked as node space (the window does not move
    // with the layer), else in world space; without one, the content rectangle in the layer's space.
    bool containsTouchLocation(engine::Touch* touch) override;
    virtual bool isHScrollbox() const = 0;

    // Shows the current page once, without animation.
    void onEnter() override;
    void update(float dt) override;

protected:
    VKScrollLayer();
    ~VKScrollLayer() override;
    bool init() override;

    // The page walk shared by both axes: lengths along the axis, the window length and the axis scale.
    void walkPageItems(float page, bool vertical, int* first, int* last, float* offset) const;
    // The sum of (length + item space) over items 0 to index, times the axis scale.
    float slotsLength(int index) const;

private:
    float axisPosition() const;
    void setAxisPosition(float position);
    float windowLength() const;
    float axisScale() const;
    float itemLength(const VKScrollItem* item) const;
    // At least one page while there are items.
    void computePageCount();
    // refreshScrollContent, optionally counting the pages again before it settles.
    void refreshContent(bool recountPages);
    // A tagged move along the axis to target (optionally through an overshoot), then doEventScrollStoped.
    void runSettle(float target, float duration, bool hasOvershoot, float overshootTarget);
    void lazyLoadPage(float page, bool async);
    void doItemClick(engine::Node* node, VKTouchEvent* event);
    void clearItems();
    engine::Vec2 fingerInParent(engine::Touch* touch) const;

    bool m_lazyLoad = false;
    std::vector<VKScrollItem*> m_items;
    bool m_fromSubNodes = false;
    float m_contentWidth = 0.0f;
    float m_contentHeight = 0.0f;
    float m_pageCount = 0.0f;
    float m_currentPage = 0.0f;
    float m_previousPage = 0.0f;
    engine::Rect m_scrollRect;
    engine::Rect m_touchRect;
    int m_selectedItem = -1;
    int m_preSelectedItem = -2;
    float m_itemSpace = 0.0f;
    engine::WeakPtr<VKTrackBar> m_pageIndicator;
    // Retained while held.
    VKBase* m_background = nullptr;
    ItemClickCallback m_onItemClick;
    PageChangeCallback m_onPageChange;
    LayerCallback m_onScrollStoped;
    bool m_isPageScrollAni = true;
    bool m_firstPageLoaded = false;
    std::string m_itemSelectedSuffix;
    bool m_hasItemSelectedSuffix = false;
    std::string m_itemSelectedSuffixExtra;
    bool m_scrollPaused = false;
    bool m_limitScroll = false;
    engine::Vec2 m_firstPagePosition;
    engine::Vec2 m_lastDragPoint;
    float m_firstSpace = 0.0f;
    float m_lastSpace = 0.0f;
    bool m_paging = false;

    // Contents of inserts whose timer has not fired, retained until it does (or until the destructor).
    std::vector<engine::Node*> m_pendingInserts;
    engine::AffineTransform m_lastTransform;
    bool m_hasLastTransform = false;
};
