/*
 * Ties a skeleton and its animation state to a scene node, from loading the data to handing
 * triangles to the renderer. Both kinds of data source end in initPose, which builds the skeleton
 * on the data and the state on the skeleton; the animation and pose methods pass straight on to
 * those two, so they need a successful init first. Each update lets the state advance, and draw
 * turns the current pose into batches, each submitted with its own texture and blend. Slot
 * pictures are owned here while the slots hold bare pointers into them, so the order of releasing
 * things matters.
 */
#include "platform/nodes/SkeletonNode.h"

#include "platform/log/Log.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonFileLoader.h"
#include "platform/skeleton/SkeletonJson.h"
#include "platform/skeleton/SlotPicture.h"

#include <algorithm>
#include <utility>

namespace engine
{

namespace
{

// RGBA rows, row 0 at the top, turned 90 degrees clockwise: the picture's left column becomes the top
// row and its bottom row the left column, which is how the atlas packs a rotated region.
std::vector<uint8_t> turnClockwise(const std::vector<uint8_t>& rgba, int width, int height)
{
    // The buffer must hold width x height x 4 bytes. The result has the same length, but its rows
    // are height pixels long.
    std::vector<uint8_t> turned(rgba.size());
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const size_t from = (static_cast<size_t>(row) * width + column) * 4;
            // In a picture 3 wide and 2 high, the bottom-left pixel (row 1, column 0) goes to
            // index 0 x 2 + 0 = 0, the new top-left, and the top-left pixel goes to 0 x 2 + 1 = 1,
            // the new top-right.
            const size_t to = (static_cast<size_t>(column) * height + (height - 1 - row)) * 4;
            std::copy_n(rgba.begin() + from, 4, turned.begin() + to);
        }
    }
    return turned;
}

} // namespace

SkeletonNode* SkeletonNode::createWithData(const SkeletonData* data, Ref* keepAlive)
{
    auto* node = new SkeletonNode();
    return autoreleaseIfInitialised(node, node->initWithData(data, keepAlive));
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonFile, const std::string& atlasFile)
{
    auto* node = new SkeletonNode();
    return autoreleaseIfInitialised(node, node->initWithFile(jsonFile, atlasFile));
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonFile, const Atlas* atlas)
{
    auto* node = new SkeletonNode();
    return autoreleaseIfInitialised(node, node->initWithFile(jsonFile, atlas));
}

// Out of line: the owned parts are incomplete types in the header.
SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode()
{
    // The state and the skeleton point into the data, whose attachments point into the atlas.
    m_state.reset();
    // These resets are written out because members would otherwise be destroyed in reverse order
    // of declaration: the slot pictures would go before the skeleton whose slots point to their
    // attachments.
    m_skeleton.reset();
    m_slotPictures.clear();
    m_ownedData.reset();
    m_ownedAtlas.reset();
    m_ownedLoader.reset();
    // Shared data may live only through this reference, so it is given up after the state and the
    // skeleton that use the data are gone.
    if (m_keepAlive)
        m_keepAlive->release();
    for (GLProgramState* state : m_darkStates)
        state->release();
}

bool SkeletonNode::initWithData(const SkeletonData* data, Ref* keepAlive)
{
    // Checked before anything is retained, so a refusal leaves nothing to undo.
    if (!data)
    {
        ENGINE_LOG("SkeletonNode: no skeleton data");
        return false;
    }
    m_data = data;
    if (keepAlive)
    {
        // Balanced by the release in the destructor, which also covers a later failure in
        // initPose.
        keepAlive->retain();
        m_keepAlive = keepAlive;
    }
    return initPose();
}

bool SkeletonNode::initWithFile(const std::string& jsonFile, const std::string& atlasFile)
{
    // Kept in a member, not a local, because the attachments read next go on pointing into the
    // atlas.
    m_ownedAtlas = SkeletonFileLoader::loadAtlas(atlasFile);
    if (!m_ownedAtlas)
    {
        ENGINE_LOG("SkeletonNode: atlas %s failed for %s", atlasFile.c_str(), jsonFile.c_str());
        return false;
    }
    return readOwnData(jsonFile, *m_ownedAtlas);
}

bool SkeletonNode::initWithFile(const std::string& jsonFile, const Atlas* atlas)
{
    if (!atlas)
    {
        ENGINE_LOG("SkeletonNode: no atlas for %s", jsonFile.c_str());
        return false;
    }
    // m_ownedAtlas stays empty on this path, so the destructor leaves the caller's atlas alone.
    return readOwnData(jsonFile, *atlas);
}

bool SkeletonNode::readOwnData(const std::string& jsonFile, const Atlas& atlas)
{
    // The loader is a member and stays as long as the data does, while the reader that works
    // through it is needed only during this call.
    m_ownedLoader = std::make_unique<AttachmentLoader>(atlas);
    SkeletonJson reader(*m_ownedLoader);
    m_ownedData = SkeletonFileLoader::loadSkeletonData(reader, jsonFile);
    if (!m_ownedData)
    {
        ENGINE_LOG("SkeletonNode: %s failed: %s", jsonFile.c_str(), reader.getError().c_str());
        return false;
    }
    m_data = m_ownedData.get();
    return initPose();
}

// Last step of each init path. m_data must already be set, since the skeleton is built on it by
// reference.
bool SkeletonNode::initPose()
{
    if (!Node::init())
        return false;
    m_skeleton = std::make_unique<Skeleton>(*m_data);
    m_state = std::make_unique<AnimationState>(*m_skeleton);
    // The state belongs to the node, so the hook never outlives it.
    m_state->setHook([this](int trackIndex, AnimationState::EventType type, const Event* event, int loopCount) {
        // Calling the virtual method lets a subclass follow the events without taking one of the
        // listener places, which stay free for the node's users.
        onAnimationStateEvent(trackIndex, type, event, loopCount);
    });
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

TrackEntry* SkeletonNode::setAnimation(int trackIndex, const std::string& name, bool isLoop)
{
    return m_state->setAnimation(trackIndex, name, isLoop);
}

TrackEntry* SkeletonNode::addAnimation(int trackIndex, const std::string& name, bool isLoop, float delay)
{
    return m_state->addAnimation(trackIndex, name, isLoop, delay);
}

void SkeletonNode::clearTrack(int trackIndex)
{
    m_state->clearTrack(trackIndex);
}

void SkeletonNode::clearTracks()
{
    m_state->clearTracks();
}

TrackEntry* SkeletonNode::getCurrent(int trackIndex) const
{
    return m_state->getCurrent(trackIndex);
}

bool SkeletonNode::setMix(const std::string& from, const std::string& to, float duration)
{
    return m_state->setMix(from, to, duration);
}

void SkeletonNode::setStartListener(AnimationState::TrackListener listener)
{
    m_state->setStartListener(std::move(listener));
}

void SkeletonNode::setEndListener(AnimationState::TrackListener listener)
{
    m_state->setEndListener(std::move(listener));
}

void SkeletonNode::setCompleteListener(AnimationState::CompleteListener listener)
{
    m_state->setCompleteListener(std::move(listener));
}

void SkeletonNode::setEventListener(AnimationState::EventListener listener)
{
    m_state->setEventListener(std::move(listener));
}

bool SkeletonNode::setSkin(const std::string& name)
{
    return m_skeleton->setSkin(name);
}

Bone* SkeletonNode::findBone(const std::string& name)
{
    return m_skeleton->findBone(name);
}

Slot* SkeletonNode::findSlot(const std::string& name)
{
    return m_skeleton->findSlot(name);
}

const Attachment* SkeletonNode::getAttachment(const std::string& slotName, const std::string& attachmentName) const
{
    // The index comes from the shared data and is negative for an unknown slot name; that case is
    // answered here and never reaches the skeleton as an index.
    const int slotIndex = m_data->findSlotIndex(slotName);
    return slotIndex < 0 ? nullptr : m_skeleton->getAttachment(slotIndex, attachmentName);
}

bool SkeletonNode::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    return m_skeleton->setAttachment(slotName, attachmentName);
}

void SkeletonNode::setToSetupPose()
{
    m_skeleton->setToSetupPose();
}

void SkeletonNode::setBonesToSetupPose()
{
    m_skeleton->setBonesToSetupPose();
}

void SkeletonNode::setSlotsToSetupPose()
{
    m_skeleton->setSlotsToSetupPose();
}

void SkeletonNode::updateWorldTransform()
{
    m_skeleton->updateWorldTransform();
}

bool SkeletonNode::setSlotPicture(const std::string& slotName, std::unique_ptr<SlotPicture> picture)
{
    // The picture is passed by value, so on the failing path below it is destroyed when the method
    // returns, and the slot keeps what it had.
    Slot* slot = m_skeleton->findSlot(slotName);
    if (!slot || !picture)
    {
        ENGINE_LOG("SkeletonNode: no slot %s or no picture for it", slotName.c_str());
        return false;
    }
    // The new picture may have taken its placement from the old one, so the old one goes only now.
    disposeSlotPicture(*slot);
    // The slot stores only an address, so the picture has to live on in m_slotPictures. Growth of
    // that vector moves the owning pointers and not the pictures, so the address stays valid.
    slot->setAttachment(&picture->getAttachment());
    m_slotPictures.push_back(std::move(picture));
    return true;
}

bool SkeletonNode::disposeSlotPicture(const std::string& slotName)
{
    Slot* slot = m_skeleton->findSlot(slotName);
    return slot && disposeSlotPicture(*slot);
}

// Finds the picture by comparing addresses with what the slot shows at this moment. An empty slot
// matches nothing, and a picture that something else has replaced in the slot is not found either
// and stays in the list.
bool SkeletonNode::disposeSlotPicture(Slot& slot)
{
    const auto shown = std::find_if(m_slotPictures.begin(), m_slotPictures.end(), [&slot](const auto& picture) {
        return &picture->getAttachment() == slot.getAttachment();
    });
    if (shown == m_slotPictures.end())
        return false;
    // The slot is emptied before the erase frees the picture; the other way round it would point
    // to a destroyed attachment for a while.
    slot.setAttachment(nullptr);
    m_slotPictures.erase(shown);
    return true;
}

bool SkeletonNode::writeAttachmentPixels(const Attachment* attachment, const Image* picture)
{
    AttachmentPixelRect rect;
    if (!SlotPicture::findPixelRect(attachment, rect))
    {
        ENGINE_LOG("SkeletonNode: no region or mesh attachment to write pixels into");
        return false;
    }
    const char* name = attachment->getName().c_str();
    // The cast gives null both for an absent texture and for one of another type, so one check
    // covers the two.
    auto* texture = dynamic_cast<Texture2D*>(rect.texture.texture);
    if (!texture)
    {
        ENGINE_LOG("SkeletonNode: cannot write pixels into %s (no texture)", name);
        return false;
    }
    // The size is compared in the upright orientation, before any turning. The null test stands
    // first because the others read the picture.
    if (!picture || picture->getWidth() != rect.pictureWidth() || picture->getHeight() != rect.pictureHeight())
    {
        ENGINE_LOG("SkeletonNode: picture for %s is not %dx%d", name, rect.pictureWidth(), rect.pictureHeight());
        return false;
    }
    // Works on a copy, since turning and premultiplying below must not change the caller's image.
    std::vector<uint8_t> pixels(picture->getData(), picture->getData() + picture->getDataLength());
    // Each quarter turn swaps the sides of what is turned next.
    int width = picture->getWidth(), height = picture->getHeight();
    // With 90 degrees a 40x20 picture is turned once and ends as 20x40; with 180 it is turned
    // twice and is 40x20 again; with 0 the loop does not run.
    for (int turned = 0; turned < rect.degrees; turned += 90)
    {
        pixels = turnClockwise(pixels, width, height);
        std::swap(width, height);
    }
    if (texture->hasPremultipliedAlpha() && !picture->hasPremultipliedAlpha())
        Image::premultiplyAlpha(pixels);
    // The rectangle is given in the page's orientation, which the pixels have only after the turns
    // above.
    if (!texture->updateWithData(pixels.data(), rect.x, rect.y, rect.width, rect.height))
    {
        ENGINE_LOG("SkeletonNode: writing pixels into %s failed", name);
        return false;
    }
    return true;
}

Rect SkeletonNode::getBoundingBox() const
{
    // Measured from the skeleton on each call, so the box follows the pose and leaves out child
    // nodes.
    return Skeleton::boundsInParent(m_skeleton->getBounds(), m_position, m_scaleX, m_scaleY);
}

bool SkeletonNode::containsPointInBoundingBox(const std::string& slotName, const Vec2& nodePoint)
{
    const Slot* slot = m_skeleton->findSlot(slotName);
    // The type is tested before the vertices are computed, so that the outline of a picture shown
    // in the slot is never taken for a hit area.
    if (!slot || !slot->getAttachment() || slot->getAttachment()->getType() != AttachmentType::BoundingBox)
        return false;
    if (!m_skeleton->computeAttachmentVertices(*slot, m_polygon))
        return false;
    // The point needs no conversion because node space and skeleton space are the same. The count
    // passed is the number of floats, not of corners.
    return BoundingBoxAttachment::containsPoint(m_polygon.data(), static_cast<int>(m_polygon.size()), nodePoint);
}

void SkeletonNode::update(float dt)
{
    // Listeners may remove this node from its parent, which may hold the last reference.
    RefGuard keep(this);
    // The time scale is read before the state runs, so a listener that changes it affects the next
    // update and not this one.
    m_state->update(dt * m_timeScale);
}

void SkeletonNode::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer)
        return;
    // Bytes from 0 to 255 become fractions from 0 to 1, so a displayed opacity of 51 gives 0.2.
    const Color4F nodeColor(m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                            m_displayedOpacity / 255.0f);
    m_drawList.build(*m_skeleton, nodeColor);
    const std::vector<SkeletonVertex>& source = m_drawList.getVertices();
    const std::vector<unsigned short>& indices = m_drawList.getIndices();
    // Starts at zero for each draw, so the same program states are handed out again in the same
    // order.
    size_t darkBatches = 0;
    for (const SkeletonDrawBatch& batch : m_drawList.getBatches())
    {
        auto* texture = dynamic_cast<Texture2D*>(batch.texture.texture);
        // An empty batch must not get past this point: the search for the lowest and highest index
        // below would have no element to point to.
        if (!texture || batch.indexCount <= 0)
            continue;
        applyPageParameters(*batch.page, *texture);
        // Slots are emitted in order, so a batch's vertices form one run: submit just that run.
        const unsigned short* first = indices.data() + batch.firstIndex;
        const unsigned short* last = first + batch.indexCount;
        // For the indices 8, 9, 10, 10, 11, 8 the base is 8 and the count 4, and the rebased
        // indices become 0, 1, 2, 2, 3, 0.
        const auto range = std::minmax_element(first, last);
        const size_t base = *range.first;
        const size_t count = static_cast<size_t>(*range.second) - base + 1;
        // The next batch overwrites these same two vectors, so addTriangles must have finished
        // with their contents when it returns.
        m_vertices.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const SkeletonVertex& v = source[base + i];
            m_vertices[i].position = Vec2(v.x, v.y);
            m_vertices[i].color = v.color;
            m_vertices[i].texCoord = Vec2(v.u, v.v);
        }
        m_indices.resize(static_cast<size_t>(batch.indexCount));
        for (size_t i = 0; i < m_indices.size(); ++i)
            m_indices[i] = static_cast<uint16_t>(first[i] - base);
        DrawState state;
        state.texture = texture;
        state.blend = batch.blend;
        if (batch.hasDarkColor)
        {
            // Every dark batch needs a state of its own: with a shared one, the last colour set
            // would apply to all of them when the frame executes.
            state.programState = darkState(darkBatches++);
            if (state.programState)
                state.programState->setUniformVec4("u_dark", batch.darkColor.r, batch.darkColor.g,
                                                   batch.darkColor.b, batch.darkColor.a);
        }
        renderer->addTriangles(m_globalZOrder, state, m_vertices.data(), count, m_indices.data(), m_indices.size(),
                               transform);
    }
}

void SkeletonNode::applyPageParameters(const AtlasPage& page, Texture2D& texture)
{
    if (!page.hasFilter && !page.hasRepeat)
        return;
    // Once per texture and node: the texture keeps them (or its clamping fallback, which must not be
    // asked again every frame).
    if (std::find(m_parameterizedTextures.begin(), m_parameterizedTextures.end(), texture.getId()) !=
        m_parameterizedTextures.end())
        return;
    // Noted before the parameters are set, so the attempt is not repeated whatever comes of it.
    m_parameterizedTextures.push_back(texture.getId());
    // Starting from the texture's present values keeps the half the page does not mention: a page
    // with only a filter leaves the wrapping as it was.
    Texture2D::TexParams params = texture.getTexParameters();
    if (page.hasFilter)
    {
        params.minFilter = page.glMinFilter;
        params.magFilter = page.glMagFilter;
    }
    if (page.hasRepeat)
    {
        params.wrapS = page.glWrapS;
        params.wrapT = page.glWrapT;
    }
    texture.setTexParameters(params);
}

GLProgramState* SkeletonNode::darkState(size_t index)
{
    // Grows only as far as needed. A draw with three dark batches makes states 0 to 2, and a later
    // one with two uses 0 and 1 again.
    while (m_darkStates.size() <= index)
    {
        // Without the program (no GL), the batch draws with the plain sprite program.
        GLProgramState* state =
            GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureTwoColor));
        // Leaving before the push keeps null out of the list, which the destructor relies on when
        // it releases each entry.
        if (!state)
            return nullptr;
        state->retain();
        m_darkStates.push_back(state);
    }
    return m_darkStates[index];
}

void SkeletonNode::onEnter()
{
    Node::onEnter();
    // Updates are tied to being on stage: onExit cancels this, so the node then keeps its pose
    // until it enters again or update is called directly.
    scheduleUpdate();
}

void SkeletonNode::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

} // namespace engine
