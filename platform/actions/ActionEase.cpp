/*
 * Bends linear progress along a curve and runs an interval action on the result.
 * ActionInterval::step works out progress from the ease's own clock; update() passes it through
 * tweenTo() and hands it to the inner action's update(). The inner action's step() is not called
 * here, so its elapsed time and isDone() play no part. The ease retains the inner action, forwards
 * start and stop to it, and copies its duration, which can change while it runs.
 */
#include "platform/actions/ActionEase.h"

#include "platform/actions/Autoreleased.h"
#include "platform/log/Log.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;
// In-out halves are drawn at half height, which halves their overshoot; with the larger factor it
// still comes to about 10 percent, as in the plain back curves.
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;
constexpr float kDefaultElasticPeriod = 0.3f;

// Four parabolas of the same width factor, 7.5625 = 2.75 * 2.75, that meet at height 1. Each later
// one is shifted to its own lowest point: 0.75, 0.9375, then 0.984375. For t = 0.5 the second
// applies: t becomes about -0.045 and the result is about 0.766.
float bounceOut(float t)
{
    if (t < 1.0f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.0f / 2.75f)
    {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f)
    {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A power curve of any exponent: in = t^p, out mirrors it, in-out joins the two halves at 0.5.
float powerIn(float t, float power)
{
    return std::pow(t, power);
}

float powerOut(float t, float power)
{
    return 1.0f - std::pow(1.0f - t, power);
}

float powerInOut(float t, float power)
{
    // Doubling t lets each half run over its own unit range. With power 2, t = 0.75 becomes 1.5
    // and gives 1 - 0.5 * 0.25 = 0.875.
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * std::pow(t, power);
    return 1.0f - 0.5f * std::pow(2.0f - t, power);
}

float elasticIn(float t, float period)
{
    const float shift = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - shift) * 2.0f * kPi / period);
}

float elasticOut(float t, float period)
{
    // A quarter period of shift makes the sine -1 at t = 0, so the curve starts at -1 + 1 = 0. At
    // t = 1 with period 0.3 it gives about 1.0005, which is why tweenTo() answers the ends itself.
    const float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2.0f * kPi / period) + 1.0f;
}

float elasticInOut(float t, float period)
{
    const float shift = period / 4.0f;
    // t now runs from -1 to 1; both branches come to 0.5 at t = 0, so the halves join without a
    // jump.
    t = t * 2.0f - 1.0f;
    const float wave = std::sin((t - shift) * 2.0f * kPi / period);
    if (t < 0.0f)
        return -0.5f * std::pow(2.0f, 10.0f * t) * wave;
    return 0.5f * std::pow(2.0f, -10.0f * t) * wave + 1.0f;
}

float backIn(float t, float s)
{
    // Negative while t is below s / (s + 1), about 0.63 for the plain overshoot: the action first
    // moves backwards.
    return t * t * ((s + 1.0f) * t - s);
}

float backOut(float t, float s)
{
    t -= 1.0f;
    return t * t * ((s + 1.0f) * t + s) + 1.0f;
}

float backInOut(float t, float s)
{
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * backIn(t, s);
    return 0.5f * backOut(t - 1.0f, s) + 0.5f;
}

float curve(TweenType type, float t, float parameter)
{
    switch (type)
    {
    case TweenType::Linear: return t;
    case TweenType::SineIn: return 1.0f - std::cos(t * kPi / 2.0f);
    case TweenType::SineOut: return std::sin(t * kPi / 2.0f);
    case TweenType::SineInOut: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case TweenType::QuadIn: return powerIn(t, 2.0f);
    case TweenType::QuadOut: return powerOut(t, 2.0f);
    case TweenType::QuadInOut: return powerInOut(t, 2.0f);
    case TweenType::CubicIn: return powerIn(t, 3.0f);
    case TweenType::CubicOut: return powerOut(t, 3.0f);
    case TweenType::CubicInOut: return powerInOut(t, 3.0f);
    case TweenType::QuartIn: return powerIn(t, 4.0f);
    case TweenType::QuartOut: return powerOut(t, 4.0f);
    case TweenType::QuartInOut: return powerInOut(t, 4.0f);
    case TweenType::QuintIn: return powerIn(t, 5.0f);
    case TweenType::QuintOut: return powerOut(t, 5.0f);
    case TweenType::QuintInOut: return powerInOut(t, 5.0f);
    case TweenType::ExpoIn: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case TweenType::ExpoOut: return 1.0f - std::pow(2.0f, -10.0f * t);
    case TweenType::ExpoInOut:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f))
                        : 1.0f - 0.5f * std::pow(2.0f, -10.0f * (2.0f * t - 1.0f));
    // An outer back or elastic ease can pass a progress above 1; without the clamp the root of a
    // negative number would give NaN.
    case TweenType::CircIn: return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case TweenType::CircOut: return std::sqrt(std::fmax(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
    case TweenType::CircInOut:
        t *= 2.0f;
        if (t < 1.0f)
            return -0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) - 1.0f);
        t -= 2.0f;
        return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) + 1.0f);
    case TweenType::ElasticIn: return elasticIn(t, parameter);
    case TweenType::ElasticOut: return elasticOut(t, parameter);
    case TweenType::ElasticInOut: return elasticInOut(t, parameter);
    case TweenType::BackIn: return backIn(t, kBackOvershoot);
    case TweenType::BackOut: return backOut(t, kBackOvershoot);
    case TweenType::BackInOut: return backInOut(t, kBackInOutOvershoot);
    // The in curve is the out curve turned around: read from the end and subtracted from 1.
    case TweenType::BounceIn: return 1.0f - bounceOut(1.0f - t);
    case TweenType::BounceOut: return bounceOut(t);
    case TweenType::BounceInOut:
        return t < 0.5f ? 0.5f * (1.0f - bounceOut(1.0f - 2.0f * t)) : 0.5f * bounceOut(2.0f * t - 1.0f) + 0.5f;
    case TweenType::RateIn: return powerIn(t, parameter);
    // The inverse power, not powerOut(): with rate 2, t = 0.25 gives 0.5, where powerOut() would
    // give 0.4375.
    case TweenType::RateOut: return powerIn(t, 1.0f / parameter);
    case TweenType::RateInOut: return powerInOut(t, parameter);
    }
    // Reached only by a value that is no enumerator, which then runs linearly.
    return t;
}

// Linear and the in-out curves come back unchanged. QuadIn is 4, and (4 - 1) % 3 is 0, so it
// becomes 5, QuadOut. This relies on the order of the enum, so a new curve must not break the
// groups of three.
TweenType mirrored(TweenType type)
{
    const int value = static_cast<int>(type);
    if (type == TweenType::RateIn)
        return TweenType::RateOut;
    if (type == TweenType::RateOut)
        return TweenType::RateIn;
    // Numbered curves come in threes: in, out, in-out.
    if (value >= 1 && value <= 30 && (value - 1) % 3 == 0)
        return static_cast<TweenType>(value + 1);
    if (value >= 1 && value <= 30 && (value - 1) % 3 == 1)
        return static_cast<TweenType>(value - 1);
    return type;
}

} // namespace

TweenType tweenTypeFromNumber(int number)
{
    return number >= 0 && number <= 30 ? static_cast<TweenType>(number) : TweenType::Linear;
}

float defaultTweenParameter(TweenType type)
{
    switch (type)
    {
    case TweenType::ElasticIn:
    case TweenType::ElasticOut:
    case TweenType::ElasticInOut: return kDefaultElasticPeriod;
    default: return 1.0f;
    }
}

float tweenTo(TweenType type, float t, float parameter)
{
    // Exact ends whatever the rounding of the curve, so an eased action lands on its end state.
    if (t == 0.0f || t == 1.0f)
        return t;
    // Elastic curves divide by the period and RateOut by the rate, so zero must not reach them. A
    // rate of 0 becomes 1, which is linear.
    if (parameter <= 0.0f && type != TweenType::Linear)
        parameter = defaultTweenParameter(type);
    return curve(type, t, parameter);
}

float tweenTo(TweenType type, float t)
{
    return tweenTo(type, t, defaultTweenParameter(type));
}

ActionEase* ActionEase::create(ActionInterval* action, TweenType type, float parameter)
{
    // The constructor reads the action's duration, so null has to be refused before it runs.
    if (!isUsable(action))
        return nullptr;
    return autoreleased(new ActionEase(action, type, parameter));
}

ActionEase* ActionEase::create(ActionInterval* action, TweenType type)
{
    return create(action, type, defaultTweenParameter(type));
}

bool ActionEase::isUsable(const ActionInterval* action)
{
    if (!action)
        ENGINE_LOG("ActionEase::create: null action");
    return action != nullptr;
}

ActionEase::ActionEase(ActionInterval* action, TweenType type, float parameter)
    : ActionInterval(action->getDuration()), m_inner(action), m_type(type), m_parameter(parameter)
{
    m_inner->retain();
}

ActionEase::~ActionEase()
{
    m_inner->release();
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
    // Read after the inner start, which may change the duration; step() divides by this copy.
    m_duration = m_inner->getDuration();
}

void ActionEase::stop()
{
    // The inner action is not in the manager's list, so its target is cleared only through this
    // call; while it is set, addAction() refuses to run that action by itself.
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float progress)
{
    // The inner update may stop or restart this ease. The run id then differs, and the duration is
    // left to the new run.
    const unsigned int run = getRunId();
    m_inner->update(tweenTo(m_type, progress, m_parameter));
    // A compound inner action may have learned a new duration from a part that just started.
    if (getRunId() == run)
        m_duration = m_inner->getDuration();
}

ActionEase* ActionEase::clone() const
{
    return create(m_inner->clone(), m_type, m_parameter);
}

ActionEase* ActionEase::reverse() const
{
    ActionInterval* inner = m_inner->reverse();
    // The parameter is kept as it is: an EaseIn with rate 2 reverses to a RateOut with rate 2.
    return inner ? create(inner, mirrored(m_type), m_parameter) : nullptr;
}

} // namespace engine
