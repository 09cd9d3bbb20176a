#pragma once

#include <string>

struct PreloadJsonResourceInfo;

// Finds what a layout file needs before it is built: the pictures that exist, the skeletons with their atlas
// pages and, for the 2.x export, the nested layouts. Reads files only, so it is safe on any thread; the
// background preloader runs it on its workers.
class VKLayerJsonPreloadScan
{
public:
    // Reads the layout and runs the scan of its export version (1.x when the root has "widgetTree"):
    // - 2.x: the pictures of layers, sprites, image views, buttons and bitmap-font labels (their .png), the
    //   skeletons with their atlas pages, nested layouts and timeline texture frames. Sprite-like and skeleton
    //   items marked "EditorOnly" or "LayoutOnly" are skipped with their subtree.
    // - 1.x: with matching sprite-sheet lists the sheet pictures (in the layout file's folder) and the
    //   skeletons, since widget pictures are then sheet frames; otherwise the widget pictures and skeletons.
    // Only files that exist are added. A missing, empty or broken file adds nothing and is logged.
    static void scanLayoutFile(const std::string& file, PreloadJsonResourceInfo& result);
};
