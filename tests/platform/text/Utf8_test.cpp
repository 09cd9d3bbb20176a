/*
 * Decodes UTF-8 to code points and checks that broken input is replaced, not dropped.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

TEST(Utf8, DecodesAndReplacesBrokenSequences)
{
    const struct
    {
        const char* label;
        std::string input;
        // Every byte of a broken sequence becomes its own U+FFFD: two for the overlong slash,
        // three for the surrogate, while the "a" before a cut sequence survives.
        std::u32string expected;
    } cases[] = {
        {"empty", "", U""},
        {"ascii", "Ab1", U"Ab1"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"cjk", "\xE4\xBD\xA0\xE5\xA5\xBD", U"\u4F60\u597D"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"lone continuation", "a\x80" "b", U"a\uFFFDb"},
        {"truncated at end", "a\xE4\xBD", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf8::decode(c.input), c.expected);
    }
}

} // namespace
} // namespace engine
