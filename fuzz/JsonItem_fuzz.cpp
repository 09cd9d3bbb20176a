// The JSON reader on arbitrary bytes, then every keyed and typed read over the tree it answers.
#include "platform/json/JsonItem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

void readAll(const engine::JsonItem& item)
{
    (void)item.getInt();
    (void)item.getFloat();
    (void)item.getText();
    const char* key = item.getKey().c_str();
    (void)item.find(key);
    (void)item.getString(key, "");
    (void)item.getInt(key, 0);
    (void)item.getFloat(key, 0.0f);
    (void)item.getBool(key, false);
    (void)item.getChild(-1);
    (void)item.getChild(item.getChildCount());
    for (const engine::JsonItem& child : item.getChildren())
        readAll(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto root = engine::JsonItem::parse(reinterpret_cast<const char*>(data), size, &error);
    if (root)
        readAll(*root);
    return 0;
}
