#include "framework/layout/VKLayerJson.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/render/TextureCache.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace engine;

constexpr int kPanels = 60;
constexpr int kItemsPerPanel = 50;

std::string vec2(const char* key, const char* x, const char* y, float a, float b)
{
    return std::string("\"") + key + "\": {\"" + x + "\": " + std::to_string(a) + ", \"" + y +
           "\": " + std::to_string(b) + "}";
}

// One item of a panel: a sprite, a layer holding a sprite, or a plain node, with the usual editor fields.
std::string item(int panel, int index)
{
    const std::string name = "\"Name\": \"n" + std::to_string(panel) + "_" + std::to_string(index) + "\"";
    const std::string common = ", " + vec2("Position", "X", "Y", index * 7.5f, panel * 3.25f) + ", " +
                               vec2("Scale", "ScaleX", "ScaleY", 1.0f, 1.0f) + ", " +
                               vec2("AnchorPoint", "ScaleX", "ScaleY", 0.5f, 0.5f) +
                               ", \"CColor\": {\"R\": 255, \"G\": 240, \"B\": 230}, \"Alpha\": 255, \"ActionTag\": " +
                               std::to_string(panel * 1000 + index) + ", \"Tag\": " + std::to_string(index);
    const std::string picture = "\"FileData\": {\"Type\": \"Normal\", \"Path\": \"framework/a.png\", \"Plist\": \"\"}";
    switch (index % 3)
    {
    case 0:
        return "{\"ctype\": \"SpriteObjectData\", " + name + ", " + picture + common + "}";
    case 1:
        return "{\"ctype\": \"LayerObjectData\", " + name + ", " + vec2("Size", "X", "Y", 40, 30) + common +
               ", \"Children\": [{\"ctype\": \"SpriteObjectData\", \"Name\": \"inner\", " + picture + "}]}";
    default:
        return "{\"ctype\": \"SingleNodeObjectData\", " + name + common + "}";
    }
}

// A 2.x export of kPanels panels of kItemsPerPanel items each, a third of them layers holding a sprite:
// 4,080 nodes below the root.
std::string largeLayout()
{
    std::string panels;
    for (int p = 0; p < kPanels; ++p)
    {
        std::string items;
        for (int i = 0; i < kItemsPerPanel; ++i)
            items += (i ? ",\n" : "") + item(p, i);
        panels += std::string(p ? ",\n" : "") + "{\"ctype\": \"PanelObjectData\", \"Name\": \"panel" + std::to_string(p) +
                  "\", " + vec2("Size", "X", "Y", 400, 300) + ", " + vec2("Position", "X", "Y", 0, p * 10.0f) +
                  ", \"Children\": [\n" + items + "]}";
    }
    return "{\"ID\": \"bench\", \"Version\": \"2.3.2.3\", \"Type\": \"Layer\", \"Name\": \"large\", \"Content\": "
           "{\"Content\": {\"ObjectData\": {\"ctype\": \"LayerObjectData\", \"Name\": \"root\", " +
           vec2("Size", "X", "Y", 1363, 768) + ", \"Children\": [\n" + panels + "]}}}}";
}

// The generated layout in the engine's scratch folder; empty when it cannot be written.
std::string writeLargeLayout(const TestEngine& engine)
{
    const std::string path = engine.scratchFolder() + "large2x.json";
    std::ofstream out(path, std::ios::binary);
    out << largeLayout();
    return out.good() ? path : std::string();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reading and parsing the file into the engine's JSON tree (and freeing it), without building anything.
void BM_LargeLayoutParse(benchmark::State& state)
{
    TestEngine engine;
    const std::string path = writeLargeLayout(engine);
    if (path.empty())
    {
        state.SkipWithError("can't write the layout");
        return;
    }
    for (auto _ : state)
    {
        std::unique_ptr<JsonItem> root = VKLayerJson::readJsonFromFile(path.c_str());
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_LargeLayoutParse)->Unit(benchmark::kMillisecond);

// Reading, parsing and building the node tree (VKLayerJson::create); the layer is freed outside the timing.
// The picture is decoded once, before the timing; afterwards every sprite finds it in the texture cache.
// build_over_parse divides this time by the parse alone, measured in the same iterations outside the timing;
// tree_over_parse is the same for the building alone (this time less the parse).
void BM_LargeLayoutParseAndBuild(benchmark::State& state)
{
    TestEngine engine;
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    const std::string path = writeLargeLayout(engine);
    if (path.empty() || !TextureCache::getInstance()->addImage("framework/a.png"))
    {
        state.SkipWithError("can't write the layout or load its picture");
        return;
    }
    double parseSeconds = 0.0;
    double buildSeconds = 0.0;
    int nodes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto parseStart = std::chrono::steady_clock::now();
        std::unique_ptr<JsonItem> parsed = VKLayerJson::readJsonFromFile(path.c_str());
        benchmark::DoNotOptimize(parsed.get());
        // Freed inside the measurement, as create() frees its parsed tree.
        parsed.reset();
        parseSeconds += secondsSince(parseStart);
        state.ResumeTiming();

        const auto buildStart = std::chrono::steady_clock::now();
        VKLayerJson* layer = VKLayerJson::create(path.c_str());
        buildSeconds += secondsSince(buildStart);

        state.PauseTiming();
        nodes = layer ? layer->getSubNodeCount() : 0;
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    if (nodes == 0)
        state.SkipWithError("the layout built nothing");
    state.counters["nodes"] = nodes;
    state.counters["build_over_parse"] = parseSeconds > 0.0 ? buildSeconds / parseSeconds : 0.0;
    state.counters["tree_over_parse"] = parseSeconds > 0.0 ? (buildSeconds - parseSeconds) / parseSeconds : 0.0;
}
BENCHMARK(BM_LargeLayoutParseAndBuild)->Unit(benchmark::kMillisecond);

} // namespace
