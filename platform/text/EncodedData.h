#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

// Decoders for the packed data that map and particle files embed in their text: base64, then optionally
// zlib or gzip. Plain functions, safe on any thread.
class EncodedData
{
public:
    EncodedData() = delete;

    // White space inside the text is skipped (files wrap long runs). Empty and a log line when another
    // character appears or the padding is wrong.
    static std::vector<uint8_t> decodeBase64(const std::string& text);

    // No embedded map or picture comes near this; a few bytes of a packed stream can claim gigabytes.
    static constexpr size_t kMaxInflatedBytes = 64u * 1024u * 1024u;

    // Inflates a zlib or gzip stream, whichever the header says. Empty and a log line when the data is
    // broken or truncated, or when it unpacks to more than kMaxInflatedBytes.
    static std::vector<uint8_t> inflate(const std::vector<uint8_t>& packed);
};

} // namespace engine
