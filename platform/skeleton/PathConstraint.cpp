// Places bones at distances along a chain of cubic Bezier curves. The distances are the constraint's
// position and the spaces after each bone. With constant speed each curve is measured along its true arc
// (sampled in kSegments straight pieces, then interpolated within a piece); otherwise a distance is
// spread evenly over each curve's parameter, using the lengths the file gives. An open path continues
// straight beyond its ends along the end tangents; a closed one wraps around.
#include "platform/skeleton/PathConstraint.h"

#include "platform/skeleton/Degrees.h"
#include "platform/skeleton/PathAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr int kSegments = 16;
constexpr float kDegreesToRadians = static_cast<float>(M_PI) / 180.0f;

// A cubic's point and derivative at t, from its four control points (x0 y0 ... x3 y3).
void evaluate(const float* c, float t, float& x, float& y, float& dx, float& dy)
{
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
    x = w0 * c[0] + w1 * c[2] + w2 * c[4] + w3 * c[6];
    y = w0 * c[1] + w1 * c[3] + w2 * c[5] + w3 * c[7];
    const float d0 = 3.0f * u * u, d1 = 6.0f * u * t, d2 = 3.0f * t * t;
    dx = d0 * (c[2] - c[0]) + d1 * (c[4] - c[2]) + d2 * (c[6] - c[4]);
    dy = d0 * (c[3] - c[1]) + d1 * (c[5] - c[3]) + d2 * (c[7] - c[5]);
    // A handle on its point leaves no derivative there: aim at the curve's other end instead.
    if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f)
    {
        dx = c[6] - c[0];
        dy = c[7] - c[1];
    }
}

} // namespace

PathConstraint::PathConstraint(const PathConstraintData& data) : m_data(&data)
{
    setToSetupPose();
}

void PathConstraint::setMixes(float rotate, float translate)
{
    m_rotateMix = rotate;
    m_translateMix = translate;
}

void PathConstraint::setToSetupPose()
{
    m_position = m_data->position;
    m_spacing = m_data->spacing;
    setMixes(m_data->rotateMix, m_data->translateMix);
}

PathConstraint::Sample PathConstraint::sampleAt(float distance, bool isClosed) const
{
    const size_t curveCount = m_lengths.size();
    const float total = m_lengths.back();
    Sample sample;
    float x = 0.0f, y = 0.0f, dx = 0.0f, dy = 0.0f;
    if (isClosed && total > 0.0f)
    {
        distance = std::fmod(distance, total);
        if (distance < 0.0f)
            distance += total;
    }
    else if (distance < 0.0f || distance > total)
    {
        // Straight on beyond the end, along the tangent there.
        const bool isBefore = distance < 0.0f;
        const float* curve = &m_curves[isBefore ? 0 : (curveCount - 1) * 8];
        evaluate(curve, isBefore ? 0.0f : 1.0f, x, y, dx, dy);
        const float length = std::sqrt(dx * dx + dy * dy);
        const float beyond = isBefore ? distance : distance - total;
        sample.x = x + (length > 0.0f ? dx / length * beyond : 0.0f);
        sample.y = y + (length > 0.0f ? dy / length * beyond : 0.0f);
        sample.angle = std::atan2(dy, dx);
        return sample;
    }
    const size_t curve = std::min<size_t>(
        static_cast<size_t>(std::lower_bound(m_lengths.begin(), m_lengths.end(), distance) - m_lengths.begin()),
        curveCount - 1);
    const float start = curve == 0 ? 0.0f : m_lengths[curve - 1];
    const float span = m_lengths[curve] - start;
    float t = span > 0.0f ? (distance - start) / span : 0.0f;
    if (!m_segments.empty())
    {
        // The piece of the sampled arc the distance falls in, then the parameter within it.
        const float* pieces = &m_segments[curve * kSegments];
        const float along = distance - start;
        int piece = 0;
        while (piece < kSegments - 1 && pieces[piece] < along)
            ++piece;
        const float pieceStart = piece == 0 ? 0.0f : pieces[piece - 1];
        const float pieceSpan = pieces[piece] - pieceStart;
        const float within = pieceSpan > 0.0f ? (along - pieceStart) / pieceSpan : 0.0f;
        t = (static_cast<float>(piece) + within) / static_cast<float>(kSegments);
    }
    evaluate(&m_curves[curve * 8], std::min(1.0f, std::max(0.0f, t)), x, y, dx, dy);
    sample.x = x;
    sample.y = y;
    sample.angle = std::atan2(dy, dx);
    return sample;
}

void PathConstraint::apply(Skeleton& skeleton)
{
    const PathConstraintData& data = *m_data;
    const Slot& slot = skeleton.getSlots()[static_cast<size_t>(data.target)];
    const Attachment* attachment = slot.getAttachment();
    if (!attachment || attachment->getType() != AttachmentType::Path || data.bones.empty())
        return;
    const auto& path = static_cast<const PathAttachment&>(*attachment);
    if (!skeleton.computeAttachmentVertices(slot, m_world))
        return;
    const size_t points = m_world.size() / 2;
    const size_t curveCount = path.isClosed() ? points / 3 : (points / 3 > 0 ? points / 3 - 1 : 0);
    if (curveCount == 0)
        return;

    // Control points per curve: a point, its out handle, the next point's in handle, the next point.
    m_curves.resize(curveCount * 8);
    for (size_t k = 0; k < curveCount; ++k)
    {
        for (size_t corner = 0; corner < 4; ++corner)
        {
            const size_t point = (k * 3 + 1 + corner) % points;
            m_curves[k * 8 + corner * 2] = m_world[point * 2];
            m_curves[k * 8 + corner * 2 + 1] = m_world[point * 2 + 1];
        }
    }
    m_lengths.assign(curveCount, 0.0f);
    m_segments.clear();
    if (path.isConstantSpeed())
    {
        m_segments.resize(curveCount * kSegments);
        float total = 0.0f;
        for (size_t k = 0; k < curveCount; ++k)
        {
            float px = m_curves[k * 8], py = m_curves[k * 8 + 1], along = 0.0f;
            for (int piece = 1; piece <= kSegments; ++piece)
            {
                float x = 0.0f, y = 0.0f, dx = 0.0f, dy = 0.0f;
                evaluate(&m_curves[k * 8], static_cast<float>(piece) / kSegments, x, y, dx, dy);
                along += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
                m_segments[k * kSegments + static_cast<size_t>(piece - 1)] = along;
                px = x;
                py = y;
            }
            total += along;
            m_lengths[k] = total;
        }
    }
    else
    {
        const std::vector<float>& given = path.getLengths();
        for (size_t k = 0; k < curveCount; ++k)
            m_lengths[k] = k < given.size() ? given[k] : (k > 0 ? m_lengths[k - 1] : 0.0f);
    }
    const float total = m_lengths.back();

    // Where each bone goes, and one place past the last for the chain modes to aim at.
    std::vector<Bone>& bones = skeleton.getBones();
    const size_t boneCount = data.bones.size();
    const bool isPercentSpacing = data.spacingMode == PathSpacingMode::Percent;
    m_distances.resize(boneCount + 1);
    m_distances[0] = data.positionMode == PathPositionMode::Percent ? m_position * total : m_position;
    m_boneLengths.assign(boneCount, 0.0f);
    std::vector<float>& boneLengths = m_boneLengths;
    for (size_t i = 0; i < boneCount; ++i)
    {
        const Bone& bone = bones[static_cast<size_t>(data.bones[i])];
        const float x = bone.getData().length * bone.getA(), y = bone.getData().length * bone.getC();
        boneLengths[i] = std::sqrt(x * x + y * y);
        float space = m_spacing;
        if (data.spacingMode == PathSpacingMode::Length)
            space = boneLengths[i] < 1e-5f ? 0.0f : boneLengths[i] + m_spacing;
        else if (isPercentSpacing)
            space = m_spacing * total;
        m_distances[i + 1] = m_distances[i] + space;
    }
    m_samples.resize(boneCount + 1);
    for (size_t i = 0; i <= boneCount; ++i)
        m_samples[i] = sampleAt(m_distances[i], path.isClosed());

    const float offset = data.offsetRotation * kDegreesToRadians;
    for (size_t i = 0; i < boneCount; ++i)
    {
        Bone& bone = bones[static_cast<size_t>(data.bones[i])];
        // Each bone mixes from its own pose before the constraint, also under an earlier bone of the chain
        // that has moved: a half mix puts every bone half way between its pose and the path.
        const Sample& here = m_samples[i];
        const Sample& next = m_samples[i + 1];
        float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        float x = bone.getWorldX(), y = bone.getWorldY();
        x += (here.x - x) * m_translateMix;
        y += (here.y - y) * m_translateMix;
        if (m_rotateMix != 0.0f)
        {
            float aim = here.angle;
            const float toNextX = next.x - here.x, toNextY = next.y - here.y;
            const float reach = std::sqrt(toNextX * toNextX + toNextY * toNextY);
            if (data.rotateMode != PathRotateMode::Tangent && reach > 1e-5f)
                aim = std::atan2(toNextY, toNextX);
            if (data.rotateMode == PathRotateMode::ChainScale && boneLengths[i] > 1e-5f)
            {
                const float factor = (reach / boneLengths[i] - 1.0f) * m_rotateMix + 1.0f;
                a *= factor;
                c *= factor;
            }
            turnAxes(wrapRadians(aim + offset - std::atan2(c, a)) * m_rotateMix, a, b, c, d);
        }
        bone.setWorldTransform(a, b, c, d, x, y, skeleton.getX(), skeleton.getY());
    }
}

} // namespace engine
