/*
 * Loads sprite sheets from property lists and hands out their frames by name. The
 * addSpriteFramesWithFile overloads meet in the one that takes a texture, which parses the sheet
 * and stores each frame through addSpriteFrame. m_frames holds one retain per entry, while
 * m_sheets records only which names each plist brought in, keyed by full path. Removal by sheet
 * goes through those names.
 */
#include "platform/render/SpriteFrameCache.h"

#include "platform/base/Geometry.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/value/PropertyList.h"
#include "platform/value/Value.h"

#include <unordered_map>

namespace engine
{

namespace
{

// A missing key gives a shared null Value, so callers can chain conversions without testing each
// key. Otherwise the reference points into map, which must outlive it.
const Value& field(const ValueMap& map, const char* key)
{
    static const Value kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : it->second;
}

// Keeps the trailing slash, so a file name can be appended directly: "ui/menu.plist" gives "ui/".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache instance;
    return &instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    // A null texture makes the last overload find the picture through the sheet's metadata.
    return addSpriteFramesWithFile(plist, static_cast<Texture2D*>(nullptr));
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture)
    {
        ENGINE_LOG("SpriteFrameCache: no picture %s for %s", textureFile.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    const std::string path = FileUtils::getInstance().fullPathForFilename(plist);
    const ValueMap sheet = PropertyList::readValueMap(path);
    const ValueMap& frames = field(sheet, "frames").asValueMap();
    if (frames.empty())
    {
        ENGINE_LOG("SpriteFrameCache: %s has no frames", plist.c_str());
        return false;
    }
    const ValueMap& metadata = field(sheet, "metadata").asValueMap();
    const int format = field(metadata, "format").asInt();
    if (format < 0 || format > 3)
    {
        ENGINE_LOG("SpriteFrameCache: %s has unknown format %d", plist.c_str(), format);
        return false;
    }
    if (!texture)
    {
        // The picture's name comes from the first of two metadata keys that is filled in, else
        // from the plist's own path: "ui/menu.plist" gives "ui/menu.png". A relative name is taken
        // from the plist's folder, and one starting with a slash is used as it is.
        std::string picture = field(metadata, "textureFileName").asString();
        if (picture.empty())
            picture = field(metadata, "realTextureFileName").asString();
        if (picture.empty())
        {
            const size_t dot = path.rfind('.');
            picture = (dot == std::string::npos ? path : path.substr(0, dot)) + ".png";
        }
        else if (picture[0] != '/')
        {
            picture = folderOf(path) + picture;
        }
        texture = TextureCache::getInstance()->addImage(picture);
        if (!texture)
        {
            ENGINE_LOG("SpriteFrameCache: no picture %s for %s", picture.c_str(), plist.c_str());
            return false;
        }
    }

    // The entry is created only once the frames, format and picture have all been accepted, so a
    // failed load never counts as loaded. Loading the same sheet again adds to the same set.
    std::unordered_set<std::string>& names = m_sheets[path];
    for (const auto& entry : frames)
    {
        const ValueMap& f = entry.second.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        // Format 0 stores separate numbers, formats 1 and 2 store strings, and format 3 stores
        // strings under other keys. Rotation is read only for formats 2 and 3.
        if (format == 0)
        {
            rect = Rect(field(f, "x").asFloat(), field(f, "y").asFloat(), field(f, "width").asFloat(),
                        field(f, "height").asFloat());
            offset = Vec2(field(f, "offsetX").asFloat(), field(f, "offsetY").asFloat());
            original = Size(field(f, "originalWidth").asFloat(), field(f, "originalHeight").asFloat());
            // One missing dimension is enough to treat the frame as untrimmed.
            if (original.width == 0.0f || original.height == 0.0f)
                original = rect.size;
        }
        else if (format == 3)
        {
            rect = rectFromString(field(f, "textureRect").asString());
            offset = pointFromString(field(f, "spriteOffset").asString());
            original = sizeFromString(field(f, "spriteSourceSize").asString());
            rotated = field(f, "textureRotated").asBool();
        }
        else
        {
            rect = rectFromString(field(f, "frame").asString());
            offset = pointFromString(field(f, "offset").asString());
            original = sizeFromString(field(f, "sourceSize").asString());
            rotated = format == 2 && field(f, "rotated").asBool();
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        if (!frame)
            continue;
        // The new frame is autoreleased; the retain taken in here is what keeps it.
        addSpriteFrame(frame, entry.first);
        names.insert(entry.first);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return m_sheets.count(FileUtils::getInstance().fullPathForFilename(plist)) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame)
        return;
    // Retaining before the old entry is released matters when the same frame is added again: its
    // count goes from 1 to 2 and back, instead of reaching 0.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end())
    {
        it->second->release();
        it->second = frame;
        return;
    }
    m_frames[name] = frame;
}

// The caller gets no retain of its own and must take one to keep the frame beyond its removal from
// the cache.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    const auto it = m_frames.find(name);
    if (it == m_frames.end())
    {
        ENGINE_LOG("SpriteFrameCache: no frame %s", name.c_str());
        return nullptr;
    }
    return it->second;
}

// The sheet's name set is left alone, so the sheet still counts as loaded until
// removeUnusedSpriteFrames or a removal by sheet drops it.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    auto it = m_frames.find(name);
    if (it == m_frames.end())
        return;
    it->second->release();
    m_frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    auto sheet = m_sheets.find(FileUtils::getInstance().fullPathForFilename(plist));
    if (sheet == m_sheets.end())
        return;
    // Removing a frame changes only m_frames, so the set being walked here stays intact. Names
    // already gone are skipped.
    for (const std::string& name : sheet->second)
        removeSpriteFrameByName(name);
    m_sheets.erase(sheet);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    for (auto it = m_frames.begin(); it != m_frames.end();)
    {
        // A count of 1 is the cache's own retain, so nobody else holds the frame.
        if (it->second->getReferenceCount() == 1)
        {
            it->second->release();
            it = m_frames.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // A sheet whose frames are all gone counts as not loaded.
    for (auto sheet = m_sheets.begin(); sheet != m_sheets.end();)
    {
        bool isAnyLeft = false;
        // One surviving name keeps the whole sheet listed.
        for (const std::string& name : sheet->second)
            isAnyLeft = isAnyLeft || m_frames.count(name) > 0;
        sheet = isAnyLeft ? std::next(sheet) : m_sheets.erase(sheet);
    }
}

// Frames retained elsewhere live on, but all sheets count as not loaded afterwards.
void SpriteFrameCache::removeSpriteFrames()
{
    for (auto& entry : m_frames)
        entry.second->release();
    m_frames.clear();
    m_sheets.clear();
}

} // namespace engine
