#pragma once

#include "framework/nodes/VKLayer.h"

#include <functional>
#include <string>

class VKSkeletonAnimation;
class VKSprite;

// The thought bubble shown above a character's head with an icon inside: a skeleton
// ("game/skeleton/bubble/bubble") that opens, idles and closes, in a normal or a mirrored set of animations,
// and that can be tapped. Owned by whoever adds it; reference counted; main thread only.
//
// Animations: "aniStart00" closed, "aniStart"/"aniStartF" opening, "aniIdle"/"aniIdleF" open (looped),
// "aniEnd"/"aniEndF" closing; the "F" names belong to the mirrored set. The bubble starts hidden.
class ThoughtBubble : public VKLayer
{
public:
    // Plain integers: other values may be passed and are only stored.
    enum Direction : int
    {
        Mirrored = 0,
        Normal = 1,
    };
    using ShowCallback = std::function<void()>;

    // Autoreleased; null when the skeleton cannot be loaded (logged by the skeleton cache). iconScale is the
    // factor the icon is bound to its bone with.
    static ThoughtBubble* create();
    static ThoughtBubble* create(float iconScale);

    // The icon's picture (loaded at once, straight alpha).
    void setToughtContent(const std::string& file);
    void scaleThoughtThing(float scale);

    // Opens the bubble; nothing while it is opening or open; restarts at once while it is closing.
    void show();
    // Shows the bubble open at once, idling.
    void showDirect();
    // Closes it; nothing while it is hidden or closing. Hidden once the closing animation ends.
    void hide();

    // Runs when an opening animation on track 0 completes. May hide or remove the bubble.
    void setShowCallback(const ShowCallback& callback) { m_showCallback = callback; }
    // Runs when the bubble's "clickBox" is tapped (at most once per 500 ms, key "thoughtClick"), with the
    // skeleton node and the touch record (borrowed for the call).
    void setOnPromptTouchAble(const VKBase::TouchCallback& callback) { m_promptCallback = callback; }

    // Switches the animation set, keeping the running phase at the same time position (the closed
    // "aniStart00" has no phase and is left as it is).
    void changeBubbleDirection(Direction direction);
    // Mirrored: the inner layer's x scale negative and the icon flipped; Normal: both back.
    void changeLayerDirection(Direction direction);

    Direction getBubbleDirection() const { return m_bubbleDirection; }
    Direction getLayerDirection() const { return m_layerDirection; }
    // Borrowed; kept by the bubble.
    VKSkeletonAnimation* getSkeleton() const { return m_skeleton; }
    VKSprite* getIcon() const { return m_icon; }

protected:
    explicit ThoughtBubble(float iconScale) : m_iconScale(iconScale) {}
    bool init() override;

private:
    void onAnimationComplete(int trackIndex);
    std::string phaseName(const char* phase) const;

    float m_iconScale = 1.0f;
    Direction m_bubbleDirection = Normal;
    Direction m_layerDirection = Normal;
    // Children of the bubble (the inner layer) and of the inner layer.
    VKLayer* m_inner = nullptr;
    VKSkeletonAnimation* m_skeleton = nullptr;
    VKSprite* m_icon = nullptr;
    ShowCallback m_showCallback;
    VKBase::TouchCallback m_promptCallback;
};
