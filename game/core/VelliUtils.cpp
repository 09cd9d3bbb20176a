/*
 * Works on scene nodes borrowed from callers, and on a few global services for sound, analytics
 * and stored values. Most position work goes through getPositionWorld: a node's position is lifted
 * into world space by its parent, then brought down into whichever space the caller needs. The
 * radian angle functions wrap the degree ones, and both particle functions end in addParticle.
 * Calls are independent of one another except umengCount, whose count and start time persist in
 * the key-value store between calls.
 */
#include "game/core/VelliUtils.h"

#include "framework/effects/VKGraphics.h"
#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/Image.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/Slot.h"
#include "platform/store/KeyValueStore.h"

#include <cmath>

namespace
{

constexpr int kParticleZ = 9999;
constexpr int kColorLayerZ = 9999;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr const char* kGameCountKey = "lastSendUmengGameCount";
constexpr const char* kGameTimeKey = "lastSendUmengTime";
constexpr double kMsPerDay = 1000.0 * 60.0 * 60.0 * 24.0;

// Bounds are tested in ascending order, so each check needs only its upper limit: 8 fails the
// tests up to 6 and passes the one for 9, giving "gametime_7to9".
const char* gameTimeEvent(int count)
{
    if (count <= 2)
        return "gametime_lessthan3";
    if (count <= 6)
        return "gametime_3to6";
    if (count <= 9)
        return "gametime_7to9";
    if (count <= 14)
        return "gametime_10to14";
    if (count <= 19)
        return "gametime_15to19";
    if (count <= 24)
        return "gametime_20to24";
    return "gametime_morethan24";
}

// The position is in parent's own space. A failed load returns before parent is touched.
ParticleSystemQuadEx* addParticle(engine::Node* parent, const char* file, const engine::Vec2& position)
{
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(file);
    if (!particle)
        return nullptr;
    particle->setPosition(position);
    particle->setAutoRemoveOnFinish(true);
    parent->addChild(particle, kParticleZ);
    return particle;
}

} // namespace

void VelliUtils::layerChange(engine::Node* node, engine::Node* parent, int z)
{
    if (!node || !parent)
        return;
    // Must be read while node still has its old parent; after the removal getPositionWorld would
    // return the local position as if it were a world one. With unscaled, unrotated parents at
    // world (100, 0) and (50, 0), a node at (10, 5) is at world (110, 5) and gets the new position
    // (60, 5).
    const engine::Vec2 position = parent->convertToNodeSpace(getPositionWorld(node));
    // Held across the removal, which would otherwise free a node its old parent alone kept.
    node->retain();
    // False skips the cleanup that would stop the node's running actions.
    node->removeFromParentAndCleanup(false);
    node->setPosition(position);
    parent->addChild(node, z);
    node->release();
}

ParticleSystemQuadEx* VelliUtils::playParticle(engine::Node* node, const char* file, const engine::Vec2& offset)
{
    if (!node || !node->getParent())
        return nullptr;
    // Both terms are in the parent's space, so node's own scale and rotation do not affect the
    // offset, whereas in playParticleInNode they do.
    return addParticle(node->getParent(), file, node->getPosition() + offset);
}

ParticleSystemQuadEx* VelliUtils::playParticleInNode(engine::Node* node, const char* file,
                                                     const engine::Vec2& offset)
{
    if (!node)
        return nullptr;
    return addParticle(node, file, offset);
}

engine::Node* VelliUtils::createLayerColor(engine::Node* parent, const engine::Rect& rect, int tag, float rotation)
{
    if (!parent)
        return nullptr;
    // A repeated call with the same tag moves and resizes the existing child, which therefore
    // keeps the colour it was created with.
    engine::Node* layer = parent->getChildByTag(tag);
    if (!layer)
    {
        static const engine::Color4B kColors[] = {
            engine::Color4B(255, 0, 0, 50), engine::Color4B(0, 255, 0, 50), engine::Color4B(0, 0, 255, 50)};
        layer = engine::LayerColor::create(kColors[VKUtils::randomInt(3)]);
        if (!layer)
            return nullptr;
        parent->addChild(layer, kColorLayerZ, tag);
    }
    layer->setContentSize(rect.size);
    layer->setPosition(rect.origin);
    layer->setRotation(rotation);
    return layer;
}

bool VelliUtils::isClickInSkeleton(VKSkeletonAnimation* skeleton, const std::string& slotName, VKTouchEvent* event)
{
    if (!skeleton || !event || !event->touch)
        return false;
    engine::Skeleton& body = skeleton->getSkeleton();
    engine::Slot* slot = body.findSlot(slotName);
    if (!slot || !slot->getAttachment() || slot->getAttachment()->getType() != engine::AttachmentType::BoundingBox)
        return false;
    std::vector<float> polygon;
    if (!body.computeAttachmentVertices(*slot, polygon))
        return false;
    // The touch is brought into the skeleton's node space to be compared with the computed
    // vertices. The size passed below counts floats, not corners.
    const engine::Vec2 point = skeleton->convertToNodeSpace(event->touch->getLocation());
    return engine::BoundingBoxAttachment::containsPoint(polygon.data(), static_cast<int>(polygon.size()), point);
}

bool VelliUtils::isClickSpriteHaveColor(engine::Node* node, const engine::Vec2& world)
{
    // The static_cast below checks nothing at run time, so the type test has to come first.
    if (VKBase::nodeVKInstanceType(node) != VKBase::kInstanceSprite)
        return false;
    auto* sprite = static_cast<VKSprite*>(node);
    const engine::Vec2 point = sprite->convertToNodeSpace(world);
    const engine::Size& size = sprite->getContentSize();
    if (point.x < 0.0f || point.x > size.width || point.y < 0.0f || point.y > size.height)
        return false;
    engine::Image* image = engine::Image::create();
    if (!image || !image->initWithImageFile(sprite->getSpriteFileName()))
        return false;
    // Points on the right edge would index one past the last pixel, hence the clamp. Rows count
    // from the top while node y grows upwards: in an image 100 high, y 30 reads row 70, y 100
    // reads row 0, and y 0 gives 100, clamped to 99.
    const int column = std::clamp(static_cast<int>(point.x), 0, image->getWidth() - 1);
    const int row = std::clamp(static_cast<int>(image->getHeight() - point.y), 0, image->getHeight() - 1);
    const engine::Color4B color = VKGraphics::getImagePointColor(image, column, row);
    return color.r != 0 || color.g != 0 || color.b != 0 || color.a != 0;
}

bool VelliUtils::isClickSpriteHaveColor(engine::Node* node, VKTouchEvent* event)
{
    if (!event || !event->touch)
        return false;
    return isClickSpriteHaveColor(node, event->touch->getLocation());
}

void VelliUtils::playLayoutAnimationOnce(VKLayerJson* layout, const char* name,
                                         const std::function<void()>& afterLastFrame)
{
    VKActionTimeline* played = nullptr;
    if (layout && name)
    {
        // The lambda holds its own copy of the callback, so it does not depend on the caller's
        // reference staying alive.
        played = layout->playAnimationFramesOnly(name, false, false, nullptr, [afterLastFrame](VKActionTimeline* t) {
            if (afterLastFrame)
                t->setLastFrameCallFunc(afterLastFrame);
        });
    }
    if (played)
        return;
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: animation not played: %s",
                       "VelliUtils::playLayoutAnimationOnce", name ? name : "");
    if (afterLastFrame)
        afterLastFrame();
}

// The position is copied as plain numbers, so both nodes land on the same spot only if their
// parents' spaces match.
void VelliUtils::copyBaseProperty(engine::Node* from, engine::Node* to)
{
    if (!from || !to)
        return;
    to->setAnchorPoint(from->getAnchorPoint());
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setPosition(from->getPosition());
    to->setVisible(from->isVisible());
    to->setLocalZOrder(from->getLocalZOrder());
}

// fmod keeps huge angles exact and fast where repeated adding of 360 would stall (and stop changing the float
// past about 1e10); the final checks fold the rounding of a tiny negative angle + 360 back into range.
float VelliUtils::getRealDegree(float degrees)
{
    // fmod of an infinity is NaN, and NaN would slip through both comparisons below.
    if (!std::isfinite(degrees))
        return 0.0f;
    // The remainder keeps the sign of the input: 725 gives 5, while -30 stays -30 and becomes 330
    // by the addition.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    if (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

// Goes through degrees: -1.5708 becomes about -90, then 270, then 4.712. An input so large that
// the product overflows to infinity gives 0.
float VelliUtils::getRealRadians(float radians)
{
    return getRealDegree(radians * kDegreesPerRadian) * kRadiansPerDegree;
}

float VelliUtils::getRealDegree180(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    // The remainder lies strictly between -360 and 360, so a single correction is enough: 270
    // becomes -90 and -190 becomes 170. The strict comparisons leave both 180 and -180 as they
    // are, so 540 gives 180 and -540 gives -180.
    float angle = std::fmod(degrees, 360.0f);
    if (angle > 180.0f)
        angle -= 360.0f;
    if (angle < -180.0f)
        angle += 360.0f;
    return angle;
}

float VelliUtils::getRealRadians180(float radians)
{
    return getRealDegree180(radians * kDegreesPerRadian) * kRadiansPerDegree;
}

void VelliUtils::fadeInBgMusic(float seconds)
{
    const int id = VKUtils::getBackgroundMusicId();
    if (id < 0)
        return;
    VKUtils::setEffectVolumeFadeTo(id, seconds, 1.0f, 0.0f, false, nullptr);
}

void VelliUtils::fadeOutBgMusic(float seconds, bool stop)
{
    const int id = VKUtils::getBackgroundMusicId();
    if (id < 0)
        return;
    // With stop false the track is left at volume 0, where fadeInBgMusic can raise it again.
    VKUtils::setEffectVolumeFadeTo(id, seconds, 0.0f, 0.0f, stop, nullptr);
}

engine::Vec2 VelliUtils::getPositionWorld(engine::Node* node)
{
    if (!node)
        return engine::Vec2::ZERO;
    if (!node->getParent())
        return node->getPosition();
    // A position is expressed in the parent's space, so the parent does the conversion, not the
    // node itself.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

engine::Vec2 VelliUtils::getPositionInNode(engine::Node* node, engine::Node* other)
{
    // For a null node this is the world origin, which other then converts, so the result need not
    // be (0, 0).
    const engine::Vec2 world = getPositionWorld(node);
    return other ? other->convertToNodeSpace(world) : world;
}

engine::Vec2 VelliUtils::getPositionFromNode(engine::Node* node, engine::Node* other)
{
    const engine::Vec2 world = getPositionWorld(other);
    if (!node)
        return world;
    // The parent's space is the one setPosition works in, so the result can be given straight to
    // node to place it on other.
    engine::Node* space = node->getParent() ? node->getParent() : node;
    return space->convertToNodeSpace(world);
}

void VelliUtils::umengCount()
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    const int count = store.getIntegerForKey(kGameCountKey, 0);
    const double now = static_cast<double>(VKUtils::millisecond());
    double since = store.getDoubleForKey(kGameTimeKey, 0.0);
    // Zero is also the default for a missing key, so it marks the first call; the period then
    // starts now and this game is counted below.
    if (since == 0.0)
    {
        since = now;
        store.setDoubleForKey(kGameTimeKey, since);
    }
    // The cast drops the fraction: 47 hours is 1 day and still counts, 48 hours is 2 and reports.
    // A clock set back gives zero or a negative number, which also just counts.
    const long long days = static_cast<long long>((now - since) / kMsPerDay);
    if (days < 2)
    {
        store.setIntegerForKey(kGameCountKey, count + 1);
        return;
    }
    // The count excludes the current game, which opens the new period as its 1. With 8 stored, the
    // first call after two days sends "gametime_7to9" and stores 1.
    VKUtils::umengEvent0(gameTimeEvent(count));
    store.setIntegerForKey(kGameCountKey, 1);
    store.setDoubleForKey(kGameTimeKey, now);
}

uint32_t VelliUtils::drawUpTo(std::mt19937& generator, uint32_t upper)
{
    // Rejection keeps every value equally likely: draws at or past the last whole multiple of n are retried.
    const uint64_t n = static_cast<uint64_t>(upper) + 1;
    // Splits the generator's 32-bit range into n equal buckets. For upper 5, n is 6, bucket
    // 715827882 and limit 4294967292, so the draws 4294967292 to 4294967295 are retried.
    const uint64_t bucket = 4294967295ULL / n;
    const uint64_t limit = n * bucket;
    uint64_t value = generator();
    while (value >= limit)
        value = generator();
    // The value is below n * bucket here, so the quotient is at most upper.
    return static_cast<uint32_t>(value / bucket);
}
