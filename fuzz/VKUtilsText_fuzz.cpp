// The text helpers of the static services on texts and numbers cut from the input: file names and
// suffixes, replacing, splitting, prefix tests and the position and colour parsers.
#include "framework/services/VKUtils.h"

#include "fuzz/FuzzEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Caps a, b and c only; text takes whatever input is left and has no cap here.
const size_t kMaxPiece = 64;
// createFileList makes one name per count: keep the list short.
const int kMaxListCount = 16;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The provider cuts strings from the front of the input and integers from its back, so text is
    // what remains between them. Changing the order of these calls changes what an existing input
    // means.
    FuzzedDataProvider input(data, size);
    const std::string a = input.ConsumeRandomLengthString(kMaxPiece);
    const std::string b = input.ConsumeRandomLengthString(kMaxPiece);
    const std::string c = input.ConsumeRandomLengthString(kMaxPiece);
    // Any int, negative ones included. The list call reduces it modulo 17, which keeps the sign:
    // 35 gives 1, -20 gives -3, and the count stays within -16 to 16.
    const int n = input.ConsumeIntegral<int>();
    const int m = input.ConsumeIntegral<int>();
    const int digits = input.ConsumeIntegral<int>();
    const std::string text = input.ConsumeRemainingBytesAsString();

    (void)VKUtils::createFileName(a, n, digits, b.c_str());
    (void)VKUtils::createFileName(a, n, digits);
    (void)VKUtils::createFileNameSuffix(a, n, m, digits);
    (void)VKUtils::createFileList(a, n % (kMaxListCount + 1), m, digits);
    (void)VKUtils::getFileName(text);
    (void)VKUtils::getFilePath(text);
    (void)VKUtils::getFileNameNo(text);
    (void)VKUtils::removeFileSuffix(text, a);
    (void)VKUtils::addFileSuffix(text, a, b);
    (void)VKUtils::addFileSuffix(text, a, n);

    // The calls that edit in place need a mutable string, while text is const and stays the same
    // for the checks further down. The edits add up: each one works on what the one before left in
    // edited.
    std::string edited = text;
    (void)VKUtils::replace(edited, a, b);
    (void)VKUtils::replace(text, b, c);
    VKUtils::replaceAll(edited, b, c);
    (void)VKUtils::replaceAll(text, a, c);
    VKUtils::stringAddInt(edited, n, digits);
    (void)VKUtils::stringAddInt(text, m, digits);

    std::vector<std::string> pieces;
    VKUtils::split(text, a, pieces);
    (void)VKUtils::startWith(text, a);
    (void)VKUtils::startWith(text.c_str(), a.c_str());
    (void)VKUtils::endWith(text, b);
    (void)VKUtils::endWith(text.c_str(), b.c_str());
    (void)VKUtils::equals(text, a);
    (void)VKUtils::equals(text.c_str(), a.c_str());

    float x = 0.0f;
    float y = 0.0f;
    // text may contain NUL bytes. The C string form sees only what comes before the first one, the
    // string form sees everything: for "ab", a NUL and "cd" that is 2 characters against 5. Both
    // write to the same x and y, which start at zero so that they hold a defined value whatever
    // the parser does.
    VKUtils::parsePositionCString(text.c_str(), x, y);
    VKUtils::parsePositionString(text, x, y);
    (void)VKUtils::parseColorString(text);
    return 0;
}
