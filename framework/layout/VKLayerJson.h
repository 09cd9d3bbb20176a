#pragma once

#include "framework/nodes/VKLayer.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class JsonItem;
class Label;
class ParticleSystem;
class TMXTiledMap;
} // namespace engine

class VKActionTimeline;
class VKButton;
class VKScrollLayer;
class VKSkeletonAnimation;
class VKSprite;
class VKSpriteImageView;

// The node kinds of a layout file; each export version maps its own type names onto them.
enum class JsonNodeType
{
    Unknown = 0,
    Layer = 1,
    Sprite = 2,
    Button = 3,
    Label = 4,
    Skeleton = 5,
    BMFontLabel = 6,
    ScrollView = 7,
    ListView = 8,
    PageView = 9,
    ImageView = 10,
    Particle = 11,
    LayerJson = 12,
    TiledMap = 13,
};

// A layer built from one layout file of the layout editor. It keeps a registry of the nodes it built under
// their editor names, in reading order (depth first, parents before children), for the scene code to fetch
// by name, and plays the animations the file defines. VKLayerJson1x and VKLayerJson2x read the two export
// versions; create() picks the one the file needs. Names may repeat: lookups take the first entry.
// The registry does not own its nodes (the scene graph does) and watches them through weak handles, so a
// node destroyed by other means looks up as null. Reference counted like any node; main thread only.
class VKLayerJson : public VKLayer
{
public:
    // Receives the timeline about to play, before it starts (to set its last-frame callback, say).
    using AnimationCallback = std::function<void(VKActionTimeline*)>;

    // --- Creation. Autoreleased, or null when the file is missing, empty or not JSON (nothing logged).
    // A root with "widgetTree" is read as 1.x, anything else as 2.x.
    static VKLayerJson* create(const char* file);

    // --- Reading files. The file's bytes through the file utilities (search paths); empty when missing.
    static std::vector<uint8_t> readJsonFileData(const char* file);
    // The bytes parsed as one JSON text; null when the file is missing, empty or not JSON.
    static std::unique_ptr<engine::JsonItem> readJsonFromFile(const char* file);
    // The index-th child; null for a null item or an index outside the children.
    static const engine::JsonItem* Json_getItemAt(const engine::JsonItem* item, int index);
    // The default when the key is absent; otherwise true only for the literal true (1 and "true" read false).
    static bool Json_getBool(const engine::JsonItem* item, const char* key, bool defaultValue);
    // True when the root has an item "widgetTree".
    static bool isJson1x(const engine::JsonItem* root);

    const std::string& getJsonFileName() const { return m_jsonFileName; }

    // --- Node factory. Kinds 1 to 9: a VKLayer, VKSprite, VKButton, engine label (4 and 6), skeleton node on
    // jsonFile and atlasFile (the cached data when there is some, else loaded into the cache), or a scroll
    // layer (VKHScrollLayer when horizontal, else VKVScrollLayer). Autoreleased; null for other kinds and
    // when the node cannot be made (a skeleton that cannot be loaded).
    virtual engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const char* jsonFile,
        const char* atlasFile, bool horizontal);
    // Called once an item and its whole subtree have been read; does nothing here.
    virtual void readJsonNodeCompleted(const std::string& name, engine::Node* node);

    // --- Animations (see the two versions for what each plays). target null: the layer itself. The callback
    // (may be empty) receives the timeline before it plays. Each answers the timeline it started, or null.
    virtual VKActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) = 0;
    virtual VKActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback) = 0;
    // The three below answer null here.
    virtual VKActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop, engine::Node* target,
        const AnimationCallback& callback);
    virtual VKActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
        engine::Node* target, const AnimationCallback& callback);
    virtual VKActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthers,
        bool loop, const AnimationCallback& callback);
    virtual void stopAllAnimation() = 0;
    // Seconds.
    virtual float getAnimationDuration(const char* name) = 0;
    // The layout's own timeline (never run itself); null here.
    virtual VKActionTimeline* getActionTimeline();

    // Builds the layer from a parsed document. Here: stops the animations, remembers the file name, removes
    // every child (with cleanup) and empties the registry; always true. The versions run the layer's own
    // initialisation first (false when it fails) and then read the document.
    virtual bool initFromJson(const engine::JsonItem* root, const char* file);
    // Reads the file and builds from it (initFromJson); false when it cannot be read or the build fails.
    virtual bool initFromJsonFile(const char* file);

    // --- Registry. Names compare byte for byte (letter case counts); the first entry of a name wins.
    // -1 when no entry has the name.
    int getSubNodeIndexByKey(const std::string& name) const;
    // Null when absent or when the node is gone.
    engine::Node* getSubNode(const std::string& name) const;
    engine::Node* getSubNodeByIndex(int index) const;
    // Null outside the registry; valid until the registry changes.
    const char* getSubKeyByIndex(int index) const;
    // The name of the first entry holding the node; null when none.
    const char* getSubKeyByNode(const engine::Node* node) const;
    int getSubNodeCount() const { return static_cast<int>(m_subNodeNames.size()); }

    // Typed lookups: the first node of the name when it is of that class (buttons and image views are sprites,
    // nested layouts and scroll layers are layers), else null. Nothing is logged.
    VKBase* getSubBase(const std::string& name) const;
    VKSprite* getSubSprite(const std::string& name) const;
    VKSpriteImageView* getSubImageView(const std::string& name) const;
    VKLayer* getSubLayer(const std::string& name) const;
    VKButton* getSubButton(const std::string& name) const;
    engine::Label* getSubLabel(const std::string& name) const;
    VKSkeletonAnimation* getSubSkeleton(const std::string& name) const;
    VKScrollLayer* getSubScrollLayer(const std::string& name) const;
    engine::ParticleSystem* getSubParticle(const std::string& name) const;
    VKLayerJson* getSubLayerJson(const std::string& name) const;
    engine::TMXTiledMap* getSubTMXTiledMap(const std::string& name) const;

    // Appends an entry, also for a name already present. The scene graph is not touched.
    void addSubNode(const std::string& name, engine::Node* node);
    // Points the first entry of the name at the node, or appends one. The scene graph is not touched.
    void setSubNode(const std::string& name, engine::Node* node);
    // Puts node in the place of the first node of the name: it takes the old node's engine name, and with
    // copyProperties its position, X scale, rotation, opacity and colour; it is added to the old node's parent
    // (leaving its own parent first, kept alive) with the old local z order and tag, and the old node is
    // removed with cleanup. An old node without a parent is only replaced in the registry. Nothing for a null
    // node, an unknown name or an entry that already holds the node.
    void replaceSubNode(const std::string& name, engine::Node* node, bool copyProperties);
    // Removes the first node of the name from its parent (cleanup: its actions and timers stop) and its entry.
    void removeSubNode(const std::string& name, bool cleanup);
    // For a framework node: sets the click callback; effectMode 0 removes the press movement, 1 sets the
    // default one, others leave it; then swallowing and the touch priority. Null for other nodes.
    VKBase* setSubNodeOnClick(const std::string& name, const VKBase::TouchCallback& callback, int effectMode,
        int priority, bool swallow);

protected:
    VKLayerJson() = default;

    // Moves a vertical list's items down so that its first item's top meets the list's top edge, when it
    // stands above it; framework items save the new position.
    static void alignListTop(engine::Node* list);

private:
    std::string m_jsonFileName;
    // Parallel lists, changed together.
    std::vector<std::string> m_subNodeNames;
    std::vector<engine::WeakPtr<engine::Node>> m_subNodes;
};
