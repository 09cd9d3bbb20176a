#pragma once

#include "framework/nodes/VKLayer.h"

#include <functional>

class QJToolbar;

namespace engine
{
class LayerColor;
}

// Show and close animation styles. The base dialog knows kScaleBounce and kBackEasedPop; derived dialogs
// give other numbers their own meaning.
enum QJModalDialogAnimationType
{
    kQJModalDialogAnimationScaleBounce = 1,
    kQJModalDialogAnimationBackEasedPop = 2,
};

// A layer that lays a dark mask over the window, shows one content node (any framework node) above it with an
// entry animation, takes every touch while it is shown (those the content does not take do nothing, or click
// outside), and leaves with an exit animation when closed by code, by the back key or by a click outside.
// Made by create(); the caller adds it to a parent and shows it. Main thread only.
//
// States: hidden (after init, and 0.6 s after a close), showing (content animating in), shown (after the
// show animation), closing (content disabled, mask fading out) and, with remove-on-close, removed 0.7 s
// after the close. A close during the show animation is accepted; a kept dialog can be shown again once
// hidden.
class QJModalDialog : public VKLayer
{
public:
    using DialogCallback = std::function<void(QJModalDialog*)>;

    // Content z, mask z, back-key toolbar z.
    static constexpr int kContentZOrder = 100;
    static constexpr int kMaskZOrder = 1;
    static constexpr int kBackKeyZOrder = -1;
    // Searched in the content (in this order) by the back key and the click outside.
    static constexpr int kBackButtonTag = 3103;
    static constexpr int kCloseButtonTag = 3104;
    // Seconds after a close until the dialog hides, and until it removes itself.
    static constexpr float kCloseHideSeconds = 0.6f;
    static constexpr float kCloseRemoveSeconds = 0.7f;

    // Autoreleased; null when content is null (logged) or the layer cannot be initialised. The content's node
    // becomes a child of the dialog; it starts disabled until show.
    static QJModalDialog* create(VKBase* content, bool removeOnClose);

    // Nothing while the dialog is visible. Otherwise shows it, fades the mask in and animates the content in.
    virtual void show(int type);
    void show(QJModalDialogAnimationType type) { show(static_cast<int>(type)); }
    // type -1: the type of the last show. Nothing when the content is disabled (a close is under way, or the
    // dialog was never shown). The closed callback runs at once, before the animation.
    virtual void close(int type);
    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && m_shown; }
    engine::Node* getContentNode() const;

    // Apply from the next fade on.
    void setMaskOpacity(unsigned char opacity) { m_maskOpacity = opacity; }
    void setMaskDuration(float seconds) { m_maskDuration = seconds; }
    unsigned char getMaskOpacity() const { return m_maskOpacity; }
    float getMaskDuration() const { return m_maskDuration; }

    // Each receives the dialog. The shown callback runs at the end of the show animation, the closed one when a
    // close starts.
    void setOnDialogShown(const DialogCallback& callback) { m_onDialogShown = callback; }
    void setOnDialogClose(const DialogCallback& callback) { m_onDialogClose = callback; }
    // The dialog's own click callback (a click on the mask); an empty one stops the dialog from taking
    // touches outside the content.
    void setOnClickOutside(const TouchCallback& callback) { setOnClick(callback); }
    // On: a click outside runs invokeOrClose; off: clears the click callback.
    void setClickOutsideClose(bool on);
    // On (the default): the back key runs invokeOrClose, through a back-key toolbar at kBackKeyZOrder (one
    // at most); off: removes that toolbar.
    void setKeyEscapeClose(bool on);

    // Clicks the content's node tagged kBackButtonTag (else kCloseButtonTag) with a null event when it has a
    // click callback, but only while it is enabled and visible with its ancestors; closes (type -1) when
    // there is no such node or it has no click callback.
    virtual void invokeOrClose();

    // While the dialog is visible with click handling on, a touch outside the content goes to the dialog's
    // own click handling, and one inside that the content refused (a closing content) is swallowed.
    bool touchBegan(engine::Touch* touch, engine::EventTouch* event) override;

protected:
    QJModalDialog() = default;
    virtual bool init(VKBase* content, bool removeOnClose);

    // Steps of show and close that derived dialogs replace.
    virtual void doEventClosed();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();

    VKBase* getContent() const { return m_content; }
    bool isRemoveOnClose() const { return m_removeOnClose; }
    int getAnimationType() const { return m_animationType; }

private:
    // A child of the dialog (the parent keeps it).
    VKBase* m_content = nullptr;
    unsigned char m_maskOpacity = 150;
    float m_maskDuration = 0.5f;
    bool m_removeOnClose = false;
    bool m_shown = false;
    // A child while set.
    QJToolbar* m_backKeyToolbar = nullptr;
    // A child.
    engine::LayerColor* m_mask = nullptr;
    int m_animationType = 0;
    DialogCallback m_onDialogClose;
    DialogCallback m_onDialogShown;
};
