#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

enum class JsonKind
{
    False,
    True,
    Null,
    Number,
    String,
    Array,
    Object,
};

// One item of a parsed JSON document: its key (empty inside arrays and at the root), its kind, its value and
// its children in file order. The root item returned by parse() owns the whole tree; children are borrowed
// from it. A parsed tree is read-only, so it may be read from any thread; parse() is safe on any thread.
class JsonItem
{
public:
    // Parses exactly `length` bytes (no terminator needed; UTF-8, \u escapes). On malformed input answers
    // null, writes a short reason with the byte offset to `error` when given, and logs nothing.
    static std::unique_ptr<JsonItem> parse(const char* data, size_t length, std::string* error = nullptr);

    const std::string& getKey() const { return m_key; }
    JsonKind getKind() const { return m_kind; }
    bool isObject() const { return m_kind == JsonKind::Object; }
    bool isArray() const { return m_kind == JsonKind::Array; }

    // The item's own values. Text: the string, "" for other kinds. Int: a number cut toward zero (clamped
    // to the int range), true 1, false 0, other kinds 0. Float: a number, true 1, false 0, others 0.
    const std::string& getText() const { return m_text; }
    int getInt() const;
    float getFloat() const;

    int getChildCount() const { return static_cast<int>(m_children.size()); }
    // Null past either end.
    const JsonItem* getChild(int index) const;
    const std::vector<JsonItem>& getChildren() const { return m_children; }

    // The first child whose key equals `key` ignoring ASCII letter case; null when none.
    const JsonItem* find(const char* key) const;

    // Keyed reads: the default when the key is absent. A present string reads as text; for a present item
    // of another kind the text read answers the default (never null). Int and float reads of a present
    // number, true or false answer getInt()/getFloat(); of a string, null, array or object the default.
    const char* getString(const char* key, const char* defaultValue) const;
    int getInt(const char* key, int defaultValue) const;
    float getFloat(const char* key, float defaultValue) const;
    // Only the literal true reads as true when the key is present (a present 1 or "true" reads false).
    bool getBool(const char* key, bool defaultValue) const;

    JsonItem() = default;

private:
    friend struct JsonBuilder;

    std::string m_key;
    JsonKind m_kind = JsonKind::Null;
    std::string m_text;
    double m_number = 0.0;
    std::vector<JsonItem> m_children;
};

} // namespace engine
