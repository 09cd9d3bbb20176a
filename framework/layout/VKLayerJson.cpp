/*
 * Loads a layout from JSON and gives access to its named nodes. create parses the file, picks the
 * 1.x or 2.x subclass from the root item and lets it build the tree; the animation methods here
 * are empty defaults. Nodes are registered in two lists, names and nodes, which share an index and
 * have to be changed together. The typed getters all go through getSubNode, so an unknown name
 * ends as null and not as an error.
 */
#include "framework/layout/VKLayerJson.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/nodes/VKButton.h"
#include "framework/scroll/VKHScrollLayer.h"
#include "framework/layout/VKLayerJson1x.h"
#include "framework/layout/VKLayerJson2x.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKSpriteImageView.h"
#include "framework/scroll/VKVScrollLayer.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/TMXTiledMap.h"

#include <utility>

VKLayerJson* VKLayerJson::create(const char* file)
{
    std::unique_ptr<engine::JsonItem> root = readJsonFromFile(file);
    if (!root)
        return nullptr;
    VKLayerJson* layer = nullptr;
    if (isJson1x(root.get()))
        layer = new VKLayerJson1x();
    else
        layer = new VKLayerJson2x();
    // The parsed tree is freed when this function returns, so initFromJson may use root only
    // during the call and must copy what it wants to keep.
    return engine::autoreleaseIfInitialised(layer, layer->initFromJson(root.get(), file));
}

std::vector<uint8_t> VKLayerJson::readJsonFileData(const char* file)
{
    if (!file || !*file)
        return {};
    engine::FileUtils& files = engine::FileUtils::getInstance();
    return files.getDataFromFile(files.fullPathForFilename(file));
}

// A null or empty name and a file that yields no bytes all give null before any parsing. The bytes
// are moved into the parser, so data is not usable afterwards.
std::unique_ptr<engine::JsonItem> VKLayerJson::readJsonFromFile(const char* file)
{
    std::vector<uint8_t> data = readJsonFileData(file);
    if (data.empty())
        return nullptr;
    return engine::JsonItem::parse(std::move(data));
}

const engine::JsonItem* VKLayerJson::Json_getItemAt(const engine::JsonItem* item, int index)
{
    return item ? item->getChild(index) : nullptr;
}

bool VKLayerJson::Json_getBool(const engine::JsonItem* item, const char* key, bool defaultValue)
{
    return item ? item->getBool(key, defaultValue) : defaultValue;
}

// The "widgetTree" key alone marks a 1.x layout; any other root that parses is treated as 2.x by
// create.
bool VKLayerJson::isJson1x(const engine::JsonItem* root)
{
    return root && root->find("widgetTree") != nullptr;
}

// The skeleton files matter only for Skeleton and the horizontal flag only for the scrolling
// types. The result can be null, for a type not listed or a skeleton without its files, so callers
// have to check it.
engine::Node* VKLayerJson::createJsonNodeByType(const std::string& /*name*/, JsonNodeType type, const char* jsonFile,
    const char* atlasFile, bool horizontal)
{
    switch (type)
    {
    case JsonNodeType::Layer:
        return VKLayer::create();
    case JsonNodeType::Sprite:
        return VKSprite::create();
    case JsonNodeType::Button:
        return VKButton::create();
    case JsonNodeType::Label:
    case JsonNodeType::BMFontLabel:
        return engine::Label::create();
    case JsonNodeType::Skeleton:
    {
        if (!jsonFile || !*jsonFile || !atlasFile)
            return nullptr;
        // Cached data is looked up by the JSON name alone. The file names are then set by hand,
        // because createWithData is given only the data and not where it came from.
        if (VKSkeletonData* cached = VKSkeletonDataCache::getInstance()->getSkeletonData(jsonFile))
        {
            VKSkeletonAnimation* skeleton = VKSkeletonAnimation::createWithData(cached);
            if (skeleton)
            {
                skeleton->setSkeletonDataFile(jsonFile);
                skeleton->setAtlasFile(atlasFile);
            }
            return skeleton;
        }
        return VKSkeletonAnimation::createWithFile(jsonFile, atlasFile, 1.0f);
    }
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        if (horizontal)
            return VKHScrollLayer::create();
        return VKVScrollLayer::create();
    default:
        return nullptr;
    }
}

void VKLayerJson::readJsonNodeCompleted(const std::string& /*name*/, engine::Node* /*node*/)
{
}

VKActionTimeline* VKLayerJson::playAnimationOnly(const char* /*name*/, bool /*stopOthers*/, bool /*loop*/,
    engine::Node* /*target*/, const AnimationCallback& /*callback*/)
{
    return nullptr;
}

VKActionTimeline* VKLayerJson::playAnimationFramesOnly(const char* /*name*/, bool /*stopOthers*/, bool /*loop*/,
    engine::Node* /*target*/, const AnimationCallback& /*callback*/)
{
    return nullptr;
}

VKActionTimeline* VKLayerJson::playAnimationRelative(engine::Node* /*target*/, const char* /*name*/,
    bool /*stopOthers*/, bool /*loop*/, const AnimationCallback& /*callback*/)
{
    return nullptr;
}

// Null means that the layout has no timeline; VKInnerActionFrame::onEnter relies on this to skip
// such layouts.
VKActionTimeline* VKLayerJson::getActionTimeline()
{
    return nullptr;
}

// Returns the object to an empty layout, so one instance can be loaded more than once. Both name
// lists are cleared with the children, otherwise lookups would still find nodes of the previous
// load.
bool VKLayerJson::initFromJson(const engine::JsonItem* /*root*/, const char* file)
{
    // Running animations are bound to the children about to go.
    stopAllAnimation();
    m_jsonFileName = file ? file : "";
    removeAllChildrenWithCleanup(true);
    m_subNodeNames.clear();
    m_subNodes.clear();
    return true;
}

bool VKLayerJson::initFromJsonFile(const char* file)
{
    std::unique_ptr<engine::JsonItem> root = readJsonFromFile(file);
    // Parsing comes before any clearing, so a file that cannot be read leaves the current content
    // as it was.
    if (!root)
        return false;
    return initFromJson(root.get(), file);
}

// Shifts all children down together when the first one sticks out above the list, keeping their
// spacing. The first child is taken to be the topmost.
void VKLayerJson::alignListTop(engine::Node* list)
{
    if (!list || list->getChildren().empty())
        return;
    const engine::Node* first = list->getChildren().front();
    // The top edge of the first child minus the list height. At y 250 with height 100 and anchor
    // 0.5 the top is 300; in a list 240 high the overflow is 60, and every child moves down by 60.
    const float overflow = first->getPositionY() + first->getContentSize().height * (1.0f - first->getAnchorPoint().y)
        - list->getContentSize().height;
    if (overflow <= 0.0f)
        return;
    for (engine::Node* child : list->getChildren())
    {
        child->setPositionY(child->getPositionY() - overflow);
        // The shifted place is saved as well, so a later return to the saved position does not
        // undo the alignment.
        if (VKBase* base = VKBase::convertToVKBase(child))
            base->saveCurrentPosition();
    }
}

// A linear search in which the first match wins, so a later entry under the same name cannot be
// reached by name. The -1 for a miss may be passed straight to getSubNodeByIndex, which answers
// null.
int VKLayerJson::getSubNodeIndexByKey(const std::string& name) const
{
    for (size_t i = 0; i < m_subNodeNames.size(); ++i)
    {
        if (m_subNodeNames[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

engine::Node* VKLayerJson::getSubNode(const std::string& name) const
{
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

engine::Node* VKLayerJson::getSubNodeByIndex(int index) const
{
    if (index < 0 || index >= getSubNodeCount())
        return nullptr;
    return m_subNodes[static_cast<size_t>(index)].get();
}

// The pointer refers to the stored string and is valid only until the name list changes.
const char* VKLayerJson::getSubKeyByIndex(int index) const
{
    if (index < 0 || index >= getSubNodeCount())
        return nullptr;
    return m_subNodeNames[static_cast<size_t>(index)].c_str();
}

const char* VKLayerJson::getSubKeyByNode(const engine::Node* node) const
{
    // The registry can hold null entries, since setSubNode accepts null; without this check a null
    // argument would match one and return its name.
    if (!node)
        return nullptr;
    for (size_t i = 0; i < m_subNodes.size(); ++i)
    {
        if (m_subNodes[i].get() == node)
            return m_subNodeNames[i].c_str();
    }
    return nullptr;
}

VKBase* VKLayerJson::getSubBase(const std::string& name) const
{
    return VKBase::convertToVKBase(getSubNode(name));
}

// Like the other casting getters below, gives null both for an unknown name and for a node of
// another type.
VKSprite* VKLayerJson::getSubSprite(const std::string& name) const
{
    return dynamic_cast<VKSprite*>(getSubNode(name));
}

VKSpriteImageView* VKLayerJson::getSubImageView(const std::string& name) const
{
    return dynamic_cast<VKSpriteImageView*>(getSubNode(name));
}

VKLayer* VKLayerJson::getSubLayer(const std::string& name) const
{
    return dynamic_cast<VKLayer*>(getSubNode(name));
}

VKButton* VKLayerJson::getSubButton(const std::string& name) const
{
    return dynamic_cast<VKButton*>(getSubNode(name));
}

engine::Label* VKLayerJson::getSubLabel(const std::string& name) const
{
    return dynamic_cast<engine::Label*>(getSubNode(name));
}

VKSkeletonAnimation* VKLayerJson::getSubSkeleton(const std::string& name) const
{
    return dynamic_cast<VKSkeletonAnimation*>(getSubNode(name));
}

VKScrollLayer* VKLayerJson::getSubScrollLayer(const std::string& name) const
{
    return dynamic_cast<VKScrollLayer*>(getSubNode(name));
}

engine::ParticleSystem* VKLayerJson::getSubParticle(const std::string& name) const
{
    return dynamic_cast<engine::ParticleSystem*>(getSubNode(name));
}

VKLayerJson* VKLayerJson::getSubLayerJson(const std::string& name) const
{
    return dynamic_cast<VKLayerJson*>(getSubNode(name));
}

engine::TMXTiledMap* VKLayerJson::getSubTMXTiledMap(const std::string& name) const
{
    return dynamic_cast<engine::TMXTiledMap*>(getSubNode(name));
}

// Does not check for duplicates; use setSubNode to overwrite an existing name.
void VKLayerJson::addSubNode(const std::string& name, engine::Node* node)
{
    m_subNodeNames.push_back(name);
    m_subNodes.emplace_back(node);
}

// Changes only the registry: the old node stays in the scene and the new one is not added to it.
void VKLayerJson::setSubNode(const std::string& name, engine::Node* node)
{
    const int index = getSubNodeIndexByKey(name);
    if (index < 0)
    {
        addSubNode(name, node);
        return;
    }
    m_subNodes[static_cast<size_t>(index)] = node;
}

// Swaps both the registry entry and the place in the scene. An unknown name or a null node changes
// nothing, and replacing a node by itself returns early, before it could be removed from its
// parent.
void VKLayerJson::replaceSubNode(const std::string& name, engine::Node* node, bool copyProperties)
{
    const int index = getSubNodeIndexByKey(name);
    if (!node || index < 0)
        return;
    engine::Node* old = m_subNodes[static_cast<size_t>(index)].get();
    if (old == node)
        return;
    if (old)
    {
        // The engine name is carried over even without copyProperties, so lookups by node name,
        // such as the one in VKActionTimeline::setPositionFrameOffset, still match.
        node->setName(old->getName());
        if (copyProperties)
        {
            node->setPosition(old->getPosition());
            node->setScale(old->getScaleX());
            node->setRotation(old->getRotation());
            node->setOpacity(old->getOpacity());
            node->setColor(old->getColor());
        }
        // If the old node has no parent, only the registry entry changes and the new node stays
        // where it is.
        if (engine::Node* parent = old->getParent())
        {
            // Leaving its current parent may drop the last reference to the new node; the guard
            // keeps it alive until the new parent holds it.
            engine::RefGuard keep(node);
            if (node->getParent())
                node->removeFromParentAndCleanup(false);
            // Takes over the old node's z-order and tag, so drawing order and lookups by tag stay
            // the same.
            parent->addChild(node, old->getLocalZOrder(), old->getTag());
            old->removeFromParentAndCleanup(true);
        }
    }
    m_subNodes[static_cast<size_t>(index)] = node;
}

void VKLayerJson::removeSubNode(const std::string& name, bool cleanup)
{
    const int index = getSubNodeIndexByKey(name);
    if (index < 0)
        return;
    if (engine::Node* node = m_subNodes[static_cast<size_t>(index)].get())
        node->removeFromParentAndCleanup(cleanup);
    // The entry goes even if its node is null. Later entries move down by one, so indices obtained
    // earlier are no longer valid.
    m_subNodeNames.erase(m_subNodeNames.begin() + index);
    m_subNodes.erase(m_subNodes.begin() + index);
}

// Effect mode 0 turns the click effect off and 1 selects the default one; any other value leaves
// the node's present effect alone. Null means that the name is unknown or its node is not a
// framework node, and no callback was set.
VKBase* VKLayerJson::setSubNodeOnClick(const std::string& name, const VKBase::TouchCallback& callback,
    int effectMode, int priority, bool swallow)
{
    VKBase* base = getSubBase(name);
    if (!base)
        return nullptr;
    base->setOnClick(callback);
    if (effectMode == 0)
        base->noClickMoveEffect();
    else if (effectMode == 1)
        base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}
