#pragma once

#include <string>

namespace engine
{

// UTF-8 text to code points. Safe on any thread.
class Utf8
{
public:
    Utf8() = delete;

    // A byte that starts no valid sequence (or a truncated, overlong or surrogate one) becomes U+FFFD,
    // so broken text still lays out; no log line, labels get such text from data.
    static std::u32string decode(const std::string& text);
};

} // namespace engine
