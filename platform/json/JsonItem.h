#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// A key or a string value borrowed from a parsed document, NUL-terminated; valid while its root lives.
// Reads like the std::string it converts to.
class JsonText
{
public:
    JsonText(const char* data, size_t size) : m_data(data), m_size(size) {}

    const char* c_str() const { return m_data; }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return std::string_view(m_data, m_size); }
    operator std::string() const { return std::string(m_data, m_size); }

    friend bool operator==(JsonText a, std::string_view b) { return a.view() == b; }
    friend bool operator!=(JsonText a, std::string_view b) { return a.view() != b; }
    friend bool operator==(JsonText a, const char* b) { return a.view() == b; }
    friend bool operator!=(JsonText a, const char* b) { return a.view() != b; }
    friend std::string operator+(const std::string& a, JsonText b) { return a + std::string(b); }
    friend std::string operator+(const char* a, JsonText b) { return a + std::string(b); }

private:
    const char* m_data;
    size_t m_size;
};

class JsonChildren;
class JsonKeys;
struct JsonDocument;

// One item of a parsed JSON document: its key (empty inside arrays and at the root), its kind, its value and
// its children in file order. The root item returned by parse() owns the whole document; every other item,
// key and text is borrowed from it. A parsed tree is read-only, so it may be read from any thread; parse()
// is safe on any thread.
class JsonItem
{
public:
    // Parses exactly `length` bytes (no terminator needed; UTF-8, \u escapes; a leading byte-order mark is
    // skipped). Documents nested deeper than 256 levels are refused. On malformed input answers null, writes
    // a short reason with the byte offset to `error` when given, and logs nothing.
    static std::unique_ptr<JsonItem> parse(const char* data, size_t length, std::string* error = nullptr);
    // As above, parsing the bytes where they are instead of a copy of them: the document takes them over
    // (and may write one byte past their end, as the terminator the parser needs).
    static std::unique_ptr<JsonItem> parse(std::vector<uint8_t>&& bytes, std::string* error = nullptr);

    JsonText getKey() const { return isRoot() ? JsonText("", 0) : JsonText(m_key, m_keyLength); }
    JsonKind getKind() const { return static_cast<JsonKind>(m_kind); }
    bool isObject() const { return getKind() == JsonKind::Object; }
    bool isArray() const { return getKind() == JsonKind::Array; }

    // The item's own values. Text: the string, "" for other kinds. Int: a number cut toward zero (clamped
    // to the int range), true 1, false 0, other kinds 0. Float: a number, true 1, false 0, others 0.
    JsonText getText() const;
    int getInt() const;
    float getFloat() const;

    int getChildCount() const { return isArray() || isObject() ? static_cast<int>(m_size) : 0; }
    // Null past either end.
    const JsonItem* getChild(int index) const;
    // Empty for every kind but arrays and objects.
    JsonChildren getChildren() const;

    // The first child whose key equals `key` ignoring ASCII letter case; null when none.
    const JsonItem* find(const char* key) const;

    // find for each of `count` keys in one pass over the children: found[i] is what find(keys[i]) answers.
    // For a reader asking one object for many keys; keys past kMaxFindEach are left null.
    static constexpr size_t kMaxFindEach = 32;
    void findEach(const std::string_view* keys, size_t count, const JsonItem** found) const;
    // The same for keys prepared once: found[i] answers keys[i] for each of keys.size().
    void findEach(const JsonKeys& keys, const JsonItem** found) const;

    // Keyed reads: the default when the key is absent. A present string reads as text; for a present item
    // of another kind the text read answers the default (never null). Int and float reads of a present
    // number, true or false answer getInt()/getFloat(); of a string, null, array or object the default.
    const char* getString(const char* key, const char* defaultValue) const;
    int getInt(const char* key, int defaultValue) const;
    float getFloat(const char* key, float defaultValue) const;
    // Only the literal true reads as true when the key is present (a present 1 or "true" reads false).
    bool getBool(const char* key, bool defaultValue) const;

    JsonItem(const JsonItem&) = delete;
    JsonItem& operator=(const JsonItem&) = delete;
    ~JsonItem();

private:
    friend struct JsonBuilder;

    JsonItem() = default;

    bool isRoot() const { return (m_flags & kRootFlag) != 0; }

    static constexpr uint8_t kRootFlag = 1;

    // 32 bytes, so two items share a cache line: a reader's first look at an object's members is mostly
    // cache misses.
    union
    {
        // Keys and texts point into the document's own copy of the bytes, parsed in place.
        const char* m_key = "";
        // The root alone has no key; it owns and frees the document instead.
        JsonDocument* m_document;
    };
    union
    {
        double m_number = 0.0;
        const char* m_text;
        const JsonItem* m_children;
    };
    uint32_t m_keyLength = 0;
    // Text length for strings, child count for arrays and objects.
    uint32_t m_size = 0;
    // Objects: one bit per child key (see find); arrays' children have no keys, so theirs is 0 or 1 bit.
    uint32_t m_childKeyMask = 0;
    // The key's first and last byte in lower case (the first in the low byte): with the length, a lookup
    // skips almost every other key without comparing letters.
    uint16_t m_keyEnds = 0;
    uint8_t m_kind = static_cast<uint8_t>(JsonKind::Null);
    uint8_t m_flags = 0;
};

// Up to JsonItem::kMaxFindEach keys for findEach, with what a lookup needs of each worked out once: for a
// reader asking many objects for the same keys. Borrows the keys, which must outlive it; read-only once
// made, so it may be shared between threads.
class JsonKeys
{
public:
    // Keys past kMaxFindEach are never found.
    JsonKeys(const std::string_view* keys, size_t count);

    size_t size() const { return m_count; }
    std::string_view operator[](size_t index) const { return m_keys[index]; }

private:
    friend class JsonItem;

    const std::string_view* m_keys;
    size_t m_count;
    // Per key: its first and last byte in lower case, as items keep them.
    uint16_t m_ends[32];
    // Per bucket of key tags: the keys in it, one bit each.
    uint32_t m_bucketKeys[32] = {};
    // The buckets holding any key.
    uint32_t m_buckets = 0;
};

// The children of one item in file order, borrowed from its root.
class JsonChildren
{
public:
    JsonChildren(const JsonItem* first, size_t count) : m_first(first), m_count(count) {}

    const JsonItem* begin() const { return m_first; }
    const JsonItem* end() const { return m_first + m_count; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const JsonItem& operator[](size_t index) const { return m_first[index]; }

private:
    const JsonItem* m_first;
    size_t m_count;
};

} // namespace engine
