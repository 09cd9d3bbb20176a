/*
 * Builds and plays the hint arrow's timed animations out of small engine actions. Every start goes
 * through playTipAni, which stops what is running, returns the arrow to its saved position,
 * rotation and scale, and lets buildCycle assemble one cycle. That cycle runs at once or waits as
 * the node's user object until a delay action hands it over. The saved values are the shared
 * state: starting and stopping both restore them, so an interrupted animation leaves no offset
 * behind.
 */
#include "game/core/TipArrowSprite.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"

#include <cmath>

namespace
{

constexpr float kRadiansPerDegree = 0.017453292f;
// Rounds of movement in one cycle. Type 0 thus lasts 0.15 + 3 * 0.4 + 0.15 = 1.5 s, and type 2,
// with its half-second gap, 3 * 1.5 = 4.5 s.
constexpr unsigned kCycleRounds = 3;
constexpr float kRepeatInterval = 3.0f;

// A turn that shows, fades in, holds and fades out while it rotates, then turns back at once: types 3 to 5.
engine::FiniteTimeAction* turnCycle(float degrees, float seconds, float fade, float hold)
{
    using namespace engine;
    // The zero-length turn back comes after the fade out has ended, so it is not seen, and it
    // makes each round add up to no rotation; otherwise three rounds of 45 degrees would leave the
    // arrow turned by 135.
    return Repeat::create(
        Sequence::create(Show::create(),
            Spawn::create(RotateBy::create(seconds, degrees),
                Sequence::create(FadeIn::create(fade), DelayTime::create(hold), FadeOut::create(fade))),
            RotateBy::create(0.0f, -degrees), Hide::create(), DelayTime::create(0.5f)),
        kCycleRounds);
}

} // namespace

TipArrowSprite* TipArrowSprite::create(const char* file, const engine::Vec2& position, float rotation, float scale)
{
    auto* arrow = new TipArrowSprite();
    if (!engine::autoreleaseIfInitialised(arrow, file && arrow->initWithFile(file, true)))
        return nullptr;
    arrow->setVisible(false);
    arrow->setOpacity(0);
    arrow->setPosition(position);
    arrow->setRotation(rotation);
    arrow->setScale(scale);
    arrow->saveRestState();
    return arrow;
}

TipArrowSprite* TipArrowSprite::create(VKSprite* sprite)
{
    if (!sprite)
        return nullptr;
    auto* arrow = new TipArrowSprite();
    if (!engine::autoreleaseIfInitialised(arrow, arrow->initWithFile(sprite->getSpriteFileName(), true)))
        return nullptr;
    VKBase::copyProperties(sprite, arrow, false);
    arrow->setVisible(false);
    arrow->setOpacity(0);
    arrow->saveRestState();
    // Comes last, because the file name and properties are read from the sprite before this and
    // leaving its parent may free it.
    sprite->removeFromParent();
    return arrow;
}

void TipArrowSprite::saveRestState()
{
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
}

void TipArrowSprite::restoreRestState()
{
    restoreSavedScale(0.0f);
    restoreSavedPosition(0.0f);
    restoreSavedRotation(0.0f);
}

void TipArrowSprite::updatePosition(const engine::Vec2& position)
{
    setPosition(position);
    saveCurrentPosition();
}

void TipArrowSprite::updateRotation(float degrees)
{
    setRotation(degrees);
    saveCurrentRotation();
}

void TipArrowSprite::updateScale(float scale)
{
    setScale(scale);
    saveCurrentScale();
}

void TipArrowSprite::onEnter()
{
    VKSprite::onEnter();
    saveCurrentProperties();
}

engine::FiniteTimeAction* TipArrowSprite::buildCycle(QJAniTypeArrow type, const EndCallback& end)
{
    using namespace engine;
    const float radians = getRotation() * kRadiansPerDegree;
    // Unit vector of the movement: rotation 0 gives (-1, 0), to the left, and rotation 90 gives
    // (0, 1), straight up.
    const Vec2 direction(-std::cos(radians), std::sin(radians));
    switch (type)
    {
    case 0:
    {
        const Vec2 offset = direction * 10.0f;
        return Sequence::create(Show::create(), FadeIn::create(0.15f),
            Repeat::create(Sequence::create(MoveBy::create(0.2f, offset), MoveBy::create(0.2f, -offset)),
                kCycleRounds),
            FadeOut::create(0.15f), Hide::create());
    }
    case 1:
    {
        // ScaleTo takes absolute sizes, so both targets come from the saved scale: 0.5 grows to
        // 0.55 and returns to 0.5. The rotation 0 set by the first step is not saved, so
        // restoreRestState brings the old angle back.
        const float scaleX = getSavedScaleX();
        const float scaleY = getSavedScaleY();
        std::vector<FiniteTimeAction*> steps{
            CallFunc::create([this] { setRotation(0.0f); }), Show::create(), FadeIn::create(0.15f),
            Repeat::create(Sequence::create(ScaleTo::create(0.2f, scaleX * 1.1f, scaleY * 1.1f),
                               ScaleTo::create(0.2f, scaleX, scaleY)),
                kCycleRounds),
            FadeOut::create(0.15f), Hide::create()};
        if (end)
            steps.push_back(CallFunc::create(end));
        return Sequence::create(steps);
    }
    case 2:
    {
        const Vec2 offset = direction * 50.0f;
        return Repeat::create(
            Sequence::create(Show::create(),
                Spawn::create(MoveBy::create(1.0f, offset),
                    Sequence::create(FadeIn::create(0.15f), DelayTime::create(0.7f), FadeOut::create(0.15f))),
                MoveBy::create(0.0f, -offset), Hide::create(), DelayTime::create(0.5f)),
            kCycleRounds);
    }
    case 3:
        // A mirrored picture turns the other way. The fades fill the turn exactly: 0.15 + 0.7 +
        // 0.15 = 1 s.
        return turnCycle(isFlippedX() ? -45.0f : 45.0f, 1.0f, 0.15f, 0.7f);
    case 4:
        return turnCycle(isFlippedX() ? -270.0f : 270.0f, 3.0f, 0.2f, 2.6f);
    case 5:
        return turnCycle(isFlippedX() ? -90.0f : 90.0f, 2.0f, 0.15f, 0.7f);
    default:
        return nullptr;
    }
}

void TipArrowSprite::playTipAni(QJAniTypeArrow type, bool repeatForever, float delay, float interval,
                                const EndCallback& end)
{
    stopAllActions();
    setUserObject(nullptr);
    // Must precede buildCycle, which derives the direction from the current rotation; an
    // interrupted turn would otherwise send the arrow the wrong way.
    restoreRestState();
    engine::FiniteTimeAction* cycle = buildCycle(type, end);
    if (!cycle)
        return;
    engine::Action* animation = cycle;
    if (repeatForever)
        animation = engine::RepeatForever::create(
            engine::Sequence::create(cycle, engine::DelayTime::create(interval)));
    animation->setTag(kTagAnimation);
    if (delay == 0.0f || getFirstTimeNotWait())
    {
        runAction(animation);
        return;
    }
    // Kept as the user object so that stopTipAni can drop it before it starts.
    setUserObject(animation);
    engine::Action* start = engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([this] {
        engine::Action* kept = static_cast<engine::Action*>(getUserObject());
        if (!kept)
            return;
        // Clearing the user object may drop the last reference, so one is held here until
        // runAction has taken the animation over.
        kept->retain();
        setUserObject(nullptr);
        runAction(kept);
        kept->release();
    }));
    start->setTag(kTagDelayedStart);
    runAction(start);
}

void TipArrowSprite::playTipAniRapeat(QJAniTypeArrow type, float delay)
{
    playTipAni(type, true, delay, kRepeatInterval, EndCallback());
}

void TipArrowSprite::playTipAniRapeatNotDelay(QJAniTypeArrow type, float delay, const EndCallback& end)
{
    playTipAni(type, true, delay, 0.0f, end);
}

void TipArrowSprite::stopTipAni()
{
    setUserObject(nullptr);
    stopAllActions();
    // Follows stopAllActions so that no action moves the arrow again; a type 2 movement cut
    // halfway would otherwise leave it 25 points off.
    restoreRestState();
    setVisible(false);
    setOpacity(0);
}

bool TipArrowSprite::isPlayTipAni() const
{
    // Both tags are needed: during the delay only the start action runs, and it adds the animation
    // before it ends, so the answer does not drop to false in between.
    return getActionByTag(kTagDelayedStart) || getActionByTag(kTagAnimation);
}
