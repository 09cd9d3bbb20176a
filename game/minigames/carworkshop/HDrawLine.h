#pragma once

#include "platform/base/Geometry.h"
#include "platform/scene/Node.h"

#include <vector>

class VKLayerJson;

namespace engine
{
class RenderTexture;
class Sprite;
} // namespace engine

// Draws straight segments into a window-sized picture by stamping copies of a brush sprite along them: solid
// (a stamp per point of length) or dotted (a stamp every third point, "interceptive"). The stamps are pooled
// and reused, never left in the tree. Made with create, kept by its parent; main thread only.
//
// Points are in the node's space. The picture is centred on the window, so with the node at (0, 0) in a
// layer at the world origin a point lands on the same place on screen.
class HDrawLine : public engine::Node
{
public:
    // Autoreleased, whatever the set-up answered (without GL there is no picture and drawing does nothing).
    // container and brush are kept as given (the brush is retained in the pool).
    static HDrawLine* create(VKLayerJson* container, engine::Sprite* brush);

    // The stamp places of a segment: count = |to - from| truncated, divided by 3 when interceptive; the k-th of
    // count at from + k/count of the way, so from gets none and to the last. Empty for a count of 0.
    static std::vector<engine::Vec2> stampPoints(const engine::Vec2& from, const engine::Vec2& to,
                                                 bool interceptive);

    // Stamps one segment and renders at once, so the stamps are in the picture before the next frame.
    // Nothing without a picture or while paused.
    void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    // Transparent again; nothing without a picture or while paused.
    void renderTextureClear();
    void setIsPause(bool paused) { m_paused = paused; }

    virtual engine::Sprite* getBgSprite() const { return m_bgSprite; }
    virtual void setBgSprite(engine::Sprite* sprite) { m_bgSprite = sprite; }
    virtual bool getIsInterceptive() const { return m_interceptive; }
    virtual void setIsInterceptive(bool interceptive) { m_interceptive = interceptive; }
    virtual engine::Sprite* getVisitSprite() const { return m_brush; }
    virtual void setVisitSprite(engine::Sprite* brush) { m_brush = brush; }
    virtual const engine::Vec2& getCurPos() const { return m_curPos; }
    virtual void setCurPos(const engine::Vec2& position) { m_curPos = position; }
    virtual VKLayerJson* getContainer() const { return m_container; }
    virtual void setContainer(VKLayerJson* container) { m_container = container; }

    // Null without GL.
    engine::RenderTexture* getRenderTexture() const { return m_renderTexture; }
    // Brush copies made so far (the brush included).
    int getPoolSize() const { return static_cast<int>(m_pool.size()); }

protected:
    HDrawLine() = default;
    ~HDrawLine() override;
    bool initDrawLine();

private:
    engine::Sprite* stampAt(size_t index);

    std::vector<engine::Sprite*> m_pool;
    engine::RenderTexture* m_renderTexture = nullptr;
    bool m_paused = false;
    engine::Sprite* m_bgSprite = nullptr;
    bool m_interceptive = true;
    engine::Sprite* m_brush = nullptr;
    engine::Vec2 m_curPos;
    VKLayerJson* m_container = nullptr;
};
