#pragma once

#include "platform/base/Ref.h"

#include <cstdint>
#include <string>

namespace engine
{

// A linked GL program. Attributes are bound as a_position = 0, a_color = 1, a_texCoord = 2. Every source
// gets a prefix: a default float precision (highp in the vertex stage, mediump in the fragment stage; a
// source may declare its own after it) and the standard uniforms -- u_projection and u_modelView (mat4,
// vertex stage) and u_texture (sampler on unit 0, fragment stage). The standard vertex sources hand the
// fragment stage v_color (vec4) and v_texCoord (vec2). Main thread only.
class GLProgram : public Ref
{
public:
    static constexpr unsigned int kAttribPosition = 0;
    static constexpr unsigned int kAttribColor = 1;
    static constexpr unsigned int kAttribTexCoord = 2;

    // Names of the built-in programs in the program cache.
    // Sprite default: vertices come already transformed, the vertex stage applies the projection only.
    static constexpr const char* kPositionTextureColorNoMV = "position_texture_color_no_mv";
    static constexpr const char* kPositionTextureColor = "position_texture_color";
    static constexpr const char* kPositionColor = "position_color";
    // Discards texels whose alpha is at or below the uniform u_alphaThreshold (clipping stencils).
    static constexpr const char* kPositionTextureColorAlphaTest = "position_texture_color_alpha_test";
    // The texel's luminance (0.299 r + 0.587 g + 0.114 b) with its alpha, times the vertex colour.
    static constexpr const char* kPositionTextureGray = "position_texture_gray";
    // Two-colour tint: the texel's colour times the vertex colour, plus its complement times the uniform
    // u_dark (rgb); u_dark.a is 1 on premultiplied textures (the complement is taken from the texel's
    // alpha) and 0 on straight ones (from 1). Alpha is the texel's times the vertex's.
    static constexpr const char* kPositionTextureTwoColor = "position_texture_two_color";

    // The vertex source of the sprite default program, for effect programs that bring a fragment source.
    static const char* getStandardVertexSource();

    // Compiles and links. On failure the info log is logged and the standard sprite program is answered
    // instead (never null while a GL context exists; null in the null-GL mode). Autoreleased.
    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);

    unsigned int getProgram() const { return m_program; }
    // -1 when the program has no such active uniform.
    int getUniformLocation(const std::string& name) const;
    int getAttribLocation(const std::string& name) const;
    // True when the vertex stage reads u_modelView; the renderer then hands vertices untransformed.
    bool usesModelView() const { return m_modelViewLocation >= 0; }

    void use() const;
    void setProjection(const float matrix[16]) const;
    void setModelView(const float matrix[16]) const;

    uint32_t getId() const { return m_id; }

protected:
    GLProgram();
    ~GLProgram() override;

private:
    bool link(const std::string& vertexSource, const std::string& fragmentSource);

    uint32_t m_id = 0;
    unsigned int m_program = 0;
    unsigned int m_contextGeneration = 0;
    int m_projectionLocation = -1;
    int m_modelViewLocation = -1;
    int m_textureLocation = -1;
};

} // namespace engine
