#pragma once

#include "platform/actions/PathAction.h"

namespace engine
{

// A cubic Bezier curve from the start position: end position, then the two control points.
struct BezierConfig
{
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// Moves the target along a cubic Bezier curve whose points are offsets from the start position.
// Composes with other moves.
class BezierBy : public PathAction
{
public:
    // Autoreleased.
    static BezierBy* create(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    // The same curve run backwards.
    BezierBy* reverse() const override;

protected:
    BezierBy(float duration, const BezierConfig& config) : PathAction(duration), m_config(config) {}
    Vec2 offsetAt(float progress) const override;

    BezierConfig m_config;
};

// Moves the target along a cubic Bezier curve given in parent space; the curve is made relative to the start
// position at start.
class BezierTo : public BezierBy
{
public:
    // Autoreleased.
    static BezierTo* create(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    // No reverse: null.
    BezierTo* reverse() const override { return nullptr; }

private:
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), m_toConfig(config) {}

    BezierConfig m_toConfig;
};

} // namespace engine
