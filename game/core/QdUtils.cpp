/*
 * Stateless helpers for scenes: they convert points between a node, its parent and the world,
 * switch visibility and input for groups of nodes, resize physics shapes, and build or cut
 * strings. They can be called in any order. The point and visibility helpers accept a null node.
 */
#include "game/core/QdUtils.h"

#include "framework/nodes/VKBase.h"
#include "game/core/Common.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cctype>
#include <climits>
#include <cstdio>

namespace
{

// The node itself keeps its visibility. Showing also reveals descendants that had been hidden one
// by one.
void setDescendantsVisible(engine::Node* node, bool visible)
{
    for (engine::Node* child : node->getChildren())
    {
        child->setVisible(visible);
        setDescendantsVisible(child, visible);
    }
}

void setEnabledWithChildren(engine::Node* node, bool enabled)
{
    if (VKBase* base = VKBase::convertToVKBase(node))
        base->setEnabled(enabled, true);
}

} // namespace

engine::Vec2 QdUtils::getNodePointInWorld(const engine::Node* node)
{
    if (!node)
        return engine::Vec2::ZERO;
    return getPointInWorld(node, node->getPosition());
}

// The point is in the parent's space, like a position: (10, 20) under an unscaled, unrotated
// parent with its origin at world (100, 50) gives (110, 70).
engine::Vec2 QdUtils::getPointInWorld(const engine::Node* node, const engine::Vec2& point)
{
    if (!node || !node->getParent())
        return point;
    return node->getParent()->convertToWorldSpace(point);
}

engine::Vec2 QdUtils::getPointInNodeParent(const engine::Node* node, const engine::Vec2& worldPoint)
{
    if (!node || !node->getParent())
        return worldPoint;
    return node->getParent()->convertToNodeSpace(worldPoint);
}

engine::Vec2 QdUtils::getPointInNode(const engine::Node* node, const engine::Vec2& point)
{
    if (!node)
        return point;
    engine::Vec2 shifted = point;
    // Half the extra width is added: a window 200 wider than the design moves x by 100.
    if (Common::isWideScreenDevice())
        shifted.x += (engine::Director::getInstance()->getWinSize().width - engine::Director::kDesignWidth) * 0.5f;
    return node->convertToNodeSpace(shifted);
}

std::string QdUtils::getNpcSoundKey(const std::string& name, const std::string& sound)
{
    std::string key = name;
    // The cast is needed because toupper is undefined for negative char values. "tom" and "hi"
    // give "Tom:hi".
    if (!key.empty())
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return key + ":" + sound;
}

void QdUtils::hideChildNode(engine::Node* node)
{
    if (node)
        setDescendantsVisible(node, false);
}

void QdUtils::setChildNodeVisible(engine::Node* node, bool visible)
{
    if (node)
        setDescendantsVisible(node, visible);
}

void QdUtils::setEventEnable(const std::vector<engine::Node*>& nodes, bool enabled, engine::Node* except)
{
    for (engine::Node* node : nodes)
        setEnabledWithChildren(node, enabled);
    // Done after the list, so except gets the opposite state even when the list contains it.
    setEnabledWithChildren(except, !enabled);
}

void QdUtils::scaleShape(b2Body* body, float factor)
{
    if (!body)
        return;
    // Polygon vertices are relative to the body's origin: (1, 2) with factor 1.5 becomes (1.5, 3).
    // Calls multiply, so factor 2 applied twice gives 4.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_polygon)
        {
            auto* polygon = static_cast<b2PolygonShape*>(shape);
            for (b2Vec2& vertex : polygon->m_vertices)
                vertex *= factor;
        }
        else if (shape->GetType() == b2Shape::e_circle)
        {
            shape->m_radius *= factor;
        }
    }
}

// Fractions are cut off and minutes run past 59: 75.9 gives "01:15", 3725 gives "62:05". Values
// too large for an int become INT_MAX, since converting them would be undefined.
std::string QdUtils::convertSecondToMinute(float seconds)
{
    // Written as "not above" so that NaN reads as 0 too.
    const int whole = !(seconds > 0.0f) ? 0 : seconds >= static_cast<float>(INT_MAX) ? INT_MAX
                                                                                     : static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

// Cuts at the first character of separator. "a,,b" with "," gives "a", "" and "b"; a separator at
// the very end adds no empty piece, and an empty text gives one empty piece.
std::vector<std::string> QdUtils::split(const std::string& text, const std::string& separator)
{
    if (separator.empty())
        return {text};
    std::vector<std::string> pieces;
    size_t begin = 0;
    do
    {
        const size_t found = text.find(separator[0], begin);
        pieces.push_back(text.substr(begin, found == std::string::npos ? std::string::npos : found - begin));
        // Without a separator the search ends at the text's end; one past npos would wrap to 0.
        begin = found == std::string::npos ? text.size() : found + 1;
    } while (begin < text.size());
    return pieces;
}
