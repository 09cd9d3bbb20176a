/*
 * Shows a picture by remembered name and can postpone, swap or drop it. The three-argument
 * loadSpriteTexture stores the name, clears the loaded flag and calls the one-argument form;
 * setTexture and the suffix operations, which setEnabled uses, go through it. From there the
 * picture comes from the sprite-frame cache, from the texture cache at once, or from a background
 * answer handed to asyncLoadCallback. m_loadGeneration ties each answer to its request, so one
 * overtaken by a later load or unload changes nothing. Re-initialising the engine sprite resets
 * its look, so loads save and restore it around that step.
 */
#include "framework/nodes/VKSprite.h"

#include "framework/services/VKUtils.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

namespace
{

void logLoadFailure(const char* function, const std::string& file)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: can't load %s", function, file.c_str());
}

// What a re-initialisation of the engine sprite resets and a picture change must keep.
struct SpriteLook
{
    explicit SpriteLook(const engine::Sprite* sprite)
        : anchor(sprite->getAnchorPoint()), color(sprite->getColor()), opacity(sprite->getOpacity()),
          flippedX(sprite->isFlippedX()), flippedY(sprite->isFlippedY())
    {
    }

    void restore(engine::Sprite* sprite) const
    {
        sprite->setAnchorPoint(anchor);
        sprite->setColor(color);
        sprite->setOpacity(opacity);
        sprite->setFlippedX(flippedX);
        sprite->setFlippedY(flippedY);
    }

    engine::Vec2 anchor;
    engine::Color3B color;
    uint8_t opacity;
    bool flippedX;
    bool flippedY;
};

} // namespace

VKSprite::VKSprite()
{
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

VKSprite* VKSprite::create()
{
    auto* sprite = new VKSprite();
    return engine::autoreleaseIfInitialised(sprite, sprite->init());
}

VKSprite* VKSprite::create(const char* file, bool premultiplied)
{
    auto* sprite = new VKSprite();
    return engine::autoreleaseIfInitialised(sprite, file && sprite->initWithFile(file, premultiplied));
}

VKSprite* VKSprite::createWithSpriteFrame(engine::SpriteFrame* frame)
{
    if (!frame)
        return nullptr;
    auto* sprite = new VKSprite();
    return engine::autoreleaseIfInitialised(sprite, sprite->initWithSpriteFrame(frame));
}

VKSprite* VKSprite::createWithSpriteFrameName(const char* name)
{
    auto* sprite = new VKSprite();
    return engine::autoreleaseIfInitialised(sprite, name && sprite->initWithSpriteFrameName(name));
}

VKSprite* VKSprite::createWithSpriteFrame()
{
    VKSprite* sprite = create();
    if (sprite)
        sprite->m_frameMode = true;
    return sprite;
}

VKSprite* VKSprite::createWithTexture(engine::Texture2D* texture, const char* file)
{
    if (!texture)
        return nullptr;
    auto* sprite = new VKSprite();
    if (!engine::autoreleaseIfInitialised(sprite, sprite->initWithTexture(texture)))
        return nullptr;
    if (file)
        sprite->m_spriteFileName = file;
    return sprite;
}

VKSprite* VKSprite::spriteWithFile(const char* file)
{
    return create(file, true);
}

VKSprite* VKSprite::spriteWithoutLoad(const char* file)
{
    VKSprite* sprite = create();
    if (!sprite)
        return nullptr;
    // Clears the loaded flag, which a new sprite has set; with it still set, a later
    // loadSpriteTexture would return at once.
    sprite->loadLazySpriteTexture();
    sprite->setSpriteFileName(file);
    return sprite;
}

bool VKSprite::initWithFile(const std::string& file, bool premultiplied)
{
    m_spriteLoaded = true;
    m_spriteFileName = file;
    return engine::Sprite::initWithFile(file, premultiplied);
}

bool VKSprite::initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied)
{
    m_spriteLoaded = true;
    m_spriteFileName = file;
    return engine::Sprite::initWithFile(file, rect, premultiplied);
}

bool VKSprite::initWithSpriteFrameName(const char* name)
{
    m_spriteFileName = name ? name : "";
    return engine::Sprite::initWithSpriteFrameName(m_spriteFileName);
}

bool VKSprite::initWithSpriteFrame(engine::SpriteFrame* frame)
{
    m_spriteLoaded = true;
    m_frameMode = true;
    return engine::Sprite::initWithSpriteFrame(frame);
}

void VKSprite::setTexture(const std::string& file)
{
    // Checked first: a failed loadSpriteTexture would still take the name.
    if (!engine::TextureCache::getInstance()->addImage(file))
    {
        logLoadFailure("setTexture", file);
        return;
    }
    // Cleared before the load, which would otherwise look the file name up among the sprite
    // frames.
    m_frameMode = false;
    loadSpriteTexture(file.c_str(), false, true);
}

void VKSprite::setWholeTexture(const std::string& file)
{
    setTexture(file);
}

void VKSprite::setSpriteFileName(const char* file)
{
    m_spriteFileName = file ? file : "";
}

void VKSprite::asyncLoadCallback(engine::Texture2D* texture, bool release)
{
    if (texture)
    {
        const SpriteLook look(this);
        initWithTexture(texture);
        look.restore(this);
    }
    // Comes last because it may destroy the sprite; no member is touched after it.
    if (release)
        this->release();
}

void VKSprite::asyncLoadFailCallback()
{
    release();
}

void VKSprite::loadLazySpriteTexture()
{
    engine::Texture2D* placeholder = engine::TextureCache::getInstance()->addImage(kPlaceholderFile);
    if (placeholder)
        initWithTexture(placeholder);
    else
        logLoadFailure("loadLazySpriteTexture", kPlaceholderFile);
    m_spriteLoaded = false;
}

void VKSprite::loadSpriteTexture(bool async)
{
    if (m_spriteLoaded)
        return;
    // Read before the branches, so that the one-load setting is used up even by the paths that
    // ignore it.
    const bool premultiply = takeNextLoadPremultiplied();
    // An async load numbered 1 followed by an unload leaves the counter at 2; the answer then
    // finds 1 against 2 and only releases.
    const unsigned generation = ++m_loadGeneration;
    if (m_frameMode)
    {
        const SpriteLook look(this);
        if (!engine::Sprite::initWithSpriteFrameName(m_spriteFileName))
            logLoadFailure("loadSpriteTexture", m_spriteFileName);
        look.restore(this);
    }
    else if (async)
    {
        // The retain keeps the sprite for the callback, which gives it back whatever the answer.
        retain();
        // True from the request on, so a second call during the wait returns early instead of
        // queueing the file again.
        m_spriteLoaded = true;
        // The member may name another file by the time the answer comes, so the log uses this
        // copy.
        const std::string file = m_spriteFileName;
        engine::TextureCache::getInstance()->addImageAsync(file, [this, generation, file](engine::Texture2D* texture) {
            // Each of the three outcomes gives the retain back once; a failure does so whatever
            // its generation.
            if (!texture)
            {
                logLoadFailure("loadSpriteTexture", file);
                asyncLoadFailCallback();
            }
            else if (generation != m_loadGeneration)
            {
                release();
            }
            else
            {
                asyncLoadCallback(texture, true);
            }
        });
    }
    else
    {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(m_spriteFileName, premultiply);
        if (!texture)
            logLoadFailure("loadSpriteTexture", m_spriteFileName);
        // No retain was taken on this path, hence false. A null texture leaves the current picture
        // standing.
        asyncLoadCallback(texture, false);
    }
    m_spriteLoaded = true;
}

bool VKSprite::takeNextLoadPremultiplied()
{
    const bool premultiplied = m_premultiplyNextLoad;
    m_premultiplyNextLoad = true;
    return premultiplied;
}

void VKSprite::loadSpriteTexture(const char* file, bool async, bool premultiplied)
{
    setSpriteFileName(file);
    // Without this the call below would return early for a loaded sprite, and the new file would
    // not be shown.
    m_spriteLoaded = false;
    // The background path passes no alpha setting on, so async keeps the default; only async false
    // with premultiplied false asks for straight alpha.
    m_premultiplyNextLoad = async || premultiplied;
    loadSpriteTexture(async);
}

void VKSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async)
{
    if (!suffix)
        return;
    if (suffix[0] == '|')
    {
        loadSpriteTexture(extra, async, true);
        return;
    }
    if (m_spriteFileName.empty())
        return;
    // With "btn.png", suffix "_d" and an empty extra the name becomes "btn_d.png"; asking again
    // yields the same name, so nothing is reloaded. The result is a separate string because the
    // load overwrites m_spriteFileName.
    const std::string name = VKUtils::addFileSuffix(m_spriteFileName, suffix, extra ? extra : "");
    if (name != m_spriteFileName)
        loadSpriteTexture(name.c_str(), async, true);
}

void VKSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async)
{
    if (!suffix)
        return;
    if (suffix[0] == '|')
    {
        loadSpriteTexture(getNormalFileName().c_str(), async, true);
        return;
    }
    if (m_spriteFileName.empty())
        return;
    // A name without the suffix comes back unchanged and nothing is loaded, so a lazy sprite stays
    // lazy; a changed name is loaded even then.
    const std::string name = VKUtils::removeFileSuffix(m_spriteFileName, suffix);
    if (name != m_spriteFileName)
        loadSpriteTexture(name.c_str(), async, true);
}

void VKSprite::unloadSpriteTexture()
{
    if (!m_spriteLoaded)
        return;
    // A pending background load already counts as loaded, so it gets past the guard above and is
    // overtaken here.
    ++m_loadGeneration;
    // Carried across by hand, since showing the placeholder re-initialises the engine sprite.
    const engine::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

engine::Size VKSprite::getContentScaleSize()
{
    // Uses the sprite's own scale, not its parents': 100 x 50 at scales 2 and 0.5 gives 200 x 25,
    // and a negative scale gives a negative side.
    return engine::Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
}

engine::Rect VKSprite::getContentRectInWorld()
{
    return getNodeToWorldTransform().apply(getContentRectInNode());
}

engine::Rect VKSprite::getContentRectInNode()
{
    return engine::Rect(engine::Vec2::ZERO, getContentSize());
}

void VKSprite::setEnabled(bool enabled, bool recursive)
{
    VKBase::setEnabled(enabled, recursive);
    const char* disabledSuffix = getDisabledSuffix();
    if (!disabledSuffix)
        return;
    if (enabled)
        loadSpriteTextureRemoveSuffix(disabledSuffix, false);
    else
        loadSpriteTextureAddSuffix(disabledSuffix, getDisabledSuffixExtra().c_str(), false);
}

void VKSprite::copySpriteState(VKSprite* copy, bool withTouch)
{
    copy->m_spriteFileName = m_spriteFileName;
    copy->m_frameMode = m_frameMode;
    copy->m_spriteLoaded = m_spriteLoaded;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
}

VKBase* VKSprite::clone(bool withTouch, bool clonePlainChildren)
{
    VKSprite* copy = VKSprite::create();
    if (!copy)
        return nullptr;
    // The frame keeps the texture rectangle, its rotation and trimming, so a sheet frame stays that frame.
    if (getTexture())
        copy->engine::Sprite::initWithSpriteFrame(getSpriteFrame());
    // Follows the initialisation, which would reset opacity and colour. The call above names
    // engine::Sprite to get past the override that switches frame mode on; the copy takes its
    // flags from the original here.
    copySpriteState(copy, withTouch);
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // Asked first because getProtectedNode would make a node on the original just to copy nothing.
    if (hasProtectedNode())
        cloneSubNodes(getProtectedNode(), copy->getProtectedNode(), withTouch, clonePlainChildren);
    cloneSubNodes(this, copy, withTouch, clonePlainChildren);
    return copy;
}

void VKSprite::onEnter()
{
    doOnEnter();
    VKLayerProtectedNodeOwner::onEnter();
}

void VKSprite::onExit()
{
    doOnExit();
    VKLayerProtectedNodeOwner::onExit();
}
