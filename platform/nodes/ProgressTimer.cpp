#include "platform/nodes/ProgressTimer.h"

#include "platform/log/Log.h"
#include "platform/nodes/Sprite.h"

#include <algorithm>
#include <cmath>

// Radial: the shown part is the fan from the midpoint over the picture's boundary, from twelve o'clock to
// the sweep angle (percentage * 360 degrees). Angles are taken in the normalised square, so 25 % is a
// quarter of the picture whatever its aspect. The boundary polygon is: the top point above the midpoint,
// every picture corner the sweep passes, and the point where the sweep's ray leaves the square.

namespace engine
{

namespace
{

constexpr float kTwoPi = 6.28318530718f;

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Clockwise angle from straight up, in [0, 2 pi).
float clockwiseAngle(const Vec2& d)
{
    float angle = std::atan2(d.x, d.y);
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle;
}

// Where the ray from m at the clockwise angle leaves the unit square.
Vec2 exitPoint(const Vec2& m, float angle)
{
    const Vec2 dir(std::sin(angle), std::cos(angle));
    float t = 1e9f;
    if (dir.x > 1e-6f)
        t = std::min(t, (1.0f - m.x) / dir.x);
    if (dir.x < -1e-6f)
        t = std::min(t, -m.x / dir.x);
    if (dir.y > 1e-6f)
        t = std::min(t, (1.0f - m.y) / dir.y);
    if (dir.y < -1e-6f)
        t = std::min(t, -m.y / dir.y);
    return Vec2(clamp01(m.x + dir.x * t), clamp01(m.y + dir.y * t));
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    if (!sprite)
    {
        ENGINE_LOG("ProgressTimer: no sprite");
        return nullptr;
    }
    ProgressTimer* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite))
    {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer()
{
    if (m_sprite)
        m_sprite->release();
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (!sprite || sprite == m_sprite)
        return;
    sprite->retain();
    if (m_sprite)
        m_sprite->release();
    m_sprite = sprite;
    setContentSize(m_sprite->getContentSize());
    updateProgress();
}

void ProgressTimer::setType(Type type)
{
    m_type = type;
    updateProgress();
}

void ProgressTimer::setPercentage(float percentage)
{
    m_percentage = std::min(100.0f, std::max(0.0f, percentage));
    updateProgress();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    m_midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
    updateProgress();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate)
{
    m_barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y));
    updateProgress();
}

void ProgressTimer::setReverseDirection(bool reverse)
{
    m_isReverse = reverse;
    updateProgress();
}

void ProgressTimer::updateColor()
{
    if (!m_sprite)
        return;
    m_sprite->setColor(m_displayedColor);
    m_sprite->setOpacity(m_displayedOpacity);
    const Color4B color = m_sprite->getQuad()[0].color;
    for (TexturedVertex& vertex : m_vertices)
        vertex.color = color;
}

TexturedVertex ProgressTimer::vertexAt(const Vec2& p) const
{
    // Bilinear over the sprite's quad (bottom left, bottom right, top left, top right), which carries the
    // sprite's rect, flips and trimming.
    const TexturedVertex* q = m_sprite->getQuad();
    auto mix = [](const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; };
    TexturedVertex v;
    v.position = mix(mix(q[0].position, q[1].position, p.x), mix(q[2].position, q[3].position, p.x), p.y);
    v.texCoord = mix(mix(q[0].texCoord, q[1].texCoord, p.x), mix(q[2].texCoord, q[3].texCoord, p.x), p.y);
    v.color = q[0].color;
    return v;
}

void ProgressTimer::updateProgress()
{
    m_vertices.clear();
    m_indices.clear();
    if (!m_sprite || m_percentage <= 0.0f)
        return;
    const float alpha = m_percentage / 100.0f;
    if (m_type == Type::Bar)
    {
        const float sx = (1.0f - m_barChangeRate.x) + alpha * m_barChangeRate.x;
        const float sy = (1.0f - m_barChangeRate.y) + alpha * m_barChangeRate.y;
        const float x0 = clamp01(m_midpoint.x - sx * m_midpoint.x);
        const float x1 = clamp01(m_midpoint.x + sx * (1.0f - m_midpoint.x));
        const float y0 = clamp01(m_midpoint.y - sy * m_midpoint.y);
        const float y1 = clamp01(m_midpoint.y + sy * (1.0f - m_midpoint.y));
        m_vertices = {vertexAt(Vec2(x0, y0)), vertexAt(Vec2(x1, y0)), vertexAt(Vec2(x0, y1)), vertexAt(Vec2(x1, y1))};
        m_indices = {0, 1, 2, 2, 1, 3};
        return;
    }
    // Radial. Mirroring x turns the clockwise sweep into a counter-clockwise one.
    auto toPicture = [&](const Vec2& p) { return m_isReverse ? Vec2(1.0f - p.x, p.y) : p; };
    const Vec2 m = toPicture(m_midpoint);
    const float sweep = alpha * kTwoPi;
    std::vector<Vec2> fan;
    fan.push_back(m);
    fan.push_back(Vec2(m.x, 1.0f));
    // Corners clockwise from the top right.
    const Vec2 corners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};
    struct Stop
    {
        float angle;
        Vec2 point;
    };
    std::vector<Stop> stops;
    for (const Vec2& c : corners)
    {
        const float angle = clockwiseAngle(c - m);
        if (angle > 0.0f && angle < sweep)
            stops.push_back({angle, c});
    }
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.angle < b.angle; });
    for (const Stop& stop : stops)
        fan.push_back(stop.point);
    fan.push_back(alpha >= 1.0f ? Vec2(m.x, 1.0f) : exitPoint(m, sweep));
    for (const Vec2& p : fan)
        m_vertices.push_back(vertexAt(toPicture(p)));
    for (uint16_t i = 1; i + 1 < static_cast<uint16_t>(m_vertices.size()); ++i)
    {
        m_indices.push_back(0);
        m_indices.push_back(i);
        m_indices.push_back(static_cast<uint16_t>(i + 1));
    }
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer || !m_sprite || m_vertices.empty() || !m_sprite->getTexture())
        return;
    DrawState state;
    state.texture = m_sprite->getTexture();
    state.programState = m_sprite->getGLProgramState();
    state.blend = m_sprite->getBlendFunc();
    renderer->addTriangles(m_globalZOrder, state, m_vertices.data(), m_vertices.size(), m_indices.data(),
                           m_indices.size(), transform);
}

} // namespace engine
