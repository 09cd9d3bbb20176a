// The reader runs RapidJSON's event parser in place over its own copy of the bytes, so every key and string
// stays where the parser decoded it and is never copied again. Values wait on one stack while their
// container is open; when it closes, its children move as one block into the document's storage, so each
// item's children are contiguous and in file order (which keeps the first of duplicate keys first). This
// matches a DOM parse in cost, and lookups compare the key's length and its first and last byte in lower case
// before any letters.
#include "platform/json/JsonItem.h"

#include "platform/base/NarrowFloat.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace engine
{

// The bytes parsed in place and the blocks holding every item below the root.
struct JsonDocument
{
    // One of the two holds the bytes: a copy, or the caller's own taken over.
    std::unique_ptr<char[]> copied;
    std::vector<uint8_t> owned;
    std::vector<void*> blocks;

    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;
    ~JsonDocument()
    {
        for (void* block : blocks)
            ::operator delete(block);
    }
};

namespace
{

unsigned char foldByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte | 0x20) : byte;
}

uint16_t keyEnds(const char* key, size_t length)
{
    if (length == 0)
        return 0;
    return static_cast<uint16_t>(foldByte(key[0]) | foldByte(key[length - 1]) << 8);
}

// The key's length and ends in one word, the same for every spelling of the key in letter case.
uint32_t keyTag(size_t length, uint16_t ends)
{
    return (static_cast<uint32_t>(length) & 0xFFFFu) | static_cast<uint32_t>(ends) << 16;
}

// One of 32 buckets per key tag: an object keeps one bit per bucket of its children's keys, so a lookup of a
// key it lacks (a default) mostly ends without a scan.
uint32_t keyBucket(uint32_t tag)
{
    return (tag * 2654435761u) >> 27;
}

uint32_t keyBit(uint32_t tag)
{
    return 1u << keyBucket(tag);
}

// For a key whose length and ends already matched ignoring ASCII letter case: the letters between the ends.
bool restEqualsIgnoringCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 1; i + 1 < length; ++i)
    {
        if (a[i] != b[i] && foldByte(a[i]) != foldByte(b[i]))
            return false;
    }
    return true;
}

} // namespace

// The parser's event handler: builds the items as described at the top of this file.
struct JsonBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonBuilder>
{
    // Deeper documents are refused: nothing the game reads comes near it, and the parser recurses once per
    // open container, so this also bounds the stack of the thread that reads.
    static constexpr int kMaxDepth = 256;

    // One value while its container is open: the fields of the item it becomes.
    struct Slot
    {
        const char* key;
        union
        {
            double number;
            const char* text;
            const JsonItem* children;
        };
        uint32_t keyLength;
        uint32_t size;
        uint32_t childKeyMask;
        uint16_t keyEnds;
        JsonKind kind;
    };

    explicit JsonBuilder(JsonDocument& document) : m_document(document) { m_stack.reserve(256); }

    bool Null() { return push(JsonKind::Null) != nullptr; }
    bool Bool(bool value) { return push(value ? JsonKind::True : JsonKind::False) != nullptr; }
    bool Int(int value) { return number(value); }
    bool Uint(unsigned value) { return number(value); }
    bool Int64(int64_t value) { return number(static_cast<double>(value)); }
    bool Uint64(uint64_t value) { return number(static_cast<double>(value)); }
    bool Double(double value) { return number(value); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        Slot* slot = push(JsonKind::String);
        if (!slot)
            return false;
        slot->text = text;
        slot->size = length;
        return true;
    }
    bool Key(const char* key, rapidjson::SizeType length, bool)
    {
        m_key = key;
        m_keyLength = length;
        return true;
    }
    bool StartObject() { return open(JsonKind::Object); }
    bool EndObject(rapidjson::SizeType count) { return close(count); }
    bool StartArray() { return open(JsonKind::Array); }
    bool EndArray(rapidjson::SizeType count) { return close(count); }

    bool isTooDeep() const { return m_isTooDeep; }

    // The one value left once the parse succeeded, as the root that owns `document`.
    std::unique_ptr<JsonItem> takeRoot(std::unique_ptr<JsonDocument> document)
    {
        if (m_stack.size() != 1)
            return nullptr;
        std::unique_ptr<JsonItem> root(new JsonItem());
        fill(*root, m_stack.front());
        root->m_document = document.release();
        root->m_keyLength = 0;
        root->m_flags = JsonItem::kRootFlag;
        return root;
    }

private:
    Slot* push(JsonKind kind)
    {
        if (m_depth > kMaxDepth)
        {
            m_isTooDeep = true;
            return nullptr;
        }
        Slot& slot = m_stack.emplace_back();
        slot.key = m_key;
        slot.keyLength = m_keyLength;
        slot.keyEnds = keyEnds(m_key, m_keyLength);
        slot.kind = kind;
        slot.size = 0;
        slot.childKeyMask = 0;
        slot.number = 0.0;
        // Array elements have no key; an object's next value always follows its own Key().
        m_key = "";
        m_keyLength = 0;
        return &slot;
    }

    bool number(double value)
    {
        Slot* slot = push(JsonKind::Number);
        if (!slot)
            return false;
        slot->number = value;
        return true;
    }

    bool open(JsonKind kind)
    {
        if (!push(kind))
            return false;
        ++m_depth;
        return true;
    }

    bool close(rapidjson::SizeType count)
    {
        --m_depth;
        const size_t first = m_stack.size() - count;
        JsonItem* block = nullptr;
        uint32_t mask = 0;
        if (count > 0)
        {
            block = allocate(count);
            for (size_t i = 0; i < count; ++i)
            {
                fill(*new (block + i) JsonItem(), m_stack[first + i]);
                const Slot& child = m_stack[first + i];
                mask |= keyBit(keyTag(child.keyLength, child.keyEnds));
            }
            m_stack.resize(first);
        }
        Slot& container = m_stack.back();
        container.children = block;
        container.size = count;
        container.childKeyMask = mask;
        return true;
    }

    static void fill(JsonItem& item, const Slot& slot)
    {
        item.m_key = slot.key;
        item.m_keyLength = slot.keyLength;
        item.m_keyEnds = slot.keyEnds;
        item.m_kind = static_cast<uint8_t>(slot.kind);
        item.m_size = slot.size;
        item.m_childKeyMask = slot.childKeyMask;
        switch (slot.kind)
        {
        case JsonKind::Number: item.m_number = slot.number; break;
        case JsonKind::String: item.m_text = slot.text; break;
        case JsonKind::Array:
        case JsonKind::Object: item.m_children = slot.children; break;
        default: break;
        }
    }

    // Room for `count` items in one piece. Blocks grow to a cap, so small documents stay small and large ones
    // take few allocations; the items are never destroyed one by one (none owns anything).
    JsonItem* allocate(size_t count)
    {
        if (m_blockLeft < count)
        {
            constexpr size_t kFirstBlock = 64;
            constexpr size_t kLargestBlock = 16384;
            m_blockSize = std::min(kLargestBlock, m_blockSize ? m_blockSize * 2 : kFirstBlock);
            const size_t size = std::max(count, m_blockSize);
            m_next = static_cast<JsonItem*>(::operator new(size * sizeof(JsonItem)));
            m_document.blocks.push_back(m_next);
            m_blockLeft = size;
        }
        JsonItem* items = m_next;
        m_next += count;
        m_blockLeft -= count;
        return items;
    }

    JsonDocument& m_document;
    std::vector<Slot> m_stack;
    const char* m_key = "";
    uint32_t m_keyLength = 0;
    int m_depth = 0;
    bool m_isTooDeep = false;
    JsonItem* m_next = nullptr;
    size_t m_blockLeft = 0;
    size_t m_blockSize = 0;
};

static_assert(sizeof(JsonItem) == 32, "two items to a cache line");

JsonItem::~JsonItem()
{
    if (isRoot())
        delete m_document;
}

namespace
{

// The text after a byte-order mark that some editors write before it.
size_t textStart(const char* data, size_t length)
{
    if (length >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF)
        return 3;
    return 0;
}

// Parses the zero-terminated text in place, into items the document keeps.
std::unique_ptr<JsonItem> parseDocument(std::unique_ptr<JsonDocument> document, char* text, std::string* error)
{
    JsonBuilder builder(*document);
    rapidjson::InsituStringStream stream(text);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
    if (builder.isTooDeep())
    {
        if (error)
            *error = "nested deeper than " + std::to_string(JsonBuilder::kMaxDepth) + " levels";
        return nullptr;
    }
    if (result.IsError())
    {
        if (error)
            *error = std::string(rapidjson::GetParseError_En(result.Code())) + " at offset " +
                     std::to_string(result.Offset());
        return nullptr;
    }
    return builder.takeRoot(std::move(document));
}

void reportEmpty(std::string* error)
{
    if (error)
        *error = "empty input";
}

} // namespace

std::unique_ptr<JsonItem> JsonItem::parse(const char* data, size_t length, std::string* error)
{
    if (!data || length == 0)
    {
        reportEmpty(error);
        return nullptr;
    }
    const size_t start = textStart(data, length);
    data += start;
    length -= start;
    // The parser decodes strings in place and stops at a zero byte, as it stops at the end of the bytes given.
    auto document = std::make_unique<JsonDocument>();
    document->copied.reset(new char[length + 1]);
    char* text = document->copied.get();
    std::memcpy(text, data, length);
    text[length] = '\0';
    return parseDocument(std::move(document), text, error);
}

std::unique_ptr<JsonItem> JsonItem::parse(std::vector<uint8_t>&& bytes, std::string* error)
{
    if (bytes.empty())
    {
        reportEmpty(error);
        return nullptr;
    }
    auto document = std::make_unique<JsonDocument>();
    document->owned = std::move(bytes);
    std::vector<uint8_t>& owned = document->owned;
    owned.push_back(0);
    char* text = reinterpret_cast<char*>(owned.data());
    return parseDocument(std::move(document), text + textStart(text, owned.size() - 1), error);
}

JsonText JsonItem::getText() const
{
    if (getKind() != JsonKind::String)
        return JsonText("", 0);
    return JsonText(m_text, m_size);
}

int JsonItem::getInt() const
{
    switch (getKind())
    {
    case JsonKind::True: return 1;
    case JsonKind::Number:
        if (std::isnan(m_number))
            return 0;
        if (m_number >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (m_number <= static_cast<double>(INT_MIN))
            return INT_MIN;
        return static_cast<int>(m_number);
    default: return 0;
    }
}

float JsonItem::getFloat() const
{
    switch (getKind())
    {
    case JsonKind::True: return 1.0f;
    case JsonKind::Number: return narrowToFloat(m_number);
    default: return 0.0f;
    }
}

JsonChildren JsonItem::getChildren() const
{
    if ((!isArray() && !isObject()) || m_size == 0)
        return JsonChildren(nullptr, 0);
    return JsonChildren(m_children, m_size);
}

const JsonItem* JsonItem::getChild(int index) const
{
    const JsonChildren children = getChildren();
    if (index < 0 || static_cast<size_t>(index) >= children.size())
        return nullptr;
    return &children[static_cast<size_t>(index)];
}

const JsonItem* JsonItem::find(const char* key) const
{
    if (!key)
        return nullptr;
    const size_t length = std::strlen(key);
    const uint16_t ends = keyEnds(key, length);
    if ((m_childKeyMask & keyBit(keyTag(length, ends))) == 0)
        return nullptr;
    for (const JsonItem& child : getChildren())
    {
        if (child.m_keyEnds == ends && child.m_keyLength == length && restEqualsIgnoringCase(child.m_key, key, length))
            return &child;
    }
    return nullptr;
}

JsonKeys::JsonKeys(const std::string_view* keys, size_t count)
    : m_keys(keys), m_count(std::min(count, JsonItem::kMaxFindEach))
{
    static_assert(JsonItem::kMaxFindEach <= 32, "one bit per key");
    for (size_t i = 0; i < m_count; ++i)
    {
        m_ends[i] = keyEnds(keys[i].data(), keys[i].size());
        const uint32_t bucket = keyBucket(keyTag(keys[i].size(), m_ends[i]));
        m_bucketKeys[bucket] |= 1u << i;
        m_buckets |= 1u << bucket;
    }
}

void JsonItem::findEach(const std::string_view* keys, size_t count, const JsonItem** found) const
{
    const JsonKeys prepared(keys, count);
    for (size_t i = prepared.size(); i < count; ++i)
        found[i] = nullptr;
    findEach(prepared, found);
}

void JsonItem::findEach(const JsonKeys& keys, const JsonItem** found) const
{
    for (size_t i = 0; i < keys.m_count; ++i)
        found[i] = nullptr;
    // The keys that may be here: those in the buckets that this object's keys fill.
    uint32_t wanted = 0;
    for (uint32_t shared = keys.m_buckets & m_childKeyMask; shared != 0; shared &= shared - 1)
        wanted |= keys.m_bucketKeys[__builtin_ctz(shared)];
    for (const JsonItem& child : getChildren())
    {
        if (wanted == 0)
            return;
        uint32_t hits = keys.m_bucketKeys[keyBucket(keyTag(child.m_keyLength, child.m_keyEnds))] & wanted;
        while (hits != 0)
        {
            const int i = __builtin_ctz(hits);
            hits &= hits - 1;
            const std::string_view key = keys.m_keys[i];
            if (child.m_keyEnds == keys.m_ends[i] && child.m_keyLength == key.size() &&
                restEqualsIgnoringCase(child.m_key, key.data(), key.size()))
            {
                found[i] = &child;
                wanted &= ~(1u << i);
            }
        }
    }
}

namespace
{

bool readsAsNumber(const JsonItem* item)
{
    JsonKind kind = item->getKind();
    return kind == JsonKind::Number || kind == JsonKind::True || kind == JsonKind::False;
}

} // namespace

const char* JsonItem::getString(const char* key, const char* defaultValue) const
{
    const JsonItem* item = find(key);
    if (!item || item->getKind() != JsonKind::String)
        return defaultValue;
    return item->m_text;
}

int JsonItem::getInt(const char* key, int defaultValue) const
{
    const JsonItem* item = find(key);
    return item && readsAsNumber(item) ? item->getInt() : defaultValue;
}

float JsonItem::getFloat(const char* key, float defaultValue) const
{
    const JsonItem* item = find(key);
    return item && readsAsNumber(item) ? item->getFloat() : defaultValue;
}

bool JsonItem::getBool(const char* key, bool defaultValue) const
{
    const JsonItem* item = find(key);
    if (!item)
        return defaultValue;
    return item->getKind() == JsonKind::True;
}

} // namespace engine
