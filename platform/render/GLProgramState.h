#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class GLProgram;
class Texture2D;

// A program with uniform values, applied at each draw. A node that sets uniforms owns its state; nodes that
// set none share the per-program default state, so they can be drawn in one batch. Values are read when the
// draw executes, so a custom command queued before the draw may still change them. Main thread only.
class GLProgramState : public Ref
{
public:
    // Autoreleased; null when program is null.
    static GLProgramState* create(GLProgram* program);
    // The shared state of the program (kept for the whole run); null when program is null.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // Releases the shared states (the context is going away).
    static void removeSharedStates();

    GLProgram* getGLProgram() const { return m_program; }

    // By name (unknown names are ignored) or by location (-1 is ignored).
    void setUniformFloat(const std::string& name, float value);
    void setUniformFloat(int location, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec2(int location, const Vec2& value);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec3(int location, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformVec4(int location, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const float matrix[16]);
    void setUniformMat4(int location, const float matrix[16]);
    // Binds the texture (retained) to a unit from 1 up, one per uniform; null unbinds it from the state.
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTexture(int location, Texture2D* texture);

    // Uses the program and sets the projection, the model-view (when the program reads it) and every value.
    void apply(const float projection[16], const float modelView[16]) const;
    // True when the state holds no values of its own.
    bool isPlain() const { return m_uniforms.empty(); }
    uint32_t getId() const { return m_id; }

protected:
    GLProgramState() = default;
    ~GLProgramState() override;

private:
    enum class Kind : uint8_t
    {
        Float,
        Vec2,
        Vec3,
        Vec4,
        Mat4,
        Texture,
    };
    struct Uniform
    {
        int location = -1;
        Kind kind = Kind::Float;
        float values[16] = {};
        Texture2D* texture = nullptr;
        int unit = 0;
    };

    bool init(GLProgram* program);
    Uniform* slot(int location, Kind kind);

    uint32_t m_id = 0;
    GLProgram* m_program = nullptr;
    std::vector<Uniform> m_uniforms;
};

} // namespace engine
