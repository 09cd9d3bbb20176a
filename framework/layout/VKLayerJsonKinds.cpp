/*
 * Turns the type text of an exported item into a JsonNodeType, using one constant table per export
 * version and a linear search shared by both lookups. Nothing here is written after start-up, so
 * the preload workers and the main thread can look names up at once without a lock.
 */
#include "framework/layout/VKLayerJsonKinds.h"

#include <cstring>

namespace VKLayerJsonKinds
{

namespace
{

struct NamedKind
{
    // Must not be null, as the search reads its first letter unchecked.
    const char* name;
    JsonNodeType kind;
};

constexpr NamedKind kCtypeKinds[] = {
    {"SpriteObjectData", JsonNodeType::Sprite},
    {"QJSpriteObjectData", JsonNodeType::Sprite},
    {"ImageViewObjectData", JsonNodeType::ImageView},
    {"PanelObjectData", JsonNodeType::Layer},
    {"LayerObjectData", JsonNodeType::Layer},
    {"SingleNodeObjectData", JsonNodeType::Layer},
    {"QJSpineObjectData", JsonNodeType::Skeleton},
    {"ButtonObjectData", JsonNodeType::Button},
    {"TextObjectData", JsonNodeType::Label},
    {"TextBMFontObjectData", JsonNodeType::BMFontLabel},
    {"ListViewObjectData", JsonNodeType::ListView},
    {"ScrollViewObjectData", JsonNodeType::ScrollView},
    {"PageViewObjectData", JsonNodeType::PageView},
    {"ParticleObjectData", JsonNodeType::Particle},
    {"ProjectNodeObjectData", JsonNodeType::LayerJson},
    {"GameMapObjectData", JsonNodeType::TiledMap},
};

// "ImageView" gives Sprite here, while "ImageViewObjectData" above gives ImageView, so the tables
// cannot be merged by kind.
constexpr NamedKind kClassnameKinds[] = {
    {"Panel", JsonNodeType::Layer},
    {"ImageView", JsonNodeType::Sprite},
    {"Button", JsonNodeType::Button},
    {"Label", JsonNodeType::Label},
    {"QJSpineView", JsonNodeType::Skeleton},
    {"LabelBMFont", JsonNodeType::BMFontLabel},
    {"ScrollView", JsonNodeType::ScrollView},
    {"ListView", JsonNodeType::ListView},
    {"PageView", JsonNodeType::PageView},
};

// The first equal row wins. "LabelBMFont" passes the letter test at "Label", fails the full
// comparison and goes on to its own row. An empty name matches no row.
template <size_t N>
JsonNodeType find(const NamedKind (&table)[N], const char* name)
{
    if (!name)
        return JsonNodeType::Unknown;
    for (const NamedKind& entry : table)
    {
        // The first letter tells most names apart without a call.
        if (name[0] == entry.name[0] && std::strcmp(name, entry.name) == 0)
            return entry.kind;
    }
    return JsonNodeType::Unknown;
}

} // namespace

JsonNodeType kindOf2x(const char* ctype)
{
    return find(kCtypeKinds, ctype);
}

JsonNodeType kindOf1x(const char* classname)
{
    return find(kClassnameKinds, classname);
}

} // namespace VKLayerJsonKinds
