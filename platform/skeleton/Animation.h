#pragma once

#include <string>
#include <vector>

namespace engine
{

struct EventData;
class Skeleton;
class VertexAttachment;

// A key of an event timeline: the event's data and the values this key gives it.
struct Event
{
    const EventData* data = nullptr;
    float time = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    // Sound level in 0..1 and left-right balance in -1..1 for the event's audio.
    float volume = 1.0f;
    float balance = 0.0f;
};

enum class TimelineType
{
    Rotate,
    Translate,
    Scale,
    Shear,
    Attachment,
    Color,
    TwoColor,
    Deform,
    DrawOrder,
    IkConstraint,
    TransformConstraint,
    PathPosition,
    PathSpacing,
    PathMix,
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

// Keys of one property of one bone, slot or constraint (or the animation's events and draw order), in
// increasing time. Values per key: rotate 1 (degrees added to the setup rotation; from one key to the next
// it turns the short way, the difference wrapped into -180..180), translate 2 (added to the setup
// position), scale 2 (multiplying the setup scale), shear 2 (degrees added to the setup shear), colour 4
// (r, g, b, a in 0..1), two-colour 7 (light r, g, b, a, then dark r, g, b), IK 2 (mix, bend direction as
// -1 or 1), transform constraint 4 (rotate, translate, scale and shear mixes), path position 1,
// path spacing 1, path mix 2 (rotate, translate), deform the attachment's deform length (unweighted: the vertices as deformed; weighted: x, y
// offsets per bone entry). Attachment keys use attachmentNames ("" hides the attachment), event keys use
// events, draw-order keys use drawOrders (empty: the setup order).
struct Timeline
{
    TimelineType type = TimelineType::Rotate;
    // Bone index for rotate, translate, scale and shear; slot index for attachment, colour and deform;
    // constraint index for IK, transform and path constraints; -1 for events and draw order.
    int target = -1;
    // Deform: the attachment the keys deform (borrowed from a skin of the same data).
    const VertexAttachment* attachment = nullptr;
    std::vector<float> times;
    std::vector<float> values;
    // One per key: the curve from that key to the next.
    std::vector<Curve> curves;
    std::vector<std::string> attachmentNames;
    std::vector<Event> events;
    // Per key, the slot index drawn at each place (slot count entries).
    std::vector<std::vector<int>> drawOrders;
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
    // way, so the bone's rotation may read the keyed angle plus or minus 360). Attachment and draw-order
    // keys switch whatever the alpha; a deform applies only while the slot shows its attachment (or a
    // linked mesh of it that inherits deform). Events are not fired here. Keys before the first key leave
    // values as they are. Touches only the keyed bones, slots and constraints.
    void apply(Skeleton& skeleton, float time, bool loop, float alpha) const;

    // The time inside the duration that a track time maps to (wrapping for loops, clamping otherwise).
    float localTime(float time, bool loop) const;

private:
    std::string m_name;
    std::vector<Timeline> m_timelines;
    float m_duration = 0.0f;
};

} // namespace engine
