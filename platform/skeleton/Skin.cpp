/*
 * Keeps a skin's attachments in one map ordered by slot index and then by name, so that a slot's
 * entries lie side by side. Lookups compare through a view of the name and build no string.
 */
#include "platform/skeleton/Skin.h"

namespace engine
{

void Skin::addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment)
{
    m_attachments[std::make_pair(slotIndex, name)] = std::move(attachment);
}

const Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const
{
    auto found = m_attachments.find(KeyView(slotIndex, name));
    return found == m_attachments.end() ? nullptr : found->second.get();
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name)
{
    auto found = m_attachments.find(KeyView(slotIndex, name));
    return found == m_attachments.end() ? nullptr : found->second.get();
}

const std::string* Skin::findNameOf(int slotIndex, const Attachment* attachment) const
{
    // An empty view sorts before any other name, so the walk starts at the slot's first entry.
    for (auto it = m_attachments.lower_bound(KeyView(slotIndex, std::string_view()));
         it != m_attachments.end() && it->first.first == slotIndex; ++it)
    {
        if (it->second.get() == attachment)
            return &it->first.second;
    }
    return nullptr;
}

} // namespace engine
