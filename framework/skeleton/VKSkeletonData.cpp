/*
 * Builds the shared skeleton object from three owned parts and takes it apart in a fixed order.
 */
#include "framework/skeleton/VKSkeletonData.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonData.h"

#include <cassert>

VKSkeletonData* VKSkeletonData::createRetained(std::unique_ptr<engine::SkeletonData> data,
                                               std::unique_ptr<engine::Atlas> atlas,
                                               std::unique_ptr<engine::AttachmentLoader> loader)
{
    assert(data && atlas && loader);
    // With NDEBUG the assert vanishes and this test answers null; parts that were passed are then
    // freed with the parameters.
    if (!data || !atlas || !loader)
        return nullptr;
    return new VKSkeletonData(std::move(data), std::move(atlas), std::move(loader));
}

VKSkeletonData::VKSkeletonData(std::unique_ptr<engine::SkeletonData> data, std::unique_ptr<engine::Atlas> atlas,
                               std::unique_ptr<engine::AttachmentLoader> loader)
    : m_data(std::move(data)), m_atlas(std::move(atlas)), m_loader(std::move(loader))
{
}

// Left to themselves, members die in reverse declaration order, loader, atlas, data, which would
// free the regions while the data still borrows them.
VKSkeletonData::~VKSkeletonData()
{
    // The data's attachments borrow the atlas's regions, so the data goes first.
    m_data.reset();
    m_atlas.reset();
    m_loader.reset();
}
