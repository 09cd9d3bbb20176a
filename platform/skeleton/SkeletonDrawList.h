#pragma once

#include "platform/base/Color.h"
#include "platform/skeleton/AtlasTextures.h"
#include "platform/skeleton/SkeletonClipping.h"

#include <vector>

namespace engine
{

class Skeleton;
class Slot;
struct AtlasPage;

// One vertex in skeleton space with its page uv (v from the top) and final colour.
struct SkeletonVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    Color4B color;
};

// A run of triangles that share a page texture, a blend function and (for two-colour slots) a dark colour.
struct SkeletonDrawBatch
{
    const AtlasPage* page = nullptr;
    // The page's texture, borrowed (null: the page has no texture; draw nothing for this batch).
    SkeletonTexture texture;
    BlendFunc blend;
    // Two-colour slots: what the picture's black turns into, rgb in 0..1, already multiplied by the slot's
    // final alpha on premultiplied pages; a is 1 on premultiplied pages and 0 on straight ones.
    bool hasDarkColor = false;
    Color4F darkColor = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    int firstIndex = 0;
    int indexCount = 0;
};

// The triangles a renderer draws for one skeleton instance: region and mesh attachments in the skeleton's
// draw order, in the skeleton's space (the node's transform goes on top). Colour = node colour x skeleton
// colour x slot colour x attachment colour; on premultiplied pages the rgb is multiplied by the alpha and
// normal slots blend (ONE, ONE_MINUS_SRC_ALPHA), otherwise (SRC_ALPHA, ONE_MINUS_SRC_ALPHA); additive
// slots add (source factor as normal, ONE); multiply slots blend (DST_COLOR, ONE_MINUS_SRC_ALPHA) and
// screen slots (ONE, ONE_MINUS_SRC_COLOR), which expect premultiplied colour. A slot showing a clipping
// attachment cuts the slots drawn after it, up to its end slot, to its polygon. A slot with a dark colour
// starts a batch that carries it, for a two-colour program. Keeps its storage between
// builds, so rebuilding every frame allocates only when a pose needs more room than before.
class SkeletonDrawList
{
public:
    // `nodeColor` is the node's displayed colour and opacity in 0..1. The list borrows the skeleton's
    // pages until the next build.
    void build(const Skeleton& skeleton, const Color4F& nodeColor);

    const std::vector<SkeletonVertex>& getVertices() const { return m_vertices; }
    // Triangle list indices into getVertices().
    const std::vector<unsigned short>& getIndices() const { return m_indices; }
    const std::vector<SkeletonDrawBatch>& getBatches() const { return m_batches; }

private:
    // Adds one slot's triangles, or starts a clip when it shows a clipping attachment.
    void appendSlot(const Skeleton& skeleton, const Slot& slot, const Color4F& nodeColor,
                    const Color4F& skeletonColor, int& clipEndSlot);

    std::vector<SkeletonVertex> m_vertices;
    std::vector<unsigned short> m_indices;
    std::vector<SkeletonDrawBatch> m_batches;
    std::vector<float> m_positions;
    SkeletonClipping m_clipping;
};

} // namespace engine
