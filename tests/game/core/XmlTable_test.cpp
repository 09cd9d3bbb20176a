/*
 * Checks loading XML text into a table whose rows are keyed by the value of their first attribute.
 * Input arrives through parse with a file path or parseText with a literal and a label, and
 * results are read back by key or by walking the whole attribute map. Rows already in the table
 * win over later ones with the same key, and a refused input adds none. The fixture's game log is
 * the second output: failures must leave a line there, so tests that loop over bad inputs clear it
 * before each case.
 */
#include "game/core/XmlTable.h"

#include "ConfigTableTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Keeps the container's own order and does not sort, so comparing the result with a list checks
// the order of the keys as well as their presence.
std::vector<std::string> keysOf(const XmlTable& table)
{
    std::vector<std::string> keys;
    for (const auto& entry : table.queryAttributes())
        keys.push_back(entry.first);
    return keys;
}

} // namespace

class XmlTableTest : public ConfigTableTest
{
};

TEST_F(XmlTableTest, ReadsRowsOfTheFirstTable)
{
    XmlTable table;
    ASSERT_TRUE(table.parse("xml/structure.xml"));

    // No "nested" (deeper element), no "secondTable" (second root), nothing for the row without attributes.
    EXPECT_EQ(keysOf(table), (std::vector<std::string>{"dup", "entity", "firstAttribute", "other", "space"}));
    EXPECT_EQ(table.queryAttribute("dup")->convertToString("Name"), "first");
    EXPECT_EQ(table.queryAttribute("entity")->convertToString("Text"), "a & b <c> \xE4\xB8\xAD");
    EXPECT_EQ(table.queryAttribute("space")->convertToString("Text"), "  two  spaces  ");
    // The key is the first attribute, whatever its name; the row keeps its other columns.
    EXPECT_EQ(table.queryAttribute("firstAttribute")->convertToString("Key"), "notTheKey");
    EXPECT_EQ(table.queryAttribute("other")->convertToString("Value"), "x");
    EXPECT_EQ(countGameLogLines(""), 0);
}

// Only the repeats go: the first value of each name stays, and so do the other rows and columns. Markup
// inside comments, CDATA, processing instructions and quoted values is left alone.
TEST_F(XmlTableTest, RepeatedAttributeKeepsItsFirstValue)
{
    XmlTable table;
    ASSERT_TRUE(table.parse("xml/repeatedAttribute.xml"));

    EXPECT_EQ(keysOf(table),
        (std::vector<std::string>{"a", "after", "before", "entity", "key", "quoted", "text", "three"}));
    struct Case
    {
        const char* key;
        const char* column;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "Name", "first"},
        {"three", "A", "1"},
        {"three", "B", "b"},
        {"entity", "Text", "<x> & \"q\""},
        {"quoted", "Text", "a \">\" Text=\"no\" b"},
        {"quoted", "Other", "o"},
        {"key", "Key", "key"},
        {"key", "V", "v"},
        {"before", "Name", "plain"},
        {"after", "Name", "plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.column);
        // A missing key answers null, so this stops the test before the next line dereferences it.
        ASSERT_NE(table.queryAttribute(c.key), nullptr);
        EXPECT_EQ(table.queryAttribute(c.key)->convertToString(c.column), c.expected);
    }
    EXPECT_EQ(countGameLogLines(""), 0);
}

// Text the scanner cannot follow is handed on unchanged, so the reader still refuses it.
TEST_F(XmlTableTest, BrokenTagAfterARepeatIsStillRefused)
{
    // Each text opens with a row that repeats attribute A, so there is a repeat to drop before the
    // damage is reached: an unclosed quote, an unquoted value and an unclosed comment.
    const char* const texts[] = {
        "<XML_TABLE><Row Key=\"a\" A=\"1\" A=\"2\"/><Row Key=\"b\" V=\"1/></XML_TABLE>",
        "<XML_TABLE><Row Key=\"a\" A=\"1\" A=\"2\"/><Row Key=b/></XML_TABLE>",
        "<XML_TABLE><Row Key=\"a\" A=\"1\" A=\"2\"/><!-- open",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        m_engine.clearLog();
        XmlTable table;
        EXPECT_FALSE(table.parseText(text, "broken"));
        // The first row is complete in each text, yet it must not be kept: one broken spot refuses
        // the whole input.
        EXPECT_TRUE(table.queryAttributes().empty());
        // The last word is the label passed to parseText, which is how a log reader finds the
        // source of a text that has no path.
        EXPECT_EQ(countGameLogLines("broken table broken"), 1);
    }
}

TEST_F(XmlTableTest, KeysAreInByteOrder)
{
    XmlTable table;
    // Rows are given out of order on purpose, and the last one has an empty key, which still
    // counts as a key.
    ASSERT_TRUE(table.parseText("<XML_TABLE><r K=\"b\"/><r K=\"\xC3\xA9\"/><r K=\"a\"/><r K=\"Common:a\"/>"
                                "<r K=\"B\"/><r K=\"Common2:x\"/><r K=\"\"/></XML_TABLE>",
        "order"));
    // Upper case sorts before lower case, and "Common2:x" before "Common:a" because '2' is 0x32
    // and ':' is 0x3A. The non-ASCII key comes last only if bytes compare as unsigned, since 0xC3
    // is above 'b'.
    EXPECT_EQ(keysOf(table), (std::vector<std::string>{"", "B", "Common2:x", "Common:a", "a", "b", "\xC3\xA9"}));
}

TEST_F(XmlTableTest, FailureLeavesTableUnchanged)
{
    struct Case
    {
        const char* label;
        const char* path;
    };
    const Case cases[] = {
        {"missing file", "xml/missing.xml"},
        {"empty file", "xml/empty.xml"},
        {"not well-formed", "xml/broken.xml"},
        {"root not XML_TABLE", "xml/wrongRoot.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_engine.clearLog();
        XmlTable table;
        // A row is loaded first so that the failing parse has something it could damage; an empty
        // table would not show whether old rows survive.
        ASSERT_TRUE(table.parseText("<XML_TABLE><Row Key=\"kept\"/></XML_TABLE>", "before"));

        EXPECT_FALSE(table.parse(c.path));
        EXPECT_EQ(keysOf(table), std::vector<std::string>{"kept"});
        EXPECT_EQ(countGameLogLines(""), 1);
        EXPECT_EQ(countGameLogLines(c.path), 1);
    }
}

TEST_F(XmlTableTest, LaterParseAddsRowsAndKeepsEarlierOnes)
{
    XmlTable table;
    ASSERT_TRUE(table.parseText("<XML_TABLE><Row Key=\"a\" V=\"1\"/></XML_TABLE>", "first"));
    // Key "a" occurs in both texts and keeps V "1" from the first, while the new key "b" is added.
    ASSERT_TRUE(table.parseText("<XML_TABLE><Row Key=\"a\" V=\"2\"/><Row Key=\"b\" V=\"3\"/></XML_TABLE>", "second"));

    EXPECT_EQ(table.queryAttribute("a")->convertToString("V"), "1");
    EXPECT_EQ(table.queryAttribute("b")->convertToString("V"), "3");
}

TEST_F(XmlTableTest, MissingKeyAnswersNullUntilParsed)
{
    XmlTable table;
    // Asked twice because a lookup must not leave an entry behind. As earlier rows win, a null
    // planted by a miss would keep the parsed row out.
    EXPECT_EQ(table.queryAttribute("late"), nullptr);
    EXPECT_EQ(table.queryAttribute("late"), nullptr);

    ASSERT_TRUE(table.parseText("<XML_TABLE><Row Key=\"late\" V=\"1\"/></XML_TABLE>", "late"));
    ASSERT_NE(table.queryAttribute("late"), nullptr);
    EXPECT_EQ(table.queryAttribute("late")->convertToString("V"), "1");
}
