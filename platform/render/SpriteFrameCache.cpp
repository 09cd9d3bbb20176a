#include "platform/render/SpriteFrameCache.h"

#include "platform/base/Geometry.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

// Sprite sheets are XML property lists: a root dict with "frames" (frame name -> dict of fields) and
// "metadata" (format, textureFileName). Only the few scalar fields of a frame are needed, so the frame
// dicts are read straight from the XML into text fields instead of through a generic value tree.

namespace engine
{

namespace
{

using Fields = std::unordered_map<std::string, std::string>;

const tinyxml2::XMLElement* valueAfterKey(const tinyxml2::XMLElement* dict, const char* key)
{
    for (const tinyxml2::XMLElement* e = dict ? dict->FirstChildElement("key") : nullptr; e;
         e = e->NextSiblingElement("key"))
    {
        if (e->GetText() && std::string(e->GetText()) == key)
            return e->NextSiblingElement();
    }
    return nullptr;
}

// Scalar fields of a dict: strings, numbers, and true/false as "1"/"0".
Fields readFields(const tinyxml2::XMLElement* dict)
{
    Fields fields;
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key"))
    {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value || !key->GetText())
            continue;
        const std::string kind = value->Name();
        if (kind == "true" || kind == "false")
            fields[key->GetText()] = kind == "true" ? "1" : "0";
        else if (kind == "string" || kind == "integer" || kind == "real")
            fields[key->GetText()] = value->GetText() ? value->GetText() : "";
    }
    return fields;
}

float number(const Fields& fields, const char* key)
{
    const auto it = fields.find(key);
    return it == fields.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

const std::string& text(const Fields& fields, const char* key)
{
    static const std::string kEmpty;
    const auto it = fields.find(key);
    return it == fields.end() ? kEmpty : it->second;
}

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
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(plist);
    const std::string content = files.getStringFromFile(path);
    if (content.empty())
    {
        ENGINE_LOG("SpriteFrameCache: can't read %s", plist.c_str());
        return false;
    }
    return addFramesFromText(content, path, texture);
}

bool SpriteFrameCache::addFramesFromText(const std::string& content, const std::string& plistPath,
                                         Texture2D* texture)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(content.c_str(), content.size()) != tinyxml2::XML_SUCCESS)
    {
        ENGINE_LOG("SpriteFrameCache: %s is no property list", plistPath.c_str());
        return false;
    }
    const tinyxml2::XMLElement* plistElement = document.FirstChildElement("plist");
    const tinyxml2::XMLElement* root = plistElement ? plistElement->FirstChildElement("dict") : nullptr;
    const tinyxml2::XMLElement* frames = valueAfterKey(root, "frames");
    if (!frames || std::string(frames->Name()) != "dict")
    {
        ENGINE_LOG("SpriteFrameCache: %s has no frames", plistPath.c_str());
        return false;
    }
    int format = 0;
    const tinyxml2::XMLElement* metadata = valueAfterKey(root, "metadata");
    Fields meta;
    if (metadata && std::string(metadata->Name()) == "dict")
    {
        meta = readFields(metadata);
        format = static_cast<int>(number(meta, "format"));
    }
    if (format < 0 || format > 3)
    {
        ENGINE_LOG("SpriteFrameCache: %s has unknown format %d", plistPath.c_str(), format);
        return false;
    }
    if (!texture)
    {
        std::string picture = text(meta, "textureFileName");
        if (picture.empty())
            picture = text(meta, "realTextureFileName");
        if (picture.empty())
        {
            const size_t dot = plistPath.rfind('.');
            picture = (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
        }
        else if (picture[0] != '/')
        {
            picture = folderOf(plistPath) + picture;
        }
        texture = TextureCache::getInstance()->addImage(picture);
        if (!texture)
        {
            ENGINE_LOG("SpriteFrameCache: no picture %s for %s", picture.c_str(), plistPath.c_str());
            return false;
        }
    }

    std::unordered_set<std::string>& names = m_sheets[plistPath];
    for (const tinyxml2::XMLElement* key = frames->FirstChildElement("key"); key; key = key->NextSiblingElement("key"))
    {
        const tinyxml2::XMLElement* dict = key->NextSiblingElement();
        if (!key->GetText() || !dict || std::string(dict->Name()) != "dict")
            continue;
        const Fields f = readFields(dict);
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        if (format == 0)
        {
            rect = Rect(number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height"));
            offset = Vec2(number(f, "offsetX"), number(f, "offsetY"));
            original = Size(number(f, "originalWidth"), number(f, "originalHeight"));
            if (original.width == 0.0f || original.height == 0.0f)
                original = rect.size;
        }
        else if (format == 3)
        {
            rect = rectFromString(text(f, "textureRect"));
            offset = pointFromString(text(f, "spriteOffset"));
            original = sizeFromString(text(f, "spriteSourceSize"));
            rotated = text(f, "textureRotated") == "1";
        }
        else
        {
            rect = rectFromString(text(f, "frame"));
            offset = pointFromString(text(f, "offset"));
            original = sizeFromString(text(f, "sourceSize"));
            rotated = format == 2 && text(f, "rotated") == "1";
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        if (!frame)
            continue;
        addSpriteFrame(frame, key->GetText());
        names.insert(key->GetText());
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
    for (const std::string& name : sheet->second)
        removeSpriteFrameByName(name);
    m_sheets.erase(sheet);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    for (auto it = m_frames.begin(); it != m_frames.end();)
    {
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
        for (const std::string& name : sheet->second)
            isAnyLeft = isAnyLeft || m_frames.count(name) > 0;
        sheet = isAnyLeft ? std::next(sheet) : m_sheets.erase(sheet);
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    for (auto& entry : m_frames)
        entry.second->release();
    m_frames.clear();
    m_sheets.clear();
}

} // namespace engine
