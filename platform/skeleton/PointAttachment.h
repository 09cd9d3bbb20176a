#pragma once

#include "platform/base/Geometry.h"
#include "platform/skeleton/Attachment.h"

namespace engine
{

class Bone;

// A point and a direction in its bone's space (degrees counter-clockwise, skeleton units), for the game to
// read where something held or emitted sits; never drawn.
class PointAttachment : public Attachment
{
public:
    explicit PointAttachment(const std::string& name);

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getRotation() const { return m_rotation; }
    void setPlacement(float x, float y, float rotation);

    // With the bone's last computed world transform: the point in skeleton space, and the direction as
    // degrees counter-clockwise in skeleton space.
    Vec2 computeWorldPosition(const Bone& bone) const;
    float computeWorldRotation(const Bone& bone) const;

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_rotation = 0.0f;
};

} // namespace engine
