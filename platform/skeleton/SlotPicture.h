#pragma once

#include "platform/skeleton/AtlasTextures.h"

#include <memory>
#include <string>

namespace engine
{

class Atlas;
class Attachment;
class AttachmentLoader;
class RegionAttachment;

// Where an attachment's picture sits inside its page texture, for writing pixels over it.
struct AttachmentPixelRect
{
    // Borrowed from the page.
    SkeletonTexture texture;
    // Top-left corner of the packed rectangle in texture coordinates, and in pixels as the atlas gives
    // them (cut to integers).
    float u = 0.0f;
    float v = 0.0f;
    int x = 0;
    int y = 0;
    // Size of the packed rectangle in pixels.
    int width = 0;
    int height = 0;
    // How far the picture lies turned clockwise in the page (0, 90, 180 or 270); a writer must turn its
    // pixels the same way. isRotated: turned by 90 or 270, so the rectangle's sides are swapped.
    bool isRotated = false;
    int degrees = 0;

    // The size of the picture the rectangle shows, before packing turned it.
    int pictureWidth() const { return isRotated ? height : width; }
    int pictureHeight() const { return isRotated ? width : height; }
};

// A whole picture shown as a new region attachment named "vkattachment", through a one-region atlas
// written in memory. Owns the atlas, its attachment loader and the attachment, and disposes them in the
// order attachment, loader, atlas. Whoever shows the attachment in a slot must take it out of the slot
// before destroying the picture. Main thread (the texture lookup may load a file).
class SlotPicture
{
public:
    // `imageKey` names the picture: a named-texture key or a file for the texture loader, which becomes
    // the atlas page name. The picture is stretched to the reference attachment's placement and size
    // (a region's x, y, scales, rotation, width and height; a mesh's width and height). `flipY` draws it
    // upside down. Null and a log line when there is no texture or no region or mesh reference.
    static std::unique_ptr<SlotPicture> create(const std::string& imageKey, const std::string& formatName,
                                               bool flipY, const Attachment* reference);
    // The in-memory atlas text for a picture of w x h pixels.
    static std::string atlasText(const std::string& imageKey, const std::string& formatName, float width,
                                 float height, bool flipY);
    // The page rectangle of a region, mesh or linked mesh (weighted or not) attachment; false for no
    // attachment, another kind, or one without a region. Pixel numbers beyond int's range are held at its
    // ends (NaN reads 0).
    static bool findPixelRect(const Attachment* attachment, AttachmentPixelRect& out);

    ~SlotPicture();
    SlotPicture(const SlotPicture&) = delete;
    SlotPicture& operator=(const SlotPicture&) = delete;

    const RegionAttachment& getAttachment() const { return *m_attachment; }

private:
    SlotPicture() = default;
    std::unique_ptr<Atlas> m_atlas;
    std::unique_ptr<AttachmentLoader> m_loader;
    std::unique_ptr<RegionAttachment> m_attachment;
};

} // namespace engine
