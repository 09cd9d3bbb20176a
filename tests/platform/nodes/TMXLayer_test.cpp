/*
 * Checks two rules of TMXLayer: create answers null when the size is zero or the cell count
 * differs from width x height, and a tile lookup outside the grid reads as the empty gid 0.
 */
#include "platform/nodes/TMXLayer.h"

#include "platform/nodes/TMXMapInfo.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine
{
namespace
{

TEST(TMXLayer, CellsThatDoNotFillTheSizeAreRefused)
{
    TestEngine engine;
    // 3 x 2 needs 6 cells. The last case has the 0 cells its size asks for, so there it is the
    // zero width itself that is refused.
    const struct
    {
        const char* label;
        int width;
        int height;
        size_t cells;
    } cases[] = {
        {"one cell short", 3, 2, 5},
        {"one cell over", 3, 2, 7},
        {"zero width", 0, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TMXLayerInfo info;
        info.name = c.label;
        info.width = c.width;
        info.height = c.height;
        info.gids.assign(c.cells, 1);
        EXPECT_EQ(TMXLayer::create(info, Size(1, 1)), nullptr);
    }
}

TEST(TMXLayer, CoordinatesOutsideOrNotFiniteReadEmpty)
{
    TestEngine engine;
    TMXLayerInfo info;
    info.name = "l";
    info.width = 3;
    info.height = 2;
    info.gids = {1, 2, 3, 4, 5, 6};
    TMXLayer* layer = TMXLayer::create(info, Size(1, 1));
    ASSERT_NE(layer, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    // Cells run row by row and fractions are cut towards 0: (2.9, 1.9) is cell 1 x 3 + 2 = 5, gid
    // 6. 3e9 is beyond int and NaN compares false with everything, so the range has to be checked
    // before converting to int, in a form that NaN fails.
    const struct
    {
        const char* label;
        Vec2 at;
        uint32_t expected;
    } cases[] = {
        {"last cell", Vec2(2.9f, 1.9f), 6},
        {"fraction below 0 is dropped", Vec2(-0.5f, 0.0f), 1},
        {"past the right", Vec2(3.0f, 0.0f), 0},
        {"past the bottom", Vec2(0.0f, 2.0f), 0},
        {"below 0", Vec2(-1.0f, 0.0f), 0},
        {"beyond int", Vec2(3e9f, 0.0f), 0},
        {"infinite", Vec2(inf, 0.0f), 0},
        {"not a number", Vec2(std::nanf(""), 0.0f), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(layer->getTileGIDAt(c.at), c.expected);
    }
}

} // namespace
} // namespace engine
