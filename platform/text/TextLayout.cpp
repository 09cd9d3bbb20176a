// Greedy line breaking: glyphs are added to the current line until the next one would overflow; the
// line then breaks at its last break opportunity (after a space, or beside a CJK character) and the rest
// moves on to the next line. Widths are measured again after a break, so kerning never spans two lines.
#include "platform/text/TextLayout.h"

#include <algorithm>

namespace engine
{

namespace
{

bool isCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool isSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == 0x3000;
}

float measure(const std::u32string& line, const TextLayout::Font& font)
{
    float width = 0.0f;
    char32_t previous = 0;
    for (char32_t c : line)
    {
        if (previous && font.kerning)
            width += font.kerning(previous, c);
        width += font.advance(c);
        previous = c;
    }
    return width;
}

void trimTrailingSpaces(std::u32string& line)
{
    while (!line.empty() && isSpace(line.back()))
        line.pop_back();
}

// Index before which the line may break, or 0 when it holds no opportunity.
size_t lastBreak(const std::u32string& line)
{
    for (size_t i = line.size(); i-- > 1;)
    {
        if (isSpace(line[i - 1]) || isCjk(line[i]) || isCjk(line[i - 1]))
            return i;
    }
    return 0;
}

std::vector<std::u32string> breakLines(const std::u32string& text, const TextLayout::Font& font, float maxWidth)
{
    std::vector<std::u32string> lines;
    std::u32string current;
    for (char32_t c : text)
    {
        if (c == U'\n')
        {
            lines.push_back(current);
            current.clear();
            continue;
        }
        if (maxWidth <= 0.0f || current.empty() || measure(current + c, font) <= maxWidth)
        {
            current.push_back(c);
            continue;
        }
        if (isSpace(c))
        {
            trimTrailingSpaces(current);
            lines.push_back(current);
            current.clear();
            continue;
        }
        if (isSpace(current.back()) || isCjk(current.back()) || isCjk(c))
        {
            trimTrailingSpaces(current);
            lines.push_back(current);
            current.assign(1, c);
            continue;
        }
        const size_t at = lastBreak(current);
        if (at == 0)
        {
            lines.push_back(current);
            current.assign(1, c);
            continue;
        }
        std::u32string head = current.substr(0, at);
        trimTrailingSpaces(head);
        lines.push_back(head);
        current = current.substr(at) + c;
    }
    lines.push_back(current);
    return lines;
}

} // namespace

TextLayout::Result TextLayout::layout(const std::u32string& text, const Font& font, float maxWidth,
                                      TextHAlignment alignment)
{
    Result result;
    const std::vector<std::u32string> lines = breakLines(text, font, maxWidth);
    for (const std::u32string& line : lines)
        result.lineWidths.push_back(measure(line, font));
    result.width = maxWidth > 0.0f ? maxWidth : *std::max_element(result.lineWidths.begin(), result.lineWidths.end());

    const float share = alignment == TextHAlignment::Left ? 0.0f : alignment == TextHAlignment::Center ? 0.5f : 1.0f;
    for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        float pen = (result.width - result.lineWidths[lineIndex]) * share;
        char32_t previous = 0;
        for (char32_t c : lines[lineIndex])
        {
            if (previous && font.kerning)
                pen += font.kerning(previous, c);
            result.glyphs.push_back({c, pen, static_cast<int>(lineIndex)});
            pen += font.advance(c);
            previous = c;
        }
    }
    return result;
}

} // namespace engine
