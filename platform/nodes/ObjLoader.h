#pragma once

#include "platform/nodes/Mesh3D.h"

#include <string>
#include <vector>

namespace engine
{

// Reads the plain-text OBJ mesh format into meshes: positions (v), texture coordinates (vt) and faces (f)
// in the forms v, v/vt, v/vt/vn and v//vn, indices from 1 or negative (counted back from the last one).
// Polygons are split into fans from their first corner. o and g start a new mesh named after them; a mesh
// without faces is dropped. Normals, materials, smoothing groups and other statements are ignored.
class ObjLoader
{
public:
    // meshes gets at least one mesh with faces, or nothing. False with one log line naming source and the line
    // number for a broken statement (a missing or unreadable number, an index of 0 or out of range, a face of
    // fewer than three corners) and for text without faces; meshes is then empty.
    [[nodiscard]] static bool parse(const std::string& text, const std::string& source, std::vector<Mesh3D>& meshes);
    // The file through the file search paths. False with a log line when it is missing or empty, or as parse.
    [[nodiscard]] static bool loadFile(const std::string& file, std::vector<Mesh3D>& meshes);
};

} // namespace engine
