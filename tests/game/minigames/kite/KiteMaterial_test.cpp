/*
 * Checks how a kite keeps its shape, material, wings and tails, and how its picture is drawn. The
 * first tests stay with numbers and text: lists turned to comma text and back, and a kite saved to
 * the key-value store and read by another object. The last draws the picture on a headless view
 * and samples single texels, so it is skipped where no GL view can be made. A shape has to be set
 * before a material, because the material is cut to its outline.
 */
#include "game/minigames/kite/KiteMaterial.h"

#include "platform/base/Ref.h"
#include "platform/host/GLView.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Rgba = std::array<int, 4>;

engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

// The kite picture's texel at (x, y), y from the top.
Rgba texel(KiteMaterial* kite, int x, int y)
{
    engine::Image* image = kite->getRenderTexture()->createImage();
    // No colour byte is negative, so a failed capture fails the comparison instead of reading
    // through a null image.
    if (!image)
        return {-1, -1, -1, -1};
    // Four bytes a pixel, rows from the top: (150, 180) in a picture 300 wide starts at byte (180
    // * 300 + 150) * 4 = 216600. The point is not range-checked, so callers must stay inside the
    // picture.
    const uint8_t* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class KiteMaterialTest : public ::testing::Test
{
protected:
    engine::TestEngine m_engine;
};

TEST_F(KiteMaterialTest, ListTextReadsLeadingDigitsAndDropsEmptyPieces)
{
    struct Case
    {
        const char* label;
        const char* text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"trailing comma", "5,0,1,", {5, 0, 1}},
        {"no trailing comma", "5,0,1", {5, 0, 1}},
        {"run of commas", "5,,1,", {5, 1}},
        {"no digits", "x,3,", {0, 3}},
        {"digits then text", "12ab,", {12}},
        {"too many digits", "123456789012345678901234567890,", {INT_MAX}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The 9 already in the list must survive, which shows that the text is appended and does
        // not replace the contents.
        std::vector<int> kinds = {9};
        KiteMaterial::appendTextToList(c.text, kinds);
        std::vector<int> expected = {9};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(kinds, expected);
    }
    // A comma follows the last number too; reading it back adds nothing, because the empty piece
    // after it is dropped.
    EXPECT_EQ(KiteMaterial::listToText({5, 0, 1}), "5,0,1,");
    EXPECT_EQ(KiteMaterial::listToText({}), "");
}

TEST_F(KiteMaterialTest, SavedKiteReadsBackAndAbsentKeysReadAsNone)
{
    KiteMaterial* fresh = KiteMaterial::create();
    fresh->loadKite();
    EXPECT_EQ(fresh->getShape(), 0);
    EXPECT_EQ(fresh->getMaterial(), 0);
    EXPECT_TRUE(fresh->getWingListNo().empty());
    EXPECT_TRUE(fresh->getTailListNo().empty());

    KiteMaterial* kite = KiteMaterial::create();
    kite->setShape(2);
    kite->setMaterial(3);
    kite->setWing({5, 0, 1});
    kite->saveKite();
    EXPECT_EQ(store().getIntegerForKey("P001_kiteNo"), 2);
    EXPECT_EQ(store().getIntegerForKey("P001_materialNo"), 3);
    EXPECT_EQ(store().getStringForKey("P001_wingNo", "absent"), "5,0,1,");
    EXPECT_EQ(store().getStringForKey("P001_tailNo", "absent"), "");

    // A second object, so the values can come only through the store and not from the members of
    // the one that saved them.
    KiteMaterial* read = KiteMaterial::create();
    read->loadKite();
    EXPECT_EQ(read->getShape(), 2);
    EXPECT_EQ(read->getMaterial(), 3);
    EXPECT_EQ(read->getWingListNo(), (std::vector<int>{5, 0, 1}));
    EXPECT_TRUE(read->getTailListNo().empty());
}

TEST_F(KiteMaterialTest, ShapeIsSetOnceAndAMissingMaterialLeavesTheNumbersOnly)
{
    KiteMaterial* kite = KiteMaterial::create();
    EXPECT_EQ(kite->getMaterial(), KiteMaterial::kNoMaterial);
    kite->setShape(1);
    // The first shape stays; the later 4 is ignored.
    kite->setShape(4);
    EXPECT_EQ(kite->getShape(), 1);
    kite->setMaterial(77);
    EXPECT_EQ(kite->getMaterial(), 77);
    EXPECT_TRUE(m_engine.countLogLines("cannot load game/p001_makekite/figure/image/figure77.png") > 0);
}

TEST_F(KiteMaterialTest, MaterialIsCutToTheShapeOutline)
{
    std::unique_ptr<engine::GLView> view = engine::GLView::createHeadless(engine::Size(1363, 768));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    KiteMaterial* kite = KiteMaterial::create();
    kite->retain();
    kite->setShape(1);
    ASSERT_NE(kite->getRenderTexture(), nullptr);
    EXPECT_EQ(kite->getRenderTexture()->getPixelsWide(), 300);
    EXPECT_EQ(kite->getRenderTexture()->getPixelsHigh(), 360);
    // The plain shape, clear outside the diamond.
    EXPECT_EQ(texel(kite, 150, 180), (Rgba{230, 80, 70, 255}));
    EXPECT_EQ(texel(kite, 2, 2), (Rgba{0, 0, 0, 0}));

    // Two materials in a row: the second must replace the first, not blend with it.
    kite->setMaterial(3);
    kite->setMaterial(5);
    EXPECT_EQ(kite->getMaterial(), 5);
    // Material 5's two tones, never the shape's colour; corners stay clear.
    const Rgba dark{70, 210, 220, 255};
    const Rgba light{120, 255, 255, 255};
    // The centre, then points just inside the top, right and bottom tips of the 300 by 360
    // diamond. At (150, 3) the distance from the centre is 177 of 180, still inside; at (2, 2) the
    // shares 148/150 and 178/180 add up to nearly 2, well outside.
    for (const auto& point : {std::array<int, 2>{150, 180}, std::array<int, 2>{150, 3}, std::array<int, 2>{296, 180},
             std::array<int, 2>{150, 357}})
    {
        SCOPED_TRACE(std::to_string(point[0]) + "," + std::to_string(point[1]));
        const Rgba got = texel(kite, point[0], point[1]);
        EXPECT_TRUE(got == dark || got == light);
    }
    EXPECT_EQ(texel(kite, 2, 2), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(texel(kite, 297, 357), (Rgba{0, 0, 0, 0}));
    kite->release();
}

} // namespace
