/*
 * Poses a skeleton from keyed timelines. The animation maps a track time into its own length, then
 * walks its timelines in stored order: for each it finds the last key reached, samples from there
 * towards the next key through that key's curve, and mixes the result into the skeleton's current
 * state by alpha. All changing state lives in the skeleton, so a later timeline or a second
 * animation applied in the same frame mixes on top of what earlier ones left.
 */
#include "platform/skeleton/Animation.h"

#include "platform/skeleton/Degrees.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// A Bezier gives time and value as separate functions of a parameter s, so s is solved from the
// time first and then put into the value. With both control points at (0, 1), time is s cubed:
// fraction 0.125 gives s = 0.5 and a result of 0.875. There the first Newton step leaves 0..1, so
// bisection finds s.
float Curve::apply(float fraction) const
{
    switch (kind)
    {
    case Kind::Linear: return fraction;
    // Holds the key's own value for the whole span; the change comes only at the next key.
    case Kind::Stepped: return fraction >= 1.0f ? 1.0f : 0.0f;
    case Kind::Bezier: break;
    }
    // x(s) grows with s for control x in 0..1. Newton steps find s in a few evaluations for the usual
    // curves; where they stall or leave 0..1 (flat spots), bisection finishes the search.
    auto bezier = [](float s, float p1, float p2) {
        // The end points are fixed at 0 and 1, so the term for the start point vanishes and the
        // end point's is plain s cubed.
        const float inverse = 1.0f - s;
        return 3.0f * inverse * inverse * s * p1 + 3.0f * inverse * s * s * p2 + s * s * s;
    };
    // Derivative of the cubic above with respect to s, the divisor of the Newton step.
    auto slope = [](float s, float p1, float p2) {
        const float inverse = 1.0f - s;
        return 3.0f * inverse * inverse * p1 + 6.0f * inverse * s * (p2 - p1) + 3.0f * s * s * (1.0f - p2);
    };
    constexpr float kTolerance = 1e-6f;
    // Time runs from 0 to 1 along with s, so the fraction is a near first guess, and exact when
    // cx1 and cx2 are 1/3 and 2/3.
    float s = fraction;
    for (int i = 0; i < 6; ++i)
    {
        const float error = bezier(s, cx1, cx2) - fraction;
        if (std::fabs(error) < kTolerance)
            return bezier(s, cy1, cy2);
        const float d = slope(s, cx1, cx2);
        // Dividing by a slope this small would throw s far away.
        if (std::fabs(d) < 1e-4f)
            break;
        s -= error / d;
        if (s < 0.0f || s > 1.0f)
            break;
    }
    // The full range is searched again, since the s left by Newton may lie outside it. Twenty
    // halvings narrow it to about one millionth.
    float low = 0.0f, high = 1.0f;
    s = fraction;
    for (int i = 0; i < 20; ++i)
    {
        s = (low + high) * 0.5f;
        if (bezier(s, cx1, cx2) < fraction)
            low = s;
        else
            high = s;
    }
    // With cy1 or cy2 outside 0..1 the result can leave 0..1 too, which makes the value overshoot
    // its keys.
    return bezier(s, cy1, cy2);
}

Animation::Animation(const std::string& name, std::vector<Timeline> timelines, float duration)
    : m_name(name), m_timelines(std::move(timelines)), m_duration(duration)
{
}

float Animation::localTime(float time, bool loop) const
{
    // An animation without length is a single pose at time 0; this also keeps fmod from dividing
    // by zero.
    if (m_duration <= 0.0f)
        return 0.0f;
    if (loop)
    {
        // fmod keeps the sign of the time, so negative times need one duration added. With
        // duration 2, time 5 gives 1 and -0.5 gives 1.5.
        float wrapped = std::fmod(time, m_duration);
        return wrapped < 0.0f ? wrapped + m_duration : wrapped;
    }
    return std::min(std::max(time, 0.0f), m_duration);
}

namespace
{

// Index of the last key at or before `time`; -1 before the first key.
int keyAt(const std::vector<float>& times, float time)
{
    // Finds the first key strictly later, so a key exactly at the time counts as reached and the
    // last of equal times wins: times 0, 1, 1, 2 at time 1 give index 2.
    auto after = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(after - times.begin()) - 1;
}

// How far from key `key` towards the next one the curve has gone at `time` (the next key must exist).
float keyPercent(const Timeline& timeline, int key, float time)
{
    const float start = timeline.times[static_cast<size_t>(key)];
    const float span = timeline.times[static_cast<size_t>(key) + 1] - start;
    // Two keys at the same time have no span to divide by, so the later one counts as fully
    // reached. No lower clamp is needed, as keyAt picks a key that is not after the time.
    const float fraction = span > 0.0f ? std::min(1.0f, (time - start) / span) : 1.0f;
    return timeline.curves[static_cast<size_t>(key)].apply(fraction);
}

// Interpolated values of key `key` towards the next key; writes `stride` floats. Rotations turn the short
// way: 300 then 0 sweeps +60, not -300, and a wheel keyed 0, 120, 240, 360, 120 keeps turning forwards.
void sample(const Timeline& timeline, int key, float time, int stride, float* out)
{
    const size_t base = static_cast<size_t>(key) * static_cast<size_t>(stride);
    // The last key has nothing to move towards, so its values are held.
    if (key + 1 >= static_cast<int>(timeline.times.size()))
    {
        for (int i = 0; i < stride; ++i)
            out[i] = timeline.values[base + static_cast<size_t>(i)];
        return;
    }
    const float percent = keyPercent(timeline, key, time);
    for (int i = 0; i < stride; ++i)
    {
        const float from = timeline.values[base + static_cast<size_t>(i)];
        const float to = timeline.values[base + static_cast<size_t>(stride + i)];
        // From 350 to 10 the plain difference is -340, wrapped to 20, so halfway reads 360.
        // Sampled angles may therefore pass the usual range; the mixing in apply wraps again.
        const float change = timeline.type == TimelineType::Rotate ? wrapDegrees(to - from) : to - from;
        out[i] = from + change * percent;
    }
}

// True when a deform keyed for `keyed` shows on the slot's attachment: the same one, or a linked mesh of it
// that inherits deform.
bool showsDeformOf(const Attachment* shown, const VertexAttachment* keyed)
{
    if (shown == keyed)
        return true;
    // This type check is what makes the cast below valid.
    if (!shown || shown->getType() != AttachmentType::LinkedMesh)
        return false;
    const auto* linked = static_cast<const MeshAttachment*>(shown);
    // Only the direct parent is compared.
    return linked->inheritsDeform() && linked->getParentMesh() == keyed;
}

// Mixes one deform key into the slot's own vertex buffer. Attachment timelines that ran earlier in
// the same apply have already switched the slot, so the test below sees their result.
void applyDeform(const Timeline& timeline, int key, float time, float alpha, Slot& slot)
{
    if (!showsDeformOf(slot.getAttachment(), timeline.attachment))
        return;
    const VertexAttachment& attachment = *timeline.attachment;
    const size_t length = static_cast<size_t>(attachment.getDeformLength());
    // With too few values for every key the reads below would run past the end, so the timeline is
    // skipped.
    if (length == 0 || timeline.values.size() < length * timeline.times.size())
        return;
    std::vector<float>& deform = slot.getDeform();
    // A buffer of the right length is taken as the current deform and mixed further; another
    // length means it has to be filled anew.
    if (deform.size() != length)
    {
        // Start from the undeformed vertices, so a partial alpha mixes from the setup shape.
        if (attachment.isWeighted())
            deform.assign(length, 0.0f);
        else
            deform.assign(attachment.getVertices().begin(), attachment.getVertices().end());
    }
    const size_t from = static_cast<size_t>(key) * length;
    const bool isLast = key + 1 >= static_cast<int>(timeline.times.size());
    const float percent = isLast ? 0.0f : keyPercent(timeline, key, time);
    for (size_t i = 0; i < length; ++i)
    {
        const float a = timeline.values[from + i];
        const float value = isLast ? a : a + (timeline.values[from + length + i] - a) * percent;
        // Moves each float part of the way: 10 towards 20 at alpha 0.25 gives 12.5.
        deform[i] += (value - deform[i]) * alpha;
    }
}

} // namespace

// Each target must be a valid index into this skeleton's bones, slots or constraints, since it is
// used without a range check. The numeric cases share one form: current + (keyed - current) *
// alpha.
void Animation::apply(Skeleton& skeleton, float time, bool loop, float alpha) const
{
    time = localTime(time, loop);
    std::vector<Bone>& bones = skeleton.getBones();
    std::vector<Slot>& slots = skeleton.getSlots();
    for (const Timeline& timeline : m_timelines)
    {
        if (timeline.type == TimelineType::Event)
            continue;
        const int key = keyAt(timeline.times, time);
        // Also covers a timeline without keys, so key indexes a real entry from here on.
        if (key < 0)
            continue;
        // Seven is the largest stride sampled here, that of two-colour keys; a type with more
        // values needs a larger array. Deforms don't use it.
        float values[7];
        switch (timeline.type)
        {
        case TimelineType::Rotate:
        {
            Bone& bone = bones[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 1, values);
            const float target = bone.getData().rotation + values[0];
            // With setup 30 and key 340 the target is 370; a bone at 350 is 20 short of it, so
            // alpha 0.5 turns it to 360.
            bone.setRotation(bone.getRotation() + wrapDegrees(target - bone.getRotation()) * alpha);
            break;
        }
        case TimelineType::Translate:
        {
            Bone& bone = bones[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 2, values);
            // Keys are offsets from the setup position: setup 10 and key 5 aim at 15, so a bone at
            // 11 moves to 13 at alpha 0.5.
            bone.setPosition(bone.getX() + (bone.getData().x + values[0] - bone.getX()) * alpha,
                             bone.getY() + (bone.getData().y + values[1] - bone.getY()) * alpha);
            break;
        }
        case TimelineType::Scale:
        {
            Bone& bone = bones[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 2, values);
            // Keys are factors, so a key of 1 aims at the setup scale, and setup 2 with key 1.5
            // aims at 3.
            bone.setScale(bone.getScaleX() + (bone.getData().scaleX * values[0] - bone.getScaleX()) * alpha,
                          bone.getScaleY() + (bone.getData().scaleY * values[1] - bone.getScaleY()) * alpha);
            break;
        }
        case TimelineType::Shear:
        {
            Bone& bone = bones[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 2, values);
            // Unlike rotation, the difference is not wrapped, so shear takes the plain numeric
            // way.
            bone.setShear(bone.getShearX() + (bone.getData().shearX + values[0] - bone.getShearX()) * alpha,
                          bone.getShearY() + (bone.getData().shearY + values[1] - bone.getShearY()) * alpha);
            break;
        }
        case TimelineType::TwoColor:
        {
            Slot& slot = slots[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 7, values);
            const Color4F& light = slot.getColor();
            slot.setColor(Color4F(light.r + (values[0] - light.r) * alpha, light.g + (values[1] - light.g) * alpha,
                                  light.b + (values[2] - light.b) * alpha, light.a + (values[3] - light.a) * alpha));
            const Color4F& dark = slot.getDarkColor();
            // The keys carry no alpha for the dark colour, so it is written as 1.
            slot.setDarkColor(Color4F(dark.r + (values[4] - dark.r) * alpha, dark.g + (values[5] - dark.g) * alpha,
                                      dark.b + (values[6] - dark.b) * alpha, 1.0f));
            break;
        }
        case TimelineType::Deform:
            applyDeform(timeline, key, time, alpha, slots[static_cast<size_t>(timeline.target)]);
            break;
        case TimelineType::DrawOrder:
        {
            const std::vector<int>& order = timeline.drawOrders[static_cast<size_t>(key)];
            std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
            // Rebuilds the list as pointers into the skeleton's own slots: order 2, 0, 1 draws
            // slot 2 first. A list of any other length than the slot count, empty included,
            // restores setup order.
            for (size_t i = 0; i < drawOrder.size(); ++i)
                drawOrder[i] = &slots[order.size() == drawOrder.size() ? static_cast<size_t>(order[i]) : i];
            break;
        }
        case TimelineType::IkConstraint:
        {
            IkConstraint& constraint = skeleton.getIkConstraints()[static_cast<size_t>(timeline.target)];
            // Both values are sampled to match the key layout, but only the mix is used: a bend
            // eased from -1 to 1 would pass through 0.
            sample(timeline, key, time, 2, values);
            constraint.setMix(constraint.getMix() + (values[0] - constraint.getMix()) * alpha);
            // The bend direction of the key reached, as the format's keys never ease it.
            constraint.setBendDirection(timeline.values[static_cast<size_t>(key) * 2 + 1] < 0.0f ? -1 : 1);
            break;
        }
        case TimelineType::TransformConstraint:
        {
            TransformConstraint& constraint = skeleton.getTransformConstraints()[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 4, values);
            // Constraint keys are absolute values, with no setup value added as for bones.
            constraint.setMixes(constraint.getRotateMix() + (values[0] - constraint.getRotateMix()) * alpha,
                                constraint.getTranslateMix() + (values[1] - constraint.getTranslateMix()) * alpha,
                                constraint.getScaleMix() + (values[2] - constraint.getScaleMix()) * alpha,
                                constraint.getShearMix() + (values[3] - constraint.getShearMix()) * alpha);
            break;
        }
        case TimelineType::PathPosition:
        case TimelineType::PathSpacing:
        {
            PathConstraint& constraint = skeleton.getPathConstraints()[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 1, values);
            if (timeline.type == TimelineType::PathPosition)
                constraint.setPosition(constraint.getPosition() + (values[0] - constraint.getPosition()) * alpha);
            else
                constraint.setSpacing(constraint.getSpacing() + (values[0] - constraint.getSpacing()) * alpha);
            break;
        }
        case TimelineType::PathMix:
        {
            PathConstraint& constraint = skeleton.getPathConstraints()[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 2, values);
            constraint.setMixes(constraint.getRotateMix() + (values[0] - constraint.getRotateMix()) * alpha,
                                constraint.getTranslateMix() + (values[1] - constraint.getTranslateMix()) * alpha);
            break;
        }
        case TimelineType::Color:
        {
            Slot& slot = slots[static_cast<size_t>(timeline.target)];
            sample(timeline, key, time, 4, values);
            const Color4F& color = slot.getColor();
            // Colour keys are absolute as well, and leave the slot's dark colour alone.
            slot.setColor(Color4F(color.r + (values[0] - color.r) * alpha, color.g + (values[1] - color.g) * alpha,
                                  color.b + (values[2] - color.b) * alpha, color.a + (values[3] - color.a) * alpha));
            break;
        }
        case TimelineType::Attachment:
        {
            const std::string& name = timeline.attachmentNames[static_cast<size_t>(key)];
            const int slotIndex = timeline.target;
            // Runs on each apply while this key is current, so an attachment set by other code in
            // between is replaced.
            slots[static_cast<size_t>(slotIndex)].setAttachment(
                name.empty() ? nullptr : skeleton.getAttachment(slotIndex, name));
            break;
        }
        case TimelineType::Event: break;
        }
    }
}

} // namespace engine
