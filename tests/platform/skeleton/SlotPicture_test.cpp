/*
 * Checks how a single picture is wrapped as a one-region attachment that takes a reference
 * attachment's place in a slot, and how an attachment is traced back to its pixel rectangle on an
 * atlas page. A picture's texture is looked up by name among the named textures and otherwise
 * asked of the loader, so the tests set up a fake loader before they load anything. The reference
 * supplies position and size, the texture its own dimensions. Rectangles are compared in whole
 * page pixels, also for rotated regions and extreme sizes.
 */
#include "platform/skeleton/SlotPicture.h"

#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace engine;
using skeleton_test::FakeTexture;
using skeleton_test::FakeTextureLoader;

namespace
{

// Has to be the same in addNamedTexture and create; a name that is not registered goes to the
// texture loader instead.
const char* const kKey = "_slotTextureKey_";

// The pixel rectangle of region "r" of an atlas text.
::testing::AssertionResult pixelRectOfRegion(const std::string& atlasText, AttachmentPixelRect& rect)
{
    // The atlas, loader and region end with this call, so callers read only the numbers left in
    // rect. The returned message tells a text that gave no atlas from a region without a
    // rectangle.
    auto atlas = Atlas::createFromText(atlasText, "");
    if (!atlas)
        return ::testing::AssertionFailure() << "no atlas";
    AttachmentLoader loader(*atlas);
    auto region = loader.newRegionAttachment("r", "r");
    if (!region || !SlotPicture::findPixelRect(region.get(), rect))
        return ::testing::AssertionFailure() << "no pixel rectangle for region r";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(SlotPicture, AtlasTextIsTheOneRegionForm)
{
    EXPECT_EQ(SlotPicture::atlasText("pic.png", "RGBA8888", 32, 16, false),
              "\npic.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nvkattachment\n  rotate: false\n"
              "  xy: 0, 0\n  size: 32.000000, 16.000000\n  orig: 32.000000, 16.000000\n  offset: 0, 0\n"
              "  index: -1\n");
    // Flipping changes the sign of the original height and puts the same negative value in the y
    // offset, while the size stays positive.
    EXPECT_EQ(SlotPicture::atlasText("pic.png", "RGBA8888", 32, 16, true),
              "\npic.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nvkattachment\n  rotate: false\n"
              "  xy: 0, 0\n  size: 32.000000, 16.000000\n  orig: 32.000000, -16.000000\n  offset: 0, -16.000000\n"
              "  index: -1\n");
}

TEST(SlotPicture, TakesThePlacementOfTheReferenceAndCanFlip)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data);
    Skeleton skeleton(*loaded.data);
    Slot& arm = *skeleton.findSlot("arm");
    const Attachment* reference = arm.getAttachment();
    // The test keeps the reference that comes with new until the release at the end, so the count
    // can still be read after the pictures are gone.
    FakeTexture* picture = new FakeTexture();
    AtlasTextures::addNamedTexture(kKey, {picture, 32, 16, true});
    // Taken after the texture is registered, so the comparison below covers just what the pictures
    // themselves retain and release.
    const int countBefore = picture->getReferenceCount();
    {
        struct Case
        {
            const char* label;
            bool flipY;
            float firstY;
        };
        // The arm bone is turned 90 degrees, so the picture's bottom edge lies at x 28, its top at x 12.
        const Case cases[] = {{"upright", false, 28.0f}, {"flipped", true, 12.0f}};
        // The box reaches 8 to either side of the bone at (20, 10). Because of the 90 degree turn,
        // local y shows up as world x: the bottom, -8, lies at 20 + 8 = 28 and the top, 8, at 20 -
        // 8 = 12.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.label);
            auto slotPicture = SlotPicture::create(kKey, "RGBA8888", c.flipY, reference);
            ASSERT_TRUE(slotPicture);
            const RegionAttachment& attachment = slotPicture->getAttachment();
            EXPECT_EQ(attachment.getName(), "vkattachment");
            EXPECT_EQ(attachment.getRegion()->page->texture.texture, picture);
            // Placement comes from the reference, not from the 32 x 16 picture, which is stretched
            // to 16 x 16.
            EXPECT_FLOAT_EQ(attachment.getX(), 8.0f);
            EXPECT_FLOAT_EQ(attachment.getWidth(), 16.0f);
            EXPECT_FLOAT_EQ(attachment.getHeight(), 16.0f);
            arm.setAttachment(&attachment);
            std::vector<float> vertices;
            ASSERT_TRUE(skeleton.computeAttachmentVertices(arm, vertices));
            // The whole picture fills the reference's 16 x 16 box (untrimmed), bottom-left corner first.
            EXPECT_NEAR(vertices[0], c.firstY, 1e-4);
            EXPECT_NEAR(vertices[1], 10.0f, 1e-4);
            // The slot holds a plain pointer to the picture's attachment, so the reference goes
            // back in before slotPicture is destroyed at the end of this pass.
            arm.setAttachment(reference);
        }
    }
    // Every picture disposed its atlas, which let go of the texture.
    EXPECT_EQ(picture->getReferenceCount(), countBefore);
    // Without a reference there is no placement to take, so no picture is made. The unregistered
    // name after it does succeed, with the texture the fake loader answers.
    EXPECT_EQ(SlotPicture::create(kKey, "RGBA8888", false, nullptr), nullptr);
    EXPECT_EQ(SlotPicture::create("missing.png", "RGBA8888", false, reference)->getAttachment().getRegion()->page->texture.texture,
              textures.texture());
    picture->release();
}

TEST(SlotPicture, NoTextureNoPicture)
{
    // The loader has to exist while the fixture loads and is taken away afterwards, leaving create
    // with neither a named texture nor a loader to ask. The object itself lives on, as the atlas
    // uses its texture.
    auto loadedTextures = std::make_unique<FakeTextureLoader>();
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data);
    const Attachment* body = loaded.data->getDefaultSkin()->getAttachment(0, "body");
    AtlasTextures::setLoader(nullptr);
    EXPECT_EQ(SlotPicture::create("missing.png", "RGBA8888", false, body), nullptr);
}

TEST(SlotPicture, PixelRectOfEachKind)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data);
    const SkeletonData& data = *loaded.data;
    struct Case
    {
        const char* label;
        const char* skin;
        const char* slot;
        const char* attachment;
        bool found;
        int x, y, width, height;
        bool isRotated;
    };
    // The rectangle is the area taken up on the page, so the rotated eye counts as 8 wide and 16
    // high. A bounding box has no picture and therefore no rectangle.
    const Case cases[] = {
        {"trimmed region", "default", "arm", "arm", true, 16, 0, 16, 8, false},
        {"rotated region", "back", "eye", "eye_open", true, 0, 32, 8, 16, true},
        {"mesh", "default", "tail", "tail", true, 32, 32, 16, 16, false},
        {"weighted mesh", "default", "wtail", "wtail", true, 32, 32, 16, 16, false},
        {"linked mesh", "default", "ltail", "ltail", true, 16, 16, 16, 16, false},
        {"bounding box", "default", "click", "clickBox", false, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Attachment* attachment = data.findSkin(c.skin)->getAttachment(data.findSlotIndex(c.slot), c.attachment);
        ASSERT_TRUE(attachment);
        AttachmentPixelRect rect;
        ASSERT_EQ(SlotPicture::findPixelRect(attachment, rect), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(rect.texture.texture, textures.texture());
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        EXPECT_EQ(rect.isRotated, c.isRotated);
        // The fake texture is 64 wide, so the left edge in texture coordinates is x / 64: 16 gives
        // 0.25 and 32 gives 0.5.
        EXPECT_FLOAT_EQ(rect.u, c.x / 64.0f);
    }
    AttachmentPixelRect rect;
    EXPECT_FALSE(SlotPicture::findPixelRect(nullptr, rect));
}

TEST(SlotPicture, PixelRectOfAHugeRegionHoldsAtIntsEnds)
{
    FakeTextureLoader textures;
    AttachmentPixelRect rect;
    // Sizes are floats in the atlas but ints in the rectangle. Converting 1e31 directly is
    // undefined in C++, so the value has to be held at the nearest int first, for the negative
    // height as well.
    ASSERT_TRUE(pixelRectOfRegion("p.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 1e31, -1e31\n", rect));
    EXPECT_EQ(rect.width, INT_MAX);
    EXPECT_EQ(rect.height, INT_MIN);
}

TEST(SlotPicture, PixelRectCornerIsTheAtlasPixelCorner)
{
    // Page width x (x / width) does not come back to x in float for every page size: a 22 px page with a
    // region at 13 gives 12.999999, which would move the write one column onto the neighbour.
    FakeTextureLoader textures;
    struct Case
    {
        const char* label;
        int pageWidth, pageHeight;
        int x, y;
        bool isRotated;
        int width, height, pictureWidth, pictureHeight;
    };
    // The width and height are those on the page, the picture sizes those of the upright picture.
    // They differ only in the rotated case, where a 4 x 2 picture takes up 2 x 4 pixels. Column 21
    // of 22 checks that the last one does not slip to 20 or 22.
    const Case cases[] = {
        {"x 13 on a 22 px page", 22, 8, 13, 0, false, 4, 2, 4, 2},
        {"y 13 on a 22 px high page", 8, 22, 0, 13, false, 4, 2, 4, 2},
        {"last column of a 22 px page", 22, 8, 21, 0, false, 1, 2, 1, 2},
        {"power-of-two page", 64, 64, 16, 32, false, 4, 2, 4, 2},
        {"rotated, packed turned", 22, 22, 13, 13, true, 2, 4, 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The size line takes the upright picture size even when rotate is true, so findPixelRect
        // has to swap the sides for the page, and pictureWidth and pictureHeight swap them back.
        const std::string text = "p.png\nsize: " + std::to_string(c.pageWidth) + ", " + std::to_string(c.pageHeight) +
                                 "\nr\n  rotate: " + (c.isRotated ? "true" : "false") + "\n  xy: " +
                                 std::to_string(c.x) + ", " + std::to_string(c.y) + "\n  size: " +
                                 std::to_string(c.pictureWidth) + ", " + std::to_string(c.pictureHeight) + "\n";
        AttachmentPixelRect rect;
        ASSERT_TRUE(pixelRectOfRegion(text, rect));
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        EXPECT_EQ(rect.pictureWidth(), c.pictureWidth);
        EXPECT_EQ(rect.pictureHeight(), c.pictureHeight);
    }
}

TEST(SlotPicture, AtlasTextAndItsReadingIgnoreADecimalCommaLocale)
{
    // Set before anything is written or loaded, so the fixture is parsed under it too.
    // Locale-aware formatting would write 32,500000, where the comma separates two values in an
    // atlas, and locale-aware parsing would stop at the point and read 32.
    skeleton_test::DecimalCommaLocale locale;
    if (!locale.isSet())
        VELLI_SKIP_WITHOUT_DECIMAL_COMMA_LOCALE();
    // A width of 32.5 is used so that a digit other than zero follows the decimal point.
    EXPECT_EQ(SlotPicture::atlasText("pic.png", "RGBA8888", 32.5f, 16, true),
              "\npic.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nvkattachment\n  rotate: false\n"
              "  xy: 0, 0\n  size: 32.500000, 16.000000\n  orig: 32.500000, -16.000000\n  offset: 0, -16.000000\n"
              "  index: -1\n");

    FakeTextureLoader textures;
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data);
    const Attachment* body = loaded.data->getDefaultSkin()->getAttachment(0, "body");
    FakeTexture* picture = new FakeTexture();
    AtlasTextures::addNamedTexture(kKey, {picture, 32, 16, true});
    auto slotPicture = SlotPicture::create(kKey, "RGBA8888", true, body);
    // The name is needed only during create; the finished picture keeps its texture through its
    // own atlas.
    AtlasTextures::removeNamedTexture(kKey);
    ASSERT_TRUE(slotPicture);
    const AtlasRegion* region = slotPicture->getAttachment().getRegion();
    ASSERT_TRUE(region);
    EXPECT_FLOAT_EQ(region->width, 32.0f);
    EXPECT_FLOAT_EQ(region->height, 16.0f);
    // Both negative values must survive being written and read back, since they are what turns the
    // picture over.
    EXPECT_FLOAT_EQ(region->originalHeight, -16.0f);
    EXPECT_FLOAT_EQ(region->offsetY, -16.0f);
    // The picture goes first, so its atlas lets go of the texture while the test still holds a
    // reference. The region pointer must not be used after this.
    slotPicture.reset();
    picture->release();
}
