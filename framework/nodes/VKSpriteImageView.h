#pragma once

#include "framework/nodes/VKSprite.h"

namespace engine
{
class Scale9Sprite;
}

// A VKSprite that draws its picture through an engine scale-9 sprite in its protected node, so the picture is
// stretched to the node's content size: as a whole, or by its cap insets with scale-9 on. The engine sprite
// part itself draws nothing. Base of VKButton and the image views of layouts. Reference counted like any
// node; main thread only. Loads are always synchronous.
class VKSpriteImageView : public VKSprite
{
public:
    // Autoreleased; null when the initialisation fails (a missing file, logged).
    static VKSpriteImageView* create();
    static VKSpriteImageView* create(const char* file, bool premultiplied);

    // The engine sprite's empty initialisation plus a new scale-9 sprite.
    bool init() override;
    bool initWithFile(const std::string& file, bool premultiplied) override;
    bool initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied) override;
    // A sheet frame (frame mode): the frame's part of its sheet is the scale-9 picture, and later picture
    // changes look their names up as frames too.
    bool initWithSpriteFrameName(const char* name) override;
    // Marks file as loaded and takes the picture's size as the content size (the kept size instead while
    // keepContentSize is on and a size is kept); the picture gets white and full opacity. Answers true.
    virtual bool loadTextureAfter(const char* file);
    // The scale-9 sprite's grey or normal state, then VKBase's.
    void setGrayEnabled(bool gray, bool recursive) override;

    using VKSprite::loadSpriteTexture;
    // Loads the remembered file at once when not loaded; async is ignored.
    void loadSpriteTexture(bool async) override;
    void loadLazySpriteTexture() override;
    // Image views only load synchronously, so this never runs for them.
    void asyncLoadCallback(engine::Texture2D* texture, bool release) override;
    // A VKSpriteImageView with the same file (loaded or not), kept size, copied properties, opacity, colour,
    // blend function, cap insets and scale-9 switch, and copies of the children. Autoreleased.
    VKBase* clone(bool withTouch, bool clonePlainChildren) override;

    // Ignored while keepContentSize is on and a non-zero size is kept; the picture is refreshed either way.
    void setContentSize(const engine::Size& size) override;
    // On: the first non-zero content size set stays through later loads and sizes.
    void keepContentSize(bool keep) { m_keepContentSize = keep; }
    bool isKeepContentSize() const { return m_keepContentSize; }
    const engine::Size& getKeptContentSize() const { return m_keptContentSize; }
    // Fits the scale-9 sprite to the content size: resized with scale-9 on, scaled as a whole with it off.
    void refreshScale9Sprite();
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    // Picture pixels, origin at the picture's top left.
    void setCapInsets(const engine::Rect& capInsets);
    const engine::Rect& getCapInsets() const { return m_capInsets; }
    // The picture's blend function (the engine sprite part draws nothing).
    void setBlendFunc(const engine::BlendFunc& blend);
    // Borrowed; null before init. Replaced by every load.
    engine::Scale9Sprite* getScale9Sprite() const { return m_scale9Sprite; }

protected:
    VKSpriteImageView() = default;

    // Replaces the scale-9 sprite with a new empty one in the protected node.
    void initScale9Sprite();

private:
    // Null (logged) when the file can't be loaded.
    static engine::Texture2D* loadPicture(const std::string& file, bool premultiplied);
    // Shows the named sheet frame; false and a log line when the sprite-frame cache has none.
    bool showFrame(const std::string& name);
    // The scale-9 sprite shows rect of texture (all of it for a zero rect), anchored at its bottom left.
    void showPicture(engine::Texture2D* texture, const engine::Rect& rect);

    engine::Scale9Sprite* m_scale9Sprite = nullptr;
    bool m_scale9Enabled = false;
    engine::Rect m_capInsets;
    bool m_keepContentSize = false;
    engine::Size m_keptContentSize;
};
