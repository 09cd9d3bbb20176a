#include "platform/scheduler/Scheduler.h"

// Placeholder until the timer queue lands: nothing is ever scheduled.
namespace engine
{

struct Scheduler::Impl
{
};

Scheduler::Scheduler() : m_impl(new Impl()) {}
Scheduler::~Scheduler() { delete m_impl; }
void Scheduler::schedule(const Callback&, void*, float, unsigned int, float, bool, const std::string&) {}
void Scheduler::schedule(const Callback&, void*, float, bool, const std::string&) {}
void Scheduler::scheduleOnce(const Callback&, void*, float, const std::string&) {}
void Scheduler::unschedule(const std::string&, void*) {}
void Scheduler::unscheduleAllForTarget(void*) {}
bool Scheduler::isScheduled(const std::string&, void*) const { return false; }
void Scheduler::scheduleUpdate(const Callback&, void*, int, bool) {}
void Scheduler::unscheduleUpdate(void*) {}
void Scheduler::pauseTarget(void*) {}
void Scheduler::resumeTarget(void*) {}
bool Scheduler::isTargetPaused(void*) const { return false; }
void Scheduler::update(float) {}

} // namespace engine
