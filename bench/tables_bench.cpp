#include "game/core/ConfigLanguageSetting.h"
#include "game/core/MessageTemplate.h"
#include "game/core/SoundTemplate.h"
#include "game/core/XmlTable.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int kLookups = 10000;

// The game's language, so the messages come from the file it reads.
constexpr int kChinese = 1;

std::vector<std::string> keysOf(const std::string& path)
{
    XmlTable table;
    table.parse(path);
    std::vector<std::string> keys;
    for (const auto& entry : table.queryAttributes())
        keys.push_back(entry.first);
    return keys;
}

void forgetTables()
{
    SoundTemplate::reset();
    MessageTemplate::reset();
    ConfigLanguageSetting::release();
}

// The sample sound and message tables read and built from their files, as the first lookup after
// start-up or after a change of language does.
void BM_LoadSoundAndMessageTables(benchmark::State& state)
{
    engine::TestEngine engine;
    ConfigLanguageSetting::instance()->setCurLanguage(kChinese);
    for (auto _ : state)
    {
        SoundTemplate::reset();
        MessageTemplate::reset();
        SoundTemplate::InitData();
        MessageTemplate::InitData();
    }
    benchmark::DoNotOptimize(SoundTemplate::Tem("Common:button"));
    forgetTables();
}

// 10,000 lookups of keys the tables hold, taking turns between the two loaded tables; each lookup also
// checks the language, as every lookup of the game does.
void BM_TenThousandLookups(benchmark::State& state)
{
    engine::TestEngine engine;
    ConfigLanguageSetting::instance()->setCurLanguage(kChinese);
    const std::vector<std::string> sounds = keysOf("configXml/SoundTemplate.xml");
    const std::vector<std::string> messages = keysOf("configXml/MessageTemplate_Chinese.xml");
    if (sounds.empty() || messages.empty())
    {
        state.SkipWithError("sample tables missing");
        forgetTables();
        return;
    }
    SoundTemplate::InitData();
    MessageTemplate::InitData();
    int found = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kLookups; i += 2)
        {
            found += SoundTemplate::Tem(sounds[static_cast<size_t>(i) % sounds.size()]) != nullptr ? 1 : 0;
            found += MessageTemplate::Tem(messages[static_cast<size_t>(i) % messages.size()]) != nullptr ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.counters["soundRows"] = static_cast<double>(sounds.size());
    state.counters["messageRows"] = static_cast<double>(messages.size());
    forgetTables();
}

} // namespace

BENCHMARK(BM_LoadSoundAndMessageTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenThousandLookups)->Unit(benchmark::kMicrosecond);
