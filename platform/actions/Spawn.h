#pragma once

#include "platform/actions/ActionInterval.h"

#include <vector>

namespace engine
{

// Runs actions together from the same start; its duration is the longest of theirs. A shorter part gets its
// end state once when its own time is up and is stopped then; the longest follow the spawn's progress (an
// easing's overshoot included) and stop with it. Retains its parts.
class Spawn : public ActionInterval
{
public:
    // Autoreleased. The list ends at its first null, so the call may end with nullptr.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest)
    {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Spawn* clone() const override;
    // The reversed parts together; null (with a log line) when a part has no reverse.
    Spawn* reverse() const override;

private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    float longestPart() const;

    std::vector<FiniteTimeAction*> m_actions;
    std::vector<bool> m_isRunning;
};

} // namespace engine
