#pragma once

#include "platform/base/Geometry.h"

#include <string>

namespace engine
{
class Image;
class Node;
class RenderTexture;
class Texture2D;
} // namespace engine

// The one last screenshot of the run, shared by the finish popup, the snapshot dialog and the mail and album
// functions: either an image captured from a node tree, held with one reference and cached as the texture
// "_K_VK_SC", or a picture file taken as the screenshot. At most one of the two is kept. No instances; main
// thread only. Textures answered are borrowed from the texture cache: retain one to keep it past the next
// capture or release.
class VKScreenshot
{
public:
    VKScreenshot() = delete;

    static constexpr const char* kTextureKey = "_K_VK_SC";

    // True only while a capture draws (read by the layers' scissor clipping).
    static bool s_isCaptureScreen;
    // The capture is in screen pixels.
    static bool s_isCaptureScreenFrameSize;
    // The captured node's position during the capture.
    static engine::Vec2 s_isCaptureScreenOffset;

    // captureScreen(node, zero rect, frameSize).
    static engine::Texture2D* captureScreen(engine::Node* node, bool frameSize);
    // Draws node with its children, at once, into a new last screenshot of rect (world points; zero width
    // means the visible area) and answers its texture. The node is drawn from rect's corner with anchor (0, 0)
    // and gets back its scale, position and anchor. frameSize draws in screen pixels (the view's scale).
    // Parallax nodes are shifted back by the node's capture position meanwhile. Null and a log line without GL
    // or for a null node (the last screenshot unchanged) or when the picture cannot be read back (released).
    static engine::Texture2D* captureScreen(engine::Node* node, const engine::Rect& rect, bool frameSize);
    // Takes the render texture's current picture (upright) as the last screenshot; null and a log line when it
    // cannot be read (the last screenshot is released all the same).
    static engine::Texture2D* captureScreenFromRender(engine::RenderTexture* renderTexture);
    // Takes a picture file as the last screenshot. A file that does not load is not taken: null and a log line,
    // with the last screenshot released.
    static engine::Texture2D* captureScreenFromFile(const std::string& path);

    // Null when no screenshot is kept.
    static engine::Texture2D* getLastScreenShotTexture();
    // Null when the last screenshot is not a capture.
    static engine::Image* getLastScreenShotImage();
    // Drops the kept image and the texture "_K_VK_SC", and forgets the file and removes its texture.
    static void releaseLastScreenShot();

    // Writes the last screenshot to the full path: a captured image as PNG with alpha or, with jpg, as RGB in
    // the format the extension names; unpremultiply undoes the premultiplied alpha on a copy first. A kept
    // ".png" file is converted when jpg is set; any other kept file is copied byte for byte. False and a log
    // line when nothing is kept or writing fails.
    [[nodiscard]] static bool saveLastScreenShot(const std::string& path, bool jpg, bool unpremultiply);
    // Into the platform side's temporary folder (bridge query 40; the engine's temporary folder when the
    // platform side gives none) as "screenshot.jpg" or "screenshot.png"; the full path, or "" on failure.
    static std::string saveLastScreenShot(bool jpg, bool unpremultiply);
    // Into the platform side's album folder (bridge query 5 with name; a missing final "/" is added) as name
    // without its "/", the local time "%Y%m%d%H%M%S" and ".jpg" or ".png"; then bridge action 17 with the path
    // when the save succeeded, and action 34 (empty text) in every case. An empty folder answer writes nothing
    // (logged). Null name: none.
    static void saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unpremultiply);

private:
    static void takeImage(engine::Image* image);
};
