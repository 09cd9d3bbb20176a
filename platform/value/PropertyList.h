#pragma once

#include "platform/value/Value.h"

#include <cstddef>
#include <string>

namespace engine
{

// Reads and writes XML property lists: dict, array, string, integer, real, true and false, nested; date
// and data are read as their text. Integers become Int (Double beyond the int range), reals Double.
// Every function is safe on any thread.
class PropertyList
{
public:
    PropertyList() = delete;

    // The file through the search paths. Empty, and a log line naming the file, when it is missing, broken
    // or holds the other kind of container at its root.
    static ValueMap readValueMap(const std::string& filename);
    static ValueVector readValueVector(const std::string& filename);

    // The same from bytes in memory; false, a log line, and out unchanged on failure.
    [[nodiscard]] static bool parseValueMap(const void* data, size_t size, ValueMap& out);
    [[nodiscard]] static bool parseValueVector(const void* data, size_t size, ValueVector& out);

    // Writes the map as an XML property list in key order, atomically (see FileUtils::writeStringToFile).
    // Floats and doubles are written as reals and so read back as doubles; null values are left out.
    // False and a log line on failure; the old file is then unchanged.
    [[nodiscard]] static bool writeValueMap(const ValueMap& map, const std::string& fullPath);
};

} // namespace engine
