#pragma once

#include "framework/dialog/QJModalDialog.h"

#include <string>

class VKLayerJson;
class VKSprite;

namespace engine
{
class Texture2D;
}

// A modal dialog whose content is a 2.x layout framing a screenshot: the picture fills the layout's layer
// "pic" (keeping its own proportions through the X or Y scale of "mainLayer"), the timelines "aniFlash",
// "aniShow" and "aniClose" play the flash, the entrance and the exit, the sprite "close" closes the dialog
// and every node whose key begins with "button" reports clicks to one callback. The layout must also hold the
// sprite "bg", which fits the frame to the visible area. Made and shown by snapShow; it removes itself 0.1 s
// after "aniClose" has ended. Main thread only.
//
// A missing timeline or range never strands the dialog: a play that cannot start goes on at the next step.
class QJSnapshotLayerJson : public QJModalDialog
{
public:
    // Seconds between the end of "aniClose" and the removal.
    static constexpr float kRemoveDelaySeconds = 0.1f;

    // A new dialog on layoutFile framing texture, added to parent (the running scene when null) at z and shown.
    // Borrowed (kept by the parent). Null, with a log line, when the layout does not load, lacks "pic",
    // "mainLayer" or "bg", "pic" has a zero side, the texture is null or has a zero side, or there is no
    // parent and no running scene.
    static QJSnapshotLayerJson* snapShow(const std::string& layoutFile, engine::Texture2D* texture,
        engine::Node* parent, int z);
    // The picture file taken as the last screenshot (VKUtils::captureScreenFromFile), in the running scene at 0.
    static QJSnapshotLayerJson* snapShow(const std::string& layoutFile, const std::string& imageFile);

    // Receives the clicks of the "button" nodes, and the "close" node at every close (by the close node, the
    // back key or code), each with a null event for the close. Touches on a button with children also count
    // over its first child's box; pressed buttons show at opacity 128.
    void setOnButtonClick(const TouchCallback& callback);
    // Nothing when the layout has no label of that key.
    void setButtonLabelString(const std::string& key, const std::string& text);
    VKLayerJson* getLayerJson() const { return m_layout; }
    VKSprite* getPictureSprite() const { return m_pictureSprite; }

protected:
    QJSnapshotLayerJson() = default;
    virtual bool init(const std::string& layoutFile, engine::Texture2D* texture);

    void doEventClosed() override;
    // The end of "aniClose" takes the place of the base dialog's timed hide and removal.
    void doCloseHide() override {}
    void doShowAnimation(int type) override;
    void doCloseAnimation(int type) override;
    // The mask fades in with "aniShow", after the flash.
    void doShowMaskLayer() override {}
    void doHideMaskLayer() override;

private:
    using QJModalDialog::init;

    // Plays the named range on the layout, then runs step at its last frame; without a timeline, step runs
    // at the next action step.
    void playThen(const char* name, void (QJSnapshotLayerJson::*step)());
    void onFlashEnded();
    void onShowEnded();
    void onCloseEnded();

    // Both children of the dialog's tree.
    VKLayerJson* m_layout = nullptr;
    VKSprite* m_pictureSprite = nullptr;
    TouchCallback m_onButtonClick;
};
