/*
 * Answers atlas pages with textures from a process-wide table of named entries, or else from one
 * installed loader. A single mutex guards both the map and the loader. The table owns one
 * reference for each non-null texture stored in it, and whichever call drops an entry gives that
 * reference back once the lock is released.
 */
#include "platform/skeleton/AtlasTextures.h"

#include "platform/base/Ref.h"

#include <map>
#include <mutex>

namespace engine
{

namespace
{

struct TextureTable
{
    std::mutex mutex;
    std::map<std::string, SkeletonTexture> named;
    AtlasTextures::Loader loader;
};

// Never destroyed: workers may still resolve pages while the process exits.
TextureTable& table()
{
    // Initialising a local static is thread-safe, so threads racing on the first call still share
    // one table.
    static TextureTable* instance = new TextureTable();
    return *instance;
}

} // namespace

void AtlasTextures::setLoader(Loader loader)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    table().loader = std::move(loader);
}

void AtlasTextures::addNamedTexture(const std::string& key, const SkeletonTexture& texture)
{
    // Retained before the old entry is released, so storing the same texture again under its key
    // cannot drop its last reference.
    if (texture.texture)
        texture.texture->retain();
    SkeletonTexture replaced;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        SkeletonTexture& slot = table().named[key];
        replaced = slot;
        slot = texture;
    }
    // Released outside the lock, because the mutex is not recursive and a destructor that came
    // back to this table would deadlock.
    if (replaced.texture)
        replaced.texture->release();
}

SkeletonTexture AtlasTextures::getNamedTexture(const std::string& key)
{
    std::lock_guard<std::mutex> lock(table().mutex);
    auto found = table().named.find(key);
    return found == table().named.end() ? SkeletonTexture() : found->second;
}

void AtlasTextures::removeNamedTexture(const std::string& key)
{
    SkeletonTexture removed;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        auto found = table().named.find(key);
        if (found == table().named.end())
            return;
        removed = found->second;
        table().named.erase(found);
    }
    if (removed.texture)
        removed.texture->release();
}

void AtlasTextures::clearNamedTextures()
{
    std::map<std::string, SkeletonTexture> removed;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        removed.swap(table().named);
    }
    for (auto& entry : removed)
    {
        if (entry.second.texture)
            entry.second.texture->release();
    }
}

SkeletonTexture AtlasTextures::resolve(const std::string& name, const std::string& path)
{
    Loader loader;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        auto found = table().named.find(name);
        if (found != table().named.end())
        {
            // Retained while still locked; otherwise a removal on another thread could release the
            // texture between the lookup and the retain. An entry with a null texture still counts
            // as found, so the loader is not asked.
            if (found->second.texture)
                found->second.texture->retain();
            return found->second;
        }
        loader = table().loader;
    }
    // Outside the lock: the loader may decode a file.
    return loader ? loader(path) : SkeletonTexture();
}

} // namespace engine
