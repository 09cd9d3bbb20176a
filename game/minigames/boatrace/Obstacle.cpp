/*
 * Builds a river obstacle by copying a named sprite from a layout, and keeps its depth, its extra
 * parts and its block areas in step as it moves. The name decides the type, the occupied lanes and
 * the lane layers used. The main sprite is a child of the obstacle, but the parts are added beside
 * the lane layers, so moving and fading have to be passed on to them by hand. Both position
 * setters finish by refreshing the block areas' offsets, without which collision tests would use
 * the old place.
 */
#include "game/minigames/boatrace/Obstacle.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/ModelBase.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

const char* const kLogTag = "P009";
const char* const kFishSkeleton = "fish";
const char* const kFishAnimation = "aniIdle";
const char* const kFishJumpSound = "P009:sfx_06";
const char* const kFishSplashSound = "P009:sfx_07";
constexpr float kFishSplashDelay = 1.0f;
constexpr float kScreenWidth = 1363.0f;
const char* const kNpcMarker = "npc";
const char* const kModelAnimation = "aniRhythm";
const char* const kGuestAnimation = "aniIdle";
const char* const kGuestSkin = "01";

constexpr int kChoiceNobody = 0;
constexpr int kChoiceModel = 1;
constexpr int kChoiceGuest = 2;

bool startsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

std::string lastTwo(const std::string& name)
{
    return name.size() >= 2 ? name.substr(name.size() - 2) : name;
}

// The last two characters as a lane number; 0 when they are not digits.
int laneOf(const std::string& name)
{
    const std::string digits = lastTwo(name);
    // The casts matter because isdigit is undefined for negative char values. "rock02" gives 2,
    // while a name ending in "a1" gives 0.
    if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
        !std::isdigit(static_cast<unsigned char>(digits[1])))
        return 0;
    return std::atoi(digits.c_str());
}

std::string laneLayerName(int lane)
{
    char name[32];
    // Pads to two digits, so lane 1 gives "line01Layer".
    std::snprintf(name, sizeof(name), "line%02dLayer", lane);
    return name;
}

int typeOf(const std::string& name)
{
    if (startsWith(name, "bridge"))
        return Obstacle::kTypeBridge;
    if (startsWith(name, "wood"))
        return Obstacle::kTypeWood;
    if (startsWith(name, "start") || startsWith(name, "finish"))
        return Obstacle::kTypeGate;
    struct Prefix
    {
        const char* prefix;
        int type;
    };
    static const Prefix prefixes[] = {
        {"gold", Obstacle::kTypeCoin},     {"rock", Obstacle::kTypeRock},       {"pier", Obstacle::kTypePier},
        {"speedup", Obstacle::kTypeSpeedUp}, {"magnet", Obstacle::kTypeMagnet}, {"shield", Obstacle::kTypeShield},
        {"fish", Obstacle::kTypeScenery},
    };
    for (const Prefix& prefix : prefixes)
    {
        if (startsWith(name, prefix.prefix))
            return prefix.type;
    }
    // Unknown names count as scenery, which also spares them the warning about a missing block
    // area.
    return Obstacle::kTypeScenery;
}

const char* guestSkeleton(const std::string& guest)
{
    if (guest == "vumbo")
        return "game/skeleton/npc/vumbo/vumbo";
    if (guest == "plisk")
        return "game/skeleton/npc/plisk/kioskcart";
    return nullptr;
}

} // namespace

Obstacle* Obstacle::create(const std::string& name, VKLayerJson* layout)
{
    auto* obstacle = new Obstacle();
    if (!obstacle->init() || !obstacle->initWithName(name, layout))
    {
        // Every failure inside initWithName comes before the obstacle is added to the course, so
        // this release leaves nothing behind in the scene.
        obstacle->release();
        return nullptr;
    }
    obstacle->autorelease();
    return obstacle;
}

int Obstacle::depthAt(const engine::Vec2& position)
{
    // The row grows as y falls. Both coordinates are cut to whole points first, so movement within
    // a point does not change the order.
    const double row = std::trunc(double(kDesignHeight) - position.y);
    const double depth = row * kDepthStep - std::trunc(double(position.x)) + kDepthBase;
    // Clamped while still a double, because converting a value outside the int range is undefined.
    return static_cast<int>(std::clamp(depth, double(INT_MIN), double(INT_MAX)));
}

bool Obstacle::initWithName(const std::string& name, VKLayerJson* layout)
{
    // A null layout takes the same path as a name the layout does not have.
    VKSprite* source = layout ? layout->getSubSprite(name) : nullptr;
    if (!source)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "Obstacle: no sprite \"%s\" in the layout",
                           name.c_str());
        return false;
    }
    m_name = name;
    m_type = typeOf(name);
    const int lane = laneOf(name);
    std::vector<int> partLanes;
    // Uses the name's ending as text: "rock02" looks for "line02Layer". Bridges and gates replace
    // it with lane 1's layer, as their own numbers do not stand for a lane.
    std::string layerName = "line" + lastTwo(name) + "Layer";
    switch (m_type)
    {
    case kTypeWood:
        // "wood01" occupies lanes 1 and 2, any other wood lanes 2 and 3. These lists are what the
        // boat avoids when it looks for a free lane.
        m_lines = lastTwo(name) == "01" ? std::vector<int>{1, 2} : std::vector<int>{2, 3};
        partLanes = {2, 3};
        break;
    case kTypeBridge:
        m_lines = name == "bridgea01" ? std::vector<int>{2} : std::vector<int>{1, 3};
        partLanes = {2, 3, 4, 5};
        layerName = laneLayerName(1);
        break;
    case kTypeGate:
        m_lines = {1, 2, 3};
        partLanes = {2, 3, 4, 5};
        layerName = laneLayerName(1);
        break;
    default:
        m_lines = {lane};
        break;
    }
    // The lane layer is needed for its z order and its parent only. The obstacle becomes its
    // sibling, not its child, so that it can be sorted against everything else in the course.
    engine::Node* laneLayer = layout->getSubNode(layerName);
    engine::Node* course = laneLayer ? laneLayer->getParent() : nullptr;
    if (!course)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "Obstacle: no lane layer \"%s\" for \"%s\"",
                           layerName.c_str(), name.c_str());
        return false;
    }
    VKBase* copy = source->cloneToNode(this, VKBase::kCloneOwnZOrder, false, true);
    // The cast also gives null when the copy is some other kind of node, so one check covers both
    // failures.
    m_sprite = dynamic_cast<VKSprite*>(copy);
    if (!m_sprite)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "Obstacle: \"%s\" cannot be copied", name.c_str());
        return false;
    }
    // The plain setter: the depth rules of the overrides apply only once the lane's z order is set.
    engine::Node::setPositionY(m_sprite->getPositionY());
    // The sprite's height has just passed to the obstacle; leaving it on the sprite too would
    // count it twice.
    m_sprite->setPosition(engine::Vec2(0.0f, 0.0f));
    m_sprite->setVisible(true);
    course->addChild(this, laneLayer->getLocalZOrder());

    for (int part : partLanes)
    {
        // Parts are optional and found by suffix, such as "wood01_2". The same number names the
        // lane layer that supplies the part's starting depth.
        VKSprite* partSource = layout->getSubSprite(name + "_" + std::to_string(part));
        if (!partSource)
            continue;
        engine::Node* partLayer = layout->getSubNode(laneLayerName(part));
        if (!partLayer || !partLayer->getParent())
        {
            engine::Log::print(engine::LogPriority::Warn, kLogTag, "Obstacle: no lane layer for part %d of \"%s\"",
                               part, name.c_str());
            continue;
        }
        auto* partCopy = dynamic_cast<VKSprite*>(
            partSource->cloneToNode(partLayer->getParent(), partLayer->getLocalZOrder(), false, true));
        if (!partCopy)
            continue;
        // Takes over the height alone; x comes later through setPositionX, together with the
        // obstacle's.
        partCopy->setPositionY(partSource->getPositionY());
        partCopy->setVisible(true);
        // Remembered because parts are not children of the obstacle and would stay behind when it
        // moves.
        m_parts.push_back(partCopy);
    }
    if (startsWith(name, "fish"))
        startFishJumps();
    readBlockRects();
    if (m_blockRects.empty() && m_type != kTypeScenery)
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "Obstacle: \"%s\" has no block area", name.c_str());
    // Needed once here, because the areas were just created and have not yet been given the
    // obstacle's position.
    refreshOffsets();
    return true;
}

void Obstacle::readBlockRects()
{
    auto area = [this](const char* a, const char* b, const char* c, const char* d) {
        engine::Node* p11 = m_sprite->getChildByName(a);
        engine::Node* p12 = m_sprite->getChildByName(b);
        engine::Node* p21 = m_sprite->getChildByName(c);
        engine::Node* p22 = m_sprite->getChildByName(d);
        // An area needs all four corner nodes; with one missing nothing is added.
        if (!p11 || !p12 || !p21 || !p22)
            return false;
        m_blockRects.emplace_back(p11->getPosition(), p12->getPosition(), p21->getPosition(), p22->getPosition());
        return true;
    };
    if (!area("point1_1", "point1_2", "point2_1", "point2_2"))
        return;
    // Only these bridges get a second area, and only when the first was found, so index 1 is
    // filled only after index 0.
    if (startsWith(m_name, "bridgeb"))
        area("point3_1", "point3_2", "point4_1", "point4_2");
}

void Obstacle::refreshOffsets()
{
    // The corners count from the picture's lower left corner, while the obstacle's position is
    // where the sprite's anchor lies. With position (500, 250) and anchor (100, 40) the offset is
    // (400, 210), so a corner at (30, 20) lands on (430, 230).
    const engine::Vec2 offset = getPosition() - (m_sprite ? m_sprite->getAnchorPointInPoints() : engine::Vec2());
    for (BlockRect& area : m_blockRects)
        area.setOffset(offset);
}

void Obstacle::startFishJumps()
{
    auto* fish = dynamic_cast<VKSkeletonAnimation*>(m_sprite->getChildByName(kFishSkeleton));
    if (!fish)
        return;
    // The listener belongs to the skeleton, so the bare pointer lives as long as it does.
    fish->setCompleteListener([fish](int, int) {
        const float x = VelliUtils::getPositionWorld(fish).x;
        // The fish keeps jumping off screen, but is heard only while its world x is strictly
        // between the screen's edges.
        if (x > 0.0f && x < kScreenWidth)
        {
            Common::sound.play(kFishJumpSound);
            Common::sound.play(kFishSplashSound, 0.0f, kFishSplashDelay, false, nullptr, 1.0f);
        }
        // Each round plays once and its end starts the next, which gives the listener a moment per
        // jump to decide about the sounds.
        fish->playAnimation(kFishAnimation, false);
    });
    fish->playAnimation(kFishAnimation, false);
}

void Obstacle::setPositionX(float x)
{
    engine::Node::setPositionX(x);
    // The drop is taken from the present z order, not worked out anew: at z 5000, x 300.7 gives
    // 4700. That fits an obstacle still at its lane layer's depth, and a further call subtracts
    // again.
    const int drop = static_cast<int>(std::trunc(x));
    setLocalZOrder(getLocalZOrder() - drop);
    for (VKSprite* part : m_parts)
    {
        // Parts keep their own y and depth base here, unlike in setPosition.
        part->setPositionX(x);
        part->setLocalZOrder(part->getLocalZOrder() - drop);
    }
    refreshOffsets();
}

void Obstacle::setPosition(const engine::Vec2& position)
{
    engine::Node::setPosition(position);
    // Replaces the z order outright from the position, so the lane layer's depth no longer plays a
    // part.
    setLocalZOrder(depthAt(position));
    for (VKSprite* part : m_parts)
    {
        // The parts receive the whole position, y included, and so end up at the obstacle's own
        // depth.
        part->setPosition(position);
        part->setLocalZOrder(depthAt(part->getPosition()));
    }
    refreshOffsets();
}

const BlockRect* Obstacle::getBlockRectByLine(int lane) const
{
    if (m_blockRects.empty())
        return nullptr;
    // Lane 3 has an area of its own only on obstacles with two; all other requests get the first.
    // The pointer leads into m_blockRects and must not outlive the obstacle.
    if (lane == 3 && m_blockRects.size() > 1)
        return &m_blockRects[1];
    return &m_blockRects[0];
}

void Obstacle::fadeOut()
{
    if (m_sprite)
        m_sprite->runActionFadeTo(kFadeSeconds, kFadeOpacity, 0.0f, false, 0, false);
    // Faded one by one, since the parts do not inherit the obstacle's opacity. Nothing is removed
    // from the scene.
    for (VKSprite* part : m_parts)
        part->runActionFadeTo(kFadeSeconds, kFadeOpacity, 0.0f, false, 0, false);
}

void Obstacle::updateFlyToBoat(float dt, const engine::Vec2& target, int z)
{
    const engine::Vec2 goal = target + engine::Vec2(0.0f, kFlyTargetRise);
    const engine::Vec2 from = VelliUtils::getPositionWorld(this);
    const float distance = from.distance(goal);
    // Recomputed from the remaining distance on each call and held between the two limits.
    m_flySpeed = std::clamp(kFlySpeedFactor * distance, kFlyMinSpeed, kFlyMaxSpeed);
    // At the goal itself there is no direction, and the division would be by zero.
    if (distance > 0.0f)
    {
        const engine::Vec2 direction = (goal - from) * (1.0f / distance);
        // A world direction is added to a position in the parent's space, which fits as long as
        // the parent is neither turned nor scaled.
        setPosition(getPosition() + direction * (m_flySpeed * dt));
    }
    // Has to come last, because setPosition has just overwritten the z order with the depth of the
    // new place.
    setLocalZOrder(z);
}

void Obstacle::addNpc(std::vector<ModelName>& models, std::vector<std::string>& guests)
{
    if (m_name != kGuestPier || !m_sprite)
        return;
    engine::Node* marker = m_sprite->getChildByName(kNpcMarker);
    if (!marker || !marker->getParent())
        return;
    std::vector<int> choices;
    if (!models.empty())
        choices.push_back(kChoiceModel);
    if (!guests.empty())
        choices.push_back(kChoiceGuest);
    if (choices.empty())
        return;
    // Nobody joins the draw only when someone could be placed. With both lists filled it is one
    // entry of three, with one list filled one of two.
    choices.push_back(kChoiceNobody);
    VelliUtils::randomShuffleVector(choices);
    VKSkeletonAnimation* guest = nullptr;
    const char* animation = kGuestAnimation;
    if (choices.front() == kChoiceModel)
    {
        const ModelName model = models.front();
        // Taken out of the caller's list even if building it fails, so the same model is not drawn
        // again for another place.
        models.erase(models.begin());
        guest = ModelBase::create(model, ModelTypeSide, ClothLoadTypeStored);
        animation = kModelAnimation;
    }
    else if (choices.front() == kChoiceGuest)
    {
        const std::string name = guests.front();
        guests.erase(guests.begin());
        // An unknown guest name is used up as well and leaves the pier empty.
        if (const char* file = guestSkeleton(name))
        {
            guest = VKSkeletonAnimation::createWithFile(file, 1.0f);
            if (guest)
                guest->setSkin(kGuestSkin);
        }
    }
    if (!guest)
        return;
    // Comes before addChild, which reads the guest's z order. The guest is placed beside the
    // marker, under the same parent, so properties copied from the marker keep their meaning.
    VelliUtils::copyBaseProperty(marker, guest);
    marker->getParent()->addChild(guest, guest->getLocalZOrder());
    guest->playAnimation(animation, true);
}
