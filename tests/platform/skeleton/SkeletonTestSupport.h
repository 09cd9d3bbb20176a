#pragma once
// Helpers for the skeleton tests in this folder only.

#include "platform/base/Ref.h"
#include "platform/files/FileUtils.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasTextures.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonFileLoader.h"
#include "platform/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skeleton_test
{

// Puts the whole process into a locale whose decimal point is a comma (de_DE.UTF-8, which
// tools/install-deps.sh generates) for the scope, and back into the one before at the end.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_saved = current ? current : "C";
        m_isSet = std::setlocale(LC_ALL, "de_DE.UTF-8") && std::localeconv()->decimal_point[0] == ',';
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool isSet() const { return m_isSet; }

private:
    std::string m_saved;
    bool m_isSet = false;
};

} // namespace skeleton_test

// Skips the test when the decimal-comma locale is missing, or fails it where VELLI_REQUIRE_GL is set (CI,
// whose set-up installs the locale, so a skip there would hide a missing set-up step).
#define VELLI_SKIP_WITHOUT_DECIMAL_COMMA_LOCALE()                                                                  \
    do                                                                                                             \
    {                                                                                                              \
        if (std::getenv("VELLI_REQUIRE_GL"))                                                                       \
            FAIL() << "locale de_DE.UTF-8 missing (tools/install-deps.sh makes it), and VELLI_REQUIRE_GL is set";  \
        GTEST_SKIP() << "locale de_DE.UTF-8 missing on this machine (tools/install-deps.sh generates it)";         \
    } while (false)

namespace skeleton_test
{

// Stands in for an engine texture: only its reference count matters here.
class FakeTexture : public engine::Ref
{
public:
    FakeTexture() = default;
};

// How far angle `a` lies from `b` around the circle, in -180..180: a rotation of 330 is the pose of -30.
inline float angleFrom(float a, float b)
{
    float difference = std::fmod(a - b, 360.0f);
    if (difference > 180.0f)
        difference -= 360.0f;
    else if (difference < -180.0f)
        difference += 360.0f;
    return difference;
}

inline std::string dataPath(const std::string& name)
{
    return std::string(VELLI_TEST_DATA) + "/platform/skeleton/data/" + name;
}

inline std::string readFile(const std::string& path)
{
    return engine::FileUtils::getInstance().getStringFromFile(path);
}

// Installs a texture loader that answers one fake 64 x 64 texture for every path and records the
// paths asked for; removes the loader and the named textures when it goes.
class FakeTextureLoader
{
public:
    explicit FakeTextureLoader(bool isPremultiplied = true) : m_texture(new FakeTexture())
    {
        engine::AtlasTextures::setLoader([this, isPremultiplied](const std::string& path) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paths.push_back(path);
            m_texture->retain();
            return engine::SkeletonTexture{m_texture, 64, 64, isPremultiplied};
        });
    }
    ~FakeTextureLoader()
    {
        engine::AtlasTextures::setLoader(nullptr);
        engine::AtlasTextures::clearNamedTextures();
        m_texture->release();
    }
    FakeTexture* texture() const { return m_texture; }
    std::vector<std::string> paths()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }

private:
    FakeTexture* m_texture;
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

// The fixture's atlas, loader and data, destroyed in the order data, loader, atlas.
struct LoadedSkeleton
{
    std::unique_ptr<engine::Atlas> atlas;
    std::unique_ptr<engine::AttachmentLoader> loader;
    std::unique_ptr<engine::SkeletonData> data;
    std::string error;
};

inline LoadedSkeleton loadSkeleton(const std::string& jsonPath, const std::string& atlasPath)
{
    LoadedSkeleton loaded;
    loaded.atlas = engine::SkeletonFileLoader::loadAtlas(atlasPath);
    if (!loaded.atlas)
        return loaded;
    loaded.loader = std::make_unique<engine::AttachmentLoader>(*loaded.atlas);
    engine::SkeletonJson reader(*loaded.loader);
    loaded.data = engine::SkeletonFileLoader::loadSkeletonData(reader, jsonPath);
    loaded.error = reader.getError();
    return loaded;
}

inline LoadedSkeleton loadFixture()
{
    return loadSkeleton(dataPath("fixture.json"), dataPath("fixture.atlas"));
}

// Skeleton JSON written in a test, read over a one-page atlas whose 8 x 8 regions are named "r" and
// "q". Needs a FakeTextureLoader alive.
inline LoadedSkeleton readInline(const std::string& json)
{
    LoadedSkeleton loaded;
    loaded.atlas = engine::Atlas::createFromText(
        "p.png\nsize: 16,8\nr\n  xy: 0, 0\n  size: 8, 8\nq\n  xy: 8, 0\n  size: 8, 8\n", "");
    loaded.loader = std::make_unique<engine::AttachmentLoader>(*loaded.atlas);
    engine::SkeletonJson reader(*loaded.loader);
    loaded.data = reader.readSkeletonData(json.data(), json.size());
    loaded.error = reader.getError();
    return loaded;
}

} // namespace skeleton_test
