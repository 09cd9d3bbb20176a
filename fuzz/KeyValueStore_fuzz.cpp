// The settings store opening an arbitrary file (a broken one is kept aside and the store starts empty),
// typed reads of the keys the samples use, then a set and a write back of everything it loaded.
#include "platform/store/KeyValueStore.h"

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
    const std::string path = FuzzEngine::writeScratchFile("settings.plist", data, size);
    if (path.empty())
        return 0;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.useFile(path);
    for (const char* key : {"", "Answers", "code", "78", "80"})
    {
        (void)store.getBoolForKey(key);
        (void)store.getIntegerForKey(key);
        (void)store.getFloatForKey(key);
        (void)store.getDoubleForKey(key);
        (void)store.getStringForKey(key);
    }
    store.setStringForKey("fuzz", "value");
    store.flush();
    store.useMemory();
    return 0;
}
