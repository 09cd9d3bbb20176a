/*
 * Queues textured triangles, callbacks and nested groups, then plays them back through OpenGL ES.
 * The add methods and pushGroup put commands into the innermost open group; render starts at group
 * 0, executeGroup recurses into subgroups, and flushBatch and drawBatch issue the draw calls. The
 * queue holds a retain on textures, program states and kept objects until releaseQueued drops it.
 * Callbacks work on the same target stack and GL context, so the cached state is forgotten after
 * each one. Groups must be closed before render, which otherwise leaves the queue untouched.
 */
#include "platform/render/Renderer.h"

#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

// Submission copies every vertex into one per-frame array (transformed to world space unless the program
// reads u_modelView) and records a command that points at its slice. Execution sorts each group's commands
// by global z with a stable sort (so z 0 keeps submission order), then walks them: runs of triangle commands
// with the same texture, program state and blend are gathered into one vertex/index array and drawn with one
// call; any other command ends the run. Client-side vertex arrays keep the GL use small: nothing survives a
// custom command except what is rebound before the next draw.

namespace engine
{

namespace
{

// Batch indices are 16-bit, so with at most 65535 vertices the highest index is 65534 and still
// fits after rebasing.
constexpr size_t kMaxBatchVertices = 65535;

// Column-major, as GL expects: x' = a*x + c*y + tx and y' = b*x + d*y + ty, with z passed through
// unchanged. The translation therefore sits in elements 12 and 13.
void toMatrix(const AffineTransform& t, float out[16])
{
    std::memset(out, 0, sizeof(float) * 16);
    out[0] = t.a;
    out[1] = t.b;
    out[4] = t.c;
    out[5] = t.d;
    out[10] = 1.0f;
    out[12] = t.tx;
    out[13] = t.ty;
    out[15] = 1.0f;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Used when a submission names no program state. It can yield null, which addTriangles checks
// before queuing anything.
GLProgramState* defaultState()
{
    return GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColorNoMV));
}

} // namespace

// Gives each stack its bottom entry (root group 0, identity matrix, default target). The pop
// methods refuse to remove these, so calling back() on the stacks needs no empty check.
Renderer::Renderer()
{
    m_groups.emplace_back();
    m_openGroups.push_back(0);
    m_matrixStack.push_back(AffineTransform::IDENTITY);
    if (!GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColorNoMV))
        GLProgramCache::getInstance()->loadDefaultGLPrograms();
    m_targetStack.push_back(getDefaultTarget());
}

// Commands queued but never rendered still hold retains, which have to be given back here.
Renderer::~Renderer()
{
    releaseQueued();
}

// Maps 0..width and 0..height to -1..1. With width 800 the x scale is 0.0025, so x = 0 lands at -1
// and x = 800 at 800 * 0.0025 - 1 = 1. A zero dimension gives scale 0 instead of a division by
// zero. Depth is negated: z = 1024 becomes -1.
void Renderer::makeOrthographic(float width, float height, float out[16])
{
    std::memset(out, 0, sizeof(float) * 16);
    const float kDepth = 1024.0f;
    out[0] = width != 0.0f ? 2.0f / width : 0.0f;
    out[5] = height != 0.0f ? 2.0f / height : 0.0f;
    out[10] = -1.0f / kDepth;
    out[12] = -1.0f;
    out[13] = -1.0f;
    out[15] = 1.0f;
}

// Reads the director on each call and caches nothing, so a changed viewport, scale or design size
// shows up in the next target built. The viewport is in pixels while the projection spans the
// design size in points.
RenderTarget Renderer::getDefaultTarget() const
{
    const Director* director = Director::getInstance();
    RenderTarget target;
    target.framebuffer = 0;
    target.viewportPixels = director->getViewportRect();
    target.scaleX = director->getScaleX();
    target.scaleY = director->getScaleY();
    const Size win = director->getWinSize();
    makeOrthographic(win.width, win.height, target.projection);
    return target;
}

void Renderer::beginFrame(const Color4F& clearColor)
{
    resetCounters();
    // Drops targets left over from earlier pushes, so that the clear below reaches the default
    // framebuffer.
    m_targetStack.assign(1, getDefaultTarget());
    applyCurrentViewport();
    // glClear obeys the scissor test and the colour, depth and stencil write masks. A scissor box
    // or closed mask left by a custom command would leave part of the old frame in place.
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    GL_CHECK(glDepthMask(GL_TRUE));
    GL_CHECK(glStencilMask(0xff));
    GL_CHECK(glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a));
    GL_CHECK(glClearDepthf(1.0f));
    GL_CHECK(glClearStencil(0));
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    invalidateState();
}

void Renderer::resetCounters()
{
    m_drawCalls = 0;
    m_drawnVertices = 0;
}

void Renderer::submit(Command&& command)
{
    // Commands go to the innermost open group, which is group 0 when no pushGroup is pending.
    m_groups[m_openGroups.back()].commands.push_back(std::move(command));
}

// Copies the geometry into the frame's storage and queues a command that describes the slice.
// Empty input is ignored silently, and a submission above the batch limit is logged and refused
// whole, since flushBatch relies on each command fitting into one batch.
void Renderer::addTriangles(float globalZ, const DrawState& state, const TexturedVertex* vertices, size_t vertexCount,
                            const uint16_t* indices, size_t indexCount, const AffineTransform& modelView)
{
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0)
        return;
    if (vertexCount > kMaxBatchVertices)
    {
        ENGINE_LOG("Renderer: %zu vertices in one submission refused", vertexCount);
        return;
    }
    GLProgramState* programState = state.programState ? state.programState : defaultState();
    if (!programState)
        return;
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::Triangles;
    command.texture = state.texture;
    command.textureId = state.texture ? state.texture->getId() : 0;
    command.programState = programState;
    command.stateId = programState->getId();
    command.blend = state.blend;
    command.hasModelView = programState->getGLProgram()->usesModelView();
    // The slice starts are the storage sizes before the copies below, so they must be read before
    // anything is inserted. They are offsets, not pointers, because the vectors may move as they
    // grow.
    command.firstVertex = static_cast<uint32_t>(m_vertices.size());
    command.vertexCount = static_cast<uint32_t>(vertexCount);
    command.firstIndex = static_cast<uint32_t>(m_indices.size());
    command.indexCount = static_cast<uint32_t>(indexCount);
    // A program with a model-view gets its vertices untouched plus the matrix, and is drawn alone.
    // For other programs the transform is applied here, which lets commands with different
    // transforms share a draw call: under a translation of (10, 5), a corner at (0, 0) is stored
    // as (10, 5).
    if (command.hasModelView)
    {
        toMatrix(modelView, command.modelView);
        m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    }
    else
    {
        for (size_t i = 0; i < vertexCount; ++i)
        {
            TexturedVertex v = vertices[i];
            v.position = modelView.apply(v.position);
            m_vertices.push_back(v);
        }
    }
    m_indices.insert(m_indices.end(), indices, indices + indexCount);
    if (command.texture)
        command.texture->retain();
    // The caller may let go of the texture or state before render runs, so the command keeps its
    // own retain, which releaseQueued balances.
    command.programState->retain();
    submit(std::move(command));
}

void Renderer::addQuad(float globalZ, const DrawState& state, const TexturedVertex quad[4],
                       const AffineTransform& modelView)
{
    // The two triangles share the edge between corners 1 and 2. With the corners given as bottom
    // left, bottom right, top left, top right, both wind counter-clockwise.
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    addTriangles(globalZ, state, quad, 4, kQuadIndices, 6, modelView);
}

void Renderer::addCustomCommand(float globalZ, std::function<void()> callback)
{
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::Custom;
    // The index is taken before the push, so it names the slot the callback is about to fill. An
    // empty callback is accepted; at execution it still ends the current batch.
    command.payload = static_cast<uint32_t>(m_customCallbacks.size());
    m_customCallbacks.push_back(std::move(callback));
    submit(std::move(command));
}

// The group's command goes into the enclosing group, and only then does the new group become the
// open one. In the other order the group would contain its own command and executeGroup would
// recurse without end. The payload is the index the new group is about to get: with only the root
// present, it is 1.
void Renderer::pushGroup(float globalZ, std::function<void()> onBegin, std::function<void()> onEnd,
                         Ref* keepAlive)
{
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::Group;
    command.payload = static_cast<uint32_t>(m_groups.size());
    submit(std::move(command));
    m_groups.emplace_back();
    m_groups.back().onBegin = std::move(onBegin);
    m_groups.back().onEnd = std::move(onEnd);
    m_groups.back().keepAlive = keepAlive;
    if (keepAlive)
        keepAlive->retain();
    m_openGroups.push_back(command.payload);
}

void Renderer::popGroup()
{
    if (m_openGroups.size() <= 1)
    {
        ENGINE_LOG("Renderer: popGroup without a group");
        return;
    }
    // Only submission into the group ends. Its commands stay in m_groups until the queue is
    // dropped, and a later pushGroup makes a new group instead of reopening this one.
    m_openGroups.pop_back();
}

void Renderer::pushMatrix()
{
    // Duplicates the top, so getMatrix gives the same value until loadMatrix replaces it.
    // Submissions don't read this stack: callers pass their model-view explicitly.
    m_matrixStack.push_back(m_matrixStack.back());
}

void Renderer::loadMatrix(const AffineTransform& matrix)
{
    // Replaces the top without multiplying it by the matrix below.
    m_matrixStack.back() = matrix;
}

void Renderer::popMatrix()
{
    if (m_matrixStack.size() <= 1)
    {
        ENGINE_LOG("Renderer: popMatrix without a push");
        return;
    }
    m_matrixStack.pop_back();
}

void Renderer::pushTarget(const RenderTarget& target)
{
    m_targetStack.push_back(target);
    applyCurrentViewport();
    // The projection is uploaded together with the program state. Forgetting the applied state
    // makes the next batch upload this target's projection even when its program state is
    // unchanged.
    m_appliedState = nullptr;
}

void Renderer::popTarget()
{
    if (m_targetStack.size() <= 1)
    {
        ENGINE_LOG("Renderer: popTarget without a push");
        return;
    }
    m_targetStack.pop_back();
    applyCurrentViewport();
    m_appliedState = nullptr;
}

// Viewport edges are rounded to the nearest pixel, whereas the scissor box in setScissorInPoints
// is rounded outwards.
void Renderer::applyCurrentViewport()
{
    const RenderTarget& target = m_targetStack.back();
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer));
    const Rect& vp = target.viewportPixels;
    GL_CHECK(glViewport(static_cast<GLint>(std::lround(vp.origin.x)), static_cast<GLint>(std::lround(vp.origin.y)),
                        static_cast<GLsizei>(std::lround(vp.size.width)),
                        static_cast<GLsizei>(std::lround(vp.size.height))));
}

// Converts points to pixels of the current target. With scale 2 and the viewport at 0, x from
// 10.25 to 20.25 becomes 20.5 to 40.5, so the box runs from 20 to 41 and is 21 wide. The test then
// stays on for later draws, batches included, until something disables it, as beginFrame does.
void Renderer::setScissorInPoints(const Rect& rect)
{
    const RenderTarget& target = m_targetStack.back();
    const float x0 = target.viewportPixels.origin.x + rect.getMinX() * target.scaleX;
    const float y0 = target.viewportPixels.origin.y + rect.getMinY() * target.scaleY;
    const float x1 = target.viewportPixels.origin.x + rect.getMaxX() * target.scaleX;
    const float y1 = target.viewportPixels.origin.y + rect.getMaxY() * target.scaleY;
    // A hair of float noise must not grow the box by a whole pixel.
    const float kSlack = 1e-3f;
    // The min and max keep the edges in order when a scale is negative. The slack makes a right
    // edge of 40.0005 end at 40 rather than 41.
    const GLint left = static_cast<GLint>(std::floor(std::min(x0, x1) + kSlack));
    const GLint bottom = static_cast<GLint>(std::floor(std::min(y0, y1) + kSlack));
    const GLint right = static_cast<GLint>(std::ceil(std::max(x0, x1) - kSlack));
    const GLint top = static_cast<GLint>(std::ceil(std::max(y0, y1) - kSlack));
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    GL_CHECK(glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom)));
}

// Changes no GL state itself; it only makes the next batch set everything again. Texture name 0 is
// a real binding (no texture), hence the separate flag that says whether the name is known.
void Renderer::invalidateState()
{
    m_boundTextureName = 0;
    m_isTextureKnown = false;
    m_usedProgram = 0;
    m_appliedState = nullptr;
    m_appliedWithModelView = false;
    m_areArraysEnabled = false;
    m_isBlendKnown = false;
}

// Plays back the whole queue once and then empties it. A nested call is refused because it would
// release the commands the outer call is still walking. With groups still open the queue is kept,
// so a later call can draw it once they are popped.
void Renderer::render()
{
    if (m_isRendering)
    {
        ENGINE_LOG("Renderer: render() from inside a command ignored");
        return;
    }
    if (m_openGroups.size() > 1)
    {
        ENGINE_LOG("Renderer: render() with %zu open groups ignored", m_openGroups.size() - 1);
        return;
    }
    // pushGroup always leaves a command in the enclosing group, so an empty root means nothing was
    // queued at any depth, and GL need not be touched.
    if (m_groups[0].commands.empty())
    {
        releaseQueued();
        return;
    }
    m_isRendering = true;
    // Outside the frame the design resolution may have changed since beginFrame.
    m_targetStack.assign(1, getDefaultTarget());
    applyCurrentViewport();
    invalidateState();
    executeGroup(0);
    // executeGroup leaves its last run of triangles pending, so without this flush the final batch
    // would be dropped.
    flushBatch();
    // Leave the GL as a later custom GL user expects it: default target, no program state assumed.
    m_targetStack.resize(1);
    applyCurrentViewport();
    m_isRendering = false;
    releaseQueued();
}

// Sorts and then walks one group, recursing for nested ones. For z values 0, -1, 0, 2 the order
// becomes -1, 0, 0, 2, with the two zeros as submitted. No pending batch may exist on entry,
// because it points at commands that the sort could move.
void Renderer::executeGroup(size_t groupIndex)
{
    std::vector<Command>& commands = m_groups[groupIndex].commands;
    const auto byZ = [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; };
    // Most groups arrive in order (everything at z 0), and the check is far cheaper than the sort.
    if (!std::is_sorted(commands.begin(), commands.end(), byZ))
        std::stable_sort(commands.begin(), commands.end(), byZ);
    // The group is looked up again on each pass because a callback that queues commands may move
    // m_groups or its command vectors. For the same reason nothing reads the command after a
    // callback has run.
    for (size_t i = 0; i < m_groups[groupIndex].commands.size(); ++i)
    {
        const Command& command = m_groups[groupIndex].commands[i];
        switch (command.kind)
        {
        case CommandKind::Triangles:
        {
            if (!m_pendingBatch.empty())
            {
                const Command* last = m_pendingBatch.back();
                // Comparing with the last command is enough, since all commands in the pending run
                // already match each other. A command with a model-view matches nothing, not even
                // an equal one, because its matrix is a uniform for the whole draw call.
                const bool isSameBatch = !command.hasModelView && !last->hasModelView &&
                                         command.textureId == last->textureId &&
                                         command.stateId == last->stateId && command.blend == last->blend;
                if (!isSameBatch)
                    flushBatch();
            }
            m_pendingBatch.push_back(&command);
            break;
        }
        case CommandKind::Custom:
        {
            // Draws what comes earlier in the order before the callback runs, and leaves no
            // pointers to commands that the callback could move.
            flushBatch();
            const uint32_t index = command.payload;
            // Copy: a callback may queue commands, which may move the vector.
            std::function<void()> callback = m_customCallbacks[index];
            if (callback)
                callback();
            invalidateState();
            break;
        }
        case CommandKind::Group:
        {
            // Earlier triangles belong to the target that is current now; onBegin may push another
            // one.
            flushBatch();
            const uint32_t sub = command.payload;
            std::function<void()> onBegin = m_groups[sub].onBegin;
            if (onBegin)
                onBegin();
            invalidateState();
            executeGroup(sub);
            // The group's last run has to reach its own target before onEnd can pop it.
            flushBatch();
            std::function<void()> onEnd = m_groups[sub].onEnd;
            if (onEnd)
                onEnd();
            invalidateState();
            break;
        }
        }
    }
}

// Splits the pending run greedily at the vertex limit. Three commands of 30000 vertices each give
// two draws: 60000, then 30000. The loop moves forward only because addTriangles refuses commands
// above the limit, so at least one fits each time.
void Renderer::flushBatch()
{
    if (m_pendingBatch.empty())
        return;
    size_t start = 0;
    while (start < m_pendingBatch.size())
    {
        size_t vertices = 0;
        size_t end = start;
        while (end < m_pendingBatch.size() && vertices + m_pendingBatch[end]->vertexCount <= kMaxBatchVertices)
        {
            vertices += m_pendingBatch[end]->vertexCount;
            ++end;
        }
        drawBatch(start, end - start);
        start = end;
    }
    m_pendingBatch.clear();
}

void Renderer::drawBatch(size_t start, size_t count)
{
    const Command* first = m_pendingBatch[start];
    size_t vertexCount = 0;
    size_t indexCount = 0;
    // Commands submitted one after another already lie side by side in the frame's vertex storage; only
    // their indices need moving to the batch's base.
    bool isContiguous = true;
    for (size_t i = start; i < start + count; ++i)
    {
        const Command* command = m_pendingBatch[i];
        // Sorting, or a differently drawn command in between, can break the chain. Slices starting
        // at 100 and 104 with 4 vertices each are contiguous and can be drawn straight from
        // m_vertices.
        isContiguous = isContiguous && command->firstVertex == first->firstVertex + vertexCount;
        vertexCount += command->vertexCount;
        indexCount += command->indexCount;
    }
    // Grown only, never cleared: the storage is reused from batch to batch and frame to frame.
    if (m_batchIndices.size() < indexCount)
        m_batchIndices.resize(indexCount);
    if (!isContiguous && m_batchVertices.size() < vertexCount)
        m_batchVertices.resize(vertexCount);
    // These pointers are taken after the resizes above, which may move the storage.
    uint16_t* indexOut = m_batchIndices.data();
    TexturedVertex* vertexOut = m_batchVertices.data();
    uint32_t base = 0;
    for (size_t i = start; i < start + count; ++i)
    {
        const Command* command = m_pendingBatch[i];
        if (!isContiguous)
        {
            std::memcpy(vertexOut, m_vertices.data() + command->firstVertex,
                        command->vertexCount * sizeof(TexturedVertex));
            vertexOut += command->vertexCount;
        }
        // Submitted indices count from their own command's first vertex, so each is shifted by the
        // vertices before it in the batch. A second quad after one with 4 vertices turns 0, 1, 2,
        // 2, 1, 3 into 4, 5, 6, 6, 5, 7.
        const uint16_t* indices = m_indices.data() + command->firstIndex;
        for (uint32_t k = 0; k < command->indexCount; ++k)
            *indexOut++ = static_cast<uint16_t>(base + indices[k]);
        base += command->vertexCount;
    }
    // In both cases index 0 of the batch is the first command's first vertex.
    const TexturedVertex* vertices = isContiguous ? m_vertices.data() + first->firstVertex : m_batchVertices.data();

    // Program, uniforms and texture go to GL only when they differ from the last batch's. A model-view
    // is per command, so its state is always applied.
    if (first->programState != m_appliedState || first->hasModelView || m_appliedWithModelView)
    {
        const RenderTarget& target = m_targetStack.back();
        first->programState->apply(target.projection, first->hasModelView ? first->modelView : kIdentity);
        m_usedProgram = first->programState->getGLProgram()->getProgram();
        m_appliedState = first->programState;
        m_appliedWithModelView = first->hasModelView;
        // Texture uniforms may have switched the active unit.
        m_isTextureKnown = false;
    }

    // The first command's texture and blend stand for the whole batch, as executeGroup put only
    // matching commands together. Without a texture, name 0 unbinds the previous one.
    const unsigned int textureName = first->texture ? first->texture->getName() : 0;
    if (!m_isTextureKnown || textureName != m_boundTextureName)
    {
        GL_CHECK(glActiveTexture(GL_TEXTURE0));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, textureName));
        m_boundTextureName = textureName;
        m_isTextureKnown = true;
    }
    if (!m_isBlendKnown || m_appliedBlend != first->blend)
    {
        GL_CHECK(glEnable(GL_BLEND));
        GL_CHECK(glBlendFunc(first->blend.src, first->blend.dst));
        m_appliedBlend = first->blend;
        m_isBlendKnown = true;
    }

    if (!m_areArraysEnabled)
    {
        // While a buffer is bound, GL reads the pointers below as offsets into it, so both
        // bindings must be 0 for arrays in client memory.
        GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
        GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribPosition));
        GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribColor));
        GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribTexCoord));
        m_areArraysEnabled = true;
    }
    // Set for each draw, because the vertex address changes from batch to batch. Colour bytes are
    // normalised, so 255 reaches the shader as 1.0.
    const GLsizei stride = sizeof(TexturedVertex);
    const char* bytes = reinterpret_cast<const char*>(vertices);
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                                   bytes + offsetof(TexturedVertex, position)));
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   bytes + offsetof(TexturedVertex, color)));
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                   bytes + offsetof(TexturedVertex, texCoord)));
    // GL is done with client memory when this call returns, so the next batch may overwrite both
    // batch arrays.
    GL_CHECK(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                            m_batchIndices.data()));
    ++m_drawCalls;
    m_drawnVertices += static_cast<unsigned int>(vertexCount);
}

// Gives back the retains and resets the queue to an empty root group, keeping the storage for the
// next frame. Kept objects are gathered in a local list first, because shrinking m_groups destroys
// the groups that name them.
void Renderer::releaseQueued()
{
    std::vector<Ref*> kept;
    for (Group& group : m_groups)
    {
        if (group.keepAlive)
            kept.push_back(group.keepAlive);
        for (Command& command : group.commands)
        {
            if (command.kind != CommandKind::Triangles)
                continue;
            if (command.texture)
                command.texture->release();
            if (command.programState)
                command.programState->release();
        }
    }
    m_groups.resize(1);
    m_groups[0].commands.clear();
    m_openGroups.assign(1, 0);
    m_customCallbacks.clear();
    m_vertices.clear();
    m_indices.clear();
    m_pendingBatch.clear();
    // Last: a kept node may be destroyed here, and its destructor may touch the renderer's caches.
    for (Ref* object : kept)
        object->release();
}

// y counts from the bottom edge, as in GL, although the returned rows run from the top. It reads
// whichever framebuffer is bound at the time.
std::vector<uint8_t> Renderer::readPixels(int x, int y, int width, int height)
{
    if (!isGLContextCurrent() || width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Removes row padding, so each row takes exactly width * 4 bytes. The setting stays in effect
    // after the call.
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_CHECK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    // GL reads bottom row first.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows from the outside inwards. With height 3, rows 0 and 2 change places and row 1
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = pixels.data() + top * rowBytes;
        uint8_t* b = pixels.data() + bottom * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return pixels;
}

} // namespace engine
