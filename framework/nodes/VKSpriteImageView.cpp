/*
 * Shows a picture through a scale-9 child and fits that child to the node's content size. Loading
 * runs through loadPicture() or showFrame(), then showPicture(), then loadTextureAfter(), which
 * records the name and settles the size. The child can be replaced or initialised again by a load,
 * so the scale-9 switch, cap insets and grey state are held outside it and applied again each
 * time. The kept size decides whether a new picture may change the content size.
 */
#include "framework/nodes/VKSpriteImageView.h"

#include "platform/log/Log.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"

VKSpriteImageView* VKSpriteImageView::create()
{
    auto* view = new VKSpriteImageView();
    return engine::autoreleaseIfInitialised(view, view->init());
}

VKSpriteImageView* VKSpriteImageView::create(const char* file, bool premultiplied)
{
    auto* view = new VKSpriteImageView();
    // A null file stops the test before initWithFile() runs, so it counts as a failed
    // initialisation.
    return engine::autoreleaseIfInitialised(view, file && view->initWithFile(file, premultiplied));
}

bool VKSpriteImageView::init()
{
    if (!engine::Sprite::init())
        return false;
    // This replaces an existing scale-9 sprite, so init() can run again on the same view, as
    // clone() does through the initialisers it calls.
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return m_scale9Sprite != nullptr;
}

bool VKSpriteImageView::initWithFile(const std::string& file, bool premultiplied)
{
    return initWithFile(file, engine::Rect::ZERO, premultiplied);
}

bool VKSpriteImageView::initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied)
{
    if (!init())
        return false;
    engine::Texture2D* texture = loadPicture(file, premultiplied);
    if (!texture)
        return false;
    showPicture(texture, rect);
    return loadTextureAfter(file.c_str());
}

bool VKSpriteImageView::initWithSpriteFrameName(const char* name)
{
    if (!init())
        return false;
    const std::string frameName = name ? name : "";
    // Frame mode is set before the lookup and stays on if that fails. With the name stored as
    // well, a later loadSpriteTexture() on an unloaded view looks for the same frame again.
    setFrameMode(true);
    if (!showFrame(frameName))
    {
        setSpriteFileName(frameName.c_str());
        return false;
    }
    return loadTextureAfter(frameName.c_str());
}

bool VKSpriteImageView::showFrame(const std::string& name)
{
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame || !frame->getTexture())
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: no sheet frame %s", "VKSpriteImageView",
            name.c_str());
        return false;
    }
    showPicture(frame->getTexture(), frame->getRect());
    return true;
}

engine::Texture2D* VKSpriteImageView::loadPicture(const std::string& file, bool premultiplied)
{
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file, premultiplied);
    if (!texture)
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: can't load %s", "VKSpriteImageView",
            file.c_str());
    return texture;
}

void VKSpriteImageView::showPicture(engine::Texture2D* texture, const engine::Rect& rect)
{
    if (!m_scale9Sprite)
        return;
    m_scale9Sprite->initWithTexture(texture, rect, m_capInsets);
    // The engine's initialisation centres the anchor and puts the standard program back.
    m_scale9Sprite->setAnchorPoint(engine::Vec2::ZERO);
    // The switch and the grey state are set after initWithTexture(), because the initialisation
    // would undo state set before it.
    m_scale9Sprite->setScale9Enabled(m_scale9Enabled);
    if (isGrayEnabled())
        m_scale9Sprite->setState(engine::Scale9Sprite::State::Gray);
}

void VKSpriteImageView::initScale9Sprite()
{
    if (m_scale9Sprite)
        m_scale9Sprite->removeFromParent();
    // The pointer is overwritten even when creation fails, so it never refers to the sprite just
    // removed. The other methods test it for null.
    m_scale9Sprite = engine::Scale9Sprite::create();
    if (!m_scale9Sprite)
        return;
    m_scale9Sprite->setAnchorPoint(engine::Vec2::ZERO);
    m_scale9Sprite->setScale9Enabled(m_scale9Enabled);
    m_scale9Sprite->setCapInsets(m_capInsets);
    m_scale9Sprite->setCascadeColorEnabled(true);
    m_scale9Sprite->setCascadeOpacityEnabled(true);
    if (isGrayEnabled())
        m_scale9Sprite->setState(engine::Scale9Sprite::State::Gray);
    getProtectedNode()->addChild(m_scale9Sprite);
}

bool VKSpriteImageView::loadTextureAfter(const char* file)
{
    setSpriteLoaded(true);
    setSpriteFileName(file);
    // A kept size of zero means that none has been recorded yet, so the picture's own size is used
    // even with keepContentSize on.
    const bool keepsSize = m_keepContentSize && !(m_keptContentSize == engine::Size::ZERO);
    if (keepsSize)
    {
        // Straight to the node: a copy that took the kept size before its picture has no size of its own yet.
        engine::Sprite::setContentSize(m_keptContentSize);
        // The setter of the base class does not touch the scale-9 sprite, so it has to be fitted
        // here. With scale-9 off, a 50 x 50 picture in a kept size of 200 x 100 is scaled by 4 and
        // 2.
        refreshScale9Sprite();
    }
    else if (m_scale9Sprite)
        setContentSize(m_scale9Sprite->getContentSize());
    if (m_scale9Sprite)
    {
        // Colour and opacity belong to the node and cascade down to the picture. Values left on
        // the picture itself would be applied on top of them.
        m_scale9Sprite->setColor(engine::Color3B::WHITE);
        m_scale9Sprite->setOpacity(255);
    }
    return true;
}

void VKSpriteImageView::loadLazySpriteTexture()
{
    engine::Texture2D* placeholder = loadPicture(kPlaceholderFile, true);
    if (placeholder)
    {
        showPicture(placeholder, engine::Rect::ZERO);
        // This goes through the override, so a size held by keepContentSize survives the
        // placeholder; otherwise the placeholder's size becomes the content size.
        setContentSize(m_scale9Sprite->getContentSize());
    }
    // Left as not loaded, so that the next loadSpriteTexture() passes its first test and fetches
    // the real picture.
    setSpriteLoaded(false);
}

void VKSpriteImageView::loadSpriteTexture(bool async)
{
    if (isSpriteLoaded())
        return;
    const bool premultiplied = takeNextLoadPremultiplied();
    if (isFrameMode())
    {
        // A frame the cache lacks keeps the picture shown, as a missing file does.
        if (m_scale9Sprite && showFrame(m_spriteFileName))
            loadTextureAfter(m_spriteFileName.c_str());
        else
            setSpriteLoaded(true);
        return;
    }
    // A file that can't be loaded keeps the picture shown, as a sprite does.
    engine::Texture2D* texture = loadPicture(m_spriteFileName, premultiplied);
    if (!texture)
    {
        // Marking a failed load as loaded stops later calls from trying the same file again until
        // something marks the view unloaded.
        setSpriteLoaded(true);
        return;
    }
    // The old scale-9 sprite is replaced only once the new texture is at hand, which is what keeps
    // the old picture on a failure.
    initScale9Sprite();
    showPicture(texture, engine::Rect::ZERO);
    loadTextureAfter(m_spriteFileName.c_str());
}

void VKSpriteImageView::asyncLoadCallback(engine::Texture2D* texture, bool release)
{
}

void VKSpriteImageView::setContentSize(const engine::Size& size)
{
    // With keepContentSize off, each size is recorded, so switching it on later holds the latest
    // one. After 100 x 50 and the switch, a call with 200 x 200 leaves the node at 100 x 50.
    if (!m_keepContentSize || m_keptContentSize == engine::Size::ZERO)
    {
        m_keptContentSize = size;
        engine::Sprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

void VKSpriteImageView::refreshScale9Sprite()
{
    if (!m_scale9Sprite)
        return;
    const engine::Size& size = getContentSize();
    if (m_scale9Sprite->isScale9Enabled())
    {
        // The other branch may have left a scale behind, which would multiply the size set next.
        m_scale9Sprite->setScale(1.0f);
        m_scale9Sprite->setContentSize(size);
        return;
    }
    // The sprite goes back to the picture's own size and is scaled from there: a 100 x 50 picture
    // in a 200 x 200 node gets 2 and 4. A picture with a zero side keeps its present scale, as the
    // division has no usable result.
    const engine::Size picture = m_scale9Sprite->getOriginalSize();
    m_scale9Sprite->setContentSize(picture);
    if (picture.width != 0.0f && picture.height != 0.0f)
        m_scale9Sprite->setScale(size.width / picture.width, size.height / picture.height);
}

void VKSpriteImageView::setScale9Enabled(bool enabled)
{
    m_scale9Enabled = enabled;
    if (m_scale9Sprite)
        m_scale9Sprite->setScale9Enabled(enabled);
    // The two modes fit the picture differently, one by size and one by scale, so a switch needs a
    // new fit.
    refreshScale9Sprite();
}

void VKSpriteImageView::setCapInsets(const engine::Rect& capInsets)
{
    m_capInsets = capInsets;
    if (m_scale9Sprite)
        m_scale9Sprite->setCapInsets(capInsets);
}

void VKSpriteImageView::setBlendFunc(const engine::BlendFunc& blend)
{
    // The blend function is not stored in the view. It lives on the scale-9 sprite alone, and
    // clone() reads it from there.
    if (m_scale9Sprite)
        m_scale9Sprite->setBlendFunc(blend);
}

void VKSpriteImageView::setGrayEnabled(bool gray, bool recursive)
{
    if (m_scale9Sprite)
        m_scale9Sprite->setState(gray ? engine::Scale9Sprite::State::Gray : engine::Scale9Sprite::State::Normal);
    VKBase::setGrayEnabled(gray, recursive);
}

VKBase* VKSpriteImageView::clone(bool withTouch, bool clonePlainChildren)
{
    VKSpriteImageView* copy = VKSpriteImageView::create();
    if (!copy)
        return nullptr;
    if (!m_spriteFileName.empty() && isSpriteLoaded())
    {
        // A sheet frame is a frame name, not a file.
        const bool isInitialised = isFrameMode() ? copy->initWithSpriteFrameName(m_spriteFileName.c_str())
                                                 : copy->initWithFile(m_spriteFileName, true);
        // A failed load may leave the copy partly set up, so it is initialised again as an empty
        // view and the cloning goes on.
        if (!isInitialised)
            copy->init();
        // The copy's keepContentSize is still off here, so this size is accepted whatever the load
        // has set. Copying the switch before this line could make the call be ignored.
        copy->setContentSize(m_keptContentSize);
    }
    else
    {
        copy->m_keptContentSize = m_keptContentSize;
    }
    copySpriteState(copy, withTouch);
    // Set after the initialisers, since each of them replaces the scale-9 sprite that carries the
    // blend function.
    if (m_scale9Sprite)
        copy->setBlendFunc(m_scale9Sprite->getBlendFunc());
    copy->keepContentSize(m_keepContentSize);
    copy->setCapInsets(m_capInsets);
    copy->setScale9Enabled(m_scale9Enabled);
    cloneSubNodes(this, copy, withTouch, clonePlainChildren);
    return copy;
}
