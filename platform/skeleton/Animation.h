#pragma once

#include <string>
#include <vector>

namespace engine
{

struct EventData;
class Skeleton;

// A key of an event timeline: the event's data and the values this key gives it.
struct Event
{
    const EventData* data = nullptr;
    float time = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

enum class TimelineType
{
    Rotate,
    Translate,
    Scale,
    Attachment,
    Color,
    Event,
};

// How a key moves on to the next one.
struct Curve
{
    enum class Kind
    {
        Linear,
        Stepped,
        Bezier,
    };
    Kind kind = Kind::Linear;
    // Control points of a cubic from (0, 0) to (1, 1): time fraction in x, value fraction in y.
    float cx1 = 0.0f, cy1 = 0.0f, cx2 = 1.0f, cy2 = 1.0f;

    // The value fraction at a time fraction in 0..1.
    float apply(float fraction) const;
};

// Keys of one property of one bone or slot (or the animation's events), in increasing time.
// Values per key: rotate 1 (degrees added to the setup rotation; from one key to the next it turns the
// short way, the difference wrapped into -180..180), translate 2 (added to the setup position), scale 2
// (multiplying the setup scale), colour 4 (r, g, b, a in 0..1); attachment keys use attachmentNames (""
// hides the attachment); event keys use events.
struct Timeline
{
    TimelineType type = TimelineType::Rotate;
    // Bone index for rotate, translate and scale; slot index for attachment and colour; -1 for events.
    int target = -1;
    std::vector<float> times;
    std::vector<float> values;
    // One per key: the curve from that key to the next.
    std::vector<Curve> curves;
    std::vector<std::string> attachmentNames;
    std::vector<Event> events;
};

// A named animation: its timelines and length in seconds. Read-only once loaded.
class Animation
{
public:
    Animation(const std::string& name, std::vector<Timeline> timelines, float duration);

    const std::string& getName() const { return m_name; }
    float getDuration() const { return m_duration; }
    const std::vector<Timeline>& getTimelines() const { return m_timelines; }

    // Poses the skeleton at `time` seconds (wrapped into the duration when looping, else held at the
    // ends), mixing each keyed value into the current one by `alpha` (1 replaces it; rotations mix the short
    // way, so the bone's rotation may read the keyed angle plus or minus 360). Attachment keys
    // switch whatever the alpha. Events are not fired here. Keys before the first key leave values as
    // they are. Touches only the keyed bones and slots.
    void apply(Skeleton& skeleton, float time, bool loop, float alpha) const;

    // The time inside the duration that a track time maps to (wrapping for loops, clamping otherwise).
    float localTime(float time, bool loop) const;

private:
    std::string m_name;
    std::vector<Timeline> m_timelines;
    float m_duration = 0.0f;
};

} // namespace engine
