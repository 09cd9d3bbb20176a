#include "platform/store/KeyValueStore.h"

#include "platform/testing/TestFiles.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// One frame that changed a setting: a set plus the end-of-frame write, in a store holding range(0) keys.
void storeSetAndFlushIfDirty(benchmark::State& state)
{
    engine::test::TemporaryFolder folder;
    if (folder.path().empty())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.useFile(folder.path() + "settings.plist");
    for (int64_t key = 0; key < state.range(0); ++key)
        store.setStringForKey("key" + std::to_string(key), "value" + std::to_string(key));

    int level = 0;
    for (auto _ : state)
    {
        store.setIntegerForKey("level", ++level);
        store.flushIfDirty();
    }
    store.useMemory();
}

} // namespace

// Real time: the write waits on fsync, which CPU time does not see.
BENCHMARK(storeSetAndFlushIfDirty)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);
