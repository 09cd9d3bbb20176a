#pragma once

#include "platform/base/Ref.h"

#include <memory>

namespace engine
{
class Atlas;
class AttachmentLoader;
class SkeletonData;
} // namespace engine

// One parsed skeleton shared by every skeleton node built on it: the runtime's skeleton data, the atlas
// whose pages hold its textures, and the attachment loader made for that atlas. Reference counted: the
// skeleton data cache holds one reference and each node built on it one more. The parts are read-only, so
// any thread may read them; they go, data first, then atlas, then loader, with the last reference.
class VKSkeletonData : public engine::Ref
{
public:
    // A new object with reference count 1 that the caller owns; it is not autoreleased, so worker threads
    // (which have no autorelease pool) may make one. Null when a part is missing.
    static VKSkeletonData* createRetained(std::unique_ptr<engine::SkeletonData> data,
                                          std::unique_ptr<engine::Atlas> atlas,
                                          std::unique_ptr<engine::AttachmentLoader> loader);

    const engine::SkeletonData* getSkeletonData() const { return m_data.get(); }
    const engine::Atlas* getAtlas() const { return m_atlas.get(); }
    const engine::AttachmentLoader* getAttachmentLoader() const { return m_loader.get(); }

protected:
    ~VKSkeletonData() override;

private:
    VKSkeletonData(std::unique_ptr<engine::SkeletonData> data, std::unique_ptr<engine::Atlas> atlas,
                   std::unique_ptr<engine::AttachmentLoader> loader);

    std::unique_ptr<engine::SkeletonData> m_data;
    std::unique_ptr<engine::Atlas> m_atlas;
    std::unique_ptr<engine::AttachmentLoader> m_loader;
};
