#include "platform/json/JsonItem.h"

#include "platform/base/NarrowFloat.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <climits>
#include <cmath>
#include <strings.h>

namespace engine
{

// Copies RapidJSON's tree into plain items so lookups keep file order and the first of duplicate keys.
struct JsonBuilder
{
    // Deeper documents are refused: nothing the game reads comes near it, and the copy recurses.
    static constexpr int kMaxDepth = 256;

    // False when the document is nested deeper than kMaxDepth.
    static bool fill(JsonItem& item, const rapidjson::Value& value, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        switch (value.GetType())
        {
        case rapidjson::kNullType: item.m_kind = JsonKind::Null; break;
        case rapidjson::kFalseType: item.m_kind = JsonKind::False; break;
        case rapidjson::kTrueType: item.m_kind = JsonKind::True; break;
        case rapidjson::kNumberType:
            item.m_kind = JsonKind::Number;
            item.m_number = value.GetDouble();
            break;
        case rapidjson::kStringType:
            item.m_kind = JsonKind::String;
            item.m_text.assign(value.GetString(), value.GetStringLength());
            break;
        case rapidjson::kArrayType:
            item.m_kind = JsonKind::Array;
            item.m_children.resize(value.Size());
            for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
            {
                if (!fill(item.m_children[i], value[i], depth + 1))
                    return false;
            }
            break;
        case rapidjson::kObjectType:
        {
            item.m_kind = JsonKind::Object;
            item.m_children.resize(value.MemberCount());
            size_t i = 0;
            for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member, ++i)
            {
                item.m_children[i].m_key.assign(member->name.GetString(), member->name.GetStringLength());
                if (!fill(item.m_children[i], member->value, depth + 1))
                    return false;
            }
            break;
        }
        }
        return true;
    }
};

std::unique_ptr<JsonItem> JsonItem::parse(const char* data, size_t length, std::string* error)
{
    if (!data || length == 0)
    {
        if (error)
            *error = "empty input";
        return nullptr;
    }
    // A byte-order mark that some editors write goes before the text.
    if (length >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF)
    {
        data += 3;
        length -= 3;
    }
    rapidjson::Document document;
    // Iterative, so a deeply nested file cannot exhaust the stack of the thread that reads it.
    document.Parse<rapidjson::kParseIterativeFlag>(data, length);
    if (document.HasParseError())
    {
        if (error)
            *error = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset " +
                     std::to_string(document.GetErrorOffset());
        return nullptr;
    }
    auto root = std::make_unique<JsonItem>();
    if (!JsonBuilder::fill(*root, document, 0))
    {
        if (error)
            *error = "nested deeper than " + std::to_string(JsonBuilder::kMaxDepth) + " levels";
        return nullptr;
    }
    return root;
}

int JsonItem::getInt() const
{
    switch (m_kind)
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
    switch (m_kind)
    {
    case JsonKind::True: return 1.0f;
    case JsonKind::Number: return narrowToFloat(m_number);
    default: return 0.0f;
    }
}

const JsonItem* JsonItem::getChild(int index) const
{
    if (index < 0 || index >= getChildCount())
        return nullptr;
    return &m_children[static_cast<size_t>(index)];
}

const JsonItem* JsonItem::find(const char* key) const
{
    if (!key)
        return nullptr;
    for (const JsonItem& child : m_children)
    {
        if (strcasecmp(child.m_key.c_str(), key) == 0)
            return &child;
    }
    return nullptr;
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
    if (!item || item->m_kind != JsonKind::String)
        return defaultValue;
    return item->m_text.c_str();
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
    return item->m_kind == JsonKind::True;
}

} // namespace engine
