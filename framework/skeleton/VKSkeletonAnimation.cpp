/*
 * Builds skeleton nodes and, on top of the runtime's animation playback, drives nodes that follow
 * bones, timed slot alpha fades and replaced slot pictures. The factories meet in createOnData
 * when data already exists, or else initialise a node straight from files. Each frame update()
 * applies the animation, then places the bound nodes, then steps the fades, so the later steps
 * read the pose and colours the animation has just written. Bindings and fades are lists that the
 * bind and fade calls fill and update() prunes. Bindings hold pointers into this node's skeleton,
 * while fades hold slot indexes.
 */
#include "framework/skeleton/VKSkeletonAnimation.h"

#include "framework/skeleton/VKSkeletonData.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/log/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AtlasTextures.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SlotPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// The runtime gives region rotations in degrees, while std::cos and std::sin take radians.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// playAnimationReverse stops this far before the end, after this many loops when looping.
constexpr float kReverseLead = 0.01f;
// A looping reverse run starts this many loops in, so it can play backwards through them all
// before its time gets back to 0.
constexpr float kReverseLoops = 10000.0f;
// setSlotTexture with a texture shows it through the named-texture table under this key, for the call only.
const char* const kSlotTextureKey = "_slotTextureKey_";
const char* const kSlotTextureFormat = "RGBA8888";

// Null for a null attachment and for kinds other than a region, so callers can test the result
// alone. The type tag is what makes the static_cast valid.
const engine::RegionAttachment* regionOf(const engine::Attachment* attachment)
{
    if (!attachment || attachment->getType() != engine::AttachmentType::Region)
        return nullptr;
    return static_cast<const engine::RegionAttachment*>(attachment);
}

engine::Vec2 worldPosition(const engine::Bone* bone)
{
    return bone ? engine::Vec2(bone->getWorldX(), bone->getWorldY()) : engine::Vec2::ZERO;
}

// The rotations added and the scales multiplied from a node up through its ancestors.
struct ChainTransform
{
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Starts with the node itself, so its own rotation and scale count too. A node at rotation 10 and
// scale 2 under a parent at 20 and 0.5 gives rotation 30 and scale 1. Null gives the neutral
// transform (0, 1, 1). Skew is not read.
ChainTransform chainTransform(const engine::Node* node)
{
    ChainTransform chain;
    for (const engine::Node* n = node; n; n = n->getParent())
    {
        chain.rotation += n->getRotation();
        chain.scaleX *= n->getScaleX();
        chain.scaleY *= n->getScaleY();
    }
    return chain;
}

} // namespace

// --- Creation

VKSkeletonAnimation* VKSkeletonAnimation::createOnData(VKSkeletonData* shared, const engine::SkeletonData* data)
{
    // Shared data wins when both arguments are given, which cloneWithSkeletonData relies on: it
    // passes both and lets this choice decide. A failed initialisation ends as a null result
    // through autoreleaseIfInitialised.
    auto* node = new VKSkeletonAnimation();
    bool isInitialised = false;
    if (shared)
        isInitialised = node->initWithData(shared);
    else
        isInitialised = node->SkeletonNode::initWithData(data, nullptr);
    return engine::autoreleaseIfInitialised(node, isInitialised);
}

// This overload hides the base class's initWithData, which is why the base one is called with its
// class name here and in createOnData.
bool VKSkeletonAnimation::initWithData(VKSkeletonData* data)
{
    if (!data)
    {
        ENGINE_LOG("VKSkeletonAnimation: no skeleton data");
        return false;
    }
    if (!SkeletonNode::initWithData(data->getSkeletonData(), data))
        return false;
    // Set only once the base has accepted the data, because the base's hold on the entry is what
    // keeps this plain pointer valid.
    m_sharedData = data;
    return true;
}

VKSkeletonAnimation* VKSkeletonAnimation::createWithFile(const char* name, float scale)
{
    if (!name)
    {
        ENGINE_LOG("VKSkeletonAnimation: no file name");
        return nullptr;
    }
    const std::string base(name);
    // Both joined strings are temporaries that live until the call returns. That is long enough,
    // since the callee copies the names into string members.
    return createWithFile((base + ".json").c_str(), (base + ".atlas").c_str(), scale);
}

VKSkeletonAnimation* VKSkeletonAnimation::createWithFile(const char* jsonFile, const char* atlasFile, float scale)
{
    if (!jsonFile || !atlasFile)
    {
        ENGINE_LOG("VKSkeletonAnimation: no file name");
        return nullptr;
    }
    // A failed load gives null, which createWithData passes on, so the names below are recorded
    // only on a node that exists.
    VKSkeletonAnimation* node =
        createWithData(VKSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile));
    if (node)
    {
        // clone() copies these names to its copy, and loads from them when the node owns its data.
        node->m_skeletonDataFile = jsonFile;
        node->m_atlasFile = atlasFile;
    }
    return node;
}

VKSkeletonAnimation* VKSkeletonAnimation::createWithData(VKSkeletonData* data)
{
    if (!data)
        return nullptr;
    return createOnData(data, nullptr);
}

// Makes no null test of its own: the base initialisation is what turns null data into a null
// result.
VKSkeletonAnimation* VKSkeletonAnimation::createWithData(const engine::SkeletonData* data)
{
    return createOnData(nullptr, data);
}

VKSkeletonAnimation* VKSkeletonAnimation::createWithFile(const char* jsonFile, const engine::Atlas* atlas, float scale)
{
    if (!jsonFile)
    {
        ENGINE_LOG("VKSkeletonAnimation: no file name");
        return nullptr;
    }
    auto* node = new VKSkeletonAnimation();
    // Recorded before initialising, because afterwards only the returned pointer may be used, and
    // it is null on failure.
    node->m_skeletonDataFile = jsonFile;
    return engine::autoreleaseIfInitialised(node, node->initWithFile(jsonFile, atlas));
}

VKSkeletonAnimation* VKSkeletonAnimation::create(const char* jsonFile, const char* atlasFile, float scale)
{
    if (!jsonFile || !atlasFile)
    {
        ENGINE_LOG("VKSkeletonAnimation: no file name");
        return nullptr;
    }
    auto* node = new VKSkeletonAnimation();
    node->m_skeletonDataFile = jsonFile;
    node->m_atlasFile = atlasFile;
    return engine::autoreleaseIfInitialised(node, node->initWithFile(std::string(jsonFile), std::string(atlasFile)));
}

// --- Animations

engine::TrackEntry* VKSkeletonAnimation::playAnimation(const std::string& name, bool loop, int track)
{
    // Only the sign is mended: -1 becomes 1 and -0.5 becomes 0.5. A scale of 0 left by
    // pauseAllAnimation stays 0, so the new animation does not move until resumeAllAnimation.
    if (getTimeScale() < 0.0f)
        setTimeScale(-getTimeScale());
    return setAnimation(track, name, loop);
}

// Unlike playAnimation this leaves a negative time scale alone, so queueing during a reverse run
// does not turn playback forward.
engine::TrackEntry* VKSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track, float delay)
{
    return SkeletonNode::addAnimation(track, name, loop, delay);
}

void VKSkeletonAnimation::stopAnimation(int track)
{
    clearTrack(track);
}

void VKSkeletonAnimation::stopAllAnimation()
{
    clearTracks();
}

engine::TrackEntry* VKSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop)
{
    engine::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry)
        return nullptr;
    // Read before the jump, since a listener called during it may replace the entry.
    const float duration = entry->getAnimation().getDuration();
    // For a 2 second animation the jump is 1.99 s when played once, and 2 x 10000 - 0.01 =
    // 19999.99 s when looping. An animation shorter than the lead would give a negative value,
    // which the max below turns into 0.
    const float jump = loop ? duration * kReverseLoops - kReverseLead : duration - kReverseLead;
    // playAnimation leaves scales such as 0 or 0.5 as they are, and these would shorten the jump.
    // The scale must be 1 during the update and turn negative only after it, or the time would not
    // reach the end first.
    setTimeScale(1.0f);
    // The runtime's update alone: bound nodes and slot fades stay where they are.
    SkeletonNode::update(std::max(0.0f, jump));
    setTimeScale(-1.0f);
    // A listener of the jump may have replaced the entry.
    return getCurrent(0);
}

const engine::Animation* VKSkeletonAnimation::getAnimation(const std::string& name) const
{
    return getSkeletonData().findAnimation(name);
}

const engine::EventData* VKSkeletonAnimation::getEvent(const std::string& name) const
{
    return getSkeletonData().findEvent(name);
}

float VKSkeletonAnimation::getAnimationEventTime(const std::string& animation, const std::string& event,
                                                 const char* text, int timeline) const
{
    const engine::Animation* found = getAnimation(animation);
    if (!found)
        return -1.0f;
    // Null and "" both mean that the text is not compared.
    const bool isFiltered = text && text[0];
    const std::vector<engine::Timeline>& timelines = found->getTimelines();
    // Gives the first match in timeline order, not the earliest time: with a match at 1.5 s in
    // timeline 0 and one at 0.5 s in timeline 1, the answer for timeline -1 is 1.5. The index
    // counts timelines of every type, so one that names a timeline without events, or lies past
    // the end, finds nothing and gives -1.
    for (size_t i = 0; i < timelines.size(); ++i)
    {
        if ((timeline >= 0 && static_cast<size_t>(timeline) != i) || timelines[i].type != engine::TimelineType::Event)
            continue;
        for (const engine::Event& key : timelines[i].events)
        {
            if (key.data && key.data->name == event && (!isFiltered || key.stringValue == text))
                return key.time;
        }
    }
    return -1.0f;
}

std::string VKSkeletonAnimation::getPlayingAnimationName(int track) const
{
    const engine::TrackEntry* entry = getCurrent(track);
    return entry ? entry->getAnimation().getName() : std::string();
}

std::string VKSkeletonAnimation::getAnimationName(int track) const
{
    // Reads what onAnimationStateEvent stored, not the track itself, so the name remains after the
    // track has emptied.
    auto found = m_lastAnimation.find(track);
    return found == m_lastAnimation.end() ? std::string() : found->second;
}

bool VKSkeletonAnimation::isSkeletonAniCompleted(int track) const
{
    const engine::TrackEntry* entry = getCurrent(track);
    return !entry || entry->isComplete();
}

bool VKSkeletonAnimation::isAnimationLoop(int track) const
{
    const engine::TrackEntry* entry = getCurrent(track);
    return entry && entry->isLoop();
}

void VKSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration, int)
{
    setMix(from, to, duration);
}

void VKSkeletonAnimation::setAnimationMix(const char* const* names, int count, float duration, int)
{
    if (!names)
        return;
    // Three names give six calls, as a mix from one animation to another does not cover the way
    // back. Null entries are skipped. The test compares positions, not text, so a name listed
    // twice also gets a mix with itself.
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < count; ++j)
        {
            if (i != j && names[i] && names[j])
                setMix(names[i], names[j], duration);
        }
    }
}

void VKSkeletonAnimation::pauseAllAnimation()
{
    // Stops the animation only. update() hands slot fades the unscaled frame time, so they keep
    // running, and bound nodes are still placed each frame.
    setTimeScale(0.0f);
}

void VKSkeletonAnimation::resumeAllAnimation(float timeScale)
{
    // The scale before the pause is not remembered. To go on with a reverse run the caller must
    // pass a negative value.
    setTimeScale(timeScale);
}

void VKSkeletonAnimation::pauseAnimation(engine::TrackEntry* entry)
{
    if (entry)
        entry->setTimeScale(0.0f);
}

void VKSkeletonAnimation::resumeAnimation(engine::TrackEntry* entry, float timeScale)
{
    if (entry)
        entry->setTimeScale(timeScale);
}

void VKSkeletonAnimation::seekAnimation(engine::TrackEntry* entry, float time)
{
    if (entry)
        entry->setTime(time);
}

void VKSkeletonAnimation::onAnimationStateEvent(int trackIndex, engine::AnimationState::EventType type,
                                                const engine::Event* event, int loopCount)
{
    // The name is stored on Start alone. Other events leave the map as it is, which is how
    // getAnimationName can still answer for a finished track.
    if (type != engine::AnimationState::EventType::Start)
        return;
    if (const engine::TrackEntry* entry = getCurrent(trackIndex))
        m_lastAnimation[trackIndex] = entry->getAnimation().getName();
}

// --- Bones and slots

engine::Vec2 VKSkeletonAnimation::getBonePosition(engine::Bone* bone)
{
    if (!bone)
        return engine::Vec2::ZERO;
    return worldPosition(getSkeleton().getRootBone()) + worldPosition(bone);
}

engine::Vec2 VKSkeletonAnimation::getBonePosition(const std::string& boneName)
{
    return getBonePosition(findBone(boneName));
}

engine::Vec2 VKSkeletonAnimation::getBoneWorldPosition(const std::string& boneName)
{
    engine::Bone* bone = findBone(boneName);
    // A missing bone must not go through the conversion: (0, 0) in node space would come out as
    // this node's own place in the world, not as zero.
    return bone ? convertToWorldSpace(getBonePosition(bone)) : engine::Vec2::ZERO;
}

engine::Vec2 VKSkeletonAnimation::getSlotPosition(engine::Slot* slot)
{
    return slot ? getBonePosition(&slot->getBone()) : engine::Vec2::ZERO;
}

engine::Vec2 VKSkeletonAnimation::getSlotPosition(const std::string& slotName)
{
    return getSlotPosition(findSlot(slotName));
}

engine::Vec2 VKSkeletonAnimation::getSlotWorldPosition(const std::string& slotName)
{
    engine::Slot* slot = findSlot(slotName);
    return slot ? convertToWorldSpace(getSlotPosition(slot)) : engine::Vec2::ZERO;
}

bool VKSkeletonAnimation::getSlotAnchorPoint(engine::Slot* slot, engine::Vec2& anchor) const
{
    const engine::RegionAttachment* region = slot ? regionOf(slot->getAttachment()) : nullptr;
    if (!region)
        return false;
    // The scaled size is the divisor below, so a zero width or scale has to be refused before the
    // division.
    const float width = region->getWidth() * region->getScaleX();
    const float height = region->getHeight() * region->getScaleY();
    if (width == 0.0f || height == 0.0f)
        return false;
    const float r = region->getRotation() * kDegreesToRadians;
    const float x = region->getX();
    const float y = region->getY();
    // Turns the region's offset back by its rotation, divides it by the size and measures from the
    // picture's centre. A 100 x 50 region at (20, 10) without rotation gives (-20 / 100 + 0.5, -10
    // / 50 + 0.5) = (0.3, 0.3). Turned by 90 degrees it gives (0.4, 0.9).
    anchor = engine::Vec2(-(x * std::cos(r) + y * std::sin(r)) / width + 0.5f,
                          (x * std::sin(r) - y * std::cos(r)) / height + 0.5f);
    return true;
}

engine::Vec2 VKSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName)
{
    engine::Vec2 anchor;
    // The result is dropped: on failure the new vector is returned as it was made, so callers who
    // must tell a failure from a real anchor need the overload that returns bool.
    getSlotAnchorPoint(findSlot(slotName), anchor);
    return anchor;
}

bool VKSkeletonAnimation::getSlotInfo(engine::Slot* slot, engine::Vec2& anchor, engine::Vec2& position,
                                      engine::Size& size, float& rotation)
{
    // A local takes the anchor, so the caller's four outputs are written only after all checks
    // have passed.
    engine::Vec2 slotAnchor;
    if (!getSlotAnchorPoint(slot, slotAnchor))
        return false;
    // Cannot be null here, because getSlotAnchorPoint has just succeeded on the same attachment.
    const engine::RegionAttachment* region = regionOf(slot->getAttachment());
    anchor = slotAnchor;
    position = getPosition() + getSlotPosition(slot);
    size = engine::Size(region->getWidth(), region->getHeight());
    rotation = slot->getBone().getRotation();
    return true;
}

bool VKSkeletonAnimation::getSlotInfo(const std::string& slotName, engine::Vec2& anchor, engine::Vec2& position,
                                      engine::Size& size, float& rotation)
{
    return getSlotInfo(findSlot(slotName), anchor, position, size, rotation);
}

void VKSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity)
{
    engine::Slot* slot = findSlot(slotName);
    if (!slot)
        return;
    engine::Color4F color = slot->getColor();
    color.a = opacity / 255.0f;
    slot->setColor(color);
}

int VKSkeletonAnimation::getSlotOpacity(const std::string& slotName)
{
    const engine::Slot* slot = findSlot(slotName);
    // The cast cuts the fraction off: an alpha of 0.5 gives 127.5 and so 127. slotFadeTo compares
    // in the same way.
    return slot ? static_cast<int>(slot->getColor().a * 255.0f) : 255;
}

void VKSkeletonAnimation::slotFadeTo(const std::string& slotName, float seconds, uint8_t opacity)
{
    const engine::Slot* slot = findSlot(slotName);
    if (!slot || seconds <= 0.0f)
        return;
    const int slotIndex = slot->getData().index;
    // Removing first keeps at most one fade for a slot. Two would both add their step to the same
    // alpha in each frame.
    removeFade(slotIndex);
    const float alpha = slot->getColor().a;
    // Already there: a fade running toward another opacity must not carry on.
    if (static_cast<int>(alpha * 255.0f) == opacity)
        return;
    SlotFade fade;
    fade.slotIndex = slotIndex;
    fade.target = opacity / 255.0f;
    // Signed and per second: from alpha 1 to opacity 0 over 2 seconds the speed is -0.5, so a
    // frame of 0.1 s takes off 0.05. The sign also tells updateFades on which side the target is
    // passed.
    fade.speed = (fade.target - alpha) / seconds;
    m_fades.push_back(fade);
}

void VKSkeletonAnimation::slotFadeIn(const std::string& slotName, float seconds)
{
    slotFadeTo(slotName, seconds, 255);
}

void VKSkeletonAnimation::slotFadeOut(const std::string& slotName, float seconds)
{
    slotFadeTo(slotName, seconds, 0);
}

void VKSkeletonAnimation::stopSlotFadeTo(const std::string& slotName)
{
    if (const engine::Slot* slot = findSlot(slotName))
        removeFade(slot->getData().index);
}

void VKSkeletonAnimation::clearSlotFadeTo()
{
    m_fades.clear();
}

void VKSkeletonAnimation::removeFade(int slotIndex)
{
    m_fades.erase(std::remove_if(m_fades.begin(), m_fades.end(),
                                 [slotIndex](const SlotFade& fade) { return fade.slotIndex == slotIndex; }),
                  m_fades.end());
}

void VKSkeletonAnimation::updateFades(float dt)
{
    if (dt <= 0.0f || m_fades.empty())
        return;
    std::vector<engine::Slot>& slots = getSkeleton().getSlots();
    for (SlotFade& fade : m_fades)
    {
        // The index came from a slot of this same skeleton in slotFadeTo, which is why it is used
        // without a range test.
        engine::Slot& slot = slots[static_cast<size_t>(fade.slotIndex)];
        engine::Color4F color = slot.getColor();
        // The step is added to the alpha the slot holds now, not to one kept in the fade. A
        // setSlotOpacity call during a fade therefore moves it on from the new value, at the old
        // speed.
        color.a += fade.speed * dt;
        // A long frame can overshoot, so reaching or passing the target snaps to it. A fade whose
        // speed is already zero counts as finished too, otherwise it would stay in the list
        // without moving.
        if ((fade.speed > 0.0f && color.a >= fade.target) || (fade.speed < 0.0f && color.a <= fade.target) ||
            fade.speed == 0.0f)
        {
            color.a = fade.target;
            // Marks the fade finished.
            fade.speed = 0.0f;
        }
        slot.setColor(color);
    }
    // Erased after the loop, because removing entries inside it would invalidate the iteration
    // over the same vector.
    m_fades.erase(
        std::remove_if(m_fades.begin(), m_fades.end(), [](const SlotFade& fade) { return fade.speed == 0.0f; }),
        m_fades.end());
}

// --- Bound nodes

bool VKSkeletonAnimation::bindNodeToBone(engine::Node* node, const std::string& boneName, const engine::Vec2& offset,
                                         bool followRotation, float addedRotation, bool followScale, float scaleFactor)
{
    engine::Bone* bone = findBone(boneName);
    // Looked up with the bone, since updateBindings dereferences both pointers without a test.
    // Nothing is stored unless node, bone and root all exist.
    engine::Bone* root = getSkeleton().getRootBone();
    if (!node || !bone || !root)
        return false;
    BoneBinding binding;
    binding.node = node;
    binding.root = root;
    binding.bone = bone;
    binding.offset = offset;
    binding.followRotation = followRotation;
    binding.addedRotation = addedRotation;
    binding.followScale = followScale;
    binding.scaleFactor = scaleFactor;
    // Earlier bindings of the same node stay in the list. They are applied in order, so for what
    // several of them set the last one wins.
    m_bindings.push_back(binding);
    return true;
}

bool VKSkeletonAnimation::bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName,
                                                   const char* attachmentName, bool followRotation, bool followScale,
                                                   const engine::Vec2& offset, float addedRotation, float scaleFactor)
{
    engine::Slot* slot = findSlot(slotName);
    if (!node || !slot)
        return false;
    const engine::RegionAttachment* region = regionOf(chooseAttachment(*slot, attachmentName));
    // The region test comes first, so a refused attachment leaves no half-made binding behind.
    if (!region || !bindNodeToBone(node, slot->getBone().getData().name, offset, followRotation, addedRotation,
                                   followScale, scaleFactor))
        return false;
    // The entry just pushed by bindNodeToBone is the last one. The binding keeps this region even
    // when the slot later shows another attachment.
    m_bindings.back().attachment = region;
    return true;
}

bool VKSkeletonAnimation::bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName,
                                                   bool followRotation, bool followScale, const engine::Vec2& offset,
                                                   float addedRotation, float scaleFactor)
{
    return bindNodeToSlotAttachment(node, slotName, nullptr, followRotation, followScale, offset, addedRotation,
                                    scaleFactor);
}

const engine::Attachment* VKSkeletonAnimation::chooseAttachment(const engine::Slot& slot,
                                                                const char* attachmentName) const
{
    const std::string& slotName = slot.getData().name;
    const engine::Attachment* attachment = nullptr;
    // A name the skin does not have is no error here: the choice falls through to the current
    // attachment and then to the setup one.
    if (attachmentName && *attachmentName)
        attachment = getAttachment(slotName, attachmentName);
    if (!attachment)
        attachment = slot.getAttachment();
    if (!attachment && !slot.getData().attachmentName.empty())
        attachment = getAttachment(slotName, slot.getData().attachmentName);
    return attachment;
}

// --- Slot pictures

void VKSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imageFile,
                                         const std::string& formatName, bool flipY)
{
    const engine::Slot* slot = findSlot(slotName);
    if (!slot)
    {
        ENGINE_LOG("VKSkeletonAnimation::setSlotTexture: no slot %s", slotName.c_str());
        return;
    }
    // The setup attachment first, so a second picture on the slot takes the same place as the first.
    const engine::Attachment* reference = nullptr;
    if (!slot->getData().attachmentName.empty())
        reference = getAttachment(slotName, slot->getData().attachmentName);
    if (!reference)
        reference = slot->getAttachment();
    std::unique_ptr<engine::SlotPicture> picture = engine::SlotPicture::create(imageFile, formatName, flipY, reference);
    // Ownership passes to setSlotPicture. When no picture could be made, the slot keeps what it
    // shows.
    if (picture)
        setSlotPicture(slotName, std::move(picture));
}

void VKSkeletonAnimation::setSlotTexture(const std::string& slotName, engine::Texture2D* texture, bool flipY)
{
    if (!texture)
    {
        ENGINE_LOG("VKSkeletonAnimation::setSlotTexture: no texture for slot %s", slotName.c_str());
        return;
    }
    // The picture's atlas page retains the texture while it is made, so the key can go at once.
    engine::SkeletonTexture named;
    named.texture = texture;
    named.pixelWidth = texture->getPixelsWide();
    named.pixelHeight = texture->getPixelsHigh();
    named.isPremultiplied = texture->hasPremultipliedAlpha();
    engine::AtlasTextures::addNamedTexture(kSlotTextureKey, named);
    // The key stands in for the file name and must be registered until this call returns. It is
    // the same for every slot and texture, so it is removed straight afterwards whether or not a
    // picture was made.
    setSlotTexture(slotName, kSlotTextureKey, kSlotTextureFormat, flipY);
    engine::AtlasTextures::removeNamedTexture(kSlotTextureKey);
}

void VKSkeletonAnimation::clearSlotTexture(const std::string& slotName)
{
    engine::Slot* slot = findSlot(slotName);
    if (!slot)
    {
        ENGINE_LOG("VKSkeletonAnimation::clearSlotTexture: no slot %s", slotName.c_str());
        return;
    }
    // The slot is emptied directly only when there was no picture of this node's to dispose of,
    // for example when it shows an attachment from the skin.
    if (!disposeSlotPicture(slotName))
        slot->setAttachment(nullptr);
}

bool VKSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   const engine::Image* image)
{
    const engine::Slot* slot = findSlot(slotName);
    if (!slot)
    {
        ENGINE_LOG("VKSkeletonAnimation::setSlotAttachmentTexture: no slot %s", slotName.c_str());
        return false;
    }
    return writeAttachmentPixels(chooseAttachment(*slot, attachmentName), image);
}

bool VKSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   const std::string& imageFile)
{
    engine::Image* image = engine::Image::create();
    // The texture cache premultiplies the pages it loads, so the picture is read the same way.
    if (!image || !image->initWithImageFile(imageFile))
    {
        ENGINE_LOG("VKSkeletonAnimation::setSlotAttachmentTexture: cannot read %s", imageFile.c_str());
        return false;
    }
    return setSlotAttachmentTexture(slotName, attachmentName, image);
}

bool VKSkeletonAnimation::setSlotAttachmentTextureBlank(const std::string& slotName, const char* attachmentName)
{
    const engine::Slot* slot = findSlot(slotName);
    if (!slot)
    {
        ENGINE_LOG("VKSkeletonAnimation::setSlotAttachmentTextureBlank: no slot %s", slotName.c_str());
        return false;
    }
    const engine::Attachment* attachment = chooseAttachment(*slot, attachmentName);
    engine::AttachmentPixelRect rect;
    // The region's numbers come from a file: it must fit its page before a buffer of its size is made.
    if (!engine::SlotPicture::findPixelRect(attachment, rect) || rect.width <= 0 || rect.height <= 0 ||
        rect.width > rect.texture.pixelWidth || rect.height > rect.texture.pixelHeight)
    {
        ENGINE_LOG("VKSkeletonAnimation::setSlotAttachmentTextureBlank: no region inside a page in slot %s",
                   slotName.c_str());
        return false;
    }
    // Four bytes for each pixel: a 64 x 32 region takes 8192. The casts come before the
    // multiplication so that the product is formed in size_t rather than int.
    const std::vector<uint8_t> zeros(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4, 0);
    engine::Image* blank = engine::Image::create();
    if (!blank || !blank->initWithRawData(zeros.data(), rect.pictureWidth(), rect.pictureHeight(), true))
        return false;
    return writeAttachmentPixels(attachment, blank);
}

void VKSkeletonAnimation::removeBindNode(engine::Node* node)
{
    // A node bound twice needs two calls. Null can match only a binding whose node is already
    // gone, which updateBindings would drop anyway.
    auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [node](const BoneBinding& binding) { return binding.node.get() == node; });
    if (found != m_bindings.end())
        m_bindings.erase(found);
}

void VKSkeletonAnimation::updateBindings()
{
    // Must come before the loop, which uses each node without testing it.
    m_bindings.erase(std::remove_if(m_bindings.begin(), m_bindings.end(),
                                    [](const BoneBinding& binding) { return !binding.node; }),
                     m_bindings.end());
    if (m_bindings.empty())
        return;
    // Shared by every binding.
    const ChainTransform own = chainTransform(this);
    for (const BoneBinding& binding : m_bindings)
    {
        engine::Node* node = binding.node.get();
        engine::Node* parent = node->getParent();
        // The binding is kept, so the node follows its bone again once it has a parent.
        if (!parent)
            continue;
        const engine::Bone& bone = *binding.bone;
        const engine::Bone& root = *binding.root;
        const engine::RegionAttachment* region = binding.attachment;
        // The region's offset turns and scales with the bone: with the bone at (100, 50), unscaled
        // and turned 90 degrees counter-clockwise, an offset of (10, 0) lands on (100, 60). The
        // binding's own offset is added afterwards and does not turn with the bone.
        const engine::Vec2 onBone = region ? bone.localToWorld(engine::Vec2(region->getX(), region->getY()))
                                           : worldPosition(&bone);
        const engine::Vec2 point = worldPosition(&root) + onBone + binding.offset;
        // Goes through world space because the bound node may hang anywhere in the scene. If its
        // parent is a bound node too, the parent must be bound first, or the child is placed from
        // the parent's previous position.
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(point)));

        const ChainTransform parents = chainTransform(parent);
        if (binding.followRotation)
        {
            // Bones turn counter-clockwise, nodes clockwise.
            float angle = -bone.getWorldRotationX() - root.getWorldRotationX() + binding.addedRotation;
            if (region)
                angle -= region->getRotation();
            // Adds the turn of this node's chain and takes off that of the bound node's parents. A
            // bone at 30 with 10 added gives -20; with 15 for this chain and 5 for the parents the
            // node gets -10. For a direct child of this node the two chains cancel out.
            node->setRotation(angle + own.rotation - parents.rotation);
        }
        // The parents' scales are divisors below. When one is 0 the node keeps the scale it had.
        if (binding.followScale && parents.scaleX != 0.0f && parents.scaleY != 0.0f)
        {
            float boneScaleX = bone.getWorldScaleX() * root.getWorldScaleX();
            float boneScaleY = bone.getWorldScaleY() * root.getWorldScaleY();
            if (region)
            {
                boneScaleX *= region->getScaleX();
                boneScaleY *= region->getScaleY();
            }
            // With a bone scale of 2, this chain at 0.5, the parents at 0.25 and a factor of 1,
            // the node gets 2 x 0.5 / 0.25 = 4, which shows as 1 on screen.
            node->setScale(boneScaleX * own.scaleX / parents.scaleX * binding.scaleFactor,
                           boneScaleY * own.scaleY / parents.scaleY * binding.scaleFactor);
        }
    }
}

void VKSkeletonAnimation::setTouchAbleSize(const engine::Size& size)
{
    // The anchor is read once, so the call has to be repeated after the anchor changes. A size of
    // 200 x 100 with anchor (0.5, 0.5) gives (-100, -50, 200, 100).
    const engine::Vec2& anchor = getAnchorPoint();
    setCustomizeTouchRect(engine::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height),
                          true);
}

// --- Geometry

engine::Rect VKSkeletonAnimation::contentRectInNode() const
{
    const engine::Rect box = SkeletonNode::getBoundingBox();
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    // Both scales are divisors further down, and a box flattened to nothing cannot be taken back.
    if (scaleX == 0.0f || scaleY == 0.0f)
        return engine::Rect::ZERO;
    float x = box.origin.x;
    float y = box.origin.y;
    // Mirroring swaps the edges, so the far edge of the box is the near one in node space. With
    // scale -2, position 100 and a box from 40 to 80: x becomes 80, then -20 without the position,
    // then 20 when negated, and 10 after dividing by 2. The width goes from 40 to 20.
    if (scaleX < 0.0f)
        x += box.size.width;
    if (scaleY < 0.0f)
        y += box.size.height;
    x -= getPositionX();
    y -= getPositionY();
    if (scaleX < 0.0f)
        x = -x;
    if (scaleY < 0.0f)
        y = -y;
    const float absX = std::fabs(scaleX);
    const float absY = std::fabs(scaleY);
    return engine::Rect(x / absX, y / absY, box.size.width / absX, box.size.height / absY);
}

engine::Rect VKSkeletonAnimation::getContentRectInNode()
{
    return contentRectInNode();
}

engine::Rect VKSkeletonAnimation::getBoundingBox() const
{
    // With a rotation the node-space box is sent through the full transform, and the result is the
    // upright box around the turned one.
    if (getRotationSkewX() != 0.0f)
        return getNodeToParentTransform().apply(contentRectInNode());
    return SkeletonNode::getBoundingBox();
}

engine::Size VKSkeletonAnimation::getContentScaleSize()
{
    return getBoundingBox().size;
}

engine::Rect VKSkeletonAnimation::getContentRectInWorld()
{
    const engine::Rect box = getBoundingBox();
    // Without a parent, the parent-space box already counts as the world one.
    return getParent() ? getParent()->getNodeToWorldTransform().apply(box) : box;
}

// --- Clones

VKBase* VKSkeletonAnimation::clone(bool withTouch, bool clonePlainChildren)
{
    // The order matters: a node on a shared entry reuses that entry. Only a node that read its own
    // files asks the cache for them, by the recorded names, so changing those with the setters
    // changes what is loaded.
    VKSkeletonAnimation* copy = nullptr;
    if (m_sharedData)
        copy = createWithData(m_sharedData);
    else if (ownsSkeletonData())
        copy = createWithFile(m_skeletonDataFile.c_str(), m_atlasFile.c_str(), 1.0f);
    else
        copy = createWithData(&getSkeletonData());
    if (!copy)
        return nullptr;
    copy->m_skeletonDataFile = m_skeletonDataFile;
    copy->m_atlasFile = m_atlasFile;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    // Bindings and fades are not copied by this method. A sub-node that followed a bone has to be
    // bound again on the copy.
    cloneSubNodes(this, copy, withTouch, clonePlainChildren);
    return copy;
}

VKBase* VKSkeletonAnimation::cloneWithSkeletonData(bool copyProperties, bool withTouch)
{
    VKSkeletonAnimation* copy = createOnData(m_sharedData, &getSkeletonData());
    if (!copy)
        return nullptr;
    copy->m_skeletonDataFile = m_skeletonDataFile;
    copy->m_atlasFile = m_atlasFile;
    if (copyProperties)
    {
        // The bool parameter has the same name as the inherited function and hides it, so the
        // class name is needed.
        VKBase::copyProperties(this, copy, withTouch);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}

// --- Frame and stage

void VKSkeletonAnimation::update(float dt)
{
    // A listener may remove this node from its parent, which may hold the last reference.
    engine::RefGuard keep(this);
    SkeletonNode::update(dt);
    // After the animation, so that the bones hold this frame's pose; earlier, bound nodes would
    // trail by one frame.
    updateBindings();
    // Last, because the animation's colour keys would otherwise overwrite the faded alpha before
    // it is drawn.
    updateFades(dt);
}

void VKSkeletonAnimation::onEnter()
{
    doOnEnter();
    SkeletonNode::onEnter();
}

void VKSkeletonAnimation::onExit()
{
    doOnExit();
    SkeletonNode::onExit();
}
