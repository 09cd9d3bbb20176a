#pragma once

#include "platform/base/Geometry.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonDrawList.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Atlas;
class AttachmentLoader;
struct AtlasPage;
class Texture2D;
class Image;
class SkeletonData;
class SlotPicture;

// A node that shows one posed skeleton and plays its animations: a Skeleton and an AnimationState of its
// own over skeleton data that is either shared (kept alive through a Ref the node retains) or loaded by the
// node itself. While the node runs, its scheduled update advances the animation state by dt x time scale,
// so pausing the node pauses the animation. It draws its region and mesh attachments as textured triangles
// in slot order under the node's transform, tinted by the displayed colour and opacity; colour and opacity
// cascade to children. Skeleton space is the node's own space (content size 0, so the anchor does nothing).
// Main thread only.
class SkeletonNode : public Node
{
public:
    // On shared data. keepAlive, when not null, is retained for the node's life and must keep the data
    // (and the atlas its attachments use) alive; with null the data must outlive the node. Autoreleased;
    // null when data is null.
    static SkeletonNode* createWithData(const SkeletonData* data, Ref* keepAlive = nullptr);
    // Loads both files (page files are looked for in the atlas file's folder); the node owns what it
    // loaded. Autoreleased; null and a log line when either file cannot be read.
    static SkeletonNode* createWithFile(const std::string& jsonFile, const std::string& atlasFile);
    // Reads the json with the given atlas (borrowed: it must outlive the node); the node owns the data.
    static SkeletonNode* createWithFile(const std::string& jsonFile, const Atlas* atlas);

    // True when the node read its skeleton data itself (the two createWithFile forms).
    bool ownsSkeletonData() const { return m_ownedData != nullptr; }
    const SkeletonData& getSkeletonData() const { return *m_data; }
    Skeleton& getSkeleton() { return *m_skeleton; }
    const Skeleton& getSkeleton() const { return *m_skeleton; }
    AnimationState& getState() { return *m_state; }

    // --- Animations; AnimationState gives the rules (callbacks may call any of these, and may remove the
    // node from its parent: it stays alive until its update returns).
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool isLoop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool isLoop, float delay);
    void clearTrack(int trackIndex);
    void clearTracks();
    // Null for an empty or unknown track.
    TrackEntry* getCurrent(int trackIndex) const;
    bool setMix(const std::string& from, const std::string& to, float duration);
    // Multiplies the frame's dt (default 1): 0 stops the animations, negative runs them backwards.
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }
    void setStartListener(AnimationState::TrackListener listener);
    void setEndListener(AnimationState::TrackListener listener);
    void setCompleteListener(AnimationState::CompleteListener listener);
    void setEventListener(AnimationState::EventListener listener);

    // --- Skeleton (Skeleton gives the rules); the pose shows at the next update or draw.
    bool setSkin(const std::string& name);
    // Null when absent.
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);
    // The skin's attachment of that name for the slot, else the default skin's; null when none.
    const Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

    // --- Slot pictures.
    // Shows the picture's attachment in the slot; the node keeps the picture until disposeSlotPicture or its
    // own destruction. A picture this node put on the slot earlier is disposed now when the slot still shows
    // it (one that an animation has replaced stays until the node goes). False and a log line for a missing
    // slot or a null picture; the picture is then dropped and the slot unchanged.
    bool setSlotPicture(const std::string& slotName, std::unique_ptr<SlotPicture> picture);
    // When the slot shows one of this node's pictures: disposes it, leaves the slot showing nothing and
    // answers true. False for a missing slot or any other attachment, which stays.
    bool disposeSlotPicture(const std::string& slotName);
    // Writes the picture over the attachment's rectangle in its page texture, so every skeleton drawn from
    // that page shows it. The picture must be exactly the size the region shows, before packing turned
    // it (AttachmentPixelRect::pictureWidth and pictureHeight); into a rotated region it is written turned
    // the way the packing turned it, so it draws upright. It is premultiplied on the way when the page is
    // premultiplied and the picture is not. False and a log line, nothing written, for no region or mesh
    // attachment, a page without a texture, no picture or one of another size, a rectangle not wholly
    // inside the page, or no GL.
    static bool writeAttachmentPixels(const Attachment* attachment, const Image* picture);

    // --- Geometry.
    // The box around the region and mesh attachments in the current pose, scaled by the node's X and Y
    // scale (a negative one mirrors it) and moved by its position; the rotation is ignored. Parent space.
    Rect getBoundingBox() const override;
    // True when the point (node space) lies inside the polygon of the slot's bounding-box attachment in
    // the current pose; false when the slot is missing or shows no bounding box.
    bool containsPointInBoundingBox(const std::string& slotName, const Vec2& nodePoint);

    // Advances the animation state by dt x time scale and poses the skeleton; dt 0 applies the current
    // pose at once. Called by the scheduler while the node runs; may be called directly.
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;
    void onEnter() override;
    void onExit() override;

protected:
    SkeletonNode();
    ~SkeletonNode() override;

    bool initWithData(const SkeletonData* data, Ref* keepAlive);
    bool initWithFile(const std::string& jsonFile, const std::string& atlasFile);
    bool initWithFile(const std::string& jsonFile, const Atlas* atlas);

    // Runs after the listener of every happening of the animation state, with the same arguments as
    // AnimationState::Hook; it may do what a listener may.
    virtual void onAnimationStateEvent(int trackIndex, AnimationState::EventType type, const Event* event,
                                       int loopCount)
    {
    }

private:
    // Gives the page's texture the filter and repeat its atlas lines ask for, when they differ.
    void applyPageParameters(const AtlasPage& page, Texture2D& texture);
    // The index-th two-colour program state of the frame; null when the program is missing.
    GLProgramState* darkState(size_t index);

    bool readOwnData(const std::string& jsonFile, const Atlas& atlas);
    bool initPose();
    bool disposeSlotPicture(Slot& slot);

    // Only what the node loaded itself; disposed data first, then the atlas, then the loader.
    std::unique_ptr<Atlas> m_ownedAtlas;
    std::unique_ptr<AttachmentLoader> m_ownedLoader;
    std::unique_ptr<SkeletonData> m_ownedData;
    Ref* m_keepAlive = nullptr;
    const SkeletonData* m_data = nullptr;
    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    float m_timeScale = 1.0f;
    std::vector<std::unique_ptr<SlotPicture>> m_slotPictures;

    // Drawing storage, kept between frames.
    SkeletonDrawList m_drawList;
    std::vector<TexturedVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    // Retained program states of the two-colour program, one per dark-colour batch of a frame (their
    // uniforms are read when the frame executes), reused from frame to frame.
    std::vector<GLProgramState*> m_darkStates;
    // Ids of the page textures whose filter and repeat this node has set.
    std::vector<uint32_t> m_parameterizedTextures;
    std::vector<float> m_polygon;
};

} // namespace engine
