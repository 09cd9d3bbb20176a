#include "platform/timeline/TextureFrame.h"

#include "platform/nodes/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"

namespace engine
{

TextureFrame* TextureFrame::create()
{
    return autoreleaseIfInitialised(new TextureFrame(), true);
}

void TextureFrame::onEnter(Keyframe*, int)
{
    auto* sprite = dynamic_cast<Sprite*>(getNode());
    if (!sprite || m_textureName.empty())
        return;
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(m_textureName))
    {
        sprite->setSpriteFrame(frame);
        return;
    }
    // Through the sprite kind, so that one remembering its file (or drawing its picture elsewhere) follows.
    sprite->setWholeTexture(m_textureName);
}

TextureFrame* TextureFrame::clone() const
{
    TextureFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_textureName = m_textureName;
    return copy;
}

} // namespace engine
