// The property-list reader on arbitrary bytes (both root kinds), then every conversion of every value read.
#include "platform/value/PropertyList.h"

#include "fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Recurses into arrays and dictionaries, so the call depth follows the nesting of the input.
void convertAll(const engine::Value& value)
{
    (void)value.asBool();
    (void)value.asInt();
    (void)value.asFloat();
    (void)value.asDouble();
    (void)value.asString();
    (void)(value == engine::Value(value));
    for (const engine::Value& item : value.asValueVector())
        convertAll(item);
    for (const auto& entry : value.asValueMap())
        convertAll(entry.second);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

// The same bytes are tried as both root kinds, each into its own container, so a failed dictionary
// parse does not keep the array parse from running.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::ValueMap map;
    // The parsed map is moved into a temporary Value that lives until convertAll returns; map is
    // not read again.
    if (engine::PropertyList::parseValueMap(data, size, map))
        convertAll(engine::Value(std::move(map)));
    engine::ValueVector vector;
    if (engine::PropertyList::parseValueVector(data, size, vector))
        convertAll(engine::Value(std::move(vector)));
    return 0;
}
