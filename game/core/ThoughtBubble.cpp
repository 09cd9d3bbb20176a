/*
 * Drives the bubble as a small state machine whose state is the name of the animation on track 0,
 * not a separate flag. show() and hide() read that name to decide whether to act, and the
 * skeleton's complete listener moves opening on to idling, and closing on to hidden. The two
 * directions are independent: one picks the animation set, the other mirrors the inner layer that
 * holds skeleton and icon. Animation names must therefore stay in step with the constants below.
 */
#include "game/core/ThoughtBubble.h"

#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/VelliUtils.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"

#include <cmath>

namespace
{

constexpr const char* kSkeletonFile = "game/skeleton/bubble/bubble";
constexpr const char* kClosed = "aniStart00";
constexpr const char* kStart = "aniStart";
constexpr const char* kIdle = "aniIdle";
constexpr const char* kEnd = "aniEnd";
constexpr const char* kMirroredSuffix = "F";
constexpr const char* kIconBone = "icon";
constexpr const char* kClickBox = "clickBox";
constexpr const char* kClickKey = "thoughtClick";
constexpr int kClickIntervalMs = 500;

// Compares whole names in both sets, so "aniStart" and "aniStartF" match kStart but the closed
// "aniStart00" does not. A prefix test would make show() take a closed bubble for an opening one.
bool isOneOf(const std::string& name, const char* phase)
{
    return name == phase || name == std::string(phase) + kMirroredSuffix;
}

} // namespace

ThoughtBubble* ThoughtBubble::create()
{
    return create(1.0f);
}

ThoughtBubble* ThoughtBubble::create(float iconScale)
{
    auto* bubble = new ThoughtBubble(iconScale);
    return engine::autoreleaseIfInitialised(bubble, bubble->init());
}

bool ThoughtBubble::init()
{
    if (!VKLayer::init())
        return false;
    const engine::Size unit(1.0f, 1.0f);
    setContentSize(unit);
    setAnchorPoint(engine::Vec2::ZERO);

    m_inner = VKLayer::create();
    m_skeleton = VKSkeletonAnimation::createWithFile(kSkeletonFile, 1.0f);
    m_icon = VKSprite::create(VKSprite::kPlaceholderFile, true);
    if (!m_inner || !m_skeleton || !m_icon)
        return false;
    m_inner->setContentSize(unit);
    // With the anchor at zero, the negative x scale set by changeLayerDirection mirrors about the
    // layer's own origin.
    m_inner->setAnchorPoint(engine::Vec2::ZERO);
    addChild(m_inner);

    m_skeleton->setVisible(true);
    m_skeleton->playAnimation(kClosed, false);
    m_inner->addChild(m_skeleton);

    // The skeleton is handed out by getSkeleton and could be retained beyond the bubble's life, so
    // its listeners go through a weak pointer.
    engine::WeakPtr<ThoughtBubble> self(this);
    // The box is tested first, so a touch beside the bubble does not use up the debounce.
    m_skeleton->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
        ThoughtBubble* bubble = self.get();
        return bubble && VelliUtils::isClickInSkeleton(bubble->m_skeleton, kClickBox, event) &&
               VKUtils::canClick(kClickKey, kClickIntervalMs);
    });
    m_skeleton->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
        ThoughtBubble* bubble = self.get();
        if (bubble && bubble->m_promptCallback)
            bubble->m_promptCallback(node, event);
    });
    m_skeleton->setCompleteListener([self](int trackIndex, int) {
        if (ThoughtBubble* bubble = self.get())
            bubble->onAnimationComplete(trackIndex);
    });

    // One above the skeleton's order, so the icon is drawn over the bubble.
    m_inner->addChild(m_icon, m_skeleton->getLocalZOrder() + 1);
    m_skeleton->bindNodeToBone(m_icon, kIconBone, engine::Vec2::ZERO, false, 0.0f, false, m_iconScale);
    setVisible(false);
    return true;
}

std::string ThoughtBubble::phaseName(const char* phase) const
{
    // Any direction other than Normal, including a value outside the enum, selects the mirrored
    // set: kIdle then gives "aniIdleF".
    return m_bubbleDirection == Normal ? std::string(phase) : std::string(phase) + kMirroredSuffix;
}

void ThoughtBubble::onAnimationComplete(int trackIndex)
{
    engine::TrackEntry* entry = m_skeleton->getCurrent(trackIndex);
    if (!entry)
        return;
    // A copy, because the calls below start another animation and the entry may not outlast that.
    const std::string name = entry->getAnimation().getName();
    if (name == kStart || name == std::string(kStart) + kMirroredSuffix)
    {
        // The suffix follows the animation that has just ended, so the idle comes from the same
        // set as the opening.
        m_skeleton->playAnimation(name == kStart ? kIdle : std::string(kIdle) + kMirroredSuffix, true, trackIndex);
        m_icon->setVisible(true);
        // Idling has already begun at this point, so a callback that calls hide() finds an open
        // bubble and can close it.
        if (trackIndex == 0 && m_showCallback)
        {
            // The callback may remove the bubble; keep it alive until we are done.
            engine::Ref* keep = this;
            keep->retain();
            m_showCallback();
            keep->release();
        }
    }
    else if (isOneOf(name, kEnd))
    {
        setVisible(false);
        // Leaves a name that is no phase on the track, so the next show() opens from the start.
        m_skeleton->playAnimation(kClosed, false, trackIndex);
    }
}

void ThoughtBubble::setToughtContent(const std::string& file)
{
    m_icon->loadSpriteTexture(file.c_str(), false, true);
}

void ThoughtBubble::scaleThoughtThing(float scale)
{
    m_icon->setScale(scale);
}

void ThoughtBubble::show()
{
    const std::string playing = m_skeleton->getPlayingAnimationName(0);
    if (isOneOf(playing, kEnd))
        m_skeleton->stopAllAnimation();
    else if (isOneOf(playing, kStart) || isOneOf(playing, kIdle))
        return;
    m_skeleton->playAnimation(phaseName(kStart), false);
    m_icon->setVisible(true);
    setVisible(true);
}

void ThoughtBubble::showDirect()
{
    // Skips the opening animation, and with it the show callback, which runs only when an opening
    // completes.
    m_skeleton->playAnimation(phaseName(kIdle), true);
    m_icon->setVisible(true);
    setVisible(true);
}

void ThoughtBubble::hide()
{
    if (!isVisible() || isOneOf(m_skeleton->getPlayingAnimationName(0), kEnd))
        return;
    m_skeleton->playAnimation(phaseName(kEnd), false);
    // The icon goes at once, while the bubble itself stays visible until onAnimationComplete sees
    // the closing animation end.
    m_icon->setVisible(false);
}

void ThoughtBubble::changeBubbleDirection(Direction direction)
{
    if (direction == m_bubbleDirection)
        return;
    // Stored before the early returns below, so a bubble that is closed or has no current
    // animation uses the new set when it next opens.
    m_bubbleDirection = direction;
    engine::TrackEntry* entry = m_skeleton->getCurrent(0);
    if (!entry)
        return;
    const std::string name = entry->getAnimation().getName();
    // The closed animation also begins with "aniStart" but is no phase: reopening it would show a bubble
    // that is meant to be hidden.
    if (name == kClosed)
        return;
    const char* phase = nullptr;
    // A prefix test finds the phase whichever set is playing: "aniIdle" and "aniIdleF" both give
    // kIdle. No candidate is a prefix of another, so at most one matches.
    for (const char* candidate : {kStart, kIdle, kEnd})
    {
        if (name.compare(0, std::string(candidate).size(), candidate) == 0)
            phase = candidate;
    }
    if (!phase)
        return;
    const float time = entry->getTime();
    // Switching to Mirrored 0.4 s into "aniStart" starts "aniStartF" and seeks it to 0.4 s. Only
    // idle loops; a looping start or end would play again after completing.
    engine::TrackEntry* next = m_skeleton->playAnimation(phaseName(phase), phase == kIdle);
    m_skeleton->seekAnimation(next, time);
}

void ThoughtBubble::changeLayerDirection(Direction direction)
{
    if (direction == m_layerDirection)
        return;
    m_layerDirection = direction;
    if (direction == Mirrored)
    {
        // Taking the absolute value first keeps the size and ignores the present sign: 0.8 and
        // -0.8 both become -0.8.
        m_inner->setScaleX(-std::abs(m_inner->getScaleX()));
        // The icon sits inside the mirrored layer, so its own flip cancels the mirroring and the
        // picture still reads the right way round.
        m_icon->setFlippedX(true);
    }
    else if (direction == Normal)
    {
        m_inner->setScaleX(std::abs(m_inner->getScaleX()));
        m_icon->setFlippedX(false);
    }
}
