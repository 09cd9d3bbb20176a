#pragma once

#include "platform/actions/ActionSerial.h"

#include <vector>

namespace engine
{

// Runs actions one after another; its duration is the sum of theirs. See ActionSerial for the timing.
// Retains its parts.
class Sequence : public ActionSerial
{
public:
    // Autoreleased. The list ends at its first null, so the call may end with nullptr; an empty list gives
    // a sequence that ends at its first step.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest)
    {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    Sequence* clone() const override;
    // The reversed parts in reverse order; null (with a log line) when a part has no reverse.
    Sequence* reverse() const override;

protected:
    size_t getPartCount() const override { return m_actions.size(); }
    FiniteTimeAction* getPart(size_t index) const override { return m_actions[index]; }
    float getDurationFrom(size_t index) const override;

private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    std::vector<FiniteTimeAction*> m_actions;
};

} // namespace engine
