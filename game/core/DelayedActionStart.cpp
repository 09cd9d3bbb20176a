#include "game/core/DelayedActionStart.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/scene/Node.h"

namespace
{

// A reference that follows the closure it lives in: call-function actions are cloned, and each copy keeps
// the action alive on its own.
class KeptAction
{
public:
    explicit KeptAction(engine::Action* action) : m_action(action) { m_action->retain(); }
    KeptAction(const KeptAction& other) : m_action(other.m_action) { m_action->retain(); }
    KeptAction& operator=(const KeptAction&) = delete;
    ~KeptAction() { m_action->release(); }
    engine::Action* get() const { return m_action; }

private:
    engine::Action* m_action;
};

} // namespace

engine::Sequence* DelayedActionStart::create(engine::Node* node, float delaySeconds, engine::Action* action)
{
    if (!node || !action)
        return nullptr;
    engine::WeakPtr<engine::Node> target(node);
    KeptAction kept(action);
    return engine::Sequence::create(engine::DelayTime::create(delaySeconds), engine::CallFunc::create([target, kept] {
        if (engine::Node* running = target.get())
            running->runAction(kept.get());
    }));
}
