#include "framework/layout/VKLayerJsonValues.h"

#include <gtest/gtest.h>

#include <string>

// The layout reader and the preload scan both name a skeleton's atlas through this one function, so a
// skeleton the reader builds is the one the scan loaded.
TEST(VKLayerJsonValues, SkeletonAtlasReplacesOnlyAnEndingJson)
{
    struct Case
    {
        const char* json;
        const char* atlas;
    };
    const Case cases[] = {
        {"game/skeleton/bubble/bubble.json", "game/skeleton/bubble/bubble.atlas"},
        {"skins.json/hero.json", "skins.json/hero.atlas"},
        {"hero.json.json", "hero.json.atlas"},
        {".json", ".atlas"},
        {"hero.jsonx", ""},
        {"hero.json/", ""},
        {"hero", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(VKLayerJsonValues::skeletonAtlasFile(c.json), c.atlas);
    }
}
