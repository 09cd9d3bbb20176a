/*
 * Turns OBJ text into lists of triangles in a single pass. Positions and texture coordinates are
 * collected for the whole text, while each face copies the ones it names into the current mesh,
 * the last in result, so the finished vertices need no index list. The first broken statement ends
 * the pass; the caller's meshes are filled only after the last line, which keeps them empty on
 * failure. loadFile finds and reads the file, then leaves the rest to parse.
 */
#include "platform/nodes/ObjLoader.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

// Statements are read line by line; a face's corners are resolved against the positions and texture
// coordinates read so far, as the format allows a file to interleave them. Texture coordinates are stored
// with v flipped (t = 1 - v) because the texture's first row is the picture's top.

namespace engine
{

namespace
{

// Accepts the token only when all of it is one finite number, and leaves out untouched otherwise.
// "1.5x" fails because strtof stops before the x; "inf" and "nan" are read by strtof but fail the
// finite test.
bool readFloat(const std::string& token, float& out)
{
    // strtof would convert nothing here and leave end at begin, which the length test below would
    // take for a valid 0.
    if (token.empty())
        return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const float value = std::strtof(begin, &end);
    if (end != begin + token.size() || errno == ERANGE || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// A 1-based or negative index into count items; -1 when it is 0, out of range or not a number.
long resolveIndex(const std::string& token, size_t count)
{
    if (token.empty())
        return -1;
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end != begin + token.size() || errno == ERANGE)
        return -1;
    const long size = static_cast<long>(count);
    // With 5 items, "1" gives 0 and "5" gives 4, while "-1" gives 4 and "-5" gives 0; "0", "6" and
    // "-6" give -1.
    if (value > 0 && value <= size)
        return value - 1;
    if (value < 0 && -value <= size)
        return size + value;
    return -1;
}

} // namespace

bool ObjLoader::parse(const std::string& text, const std::string& source, std::vector<Mesh3D>& meshes)
{
    meshes.clear();
    std::vector<Vec3> positions;
    std::vector<Vec2> texCoords;
    // One unnamed mesh exists from the start, so result.back() is valid even for faces that come
    // before the first o or g.
    std::vector<Mesh3D> result(1);
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Returns false so that a broken statement can log and leave parse in one line.
    auto fail = [&](const char* reason) {
        ENGINE_LOG("ObjLoader: %s line %d: %s", source.c_str(), lineNumber, reason);
        return false;
    };
    while (std::getline(lines, line))
    {
        ++lineNumber;
        std::istringstream words(line);
        std::string keyword;
        // Reading by words skips blank lines and also drops the carriage return of files with
        // Windows line ends.
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        if (keyword == "v")
        {
            std::string x, y, z;
            Vec3 p;
            // A missing number leaves its string empty, which readFloat rejects. Further values on
            // the line are not read.
            words >> x >> y >> z;
            if (!readFloat(x, p.x) || !readFloat(y, p.y) || !readFloat(z, p.z))
                return fail("a position needs three numbers");
            positions.push_back(p);
        }
        else if (keyword == "vt")
        {
            std::string u, v;
            Vec2 t;
            words >> u;
            if (!readFloat(u, t.x))
                return fail("a texture coordinate needs a number");
            // v is optional in the format and defaults to 0.
            if ((words >> v) && !readFloat(v, t.y))
                return fail("a texture coordinate needs numbers");
            texCoords.emplace_back(t.x, 1.0f - t.y);
        }
        else if (keyword == "o" || keyword == "g")
        {
            std::string name;
            words >> name;
            // A new mesh is opened only once the current one has triangles. "o car" followed
            // directly by "g body" therefore gives one mesh, named body.
            if (!result.back().vertices.empty())
                result.emplace_back();
            result.back().name = name;
        }
        else if (keyword == "f")
        {
            std::vector<Mesh3DVertex> corners;
            std::string corner;
            while (words >> corner)
            {
                const size_t slash = corner.find('/');
                const std::string positionText = corner.substr(0, slash);
                std::string texCoordText;
                if (slash != std::string::npos)
                {
                    // For "7/3/2" the slashes are at 1 and 3, so one character, "3", is taken. For
                    // "7//2" the length is 0 and the corner keeps the default texture coordinate;
                    // for "7/3" the rest of the word is taken.
                    const size_t second = corner.find('/', slash + 1);
                    texCoordText = corner.substr(slash + 1, second == std::string::npos ? std::string::npos
                                                                                        : second - slash - 1);
                }
                const long p = resolveIndex(positionText, positions.size());
                if (p < 0)
                    return fail("a face corner names no position");
                Mesh3DVertex vertex;
                vertex.position = positions[static_cast<size_t>(p)];
                if (!texCoordText.empty())
                {
                    const long t = resolveIndex(texCoordText, texCoords.size());
                    if (t < 0)
                        return fail("a face corner names no texture coordinate");
                    vertex.texCoord = texCoords[static_cast<size_t>(t)];
                }
                corners.push_back(vertex);
            }
            if (corners.size() < 3)
                return fail("a face needs three corners");
            Mesh3D& mesh = result.back();
            // Four corners give the triangles 0, 1, 2 and 0, 2, 3; n corners give n - 2 triangles,
            // each keeping the winding order of the face.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
            {
                mesh.vertices.push_back(corners[0]);
                mesh.vertices.push_back(corners[i]);
                mesh.vertices.push_back(corners[i + 1]);
            }
            // The box grows from the face's corners rather than the triangles, which would visit
            // shared corners repeatedly.
            for (const Mesh3DVertex& vertex : corners)
                mesh.box.updateMinMax(vertex.position);
        }
    }
    // Only the last mesh can be without triangles, because a new one is never opened behind an
    // empty one. That covers a trailing o or g and text with no faces at all.
    for (Mesh3D& mesh : result)
    {
        if (!mesh.vertices.empty())
            meshes.push_back(std::move(mesh));
    }
    if (meshes.empty())
    {
        ENGINE_LOG("ObjLoader: %s has no faces", source.c_str());
        return false;
    }
    return true;
}

bool ObjLoader::loadFile(const std::string& file, std::vector<Mesh3D>& meshes)
{
    meshes.clear();
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    // A path that was not found becomes empty text, so missing and empty files share the failure
    // branch below.
    const std::string text = path.empty() ? std::string() : FileUtils::getInstance().getStringFromFile(path);
    if (text.empty())
    {
        ENGINE_LOG("ObjLoader: cannot read %s", file.c_str());
        return false;
    }
    // The name as the caller gave it, not the resolved path, is what parse puts in its log lines.
    return parse(text, file, meshes);
}

} // namespace engine
