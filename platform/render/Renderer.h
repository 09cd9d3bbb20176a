#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine
{

class GLProgramState;
class Ref;
class Texture2D;

// The renderer's vertex: position in the space of the model-view given with it, colour, texture coordinate.
struct TexturedVertex
{
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

// What a batch of triangles is drawn with. Two submissions share one draw call only when all three are the
// same (the program state by identity) and no other command lies between them.
struct DrawState
{
    // Null: no texture is bound (position-colour programs). Retained until the command has executed.
    Texture2D* texture = nullptr;
    // Null: the texture's sprite program (position-texture-colour without model-view). Retained likewise.
    GLProgramState* programState = nullptr;
    BlendFunc blend;
};

// Where the commands draw: a framebuffer, its viewport, the projection, and how points map to its pixels.
struct RenderTarget
{
    unsigned int framebuffer = 0;
    Rect viewportPixels;
    // Points to pixels: pixel = viewport origin + point * scale.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float projection[16] = {};
};

// The per-frame command queue on OpenGL ES 2.0. Nodes submit while they are visited; render() executes
// everything queued so far at once, in global-z order: negative z first (sorted, stable), then z 0 in
// submission order, then positive z (sorted, stable). Groups (render-texture passes) sort their own
// commands the same way and execute where the group sits. render() may run outside the frame's drawing
// (from an update or a touch handler) and draws into whatever the commands target. Batches are flushed
// before every custom command, and no GL state (scissor, blend equation, depth, program, bindings) is
// assumed to survive one. Main thread only; exists only while a GL context does.
class Renderer
{
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- Frame. Resets the counters, targets the default framebuffer with the director's viewport and
    // design projection, and clears colour, depth (1) and stencil (0).
    void beginFrame(const Color4F& clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    void render();

    // --- Submission (during a visit, or between a render texture's begin and end).
    // Vertices are copied now; positions are in the model-view's space. indices index into vertices.
    void addTriangles(float globalZ, const DrawState& state, const TexturedVertex* vertices, size_t vertexCount,
                      const uint16_t* indices, size_t indexCount, const AffineTransform& modelView);
    // Corners in the order bottom left, bottom right, top left, top right.
    void addQuad(float globalZ, const DrawState& state, const TexturedVertex quad[4],
                 const AffineTransform& modelView);
    // Runs at its place in the order during render(); may issue any GL call, and may submit nothing.
    void addCustomCommand(float globalZ, std::function<void()> callback);
    // Commands submitted until popGroup form one group that sits at globalZ; onBegin runs before them,
    // onEnd after them (both at execution). keepAlive (may be null) is retained until the queue is dropped,
    // executed or not.
    void pushGroup(float globalZ, std::function<void()> onBegin, std::function<void()> onEnd,
                   Ref* keepAlive = nullptr);
    void popGroup();

    // --- Model-view stack for custom visits (submission time). Starts at identity.
    void pushMatrix();
    void loadMatrix(const AffineTransform& matrix);
    void popMatrix();
    const AffineTransform& getMatrix() const { return m_matrixStack.back(); }

    // --- Execution-time state, for custom commands and render textures.
    // The target the director's frame draws into.
    RenderTarget getDefaultTarget() const;
    const RenderTarget& getCurrentTarget() const { return m_targetStack.back(); }
    // Binds the target's framebuffer and viewport; its projection is used by later draws.
    void pushTarget(const RenderTarget& target);
    void popTarget();
    // Re-applies the current target's framebuffer and viewport (after a custom command changed them).
    void applyCurrentViewport();
    // Enables the scissor test on the rectangle given in points of the current target (rounded outwards).
    void setScissorInPoints(const Rect& rect);
    // Forgets the cached GL state; call after changing GL state outside a custom command.
    void invalidateState();

    // Counters since beginFrame (or resetCounters).
    unsigned int getDrawCalls() const { return m_drawCalls; }
    unsigned int getDrawnVertices() const { return m_drawnVertices; }
    void resetCounters();
    // For custom commands that issue their own draw calls, so the counters include them.
    void addDrawCounts(unsigned int drawCalls, unsigned int vertices)
    {
        m_drawCalls += drawCalls;
        m_drawnVertices += vertices;
    }

    // RGBA of the bound framebuffer's rectangle (pixels), row 0 at the top. Empty without GL.
    static std::vector<uint8_t> readPixels(int x, int y, int width, int height);
    // Column-major orthographic projection with origin bottom left and depth range -1024..1024.
    static void makeOrthographic(float width, float height, float out[16]);

private:
    enum class CommandKind : uint8_t
    {
        Triangles,
        Custom,
        Group,
    };
    struct Command
    {
        float globalZ = 0.0f;
        CommandKind kind = CommandKind::Triangles;
        // Triangles: the batch key and the slices of the frame's vertex and index storage.
        uint32_t textureId = 0;
        uint32_t stateId = 0;
        BlendFunc blend;
        Texture2D* texture = nullptr;
        GLProgramState* programState = nullptr;
        float modelView[16] = {};
        bool hasModelView = false;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        // Custom: the callback index; group: the group index.
        uint32_t payload = 0;
    };
    struct Group
    {
        std::vector<Command> commands;
        std::function<void()> onBegin;
        std::function<void()> onEnd;
        Ref* keepAlive = nullptr;
    };

    void submit(Command&& command);
    void executeGroup(size_t groupIndex);
    // Draws m_pendingBatch[start, start + count) with one call.
    void drawBatch(size_t start, size_t count);
    void flushBatch();
    void releaseQueued();

    std::vector<Group> m_groups;
    std::vector<size_t> m_openGroups;
    std::vector<std::function<void()>> m_customCallbacks;
    std::vector<TexturedVertex> m_vertices;
    std::vector<uint16_t> m_indices;

    std::vector<TexturedVertex> m_batchVertices;
    std::vector<uint16_t> m_batchIndices;
    std::vector<const Command*> m_pendingBatch;

    std::vector<AffineTransform> m_matrixStack;
    std::vector<RenderTarget> m_targetStack;

    // Cached GL state between custom commands; 0 = unknown.
    uint32_t m_boundTextureName = 0;
    bool m_isTextureKnown = false;
    uint32_t m_usedProgram = 0;
    // The program state last applied, with the current target's projection; null = none since invalidation.
    const GLProgramState* m_appliedState = nullptr;
    bool m_appliedWithModelView = false;
    bool m_areArraysEnabled = false;
    BlendFunc m_appliedBlend;
    bool m_isBlendKnown = false;
    bool m_isRendering = false;

    unsigned int m_drawCalls = 0;
    unsigned int m_drawnVertices = 0;
};

} // namespace engine
