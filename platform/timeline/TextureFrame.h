#pragma once

#include "platform/timeline/Keyframe.h"

#include <string>

namespace engine
{

// Keyframe that changes a sprite's picture on entering; never tweened. The name is looked up as a sprite
// frame first (a picture from a loaded sheet), else loaded as a texture file, given to the sprite through
// setTexture (so a sprite kind that remembers its file sees the change) and shown whole. A file that cannot
// be loaded leaves the sprite as it was, with a log line. Nodes that are not sprites are left alone.
class TextureFrame : public Keyframe
{
public:
    // Autoreleased; no picture (entering then does nothing).
    static TextureFrame* create();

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
