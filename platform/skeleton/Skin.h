#pragma once

#include "platform/skeleton/Attachment.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    size_t getAttachmentCount() const { return m_attachments.size(); }

    // Bones and constraints (data indices) that pose only while this skin is set.
    void addBone(int boneIndex) { m_bones.push_back(boneIndex); }
    const std::vector<int>& getBones() const { return m_bones; }
    void addIkConstraint(int constraintIndex) { m_ikConstraints.push_back(constraintIndex); }
    const std::vector<int>& getIkConstraints() const { return m_ikConstraints; }
    void addTransformConstraint(int constraintIndex) { m_transformConstraints.push_back(constraintIndex); }
    const std::vector<int>& getTransformConstraints() const { return m_transformConstraints; }
    void addPathConstraint(int constraintIndex) { m_pathConstraints.push_back(constraintIndex); }
    const std::vector<int>& getPathConstraints() const { return m_pathConstraints; }

private:
    using Key = std::pair<int, std::string>;
    using KeyView = std::pair<int, std::string_view>;
    // Orders keys and looks them up by view, so the per-frame lookups of attachment keys copy no text.
    struct KeyLess
    {
        using is_transparent = void;
        static KeyView view(const Key& key) { return {key.first, key.second}; }
        static KeyView view(const KeyView& key) { return key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return view(a) < view(b); }
    };

    std::string m_name;
    std::map<Key, std::unique_ptr<Attachment>, KeyLess> m_attachments;
    std::vector<int> m_bones;
    std::vector<int> m_ikConstraints;
    std::vector<int> m_transformConstraints;
    std::vector<int> m_pathConstraints;
};

} // namespace engine
