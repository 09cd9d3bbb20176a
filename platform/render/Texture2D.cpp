/*
 * Turns RGBA pixels into GL textures and keeps each one's filter, wrap and name state. Pixels pass
 * through a mutex-guarded pending buffer, which upload() empties into GL, either during creation
 * or from the first getName() with a context. setTexParameters and updateWithData call getName()
 * before their own GL work, so a pending upload comes first. Each name is stored with the
 * generation of the context that made it, which later decides whether it may be deleted.
 */
#include "platform/render/Texture2D.h"

#include "platform/base/MainThreadQueue.h"
#include "platform/log/Log.h"
#include "platform/render/GL.h"
#include "platform/render/Image.h"

#include <atomic>
#include <cstring>

namespace engine
{

namespace
{

// Atomic, so textures constructed on different threads at once still draw different ids.
std::atomic<uint32_t> g_nextTextureId{1};

// A power of two has a single set bit, which v - 1 clears: 64 & 63 is 0, while 48 & 47 is 32. Zero
// is ruled out separately, since 0 & -1 is 0 as well.
bool isPowerOfTwoValue(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Asks GL once and keeps the answer for the run; -1 means not asked yet. The first call needs a
// current context, or a wrong answer would stick, so setTexParameters checks for one before
// calling.
bool hasNpotSupport()
{
    static int support = -1;
    if (support < 0)
    {
        const GLubyte* versionText = nullptr;
        const GLubyte* extensionText = nullptr;
        GL_CHECK(versionText = glGetString(GL_VERSION));
        GL_CHECK(extensionText = glGetString(GL_EXTENSIONS));
        const char* version = reinterpret_cast<const char*>(versionText);
        const char* extensions = reinterpret_cast<const char*>(extensionText);
        // "OpenGL ES 3.x" contexts support NPOT repeat in full.
        const bool isEs3 = version && std::strstr(version, "OpenGL ES 3") != nullptr;
        support = (isEs3 || (extensions && std::strstr(extensions, "GL_OES_texture_npot"))) ? 1 : 0;
    }
    return support == 1;
}

} // namespace

Texture2D::Texture2D()
    : m_id(g_nextTextureId.fetch_add(1)), m_params{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}
{
}

Texture2D::~Texture2D()
{
    if (m_name == 0)
        return;
    // Copied to locals because the posted lambda runs after this object is gone and can't read its
    // members.
    const unsigned int name = m_name;
    const unsigned int generation = m_contextGeneration;
    // A name belongs to the context that made it. In a newer context the same number may stand for
    // another texture, which must not be deleted.
    if (isGLContextOfGeneration(generation))
    {
        GL_CHECK(glDeleteTextures(1, &name));
        return;
    }
    // Released last on a worker: the GL thread frees the name, unless its context has gone meanwhile.
    MainThreadQueue::getInstance().post([name, generation]() {
        if (isGLContextOfGeneration(generation))
            GL_CHECK(glDeleteTextures(1, &name));
    });
}

Texture2D* Texture2D::createWithImage(const Image* image)
{
    if (!image || image->isEmpty())
    {
        ENGINE_LOG("Texture2D: no image to make a texture of");
        return nullptr;
    }
    Texture2D* texture = new Texture2D();
    if (!texture->initWithPixels(image->getData(), image->getWidth(), image->getHeight(),
                                 image->hasPremultipliedAlpha(), true))
    {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createEmpty(int pixelsWide, int pixelsHigh)
{
    if (!isGLContextCurrent() || pixelsWide <= 0 || pixelsHigh <= 0)
    {
        ENGINE_LOG("Texture2D: can't make an empty %dx%d texture", pixelsWide, pixelsHigh);
        return nullptr;
    }
    Texture2D* texture = new Texture2D();
    texture->m_pixelsWide = pixelsWide;
    texture->m_pixelsHigh = pixelsHigh;
    texture->m_isPremultiplied = true;
    GL_CHECK(glGenTextures(1, &texture->m_name));
    texture->m_contextGeneration = currentGLContextGeneration();
    GL_CHECK(glActiveTexture(GL_TEXTURE0));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, texture->m_name));
    // Null data reserves the storage but leaves its contents undefined until something is drawn or
    // uploaded into it.
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide, pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    texture->applyParams();
    texture->autorelease();
    return texture;
}

// Copies the pixels, so the caller may free rgba on return; it must hold width * height * 4 bytes.
// With canUploadNow false the copy waits for getName().
bool Texture2D::initWithPixels(const uint8_t* rgba, int width, int height, bool isPremultiplied, bool canUploadNow)
{
    m_pixelsWide = width;
    m_pixelsHigh = height;
    m_isPremultiplied = isPremultiplied;
    if (canUploadNow && !isGLContextCurrent())
        return true; // null-GL mode: sizes only
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        // The cast comes first so that the product is computed in size_t, not int: 256 x 128 gives
        // 131072 bytes.
        m_pendingPixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    }
    if (canUploadNow)
        upload();
    return true;
}

// The swap takes the pixels out under the lock and leaves the GL work outside it; a second call
// finds nothing and returns. Check for a context before calling, because the pixels are taken even
// when there is none.
void Texture2D::upload()
{
    std::vector<uint8_t> pixels;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        pixels.swap(m_pendingPixels);
    }
    if (pixels.empty() || !isGLContextCurrent())
        return;
    GL_CHECK(glGenTextures(1, &m_name));
    m_contextGeneration = currentGLContextGeneration();
    GL_CHECK(glActiveTexture(GL_TEXTURE0));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_name));
    // Rows of any width are tightly packed.
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    // Row 0 of the image (the top) lands at t = 0, so sprites map the top to t = 0.
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_pixelsWide, m_pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data()));
    // GL's default minification filter expects mipmaps and only level 0 exists, so without this
    // the texture would be incomplete.
    applyParams();
}

unsigned int Texture2D::getName()
{
    if (m_name == 0 && isGLContextCurrent())
        upload();
    return m_name;
}

Size Texture2D::getContentSize() const
{
    return Size(static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh));
}

bool Texture2D::isPowerOfTwo() const
{
    return isPowerOfTwoValue(m_pixelsWide) && isPowerOfTwoValue(m_pixelsHigh);
}

void Texture2D::setTexParameters(const TexParams& params)
{
    m_params = params;
    const bool wantsRepeat = params.wrapS != GL_CLAMP_TO_EDGE || params.wrapT != GL_CLAMP_TO_EDGE;
    if (wantsRepeat && !isPowerOfTwo() && isGLContextCurrent() && !hasNpotSupport())
    {
        ENGINE_LOG("Texture2D: %dx%d is not a power of two: clamping instead of repeating", m_pixelsWide,
                   m_pixelsHigh);
        m_params.wrapS = GL_CLAMP_TO_EDGE;
        m_params.wrapT = GL_CLAMP_TO_EDGE;
    }
    // getName() may upload here and apply m_params itself, so the clamping has to be settled
    // before this call.
    if (getName() != 0)
    {
        GL_CHECK(glActiveTexture(GL_TEXTURE0));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_name));
        applyParams();
    }
}

// Starts from a copy of the current parameters, so the wrap modes stay as they were.
void Texture2D::setAntiAliasTexParameters()
{
    TexParams params = m_params;
    params.minFilter = GL_LINEAR;
    params.magFilter = GL_LINEAR;
    setTexParameters(params);
}

void Texture2D::setAliasTexParameters()
{
    TexParams params = m_params;
    params.minFilter = GL_NEAREST;
    params.magFilter = GL_NEAREST;
    setTexParameters(params);
}

// Acts on whatever texture is bound on the active unit, so callers bind m_name first.
void Texture2D::applyParams()
{
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_params.minFilter)));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_params.magFilter)));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_params.wrapS)));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_params.wrapT)));
}

bool Texture2D::updateWithData(const void* rgba, int offsetX, int offsetY, int width, int height)
{
    // The region must lie wholly inside: 64 pixels wide, offsetX 60 with width 4 ends at 64 and
    // passes, width 5 reaches 65 and is refused.
    if (!rgba || width <= 0 || height <= 0 || offsetX < 0 || offsetY < 0 || offsetX + width > m_pixelsWide ||
        offsetY + height > m_pixelsHigh)
    {
        ENGINE_LOG("Texture2D: update %dx%d at (%d,%d) outside %dx%d", width, height, offsetX, offsetY, m_pixelsWide,
                   m_pixelsHigh);
        return false;
    }
    // Pending pixels have to go up first, or their later upload would overwrite this region.
    if (getName() == 0)
        return false;
    GL_CHECK(glActiveTexture(GL_TEXTURE0));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_name));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba));
    return true;
}

} // namespace engine
