#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine
{

class SpriteFrame;
class Texture2D;

// Sprite frames by name, retained by the cache, mostly from sprite-sheet property lists (format 0 to 3:
// "frames" with frame/offset/rotated/sourceSize, or x/y/width/height/offsetX/offsetY/originalWidth/
// originalHeight; "metadata" with textureFileName). Main thread only.
class SpriteFrameCache
{
public:
    static SpriteFrameCache* getInstance();

    // The picture is the metadata's textureFileName beside the sheet, else the sheet's name with ".png".
    // A frame name already present is replaced. False and a log line when the sheet or its picture can't be
    // read (nothing is added).
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Borrowed; null (and a log line) when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops every frame nobody else retains.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, SpriteFrame*> m_frames;
    // Sheet full path -> the frame names it added.
    std::unordered_map<std::string, std::unordered_set<std::string>> m_sheets;
};

} // namespace engine
