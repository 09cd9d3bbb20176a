#pragma once

#include "game/core/TipArrowSprite.h"
#include "platform/base/Geometry.h"

#include <functional>

namespace engine
{
class Node;
}

class VKBase;
class VKLayerJson;
class VKSkeletonAnimation;
class VKSprite;

// The standard hint animations: a hand that slides or comes and goes, an arrow that wiggles, a tip arrow and a
// finger skeleton that taps, and their ends. No instances; main thread only. The layout argument each takes
// first is not read. Every begin stops the node's running actions first; the animations run on the node and go
// with it. Times in seconds, points in the node's parent space.
class ZrTip
{
public:
    using ActionDone = std::function<void()>;

    ZrTip() = delete;

    // Place at from, fade in (0.2 s), move to to (1 s), fade out (0.2 s), hide, wait; forever when repeat;
    // started after delay unless delay is 0.
    static void handInstruction(VKLayerJson* layout, engine::Node* hand, const engine::Vec2& from,
                                const engine::Vec2& to, bool repeat, float wait, float delay);
    // The same with the move to and back (1 s each) three times, started after wait unless wait is 0.
    static void handComeGo(VKLayerJson* layout, engine::Node* hand, const engine::Vec2& from,
                           const engine::Vec2& to, bool repeat, float wait, float unused);
    // handInstruction with second as the end wait and done run after it on each pass (it may restart the hint,
    // stopping this sequence); started after first seconds unless second is 0.
    static void handInstructionRandPos(VKLayerJson* layout, engine::Node* hand, const engine::Vec2& from,
                                       const engine::Vec2& to, bool repeat, float first, float second,
                                       const ActionDone& done);
    // Stops the hand and hides it at once (its opacity goes to 0 over 0.2 s). Nothing for null.
    static void handEnd(VKSprite* hand);

    // From its saved position: fades in, three times 10 points out and back (along x for direction 1, else y,
    // 0.5 s each way), fades out, hides, waits; forever when repeat; started after delay unless wait is 0.
    static void arrowSpriteBegin(VKLayerJson* layout, VKBase* arrow, int direction, bool repeat, float wait,
                                 float delay);
    // Stops it and fades it to 0 over 0.2 s. Nothing for null.
    static void arrowSpriteEnd(VKSprite* arrow);

    // Places the arrow at point as its rest position and restarts its tip animation (negative times read as 0).
    static void arrowBegin(VKLayerJson* layout, TipArrowSprite* arrow, QJAniTypeArrow kind,
                           const engine::Vec2& point, bool repeat, float delay, float interval,
                           const TipArrowSprite::EndCallback& done);
    static void arrowEnd(TipArrowSprite* arrow);

    // Shows the finger at point, looping "aniClick", and forever: wait delay, fade in 0.2 s, wait 2 s, fade out
    // 0.2 s, wait 2 s.
    static void fingerAmnTouchClick(VKLayerJson* layout, VKSkeletonAnimation* finger, const engine::Vec2& point,
                                    float delay);
    // Stops it and fades it out over 0.2 s. Nothing for null.
    static void fingerAmnTouchEnd(VKSkeletonAnimation* finger);
};
