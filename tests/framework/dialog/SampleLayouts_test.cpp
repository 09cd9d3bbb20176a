// The sample layouts under assets/game/json (written by tools/assets/gen_layouts.py) load through the layout
// reader, and every named range of theirs runs.
#include "framework/layout/VKLayerJson.h"
#include "platform/json/JsonItem.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

TEST(SampleLayouts, EveryGameLayoutLoadsAndItsRangesRun)
{
    engine::TestEngine engine;
    const std::filesystem::path folder = std::filesystem::path(VELLI_ASSETS) / "game" / "json";
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".json")
            continue;
        // The folder is walked on disk, but the reader gets the name relative to the assets.
        const std::string file = "game/json/" + entry.path().filename().string();
        SCOPED_TRACE(file);
        ++layouts;
        VKLayerJson* layout = VKLayerJson::create(file.c_str());
        // Fatal, so the first layout that fails to load ends the whole test; the trace names it.
        ASSERT_NE(layout, nullptr);
        EXPECT_GT(layout->getSubNodeCount(), 0);
        const auto root = VKLayerJson::readJsonFromFile(file.c_str());
        ASSERT_NE(root, nullptr);
        // The data sits two levels down, and a missing outer level gives null here instead of a
        // crash.
        const engine::JsonItem* content = root->find("Content") ? root->find("Content")->find("Content") : nullptr;
        ASSERT_NE(content, nullptr);
        const engine::JsonItem* ranges = content->find("AnimationList");
        // A layout without an animation list is fine and skips the loop.
        for (int i = 0; ranges && i < ranges->getChildCount(); ++i)
        {
            const char* name = ranges->getChild(i)->getString("Name", "");
            SCOPED_TRACE(name);
            EXPECT_GT(layout->getAnimationDuration(name), 0.0f);
        }
    }
    // Keeps an empty folder from passing without a single check.
    EXPECT_GE(layouts, 1);
}

} // namespace
