#pragma once

#include "platform/base/Ref.h"

#include <functional>
#include <string>

// A repeating timer on the director's scheduler under the key "ZRTime" and its id, with itself as the
// target (so a paused scene does not pause it). Reference-counted: the owner retains it and releases it in
// its teardown; destruction unschedules. Main thread only.
class ZRTimer : public engine::Ref
{
public:
    using Callback = std::function<void(float)>;

    // Autoreleased, with no callback. interval in seconds.
    static ZRTimer* create(int id, float interval);

    // Replaces the callback; it gets the interval. It may call delay() on its own timer.
    void scheduleCallBack(const Callback& callback);
    // First run one interval from now, then every interval for ever. Without a callback nothing is scheduled
    // and a line is logged.
    void start();
    // Unschedules and forgets the callback; a later start needs scheduleCallBack first.
    void delay();

    int getId() const { return m_id; }
    float getInterval() const { return m_interval; }
    const std::string& getKey() const { return m_key; }
    bool isScheduled() const { return m_scheduled; }

    ~ZRTimer() override;

private:
    ZRTimer(int id, float interval);

    int m_id;
    float m_interval;
    std::string m_key;
    Callback m_callback;
    bool m_scheduled = false;
};
