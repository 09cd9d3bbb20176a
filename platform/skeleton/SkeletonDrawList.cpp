/*
 * Turns a posed skeleton into one vertex list, one index list and a list of batches. A build
 * clears the three lists, then walks the slots in draw order; each slot either starts a clip or
 * adds its triangles, cut by the clip in force. Slots join the last batch while page, blend
 * function and dark colour agree. The clipper, the position buffer and the end slot of the clip
 * carry state from one slot to the next, so the slots must be handled in draw order.
 */
#include "platform/skeleton/SkeletonDrawList.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/ClippingAttachment.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>

namespace engine
{

namespace
{

const unsigned short kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.7 gives 255.
uint8_t toByte(float value)
{
    return static_cast<uint8_t>(std::min(std::max(value, 0.0f), 1.0f) * 255.0f + 0.5f);
}

// GL enum values, so the draw list needs no GL header.
constexpr unsigned int kOne = 1;
constexpr unsigned int kSrcColor = 0x0300;
constexpr unsigned int kOneMinusSrcColor = 0x0301;
constexpr unsigned int kOneMinusSrcAlpha = 0x0303;
constexpr unsigned int kDstColor = 0x0306;

BlendFunc blendFor(BlendMode mode, bool isPremultiplied)
{
    const unsigned int source = isPremultiplied ? BlendFunc::ALPHA_PREMULTIPLIED.src
                                                : BlendFunc::ALPHA_NON_PREMULTIPLIED.src;
    switch (mode)
    {
    // Leaves the switch for the return below, where the page's alpha form picks the whole
    // function.
    case BlendMode::Normal: break;
    case BlendMode::Additive: return BlendFunc{source, kOne};
    // Multiply: destination x source colour, where the picture is opaque.
    case BlendMode::Multiply: return BlendFunc{kDstColor, kOneMinusSrcAlpha};
    // Screen: 1 - (1 - destination) x (1 - source), which brightens.
    case BlendMode::Screen: return BlendFunc{kOne, kOneMinusSrcColor};
    }
    return isPremultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

} // namespace

void SkeletonDrawList::build(const Skeleton& skeleton, const Color4F& nodeColor)
{
    m_vertices.clear();
    m_indices.clear();
    m_batches.clear();
    m_clipping.stop();
    // Matches no slot index, so a clip without an end slot runs until the stop after the loop. It
    // is compared with the slot's setup index, not with its place in the draw order.
    int clipEndSlot = -1;
    const Color4F& skeletonColor = skeleton.getColor();
    for (const Slot* drawn : skeleton.getDrawOrder())
    {
        const Slot& slot = *drawn;
        appendSlot(skeleton, slot, nodeColor, skeletonColor, clipEndSlot);
        // The clip ends after its end slot has drawn (a slot that draws nothing ends it too).
        if (m_clipping.isClipping() && slot.getData().index == clipEndSlot)
            m_clipping.stop();
    }
    m_clipping.stop();
}

void SkeletonDrawList::appendSlot(const Skeleton& skeleton, const Slot& slot, const Color4F& nodeColor,
                                  const Color4F& skeletonColor, int& clipEndSlot)
{
    const Attachment* attachment = slot.getAttachment();
    if (!attachment)
        return;
    if (attachment->getType() == AttachmentType::Clipping)
    {
        // A clip inside a clip is ignored: the first one holds until its end slot.
        if (m_clipping.isClipping())
            return;
        skeleton.computeAttachmentVertices(slot, m_positions);
        // The end slot changes only when the clipper accepts the polygon; otherwise the following
        // slots draw uncut.
        if (m_clipping.start(m_positions.data(), m_positions.size()))
            clipEndSlot = static_cast<const ClippingAttachment*>(attachment)->getEndSlot();
        return;
    }
    const AtlasRegion* region = nullptr;
    const float* uvs = nullptr;
    const unsigned short* triangles = nullptr;
    size_t triangleCount = 0;
    Color4F attachmentColor;
    if (attachment->getType() == AttachmentType::Region)
    {
        const auto* quad = static_cast<const RegionAttachment*>(attachment);
        region = quad->getRegion();
        uvs = quad->getUVs();
        triangles = kQuadTriangles;
        triangleCount = 6;
        attachmentColor = quad->getColor();
    }
    else if (attachment->getType() == AttachmentType::Mesh || attachment->getType() == AttachmentType::LinkedMesh)
    {
        const auto* mesh = static_cast<const MeshAttachment*>(attachment);
        region = mesh->getRegion();
        uvs = mesh->getUVs().data();
        triangles = mesh->getTriangles().data();
        triangleCount = mesh->getTriangles().size();
        attachmentColor = mesh->getColor();
    }
    // Also the way out for attachment types that set no region above, such as bounding boxes,
    // paths and points.
    if (!region || !region->page)
        return;
    skeleton.computeAttachmentVertices(slot, m_positions);
    size_t vertexCount = m_positions.size() / 2;
    const float* positions = m_positions.data();
    if (m_clipping.isClipping())
    {
        // From here on the clipper's own arrays replace the attachment's, with new vertices, uvs
        // and indices. They are copied out below, before the next slot can reuse the clipper.
        m_clipping.clipTriangles(positions, uvs, vertexCount, triangles, triangleCount);
        positions = m_clipping.getPositions().data();
        uvs = m_clipping.getUVs().data();
        triangles = m_clipping.getTriangles().data();
        triangleCount = m_clipping.getTriangles().size();
        vertexCount = m_clipping.getPositions().size() / 2;
        if (triangleCount == 0)
            return;
    }
    // Indices are 16 bits wide, so a slot that would take the list past 65535 vertices is left out
    // whole. With 65000 vertices held, one of 600 is skipped, while a later one of 500 still fits.
    if (m_vertices.size() + vertexCount > 0xFFFF)
        return;

    const AtlasPage* page = region->page;
    const bool isPremultiplied = page->texture.isPremultiplied;
    const Color4F& slotColor = slot.getColor();
    // The alphas multiply, and on a premultiplied page the rgb takes the result too. White at a
    // total alpha of 0.5 becomes 128, 128, 128, 128 there, but 255, 255, 255, 128 on a straight
    // page.
    const float alpha = nodeColor.a * skeletonColor.a * slotColor.a * attachmentColor.a;
    const float rgbFactor = isPremultiplied ? alpha : 1.0f;
    const Color4B color(toByte(nodeColor.r * skeletonColor.r * slotColor.r * attachmentColor.r * rgbFactor),
                        toByte(nodeColor.g * skeletonColor.g * slotColor.g * attachmentColor.g * rgbFactor),
                        toByte(nodeColor.b * skeletonColor.b * slotColor.b * attachmentColor.b * rgbFactor),
                        toByte(alpha));
    const BlendFunc blend = blendFor(slot.getData().blendMode, isPremultiplied);
    const bool hasDarkColor = slot.getData().hasDarkColor;
    Color4F dark(0.0f, 0.0f, 0.0f, 0.0f);
    if (hasDarkColor)
    {
        const Color4F& slotDark = slot.getDarkColor();
        dark = Color4F(slotDark.r * rgbFactor, slotDark.g * rgbFactor, slotDark.b * rgbFactor,
                       isPremultiplied ? 1.0f : 0.0f);
    }
    // Only the last batch is compared, because joining an earlier one would break the draw order:
    // pages A, B, A make three batches. On premultiplied pages the dark colour includes the alpha,
    // so a different opacity also splits two-colour slots.
    const bool isSameBatch = !m_batches.empty() && m_batches.back().page == page && m_batches.back().blend == blend &&
                             m_batches.back().hasDarkColor == hasDarkColor &&
                             (!hasDarkColor || m_batches.back().darkColor == dark);
    if (!isSameBatch)
    {
        SkeletonDrawBatch batch;
        batch.page = page;
        batch.texture = page->texture;
        batch.blend = blend;
        batch.hasDarkColor = hasDarkColor;
        batch.darkColor = dark;
        batch.firstIndex = static_cast<int>(m_indices.size());
        m_batches.push_back(batch);
    }
    // Triangle indices count from the attachment's first vertex, so they are shifted by the
    // vertices already held: with four held, a quad's 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<unsigned short>(m_vertices.size());
    for (size_t i = 0; i < vertexCount; ++i)
    {
        SkeletonVertex vertex;
        vertex.x = positions[i * 2];
        vertex.y = positions[i * 2 + 1];
        vertex.u = uvs[i * 2];
        vertex.v = uvs[i * 2 + 1];
        vertex.color = color;
        m_vertices.push_back(vertex);
    }
    // A triangle naming a vertex the attachment lacks is left out rather than drawn from a neighbour.
    for (size_t i = 0; i + 2 < triangleCount; i += 3)
    {
        if (triangles[i] >= vertexCount || triangles[i + 1] >= vertexCount || triangles[i + 2] >= vertexCount)
            continue;
        for (size_t corner = 0; corner < 3; ++corner)
            m_indices.push_back(static_cast<unsigned short>(base + triangles[i + corner]));
    }
    // Recomputed after each slot, so it covers all the slots that joined: a batch starting at
    // index 6 with 18 indices now held counts 12.
    m_batches.back().indexCount = static_cast<int>(m_indices.size()) - m_batches.back().firstIndex;
}

} // namespace engine
