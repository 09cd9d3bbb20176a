/*
 * Draws small node trees, captures them through VKUtils and checks the pixels, the files written
 * from a capture and the clean-up. VKUtils holds one last screenshot at a time, available as a
 * cached texture and as an image, and the save and release calls work on that one, so a capture
 * has to come before a save. The pixel tests mostly build their tree with makeScene, while the
 * file tests use keepSolidCapture or a picture from writePicture. The fixture releases the
 * screenshot after each test, since it would otherwise outlive it.
 */
#include "framework/services/VKUtils.h"

#include "framework/effects/VKGraphics.h"
#include "framework/effects/VKSpriteShaderGray.h"
#include "tests/framework/effects/VKEffectsTestSupport.h"

#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Texture2D.h"

#include <string>
#include <vector>

namespace
{

using engine::Color4B;

// Records what a capture tells the tree while it draws.
class CaptureProbe : public engine::Node
{
public:
    // Copied during the visit, because the capture puts these values back before it returns.
    struct Seen
    {
        bool isCapture = false;
        engine::Vec2 captureOffset;
        engine::Vec2 parallaxOffset;
    };
    // The list belongs to the caller and has to outlive the probe.
    static CaptureProbe* create(std::vector<Seen>* seen)
    {
        auto* probe = new CaptureProbe();
        probe->m_seen = seen;
        return engine::autoreleaseIfInitialised(probe, probe->init());
    }
    // Adds one entry per visit, before the children are drawn, so the length of the list also
    // tells how often the node was drawn.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parent, bool changed) override
    {
        m_seen->push_back({VKUtils::s_isCaptureScreen, VKUtils::s_isCaptureScreenOffset,
            engine::ParallaxNode::getVisitOffset()});
        engine::Node::visit(renderer, parent, changed);
    }

private:
    std::vector<Seen>* m_seen = nullptr;
};

class VKUtilsScreenshotTest : public engine::RenderTest
{
protected:
    void TearDown() override
    {
        // Comes before the base TearDown, so the texture is given up while the base fixture is
        // still set up.
        VKUtils::releaseLastScreenShot();
        engine::RenderTest::TearDown();
    }

    // A 64 x 64 scene-like root centred on the frame: a red picture at (16, 16) and a grey-drawn green one at
    // (48, 48), each 8 x 8.
    engine::Node* makeScene()
    {
        // Registers the textures under the names the sprites below are created from, so this has
        // to come first.
        EXPECT_NE(vktest::solidTexture("effects/red", Color4B(255, 0, 0, 255)), nullptr);
        EXPECT_NE(vktest::solidTexture("effects/green", Color4B(0, 255, 0, 255)), nullptr);
        engine::Node* root = engine::Node::create();
        root->setContentSize(engine::Size(64, 64));
        // With a centred anchor at (32, 32) the 64 x 64 root covers the frame exactly, so child
        // positions equal frame positions.
        root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        root->setPosition(32, 32);
        engine::Sprite* red = engine::Sprite::create("effects/red");
        red->setPosition(16, 16);
        root->addChild(red, 0, kRedTag);
        VKSpriteShaderGray* grey = VKSpriteShaderGray::create("effects/green");
        grey->setPosition(48, 48);
        root->addChild(grey);
        return root;
    }

    // A 2 x 2 picture of one premultiplied colour taken as the last screenshot.
    void keepSolidCapture(const Color4B& color)
    {
        engine::RenderTexture* target = engine::RenderTexture::create(2, 2);
        // A failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_NE(target, nullptr);
        target->clear(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
        // Lets the renderer carry out the clear before the target is read.
        renderer()->render();
        ASSERT_NE(VKUtils::captureScreenFromRender(target), nullptr);
    }

    std::string writePicture(const std::string& name, bool isJpeg)
    {
        const uint8_t rgba[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba, 2, 2, false));
        const std::string path = m_engine->scratchFolder() + name;
        EXPECT_TRUE(engine::FileUtils::getInstance().writeDataToFile(
            isJpeg ? image.encodeJpeg() : image.encodePng(false), path));
        return path;
    }

    // The format is judged by the content, not by the file name: SaveTable expects Jpeg for a file
    // called screenshot.png. A picture that does not load gives Unknown.
    static engine::Image::Format formatOf(const std::string& path)
    {
        engine::Image image;
        if (!image.initWithImageFile(path, false))
            return engine::Image::Format::Unknown;
        return image.getFileFormat();
    }

    static std::vector<uint8_t> bytesOf(const std::string& path)
    {
        return engine::FileUtils::getInstance().getDataFromFile(path);
    }

    static constexpr int kRedTag = 7;
};

TEST_F(VKUtilsScreenshotTest, CaptureOfTheVisibleAreaMatchesTheFrameAndRestoresTheNode)
{
    engine::Node* root = makeScene();
    root->setScale(1.0f);
    drawTree(root);
    const std::vector<uint8_t> frame = engine::Renderer::readPixels(0, 0, kFrameSide, kFrameSide);

    engine::Texture2D* texture = VKUtils::captureScreen(root, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, engine::TextureCache::getInstance()->getTextureForKey(VKUtils::kScreenshotTextureKey));
    EXPECT_EQ(VKUtils::getLastScreenShotTexture(), texture);
    EXPECT_EQ(texture->getPixelsWide(), kFrameSide);
    EXPECT_EQ(texture->getPixelsHigh(), kFrameSide);
    // The node is placed differently for the drawing, so its position, anchor and scale have to be
    // put back.
    EXPECT_EQ(root->getPosition(), engine::Vec2(32, 32));
    EXPECT_EQ(root->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(root->getScaleX(), 1.0f);
    EXPECT_EQ(root->getScaleY(), 1.0f);

    engine::Image* image = VKUtils::getLastScreenShotImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getDataLength(), frame.size());
    int mismatches = 0;
    // Compares the three colour bytes of each RGBA pixel, with a tolerance of 1. Alpha is left out
    // here; the last check of the test covers it for the empty background.
    for (size_t i = 0; i < frame.size(); i += 4)
    {
        for (int c = 0; c < 3; ++c)
            mismatches += std::abs(image->getData()[i + c] - frame[i + c]) > 1 ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0);
    // Upright: row 0 is the top. The red picture sits at y 16 from the bottom.
    EXPECT_EQ(VKGraphics::getImagePointColor(image, 16, kFrameSide - 16), Color4B(255, 0, 0, 255));
    // The grey picture is 48 from the bottom, so its row counted from the top is 64 - 48 = 16.
    const Color4B grey = VKGraphics::getImagePointColor(image, 48, kFrameSide - 48);
    EXPECT_TRUE(engine::colorNear(grey, Color4B(150, 150, 150, 255), 1));
    EXPECT_EQ(VKGraphics::getImagePointColor(image, 2, 2), Color4B(0, 0, 0, 0));
}

TEST_F(VKUtilsScreenshotTest, SecondCaptureReplacesTheFirst)
{
    engine::Node* root = makeScene();
    engine::Texture2D* first = VKUtils::captureScreen(root, false);
    ASSERT_NE(first, nullptr);
    // Keeps the first texture alive after it is replaced. Otherwise its memory could be reused and
    // the second texture might get the same address.
    first->retain();
    // Makes the two captures differ, so an image left over from the first would show red in the
    // check below.
    root->getChildByTag(kRedTag)->setVisible(false);
    engine::Texture2D* second = VKUtils::captureScreen(root, false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(VKUtils::kScreenshotTextureKey), second);
    engine::Image* image = VKUtils::getLastScreenShotImage();
    EXPECT_EQ(VKGraphics::getImagePointColor(image, 16, kFrameSide - 16), Color4B(0, 0, 0, 0));
    first->release();
}

TEST_F(VKUtilsScreenshotTest, CaptureOfARectangle)
{
    engine::Node* root = makeScene();
    // Points (16, 8) to (36, 18): the red picture (12..20 both ways) fills its top left corner.
    engine::Texture2D* texture = VKUtils::captureScreen(root, engine::Rect(16, 8, 20, 10), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 20);
    EXPECT_EQ(texture->getPixelsHigh(), 10);
    engine::Image* image = VKUtils::getLastScreenShotImage();
    // Red fills columns 0 to 3, as 20 - 16 = 4, and rows 0 to 5, as the rectangle's top is at 18
    // and 18 - 12 = 6. The next two points lie below it and to its right.
    EXPECT_EQ(VKGraphics::getImagePointColor(image, 1, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(VKGraphics::getImagePointColor(image, 1, 8), Color4B(0, 0, 0, 0));
    EXPECT_EQ(VKGraphics::getImagePointColor(image, 10, 1), Color4B(0, 0, 0, 0));
}

TEST_F(VKUtilsScreenshotTest, FrameSizeCapturesInScreenPixels)
{
    // The 64-pixel frame shows 32 x 32 points.
    engine::Director::getInstance()->setDesignResolutionSize(engine::Size(32, 32), engine::ResolutionPolicy::NoBorder);
    const struct
    {
        const char* label;
        bool frameSize;
        int side;
    } cases[] = {
        {"points", false, 32},
        {"screen pixels", true, 64},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::Node* root = makeScene();
        root->setScale(0.5f);
        engine::Texture2D* texture = VKUtils::captureScreen(root, c.frameSize);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.side);
        EXPECT_EQ(texture->getPixelsHigh(), c.side);
        EXPECT_EQ(root->getScaleX(), 0.5f);
        // The red picture at (8, 8) points in both.
        const int at = c.side / 4;
        // Here at is 8 of 32 or 16 of 64. That fits only if the capture lays the root's corner on
        // its own corner: drawn at its position (32, 32), the half-size root would show the
        // picture at 32 - 16 + 8 = 24 points.
        engine::Image* image = VKUtils::getLastScreenShotImage();
        EXPECT_EQ(VKGraphics::getImagePointColor(image, at, c.side - at), Color4B(255, 0, 0, 255));
    }
}

TEST_F(VKUtilsScreenshotTest, CaptureStateHoldsOnlyWhileDrawing)
{
    std::vector<CaptureProbe::Seen> seen;
    engine::Node* root = engine::Node::create();
    root->addChild(CaptureProbe::create(&seen));
    ASSERT_NE(VKUtils::captureScreen(root, engine::Rect(10, 5, 20, 20), false), nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isCapture);
    // The capture offset is the negated origin of the rectangle, while the parallax offset is the
    // origin itself, so the two have opposite signs.
    EXPECT_EQ(seen[0].captureOffset, engine::Vec2(-10, -5));
    EXPECT_EQ(seen[0].parallaxOffset, engine::Vec2(10, 5));
    EXPECT_FALSE(VKUtils::s_isCaptureScreen);
    EXPECT_EQ(engine::ParallaxNode::getVisitOffset(), engine::Vec2::ZERO);
}

TEST_F(VKUtilsScreenshotTest, SaveTable)
{
    const std::string png = writePicture("shot.png", false);
    const std::string jpeg = writePicture("shot.jpg", true);
    const std::string tmp = engine::FileUtils::getInstance().getTemporaryPath();
    enum class Kept
    {
        Capture,
        Png,
        Jpeg,
    };
    // A screenshot taken from a file is copied byte for byte unless a PNG has to become a JPEG.
    // The jpg flag sets the file name, but false does not turn a JPEG into a PNG.
    const struct
    {
        const char* label;
        Kept kept;
        bool jpg;
        engine::Image::Format format;
        // Empty: not a copy.
        std::string copyOf;
    } cases[] = {
        {"capture as PNG", Kept::Capture, false, engine::Image::Format::Png, ""},
        {"capture as JPEG", Kept::Capture, true, engine::Image::Format::Jpeg, ""},
        {"PNG file converted to JPEG", Kept::Png, true, engine::Image::Format::Jpeg, ""},
        {"PNG file copied", Kept::Png, false, engine::Image::Format::Png, png},
        {"JPEG file copied", Kept::Jpeg, true, engine::Image::Format::Jpeg, jpeg},
        {"JPEG file copied under a PNG name", Kept::Jpeg, false, engine::Image::Format::Jpeg, jpeg},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.kept == Kept::Capture)
            keepSolidCapture(Color4B(100, 50, 25, 128));
        else
            ASSERT_NE(VKUtils::captureScreenFromFile(c.kept == Kept::Png ? png : jpeg), nullptr);
        // Two names serve six cases, so a file left by an earlier case could make a failed save
        // look good.
        engine::FileUtils::getInstance().removeFile(tmp + (c.jpg ? "screenshot.jpg" : "screenshot.png"));
        const std::string path = VKUtils::saveLastScreenShot(c.jpg, false);
        EXPECT_EQ(path, tmp + (c.jpg ? "screenshot.jpg" : "screenshot.png"));
        EXPECT_EQ(formatOf(path), c.format);
        if (!c.copyOf.empty())
        {
            EXPECT_EQ(bytesOf(path), bytesOf(c.copyOf));
        }
    }
}

TEST_F(VKUtilsScreenshotTest, UnpremultiplyWorksOnACopy)
{
    keepSolidCapture(Color4B(100, 50, 25, 128));
    const std::string path = m_engine->scratchFolder() + "straight.png";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(VKUtils::saveLastScreenShot(path, false, true));
        engine::Image saved;
        ASSERT_TRUE(saved.initWithImageFile(path, false));
        // The colour is divided by alpha and the fraction cut off: 100 * 255 / 128 = 199.2, while
        // 50 gives 99.6 and 25 gives 49.8. Had the first save changed the kept pixels, the second
        // round would divide them again and miss these values.
        EXPECT_EQ(VKGraphics::getImagePointColor(&saved, 0, 0), Color4B(199, 99, 49, 128));
    }
    EXPECT_EQ(VKGraphics::getImagePointColor(VKUtils::getLastScreenShotImage(), 0, 0), Color4B(100, 50, 25, 128));
}

TEST_F(VKUtilsScreenshotTest, SaveFailures)
{
    // Nothing has been captured yet: the overload with a path returns false, the one that picks
    // its own path returns an empty string.
    EXPECT_FALSE(VKUtils::saveLastScreenShot(m_engine->scratchFolder() + "none.png", false, false));
    EXPECT_EQ(VKUtils::saveLastScreenShot(true, false), "");
    EXPECT_EQ(VKUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(VKUtils::getLastScreenShotImage(), nullptr);

    // A file that does not load is not taken.
    EXPECT_EQ(VKUtils::captureScreenFromFile(m_engine->scratchFolder() + "missing.png"), nullptr);
    EXPECT_EQ(VKUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(VKUtils::saveLastScreenShot(false, false), "");

    keepSolidCapture(Color4B(10, 10, 10, 255));
    // Drops what the saves without a screenshot may have logged, so the one line counted comes
    // from the failed write.
    m_engine->clearLog();
    EXPECT_FALSE(VKUtils::saveLastScreenShot(m_engine->scratchFolder() + "no/such/folder/x.png", false, false));
    EXPECT_EQ(m_engine->countLogLines("saveLastScreenShot"), 1);
}

TEST_F(VKUtilsScreenshotTest, ReleaseDropsTheKeyAndTheFilesTexture)
{
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // This texture did not come from a capture. Release still drops it, because it goes by the
    // key; the one under another key stays.
    ASSERT_NE(vktest::solidTexture(VKUtils::kScreenshotTextureKey, Color4B(1, 2, 3, 255)), nullptr);
    ASSERT_NE(vktest::solidTexture("effects/other", Color4B(1, 2, 3, 255)), nullptr);
    VKUtils::releaseLastScreenShot();
    EXPECT_EQ(cache->getTextureForKey(VKUtils::kScreenshotTextureKey), nullptr);
    EXPECT_NE(cache->getTextureForKey("effects/other"), nullptr);

    const std::string png = writePicture("shot.png", false);
    ASSERT_NE(VKUtils::captureScreenFromFile(png), nullptr);
    // A screenshot from a file sits in the cache under the file's path, so release has to remove
    // that key as well.
    EXPECT_NE(cache->getTextureForKey(png), nullptr);
    VKUtils::releaseLastScreenShot();
    EXPECT_EQ(cache->getTextureForKey(png), nullptr);
    EXPECT_EQ(VKUtils::getLastScreenShotTexture(), nullptr);
}

TEST_F(VKUtilsScreenshotTest, AlbumThroughThePlatformSide)
{
    keepSolidCapture(Color4B(10, 20, 30, 255));
    const std::string album = m_engine->scratchFolder() + "album";
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(album));
    // Installed for this test only, also when an assertion ends it early.
    struct InstalledSide : engine::DesktopPlatformSide
    {
        InstalledSide() { engine::PlatformSide::setCurrent(this); }
        // Takes the side out again as it is destroyed, so no pointer to this local object stays
        // behind.
        ~InstalledSide() override { engine::PlatformSide::setCurrent(nullptr); }
    } side;
    // The virtual clock stands at 2026-01-01 00:00:00 and counts as local time.
    const struct
    {
        const char* label;
        std::string folder;
        const char* name;
        bool jpg;
        // Action 5 asks for the folder and carries the name as given, 17 carries the path of the
        // written file, and 34 comes last. When nothing is written, 17 is missing but 34 is still
        // sent.
        std::vector<std::string> actions;
    } cases[] = {
        {"slash added, slashes removed", album, "my/pic/", false,
            {"5:my/pic/", "17:" + album + "/mypic20260101000000.png", "34:"}},
        {"folder with its slash, no name", album + "/", nullptr, true,
            {"5:", "17:" + album + "/20260101000000.jpg", "34:"}},
        {"no folder writes nothing", "", "pic", false, {"5:pic", "34:"}},
        {"unwritable folder", album + "/no/such/", "pic", false, {"5:pic", "34:"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        side.setAnswer(5, c.folder);
        side.clearActions();
        // The name loses its slashes before the time stamp is appended, so my/pic/ cannot lead
        // into a subfolder. A null name leaves the stamp alone.
        VKUtils::saveLastScreenShotToSystemAlbum(c.name, c.jpg, false);
        EXPECT_EQ(side.actionTexts(), c.actions);
        // Three actions mean that a file was written. Cutting off the 3 characters of 17: leaves
        // its path.
        if (c.actions.size() == 3)
        {
            EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(c.actions[1].substr(3)));
        }
    }
    // An empty folder with a slash added would have pointed at the root of the file system.
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist("/pic20260101000000.png"));

    // The temporary folder is the platform side's too.
    side.setAnswer(40, album + "/");
    EXPECT_EQ(VKUtils::saveLastScreenShot(false, false), album + "/screenshot.png");
}

} // namespace
