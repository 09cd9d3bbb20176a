#pragma once

#include "platform/base/Geometry.h"
#include "platform/clock/Random.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace engine
{
class Node;
}

class ParticleSystemQuadEx;
class VKLayerJson;
class VKSkeletonAnimation;
class VKTouchEvent;

// The game's shared node helpers: moving a node to another parent without a jump, one-shot particles, hit tests
// on skeleton bounding boxes and on a sprite's coloured pixels, angle normalisation, music fades, position
// conversions, list shuffling and the played-games analytics counter. Static only; no state of its own but
// the two stored counters of umengCount. Main thread only.
//
// Points are engine points; "world" is the engine's world space; angles are degrees (positive clockwise)
// unless the name says radians. Nodes passed in are borrowed for the call.
class VelliUtils
{
public:
    VelliUtils() = delete;

    // Moves node under parent at z so it stays where it is on screen (the position alone is converted; no
    // scale or rotation). Its actions keep running. Nothing for a null node or parent.
    static void layerChange(engine::Node* node, engine::Node* parent, int z);

    // A self-removing particle system at node's position + offset in node's parent, at z 9999; its sound
    // plays. Null (nothing added) when node or its parent is null or the file does not load. Kept by the
    // parent; an endless file stays until removed.
    static ParticleSystemQuadEx* playParticle(engine::Node* node, const char* file, const engine::Vec2& offset);
    // The same at offset inside node itself.
    static ParticleSystemQuadEx* playParticleInNode(engine::Node* node, const char* file,
                                                    const engine::Vec2& offset);

    // A visual aid for rectangles (parent space): parent's child with tag, else a new translucent red, green
    // or blue colour layer at z 9999 with that tag; sized and placed to rect and rotated. Null for a null
    // parent.
    static engine::Node* createLayerColor(engine::Node* parent, const engine::Rect& rect, int tag, float rotation);

    // Whether the touch lies in the named slot's bounding box in the skeleton's current pose; false for a
    // null skeleton or event, a missing slot or a slot without a bounding box.
    static bool isClickInSkeleton(VKSkeletonAnimation* skeleton, const std::string& slot, VKTouchEvent* event);

    // Whether a VKSprite's pixel under the world point has any colour or alpha (a texel of alpha 0 reads as
    // none: the picture is read premultiplied). The sprite's whole file is read again on every call, so a
    // sheet frame answers false; node-space points are taken as pixels. False for null, non-sprites, points
    // outside the content (edges are inside) and files that do not load.
    static bool isClickSpriteHaveColor(engine::Node* node, const engine::Vec2& world);
    static bool isClickSpriteHaveColor(engine::Node* node, VKTouchEvent* event);

    // Plays the layout's timeline once; afterLastFrame (may be empty) runs at its last frame, or at once with
    // the log line "animation not played: <name>" when the layout is null or cannot play it, so a missing
    // timeline never leaves a step waiting.
    static void playLayoutAnimationOnce(VKLayerJson* layout, const char* name,
                                        const std::function<void()>& afterLastFrame);

    // Copies anchor, X and Y scale, X and Y rotation skew, position, visibility and local z. Nothing for null.
    static void copyBaseProperty(engine::Node* from, engine::Node* to);

    // In [0, 360); NaN and infinities give 0.
    static float getRealDegree(float degrees);
    static float getRealRadians(float radians);
    // In [-180, 180]; NaN and infinities give 0.
    static float getRealDegree180(float degrees);
    static float getRealRadians180(float radians);

    // Fades the music track's volume to 1 (in) or 0 (out, then stops it when stop) over the time, on the sound
    // manager's fade. Nothing without a track.
    static void fadeInBgMusic(float seconds);
    static void fadeOutBgMusic(float seconds, bool stop);

    // node's position in world space (its own position without a parent); (0, 0) for null.
    static engine::Vec2 getPositionWorld(engine::Node* node);
    // getPositionWorld(node) in other's space.
    static engine::Vec2 getPositionInNode(engine::Node* node, engine::Node* other);
    // getPositionWorld(other) in the space of node's parent (node's own space without a parent).
    static engine::Vec2 getPositionFromNode(engine::Node* node, engine::Node* other);

    // Counts a played game in the stored "lastSendUmengGameCount"; once two whole days have passed since the
    // stored "lastSendUmengTime" (wall-clock ms, set on the first call), sends the count's "gametime_..." event
    // and starts again at 1.
    static void umengCount();

    // Uniform shuffle in place: a Mersenne Twister seeded once per call from the engine's device seed (fixed in
    // tests). Lists of fewer than two elements stay as they are.
    template <typename T>
    static void randomShuffleVector(std::vector<T>& list);

    // Removes the first element equal to value, keeping the order of the rest; nothing when absent.
    template <typename T>
    static void eraseFromVector(std::vector<T>& list, const T& value);

    // Uniform in [0, upper] by rejection sampling, as the shuffle draws.
    static uint32_t drawUpTo(std::mt19937& generator, uint32_t upper);
};

template <typename T>
void VelliUtils::randomShuffleVector(std::vector<T>& list)
{
    if (list.size() < 2)
        return;
    std::mt19937 generator(engine::Random::deviceSeed());
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[drawUpTo(generator, static_cast<uint32_t>(i))]);
}

template <typename T>
void VelliUtils::eraseFromVector(std::vector<T>& list, const T& value)
{
    auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end())
        list.erase(found);
}
