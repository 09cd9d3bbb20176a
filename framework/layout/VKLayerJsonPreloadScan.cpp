/*
 * Turns one layout JSON file into lists of the pictures, skeletons and nested layouts it refers
 * to, without building a node. The file is parsed whole and its root decides between a 1.x and a
 * 2.x scan; each scan walks its item tree recursively, maps an item's class text to a JsonNodeType
 * and reads the file names that kind carries. Findings go into the caller's
 * PreloadJsonResourceInfo, which is not cleared here, so several files can be scanned into one
 * result. An absent part reads as an empty path, which the add helpers drop.
 */
#include "framework/layout/VKLayerJsonPreloadScan.h"

#include "framework/layout/VKLayerJsonKinds.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/layout/VKLayerJsonValues.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The text at item.key.pathKey ("FileData"."Path" and the like); empty when any part is absent.
std::string pathOf(const engine::JsonItem& item, const char* key, const char* pathKey)
{
    const engine::JsonItem* file = item.find(key);
    return file ? file->getString(pathKey, "") : "";
}

// The scans pass on whatever they read, absent paths included; the test for empty here spares each
// of them the same test.
void addImageIfNamed(const std::string& path, PreloadJsonResourceInfo& result)
{
    if (!path.empty())
        result.addImage(path);
}

void addBitmapFontPicture(const std::string& fontPath, PreloadJsonResourceInfo& result)
{
    // "ui/num.fnt" adds "ui/num.png". A path with another ending comes back empty from
    // replaceEnding and adds nothing.
    addImageIfNamed(VKLayerJsonValues::replaceEnding(fontPath, ".fnt", ".png"), result);
}

void addSkeleton(const std::string& jsonFile, const std::string& atlasFile, PreloadJsonResourceInfo& result)
{
    // A skeleton counts only with both names; one of them missing drops it before the atlas is
    // read.
    if (jsonFile.empty() || atlasFile.empty())
        return;
    VKLayerJsonPreload::parseAtlasFile(atlasFile, result);
    result.skeletons.emplace(jsonFile, atlasFile);
}

// Adds the item's own files first and then walks its children depth first, so the recursion goes
// as deep as the layout is nested.
void scanItem2x(const engine::JsonItem& item, PreloadJsonResourceInfo& result)
{
    const JsonNodeType kind = VKLayerJsonKinds::kindOf2x(item.getString("ctype", ""));
    // The two flags count for these four kinds only; a Layer, a label or a nested layout that
    // carries one is still scanned.
    const bool mayBeEditorOnly = kind == JsonNodeType::Sprite || kind == JsonNodeType::ImageView ||
                                 kind == JsonNodeType::Button || kind == JsonNodeType::Skeleton;
    // Such items are never built from their own files, and their children are not preloaded either.
    if (mayBeEditorOnly && (item.getBool("EditorOnly", false) || item.getBool("LayoutOnly", false)))
        return;

    switch (kind)
    {
    case JsonNodeType::Layer:
    case JsonNodeType::Sprite:
    case JsonNodeType::ImageView:
        addImageIfNamed(pathOf(item, "FileData", "Path"), result);
        break;
    case JsonNodeType::Button:
        addImageIfNamed(pathOf(item, "NormalFileData", "Path"), result);
        addImageIfNamed(pathOf(item, "PressedFileData", "Path"), result);
        addImageIfNamed(pathOf(item, "DisabledFileData", "Path"), result);
        break;
    case JsonNodeType::BMFontLabel:
        addBitmapFontPicture(pathOf(item, "LabelBMFontFile_CNB", "Path"), result);
        break;
    case JsonNodeType::Skeleton:
    {
        // Only the json file is read from the item and the atlas name is derived: "a/hero.json"
        // gives "a/hero.atlas". A file without the ".json" ending has no atlas name and is skipped
        // by addSkeleton.
        const std::string jsonFile = pathOf(item, "JsonFile", "Path");
        addSkeleton(jsonFile, VKLayerJsonValues::skeletonAtlasFile(jsonFile), result);
        break;
    }
    case JsonNodeType::LayerJson:
    {
        // Only the name is noted; the nested file is not opened here. Scanning it is left to the
        // caller, and a layout that names itself cannot cause endless recursion.
        const std::string nested = pathOf(item, "FileData", "Path");
        if (!nested.empty())
            result.nestedLayouts.insert(nested);
        break;
    }
    default:
        // Particle and tiled-map files are not preloaded; the other kinds name no file.
        break;
    }

    // Children are walked for kinds that name no file as well, since pictures may sit below them.
    if (const engine::JsonItem* children = item.find("Children"))
    {
        for (const engine::JsonItem& child : children->getChildren())
            scanItem2x(child, result);
    }
}

void scanTimelines2x(const engine::JsonItem& content, PreloadJsonResourceInfo& result)
{
    const engine::JsonItem* animation = content.find("Animation");
    const engine::JsonItem* timelines = animation ? animation->find("Timelines") : nullptr;
    if (!timelines)
        return;
    for (const engine::JsonItem& timeline : timelines->getChildren())
    {
        // Timelines of another property are passed over whole, so a frame's "TextureFile" counts
        // only under "FileData".
        if (std::string(timeline.getString("Property", "")) != "FileData")
            continue;
        if (const engine::JsonItem* frames = timeline.find("Frames"))
        {
            for (const engine::JsonItem& frame : frames->getChildren())
                addImageIfNamed(pathOf(frame, "TextureFile", "Path"), result);
        }
    }
}

void scan2x(const engine::JsonItem& root, PreloadJsonResourceInfo& result)
{
    // The 2.x data sits two levels down, in root.Content.Content. If either level is absent the
    // scan ends quietly with nothing added.
    const engine::JsonItem* outer = root.find("Content");
    const engine::JsonItem* content = outer ? outer->find("Content") : nullptr;
    if (!content)
        return;
    // The item tree and the timelines are independent: a layout without "ObjectData" still gets
    // its timeline pictures.
    if (const engine::JsonItem* objectData = content->find("ObjectData"))
        scanItem2x(*objectData, result);
    scanTimelines2x(*content, result);
}

// "customProperty" is a JSON text of its own naming the skeleton's two files.
void addSkeleton1x(const engine::JsonItem& options, PreloadJsonResourceInfo& result)
{
    // An absent property reads as an empty text; a text that does not parse gives a null item and
    // no skeleton.
    const std::string text = options.getString("customProperty", "");
    std::unique_ptr<engine::JsonItem> property = engine::JsonItem::parse(text.data(), text.size());
    if (property)
        addSkeleton(property->getString("JsonFile", ""), property->getString("AtlasFile", ""), result);
}

// Without sprite sheets the widgets' pictures are files of their own.
void addWidgetPictures1x(JsonNodeType kind, const engine::JsonItem& options, PreloadJsonResourceInfo& result)
{
    switch (kind)
    {
    case JsonNodeType::Sprite:
        addImageIfNamed(pathOf(options, "fileNameData", "path"), result);
        break;
    case JsonNodeType::BMFontLabel:
        addBitmapFontPicture(pathOf(options, "fileNameData", "path"), result);
        break;
    case JsonNodeType::Button:
        addImageIfNamed(pathOf(options, "normalData", "path"), result);
        addImageIfNamed(pathOf(options, "pressedData", "path"), result);
        addImageIfNamed(pathOf(options, "disabledData", "path"), result);
        break;
    default:
        break;
    }
}

void scanWidget1x(const engine::JsonItem& widget, bool isSheetMode, PreloadJsonResourceInfo& result)
{
    const JsonNodeType kind = VKLayerJsonKinds::kindOf1x(widget.getString("classname", ""));
    if (const engine::JsonItem* options = widget.find("options"))
    {
        // Skeletons are tested first because they name their own files in both modes; only the
        // other widgets depend on the sheet mode.
        if (kind == JsonNodeType::Skeleton)
            addSkeleton1x(*options, result);
        else if (!isSheetMode)
            addWidgetPictures1x(kind, *options, result);
    }
    if (const engine::JsonItem* children = widget.find("children"))
    {
        for (const engine::JsonItem& child : children->getChildren())
            scanWidget1x(child, isSheetMode, result);
    }
}

void scan1x(const engine::JsonItem& root, const std::string& file, PreloadJsonResourceInfo& result)
{
    const engine::JsonItem* sheets = root.find("textures");
    const engine::JsonItem* sheetPictures = root.find("texturesPng");
    const int sheetCount = sheets ? sheets->getChildCount() : 0;
    // Two entries in "textures" with two in "texturesPng" mean sheet mode; two with one, or no
    // "texturesPng" at all, fall back to the widgets' own pictures. The null test must stand
    // before the count.
    const bool isSheetMode = sheetCount > 0 && sheetPictures && sheetPictures->getChildCount() == sheetCount;
    if (isSheetMode)
    {
        // "ui/main.json" gives "ui/". Without a slash rfind answers npos, npos + 1 wraps to 0 and
        // the folder is empty.
        const std::string folder = file.substr(0, file.rfind('/') + 1);
        for (const engine::JsonItem& picture : sheetPictures->getChildren())
            addImageIfNamed(folder + picture.getText(), result);
    }
    if (const engine::JsonItem* tree = root.find("widgetTree"))
        scanWidget1x(*tree, isSheetMode, result);
}

} // namespace

void VKLayerJsonPreloadScan::scanLayoutFile(const std::string& file, PreloadJsonResourceInfo& result)
{
    const std::vector<uint8_t> data = engine::FileUtils::getInstance().getDataFromFile(file);
    std::string error;
    std::unique_ptr<engine::JsonItem> root =
        engine::JsonItem::parse(reinterpret_cast<const char*>(data.data()), data.size(), &error);
    if (!root)
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s %s", "parseJson", file.c_str(),
                           error.c_str());
        return;
    }
    if (root->find("widgetTree"))
        scan1x(*root, file, result);
    else
        scan2x(*root, result);
}
