#pragma once

#include "platform/base/Geometry.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

// A bitmap font read from the text form of a ".fnt" file: line height, base, page pictures and per-glyph
// rectangles, offsets and advances, and kerning pairs. Plain data; safe on any thread.
class BitmapFont
{
public:
    struct Char
    {
        // In the page picture's pixels, origin top left.
        Rect rect;
        // From the pen position and the top of the line, y down.
        float xOffset = 0.0f;
        float yOffset = 0.0f;
        float xAdvance = 0.0f;
        int page = 0;
    };

    // Through the search paths; page files are resolved beside the .fnt file. False and a log line when
    // the file is missing or holds no "common" line or no page; the font is then unchanged. A page, char or
    // kerning record whose id, page or code point is not an integer in range (0..65535 for ids and pages,
    // 0..0x10FFFF for code points; inf and NaN never are) is skipped with a log line.
    [[nodiscard]] bool parseFile(const std::string& filename);
    // folder ends with "/" or is empty; name is for log lines.
    [[nodiscard]] bool parseText(const std::string& text, const std::string& folder, const std::string& name);

    float getLineHeight() const { return m_lineHeight; }
    float getBase() const { return m_base; }
    // Full paths (or names beside the file) by page id order.
    const std::vector<std::string>& getPages() const { return m_pages; }
    // Null for a code point the font lacks.
    const Char* findChar(char32_t codepoint) const;
    float kerning(char32_t left, char32_t right) const;

private:
    float m_lineHeight = 0.0f;
    float m_base = 0.0f;
    std::vector<std::string> m_pages;
    std::map<char32_t, Char> m_chars;
    std::map<std::pair<char32_t, char32_t>, float> m_kernings;
};

} // namespace engine
