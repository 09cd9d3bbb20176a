/*
 * Opens fonts through FreeType and keeps what it renders. Faces sit in a process-wide cache, and
 * each face remembers its own glyphs and outlines, so a shape is rendered once per face. Glyph and
 * outline loads share the face's single glyph slot, so pixels are copied out before the next load.
 * Nothing here locks, so calls must not overlap. Purging the cache destroys the faces, and with
 * them every pointer and reference handed out earlier.
 */
#include "platform/text/FontFace.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cstring>

namespace engine
{

namespace
{

// Lives for the whole run, like the faces it opens until purgeCache.
FT_Library library()
{
    static FT_Library instance = nullptr;
    // Remembers a failed start, so it is logged once and not tried again on each call.
    static bool hasFailed = false;
    if (!instance && !hasFailed && FT_Init_FreeType(&instance) != 0)
    {
        ENGINE_LOG("FontFace: FreeType init failed");
        instance = nullptr;
        hasFailed = true;
    }
    return instance;
}

// Owns the faces. The library is never shut down here, so faces still cached at exit can close
// against a live one.
std::map<std::string, std::unique_ptr<FontFace>>& cache()
{
    static std::map<std::string, std::unique_ptr<FontFace>> faces;
    return faces;
}

// Expects one byte per pixel. The result has rows packed without padding, whatever the source's
// pitch; a blank glyph such as a space has no rows and gives empty coverage.
FontFace::Bitmap copyBitmap(const FT_Bitmap& source, int left, int top)
{
    FontFace::Bitmap bitmap;
    bitmap.left = left;
    bitmap.top = top;
    bitmap.width = static_cast<int>(source.width);
    bitmap.height = static_cast<int>(source.rows);
    bitmap.coverage.resize(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    for (int row = 0; row < bitmap.height; ++row)
    {
        // The pitch is negative for bitmaps stored bottom-up.
        const unsigned char* from = source.pitch >= 0 ? source.buffer + row * source.pitch
                                                      : source.buffer + (bitmap.height - 1 - row) * -source.pitch;
        std::memcpy(&bitmap.coverage[static_cast<size_t>(row) * bitmap.width], from, static_cast<size_t>(bitmap.width));
    }
    return bitmap;
}

} // namespace

FontFace::~FontFace()
{
    if (m_face)
        FT_Done_Face(m_face);
}

FontFace* FontFace::get(const std::string& fullPath, int pixelSize)
{
    // The size is part of the key because it is set on the FreeType face itself: one file at 24
    // and 32 pixels needs two faces.
    const std::string key = fullPath + "#" + std::to_string(pixelSize);
    auto found = cache().find(key);
    if (found != cache().end())
        return found->second.get();
    // Failures are not cached, so a bad path or size is tried and logged again on each call.
    if (pixelSize <= 0 || !library())
    {
        ENGINE_LOG("FontFace::get: %s: bad size %d", fullPath.c_str(), pixelSize);
        return nullptr;
    }
    FT_Face face = nullptr;
    // Index 0 takes the first font when the file is a collection, such as a .ttc.
    if (FT_New_Face(library(), fullPath.c_str(), 0, &face) != 0)
    {
        ENGINE_LOG("FontFace::get: %s: missing or not a font", fullPath.c_str());
        return nullptr;
    }
    // Width 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        ENGINE_LOG("FontFace::get: %s: size %d not available", fullPath.c_str(), pixelSize);
        // No FontFace owns the face yet, so it must be closed by hand; once m_face is set, the
        // destructor does it.
        FT_Done_Face(face);
        return nullptr;
    }
    std::unique_ptr<FontFace> font(new FontFace());
    font->m_face = face;
    font->m_pixelSize = pixelSize;
    // FreeType counts in 64ths of a pixel: a height of 1856 is 29 pixels. Its descender is
    // negative below the baseline and is stored here as a positive distance, so -448 becomes 7.
    font->m_lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    font->m_ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    font->m_descender = -static_cast<float>(face->size->metrics.descender) / 64.0f;
    // Taken before the move empties the unique_ptr; the object itself stays where it is.
    FontFace* result = font.get();
    cache()[key] = std::move(font);
    return result;
}

std::string FontFace::systemFontPath()
{
    const FileUtils& files = FileUtils::getInstance();
    // In order of preference: the first one found wins, and each font is tried among the program's
    // own files before the system folder.
    const char* candidates[] = {
        "fonts/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "fonts/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* candidate : candidates)
    {
        if (files.isFileExist(candidate))
            return files.fullPathForFilename(candidate);
    }
    return std::string();
}

void FontFace::purgeCache()
{
    cache().clear();
}

const FontFace::Glyph& FontFace::glyph(char32_t codepoint)
{
    auto found = m_glyphs.find(codepoint);
    if (found != m_glyphs.end())
        return found->second;
    // The entry is made before loading, so a missing or broken glyph is remembered too and later
    // calls return it without trying again.
    Glyph& glyph = m_glyphs[codepoint];
    const FT_UInt index = FT_Get_Char_Index(m_face, codepoint);
    // Index 0 is the font's "missing glyph" box, which is treated as absent and not drawn.
    if (index == 0 || FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_GlyphSlot slot = m_face->glyph;
    glyph.isPresent = true;
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.fill = copyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    return glyph;
}

float FontFace::kerning(char32_t left, char32_t right) const
{
    if (!FT_HAS_KERNING(m_face))
        return 0.0f;
    FT_Vector delta{};
    // The distance is in 64ths of a pixel and usually negative: -64 moves the right glyph one
    // pixel closer.
    if (FT_Get_Kerning(m_face, FT_Get_Char_Index(m_face, left), FT_Get_Char_Index(m_face, right), FT_KERNING_DEFAULT,
                       &delta) != 0)
        return 0.0f;
    return static_cast<float>(delta.x) / 64.0f;
}

const FontFace::Bitmap& FontFace::outline(char32_t codepoint, int outlineSize)
{
    // Each thickness is a separate picture of the same glyph.
    const auto key = std::make_pair(codepoint, outlineSize);
    auto found = m_outlines.find(key);
    if (found != m_outlines.end())
        return found->second;
    Bitmap& bitmap = m_outlines[key];
    const FT_UInt index = FT_Get_Char_Index(m_face, codepoint);
    // Only vector shapes can be stroked, so embedded bitmaps are turned off and any other format
    // is left with an empty outline.
    if (index == 0 || outlineSize < 1 || FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) != 0 ||
        m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return bitmap;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library(), &stroker) != 0)
        return bitmap;
    // The radius is in 64ths of a pixel too: size 2 becomes 128, which pushes the border 2 pixels
    // out on each side.
    FT_Stroker_Set(stroker, outlineSize * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph shape = nullptr;
    // Works on a copy of the slot's glyph. Each successful step below replaces the copy and frees
    // the one before, so shape names the single glyph left to release, even after a failure.
    if (FT_Get_Glyph(m_face->glyph, &shape) == 0)
    {
        // The outer border with its inside filled: the fill is drawn over it, so only the ring shows.
        if (FT_Glyph_StrokeBorder(&shape, stroker, 0, 1) == 0 &&
            FT_Glyph_To_Bitmap(&shape, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
        {
            const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(shape);
            bitmap = copyBitmap(rendered->bitmap, rendered->left, rendered->top);
        }
        FT_Done_Glyph(shape);
    }
    FT_Stroker_Done(stroker);
    return bitmap;
}

} // namespace engine
