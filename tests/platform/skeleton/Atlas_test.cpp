/*
 * Feeds atlas texts to Atlas::createFromText and checks the pages and regions that come out:
 * names, texture coordinates, turns, texture parameters and the textures attached to pages. A test
 * that declares a FakeTextureLoader gets its page textures from that object, which also records
 * the paths it was asked for; a test without one works on the numbers alone. Bad input is judged
 * by two things together, the default left in the field and the line caught by a LogCapture, which
 * has to exist before the text is read. Named textures live in a table outside the atlas, so the
 * test that adds one also takes it out again.
 */
#include "platform/skeleton/Atlas.h"

#include "platform/skeleton/SlotPicture.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using engine::Atlas;
using engine::AtlasRegion;
using skeleton_test::FakeTexture;
using skeleton_test::FakeTextureLoader;

namespace
{

// The two pages differ on purpose: the first has a full header, the second just a size. Region a
// is upright with its own original size and offset, b is turned and carries split and pad but no
// orig line, and c follows the empty line that ends the first page. The expected numbers in
// several tests are worked out from these values, so a change here has to be carried over to them.
const char* const kTwoPages = "one.png\n"
                              "size: 64,32\n"
                              "format: RGBA8888\n"
                              "filter: Linear,Nearest\n"
                              "repeat: none\n"
                              "a\n"
                              "  rotate: false\n"
                              "  xy: 16, 8\n"
                              "  size: 16, 8\n"
                              "  orig: 20, 12\n"
                              "  offset: 1, 2\n"
                              "  index: -1\n"
                              "b\n"
                              "  rotate: true\n"
                              "  xy: 0, 0\n"
                              "  size: 8, 16\n"
                              "  split: 1, 2, 3, 4\n"
                              "  pad: 5, 6, 7, 8\n"
                              "  index: 3\n"
                              "\n"
                              "two.png\n"
                              "size: 16,16\n"
                              "c\n"
                              "  xy: 0, 0\n"
                              "  size: 16, 16\n";

} // namespace

// The same text is read three times, plain, after "\n" and after "\r\n", and has to give the same
// result. An empty line also separates pages, so a leading one must not be taken for the end of a
// page or for a nameless one.
TEST(Atlas, ReadsPagesAndRegionsWithOrWithoutLeadingEmptyLine)
{
    FakeTextureLoader textures;
    const std::string texts[] = {kTwoPages, std::string("\n") + kTwoPages, std::string("\r\n") + kTwoPages};
    for (const std::string& text : texts)
    {
        // The three texts differ in length by one or two characters, so the size is enough to tell
        // which one failed.
        SCOPED_TRACE(static_cast<int>(text.size()));
        auto atlas = Atlas::createFromText(text, "folder/");
        ASSERT_TRUE(atlas);
        ASSERT_EQ(atlas->getPages().size(), 2u);
        EXPECT_EQ(atlas->getPages()[0]->name, "one.png");
        EXPECT_EQ(atlas->getPages()[0]->magFilter, "Nearest");
        EXPECT_EQ(atlas->getPages()[1]->name, "two.png");
        ASSERT_EQ(atlas->getRegions().size(), 3u);

        const AtlasRegion* a = atlas->findRegion("a");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->page, atlas->getPages()[0].get());
        // On the 64 x 32 page, a starts at 16/64 = 0.25 and 8/32 = 0.25 and ends at (16 + 16)/64 =
        // 0.5 and (8 + 8)/32 = 0.5.
        EXPECT_FLOAT_EQ(a->u, 0.25f);
        EXPECT_FLOAT_EQ(a->v, 0.25f);
        EXPECT_FLOAT_EQ(a->u2, 0.5f);
        EXPECT_FLOAT_EQ(a->v2, 0.5f);
        EXPECT_FLOAT_EQ(a->originalWidth, 20.0f);
        EXPECT_FLOAT_EQ(a->offsetY, 2.0f);

        const AtlasRegion* b = atlas->findRegion("b");
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isRotated);
        // Rotated: packed 16 wide, 8 high in the page.
        EXPECT_FLOAT_EQ(b->u2, 0.25f);
        // Here 8/32 = 0.25. Without swapping the sides, u2 would be 8/64 = 0.125 and v2 would be
        // 16/32 = 0.5.
        EXPECT_FLOAT_EQ(b->v2, 0.25f);
        // b has no orig line, so the original size falls back to the size line, unswapped: 8 wide,
        // although it takes up 16 in the page.
        EXPECT_FLOAT_EQ(b->originalWidth, 8.0f);
        EXPECT_TRUE(b->hasSplits);
        // The last split and the first pad are checked: together they show that four values are
        // read in order and that the two lines do not end up in each other's fields.
        EXPECT_EQ(b->splits[3], 4);
        EXPECT_EQ(b->pads[0], 5);
        EXPECT_EQ(b->index, 3);
        // A region belongs to the page whose header came last before it, so c has to point to the
        // second page.
        EXPECT_EQ(atlas->findRegion("c")->page, atlas->getPages()[1].get());
        EXPECT_EQ(atlas->findRegion("missing"), nullptr);
    }
    // The folder is put in front of the page name as it stands, with no separator added, which is
    // why it is passed with its slash.
    EXPECT_EQ(textures.paths().front(), "folder/one.png");
}

// The text comes from SlotPicture::atlasText instead of a literal, so this test also ties the two
// together: a change to the text written there must stay readable here.
TEST(Atlas, ReadsDecimalAndNegativeNumbers)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText(engine::SlotPicture::atlasText("pic.png", "RGBA8888", 32, 16, true), "");
    ASSERT_TRUE(atlas);
    const AtlasRegion* region = atlas->findRegion("vkattachment");
    ASSERT_TRUE(region);
    EXPECT_FLOAT_EQ(region->width, 32.0f);
    // A negative size or offset is a valid value and keeps its sign; it is neither refused nor
    // made positive.
    EXPECT_FLOAT_EQ(region->originalHeight, -16.0f);
    EXPECT_FLOAT_EQ(region->offsetY, -16.0f);
    EXPECT_EQ(atlas->getPages()[0]->format, "RGBA8888");
    // No folder: the page is asked for by its name alone.
    EXPECT_EQ(textures.paths().front(), "pic.png");
}

TEST(Atlas, NumbersReadTheSameUnderADecimalCommaLocale)
{
    skeleton_test::DecimalCommaLocale locale;
    // Such a locale may not be installed on the machine, and without it the test would pass
    // without proving anything.
    if (!locale.isSet())
        VELLI_SKIP_WITHOUT_DECIMAL_COMMA_LOCALE();
    FakeTextureLoader textures;
    // Nearly all the values have a fraction that would be lost if reading stopped at the point.
    // The height of +4 covers a leading plus sign.
    auto atlas = Atlas::createFromText("p.png\nsize: 22.5, 8\nr\n  xy: 1.5, 2.25\n  size: 4.5, +4\n"
                                       "  orig: 6, -8.5\n  offset: 0.5, -4.25\n",
                                       "");
    ASSERT_TRUE(atlas);
    EXPECT_FLOAT_EQ(atlas->getPages()[0]->width, 22.5f);
    const AtlasRegion* region = atlas->findRegion("r");
    ASSERT_TRUE(region);
    const struct
    {
        const char* label;
        float value;
        float expected;
    } cases[] = {
        {"x", region->x, 1.5f},
        {"y", region->y, 2.25f},
        {"width", region->width, 4.5f},
        {"height with a plus sign", region->height, 4.0f},
        {"original width", region->originalWidth, 6.0f},
        {"negative original height", region->originalHeight, -8.5f},
        {"offset x", region->offsetX, 0.5f},
        {"negative offset y", region->offsetY, -4.25f},
    };
    // The label goes into the trace because the loop would otherwise report failures for all the
    // fields from the same line.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_FLOAT_EQ(c.value, c.expected);
    }
}

// With no size line the page takes 64 x 64 from the fake texture, so u is 32/64 = 0.5 and v2 is (0
// + 64)/64 = 1. Coordinates can therefore be worked out only once the texture is known.
TEST(Atlas, PageWithoutSizeTakesTheTextureSize)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText("p.png\nr\n  xy: 32, 0\n  size: 32, 64\n", "");
    ASSERT_TRUE(atlas);
    EXPECT_FLOAT_EQ(atlas->getPages()[0]->width, 64.0f);
    EXPECT_FLOAT_EQ(atlas->findRegion("r")->u, 0.5f);
    EXPECT_FLOAT_EQ(atlas->findRegion("r")->v2, 1.0f);
}

TEST(Atlas, NamedTextureWinsOverTheLoader)
{
    FakeTextureLoader textures;
    // The new texture starts with one reference, held by this test until the release at the end.
    // The counts below are read through this pointer, so that reference must outlive them.
    FakeTexture* named = new FakeTexture();
    // The key is the bare page name, without the folder, although the atlas below is read with
    // "folder/".
    engine::AtlasTextures::addNamedTexture("one.png", {named, 64, 32, false});
    {
        // The inner block ends the life of the atlas before the next count, which is how the test
        // sees the page give its reference back.
        auto atlas = Atlas::createFromText(kTwoPages, "folder/");
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->getPages()[0]->texture.texture, named);
        EXPECT_EQ(atlas->getPages()[1]->texture.texture, textures.texture());
        // The loader was asked for the second page alone: a page found in the table does not reach
        // it.
        EXPECT_EQ(textures.paths(), std::vector<std::string>{"folder/two.png"});
        EXPECT_EQ(named->getReferenceCount(), 3); // ours, the table's, the page's
    }
    // The atlas is gone, which leaves the reference of this test and that of the table.
    EXPECT_EQ(named->getReferenceCount(), 2);
    // The table outlives the atlas, and other tests here use a page called one.png too. An entry
    // left behind would hand them this texture.
    engine::AtlasTextures::removeNamedTexture("one.png");
    EXPECT_EQ(named->getReferenceCount(), 1);
    EXPECT_EQ(engine::AtlasTextures::getNamedTexture("one.png").texture, nullptr);
    named->release();
}

// A missing loader is no error: the pages are read and have a null texture. The coordinates are
// still right because the page gives its own size: 16/64 = 0.25.
TEST(Atlas, PagesHaveNoTextureUntilALoaderIsInstalled)
{
    auto atlas = Atlas::createFromText(kTwoPages, "");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPages()[0]->texture.texture, nullptr);
    EXPECT_FLOAT_EQ(atlas->findRegion("a")->u, 0.25f);
}

TEST(Atlas, TextWithoutPageFailsWithLogLine)
{
    engine::test::LogCapture log;
    // Empty text and text of nothing but empty lines both give null, with one log line each, hence
    // two lines in total.
    EXPECT_EQ(Atlas::createFromText("", "dir/"), nullptr);
    EXPECT_EQ(Atlas::createFromText("\n\n\n", "dir/"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("no page"), 2u);
}

TEST(Atlas, BadValuesAreLoggedAndSkipped)
{
    engine::test::LogCapture log;
    // One text holds two kinds of trouble: a known line with an unreadable value, and a line with
    // an unknown name. Neither stops the reading, and the size line between them still counts.
    auto atlas = Atlas::createFromText("p.png\nsize: 10,10\nr\n  xy: 1, x\n  size: 4, 4\n  wobble: 3\n", "");
    ASSERT_TRUE(atlas);
    // The 1 in front of the bad value is dropped as well: xy is taken whole or not at all, so x
    // keeps its default of 0.
    EXPECT_FLOAT_EQ(atlas->findRegion("r")->x, 0.0f);
    EXPECT_FLOAT_EQ(atlas->findRegion("r")->width, 4.0f);
    EXPECT_EQ(log.count("bad value for xy"), 1u);
    EXPECT_EQ(log.count("unknown line wobble"), 1u);
}

// The slash stays at the end of the result, so it can be passed to createFromText as the folder
// without change. A path without a slash gives an empty folder, not "./".
TEST(Atlas, FolderOfPath)
{
    EXPECT_EQ(Atlas::folderOf("a/b/c.atlas"), "a/b/");
    EXPECT_EQ(Atlas::folderOf("c.atlas"), "");
    EXPECT_EQ(Atlas::folderOf("/c.atlas"), "/");
}

// Converting a float that int cannot hold is undefined behaviour in C++, so the check has to come
// before the cast. The cases take the last value that fits and the first that does not on both
// sides, then NaN and infinity, which pass through a careless range check most easily.
TEST(Atlas, IntegersBeyondIntAreRefusedWithLogLine)
{
    // Floats near 2^31 step by 128 below it and 256 above it.
    struct Case
    {
        const char* label;
        const char* line;
        // A refused index keeps the default of -1, which is also what the split and pad cases
        // expect, as they have no index line.
        int index;
        // The first split also stands for hasSplits: the one accepted split line starts with 1, so
        // 0 means that none was taken.
        int split0;
        bool isLogged;
    };
    const Case cases[] = {
        {"largest float below 2^31", "index: 2147483520", 2147483520, 0, false},
        {"2^31", "index: 2147483648", -1, 0, true},
        {"INT_MIN", "index: -2147483648", INT_MIN, 0, false},
        {"next float below INT_MIN", "index: -2147483904", -1, 0, true},
        {"NaN", "index: nan", -1, 0, true},
        {"infinity", "index: inf", -1, 0, true},
        {"split in range", "split: 1, 2, 3, 2147483520", -1, 1, false},
        {"split beyond int keeps none of the four", "split: 1, 2, 3, 1e31", -1, 0, true},
        {"pad beyond int", "pad: 1e31, 2, 3, 4", -1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        auto atlas = Atlas::createFromText(std::string("p.png\nsize: 8,8\nr\n  ") + c.line + "\n", "");
        ASSERT_TRUE(atlas);
        const AtlasRegion* region = atlas->findRegion("r");
        ASSERT_TRUE(region);
        EXPECT_EQ(region->index, c.index);
        // For "1, 2, 3, 1e31" this expects 0, not 1: all four numbers have to pass before the
        // first is stored.
        EXPECT_EQ(region->splits[0], c.split0);
        EXPECT_EQ(region->hasSplits, c.split0 != 0);
        // The one pad line among the cases is refused because of its first number, so 0 holds for
        // all of them.
        EXPECT_EQ(region->pads[0], 0);
        EXPECT_EQ(log.count("bad value for"), c.isLogged ? 1u : 0u);
    }
}

TEST(Atlas, IndexCastReproducerIsRefused)
{
    engine::test::LogCapture log;
    auto atlas = Atlas::createFromText(skeleton_test::readFile(skeleton_test::dataPath("atlas_index_cast")), "");
    ASSERT_TRUE(atlas);
    // The bad index costs the region that one value; the region itself stays in the atlas.
    ASSERT_TRUE(atlas->findRegion("f"));
    EXPECT_EQ(atlas->findRegion("f")->index, -1);
    EXPECT_EQ(log.count("Atlas: bad value for index"), 1u);
}

// An input that once made the reader convert an index of -inf; the sanitizer build fails on such a cast.
TEST(Atlas, FuzzFoundInputsReadWithoutBadConversions)
{
    const char* const files[] = {
        "crash-600b4f0ff3a2528e7d47c7da8b812b96013e0f55",
    };
    // Nothing is asserted about the atlas, which may be null for such input. The test is that
    // reading gets to its end. A new input is added by putting the file in the fuzz folder and its
    // name in the list above.
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        engine::test::LogCapture log;
        (void)Atlas::createFromText(skeleton_test::readFile(skeleton_test::dataPath(std::string("fuzz/") + file)), "");
    }
}

TEST(Atlas, BothFormsOfARegionReadTheSame)
{
    FakeTextureLoader textures;
    // The older form spreads the rectangle over xy and size, the original size and offset over two
    // more lines, and says true for a quarter turn.
    const std::string older = "p.png\nsize: 64,64\nr\n  rotate: true\n  xy: 8, 4\n  size: 16, 8\n  orig: 20, 12\n"
                              "  offset: 1, 2\n  index: -1\n";
    // The newer form packs them: bounds is x, y, width, height, and offsets has the offset first,
    // then the original size. Mixing up that order would give an original size of 1 x 2.
    const std::string newer = "p.png\nsize: 64,64\npma: true\nr\n  bounds: 8, 4, 16, 8\n  offsets: 1, 2, 20, 12\n"
                              "  rotate: 90\n";
    auto a = Atlas::createFromText(older, "");
    auto b = Atlas::createFromText(newer, "");
    ASSERT_TRUE(a && b);
    const AtlasRegion& ra = *a->findRegion("r");
    const AtlasRegion& rb = *b->findRegion("r");
    for (const AtlasRegion* r : {&ra, &rb})
    {
        EXPECT_FLOAT_EQ(r->x, 8.0f);
        EXPECT_FLOAT_EQ(r->y, 4.0f);
        EXPECT_FLOAT_EQ(r->width, 16.0f);
        EXPECT_FLOAT_EQ(r->height, 8.0f);
        EXPECT_FLOAT_EQ(r->originalWidth, 20.0f);
        EXPECT_FLOAT_EQ(r->originalHeight, 12.0f);
        EXPECT_FLOAT_EQ(r->offsetX, 1.0f);
        EXPECT_FLOAT_EQ(r->offsetY, 2.0f);
        EXPECT_TRUE(r->isRotated);
        // Both "true" and "90" have to end up as 90 degrees.
        EXPECT_EQ(r->degrees, 90);
        // Turned, the packed rectangle is 8 wide and 16 high.
        EXPECT_FLOAT_EQ(r->u2, (8.0f + 8.0f) / 64.0f);
        EXPECT_FLOAT_EQ(r->v2, (4.0f + 16.0f) / 64.0f);
    }
    // The flag comes from the pma line of the page header; without one it stays false.
    EXPECT_FALSE(a->getPages()[0]->isPremultipliedFile);
    EXPECT_TRUE(b->getPages()[0]->isPremultipliedFile);
}

// isRotated means that the sides are swapped in the page, not that the region is turned at all. So
// 180 degrees sets degrees but leaves isRotated false, while 90 and 270 set both. An unknown angle
// such as 45 is logged and read as 0.
TEST(Atlas, RotationsInDegreesAndUnknownOnes)
{
    FakeTextureLoader textures;
    struct Case
    {
        const char* value;
        int degrees;
        bool isRotated;
        bool isLogged;
    };
    for (const Case& c : {Case{"false", 0, false, false}, Case{"true", 90, true, false}, Case{"90", 90, true, false},
                          Case{"180", 180, false, false}, Case{"270", 270, true, false},
                          Case{"45", 0, false, true}})
    {
        SCOPED_TRACE(c.value);
        engine::test::LogCapture log;
        auto atlas = Atlas::createFromText(std::string("p.png\nsize: 64,64\nr\n  bounds: 0, 0, 16, 8\n  rotate: ") +
                                               c.value + "\n",
                                           "");
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->findRegion("r")->degrees, c.degrees);
        EXPECT_EQ(atlas->findRegion("r")->isRotated, c.isRotated);
        EXPECT_EQ(log.count("unknown, read as upright"), c.isLogged ? 1u : 0u);
    }
}

TEST(Atlas, FilterAndRepeatLinesBecomeTextureParameters)
{
    FakeTextureLoader textures;
    struct Case
    {
        const char* lines;
        // Tells whether the page gave a usable line. The GL values alone cannot, since linear and
        // clamp are also the defaults.
        bool hasFilter;
        unsigned int minFilter, magFilter;
        bool hasRepeat;
        unsigned int wrapS, wrapT;
    };
    const unsigned int nearest = engine::AtlasPage::kGLNearest, linear = engine::AtlasPage::kGLLinear;
    const unsigned int repeat = engine::AtlasPage::kGLRepeat, clamp = engine::AtlasPage::kGLClampToEdge;
    // In the last case Linear is a good name, but the unknown one beside it voids the whole line.
    // A repeat of x or y sets that direction and leaves the other clamped.
    const Case cases[] = {
        {"", false, linear, linear, false, clamp, clamp},
        {"filter: Nearest,Linear\nrepeat: xy\n", true, nearest, linear, true, repeat, repeat},
        // Pages have no mipmaps: the filter within one level is used.
        {"filter: MipMapLinearLinear,Nearest\nrepeat: x\n", true, linear, nearest, true, repeat, clamp},
        {"filter: MipMapNearestLinear,Linear\nrepeat: y\n", true, nearest, linear, true, clamp, repeat},
        {"filter: Blurry,Linear\nrepeat: sometimes\n", false, linear, linear, false, clamp, clamp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        // The lines go between the page size and the first region name, where they count as part
        // of the page header.
        auto atlas = Atlas::createFromText(std::string("p.png\nsize: 64,64\n") + c.lines + "r\n  xy: 0, 0\n", "");
        ASSERT_TRUE(atlas);
        const engine::AtlasPage& page = *atlas->getPages()[0];
        EXPECT_EQ(page.hasFilter, c.hasFilter);
        EXPECT_EQ(page.glMinFilter, c.minFilter);
        EXPECT_EQ(page.glMagFilter, c.magFilter);
        EXPECT_EQ(page.hasRepeat, c.hasRepeat);
        EXPECT_EQ(page.glWrapS, c.wrapS);
        EXPECT_EQ(page.glWrapT, c.wrapT);
    }
}
