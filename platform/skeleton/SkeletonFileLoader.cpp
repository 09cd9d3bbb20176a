/*
 * Reads an atlas or a skeleton file through FileUtils and hands its content to the parser, which
 * builds the object the caller then owns.
 */
#include "platform/skeleton/SkeletonFileLoader.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonJson.h"

namespace engine
{

std::unique_ptr<Atlas> SkeletonFileLoader::loadAtlas(const std::string& atlasFile)
{
    FileUtils& files = FileUtils::getInstance();
    // Resolved first because the folder of the full path is where the atlas pages are looked for.
    const std::string fullPath = files.fullPathForFilename(atlasFile);
    const std::string text = files.getStringFromFile(fullPath);
    if (text.empty())
    {
        ENGINE_LOG("SkeletonFileLoader::loadAtlas: cannot read %s", atlasFile.c_str());
        return nullptr;
    }
    return Atlas::createFromText(text, Atlas::folderOf(fullPath));
}

std::unique_ptr<SkeletonData> SkeletonFileLoader::loadSkeletonData(SkeletonJson& reader, const std::string& jsonFile)
{
    // No check for empty bytes here: the reader gets them with their length and reports the
    // failure itself.
    const std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(jsonFile);
    return reader.readSkeletonData(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace engine
