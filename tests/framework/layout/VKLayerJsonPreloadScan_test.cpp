/*
 * Runs the preload scan on layout fixtures and compares what it reports: picture paths, skeleton
 * files paired with their atlases, and nested layout names. A table covers both layout formats as
 * well as missing, malformed and empty files. Every case starts from a fresh result, and its
 * containers are compared whole, so an extra entry fails just as a lost one does. A second test
 * looks at the log after a malformed file.
 */
#include "framework/layout/VKLayerJsonPreloadScan.h"

#include "framework/layout/VKLayerJsonPreload.h"
#include "platform/files/FileUtils.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace engine;

namespace
{

using Images = std::set<std::string>;
using Skeletons = std::map<std::string, std::string>;

const Images kHeroPages = {"spine/hero.png", "spine/hero2.png"};
const Skeletons kHero = {{"spine/hero.json", "spine/hero.atlas"}};

// Takes the set by value, so the caller's set stays as it was. A layout that names the hero
// skeleton needs both of its atlas pages too: the five pictures of widgets1x become seven.
Images withHeroPages(Images images)
{
    images.insert(kHeroPages.begin(), kHeroPages.end());
    return images;
}

class VKLayerJsonPreloadScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The case table uses names relative to this folder, so the path must be set before a
        // scan.
        FileUtils::getInstance().setSearchPaths({std::string(VELLI_TEST_DATA) + "/framework/data/preload/"});
    }

    TestEngine m_engine;
};

TEST_F(VKLayerJsonPreloadScanTest, FindsWhatEachLayoutNeeds)
{
    struct Case
    {
        const char* label;
        const char* file;
        Images images;
        Skeletons skeletons;
        std::set<std::string> nested;
    };
    // Left out of scene2x: pictures that do not exist, the "LayoutOnly" sprite with its children, the
    // "EditorOnly" skeleton, a particle file, a texture path outside a "FileData" timeline, an empty frame.
    const Images widgets1x = withHeroPages({"pics/a.png", "pics/b.png", "pics/c.png", "pics/d.png", "font/digits.png"});
    const Case cases[] = {
        {"2.x, every kind that names pictures", "scene2x.json",
         withHeroPages({"pics/a.png", "pics/b.png", "pics/c.png", "pics/d.png", "pics/frame.png", "font/digits.png"}),
         kHero,
         {"nested_a.json", "nested_b.json"}},
        {"2.x, nothing named", "empty2x.json", {}, {}, {}},
        {"2.x, names itself", "self_nest.json", {"pics/a.png"}, {}, {"self_nest.json"}},
        {"1.x without sheets: widget pictures", "scene1x.json", widgets1x, kHero, {}},
        {"1.x, 3 sheets against 2 pictures: no sheets", "mismatch1x.json", widgets1x, kHero, {}},
        {"1.x with sheets: sheet pictures beside the layout and skeletons", "ui1x/sheet1x.json",
         withHeroPages({"ui1x/sheet.png"}), kHero, {}},
        {"missing", "nowhere.json", {}, {}, {}},
        {"not JSON", "broken.json", {}, {}, {}},
        {"empty file", "empty_file.json", {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        PreloadJsonResourceInfo result;
        VKLayerJsonPreloadScan::scanLayoutFile(c.file, result);
        EXPECT_EQ(result.images, c.images);
        EXPECT_EQ(result.skeletons, c.skeletons);
        EXPECT_EQ(result.nestedLayouts, c.nested);
    }
}

TEST_F(VKLayerJsonPreloadScanTest, BrokenLayoutIsLogged)
{
    PreloadJsonResourceInfo result;
    VKLayerJsonPreloadScan::scanLayoutFile("broken.json", result);
    // An exact count, so reporting the same failure twice would fail as well.
    EXPECT_EQ(m_engine.countLogLines("parseJson: broken.json"), 1);
}

} // namespace
