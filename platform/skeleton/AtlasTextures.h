#pragma once

#include <functional>
#include <string>

namespace engine
{

class Ref;

// What an atlas page draws with: the engine texture (a Ref the renderer casts back to its texture class)
// and the facts the runtime needs without touching GL. A null texture means the page draws nothing.
struct SkeletonTexture
{
    Ref* texture = nullptr;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool isPremultiplied = false;
};

// Where atlas pages get their textures: first the process-wide table of named textures, keyed by the
// page name as written in the atlas; otherwise the loader that the texture side installs, given the page
// file's path (atlas folder + page name). Until a loader is installed such pages have no texture.
// Every function is safe on any thread; the loader itself must be too (workers build atlases) and must
// not touch GL there.
class AtlasTextures
{
public:
    // Answers the texture for a page file path, retained for the caller; a null texture on failure.
    using Loader = std::function<SkeletonTexture(const std::string& path)>;

    static void setLoader(Loader loader);

    // Adds or replaces; the table retains the texture and releases the one it replaces.
    static void addNamedTexture(const std::string& key, const SkeletonTexture& texture);
    // Borrowed; a null texture when the key is absent.
    static SkeletonTexture getNamedTexture(const std::string& key);
    static void removeNamedTexture(const std::string& key);
    static void clearNamedTextures();

    // The table's entry for `name` when there is one, else the loader's answer for `path`. The result's
    // texture, when not null, is retained for the caller.
    static SkeletonTexture resolve(const std::string& name, const std::string& path);
};

} // namespace engine
