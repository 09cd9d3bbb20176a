/*
 * Implements a tagged value: m_type says which of the number union, the string, the vector or the
 * map holds the contents, and the conversions switch on it. Text is read by small helpers over
 * std::from_chars and numbers are written through std::to_chars, so no locale takes part. Copies
 * are deep, because the containers sit behind unique_ptr and are cloned element by element through
 * the same copy constructor. Assignment builds the new contents first and lets the old ones go
 * last.
 */
#include "platform/value/Value.h"

#include "platform/base/NarrowFloat.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <utility>

namespace engine
{

namespace
{

// std::from_chars reads neither leading space nor a plus sign; both are accepted as a C reader would.
const char* skipToNumber(const std::string& text)
{
    const char* cursor = text.c_str();
    // The loop stops at the terminating zero, which is not a space. The cast is needed because
    // isspace is undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*cursor)))
        ++cursor;
    // A plus before a minus is not skipped, so "+-5" fails to parse and becomes 0 instead of -5.
    if (cursor[0] == '+' && cursor[1] != '-')
        ++cursor;
    return cursor;
}

double leadingDouble(const std::string& text)
{
    const char* begin = skipToNumber(text);
    double value = 0.0;
    std::from_chars_result result = std::from_chars(begin, text.c_str() + text.size(), value);
    // Text without a number, or one beyond the range of double, gives 0.0. The words "inf" and
    // "nan" do parse, so what decimalText writes for them reads back.
    return result.ec == std::errc() ? value : 0.0;
}

int clampToInt(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Reads a whole number only, so parsing stops at a dot or exponent: "3.9" is 3 and "1e3" is 1.
// Going through long long lets "3000000000" parse and then clamp to INT_MAX.
int leadingInt(const std::string& text)
{
    const char* begin = skipToNumber(text);
    long long value = 0;
    std::from_chars_result result = std::from_chars(begin, text.c_str() + text.size(), value);
    // Too long even for long long. Nothing was stored in value, so the sign character decides
    // which end to clamp to.
    if (result.ec == std::errc::result_out_of_range)
        return *begin == '-' ? INT_MIN : INT_MAX;
    return result.ec == std::errc() ? clampToInt(value) : 0;
}

// Casting NaN or an out-of-range double to int is undefined, so those are answered before the
// cast. The rest truncates towards zero: -2.7 becomes -2.
int doubleToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Fixed notation of the shortest round-trip digits, never an exponent. The longest text, that of the
// smallest negative subnormal double, is about 345 characters.
template <typename Number>
std::string decimalText(Number value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[400];
    // The shortest digits depend on the type: 0.1f gives "0.1", but widened to double first it
    // would give "0.10000000149011612". Hence the template.
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

const ValueVector& emptyVector()
{
    // Deliberately never deleted, so references handed out stay valid even while other statics are
    // destroyed at exit.
    static const ValueVector* empty = new ValueVector();
    return *empty;
}

const ValueMap& emptyMap()
{
    static const ValueMap* empty = new ValueMap();
    return *empty;
}

} // namespace

Value::Value(bool value)
    : m_type(Type::Bool)
{
    m_number.b = value;
}

Value::Value(int value)
    : m_type(Type::Int)
{
    m_number.i = value;
}

Value::Value(float value)
    : m_type(Type::Float)
{
    m_number.f = value;
}

Value::Value(double value)
    : m_type(Type::Double)
{
    m_number.d = value;
}

// A null pointer becomes an empty text, since building a std::string from null is undefined.
Value::Value(const char* text)
    : Value(std::string(text ? text : ""))
{
}

Value::Value(std::string text)
    : m_type(Type::String)
    , m_string(std::move(text))
{
}

Value::Value(ValueVector vector)
    : m_type(Type::Vector)
    , m_vector(std::make_unique<ValueVector>(std::move(vector)))
{
}

Value::Value(ValueMap map)
    : m_type(Type::Map)
    , m_map(std::make_unique<ValueMap>(std::move(map)))
{
}

Value::Value(const Value& other)
    : m_type(other.m_type)
    , m_number(other.m_number)
    , m_string(other.m_string)
    , m_vector(other.m_vector ? std::make_unique<ValueVector>(*other.m_vector) : nullptr)
    , m_map(other.m_map ? std::make_unique<ValueMap>(*other.m_map) : nullptr)
{
}

Value::Value(Value&& other) noexcept
    : m_type(other.m_type)
    , m_number(other.m_number)
    , m_string(std::move(other.m_string))
    , m_vector(std::move(other.m_vector))
    , m_map(std::move(other.m_map))
{
    // The source must become Null: a Vector or Map type left over an emptied pointer would be
    // dereferenced by the accessors.
    other.m_type = Type::Null;
    other.m_number = Number{};
    other.m_string.clear();
}

Value& Value::operator=(const Value& other)
{
    // Copied before the old contents go: other may live inside this value's own vector or map.
    if (this != &other)
        *this = Value(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    // Taking other's contents first allows assigning an element of this value's own vector. The
    // old contents die with moved at the end, and self-assignment gets its contents back in the
    // swap.
    Value moved(std::move(other));
    std::swap(m_type, moved.m_type);
    std::swap(m_number, moved.m_number);
    m_string.swap(moved.m_string);
    m_vector.swap(moved.m_vector);
    m_map.swap(moved.m_map);
    return *this;
}

Value::~Value() = default;

bool Value::asBool() const
{
    switch (m_type)
    {
    case Type::Bool: return m_number.b;
    case Type::Int: return m_number.i != 0;
    case Type::Float: return m_number.f != 0.0f;
    case Type::Double: return m_number.d != 0.0;
    // Compared exactly, so an empty text and "False" are both true.
    case Type::String: return m_string != "0" && m_string != "false";
    default: return false;
    }
}

int Value::asInt() const
{
    switch (m_type)
    {
    case Type::Bool: return m_number.b ? 1 : 0;
    case Type::Int: return m_number.i;
    case Type::Float: return doubleToInt(m_number.f);
    case Type::Double: return doubleToInt(m_number.d);
    case Type::String: return leadingInt(m_string);
    default: return 0;
    }
}

float Value::asFloat() const
{
    return m_type == Type::Float ? m_number.f : narrowToFloat(asDouble());
}

double Value::asDouble() const
{
    switch (m_type)
    {
    case Type::Bool: return m_number.b ? 1.0 : 0.0;
    case Type::Int: return m_number.i;
    case Type::Float: return m_number.f;
    case Type::Double: return m_number.d;
    case Type::String: return leadingDouble(m_string);
    default: return 0.0;
    }
}

std::string Value::asString() const
{
    switch (m_type)
    {
    case Type::Bool: return m_number.b ? "true" : "false";
    case Type::Int: return std::to_string(m_number.i);
    case Type::Float: return decimalText(m_number.f);
    case Type::Double: return decimalText(m_number.d);
    case Type::String: return m_string;
    default: return std::string();
    }
}

const ValueVector& Value::asValueVector() const
{
    // The reference points into this value and must not be kept past its next assignment or its
    // destruction.
    return m_type == Type::Vector ? *m_vector : emptyVector();
}

const ValueMap& Value::asValueMap() const
{
    return m_type == Type::Map ? *m_map : emptyMap();
}

bool Value::operator==(const Value& other) const
{
    // With equal types, both sides are known to hold the pointer dereferenced below.
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    case Type::Null: return true;
    case Type::Bool: return m_number.b == other.m_number.b;
    case Type::Int: return m_number.i == other.m_number.i;
    // Plain float comparison: NaN differs from itself, and 0.0 equals -0.0.
    case Type::Float: return m_number.f == other.m_number.f;
    case Type::Double: return m_number.d == other.m_number.d;
    case Type::String: return m_string == other.m_string;
    case Type::Vector: return *m_vector == *other.m_vector;
    case Type::Map: return *m_map == *other.m_map;
    }
    return false;
}

} // namespace engine
