#pragma once

#include "framework/layout/VKLayerJson.h"

#include <map>
#include <memory>
#include <string>

class VKJsonAnimation;

// The layout layer of the editor's older export (root "widgetTree"): widgets with their options, optional
// sprite sheets (then widget pictures are sheet frames) and animations as action sequences, one
// VKJsonAnimation per name. Its plays answer null: they run the stored actions, whose loop flag the file
// fixed. Reference counted like any node; main thread only.
class VKLayerJson1x : public VKLayerJson
{
public:
    // Autoreleased; null when the file is missing, empty or not JSON. Reads it as this version whatever it holds.
    static VKLayerJson1x* create(const char* file);

    // The base factory, with colour and opacity cascading on.
    engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const char* jsonFile,
        const char* atlasFile, bool horizontal) override;

    // Every named animation, in ascending name order. Answers null.
    VKActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) override;
    // For each node of the animation: stops all its actions (stopOthers) or only its action of the animation's
    // tag, then runs the stored action. loop, target and callback have no effect; nothing for an unknown name.
    // Answers null.
    VKActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) override;
    void stopAllAnimation() override;
    // Seconds; 0 for a null or unknown name.
    float getAnimationDuration(const char* name) override;

    bool initFromJson(const engine::JsonItem* root, const char* file) override;

    // Stops each node's action of the animation's tag; nothing for an unknown name.
    virtual void stopAnimation(const char* name);
    virtual bool isAnimationLoop(const char* name);
    // True while any of its nodes runs an action of its tag.
    virtual bool isAnimationPlaying(const char* name);

    bool isUsingSpriteSheets() const { return m_usesSpriteSheets; }
    // Null for an unknown name.
    const VKJsonAnimation* getJsonAnimation(const std::string& name) const;

    ~VKLayerJson1x() override;

protected:
    friend class VKLayerJson;
    VKLayerJson1x();

private:
    engine::Node* createAndReadJsonNode(const engine::JsonItem* item);
    engine::Node* readJsonNode(const engine::JsonItem* item, engine::Node* node);
    // The options of one widget: its kind's settings (only when its classname is the item's), then the
    // general ones; registers the node unless it is the layer. Answers the node to keep, or null to drop it.
    engine::Node* readJsonNodeOptions(const engine::JsonItem* options, engine::Node* node, JsonNodeType itemKind);
    // --- One reader per kind. Each acts only on a node of its class; those that make their node answer it
    // (null when it cannot be made).
    void readJsonNodeOptionsGeneral(const engine::JsonItem* options, engine::Node* node);
    void readJsonNodeOptionsLayer(const engine::JsonItem* options, engine::Node* node);
    void readJsonNodeOptionsSprite(const engine::JsonItem* options, engine::Node* node);
    void readJsonNodeOptionsButton(const engine::JsonItem* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsScrollLayer(const engine::JsonItem* options, JsonNodeType kind);
    void readJsonNodeOptionsLabel(const engine::JsonItem* options, engine::Node* node);
    void readJsonNodeOptionsBMFont(const engine::JsonItem* options, engine::Node* node);
    engine::Node* readJsonNodeOptionsSpine(const engine::JsonItem* options);
    // Colour, opacity, flips and (unless "ignoreSize") the size of a picture or button.
    void readSpriteLook(const engine::JsonItem* options, VKSprite* sprite);
    void readPicture(VKSprite* sprite, const std::string& path);
    void readAllJsonAnimation(const engine::JsonItem* root);
    void readJsonAnimation(const engine::JsonItem* item);

    bool m_usesSpriteSheets = false;
    std::map<std::string, std::unique_ptr<VKJsonAnimation>> m_animations;
};
