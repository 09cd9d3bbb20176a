/*
 * Implements the actions that take effect in a single update() call. When run alone, step()
 * ignores dt, marks the action as run and calls update(1); a compound can call update() directly.
 * The effects do not look at the progress value, so each update() call applies the effect again.
 * Configuration is fixed at creation, which lets clone() build a fresh action from the same
 * values.
 */
#include "platform/actions/ActionInstant.h"

#include "platform/actions/Autoreleased.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Node.h"

namespace engine
{

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // Lets a finished action be run again.
    m_hasRun = false;
}

void ActionInstant::step(float dt)
{
    // Set before update(), because the effect may restart this very action; setting it afterwards
    // would mark the new run as done before its step.
    m_hasRun = true;
    update(1.0f);
}

Show* Show::create()
{
    return autoreleased(new Show());
}

void Show::update(float progress)
{
    if (m_target)
        m_target->setVisible(true);
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

Hide* Hide::create()
{
    return autoreleased(new Hide());
}

void Hide::update(float progress)
{
    if (m_target)
        m_target->setVisible(false);
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

Place* Place::create(const Vec2& position)
{
    return autoreleased(new Place(position));
}

void Place::update(float progress)
{
    if (m_target)
        m_target->setPosition(m_position);
}

Place* Place::clone() const
{
    return create(m_position);
}

FlipX* FlipX::create(bool flipped)
{
    return autoreleased(new FlipX(flipped));
}

void FlipX::update(float progress)
{
    // The cast gives null for a missing target as well as for a node of another kind, so one test
    // covers both.
    if (auto* sprite = dynamic_cast<Sprite*>(m_target))
        sprite->setFlippedX(m_isFlipped);
}

FlipX* FlipX::clone() const
{
    return create(m_isFlipped);
}

FlipX* FlipX::reverse() const
{
    return create(!m_isFlipped);
}

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    return autoreleased(new CallFunc(function));
}

void CallFunc::update(float progress)
{
    // No target is needed here: the function is called even when m_target is null.
    if (!m_function)
        return;
    // The function may drop the last outside reference to this action.
    RefGuard keep(this);
    m_function();
}

CallFunc* CallFunc::clone() const
{
    return create(m_function);
}

CallFunc* CallFunc::reverse() const
{
    return clone();
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return autoreleased(new RemoveSelf(cleanup));
}

void RemoveSelf::update(float progress)
{
    // With cleanup this stops the target's actions, possibly this one too, so m_target may be null
    // afterwards.
    if (m_target)
        m_target->removeFromParentAndCleanup(m_isCleanup);
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(m_isCleanup);
}

} // namespace engine
