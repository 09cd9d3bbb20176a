#pragma once

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKLayerProtectedNodeOwner.h"
#include "platform/nodes/Sprite.h"

#include <string>

namespace engine
{
class SpriteFrame;
class Texture2D;
} // namespace engine

// The framework's picture node: an engine sprite that carries VKBase and remembers the image file (or
// sprite-frame name) it shows. It can be made without loading its picture, showing the placeholder
// kPlaceholderFile, and load it later, at once or through the texture cache's asynchronous loading; it swaps
// its picture by file-name suffixes for the pressed, selected and disabled states; and it can hold a protected
// node drawn right after itself (see VKLayerProtectedNodeOwner). Reference counted like any node; main thread only.
//
// States: loaded (showing its file), lazy (placeholder, isSpriteLoaded false) and loading asynchronously
// (isSpriteLoaded already true, placeholder shown, the sprite retained until the cache answers).
class VKSprite : public VKLayerProtectedNodeOwner<engine::Sprite>, public VKBase
{
public:
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // --- Creation. Each answers an autoreleased sprite, or null when its initialisation fails (a missing file
    // or frame, logged by the engine).
    // Empty, no picture.
    static VKSprite* create();
    // premultiplied false: the picture is loaded with straight alpha (that one load only).
    static VKSprite* create(const char* file, bool premultiplied = true);
    // Null for a null frame.
    static VKSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    // The frame of that name in the sprite-frame cache; the name is remembered.
    static VKSprite* createWithSpriteFrameName(const char* name);
    // Empty, in frame mode: later loads look the remembered name up in the sprite-frame cache.
    static VKSprite* createWithSpriteFrame();
    // file (may be null) is remembered as the sprite's file name.
    static VKSprite* createWithTexture(engine::Texture2D* texture, const char* file);
    // create(file, true).
    static VKSprite* spriteWithFile(const char* file);
    // Shows the placeholder and remembers file (may be null) for a later loadSpriteTexture.
    static VKSprite* spriteWithoutLoad(const char* file);

    // With a texture, shows it keeping anchor point, opacity, colour and flips; then, with release, gives back
    // the retain of an asynchronous load (which may destroy the sprite).
    virtual void asyncLoadCallback(engine::Texture2D* texture, bool release);
    // Gives back the retain of an asynchronous load; the placeholder stays.
    virtual void asyncLoadFailCallback();
    // Shows the placeholder; isSpriteLoaded becomes false.
    virtual void loadLazySpriteTexture();
    bool initWithFile(const std::string& file, bool premultiplied) override;
    bool initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied) override;
    virtual bool initWithSpriteFrameName(const char* name);
    // Also switches frame mode on.
    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;
    // A picture file given by name (a layout's texture keyframe): loaded at once through loadSpriteTexture,
    // so the remembered file follows and later suffix swaps, unloads and reloads use it; frame mode goes off.
    // A file that cannot be loaded leaves the sprite as it was, with a log line.
    void setTexture(const std::string& file) override;
    // The same: the framework's loading always shows the whole picture (an image view in its scale-9 picture).
    void setWholeTexture(const std::string& file) override;
    using engine::Sprite::setTexture;

    // --- Node kind.
    // Nothing when loaded. In frame mode the remembered name is looked up in the sprite-frame cache (anchor,
    // colour, opacity and flips kept). Otherwise async asks the texture cache to load the file in the
    // background and keeps the placeholder until it answers; without async the file is loaded at once.
    // Either way the sprite counts as loaded afterwards, also when the load fails (logged, picture kept).
    void loadSpriteTexture(bool async) override;
    // Remembers file and loads it as above; with neither async nor premultiplied the picture keeps straight
    // alpha.
    virtual void loadSpriteTexture(const char* file, bool async, bool premultiplied);
    // suffix "|": shows the whole file extra. Otherwise the remembered name with suffix + extra put before its
    // extension (after taking an old suffix off), loaded when it differs. An empty file name ignores both.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    // suffix "|": shows the normal file. Otherwise the remembered name without the suffix.
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    // When loaded, shows the placeholder keeping the anchor point; the file name stays for a later load.
    void unloadSpriteTexture() override;
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    // Then, when a disabled picture is set, shows it (disabling) or takes it off (enabling), at once.
    void setEnabled(bool enabled, bool recursive) override;
    // A VKSprite showing the same texture rectangle, with the file name, frame mode, loaded flag, copied
    // properties, opacity, colour, blend function and flips, copies of the protected node's children in its own
    // protected node and copies of the children. Autoreleased.
    VKBase* clone(bool withTouch, bool clonePlainChildren) override;
    int getVKInstanceType() const override { return kInstanceSprite; }

    const std::string& getSpriteFileName() const { return m_spriteFileName; }
    // Null as empty.
    void setSpriteFileName(const char* file);
    bool isSpriteLoaded() const { return m_spriteLoaded; }
    bool isFrameMode() const { return m_frameMode; }

    // Enter and exit run VKBase's handling first.
    void onEnter() override;
    void onExit() override;

protected:
    VKSprite();

    // The premultiplication asked for by the three-argument loadSpriteTexture, for the load it starts; reading
    // it puts the default (true) back.
    bool takeNextLoadPremultiplied();
    void setSpriteLoaded(bool loaded) { m_spriteLoaded = loaded; }
    void setFrameMode(bool frameMode) { m_frameMode = frameMode; }
    // Copies the picture-independent state of clone onto copy: file name, frame mode, loaded flag, copied
    // properties, opacity and colour.
    void copySpriteState(VKSprite* copy, bool withTouch);

    std::string m_spriteFileName;

private:
    bool m_spriteLoaded = true;
    bool m_frameMode = false;
    bool m_premultiplyNextLoad = true;
    // Counts loads and unloads, so that an asynchronous answer that a newer load overtook only gives back
    // its retain.
    unsigned m_loadGeneration = 0;
};
