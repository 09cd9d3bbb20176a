#pragma once

#include "platform/base/Geometry.h"

#include <string>
#include <vector>

class b2Body;

namespace engine
{
class Node;
}

// Static helpers of the mini-games: point conversions, the friends' sound keys, hiding and enabling sets of
// nodes, scaling a physics body's shapes, and two text helpers. No instances; main thread only. Nodes are
// borrowed for the call; a null node changes nothing and converts nothing (the point comes back as given,
// (0, 0) for getNodePointInWorld).
class QdUtils
{
public:
    QdUtils() = delete;

    // The node's position in world space.
    static engine::Vec2 getNodePointInWorld(const engine::Node* node);
    // A point of the node's parent's space in world space (unchanged without a parent).
    static engine::Vec2 getPointInWorld(const engine::Node* node, const engine::Vec2& point);
    // A world point in the node's parent's space (unchanged without a parent).
    static engine::Vec2 getPointInNodeParent(const engine::Node* node, const engine::Vec2& worldPoint);
    // A world point of the 1363-point-wide layout in the node's space: on a wide screen its x first moves by
    // half the extra window width, as the centred layout does.
    static engine::Vec2 getPointInNode(const engine::Node* node, const engine::Vec2& point);
    // "boy", "happy" give "Boy:happy": the name with its first letter in upper case; "" gives ":happy".
    static std::string getNpcSoundKey(const std::string& name, const std::string& sound);
    // Every descendant hidden, depth first; the node keeps its own visibility.
    static void hideChildNode(engine::Node* node);
    static void setChildNodeVisible(engine::Node* node, bool visible);
    // Each framework node of the list, in order, with its framework children gets enabled; then except (may be
    // null) with its children gets the opposite. Plain engine nodes are skipped.
    static void setEventEnable(const std::vector<engine::Node*>& nodes, bool enabled, engine::Node* except);
    // Polygon vertices (all eight slots) and circle radii times factor; other shapes, centroids, normals and
    // masses stay. For a body just made: a static body's broad-phase boxes are not refreshed.
    static void scaleShape(b2Body* body, float factor);
    // "%02d:%02d" of the whole seconds (the fraction dropped): 125.9 gives "02:05". Negative or not a number
    // gives "00:00".
    static std::string convertSecondToMinute(float seconds);
    // The pieces between the separator's first character, without a trailing empty piece: "a:b:" gives a and
    // b, ":a" gives "" and a, "" gives one empty piece. An empty separator gives the whole text.
    static std::vector<std::string> split(const std::string& text, const std::string& separator);
};
