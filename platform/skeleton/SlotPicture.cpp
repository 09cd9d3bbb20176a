/*
 * Shows a whole texture as a region attachment by writing a one-region atlas as text and sending
 * it through the ordinary atlas and attachment loader code. create() looks the texture up first,
 * because the text needs its pixel size, and then places the new attachment like the reference.
 * findPixelRect() goes the other way, from an attachment to the rectangle it fills in its page.
 */
#include "platform/skeleton/SlotPicture.h"

#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/CheckedCast.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"

#include <charconv>
#include <system_error>

namespace engine
{

namespace
{

const char* const kAttachmentName = "vkattachment";

// Six digits after the point, as printf's "%f" writes them in the C locale; printf itself would follow
// the process locale and write a decimal comma that the atlas reader does not take.
std::string decimal(float value)
{
    // The largest float has 39 digits before the point; with sign, point and six decimals that
    // makes 47 characters, so 64 are enough.
    char text[64];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    // std::to_chars writes no terminating zero, so the end pointer gives the length.
    return std::string(text, result.ptr);
}

} // namespace

std::string SlotPicture::atlasText(const std::string& imageKey, const std::string& formatName, float width,
                                   float height, bool flipY)
{
    std::string text = "\n" + imageKey + "\nformat: " + formatName + "\nfilter: Linear,Linear\nrepeat: none\n" +
                       kAttachmentName + "\n  rotate: false\n  xy: 0, 0\n  size: " + decimal(width) + ", " +
                       decimal(height) + "\n";
    // The flip is a negative original height with an equal offset, while the packed size stays
    // positive: 64 x 32 gives "orig: 64.000000, -32.000000" and "offset: 0, -32.000000".
    if (flipY)
        text += "  orig: " + decimal(width) + ", " + decimal(-height) + "\n  offset: 0, " + decimal(-height) + "\n";
    else
        text += "  orig: " + decimal(width) + ", " + decimal(height) + "\n  offset: 0, 0\n";
    return text + "  index: -1\n";
}

std::unique_ptr<SlotPicture> SlotPicture::create(const std::string& imageKey, const std::string& formatName,
                                                 bool flipY, const Attachment* reference)
{
    const bool isRegion = reference && reference->getType() == AttachmentType::Region;
    const bool isMesh = reference && (reference->getType() == AttachmentType::Mesh ||
                                      reference->getType() == AttachmentType::LinkedMesh);
    // A null reference leaves both flags false and so ends here too.
    if (!isRegion && !isMesh)
    {
        ENGINE_LOG("SlotPicture::create: no region or mesh to place %s", imageKey.c_str());
        return nullptr;
    }
    SkeletonTexture texture = AtlasTextures::resolve(imageKey, imageKey);
    if (!texture.texture)
    {
        ENGINE_LOG("SlotPicture::create: no texture for %s", imageKey.c_str());
        return nullptr;
    }
    const float width = static_cast<float>(texture.pixelWidth);
    const float height = static_cast<float>(texture.pixelHeight);
    // Only the size was wanted, so the reference from this lookup is given up once the numbers are
    // copied; the texture must not be used below.
    texture.texture->release();

    // The constructor is private, which std::make_unique could not call. From here on an early
    // return destroys whatever has been built so far.
    std::unique_ptr<SlotPicture> picture(new SlotPicture());
    picture->m_atlas = Atlas::createFromText(atlasText(imageKey, formatName, width, height, flipY), "");
    if (!picture->m_atlas)
        return nullptr;
    picture->m_loader = std::make_unique<AttachmentLoader>(*picture->m_atlas);
    picture->m_attachment = picture->m_loader->newRegionAttachment(kAttachmentName, kAttachmentName);
    if (!picture->m_attachment)
        return nullptr;
    if (isRegion)
        picture->m_attachment->copyPlacement(*static_cast<const RegionAttachment*>(reference));
    else
    {
        // Only the mesh's size is taken: the picture gets zero position and rotation and scales of
        // 1, wherever the mesh's vertices lie.
        const auto* mesh = static_cast<const MeshAttachment*>(reference);
        picture->m_attachment->setPlacement(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, mesh->getWidth(), mesh->getHeight());
    }
    return picture;
}

bool SlotPicture::findPixelRect(const Attachment* attachment, AttachmentPixelRect& out)
{
    if (!attachment)
        return false;
    const AtlasRegion* region = nullptr;
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. Until it is handled, such a kind leaves the region null and answers false.
    switch (attachment->getType())
    {
    case AttachmentType::Region: region = static_cast<const RegionAttachment*>(attachment)->getRegion(); break;
    case AttachmentType::Mesh:
    case AttachmentType::LinkedMesh: region = static_cast<const MeshAttachment*>(attachment)->getRegion(); break;
    case AttachmentType::BoundingBox:
    case AttachmentType::Clipping:
    case AttachmentType::Point:
    case AttachmentType::Path: return false;
    }
    if (!region || !region->page)
        return false;
    out.texture = region->page->texture;
    out.u = region->u;
    out.v = region->v;
    // The pixel corner as the atlas wrote it: width x (x / width) does not come back to x in float (a
    // 22 px page with a region at 13 gives 12.999999). The numbers come from a file and may lie beyond
    // int's range.
    out.x = clampToInt(region->x);
    out.y = clampToInt(region->y);
    // These are the sides as they lie in the page: a 30 x 10 picture turned by 90 gives width 10
    // and height 30, and pictureWidth() then answers 30.
    out.width = clampToInt(region->packedWidth());
    out.height = clampToInt(region->packedHeight());
    out.isRotated = region->isRotated;
    out.degrees = region->degrees;
    return true;
}

// Defined here because the header only forward-declares the three types, and std::unique_ptr needs
// them complete to delete them.
SlotPicture::~SlotPicture()
{
    m_attachment.reset();
    m_loader.reset();
    m_atlas.reset();
}

} // namespace engine
