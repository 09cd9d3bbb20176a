#pragma once

#include "platform/base/Geometry.h"

#include <box2d/b2_math.h>
#include <box2d/b2_world.h>

#include <memory>

class b2Body;

// Box2D worlds and ready-made bodies in the game's pixels, at 32 pixels per metre: every position, size and
// radius given here is divided by 32 before it reaches Box2D. Bodies belong to their world. Fixtures are not
// sensors and have the filter category 1, mask 0xFFFF, group 0 and no user data. Main thread only.
//
// Box2D aborts the process on some inputs, so those are checked first: a null world, a world inside its own
// step (its contact callbacks), a non-finite value, or a shape named below as refused logs a line and answers
// null, creating nothing.
// Edges and chains have no mass: on a dynamic body they leave it unmoved by gravity, forces and impulses until
// the caller gives it mass with SetMassData.
class Box2dHelper
{
public:
    static constexpr float kPixelsPerMetre = 32.0f;

    Box2dHelper() = delete;

    // Gravity in metres per second squared.
    [[nodiscard]] static std::unique_ptr<b2World> createWorld(b2Vec2 gravity);

    // A box of width x height pixels centred on the body at (x, y); density 10, friction 0.3, restitution 0.2.
    // Refused: a box Box2D can't build (a side shorter than 0.0025 m, or no area).
    static b2Body* createBox(b2World* world, float x, float y, float width, float height, bool isStatic,
                             void* userData);
    // A circle centred on the body; density 10, friction 0, restitution 0. Refused: radius <= 0.
    static b2Body* createCircle(b2World* world, float x, float y, float radius, bool isStatic, void* userData);
    // Four boxes of thickness 10 around a width x height area, each made as createBox: bottom (width / 2, 0) and
    // top (width / 2, height), width x 10; left (ox, height / 2) and right (width - ox, height / 2), 10 x height,
    // where ox is the x of the visible area's origin. Answers the right-hand wall; the others belong to the world.
    // Null, and no body made, when any of the four would be refused.
    static b2Body* createWrapWall(b2World* world, float width, float height, bool isStatic, void* userData);
    // One two-sided edge from from to to, relative to the body; density 10, friction 0, restitution 0.
    static b2Body* createEdge(b2World* world, float x, float y, const engine::Vec2& from, const engine::Vec2& to,
                              bool isStatic, void* userData);
    // One static body at the world's origin, without user data, carrying count - 1 two-sided edges from point
    // i - 1 to point i, each point moved by offsetX along x; density 0 and Box2D's fixture defaults (friction
    // 0.2). x, y, isStatic and userData are not used. Refused: null points or count < 2.
    static b2Body* createEdge(b2World* world, float x, float y, const engine::Vec2* points, int count, float offsetX,
                              bool isStatic, void* userData);
    // One open chain through the points, relative to the body; density 10, friction 0.3, restitution 0.2.
    // The chain collides on one side only, the right-hand side of the point order: a chain listed left to right
    // stops bodies coming from below and lets bodies from above through. Its ends continue straight on.
    // Refused: null points, count < 2, or two neighbouring points within 0.005 m of each other.
    static b2Body* createChain(b2World* world, float x, float y, const engine::Vec2* points, int count,
                               bool isStatic, void* userData);
};
