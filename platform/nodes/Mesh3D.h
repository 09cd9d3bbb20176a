#pragma once

#include "platform/base/AABB.h"
#include "platform/base/Geometry.h"
#include "platform/base/Vec3.h"

#include <string>
#include <vector>

namespace engine
{

// One corner of a 3D triangle: model-space position and GL texture coordinate (t = 0 at the picture's top).
struct Mesh3DVertex
{
    Vec3 position;
    Vec2 texCoord;
};

// A named part of a 3D model: its triangles (three vertices each), its model-space box and whether it is drawn
// and counted in the model's box.
struct Mesh3D
{
    std::string name;
    std::vector<Mesh3DVertex> vertices;
    AABB box;
    bool isVisible = true;
};

} // namespace engine
