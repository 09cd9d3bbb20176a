#pragma once

#include "platform/skeleton/Attachment.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine
{

// A named set of attachments, keyed by (slot index, attachment name). Owns its attachments.
class Skin
{
public:
    explicit Skin(const std::string& name) : m_name(name) {}

    const std::string& getName() const { return m_name; }
    // Replaces an attachment of the same key.
    void addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    // Null when absent.
    const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    Attachment* getAttachment(int slotIndex, const std::string& name);
    // The name under which this skin holds `attachment` for the slot; null when it does not hold it.
    const std::string* findNameOf(int slotIndex, const Attachment* attachment) const;

private:
    std::string m_name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> m_attachments;
};

} // namespace engine
