#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Easing curves. The values 0 to 30 are the layout editor's easing numbers, as stored in timeline files.
// The rate curves have no number there.
enum class TweenType : int
{
    Linear = 0,
    SineIn = 1,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut = 30,
    // Power curves: progress to the power of the rate (rate 1 is linear).
    RateIn = 1000,
    RateOut,
    RateInOut,
};

// The curve of a layout easing number; numbers outside 0 to 30 give Linear.
TweenType tweenTypeFromNumber(int number);
// The parameter a curve uses when none is given: period 0.3 for elastic curves, rate 1 for rate curves.
float defaultTweenParameter(TweenType type);
// Eased progress for progress t. parameter: the rate of rate curves, the period of elastic ones; unused by the
// others. Every curve answers 0 at 0 and 1 at 1; elastic and back curves leave [0, 1] in between. Back curves
// overshoot by 1.70158 (in-out: 1.70158 * 1.525).
float tweenTo(TweenType type, float t, float parameter);
float tweenTo(TweenType type, float t);

// Runs an interval action along an easing curve. Retains the inner action.
class ActionEase : public ActionInterval
{
public:
    // Autoreleased; null (with a log line) for a null action.
    static ActionEase* create(ActionInterval* action, TweenType type, float parameter);
    static ActionEase* create(ActionInterval* action, TweenType type);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    TweenType getTweenType() const { return m_type; }
    float getParameter() const { return m_parameter; }

    ActionEase* clone() const override;
    // The reversed inner action along the mirrored curve (in and out swapped); null when the inner action has
    // no reverse.
    ActionEase* reverse() const override;

protected:
    ActionEase(ActionInterval* action, TweenType type, float parameter);
    ~ActionEase() override;
    // False, with a log line, for a null action.
    static bool isUsable(const ActionInterval* action);

    ActionInterval* m_inner;
    TweenType m_type;
    float m_parameter;
};

// The named easings. create(action) uses the curve's default parameter; create(action, parameter) sets the
// rate (EaseIn, EaseOut, EaseInOut) or the period (elastic ones). Autoreleased; null for a null action.
template <TweenType kType>
class Ease : public ActionEase
{
public:
    static Ease* create(ActionInterval* action) { return create(action, defaultTweenParameter(kType)); }
    static Ease* create(ActionInterval* action, float parameter);
    Ease* clone() const override { return create(m_inner->clone(), m_parameter); }

private:
    Ease(ActionInterval* action, float parameter) : ActionEase(action, kType, parameter) {}
};

template <TweenType kType>
Ease<kType>* Ease<kType>::create(ActionInterval* action, float parameter)
{
    if (!isUsable(action))
        return nullptr;
    Ease* ease = new Ease(action, parameter);
    ease->autorelease();
    return ease;
}

using EaseIn = Ease<TweenType::RateIn>;
using EaseOut = Ease<TweenType::RateOut>;
using EaseInOut = Ease<TweenType::RateInOut>;
using EaseSineIn = Ease<TweenType::SineIn>;
using EaseSineOut = Ease<TweenType::SineOut>;
using EaseSineInOut = Ease<TweenType::SineInOut>;
using EaseQuadIn = Ease<TweenType::QuadIn>;
using EaseQuadOut = Ease<TweenType::QuadOut>;
using EaseQuadInOut = Ease<TweenType::QuadInOut>;
using EaseCubicIn = Ease<TweenType::CubicIn>;
using EaseCubicOut = Ease<TweenType::CubicOut>;
using EaseCubicInOut = Ease<TweenType::CubicInOut>;
using EaseQuartIn = Ease<TweenType::QuartIn>;
using EaseQuartOut = Ease<TweenType::QuartOut>;
using EaseQuartInOut = Ease<TweenType::QuartInOut>;
using EaseQuintIn = Ease<TweenType::QuintIn>;
using EaseQuintOut = Ease<TweenType::QuintOut>;
using EaseQuintInOut = Ease<TweenType::QuintInOut>;
using EaseExpoIn = Ease<TweenType::ExpoIn>;
using EaseExpoOut = Ease<TweenType::ExpoOut>;
using EaseExpoInOut = Ease<TweenType::ExpoInOut>;
using EaseCircIn = Ease<TweenType::CircIn>;
using EaseCircOut = Ease<TweenType::CircOut>;
using EaseCircInOut = Ease<TweenType::CircInOut>;
using EaseElasticIn = Ease<TweenType::ElasticIn>;
using EaseElasticOut = Ease<TweenType::ElasticOut>;
using EaseElasticInOut = Ease<TweenType::ElasticInOut>;
using EaseBackIn = Ease<TweenType::BackIn>;
using EaseBackOut = Ease<TweenType::BackOut>;
using EaseBackInOut = Ease<TweenType::BackInOut>;
using EaseBounceIn = Ease<TweenType::BounceIn>;
using EaseBounceOut = Ease<TweenType::BounceOut>;
using EaseBounceInOut = Ease<TweenType::BounceInOut>;

} // namespace engine
