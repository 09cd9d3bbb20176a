#pragma once

#include <memory>
#include <string>

namespace engine
{

class Atlas;
class BoundingBoxAttachment;
class ClippingAttachment;
class MeshAttachment;
class PathAttachment;
class PointAttachment;
class RegionAttachment;

// Makes attachments whose pictures come from one atlas (borrowed: it must outlive the loader and every
// attachment made). Safe on any thread; keeps no state besides the atlas.
class AttachmentLoader
{
public:
    explicit AttachmentLoader(const Atlas& atlas) : m_atlas(&atlas) {}

    // A region attachment on the atlas region named `path`; null and a log line when the atlas lacks it.
    std::unique_ptr<RegionAttachment> newRegionAttachment(const std::string& name, const std::string& path) const;
    // A mesh on the region named `path`; null and a log line when the atlas lacks it.
    std::unique_ptr<MeshAttachment> newMeshAttachment(const std::string& name, const std::string& path) const;
    std::unique_ptr<BoundingBoxAttachment> newBoundingBoxAttachment(const std::string& name) const;
    std::unique_ptr<ClippingAttachment> newClippingAttachment(const std::string& name) const;
    std::unique_ptr<PointAttachment> newPointAttachment(const std::string& name) const;
    std::unique_ptr<PathAttachment> newPathAttachment(const std::string& name) const;

    const Atlas& getAtlas() const { return *m_atlas; }

private:
    const Atlas* m_atlas;
};

} // namespace engine
