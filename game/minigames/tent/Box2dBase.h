#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

class VKLayerJson;

namespace ZRP005Box2D
{

class BodyInfo;

// Owns the tent game's physics world and keeps a record of the bodies it made. The world runs at 32 points per
// metre with y up; a body's user data (its `pointer`) is the engine node it carries, and that node's user data
// is the body. Reference counted: the scene retains it and releases it; its destructor deletes the world with
// every body and joint. Main thread only.
class Box2dBase : public engine::Ref
{
public:
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr float kGravityY = -40.0f;
    static constexpr float kMouseForcePerKg = 1200.0f;
    static constexpr float kMouseFrequencyHz = 5.0f;
    static constexpr float kMouseDampingRatio = 0.7f;
    static constexpr uint16_t kFloorCategory = 2;
    static constexpr uint16_t kFloorMask = 1;
    static constexpr int16_t kFloorGroup = 1;

    ~Box2dBase() override;

    // Gravity (0, -40) m/s^2, continuous physics on; the world is kept and answered.
    b2World* initWorld();
    // initWorld, keeps the layout (watched weakly) and, with loadShapes, reads the shape file into the
    // framework's physics-shape loader (which logs a file it cannot read).
    virtual void initWordByJson(VKLayerJson* layout, bool loadShapes, const std::string& file);
    virtual bool getPause() const { return m_paused; }
    virtual void setPause(bool paused) { m_paused = paused; }
    // Points, added to every body position drawn.
    virtual engine::Vec2 getCameraPos() const { return m_cameraPos; }
    virtual void setCameraPos(const engine::Vec2& position) { m_cameraPos = position; }

    b2World* getB2dWorld() const { return m_world.get(); }
    b2MouseJoint* getMouseJoint() const { return m_mouseJoint; }
    // Null once the layout is gone.
    VKLayerJson* getLayerJson() const { return m_layout.get(); }
    const std::vector<BodyInfo*>& getStaticBodyList() const { return m_staticRecords; }
    const std::vector<BodyInfo*>& getDynamicBodyBodyList() const { return m_dynamicRecords; }
    bool isShapesLoaded() const { return m_shapesLoaded; }
    const std::string& getPreFixString() const { return m_prefix; }
    void setPreFixString(const std::string& prefix) { m_prefix = prefix; }

    // Records the body as dynamic or static by its type.
    void addBodyInfo(int tag, b2Body* body, b2BodyType type);
    // Null when no static record has the tag.
    b2Body* getStaticBodyByTag(int tag) const;
    // One static body at the origin with two two-sided edges, the floor (y = origin.y) and the ceiling
    // (y = size.height), from origin.x to size.width; without useSize the size is the visible size widened by
    // 500. Density 1, friction 1, restitution 0.5, filter (2, 1, 1); static tag = records + 1. Points.
    // Null (logged) without a world.
    b2Body* createStaticThreeEdgeShapeBody(const engine::Vec2& origin, bool useSize, const engine::Size& size);
    // A mouse joint from the floor (static tag 1) to the body, target in metres; an existing joint is
    // destroyed first. The body is enabled and woken. Null (logged) without a world, body or floor.
    b2MouseJoint* createMouseJoin(b2Body* body, const b2Vec2& target);
    // False when there was no joint.
    bool detroyMouseJoin();

protected:
    Box2dBase() = default;

    // The world point of a body point: points from the world's origin plus this offset (the camera).
    virtual engine::Vec2 getDrawOffset() const { return m_cameraPos; }
    // Steps the world and puts every enabled body's node at its body; nothing while paused.
    void stepAndSync(float dt);

private:
    void releaseRecords(std::vector<BodyInfo*>& records);

    std::unique_ptr<b2World> m_world;
    b2MouseJoint* m_mouseJoint = nullptr;
    bool m_shapesLoaded = false;
    std::string m_prefix;
    engine::WeakPtr<VKLayerJson> m_layout;
    std::vector<BodyInfo*> m_staticRecords;
    std::vector<BodyInfo*> m_dynamicRecords;
    bool m_paused = false;
    engine::Vec2 m_cameraPos;
};

} // namespace ZRP005Box2D
