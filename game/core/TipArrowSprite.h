#pragma once

#include "framework/nodes/VKSprite.h"

#include <functional>

namespace engine
{
class FiniteTimeAction;
}

// The six tip animations, 0 to 5 (plain integers; other values build nothing).
using QJAniTypeArrow = int;

// The hint arrow pointing at what the child should touch next, with six preset animations that all start
// from its rest state (its saved position, rotation and scale). Reference counted; main thread only. Add it
// to its parent before starting a tip: entering the stage saves its current properties as the rest state.
class TipArrowSprite : public VKSprite
{
public:
    using EndCallback = std::function<void()>;

    static constexpr int kTagAnimation = 14623;
    static constexpr int kTagDelayedStart = 14624;

    // Autoreleased; null when the picture does not load. Hidden, opacity 0, placed, turned (degrees) and scaled,
    // which becomes its rest state.
    static TipArrowSprite* create(const char* file, const engine::Vec2& position, float rotation, float scale);
    // Replaces a layout's sprite: same picture and framework properties, hidden, opacity 0; the sprite is
    // removed from its parent and the caller adds the arrow. Null for a null sprite or a picture that does not
    // load (the sprite then stays).
    static TipArrowSprite* create(VKSprite* sprite);

    // Set the value and make it the rest state.
    void updatePosition(const engine::Vec2& position);
    void updateRotation(float degrees);
    void updateScale(float scale);

    // While set, every start delay is skipped.
    virtual bool getFirstTimeNotWait() const { return m_firstTimeNotWait; }
    virtual void setFirstTimeNotWait(bool notWait) { m_firstTimeNotWait = notWait; }

    // Stops everything, goes back to the rest state and plays one cycle of the type (forever, with interval
    // seconds between cycles, when repeatForever), after delay seconds unless delay is 0. Only type 1 calls
    // end, after each cycle. A type outside 0 to 5 leaves the arrow at rest and plays nothing.
    void playTipAni(QJAniTypeArrow type, bool repeatForever, float delay, float interval, const EndCallback& end);
    // Forever with 3 s between cycles, no callback.
    void playTipAniRapeat(QJAniTypeArrow type, float delay);
    // Forever without a pause between cycles.
    void playTipAniRapeatNotDelay(QJAniTypeArrow type, float delay, const EndCallback& end);
    // Cancels a pending start, stops everything, back to the rest state at once, hidden at opacity 0.
    void stopTipAni();
    // While the animation or its delayed start runs.
    bool isPlayTipAni() const;

    void onEnter() override;

protected:
    TipArrowSprite() = default;

private:
    void saveRestState();
    void restoreRestState();
    engine::FiniteTimeAction* buildCycle(QJAniTypeArrow type, const EndCallback& end);

    bool m_firstTimeNotWait = false;
};
