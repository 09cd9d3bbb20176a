#include "platform/actions/ActionSerial.h"

namespace engine
{

void ActionSerial::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_part = 0;
    m_isPartRunning = false;
    m_partStart = 0.0f;
    m_duration = getDurationFrom(0);
}

void ActionSerial::stop()
{
    if (m_isPartRunning)
    {
        m_isPartRunning = false;
        getPart(m_part)->stop();
    }
    ActionInterval::stop();
}

void ActionSerial::update(float progress)
{
    // A part may stop or restart this chain (a call-function stopping its own sequence): after every call
    // into a part the run id tells whether this run still goes on.
    const unsigned int run = getRunId();
    // Exactly 1 is the end: steps clamp to it, and easings and parents hand it only then. Above 1 is an easing
    // overshooting, which the last part gets unclamped; the parts before it simply finish.
    const bool isEnd = progress == 1.0f;
    const float elapsed = progress * m_duration;
    while (m_part < getPartCount())
    {
        FiniteTimeAction* part = getPart(m_part);
        if (!m_isPartRunning)
        {
            part->startWithTarget(m_target);
            if (getRunId() != run)
                return;
            m_isPartRunning = true;
            m_duration = m_partStart + getDurationFrom(m_part);
        }
        const float partDuration = part->getDuration();
        const float partEnd = m_partStart + partDuration;
        const bool isLast = m_part + 1 == getPartCount();
        if (!isEnd && (isLast ? partDuration > 0.0f : elapsed < partEnd))
        {
            if (partDuration > 0.0f)
                part->update((elapsed - m_partStart) / partDuration);
            // A compound part may have learned a new duration from a part of its own that just started.
            if (getRunId() == run)
                m_duration = m_partStart + getDurationFrom(m_part);
            return;
        }
        part->update(1.0f);
        if (getRunId() != run)
            return;
        m_isPartRunning = false;
        part->stop();
        m_partStart = partEnd;
        ++m_part;
    }
}

} // namespace engine
