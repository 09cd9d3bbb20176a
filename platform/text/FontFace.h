#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FT_FaceRec_;

namespace engine
{

// A TrueType face at one pixel size, rasterised through FreeType: line metrics, advances, kerning and
// coverage bitmaps of glyphs and of their outlines. Faces are shared through a cache keyed by file and
// size, which owns them. Main thread only.
class FontFace
{
public:
    // 8-bit coverage, rows from the top. left and top place the bitmap's top-left corner relative to the
    // pen position on the baseline, y up (top = rows above the baseline).
    struct Bitmap
    {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage;
    };

    struct Glyph
    {
        // False for a code point the face lacks: no advance and no picture.
        bool isPresent = false;
        float advance = 0.0f;
        Bitmap fill;
    };

    // Borrowed from the cache: valid until purgeCache. Null and a log line when the file is missing or is
    // not a font, or the size is not positive. A collection (.ttc) gives its first face.
    static FontFace* get(const std::string& fullPath, int pixelSize);
    // The face that stands for any system font name: one with CJK glyphs (the sample copy in fonts/,
    // else the installed one), DejaVu Sans when no CJK font is found. Empty when none is installed.
    static std::string systemFontPath();
    // Frees every cached face; pointers from get become invalid.
    static void purgeCache();

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int getPixelSize() const { return m_pixelSize; }
    // In pixels: baseline to baseline, baseline to the top of the line, and below it (positive).
    float getLineHeight() const { return m_lineHeight; }
    float getAscender() const { return m_ascender; }
    float getDescender() const { return m_descender; }

    // The reference stays valid until purgeCache.
    const Glyph& glyph(char32_t codepoint);
    float kerning(char32_t left, char32_t right) const;
    // The glyph's outline stroked outward by outlineSize pixels (the ring and the inside); empty for a
    // missing glyph or a size below 1.
    const Bitmap& outline(char32_t codepoint, int outlineSize);

private:
    FontFace() = default;

    FT_FaceRec_* m_face = nullptr;
    int m_pixelSize = 0;
    float m_lineHeight = 0.0f;
    float m_ascender = 0.0f;
    float m_descender = 0.0f;
    std::map<char32_t, Glyph> m_glyphs;
    std::map<std::pair<char32_t, int>, Bitmap> m_outlines;
};

} // namespace engine
