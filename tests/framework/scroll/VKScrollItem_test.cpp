/*
 * Creates scroll items from three picture paths, one of which has no file, and checks the two
 * items that result. Each keeps the given position, and the gap is logged once.
 */
#include "framework/scroll/VKScrollItem.h"

#include "platform/render/TextureCache.h"
#include "platform/scene/Node.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Vec2;

namespace
{

const std::string kDot = std::string(VELLI_TEST_DATA) + "/framework/data/trackbar/dot.png";
const std::string kSelectedDot = std::string(VELLI_TEST_DATA) + "/framework/data/trackbar/dot_on.png";

TEST(VKScrollItem, ItemsFromPictureFilesSkipMissingOnes)
{
    engine::TestEngine engine;
    const std::vector<VKScrollItem*> items =
        VKScrollItem::create({kDot, "framework/data/trackbar/none.png", kSelectedDot}, 5, 6, 2.0f);
    ASSERT_EQ(items.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(items[i]->getLengthX(), 40.0f);
        EXPECT_FLOAT_EQ(items[i]->getLengthY(), 40.0f);
        EXPECT_EQ(items[i]->getContentNode()->getPosition(), Vec2(5, 6));
    }
    // The second result comes from the third path, so its tag is 2 and not its place in the
    // vector.
    EXPECT_EQ(items[1]->getContentNode()->getTag(), 2) << "tagged with the file's index";
    EXPECT_EQ(engine.countLogLines("VKScrollItem::create"), 1);
    // No parent took the items, so a frame is run to empty the autorelease pool before the texture
    // cache is cleared.
    engine.step();
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace
