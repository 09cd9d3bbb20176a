/*
 * Turns base64 text into bytes and unpacks zlib or gzip bytes, so the result of the first step can
 * be fed to the second. Each function keeps its state in locals and returns its output whole or
 * not at all: after an error the bytes made so far are thrown away.
 */
#include "platform/text/EncodedData.h"

#include "platform/log/Log.h"

#include <zlib.h>

namespace engine
{

namespace
{

// Maps the base64 alphabet to 0..63; -1 marks a character outside it.
int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

std::vector<uint8_t> EncodedData::decodeBase64(const std::string& text)
{
    std::vector<uint8_t> out;
    // Four digits make three bytes. White space and padding only make the estimate too high.
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    int padding = 0;
    size_t digits = 0;
    for (char c : text)
    {
        if (isSpace(c))
            continue;
        if (c == '=')
        {
            // Padding counts as a digit for the length check below, and once it is seen another
            // digit is refused.
            ++padding;
            ++digits;
            continue;
        }
        const int digit = base64Digit(c);
        if (digit < 0 || padding > 0)
        {
            ENGINE_LOG("EncodedData::decodeBase64: bad character '%c'", c);
            return {};
        }
        ++digits;
        // Digits enter from the right and a byte leaves from the left once 8 bits are waiting. For
        // "TWFu", T=19 and W=22 give 12 bits with value 1238; shifted right by 4 that is 77, the
        // first byte, and 4 bits wait for the next digit.
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            out.push_back(static_cast<uint8_t>((bits >> bitCount) & 0xFF));
        }
    }
    // "TQ==" passes with four digits, "TQ=" fails with three. Padding may be left out altogether:
    // "TQ" also gives the one byte 77.
    if (padding > 2 || (padding > 0 && digits % 4 != 0))
    {
        ENGINE_LOG("EncodedData::decodeBase64: bad padding");
        return {};
    }
    return out;
}

std::vector<uint8_t> EncodedData::inflate(const std::vector<uint8_t>& packed)
{
    if (packed.empty())
    {
        ENGINE_LOG("EncodedData::inflate: no data");
        return {};
    }
    z_stream stream{};
    // 15 window bits plus 32: detect zlib or gzip from the header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
    {
        ENGINE_LOG("EncodedData::inflate: zlib init failed");
        return {};
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(64 * 1024);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK)
    {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const size_t produced = chunk.size() - stream.avail_out;
        // Compared with the room left, not with a sum. The size never passes the limit, so the
        // subtraction cannot wrap.
        if (produced > kMaxInflatedBytes - out.size())
        {
            inflateEnd(&stream);
            ENGINE_LOG("EncodedData::inflate: refused, unpacks to more than %zu bytes", kMaxInflatedBytes);
            return {};
        }
        out.insert(out.end(), chunk.data(), chunk.data() + produced);
        // Input is used up and the chunk still has room, so the stream was cut short. A full chunk
        // may mean more output is waiting, so the loop goes on.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
        {
            status = Z_DATA_ERROR;
            break;
        }
    }
    // Frees zlib's state for good and bad streams alike, before the status is judged.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
    {
        ENGINE_LOG("EncodedData::inflate: broken or truncated stream (%d)", status);
        return {};
    }
    return out;
}

} // namespace engine
