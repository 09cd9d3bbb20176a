/*
 * Pins down how column texts become int, float and bool values. The static converters are tried on
 * bare texts first, then a row built from name and value pairs reads them through a column lookup.
 * Unparsable text and an absent column both come back as the empty or zero value of the asked
 * type.
 */
#include "game/core/XmlTableAttributes.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace
{

const float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(XmlTableAttributes, ConvertsColumnTexts)
{
    struct Case
    {
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // In these rows the bool is true when the int reading is non-zero or the text is exactly
    // "true". So "1.9" reads 1 and is true, while "0.5" reads 0 and is false.
    const Case cases[] = {
        {"", 0, 0.0f, false},
        {"0", 0, 0.0f, false},
        {"1", 1, 1.0f, true},
        {"12abc", 12, 12.0f, true},
        {"abc", 0, 0.0f, false},
        {" 7", 7, 7.0f, true},
        {"-3", -3, -3.0f, true},
        {"+4", 4, 4.0f, true},
        {"1.9", 1, 1.9f, true},
        {"0.5", 0, 0.5f, false},
        {"2.5s", 2, 2.5f, true},
        {"1e3", 1, 1000.0f, true},
        {"1,5", 1, 1.0f, true},
        {"99999999999", INT_MAX, 99999999999.0f, true},
        {"-99999999999", INT_MIN, -99999999999.0f, true},
        {"1e39", 1, kInf, true},
        {"-1e39", -1, -kInf, true},
        {"true", 0, 0.0f, true},
        {"TRUE", 0, 0.0f, false},
        {"True", 0, 0.0f, false},
        {" true", 0, 0.0f, false},
        {"yes", 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(XmlTableAttributes::textToInt(c.text), c.asInt);
        // Exact comparison also covers the infinite rows, where a tolerance check would subtract
        // infinity from infinity and get NaN.
        EXPECT_EQ(XmlTableAttributes::textToFloat(c.text), c.asFloat);
        EXPECT_EQ(XmlTableAttributes::textToBool(c.text), c.asBool);
    }
}

TEST(XmlTableAttributes, MissingColumnReadsEmpty)
{
    const XmlTableAttributes row({{"Key", "a"}, {"Volume", "0.5"}, {"Count", "3"}, {"IsLoop", "true"}});
    EXPECT_EQ(row.convertToString("Key"), "a");
    EXPECT_EQ(row.convertToFloat("Volume"), 0.5f);
    EXPECT_EQ(row.convertToInt("Count"), 3);
    EXPECT_TRUE(row.convertToBool("IsLoop"));

    // Column names are case-sensitive.
    EXPECT_EQ(row.convertToString("key"), "");
    EXPECT_EQ(row.convertToFloat("volume"), 0.0f);
    EXPECT_EQ(row.convertToInt("Missing"), 0);
    EXPECT_FALSE(row.convertToBool("Missing"));
}
