#pragma once

#include "framework/layout/VKLayerJson.h"

// The layout layer of the editor's newer export (root "Content"."Content"): nodes from "ObjectData", one
// timeline from "Animation" and "AnimationList". The layout's own timeline is bound to the layer and shows
// frame 0 once built, but is never run: every play runs a clone tagged VKActionTimeline::kActionTag, handed
// to the callback before it plays. Nested layouts keep their own registry and timeline; a nested file that
// is already being read further up the nesting is refused with a log line and stays empty. Reference counted
// like any node; main thread only.
class VKLayerJson2x : public VKLayerJson
{
public:
    // Autoreleased; null when the file is missing, empty or not JSON. Reads it as this version whatever it holds.
    static VKLayerJson2x* create(const char* file);

    // Kinds 1 to 9 as the base, plus image view, particle system (from jsonFile), empty nested layout and
    // tiled map (from jsonFile); colour and opacity cascade on every node made.
    engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const char* jsonFile,
        const char* atlasFile, bool horizontal) override;

    // --- Animations; every play answers its clone, or null when the layout has no timeline. stopOthers stops
    // the layer's running clones and every action of every node the timeline animates. A name that is not a
    // range logs a line; its play ends on the next step with the last-frame callback.
    // The whole timeline from frame 0.
    VKActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) override;
    // The named range; an empty or null name plays all.
    VKActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) override;
    // As playAnimation, without the timelines that have no keyframe inside the range.
    VKActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) override;
    // As playAnimationOnly, and without the keyframes outside the range.
    VKActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) override;
    virtual VKActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
        engine::Node* target, const AnimationCallback& callback, bool trimFrames);
    // Runs on target (the layer when null) with every timeline animating it, positions relative to its
    // current one; the named range's keyframes only. stopOthers stops the target's own actions only.
    VKActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthers, bool loop,
        const AnimationCallback& callback) override;
    // Stops the clones running on the layer itself (not those on other targets).
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    VKActionTimeline* getActionTimeline() override { return m_actionTimeline; }

    bool initFromJson(const engine::JsonItem* root, const char* file) override;

    ~VKLayerJson2x() override;

protected:
    friend class VKLayerJson;
    VKLayerJson2x() = default;

    // --- Option readers. Each acts only on a node of its class; those that make their node take null.
    // Answer the node to keep, or null to drop the item with its subtree.
    virtual void readJsonNodeOptionsGeneral(const engine::JsonItem* item, engine::Node* node, JsonNodeType kind);
    virtual void readJsonNodeOptionsLayer(const engine::JsonItem* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSprite(const engine::JsonItem* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsImageView(const engine::JsonItem* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsButton(const engine::JsonItem* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsParticle(const engine::JsonItem* item);
    virtual engine::Node* readJsonNodeOptionsSpine(const engine::JsonItem* item);
    virtual void readJsonNodeOptionsLabel(const engine::JsonItem* item, engine::Node* node);
    virtual void readJsonNodeOptionsBMFont(const engine::JsonItem* item, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsScrollLayer(const engine::JsonItem* item, JsonNodeType kind);
    virtual engine::Node* readJsonNodeOptionsTMXTiledMap(const engine::JsonItem* item);
    virtual void readJsonNodeOptionsLayerJson(const engine::JsonItem* item, engine::Node* node);

private:
    // The members of one item that reading it asks for, found in one pass (defined with the reader).
    struct NodeMembers;

    // Reads the item's node and its subtree; answers the item's kind in `kind`.
    engine::Node* createAndReadJsonNode(const engine::JsonItem* item, JsonNodeType& kind);
    engine::Node* readJsonNode(const NodeMembers& members, engine::Node* node, JsonNodeType kind,
        const std::string& name);
    engine::Node* readJsonNodeOptions(const engine::JsonItem* item, engine::Node* node, JsonNodeType kind,
        const std::string& name);
    // The members of the item being read when it is `item`, else those of `item` found into `scratch`.
    const NodeMembers& membersOf(const engine::JsonItem* item, NodeMembers& scratch) const;
    void readChildren(const engine::JsonItem* children, engine::Node* node, JsonNodeType kind);
    VKActionTimeline* createActionTimeline(const engine::JsonItem* content);
    // Runs a clone of the layout's timeline (see the plays above); name null or empty plays all.
    VKActionTimeline* runClone(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback, bool removeOthers, bool trimFrames);
    // Runs the clone on runner, hands it to the callback and plays the named range (all without a name).
    VKActionTimeline* startClone(VKActionTimeline* clone, engine::Node* runner, const char* name, bool loop,
        const AnimationCallback& callback);

    // Retained; null when the file has no animation.
    VKActionTimeline* m_actionTimeline = nullptr;
    // While an item's own settings are read: its members, so each reader finds its own without a pass.
    const NodeMembers* m_readingMembers = nullptr;
};
