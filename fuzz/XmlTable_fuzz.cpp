// The XML table reader on arbitrary text, then the conversions of every row's key column.
#include "game/core/XmlTable.h"

#include "fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Local to the call, so no rows carry over from one input to the next.
    XmlTable table;
    // Built with an explicit length because data is not terminated; text that does not parse ends
    // the run here.
    if (!table.parseText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml"))
        return 0;
    for (const auto& row : table.queryAttributes())
    {
        // A row's pointer is tested before its four conversions go through it.
        if (!row.second)
            continue;
        (void)row.second->convertToString(row.first);
        (void)row.second->convertToInt(row.first);
        (void)row.second->convertToFloat(row.first);
        (void)row.second->convertToBool(row.first);
    }
    (void)table.queryAttribute("");
    return 0;
}
