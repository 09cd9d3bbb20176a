#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Value;
using ValueVector = std::vector<Value>;
// Ordered by key, so a map written out always comes out in the same order.
using ValueMap = std::map<std::string, Value>;

// A generic value: null, bool, int, float, double, text, or a vector or map of values. Plain data, copied
// deeply; safe to use on any thread as long as one value is not written from two at once.
class Value
{
public:
    enum class Type
    {
        Null,
        Bool,
        Int,
        Float,
        Double,
        String,
        Vector,
        Map,
    };

    Value() = default;
    explicit Value(bool value);
    explicit Value(int value);
    explicit Value(float value);
    explicit Value(double value);
    explicit Value(const char* text);
    explicit Value(std::string text);
    explicit Value(ValueVector vector);
    explicit Value(ValueMap map);
    // A pointer other than a text would otherwise quietly become a bool.
    Value(const void*) = delete;

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // Conversions never fail. Texts convert by their leading number ("12abc" is 12, "abc" is 0; no locale);
    // a text is false only when it is "0" or "false". Null, vectors and maps answer 0, false or "".
    // Numbers out of the int range clamp to it.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers in the shortest decimal form that reads back the same, without exponent and without locale
    // ("3", "0.1", "-2.5"); bools as "true" or "false".
    std::string asString() const;
    // Another kind answers an empty one.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    // Equal when of the same type with equal contents: Value(1) differs from Value(1.0).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    union Number
    {
        bool b;
        int i;
        float f;
        double d;
    };

    Type m_type = Type::Null;
    Number m_number{};
    std::string m_string;
    // Behind pointers because the element type is still incomplete here.
    std::unique_ptr<ValueVector> m_vector;
    std::unique_ptr<ValueMap> m_map;
};

} // namespace engine
