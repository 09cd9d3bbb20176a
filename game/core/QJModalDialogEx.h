#pragma once

#include "framework/dialog/QJModalDialog.h"

#include <string>
#include <vector>

namespace engine
{
class CallFunc;
}

// The game's modal dialog: the framework dialog with a popup and a close sound, the show and close animations
// 3 to 10 (1 and 2 are the framework's), a callback when a close animation has ended, and layout buttons that
// pop in one after another while the dialog comes up. Made by create(); the caller adds it to a parent and
// shows it. Main thread only.
//
// Positions in the animations are the content's position as saved when the dialog was made (P), the content
// node's unscaled content size (S) and the window size (W x H); s is the content's saved scale. Types 3, 5
// and 8 also set the mask duration, which then applies to the mask's fade-out on close. A show type outside
// 1 to 10 leaves the content hidden and never reports shown; a close type outside 1 to 10 leaves the content
// as it is and never reports closed-done.
class QJModalDialogEx : public QJModalDialog
{
public:
    // The animation types this dialog adds; each names its show and its close.
    static constexpr int kAnimationPulse = 3;        // fades in and pulses; close pulses and fades out
    static constexpr int kAnimationGrow = 4;         // grows from nothing; close pulses down to nothing
    static constexpr int kAnimationShrink = 5;       // shrinks from 1.5 s while fading in; close swells away
    static constexpr int kAnimationDropDown = 6;     // drops in from above the window; close leaves upwards
    static constexpr int kAnimationRiseUp = 7;       // rises in from below the window; close leaves downwards
    static constexpr int kAnimationStretch = 8;      // stretches open from a flat line; close squashes it
    static constexpr int kAnimationSlideIn = 9;      // slides in from the right; close slides out to the left
    static constexpr int kAnimationInstant = 10;     // appears and disappears at once

    static constexpr const char* kPopupSoundKey = "Common:popup";
    static constexpr const char* kCloseSoundKey = "Common:close";
    // First button's delay after the show began, seconds.
    static constexpr float kFirstButtonDelaySeconds = 0.2f;

    // Autoreleased; null when content is null (logged) or the layer cannot be initialised. As the framework
    // dialog: the content's node becomes a child of the dialog and starts disabled until show.
    static QJModalDialogEx* create(VKBase* content, bool removeOnClose);

    // Runs with the dialog when a close animation of types 1 to 10 has ended (the dialog's own closed callback
    // runs when the close starts). The callback may close, hide or remove the dialog.
    void setOnDialogCloseDone(const DialogCallback& callback) { m_onDialogClosedDone = callback; }
    // Extra seconds between two popping buttons; 0.2 by default.
    void setAddButtonInterval(float seconds) { m_addButtonInterval = seconds; }
    // On (the default): "Common:popup" plays at each show and "Common:close" at each close.
    void setIsPlaySoundEffect(bool on) { m_isPlaySoundEffect = on; }
    // A layout key of a sprite that pops in at each show, in the order added.
    void addAniButton(std::string key);

    // The pop-in: the button at place i of the list starts at scale 0, waits 0.2 + i x interval seconds and
    // pulses to 1.1 x its saved scale and back in 0.3 s. Keys without a sprite in the layout are skipped and
    // keep their place. Does nothing unless the content is a layout layer (VKLayerJson). Runs at every show.
    void playButtonShowAni();

    virtual void onDialogClosedDone();

protected:
    QJModalDialogEx() = default;
    bool init(VKBase* content, bool removeOnClose) override;

    void doShowAnimation(int type) override;
    void doCloseAnimation(int type) override;
    void onDialogShown() override;

private:
    // What the show and close animations place the content by: saved scale s, saved position P, the content
    // node's size S and the window size.
    struct Frame
    {
        float s;
        engine::Vec2 p;
        engine::Size size;
        engine::Size window;
    };

    // Plays the sound when the flag is on and stops the content node's actions.
    Frame startAnimation(const char* soundKey);
    // Runs the step on this dialog while it lives; autoreleased.
    engine::CallFunc* callOnSelf(void (QJModalDialogEx::*step)());

    std::vector<std::string> m_aniButtonKeys;
    float m_addButtonInterval = 0.2f;
    DialogCallback m_onDialogClosedDone;
    bool m_isPlaySoundEffect = true;
};
