#pragma once

#include "framework/nodes/VKBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/nodes/SkeletonNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VKSkeletonData;

namespace engine
{
class Animation;
class Atlas;
class Attachment;
class Bone;
class Image;
class RegionAttachment;
class Slot;
class Texture2D;
class TrackEntry;
struct EventData;
} // namespace engine

// The framework's skeletal-animation node: a skeleton node that carries VKBase, normally built on a shared
// entry of the skeleton data cache (retained for the node's life). Scenes play named animations on tracks,
// bind other nodes to bones, fade slots and touch it through its bounding box. The runtime's listeners
// (start, end, complete, event) on the skeleton node are used directly. Main thread only.
//
// Spaces: bone and slot positions are in the node's own space (the skeleton's space) unless "world";
// node rotations are degrees, positive clockwise. Opacities are 0..255. Bound nodes are not owned: each
// is watched through a weak handle, and a binding whose node is gone is dropped.
class VKSkeletonAnimation : public engine::SkeletonNode, public VKBase
{
public:
    // --- Creation; all autoreleased. The scale arguments have no effect (skeletons are read at scale 1).
    // name + ".json" with name + ".atlas" through the skeleton data cache.
    static VKSkeletonAnimation* createWithFile(const char* name, float scale = 1.0f);
    // Through the skeleton data cache (which logs why it failed); null when it cannot load the two files.
    // Records both file names.
    static VKSkeletonAnimation* createWithFile(const char* jsonFile, const char* atlasFile, float scale);
    // On the shared entry (retained); null when data is null.
    static VKSkeletonAnimation* createWithData(VKSkeletonData* data);
    // On runtime skeleton data, which must outlive the node; null when data is null.
    static VKSkeletonAnimation* createWithData(const engine::SkeletonData* data);
    // Reads the json itself with the given atlas (borrowed: it must outlive the node); owns the data.
    static VKSkeletonAnimation* createWithFile(const char* jsonFile, const engine::Atlas* atlas, float scale);
    // Loads both files itself, outside the cache, and records both names; owns the data. Null and a log
    // line when either cannot be read.
    static VKSkeletonAnimation* create(const char* jsonFile, const char* atlasFile, float scale);

    const std::string& getSkeletonDataFile() const { return m_skeletonDataFile; }
    const std::string& getAtlasFile() const { return m_atlasFile; }
    void setSkeletonDataFile(const std::string& file) { m_skeletonDataFile = file; }
    void setAtlasFile(const std::string& file) { m_atlasFile = file; }
    // False when built on shared or given data.
    bool isOwnsSkeletonData() const { return ownsSkeletonData(); }

    // --- Animations. Unknown names answer null (the runtime logs them).
    // Makes a negative time scale (left by playAnimationReverse) positive, then replaces the track's entry.
    engine::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    // Queues after the track's current entry (AnimationState::addAnimation gives the delay rule).
    engine::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0, float delay = 0.0f);
    // The skeleton node's track-first form stays callable.
    using engine::SkeletonNode::addAnimation;
    void stopAnimation(int track);
    void stopAllAnimation();
    // Plays the animation on track 0 and jumps just before its end (0.01 s, after 10000 loops when
    // looping) with one update of the animation state (listeners fire; slot fades and bound nodes do not
    // move), then runs it backwards at time scale -1 (no events, ends or completions fire while it does).
    // The current entry of track 0; null for an unknown name.
    engine::TrackEntry* playAnimationReverse(const std::string& name, bool loop);
    // Null when absent.
    const engine::Animation* getAnimation(const std::string& name) const;
    const engine::EventData* getEvent(const std::string& name) const;
    // Seconds of the first key of the named event in the animation (with a text that is not null or
    // empty, only keys whose text equals it), in every timeline (timeline -1) or only in the timeline of
    // that index; -1 when nothing matches.
    float getAnimationEventTime(const std::string& animation, const std::string& event, const char* text,
                                int timeline) const;
    // "" when the track is empty.
    std::string getPlayingAnimationName(int track) const;
    // The animation last started on the track (kept after the track clears); "" when none.
    std::string getAnimationName(int track) const;
    // True when the track has no entry or the entry's time has reached the duration (a looping entry: after
    // its first loop).
    bool isSkeletonAniCompleted(int track) const;
    // False for an empty track or one not below the track count.
    bool isAnimationLoop(int track) const;
    // The last argument has no effect.
    void setAnimationMix(const std::string& from, const std::string& to, float duration, int unused = 0);
    // The mix for every ordered pair of distinct names (count x (count - 1) pairs).
    void setAnimationMix(const char* const* names, int count, float duration, int unused = 0);
    // Node time scale 0 / the given one.
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale);
    // The entry's time scale; null entries are ignored.
    void pauseAnimation(engine::TrackEntry* entry);
    void resumeAnimation(engine::TrackEntry* entry, float timeScale);
    // Sets the entry's time (seconds); null is ignored.
    void seekAnimation(engine::TrackEntry* entry, float time);

    // --- Bones and slots. Missing bones, slots or attachments answer (0, 0), 255 or false and change
    // nothing. Positions add the root bone's world position to the bone's, which is exact for the identity
    // root every skeleton has.
    engine::Vec2 getBonePosition(engine::Bone* bone);
    engine::Vec2 getBonePosition(const std::string& boneName);
    engine::Vec2 getBoneWorldPosition(const std::string& boneName);
    engine::Vec2 getSlotPosition(engine::Slot* slot);
    engine::Vec2 getSlotPosition(const std::string& slotName);
    engine::Vec2 getSlotWorldPosition(const std::string& slotName);
    // The anchor of the slot's region attachment (the bone's origin as a fraction of the picture); false
    // and `anchor` untouched for no slot, another kind of attachment, or a zero size or scale.
    bool getSlotAnchorPoint(engine::Slot* slot, engine::Vec2& anchor) const;
    engine::Vec2 getSlotAnchorPoint(const std::string& slotName);
    // Anchor as above; position = node position + root and bone world positions (parent space); size of
    // the region; the bone's own rotation (degrees counter-clockwise). False and nothing written as above.
    bool getSlotInfo(engine::Slot* slot, engine::Vec2& anchor, engine::Vec2& position, engine::Size& size,
                     float& rotation);
    bool getSlotInfo(const std::string& slotName, engine::Vec2& anchor, engine::Vec2& position, engine::Size& size,
                     float& rotation);
    void setSlotOpacity(const std::string& slotName, uint8_t opacity);
    int getSlotOpacity(const std::string& slotName);
    // Fades the slot's alpha to `opacity` over `seconds`, replacing the slot's running fade. Nothing when
    // the slot is missing or seconds <= 0; when the slot already shows that opacity its running fade is
    // removed and none added. Fades advance with each frame's dt after the animation is applied, so they
    // override the animation's colour keys.
    void slotFadeTo(const std::string& slotName, float seconds, uint8_t opacity);
    void slotFadeIn(const std::string& slotName, float seconds);
    void slotFadeOut(const std::string& slotName, float seconds);
    // The alpha stays where it is.
    void stopSlotFadeTo(const std::string& slotName);
    void clearSlotFadeTo();

    // --- Bound nodes. Every frame after the animation (and before the fades) a bound node that has a
    // parent is placed on the bone (plus offset, skeleton space), and with followRotation turned (bone
    // rotation + addedRotation, degrees) and with followScale scaled (bone scale x scaleFactor), both
    // compensated for the ancestors of the skeleton node and of the bound node. A node without a parent is
    // skipped that frame. False when the node is null or the bone is missing.
    bool bindNodeToBone(engine::Node* node, const std::string& boneName, const engine::Vec2& offset,
                        bool followRotation, float addedRotation, bool followScale, float scaleFactor);
    // The named attachment of the slot when given and found, else its current one, else its setup one;
    // binds to the slot's bone through that attachment (its offset, rotation and scale) when it is a
    // region. False otherwise.
    bool bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName, const char* attachmentName,
                                  bool followRotation, bool followScale, const engine::Vec2& offset,
                                  float addedRotation, float scaleFactor);
    bool bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName, bool followRotation,
                                  bool followScale, const engine::Vec2& offset, float addedRotation,
                                  float scaleFactor);
    // Removes the first binding of that node.
    void removeBindNode(engine::Node* node);

    // --- Slot pictures. A missing slot logs a line and changes nothing.
    // Gives the slot a new region attachment showing the whole picture, through a one-region atlas written
    // in memory. The picture is a texture of the runtime's named-texture table under `imageFile`, else the
    // texture cache's for that file (loaded now when not cached). It takes the place and size of the
    // reference attachment: the slot's setup attachment when the skin has it, else the slot's current one;
    // a region's x, y, scales, rotation, width and height, a mesh's width and height. flipY draws it upside
    // down in the same place. No picture, no reference or a reference of another kind: a log line and
    // nothing changes. A picture this node set on the slot earlier is disposed when the slot still shows
    // it; the node keeps the new one until clearSlotTexture, the next setSlotTexture on the slot while it
    // shows it, or the node's destruction.
    void setSlotTexture(const std::string& slotName, const std::string& imageFile, const std::string& formatName,
                        bool flipY);
    // The same for an engine texture (borrowed for the call; the picture's atlas page retains it), in
    // "RGBA8888".
    void setSlotTexture(const std::string& slotName, engine::Texture2D* texture, bool flipY);
    // Leaves the slot showing nothing; disposes its attachment when it is one of this node's pictures.
    void clearSlotTexture(const std::string& slotName);
    // Writes the picture into the atlas page under an attachment of the slot, so every skeleton drawn from
    // that page shows it until the texture is reloaded; this node never undoes it. The attachment: the
    // named one when a name is given (null or empty is none) and the skin has it, else the slot's current
    // one, else its setup one. SkeletonNode::writeAttachmentPixels gives the rest: regions and meshes
    // only, the picture exactly the region's pixel size. False and a log line, nothing written, otherwise.
    bool setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName, const engine::Image* image);
    // The picture read from a file (premultiplied like every texture the cache loads); false when it cannot
    // be read.
    bool setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                  const std::string& imageFile);
    // Transparent black (all bytes 0) over the whole region.
    bool setSlotAttachmentTextureBlank(const std::string& slotName, const char* attachmentName);

    // Touch area (-w x anchor x, -h x anchor y, w, h) in node space.
    void setTouchAbleSize(const engine::Size& size);

    // --- VKBase. The picture operations do nothing: a skeleton's pictures belong to its atlas.
    void loadSpriteTexture(bool async) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override {}
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override {}
    // The size of getBoundingBox().
    engine::Size getContentScaleSize() override;
    // getBoundingBox() through the parent's node-to-world transform.
    engine::Rect getContentRectInWorld() override;
    // The runtime's bounding box taken back into node space (undoing position and X/Y scale, mirroring
    // included); empty when a scale is 0.
    engine::Rect getContentRectInNode() override;
    // With a rotation: the node-space box through the node-to-parent transform; else the runtime's box.
    engine::Rect getBoundingBox() const override;
    // A node on the same data (shared entry, else the same files through the cache when this node read
    // them itself, else the same runtime data), then VKBase properties, opacity, colour and sub-nodes.
    // Autoreleased; null when the data cannot be had again.
    VKBase* clone(bool withTouch, bool clonePlainChildren) override;
    // A node on the same runtime data (the shared entry, when there is one, is retained by the clone too;
    // otherwise this node's data must outlive the clone) with the same file names; copyProperties adds
    // the VKBase properties (withTouch as for copyProperties), opacity and colour. Autoreleased.
    VKBase* cloneWithSkeletonData(bool copyProperties, bool withTouch);
    int getVKInstanceType() const override { return kInstanceSkeleton; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

protected:
    VKSkeletonAnimation() = default;
    ~VKSkeletonAnimation() override = default;

    bool initWithData(VKSkeletonData* data);
    // Records the track's animation name when an entry starts.
    void onAnimationStateEvent(int trackIndex, engine::AnimationState::EventType type, const engine::Event* event,
                               int loopCount) override;

private:
    struct BoneBinding
    {
        engine::WeakPtr<engine::Node> node;
        engine::Bone* root = nullptr;
        engine::Bone* bone = nullptr;
        engine::Vec2 offset;
        bool followRotation = false;
        float addedRotation = 0.0f;
        bool followScale = false;
        float scaleFactor = 1.0f;
        // Borrowed from the skin; null for a plain bone binding.
        const engine::RegionAttachment* attachment = nullptr;
    };
    struct SlotFade
    {
        int slotIndex = 0;
        // Alpha (0..1) per second, signed.
        float speed = 0.0f;
        float target = 0.0f;
    };

    static VKSkeletonAnimation* createOnData(VKSkeletonData* shared, const engine::SkeletonData* data);
    // The named attachment of the slot (null or empty is none) when the skin has it, else the slot's
    // current one, else its setup one; null when none.
    const engine::Attachment* chooseAttachment(const engine::Slot& slot, const char* attachmentName) const;
    engine::Rect contentRectInNode() const;
    void updateBindings();
    void updateFades(float dt);
    void removeFade(int slotIndex);

    // Borrowed: SkeletonNode retains it for the node's life.
    VKSkeletonData* m_sharedData = nullptr;
    std::vector<BoneBinding> m_bindings;
    std::vector<SlotFade> m_fades;
    std::map<int, std::string> m_lastAnimation;
    std::string m_skeletonDataFile;
    std::string m_atlasFile;
};
