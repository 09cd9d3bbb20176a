#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine
{

enum class TextHAlignment
{
    Left,
    Center,
    Right,
};

enum class TextVAlignment
{
    Top,
    Center,
    Bottom,
};

// Breaks code points into lines and places each glyph's pen position, for any font that can answer
// advances and kerning. Lines break at "\n", and when a width limit is set, after spaces and around
// CJK characters (which may break anywhere); a word longer than the limit breaks where it overflows.
// Spaces at a wrap point are dropped. Safe on any thread.
class TextLayout
{
public:
    struct Font
    {
        // Pen advance of the code point in pixels; 0 for a glyph the font lacks.
        std::function<float(char32_t codepoint)> advance;
        // Extra pen movement between a pair; may be empty (no kerning).
        std::function<float(char32_t left, char32_t right)> kerning;
    };

    struct Glyph
    {
        char32_t codepoint = 0;
        // Pen position of the glyph's origin from the left of the box, alignment applied.
        float x = 0.0f;
        // 0 for the first line.
        int line = 0;
    };

    struct Result
    {
        std::vector<Glyph> glyphs;
        std::vector<float> lineWidths;
        // maxWidth when it is set, else the widest line.
        float width = 0.0f;
    };

    // maxWidth 0 means no limit.
    static Result layout(const std::u32string& text, const Font& font, float maxWidth, TextHAlignment alignment);
};

} // namespace engine
