#pragma once

#include <memory>
#include <string>

namespace engine
{

class Atlas;
class SkeletonData;
class SkeletonJson;

// Loads the two files of a skeleton through the engine's file utilities. Safe on worker threads.
class SkeletonFileLoader
{
public:
    // Page files are looked for in the atlas file's folder. Null and a log line when the file is missing
    // or holds no page.
    static std::unique_ptr<Atlas> loadAtlas(const std::string& atlasFile);
    // Null when the file is missing or unreadable (the reader's error text says why).
    static std::unique_ptr<SkeletonData> loadSkeletonData(SkeletonJson& reader, const std::string& jsonFile);
};

} // namespace engine
