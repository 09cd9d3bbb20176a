/*
 * Pins down how a Value converts, compares, copies and moves, building each one in place with no
 * shared fixture. The conversion test runs a table through one loop, so a new case needs only a
 * new row. The later tests cover what the table leaves out: container access on the wrong kind,
 * equality across nested contents, and who owns the contents after copies, moves and assignment
 * from inside the value itself.
 */
#include "platform/value/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace engine
{
namespace
{

TEST(Value, ConversionsBetweenKinds)
{
    struct Case
    {
        const char* label;
        Value value;
        // Numbers are true when nonzero, but text is judged by its spelling: "0" and "false" give
        // false, while "False", "abc" and even empty text give true. Both container rows give
        // false although they hold an element.
        bool asBool;
        // Fractions drop toward zero, so -3.75 gives -3, and values outside the int range stop at
        // INT_MIN or INT_MAX. Text is read as an integer in its own right, not through the double:
        // "  3.5e1x" stops at the point and gives 3, while asDouble reads 35.0.
        int asInt;
        double asDouble;
        std::string asString;
    } cases[] = {
        {"null", Value(), false, 0, 0.0, ""},
        {"true", Value(true), true, 1, 1.0, "true"},
        {"false", Value(false), false, 0, 0.0, "false"},
        {"int", Value(-7), true, -7, -7.0, "-7"},
        {"int zero", Value(0), false, 0, 0.0, "0"},
        {"float", Value(2.5f), true, 2, 2.5, "2.5"},
        {"float shortest text", Value(0.1f), true, 0, static_cast<double>(0.1f), "0.1"},
        {"double truncates", Value(-3.75), true, -3, -3.75, "-3.75"},
        {"whole double", Value(3.0), true, 3, 3.0, "3"},
        {"large double without exponent", Value(1e8), true, 100000000, 1e8, "100000000"},
        {"small double without exponent", Value(1e-7), true, 0, 1e-7, "0.0000001"},
        {"double beyond int clamps", Value(1e12), true, INT_MAX, 1e12, "1000000000000"},
        {"double below int clamps", Value(-1e12), true, INT_MIN, -1e12, "-1000000000000"},
        {"leading number", Value("12abc"), true, 12, 12.0, "12abc"},
        {"spaces and exponent", Value("  3.5e1x"), true, 3, 35.0, "  3.5e1x"},
        {"plus sign", Value("+4"), true, 4, 4.0, "+4"},
        {"negative fraction", Value("-0.5"), true, 0, -0.5, "-0.5"},
        {"no number", Value("abc"), true, 0, 0.0, "abc"},
        {"text zero", Value("0"), false, 0, 0.0, "0"},
        {"text false", Value("false"), false, 0, 0.0, "false"},
        {"text False is other text", Value("False"), true, 0, 0.0, "False"},
        {"empty text", Value(""), true, 0, 0.0, ""},
        {"text beyond int clamps", Value("99999999999"), true, INT_MAX, 99999999999.0, "99999999999"},
        {"text below int clamps", Value("-99999999999999999999"), true, INT_MIN, -1e20, "-99999999999999999999"},
        {"vector", Value(ValueVector{Value(1)}), false, 0, 0.0, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        // The float has no column of its own; it must match the expected double narrowed to float.
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, ContainersOfAnotherKindAnswerEmpty)
{
    const ValueMap map = {{"n", Value(1)}, {"list", Value(ValueVector{Value("x")})}};
    const Value mapValue(map);

    EXPECT_EQ(mapValue.asValueMap(), map);
    EXPECT_TRUE(mapValue.asValueVector().empty());
    EXPECT_EQ(mapValue.asValueMap().at("list").asValueVector().front(), Value("x"));
    for (const Value& other : {Value(), Value(3), Value("dict"), Value(ValueVector{Value(1)})})
    {
        // Null and the vector both convert to empty text, so a failure on either shows a blank
        // trace.
        SCOPED_TRACE(other.asString());
        EXPECT_TRUE(other.asValueMap().empty());
    }
    EXPECT_TRUE(Value("array").asValueVector().empty());
}

TEST(Value, EqualityNeedsSameTypeAndContents)
{
    EXPECT_EQ(Value(1), Value(1));
    // Both convert to the same double, yet the stored kind alone makes them unequal.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(), Value());
    // The two sides are built separately, so equality has to descend through map and vector to the
    // bool.
    EXPECT_EQ(Value(ValueMap{{"a", Value(ValueVector{Value(true)})}}),
        Value(ValueMap{{"a", Value(ValueVector{Value(true)})}}));
    EXPECT_NE(Value(ValueMap{{"a", Value(ValueVector{Value(true)})}}),
        Value(ValueMap{{"a", Value(ValueVector{Value(false)})}}));
}

TEST(Value, CopiesAreDeepAndMovesLeaveNull)
{
    Value original(ValueMap{{"inner", Value(ValueMap{{"k", Value("v")}})}});
    Value copy = original;
    // Replacing the original discards its map; a copy sharing the nested storage would lose "v"
    // here.
    original = Value(5);
    EXPECT_EQ(copy.asValueMap().at("inner").asValueMap().at("k"), Value("v"));

    Value moved = std::move(copy);
    // Reading the source after the move is deliberate: Value promises null there, not just some
    // valid state.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueMap().size(), 1u);
}

// Assigning a value its own element must copy the element before the old contents are freed.
TEST(Value, AssignFromOwnElementKeepsTheElement)
{
    Value nested(ValueVector{Value(ValueVector{Value("deep"), Value(2)})});
    nested = nested.asValueVector()[0];
    // One level of nesting is gone: the outer vector held a single element, and that element is
    // now the whole value.
    EXPECT_EQ(nested, Value(ValueVector{Value("deep"), Value(2)}));

    Value map(ValueMap{{"child", Value(ValueMap{{"k", Value(1.5)}})}});
    map = map.asValueMap().at("child");
    EXPECT_EQ(map, Value(ValueMap{{"k", Value(1.5)}}));
}

} // namespace
} // namespace engine
