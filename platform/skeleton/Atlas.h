#pragma once

#include "platform/skeleton/AtlasTextures.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

// One picture file of an atlas; its texture is retained by the atlas.
struct AtlasPage
{
    std::string name;
    // From the "size:" line, else the texture's pixel size; 0 when neither is known.
    float width = 0.0f;
    float height = 0.0f;
    std::string format;
    std::string minFilter;
    std::string magFilter;
    std::string repeat = "none";
    // From "pma: true" (the newer form): the page file holds premultiplied colour.
    bool isPremultipliedFile = false;
    // The filter and repeat lines as GL texture parameters, for whoever draws on the GL thread. A mipmap
    // filter is read as the filter within one level (pages get no mipmaps). hasFilter and hasRepeat say
    // whether the lines were given; without them the texture keeps its own parameters.
    bool hasFilter = false;
    bool hasRepeat = false;
    unsigned int glMinFilter = kGLLinear;
    unsigned int glMagFilter = kGLLinear;
    unsigned int glWrapS = kGLClampToEdge;
    unsigned int glWrapT = kGLClampToEdge;
    SkeletonTexture texture;

    static constexpr unsigned int kGLNearest = 0x2600;
    static constexpr unsigned int kGLLinear = 0x2601;
    static constexpr unsigned int kGLRepeat = 0x2901;
    static constexpr unsigned int kGLClampToEdge = 0x812F;
};

// One named rectangle of a page. Pixel values are as written (the text may use decimals).
// Texture coordinates run from the page's top-left corner: (u, v) top-left, (u2, v2) bottom-right of
// the packed rectangle. A region is stored in the page turned clockwise by `degrees` (0, 90, 180 or 270);
// turned by 90 or 270 (isRotated) its packed rectangle is height wide and width high. Width and height
// are the trimmed picture's; the original size and the offset (from its bottom-left corner) place the
// trimmed rectangle inside the picture as drawn.
struct AtlasRegion
{
    std::string name;
    const AtlasPage* page = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float originalWidth = 0.0f;
    float originalHeight = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
    bool isRotated = false;
    int degrees = 0;
    int index = -1;
    bool hasSplits = false;
    int splits[4] = {0, 0, 0, 0};
    bool hasPads = false;
    int pads[4] = {0, 0, 0, 0};

    float packedWidth() const { return isRotated ? height : width; }
    float packedHeight() const { return isRotated ? width : height; }
};

// A text atlas: pages, each followed by its regions. Page files are named relative to the atlas folder.
// Built on any thread (page textures come through AtlasTextures, which touches no GL); read-only after
// that, so one atlas may be read from many threads. Owned by whoever created it.
class Atlas
{
public:
    // Parses the atlas text. `folder` is prefixed to page names for the texture loader ("" for an
    // in-memory atlas whose page names are texture keys or full names). Answers null with a log line when
    // the text holds no page. Unknown or malformed lines are logged and skipped, among them a number beyond
    // float's range and an index, split or pad that is not a number inside int's range. Numbers take "."
    // as the decimal point whatever the process locale.
    static std::unique_ptr<Atlas> createFromText(const std::string& text, const std::string& folder);
    // The folder part of a file path, with its trailing "/"; "" when the path has none.
    static std::string folderOf(const std::string& path);

    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // The first region of that name; null when absent.
    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return m_pages; }
    const std::vector<AtlasRegion>& getRegions() const { return m_regions; }

private:
    Atlas() = default;
    std::vector<std::unique_ptr<AtlasPage>> m_pages;
    std::vector<AtlasRegion> m_regions;
};

} // namespace engine
