/*
 * Shares one retained texture per key and answers a load from the map when the key is already
 * there. Otherwise the load decodes and uploads with m_mutex free, then goes through insertLocked,
 * which looks again before storing. Async requests travel from m_requests through loaderLoop to a
 * posted lambda, with the queue and counters under m_loaderMutex. The two mutexes are never held
 * together, and neither is held while a user callback runs or while the cache releases a texture.
 */
#include "platform/render/TextureCache.h"

#include "platform/base/LoaderRegistry.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/AtlasTextures.h"

#include <chrono>
#include <vector>

// Async loading: one loader thread takes requests in order, decodes them into Images and posts the upload
// and the callback to the main-thread queue. Every request, success or failure, posts exactly one result;
// the main thread then looks the path up again, so a texture cached in the meantime (by a sync load or an
// earlier request) is shared instead of uploaded twice.

namespace engine
{

namespace
{

constexpr const char* kLoaderName = "TextureCache";

} // namespace

TextureCache* TextureCache::getInstance()
{
    static TextureCache instance;
    return &instance;
}

TextureCache::~TextureCache()
{
    // The registered function captures this, so it is withdrawn before the teardown starts.
    LoaderRegistry::remove(kLoaderName);
    {
        std::lock_guard<std::mutex> lock(m_loaderMutex);
        // Set under the mutex: otherwise the change could fall between the loader's test and its
        // sleep, the wake-up would be lost and the join would hang.
        m_isStopping = true;
    }
    m_loaderWake.notify_all();
    // Joinable only if a request ever started the thread. The loader leaves without decoding what
    // is still queued.
    if (m_loader.joinable())
        m_loader.join();
}

Texture2D* TextureCache::findLocked(const std::string& key) const
{
    const auto it = m_textures.find(key);
    return it == m_textures.end() ? nullptr : it->second;
}

Texture2D* TextureCache::insertLocked(const std::string& key, Texture2D* texture)
{
    // Another thread may have cached the key meanwhile: keep that one, the new texture is autoreleased.
    if (Texture2D* cached = findLocked(key))
        return cached;
    // The cache's own reference; the pending autorelease would otherwise take the last one.
    texture->retain();
    m_textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& filename, bool premultiply)
{
    const std::string path = FileUtils::getInstance().fullPathForFilename(filename);
    {
        // The lock covers the lookup only, so a worker in getTextureForWorker doesn't wait for a
        // file to be read and decoded.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Texture2D* cached = findLocked(path))
            return cached;
    }
    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(path, premultiply))
        texture = Texture2D::createWithImage(image);
    // The texture keeps no pointer to the image, so the image goes whether or not the load worked.
    image->release();
    if (!texture)
    {
        ENGINE_LOG("TextureCache: can't load %s", filename.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return insertLocked(path, texture);
}

// The key is used as given, not resolved to a path. When it is already cached the image isn't
// looked at, so even a null one gets the cached texture.
Texture2D* TextureCache::addImage(const Image* image, const std::string& key)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Texture2D* cached = findLocked(key))
            return cached;
    }
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture)
    {
        ENGINE_LOG("TextureCache: no texture for key %s", key.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return insertLocked(key, texture);
}

void TextureCache::addImageAsync(const std::string& filename, const Callback& callback, bool premultiply)
{
    const std::string path = FileUtils::getInstance().fullPathForFilename(filename);
    Texture2D* cached = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        cached = findLocked(path);
    }
    // Called with the lock dropped, since the callback may use the cache again and m_mutex is not
    // recursive.
    if (cached)
    {
        if (callback)
            callback(cached);
        return;
    }
    // Read here, on the thread holding the context, so that the loader thread decodes against the GL limit.
    Image::getMaxTextureSide();
    bool isLoaderStarted = false;
    {
        std::lock_guard<std::mutex> lock(m_loaderMutex);
        m_requests.push_back({path, premultiply, callback});
        // Counted in the same locked step as the push, so isLoading() can't miss a queued request.
        // The lambda posted by loaderLoop counts it off.
        ++m_waitingForCallback;
        if (!m_loader.joinable())
        {
            // The new thread begins by locking m_loaderMutex, so it waits for this block to end
            // and then finds the request.
            m_loader = std::thread([this]() { loaderLoop(); });
            isLoaderStarted = true;
        }
    }
    m_loaderWake.notify_one();
    if (isLoaderStarted)
        LoaderRegistry::add(kLoaderName, [this](int timeoutMs) { return waitForLoader(timeoutMs); });
}

void TextureCache::loaderLoop()
{
    std::unique_lock<std::mutex> lock(m_loaderMutex);
    for (;;)
    {
        m_loaderWake.wait(lock, [this]() { return m_isStopping || !m_requests.empty(); });
        if (m_isStopping)
            return;
        // Not held across the next wait, so addImageAsync and the destructor can still get the
        // mutex. The state may change meanwhile, hence the repeated tests below.
        lock.unlock();
        MainThreadQueue::waitWhileWorkersHeld();
        lock.lock();
        if (m_isStopping)
            return;
        if (m_requests.empty())
            continue;
        Request request = std::move(m_requests.front());
        m_requests.pop_front();
        // Raised under the same lock as the pop. With one request, queue size and m_decoding go
        // from 1 and 0 to 0 and 1, so waitForLoader doesn't mistake a request in hand for an idle
        // loader.
        ++m_decoding;
        lock.unlock();

        Image* image = new Image();
        if (!image->initWithImageFile(request.fullPath, request.premultiply))
        {
            image->release();
            image = nullptr;
        }
        // The lambda takes over the loader's reference to the image and carries its own copy of
        // the request. A null image reports a failed decode.
        MainThreadQueue::getInstance().post([this, image, request]() {
            Texture2D* texture = nullptr;
            {
                std::lock_guard<std::mutex> cacheLock(m_mutex);
                texture = findLocked(request.fullPath);
            }
            // A texture found in the cache wins even when this decode failed, so the callback can
            // get one despite a null image.
            if (!texture && image)
            {
                texture = Texture2D::createWithImage(image);
                if (texture)
                {
                    std::lock_guard<std::mutex> cacheLock(m_mutex);
                    texture = insertLocked(request.fullPath, texture);
                }
            }
            if (image)
                image->release();
            if (!texture)
                ENGINE_LOG("TextureCache: async load of %s failed", request.fullPath.c_str());
            {
                std::lock_guard<std::mutex> loaderLock(m_loaderMutex);
                // Lowered before the callback, so isLoading() asked inside the last outstanding
                // callback is already false; with two outstanding, the first still sees a count of
                // 1.
                --m_waitingForCallback;
            }
            if (request.callback)
                request.callback(texture);
        });

        lock.lock();
        // Lowered only after the post, so an idle loader means the results are already in the
        // main-thread queue.
        --m_decoding;
        if (m_requests.empty() && m_decoding == 0)
            m_loaderIdle.notify_all();
    }
}

// Both branches must end with one reference held for the page: addImage only lends its texture, so
// it is retained here, while getTextureForWorker has done so already.
void TextureCache::provideSkeletonPages()
{
    AtlasTextures::setLoader([](const std::string& path) {
        SkeletonTexture page;
        Texture2D* texture = nullptr;
        if (MainThreadQueue::isMainThread())
        {
            texture = getInstance()->addImage(path);
            if (texture)
                texture->retain();
        }
        else
        {
            texture = getInstance()->getTextureForWorker(path);
        }
        if (!texture)
            return page;
        page.texture = texture;
        page.pixelWidth = texture->getPixelsWide();
        page.pixelHeight = texture->getPixelsHigh();
        page.isPremultiplied = texture->hasPremultipliedAlpha();
        return page;
    });
}

Texture2D* TextureCache::getTextureForWorker(const std::string& filename)
{
    // Looking up only: a worker that loaded here would race the main thread's loads and cache a texture
    // nobody asked the loader for. A miss is the caller's to retry on the main thread.
    const std::string path = FileUtils::getInstance().fullPathForFilename(filename);
    std::lock_guard<std::mutex> lock(m_mutex);
    Texture2D* cached = findLocked(path);
    // Retained while the mutex is held, when the cache's reference still keeps the texture alive.
    // After unlocking, a removal on the main thread could release the last one.
    if (cached)
        cached->retain();
    return cached;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Texture2D* texture = findLocked(key);
    if (!texture)
        texture = findLocked(FileUtils::getInstance().fullPathForFilename(key));
    return texture;
}

// Walks the map, which is indexed by key only; a texture not in it gives an empty string.
std::string TextureCache::getKeyForTexture(const Texture2D* texture) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_textures)
    {
        if (entry.second == texture)
            return entry.first;
    }
    return std::string();
}

void TextureCache::removeTexture(Texture2D* texture)
{
    Texture2D* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_textures.begin(); it != m_textures.end(); ++it)
        {
            if (it->second == texture)
            {
                removed = it->second;
                m_textures.erase(it);
                break;
            }
        }
    }
    // Released outside the lock, because the last release runs the texture's destructor, which may
    // call GL or post to the main-thread queue.
    if (removed)
        removed->release();
}

// Tries the key as given, then as a resolved file name, like getTextureForKey; an unknown key
// changes nothing.
void TextureCache::removeTextureForKey(const std::string& key)
{
    Texture2D* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_textures.find(key);
        if (it == m_textures.end())
            it = m_textures.find(FileUtils::getInstance().fullPathForFilename(key));
        if (it != m_textures.end())
        {
            removed = it->second;
            m_textures.erase(it);
        }
    }
    if (removed)
        removed->release();
}

void TextureCache::removeUnusedTextures()
{
    std::vector<Texture2D*> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_textures.begin(); it != m_textures.end();)
        {
            // No worker can gain a reference between this test and the erase, as
            // getTextureForWorker retains under the same mutex.
            if (it->second->getReferenceCount() == 1)
            {
                removed.push_back(it->second);
                it = m_textures.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    for (Texture2D* texture : removed)
        texture->release();
}

void TextureCache::removeAllTextures()
{
    std::unordered_map<std::string, Texture2D*> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Empties the map in one step, leaving the releases for after the unlock.
        removed.swap(m_textures);
    }
    for (auto& entry : removed)
        entry.second->release();
}

size_t TextureCache::getTextureCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_textures.size();
}

bool TextureCache::isLoading() const
{
    std::lock_guard<std::mutex> lock(m_loaderMutex);
    return m_waitingForCallback > 0;
}

// The condition is tested before waiting, so an idle or never started loader answers true at once,
// and a timeout of 0 merely polls. isLoading() can stay true afterwards, until the posted lambdas
// have run.
bool TextureCache::waitForLoader(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_loaderMutex);
    return m_loaderIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this]() { return m_requests.empty() && m_decoding == 0; });
}

} // namespace engine
