#pragma once

#include "platform/timeline/Keyframe.h"

#include <functional>
#include <string>

namespace engine
{

// Keyframe that changes a node's picture on entering; never tweened. The picture is a sprite frame name or
// a texture file path; the installed texture setter decides how the node takes it.
class TextureFrame : public Keyframe
{
public:
    // Gives the node the picture: the sprite frame of that name when the frame cache has one, else the
    // texture file. Nodes that cannot show a picture are left alone.
    using TextureSetter = std::function<void(Node* node, const std::string& textureName)>;

    // Autoreleased; no picture (entering then does nothing).
    static TextureFrame* create();

    // Installed once by the picture-drawing side, for every texture keyframe; an empty setter makes texture
    // keyframes do nothing (the default).
    static void setTextureSetter(TextureSetter setter);

    void setTextureName(const std::string& name) { m_textureName = name; }
    const std::string& getTextureName() const { return m_textureName; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    TextureFrame* clone() const override;

protected:
    TextureFrame() = default;

private:
    std::string m_textureName;
};

} // namespace engine
