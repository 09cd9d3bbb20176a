/*
 * Makes scroll slots: one from given content, or one for each picture file whose sprite can be
 * made, sized by that sprite.
 */
#include "framework/scroll/VKScrollItem.h"

#include "framework/nodes/VKSprite.h"
#include "platform/log/Log.h"

VKScrollItem* VKScrollItem::create(VKBase* content, float lengthX, float lengthY)
{
    auto* item = new VKScrollItem();
    item->m_content = content;
    item->m_lengthX = lengthX;
    item->m_lengthY = lengthY;
    return engine::autoreleaseIfInitialised(item, true);
}

std::vector<VKScrollItem*> VKScrollItem::create(const std::vector<std::string>& files, float x, float y, float scale)
{
    std::vector<VKScrollItem*> items;
    for (size_t i = 0; i < files.size(); ++i)
    {
        VKSprite* sprite = VKSprite::create(files[i].c_str(), true);
        if (!sprite)
        {
            engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "VKScrollItem::create",
                files[i].c_str());
            continue;
        }
        // Keeps the file's place in the list: if file 1 of files 0 to 2 fails, the tags are 0 and
        // 2.
        sprite->setTag(static_cast<int>(i));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        // Read after setScale, so the slot gets the scaled size.
        const engine::Size size = sprite->getContentScaleSize();
        items.push_back(create(sprite, size.width, size.height));
    }
    return items;
}

engine::Node* VKScrollItem::getContentNode() const
{
    return m_content ? m_content->nodeInstance() : nullptr;
}
