/*
 * Turns UTF-8 bytes into code points in one forward pass: the lead byte gives the sequence length
 * and the smallest value that length may encode, each following byte adds six bits, and the result
 * is checked before it is kept.
 */
#include "platform/text/Utf8.h"

namespace engine
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::u32string Utf8::decode(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        int length = 0;
        char32_t codepoint = 0;
        char32_t smallest = 0;
        if (lead < 0x80)
        {
            out.push_back(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            codepoint = lead & 0x1F;
            smallest = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            codepoint = lead & 0x0F;
            smallest = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            codepoint = lead & 0x07;
            smallest = 0x10000;
        }
        // Tested before the loop, so a sequence cut off by the end of the text is not read past
        // it. Length 0 means the byte cannot lead a sequence.
        bool isValid = length > 0 && i + length <= size;
        for (int k = 1; isValid && k < length; ++k)
        {
            const unsigned char next = bytes[i + k];
            isValid = (next & 0xC0) == 0x80;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
        if (isValid && (codepoint < smallest || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)))
            isValid = false;
        if (!isValid)
        {
            out.push_back(kReplacement);
            // Skips one byte only, so E4 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(codepoint);
        i += length;
    }
    return out;
}

} // namespace engine
