/*
 * Renders a node, reads a render texture or loads a file, and keeps the result as the one last
 * screenshot that the getters and save calls work on. That screenshot is either a retained image
 * or a file path, and releaseLastScreenShot clears both, along with their cached textures, before
 * a new one is stored. Capturing moves and scales the live node for a moment, so the order of
 * changing, drawing and restoring matters. Saving works from the kept image when there is one and
 * otherwise from the file.
 */
#include "framework/services/VKUtils.h"

#include "framework/effects/VKGraphics.h"
#include "framework/services/VKUtils.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <ctime>

// Set around the drawing in captureScreen so that code run by the visit can tell a capture from a
// normal frame. The other two values describe that capture and keep their contents afterwards.
bool VKUtils::s_isCaptureScreen = false;
bool VKUtils::s_isCaptureScreenFrameSize = false;
engine::Vec2 VKUtils::s_isCaptureScreenOffset;

namespace
{

engine::Image* g_lastImage = nullptr;
std::string g_lastFile;

// Takes a reference of its own, which releaseLastScreenShot gives back. The image must not be null
// and the former one must already be released, since the pointer is simply overwritten.
void takeImage(engine::Image* image)
{
    image->retain();
    g_lastImage = image;
}

void logLine(const char* function, const std::string& message)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, message.c_str());
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// folder + "/" when missing + name without its "/" + local time + extension.
std::string albumFilePath(const std::string& folder, const char* name, bool jpg)
{
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    if (name)
    {
        std::string cleanName = name;
        cleanName.erase(std::remove(cleanName.begin(), cleanName.end(), '/'), cleanName.end());
        path += cleanName;
    }
    const std::tm now = engine::Clock::localTime();
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", &now);
    path += stamp;
    path += jpg ? ".jpg" : ".png";
    return path;
}

} // namespace

engine::Texture2D* VKUtils::captureScreen(engine::Node* node, bool frameSize)
{
    return captureScreen(node, engine::Rect::ZERO, frameSize);
}

engine::Texture2D* VKUtils::captureScreen(engine::Node* node, const engine::Rect& rect, bool frameSize)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    if (!node || !renderer)
    {
        logLine("captureScreen", !node ? "no node" : "no renderer");
        return nullptr;
    }
    engine::Rect area = rect;
    // A width of zero stands for the whole visible area, which is how the overload without a
    // rectangle asks for it.
    if (area.size.width == 0.0f)
        area = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());

    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    const engine::Vec2 position = node->getPosition();
    const engine::Vec2 anchor = node->getAnchorPoint();
    if (frameSize)
    {
        const float sx = director->getScaleX();
        const float sy = director->getScaleY();
        // The target and the node grow by the same factor, so the picture has screen pixels
        // instead of design units. An area of 400 by 300 at (10, 20) with both scales 2 gives an
        // 800 by 600 target and the node at (-20, -40), which puts the area's corner on the
        // target's origin.
        area.size.width *= sx;
        area.size.height *= sy;
        node->setScaleX(scaleX * sx);
        node->setScaleY(scaleY * sy);
        node->setAnchorPoint(engine::Vec2::ZERO);
        node->setPosition(engine::Vec2(-area.origin.x * sx, -area.origin.y * sy));
    }
    else
    {
        node->setAnchorPoint(engine::Vec2::ZERO);
        node->setPosition(engine::Vec2(-area.origin.x, -area.origin.y));
    }

    auto restoreNode = [&]() {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        // The capture drew the node as a root; its drawing transform must be rebuilt from its parent next frame
        // even when nothing above changed the position (setPositionX always marks it).
        node->setPositionX(position.x);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    };

    engine::RenderTexture* target = engine::RenderTexture::create(static_cast<int>(area.size.width),
        static_cast<int>(area.size.height), true);
    if (!target)
    {
        // The node has already been moved, so this exit has to put it back too.
        restoreNode();
        logLine("captureScreen", "no render texture");
        return nullptr;
    }
    target->retain();

    s_isCaptureScreen = true;
    s_isCaptureScreenFrameSize = frameSize;
    s_isCaptureScreenOffset = node->getPosition();
    // Takes the node's temporary shift out of the offset used by parallax nodes, which would
    // otherwise see the capture's move as scrolling.
    engine::ParallaxNode::setVisitOffset(engine::ParallaxNode::getVisitOffset() - node->getPosition());

    target->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    // The identity transform draws the node as a root, so its parents' position and scale don't
    // enter the picture.
    node->visit(renderer, engine::AffineTransform::IDENTITY, true);
    target->end();
    // The drawing has to be carried out now, before the node is restored and before createImage
    // reads the target.
    renderer->render();

    restoreNode();
    // Comes after the drawing, so a node that shows the previous screenshot can still be captured,
    // and before the new image is stored under the same texture key. The earlier exits leave the
    // previous screenshot in place.
    releaseLastScreenShot();
    engine::Image* image = target->createImage();
    target->release();

    s_isCaptureScreen = false;
    engine::ParallaxNode::setVisitOffset(engine::Vec2::ZERO);

    if (!image)
    {
        logLine("captureScreen", "no picture");
        return nullptr;
    }
    takeImage(image);
    return engine::TextureCache::getInstance()->addImage(g_lastImage, kScreenshotTextureKey);
}

engine::Texture2D* VKUtils::captureScreenFromRender(engine::RenderTexture* renderTexture)
{
    releaseLastScreenShot();
    engine::Image* image = renderTexture ? renderTexture->createImage() : nullptr;
    if (!image)
    {
        logLine("captureScreenFromRender", "no picture");
        return nullptr;
    }
    takeImage(image);
    return engine::TextureCache::getInstance()->addImage(g_lastImage, kScreenshotTextureKey);
}

engine::Texture2D* VKUtils::captureScreenFromFile(const std::string& path)
{
    // Released before loading, so asking for the same file again drops its cached texture first.
    // If loading then fails, no screenshot is left.
    releaseLastScreenShot();
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(path);
    if (!texture)
    {
        logLine("captureScreenFromFile", "can't load " + path);
        return nullptr;
    }
    g_lastFile = path;
    return texture;
}

engine::Texture2D* VKUtils::getLastScreenShotTexture()
{
    if (g_lastImage)
        return engine::TextureCache::getInstance()->getTextureForKey(kScreenshotTextureKey);
    if (!g_lastFile.empty())
        return engine::TextureCache::getInstance()->addImage(g_lastFile);
    return nullptr;
}

// Null when the last screenshot came from a file. The caller gets no reference of its own, so the
// pointer must be retained if it is to outlive the next capture or release.
engine::Image* VKUtils::getLastScreenShotImage()
{
    return g_lastImage;
}

void VKUtils::releaseLastScreenShot()
{
    if (g_lastImage)
    {
        g_lastImage->release();
        g_lastImage = nullptr;
    }
    engine::TextureCache::getInstance()->removeTextureForKey(kScreenshotTextureKey);
    if (!g_lastFile.empty())
    {
        // The texture is removed under the resolved full path, not the name that was passed in.
        engine::TextureCache::getInstance()->removeTextureForKey(
            engine::FileUtils::getInstance().fullPathForFilename(g_lastFile));
        g_lastFile.clear();
    }
}

bool VKUtils::saveLastScreenShot(const std::string& path, bool jpg, bool unpremultiply)
{
    if (g_lastImage)
    {
        const engine::Image* source = g_lastImage;
        // Declared outside the block below because source may point to it until the save is done.
        engine::Image copy;
        if (unpremultiply)
        {
            // On a copy: the kept image stays premultiplied for the next save and for its texture.
            if (!copy.initWithRawData(g_lastImage->getData(), g_lastImage->getWidth(), g_lastImage->getHeight(),
                    false))
            {
                logLine("saveLastScreenShot", "can't copy the picture");
                return false;
            }
            VKGraphics::unblendAlpha(&copy);
            source = &copy;
        }
        if (!source->saveToFile(path, jpg))
        {
            logLine("saveLastScreenShot", "can't write " + path);
            return false;
        }
        return true;
    }
    if (g_lastFile.empty())
    {
        logLine("saveLastScreenShot", "no screenshot");
        return false;
    }
    // Only a PNG wanted as JPEG is decoded and written anew; other files are copied byte for byte.
    // The unpremultiply flag has no effect on screenshots that came from a file.
    if (jpg && endsWith(g_lastFile, ".png"))
    {
        engine::Image image;
        if (!image.initWithImageFile(g_lastFile, false) || !image.saveToFile(path, true))
        {
            logLine("saveLastScreenShot", "can't convert " + g_lastFile + " to " + path);
            return false;
        }
        return true;
    }
    const std::vector<uint8_t> bytes = engine::FileUtils::getInstance().getDataFromFile(g_lastFile);
    if (bytes.empty() || !engine::FileUtils::getInstance().writeDataToFile(bytes, path))
    {
        logLine("saveLastScreenShot", "can't copy " + g_lastFile + " to " + path);
        return false;
    }
    return true;
}

std::string VKUtils::saveLastScreenShot(bool jpg, bool unpremultiply)
{
    std::string folder = VKUtils::getTemporaryFolderPath();
    if (folder.empty())
        folder = engine::FileUtils::getInstance().getTemporaryPath();
    // No slash is added here, so the folder must already end with one. The name is fixed, so each
    // save with the same extension goes to the same path. An empty result means that the save
    // failed.
    const std::string path = folder + "screenshot" + (jpg ? ".jpg" : ".png");
    return saveLastScreenShot(path, jpg, unpremultiply) ? path : std::string();
}

void VKUtils::saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unpremultiply)
{
    // Three steps with the platform: ask for the folder, report the path only when the file was
    // written, then signal the end on every route.
    const std::string folder = VKUtils::callaction_retstr(VKUtils::kActionAlbumFolder, name ? name : "");
    if (folder.empty())
    {
        // "/" alone would write at the root of the file system.
        logLine("saveLastScreenShotToSystemAlbum", "no album folder");
    }
    else
    {
        const std::string path = albumFilePath(folder, name, jpg);
        if (saveLastScreenShot(path, jpg, unpremultiply))
            VKUtils::callaction_void(VKUtils::kActionAlbumSaved, path);
    }
    // The platform side may be waiting for this one whatever the save gave.
    VKUtils::callaction_void(VKUtils::kActionAlbumDone, "");
}
