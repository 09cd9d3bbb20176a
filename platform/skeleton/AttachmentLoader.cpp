/*
 * Creates attachments of six kinds, handing the two textured kinds their atlas region at once.
 * Region and mesh attachments share one template that searches the atlas by path and gives up with
 * null when nothing matches. The other four use no picture, so they are built from the name alone
 * and do not depend on the atlas.
 */
#include "platform/skeleton/AttachmentLoader.h"

#include "platform/log/Log.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/ClippingAttachment.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/PathAttachment.h"
#include "platform/skeleton/PointAttachment.h"
#include "platform/skeleton/RegionAttachment.h"

namespace engine
{

namespace
{

// Works for a type that can be constructed from a name and has setPath and setRegion.
template <class Textured>
std::unique_ptr<Textured> makeTextured(const Atlas& atlas, const std::string& name, const std::string& path)
{
    // The lookup goes by path, not by name, so differently named attachments can share one region.
    // It comes first, so a failure allocates nothing.
    const AtlasRegion* region = atlas.findRegion(path);
    if (!region)
    {
        ENGINE_LOG("AttachmentLoader: region %s not found for attachment %s", path.c_str(), name.c_str());
        return nullptr;
    }
    auto attachment = std::make_unique<Textured>(name);
    attachment->setPath(path);
    attachment->setRegion(region);
    return attachment;
}

} // namespace

std::unique_ptr<RegionAttachment> AttachmentLoader::newRegionAttachment(const std::string& name,
                                                                        const std::string& path) const
{
    return makeTextured<RegionAttachment>(*m_atlas, name, path);
}

std::unique_ptr<MeshAttachment> AttachmentLoader::newMeshAttachment(const std::string& name,
                                                                    const std::string& path) const
{
    return makeTextured<MeshAttachment>(*m_atlas, name, path);
}

std::unique_ptr<BoundingBoxAttachment> AttachmentLoader::newBoundingBoxAttachment(const std::string& name) const
{
    return std::make_unique<BoundingBoxAttachment>(name);
}

std::unique_ptr<ClippingAttachment> AttachmentLoader::newClippingAttachment(const std::string& name) const
{
    // The end slot starts at -1, which clips to the end of the draw order until setEndSlot is
    // called.
    return std::make_unique<ClippingAttachment>(name);
}

std::unique_ptr<PointAttachment> AttachmentLoader::newPointAttachment(const std::string& name) const
{
    return std::make_unique<PointAttachment>(name);
}

std::unique_ptr<PathAttachment> AttachmentLoader::newPathAttachment(const std::string& name) const
{
    return std::make_unique<PathAttachment>(name);
}

} // namespace engine
