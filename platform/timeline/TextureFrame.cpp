#include "platform/timeline/TextureFrame.h"

#include <utility>

namespace engine
{

namespace
{

TextureFrame::TextureSetter& textureSetter()
{
    static TextureFrame::TextureSetter setter;
    return setter;
}

} // namespace

TextureFrame* TextureFrame::create()
{
    return autoreleaseIfInitialised(new TextureFrame(), true);
}

void TextureFrame::setTextureSetter(TextureSetter setter)
{
    textureSetter() = std::move(setter);
}

void TextureFrame::onEnter(Keyframe*, int)
{
    Node* node = getNode();
    if (!node || m_textureName.empty() || !textureSetter())
        return;
    // A copy: the setter may install another one.
    TextureSetter setter = textureSetter();
    setter(node, m_textureName);
}

TextureFrame* TextureFrame::clone() const
{
    TextureFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_textureName = m_textureName;
    return copy;
}

} // namespace engine
