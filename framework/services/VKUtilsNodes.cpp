/*
 * Stateless helpers for geometry and the scene graph: angles between points, boxes, scales and
 * rotations gathered up the parent chain, anchor changes, child searches, scene changes and
 * particles. The chain helpers begin at the node itself and climb through getParent, while the
 * child searches recurse downwards. A null node gives a neutral result, such as a zero rectangle,
 * a scale of 1 or no change.
 */
#include "framework/services/VKUtils.h"

#include "framework/nodes/VKBase.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"

#include <cmath>

namespace
{

const float kPi = 3.14159265358979f;

} // namespace

float VKUtils::radianToDegree(float radians)
{
    return radians * 57.29578f;
}

float VKUtils::degreeToRadian(float degrees)
{
    return degrees * 0.017453292f;
}

// The angle stays between -pi/2 and pi/2, so opposite directions give the same value and
// twoPointRadianNormal has to tell them apart. Testing dy first also catches equal points, and the
// dx test avoids a zero divisor.
float VKUtils::twoPointRadian(const engine::Vec2& a, const engine::Vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    if (dy == 0.0f)
        return 0.0f;
    if (dx == 0.0f)
        return kPi / 2.0f;
    return std::atan(dy / dx);
}

// Direction from b to a, from 0 up to 2*pi, found by moving the atan result into the right
// quadrant. With b at the origin, a = (1, -1) goes from -pi/4 to 7*pi/4, and a = (-1, 1) goes from
// the same -pi/4 to 3*pi/4.
float VKUtils::twoPointRadianNormal(const engine::Vec2& a, const engine::Vec2& b)
{
    float angle = twoPointRadian(a, b);
    if (a.x > b.x && a.y <= b.y && angle < 0.0f)
        angle += 2.0f * kPi;
    else if (a.x <= b.x && (a.y <= b.y || angle < 0.0f))
        angle += kPi;
    return angle;
}

float VKUtils::twoPointDegreeNormal(const engine::Vec2& a, const engine::Vec2& b)
{
    return radianToDegree(twoPointRadianNormal(a, b));
}

// Unsigned smallest angle between two headings that are at most 360 apart: 10 and 350 give -340
// and then 20, and 350 and 10 give 340 and then 20.
float VKUtils::subDegree(float a, float b)
{
    const float d = a - b;
    if (d < -180.0f)
        return d + 360.0f;
    if (d < 0.0f)
        return -d;
    if (d > 180.0f)
        return 360.0f - d;
    return d;
}

// Keeps the centre in place: a 100 by 50 rectangle at the origin with factor 2 becomes 200 by 100
// at (-50, -25).
void VKUtils::zoomRect(engine::Rect& rect, float factor)
{
    const float width = rect.size.width * factor;
    const float height = rect.size.height * factor;
    rect = engine::Rect(rect.getMidX() - width / 2.0f, rect.getMidY() - height / 2.0f, width, height);
}

engine::Rect VKUtils::calculateAABBInWorld(const engine::Node* node)
{
    if (node == nullptr)
        return engine::Rect::ZERO;
    // The bounding box is already in the parent's space, so the node's own transform would count
    // twice here. A root's box needs no conversion.
    const engine::Rect box = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    return parent ? parent->getNodeToWorldTransform().apply(box) : box;
}

engine::Rect VKUtils::combineAABBInWorld(const engine::Rect& rect, const engine::Node* node)
{
    return node ? rect.unionWithRect(calculateAABBInWorld(node)) : rect;
}

engine::Rect VKUtils::combineNodeBoxes(std::initializer_list<const engine::Node*> nodes)
{
    // Starts from the first box, not from the zero rectangle, which would stretch the union to the origin.
    bool hasBox = false;
    engine::Rect box;
    for (const engine::Node* node : nodes)
    {
        // A null ends the list, and nodes after it are not looked at.
        if (node == nullptr)
            break;
        box = hasBox ? combineAABBInWorld(box, node) : calculateAABBInWorld(node);
        hasBox = true;
    }
    return hasBox ? box : engine::Rect::ZERO;
}

engine::Vec2 VKUtils::getNodeToWorldScale(const engine::Node* node)
{
    engine::Vec2 scale(1.0f, 1.0f);
    for (; node; node = node->getParent())
    {
        scale.x *= node->getScaleX();
        scale.y *= node->getScaleY();
    }
    return scale;
}

float VKUtils::getNodeToWorldRotation(const engine::Node* node)
{
    // The sum is not wrapped, so 300 under a parent at 200 gives 500.
    float rotation = 0.0f;
    for (; node; node = node->getParent())
        rotation += node->getRotation();
    return rotation;
}

engine::Vec2 VKUtils::getNodeToWorldRotationXY(const engine::Node* node)
{
    engine::Vec2 rotation;
    for (; node; node = node->getParent())
    {
        rotation.x += node->getRotationSkewX();
        rotation.y += node->getRotationSkewY();
    }
    return rotation;
}

// The shift counts the node's scale but not its rotation; setNodeAnchorPoint2 covers rotated
// nodes. Moving anchor x from 0 to 0.5 on content 200 wide at scale 0.5 adds 50 to x.
void VKUtils::setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor)
{
    if (node == nullptr)
        return;
    const engine::Vec2 old = node->getAnchorPoint();
    node->setAnchorPoint(anchor);
    if (node->isIgnoreAnchorPointForPosition())
        return;
    // The anchor is where the position lands, so the position follows the anchor across the content.
    const engine::Size& size = node->getContentSize();
    node->setPosition(node->getPositionX() + (anchor.x - old.x) * size.width * node->getScaleX(),
        node->getPositionY() + (anchor.y - old.y) * size.height * node->getScaleY());
}

void VKUtils::setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor)
{
    if (node == nullptr)
        return;
    const engine::Size& size = node->getContentSize();
    // Where the new anchor sits now, in the parent's space (node to world and back).
    const engine::Vec2 place = node->getNodeToParentTransform().apply(
        engine::Vec2(anchor.x * size.width, anchor.y * size.height));
    // Must follow the computation of place, because the transform depends on the anchor.
    node->setAnchorPoint(anchor);
    if (!node->isIgnoreAnchorPointForPosition())
        node->setPosition(place);
}

bool VKUtils::isVisibleInParent(const engine::Node* node)
{
    for (; node; node = node->getParent())
    {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// Direct children win over deeper ones; after that the search goes depth first, one child's whole
// subtree before the next. The node itself is not tested.
engine::Node* VKUtils::findChildByTag(const engine::Node* node, int tag)
{
    if (node == nullptr)
        return nullptr;
    if (engine::Node* child = node->getChildByTag(tag))
        return child;
    for (const engine::Node* child : node->getChildren())
    {
        if (engine::Node* found = findChildByTag(child, tag))
            return found;
    }
    return nullptr;
}

engine::Node* VKUtils::findChildByNameStartWith(const engine::Node* node, const std::string& prefix)
{
    if (node == nullptr)
        return nullptr;
    for (engine::Node* child : node->getChildren())
    {
        if (startWith(child->getName(), prefix))
            return child;
    }
    for (const engine::Node* child : node->getChildren())
    {
        if (engine::Node* found = findChildByNameStartWith(child, prefix))
            return found;
    }
    return nullptr;
}

void VKUtils::showScene(engine::Scene* scene, float fadeSeconds)
{
    if (scene == nullptr)
        return;
    if (fadeSeconds != 0.0f)
        scene = engine::TransitionFade::create(fadeSeconds, scene, engine::Color3B::BLACK);
    showScene(scene);
}

void VKUtils::showScene(engine::Scene* transition)
{
    if (transition)
        engine::Director::getInstance()->replaceScene(transition);
}

engine::ParticleSystem* VKUtils::playParticle(const std::string& file, engine::Node* parent, int z, bool autoRemove,
    bool centre, const engine::Vec2& position, float scale, float rotation)
{
    if (parent == nullptr)
        return nullptr;
    engine::ParticleSystem* particle = engine::ParticleSystem::create(file);
    if (particle == nullptr)
        return nullptr;
    particle->setAutoRemoveOnFinish(autoRemove);
    engine::Vec2 place = position;
    if (centre)
    {
        // A VKBase is centred on its content rectangle, whose origin need not be zero, so the
        // content size alone would not do.
        if (VKBase* base = VKBase::convertToVKBase(parent))
        {
            const engine::Rect content = base->getContentRectInNode();
            place = engine::Vec2(content.getMidX(), content.getMidY());
        }
        else
        {
            const engine::Size& size = parent->getContentSize();
            place = engine::Vec2(size.width / 2.0f, size.height / 2.0f);
        }
    }
    particle->setPosition(place);
    particle->setScale(scale);
    particle->setRotation(rotation);
    parent->addChild(particle, z, file);
    return particle;
}
