#include "framework/layout/VKLayerJson.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/render/TextureCache.h"
#include "platform/testing/TestEngine.h"

#include <rapidjson/document.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace engine;

// The allocator keeps what a parse frees instead of handing the large blocks back to the system: otherwise
// the parse timed alone pays fresh page faults every iteration, while the parse inside parse-and-build
// reuses memory the build's teardown left behind, and the two figures for the same work disagree.
const bool kKeepsFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

constexpr int kPanels = 60;
constexpr int kItemsPerPanel = 50;
constexpr int kFramesPerTimeline = 5;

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

// One keyframe of a position timeline, as the editor writes it.
std::string positionFrame(int index)
{
    return "{\"FrameIndex\": " + std::to_string(index * 5) + ", \"Tween\": true, \"X\": " +
           std::to_string(index * 1.5f) + ", \"Y\": " + std::to_string(index * 0.75f) +
           ", \"EasingData\": {\"Type\": 0}}";
}

// The large layout with the editor's animation beside its object data: a position and an alpha timeline of
// kFramesPerTimeline frames for every item (about 3.4 MB in all).
std::string editorLayout()
{
    std::string layout = largeLayout();
    std::string timelines;
    for (int p = 0; p < kPanels; ++p)
    {
        for (int i = 0; i < kItemsPerPanel; ++i)
        {
            const std::string tag = std::to_string(p * 1000 + i);
            std::string frames;
            std::string alphas;
            for (int f = 0; f < kFramesPerTimeline; ++f)
            {
                frames += (f ? ", " : "") + positionFrame(f);
                alphas += std::string(f ? ", " : "") + "{\"FrameIndex\": " + std::to_string(f * 5) +
                          ", \"Tween\": true, \"Value\": " + std::to_string(255 - f * 10) + "}";
            }
            timelines += std::string(timelines.empty() ? "" : ",\n") + "{\"ActionTag\": " + tag +
                         ", \"Property\": \"Position\", \"Frames\": [" + frames + "]},\n{\"ActionTag\": " + tag +
                         ", \"Property\": \"Alpha\", \"Frames\": [" + alphas + "]}";
        }
    }
    // Inserted before the closing braces of the inner content, beside its object data.
    const std::string animation =
        ", \"Animation\": {\"Duration\": 60, \"Speed\": 1.0, \"Timelines\": [\n" + timelines + "]}";
    layout.insert(layout.size() - 2, animation);
    return layout;
}

// The layout in the engine's scratch folder; empty when it cannot be written.
std::string writeLayout(const TestEngine& engine, const std::string& name, const std::string& text)
{
    const std::string path = engine.scratchFolder() + name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out.good() ? path : std::string();
}

std::string writeLargeLayout(const TestEngine& engine)
{
    return writeLayout(engine, "large2x.json", largeLayout());
}

// Writes the layout and caches its picture, so building finds it; empty (and the benchmark skipped) on failure.
std::string prepareBuild(const TestEngine& engine, const std::string& name, const std::string& text,
                         benchmark::State& state)
{
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    const std::string path = writeLayout(engine, name, text);
    if (path.empty() || !TextureCache::getInstance()->addImage("framework/a.png"))
    {
        state.SkipWithError("can't write the layout or load its picture");
        return std::string();
    }
    return path;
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
    const std::string path = prepareBuild(engine, "large2x.json", largeLayout(), state);
    if (path.empty())
        return;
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
    state.counters["parse_ms"] = parseSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["build_over_parse"] = parseSeconds > 0.0 ? buildSeconds / parseSeconds : 0.0;
    state.counters["tree_over_parse"] = parseSeconds > 0.0 ? (buildSeconds - parseSeconds) / parseSeconds : 0.0;
}
BENCHMARK(BM_LargeLayoutParseAndBuild)->Unit(benchmark::kMillisecond);

// The same bytes three ways in every iteration, so the ratios hold on a busy machine: a RapidJSON DOM parse,
// the engine's reader, and a whole layout load from the file (read, parse, build). reader_vs_rapidjson and
// load_vs_rapidjson are throughputs relative to the DOM parse (1 = as fast). Argument 0 is the large
// generated layout, 1 the same with the editor's timelines beside it. Both parses free their trees inside
// their timing, as create() does; the built layer is freed outside it.
void BM_LayoutLoadVsRapidJson(benchmark::State& state)
{
    TestEngine engine;
    const std::string text = state.range(0) == 0 ? largeLayout() : editorLayout();
    const std::string path = prepareBuild(engine, "compare2x.json", text, state);
    if (path.empty())
        return;
    double domSeconds = 0.0;
    double readerSeconds = 0.0;
    double loadSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(document.HasParseError());
        }
        domSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(JsonItem::parse(text.data(), text.size()).get());
        readerSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        VKLayerJson* layer = VKLayerJson::create(path.c_str());
        benchmark::DoNotOptimize(layer);
        loadSeconds += secondsSince(start);
        AutoreleasePool::getInstance().drain();
        if (!layer)
            state.SkipWithError("the layout did not load");
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["dom_ms"] = domSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["reader_vs_rapidjson"] = readerSeconds > 0.0 ? domSeconds / readerSeconds : 0.0;
    state.counters["load_vs_rapidjson"] = loadSeconds > 0.0 ? domSeconds / loadSeconds : 0.0;
}
BENCHMARK(BM_LayoutLoadVsRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
