#include "platform/timeline/TextureFrame.h"

#include "platform/nodes/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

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
    Texture2D* texture = TextureCache::getInstance()->addImage(m_textureName);
    if (!texture)
        return;
    // Through setTexture, so that a sprite kind remembering its file follows; the frame then shows the
    // whole picture, whatever part of the old one was shown.
    sprite->setTexture(m_textureName);
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSize())));
}

TextureFrame* TextureFrame::clone() const
{
    TextureFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_textureName = m_textureName;
    return copy;
}

} // namespace engine
