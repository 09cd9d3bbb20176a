#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine
{

class Image;
class Texture2D;

// The textures of the run, keyed by full path (or by the key given with an image). The cache retains each
// texture it holds. Main thread only, except getTextureForWorker and isLoading.
class TextureCache
{
public:
    // Exactly one call per request, on the main thread; texture null when the file is missing or broken.
    // The texture is borrowed from the cache (retain it to keep it past a removal).
    using Callback = std::function<void(Texture2D* texture)>;

    static TextureCache* getInstance();
    // Makes this cache the source of skeleton atlas pages: on the main thread a page loads like addImage,
    // on workers it is only looked up (a miss gives a page without texture, which the caller retries).
    static void provideSkeletonPages();

    // Loads now. premultiply applies to this load only; a file already cached answers the cached texture
    // whatever the flag. Borrowed; null and a log line when the file is missing or broken.
    Texture2D* addImage(const std::string& filename, bool premultiply = true);
    // A texture made from the image, cached under key (an existing one of that key is answered instead).
    Texture2D* addImage(const Image* image, const std::string& key);
    // Decodes on the loader thread, uploads and calls back on the main thread (through the main-thread
    // queue, at the end of a tick). A file already cached calls back at once, inside this call. The loader
    // thread starts with the first request and is listed in the engine's loader registry as "TextureCache".
    void addImageAsync(const std::string& filename, const Callback& callback, bool premultiply = true);

    // Safe on any thread; never loads. The cached texture retained for the caller (who releases it), or null.
    Texture2D* getTextureForWorker(const std::string& filename);

    // The key is a full path, the key given with an image, or a file name resolved like addImage's.
    // Borrowed; null when absent.
    Texture2D* getTextureForKey(const std::string& key) const;
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture nobody else retains (reference count 1).
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const;

    // True while async requests wait for decoding or for their main-thread callback.
    bool isLoading() const;
    // Blocks until the loader thread has decoded every request and posted its result, at most timeoutMs.
    // The callbacks still run on the main thread's next tick. Answers whether the loader became idle.
    bool waitForLoader(int timeoutMs) const;

    ~TextureCache();

private:
    struct Request
    {
        std::string fullPath;
        bool premultiply;
        Callback callback;
    };

    TextureCache() = default;
    void loaderLoop();
    // Called with m_mutex held.
    Texture2D* findLocked(const std::string& key) const;
    // Caches an autoreleased texture under key, or answers the one already there.
    Texture2D* insertLocked(const std::string& key, Texture2D* texture);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Texture2D*> m_textures;

    mutable std::mutex m_loaderMutex;
    mutable std::condition_variable m_loaderWake;
    mutable std::condition_variable m_loaderIdle;
    std::deque<Request> m_requests;
    int m_decoding = 0;
    int m_waitingForCallback = 0;
    bool m_isStopping = false;
    std::thread m_loader;
};

} // namespace engine
