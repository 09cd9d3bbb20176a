#pragma once

#include "platform/actions/FiniteTimeAction.h"
#include "platform/base/Geometry.h"

#include <functional>

namespace engine
{

// Base of the actions that take no time: the effect happens once, at the first step after start (so at the
// next action tick, never inside runAction), or when a compound reaches the action.
class ActionInstant : public FiniteTimeAction
{
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_hasRun; }

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() = default;

private:
    bool m_hasRun = false;
};

// Makes the target visible.
class Show : public ActionInstant
{
public:
    // Autoreleased.
    static Show* create();
    void update(float progress) override;
    Show* clone() const override;
    // A Hide.
    ActionInstant* reverse() const override;
};

// Makes the target invisible.
class Hide : public ActionInstant
{
public:
    // Autoreleased.
    static Hide* create();
    void update(float progress) override;
    Hide* clone() const override;
    // A Show.
    ActionInstant* reverse() const override;
};

// Puts the target at a position (points, parent space).
class Place : public ActionInstant
{
public:
    // Autoreleased.
    static Place* create(const Vec2& position);
    void update(float progress) override;
    Place* clone() const override;

private:
    explicit Place(const Vec2& position) : m_position(position) {}
    Vec2 m_position;
};

// Sets a sprite's horizontal flip; targets that are not sprites are left alone.
class FlipX : public ActionInstant
{
public:
    // Autoreleased.
    static FlipX* create(bool flipped);
    void update(float progress) override;
    FlipX* clone() const override;
    // The opposite flip.
    FlipX* reverse() const override;

private:
    explicit FlipX(bool flipped) : m_isFlipped(flipped) {}
    bool m_isFlipped;
};

// Calls a function object. The function may stop this action, its sequence or all actions of the target, run
// new actions, and remove the target from its parent: the target and this action stay alive until the call
// returns and the tick ends.
class CallFunc : public ActionInstant
{
public:
    // Autoreleased; an empty function does nothing.
    static CallFunc* create(const std::function<void()>& function);
    void update(float progress) override;
    // Copies the function object.
    CallFunc* clone() const override;
    // A copy: calling is its own reverse.
    CallFunc* reverse() const override;

private:
    explicit CallFunc(const std::function<void()>& function) : m_function(function) {}
    std::function<void()> m_function;
};

// Removes the target from its parent, with cleanup (its actions and timers stop) or without.
class RemoveSelf : public ActionInstant
{
public:
    // Autoreleased.
    static RemoveSelf* create(bool cleanup = true);
    void update(float progress) override;
    RemoveSelf* clone() const override;

private:
    explicit RemoveSelf(bool cleanup) : m_isCleanup(cleanup) {}
    bool m_isCleanup;
};

} // namespace engine
