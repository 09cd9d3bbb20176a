/*
 * Turns a JSON layout into a tree of nodes under one layer and plays the animations stored beside
 * it. Loading runs from initFromJson through readJsonNode, which applies a widget's settings, then
 * reads its children recursively, then reports it complete; a reader may swap the node or drop it,
 * so each step carries on with the node it gets back. The members of the widget being read are
 * looked up in one pass and shared with its readers through m_readingMembers. Once the tree
 * stands, the timeline is built and kept as a template, and each play runs a clone of it. A path
 * list shared by all layers stops a file from nesting itself.
 */
#include "framework/layout/VKLayerJson2x.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/nodes/VKButton.h"
#include "framework/layout/VKLayerJsonKinds.h"
#include "framework/layout/VKLayerJsonValues.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKSpriteImageView.h"
#include "framework/scroll/VKVScrollLayer.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/LayerGradient.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TMXTiledMap.h"
#include "platform/timeline/NodeTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using VKLayerJsonValues::readColor;
using VKLayerJsonValues::readCutFloat;
using VKLayerJsonValues::readCutVec2;
using VKLayerJsonValues::readFilePath;
using VKLayerJsonValues::readFiniteFloat;
using VKLayerJsonValues::readVec2;
using VKLayerJsonValues::boolOf;
using VKLayerJsonValues::colorOf;
using VKLayerJsonValues::finiteFloatOf;
using VKLayerJsonValues::intOf;
using VKLayerJsonValues::stringOf;
using VKLayerJsonValues::cutVec2Of;

namespace
{

// The log tag shared by the messages below; all of them are debug notes, and loading or playing
// goes on after each.
constexpr const char* kLogTag = "VKUtils";
// Children are added at z 10, 20, 30, ... in file order.
constexpr int kChildZOrderStep = 10;
// Background nodes of a layer, in its protected node.
constexpr int kBackgroundTag = 32020;
// Skews closer than this are one rotation that the editor wrote with rounding noise.
constexpr float kSkewSnap = 0.25f;


// These kinds need something from their item before they can be made, such as a file path or a
// scroll direction. createAndReadJsonNode therefore passes a null node on and the kind's reader
// makes it. A kind added here needs a case in readJsonNodeOptions that assigns the node, or its
// widgets are dropped.
bool makesOwnNode(JsonNodeType kind)
{
    switch (kind)
    {
    case JsonNodeType::Skeleton:
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
    case JsonNodeType::Particle:
    case JsonNodeType::TiledMap:
        return true;
    default:
        return false;
    }
}

engine::BlendFunc blendFuncOf(const engine::JsonItem* object);

engine::BlendFunc readBlendFunc(const engine::JsonItem* item)
{
    return blendFuncOf(item->find("BlendFunc"));
}

// A null object gives a default-built BlendFunc. With an object, each factor has its own fallback,
// so an object holding just "Src" still gets 771 for the other.
engine::BlendFunc blendFuncOf(const engine::JsonItem* object)
{
    engine::BlendFunc blend;
    if (object)
    {
        blend.src = static_cast<unsigned int>(object->getInt("Src", 1));
        blend.dst = static_cast<unsigned int>(object->getInt("Dst", 771));
    }
    return blend;
}

// An absent "Size" reads as 0 by 0. Callers that must keep the node's present size then have to
// test for the member first, as the image view and label readers do.
engine::Size readSize(const engine::JsonItem* item)
{
    const engine::Vec2 size = readCutVec2(item, "Size", "X", "Y", engine::Vec2(0.0f, 0.0f));
    return engine::Size(size.x, size.y);
}

// "FontSize" as a whole number of pixels no larger than a label picture may be.
float readFontSize(const engine::JsonItem* item)
{
    const float size = readFiniteFloat(item, "FontSize", 14.0f);
    const float limit = static_cast<float>(engine::Label::kMaxPictureSide);
    if (size >= 1.0f && size <= limit)
        return size;
    // Reached by sizes outside the range, whose two ends both count as valid: 0 is logged and
    // becomes 1, while 1 itself passes silently.
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %g", "VKLayerJson2x font size clamped",
        item->getString("Name", ""), static_cast<double>(size));
    return std::clamp(size, 1.0f, limit);
}

// A label's custom size, clamped so its picture stays within what a texture can hold.
engine::Size readLabelSize(const engine::JsonItem* item)
{
    // Each side is limited on its own, so an overlong width does not shrink the height and the
    // proportions may change. There is no lower bound here.
    const engine::Size size = readSize(item);
    const float limit = static_cast<float>(engine::Label::kMaxPictureSide);
    if (size.width <= limit && size.height <= limit)
        return size;
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %gx%g", "VKLayerJson2x label size clamped",
        item->getString("Name", ""), static_cast<double>(size.width), static_cast<double>(size.height));
    return engine::Size(std::min(size.width, limit), std::min(size.height, limit));
}

// Full paths of the layouts being read, outermost first: a nested file already on it would nest for ever.
std::vector<std::string>& nestingChain()
{
    // One list for all layers, because a nested file is read by a layer object of its own that
    // must still see the files around it. initFromJson pushes and pops in pairs; an entry left
    // behind would make later layouts refuse that file.
    static std::vector<std::string> chain;
    return chain;
}

// Every member that reading one node asks for, found in one pass over its members: what any node starts
// from, the general settings, then a layer's and a sprite's ("FileData" serves both).
enum NodeKey : size_t
{
    // The order of these values is the order of kNodeKeyNames, and a value is also the slot of its
    // member in NodeMembers::found.
    kCtypeKey,
    kNameKey,
    kChildrenKey,
    kTagKey,
    kAnchorKey,
    kPositionKey,
    kScaleKey,
    kRotationKey,
    kSkewXKey,
    kSkewYKey,
    kColorKey,
    kVisibleKey,
    kAlphaKey,
    kActionTagKey,
    kUserDataKey,
    kCallbackKey,
    kSizeKey,
    kClipAbleKey,
    kBackAlphaKey,
    kComboBoxKey,
    kFileDataKey,
    kEditorOnlyKey,
    kLayoutOnlyKey,
    kFlipXKey,
    kFlipYKey,
    kBlendFuncKey,
    // Stays last: it is the length of the name table and of NodeMembers::found.
    kNodeKeyCount,
};

// Entry i names the NodeKey of value i, so both lists must change together. A name too few still
// compiles and leaves an empty last entry, and two swapped names silently feed one setting with
// another's value.
constexpr std::string_view kNodeKeyNames[kNodeKeyCount] = {"ctype", "Name", "Children", "Tag", "AnchorPoint",
    "Position", "Scale", "Rotation", "RotationSkewX", "RotationSkewY", "CColor", "VisibleForFrame", "Alpha",
    "ActionTag", "UserData", "CallBackName", "Size", "ClipAble", "BackColorAlpha", "ComboBoxIndex", "FileData",
    "EditorOnly", "LayoutOnly", "FlipX", "FlipY", "BlendFunc"};
static_assert(kNodeKeyCount <= engine::JsonItem::kMaxFindEach, "one pass holds every key");

// Reads a number already found by the one-pass lookup and cuts it to two decimals. The key serves
// to name the member; data() works as a C string because the table is made of literals.
float cutFloatOf(const engine::JsonItem* member, NodeKey key, float defaultValue)
{
    return VKLayerJsonValues::cutTwoDecimals(finiteFloatOf(member, kNodeKeyNames[key].data(), defaultValue));
}

// Built on first use and then shared by all lookups, so the names are prepared once and not per
// node.
const engine::JsonKeys& nodeKeys()
{
    static const engine::JsonKeys keys(kNodeKeyNames, kNodeKeyCount);
    return keys;
}

const engine::JsonKeys& xyKeys()
{
    static constexpr std::string_view kNames[] = {"X", "Y"};
    static const engine::JsonKeys keys(kNames, 2);
    return keys;
}

// Serves "AnchorPoint" as well as "Scale", since the file writes the anchor's two parts as
// "ScaleX" and "ScaleY" too.
const engine::JsonKeys& scaleKeys()
{
    static constexpr std::string_view kNames[] = {"ScaleX", "ScaleY"};
    static const engine::JsonKeys keys(kNames, 2);
    return keys;
}

bool isScrollKind(JsonNodeType kind)
{
    return kind == JsonNodeType::ScrollView || kind == JsonNodeType::ListView || kind == JsonNodeType::PageView;
}

// Goes by the class of the node that was made, not by the direction text in the file. A null node
// answers false.
bool isVerticalListView(engine::Node* node)
{
    return dynamic_cast<VKVScrollLayer*>(node) != nullptr;
}

} // namespace

// The result of one lookup over a widget's members. It holds bare pointers into the JSON tree, so
// it must not outlive that tree, and a null slot means that the widget lacks the member.
struct VKLayerJson2x::NodeMembers
{
    // Leaves the slots unset; read must run before the first lookup. This form exists for the
    // scratch objects handed to membersOf.
    NodeMembers() = default;
    explicit NodeMembers(const engine::JsonItem* of) { read(of); }

    void read(const engine::JsonItem* of)
    {
        item = of;
        item->findEach(nodeKeys(), found);
    }

    const engine::JsonItem* operator[](NodeKey key) const { return found[key]; }
    JsonNodeType kind() const { return VKLayerJsonKinds::kindOf2x(stringOf(found[kCtypeKey], "")); }
    std::string name() const { return stringOf(found[kNameKey], ""); }

    const engine::JsonItem* item = nullptr;
    const engine::JsonItem* found[kNodeKeyCount];
};

// Lets a reader take just the item and still avoid a second pass: when the item is the very object
// now being read, compared by address, the stored lookup is answered. Otherwise scratch is filled
// and answered, so scratch must live as long as the reference is used.
const VKLayerJson2x::NodeMembers& VKLayerJson2x::membersOf(const engine::JsonItem* item, NodeMembers& scratch) const
{
    if (m_readingMembers && m_readingMembers->item == item)
        return *m_readingMembers;
    scratch.read(item);
    return scratch;
}

VKLayerJson2x* VKLayerJson2x::create(const char* file)
{
    auto* layer = new VKLayerJson2x();
    return engine::autoreleaseIfInitialised(layer, layer->initFromJsonFile(file));
}

VKLayerJson2x::~VKLayerJson2x()
{
    // Gives back the reference that initFromJson took with retain.
    if (m_actionTimeline)
        m_actionTimeline->release();
}

// Handles the kinds for which this version has its own class or needs a file, and leaves the
// others to the base. A particle or tiled map with a null or empty path answers null without a
// load attempt, which makes the caller drop the widget.
engine::Node* VKLayerJson2x::createJsonNodeByType(const std::string& name, JsonNodeType type, const char* jsonFile,
    const char* atlasFile, bool horizontal)
{
    engine::Node* node = nullptr;
    switch (type)
    {
    case JsonNodeType::ImageView:
        node = VKSpriteImageView::create();
        break;
    case JsonNodeType::Particle:
        node = jsonFile && *jsonFile ? engine::ParticleSystem::create(jsonFile) : nullptr;
        break;
    case JsonNodeType::LayerJson:
    {
        // Initialised empty here; its file is read later by readJsonNodeOptionsLayerJson, once the
        // item is at hand.
        auto* nested = new VKLayerJson2x();
        node = engine::autoreleaseIfInitialised(nested, nested->init());
        break;
    }
    case JsonNodeType::TiledMap:
        node = jsonFile && *jsonFile ? engine::TMXTiledMap::create(jsonFile) : nullptr;
        break;
    default:
        node = VKLayerJson::createJsonNodeByType(name, type, jsonFile, atlasFile, horizontal);
        break;
    }
    if (node)
    {
        // With cascading on, a parent's colour and opacity also reach its children, for nodes from
        // the base factory as well.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// Can run again on a layer already filled: the old content, backgrounds and timeline go first.
// False comes just from init; a root without the expected content still answers true and leaves an
// empty layer.
bool VKLayerJson2x::initFromJson(const engine::JsonItem* root, const char* file)
{
    if (!init())
        return false;
    VKLayerJson::initFromJson(root, file);
    // The root's backgrounds sit in the layer's own protected node, which the clear above does not reach.
    if (hasProtectedNode())
    {
        // A loop because two nodes can carry this tag, a colour fill and a picture over it.
        while (engine::Node* background = getProtectedNode()->getChildByTag(kBackgroundTag))
            background->removeFromParentAndCleanup(true);
    }
    if (m_actionTimeline)
    {
        // Dropped before the early return below, so that a reload without content cannot go on
        // playing the former file's animations.
        m_actionTimeline->release();
        m_actionTimeline = nullptr;
    }
    // The useful part lies two levels down, "Content" inside "Content"; nodes, timeline and
    // animation names are all read from the inner one.
    const engine::JsonItem* outer = root ? root->find("Content") : nullptr;
    const engine::JsonItem* content = outer ? outer->find("Content") : nullptr;
    if (!content)
        return true;

    std::vector<std::string>& chain = nestingChain();
    // Must be on the list before the nodes are read. If A nests B and B names A, the list is A, B
    // when B's item is reached, so A is found and not read again. Full paths make two spellings of
    // one file compare equal.
    chain.push_back(engine::FileUtils::getInstance().fullPathForFilename(file ? file : ""));
    if (const engine::JsonItem* objectData = content->find("ObjectData"))
    {
        const NodeMembers members(objectData);
        // The outermost widget is read into this layer itself, so no extra node stands between the
        // layer and its content.
        readJsonNode(members, this, members.kind(), members.name());
    }
    chain.pop_back();

    // Built after the tree, because frame 0 is applied below to nodes that must already exist and
    // carry their action tags.
    m_actionTimeline = createActionTimeline(content);
    if (m_actionTimeline)
    {
        // Shown at frame 0 but never run: only clones go to the action manager.
        m_actionTimeline->retain();
        m_actionTimeline->setTag(VKActionTimeline::kActionTag);
        m_actionTimeline->gotoFrame(this, 0);
    }
    return true;
}

// Answers null for a widget to leave out, and its children go with it since they are not read. The
// kind is set before any return, so the caller can rely on it.
engine::Node* VKLayerJson2x::createAndReadJsonNode(const engine::JsonItem* item, JsonNodeType& kind)
{
    const NodeMembers members(item);
    kind = members.kind();
    if (kind == JsonNodeType::Unknown)
        return nullptr;
    const std::string name = members.name();
    engine::Node* node = nullptr;
    if (!makesOwnNode(kind))
    {
        node = createJsonNodeByType(name, kind, nullptr, nullptr, false);
        if (!node)
            return nullptr;
    }
    return readJsonNode(members, node, kind, name);
}

// Settings come first, then children, then the completion call, so a node's descendants are
// completed before the node itself. A node other than the root has no parent yet when it is
// completed.
engine::Node* VKLayerJson2x::readJsonNode(const NodeMembers& members, engine::Node* node, JsonNodeType kind,
    const std::string& name)
{
    const NodeMembers* outer = m_readingMembers;
    m_readingMembers = &members;
    node = readJsonNodeOptions(members.item, node, kind, name);
    // Put back before the children are read and before the caller's lookup object goes out of
    // scope, so the member does not keep pointing at a finished widget.
    m_readingMembers = outer;
    if (!node)
        return nullptr;
    readChildren(members[kChildrenKey], node, kind);
    readJsonNodeCompleted(name, node);
    return node;
}

// Adds the widgets that were kept and counts those alone, so a dropped one leaves no gap: with
// three items and the second dropped, the others get z 10 and 20.
void VKLayerJson2x::readChildren(const engine::JsonItem* children, engine::Node* node, JsonNodeType kind)
{
    int added = 0;
    for (const engine::JsonItem& childItem : children ? children->getChildren() : engine::JsonChildren(nullptr, 0))
    {
        JsonNodeType childKind = JsonNodeType::Unknown;
        engine::Node* child = createAndReadJsonNode(&childItem, childKind);
        if (!child)
            continue;
        ++added;
        node->addChild(child, kChildZOrderStep * added);
        // Comes after the child's settings, its own children and its adding to the parent, so what
        // is saved is the state the file describes.
        if (VKBase* base = VKBase::convertToVKBase(child))
            base->saveCurrentProperties();
        // Only the scroll kinds make scroll layers.
        if (isScrollKind(childKind))
        {
            // Here and not in the scroll reader, because the sub nodes to set up are added after
            // that reader has run. The present clip state is passed back in, so the setup keeps
            // the file's choice.
            if (auto* scroll = dynamic_cast<VKScrollLayer*>(child))
                scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
    }
    // A vertical list starts with its first item's top at the list's top edge.
    if (kind == JsonNodeType::ListView && isVerticalListView(node))
        alignListTop(node);
}

// The node answered may differ from the one passed in, so the caller must go on with the answer.
// An item of unknown kind gets here just as the root, since createAndReadJsonNode stops the
// others; it keeps the layer unchanged and its children are still read.
engine::Node* VKLayerJson2x::readJsonNodeOptions(const engine::JsonItem* item, engine::Node* node, JsonNodeType kind,
    const std::string& name)
{
    if (kind == JsonNodeType::Unknown)
        return node;
    const bool isRoot = node == this;
    // The root is the layer itself: only the layer's own settings fit it.
    if (isRoot)
    {
        if (kind == JsonNodeType::Layer)
            readJsonNodeOptionsLayer(item, node);
    }
    else
    {
        // For the kinds that make their own node, the node is null on entry and is assigned here.
        // Kinds under default have no settings beyond the general ones.
        switch (kind)
        {
        case JsonNodeType::Layer:
            readJsonNodeOptionsLayer(item, node);
            break;
        case JsonNodeType::Sprite:
            node = readJsonNodeOptionsSprite(item, node);
            break;
        case JsonNodeType::ImageView:
            node = readJsonNodeOptionsImageView(item, node);
            break;
        case JsonNodeType::Button:
            node = readJsonNodeOptionsButton(item, node);
            break;
        case JsonNodeType::Label:
            readJsonNodeOptionsLabel(item, node);
            break;
        case JsonNodeType::BMFontLabel:
            readJsonNodeOptionsBMFont(item, node);
            break;
        case JsonNodeType::Skeleton:
            node = readJsonNodeOptionsSpine(item);
            break;
        case JsonNodeType::ScrollView:
        case JsonNodeType::ListView:
        case JsonNodeType::PageView:
            node = readJsonNodeOptionsScrollLayer(item, kind);
            break;
        case JsonNodeType::Particle:
            node = readJsonNodeOptionsParticle(item);
            break;
        case JsonNodeType::LayerJson:
            readJsonNodeOptionsLayerJson(item, node);
            break;
        case JsonNodeType::TiledMap:
            node = readJsonNodeOptionsTMXTiledMap(item);
            break;
        default:
            break;
        }
    }
    if (!node)
        return nullptr;
    // The name and general settings follow the kind's reader, because that reader may replace the
    // node and sets the content size from which the touch area is taken.
    node->setName(name);
    readJsonNodeOptionsGeneral(item, node, kind);
    // The root is not registered, as it would be listed as a sub node of itself.
    if (!isRoot)
        addSubNode(name, node);
    return node;
}

// Applies the settings shared by all kinds, with a default for each absent member, so values that
// a node had before are overwritten. It relies on the content size being final.
void VKLayerJson2x::readJsonNodeOptionsGeneral(const engine::JsonItem* item, engine::Node* node, JsonNodeType kind)
{
    NodeMembers scratch;
    const NodeMembers& keys = membersOf(item, scratch);
    node->setTag(intOf(keys[kTagKey], -1));
    const engine::Vec2 anchor = cutVec2Of(keys[kAnchorKey], scaleKeys(), engine::Vec2(0.0f, 0.0f));
    node->setAnchorPoint(anchor);
    // A layer is placed by its lower left corner unless told otherwise. With an anchor set, the
    // position has to mean the anchor point: a layer 200 wide with anchor 0.5 at x 100 then starts
    // at x 0.
    if (kind == JsonNodeType::Layer && (anchor.x != 0.0f || anchor.y != 0.0f))
        node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(cutVec2Of(keys[kPositionKey], xyKeys(), engine::Vec2(0.0f, 0.0f)));
    const engine::Vec2 scale = cutVec2Of(keys[kScaleKey], scaleKeys(), engine::Vec2(1.0f, 1.0f));
    node->setScale(scale.x, scale.y);
    node->setRotation(cutFloatOf(keys[kRotationKey], kRotationKey, 0.0f));
    // After the rotation: the skews are what the editor shows as the node's rotation.
    const float skewX = cutFloatOf(keys[kSkewXKey], kSkewXKey, 0.0f);
    float skewY = cutFloatOf(keys[kSkewYKey], kSkewYKey, 0.0f);
    // Skews of 30.1 and 30 differ by less than 0.25, so both become 30.1 and the node turns
    // without distortion. 30 and 30.25 are kept apart, since the limit itself does not count.
    if (std::fabs(skewX - skewY) < kSkewSnap)
        skewY = skewX;
    node->setRotationSkewX(skewX);
    node->setRotationSkewY(skewY);
    // The label reader has already used "CColor" as the text colour, and tinting the node as well
    // would apply it twice. Bitmap font labels are a different kind and do get their colour here.
    if (kind != JsonNodeType::Label)
        node->setColor(colorOf(keys[kColorKey]));
    node->setVisible(boolOf(keys[kVisibleKey], true));
    // Clamped before the cast to eight bits: 300 becomes 255, where the bare cast would wrap it to
    // 44.
    node->setOpacity(static_cast<uint8_t>(std::clamp(intOf(keys[kAlphaKey], 255), 0, 255)));

    const int actionTag = intOf(keys[kActionTagKey], 0);
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base)
    {
        // A node without the VKBase part cannot hold the tag itself, so it is stored through the
        // timeline class. The user string and click settings below do not apply to such a node.
        VKActionTimeline::setNodeActionTag(node, actionTag);
        return;
    }
    base->setUserString(stringOf(keys[kUserDataKey], ""));
    base->setAnimationActionTag(actionTag);
    const engine::JsonItem* callback = keys[kCallbackKey];
    // It is the presence of a string that makes the node clickable, even an empty one; its text is
    // not used here. An absent member or another JSON type leaves touch as it was.
    if (callback && callback->getKind() == engine::JsonKind::String)
    {
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        const engine::Size size = node->getContentSize();
        base->setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, size.width, size.height), true);
    }
}

// Sets size, clipping and backgrounds, in that order, since the later two are cut to the size.
// Also called by the scroll reader. The backgrounds go into the protected node, which keeps them
// apart from the children read from the file.
void VKLayerJson2x::readJsonNodeOptionsLayer(const engine::JsonItem* item, engine::Node* node)
{
    auto* layer = dynamic_cast<VKLayer*>(node);
    if (!layer)
        return;
    NodeMembers scratch;
    const NodeMembers& keys = membersOf(item, scratch);
    if (const engine::JsonItem* sizeObject = keys[kSizeKey])
    {
        // Without "Size" the layer keeps the size it has, and the rest of this method works with
        // that.
        const engine::Vec2 read = cutVec2Of(sizeObject, xyKeys(), engine::Vec2(0.0f, 0.0f));
        layer->setContentSize(engine::Size(read.x, read.y));
    }
    const engine::Size size = layer->getContentSize();
    if (boolOf(keys[kClipAbleKey], false))
        layer->setClipArea(engine::Rect(0.0f, 0.0f, size.width, size.height), false);
    const engine::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    const uint8_t backAlpha = static_cast<uint8_t>(std::clamp(intOf(keys[kBackAlphaKey], 255), 0, 255));
    engine::Node* colourBackground = nullptr;
    // 1 is a single colour and 2 a gradient from "FirstColor" to "EndColor" along "ColorVector";
    // other values give no colour background.
    switch (intOf(keys[kComboBoxKey], 0))
    {
    case 1:
        colourBackground = engine::LayerColor::create(engine::Color4B(readColor(item, "SingleColor"), backAlpha),
            size.width, size.height);
        break;
    case 2:
    {
        const engine::Vec2 vector = readVec2(item, "ColorVector", "ScaleX", "ScaleY", engine::Vec2(1.0f, 1.0f));
        engine::LayerGradient* gradient
            = engine::LayerGradient::create(engine::Color4B(readColor(item, "FirstColor"), backAlpha),
                engine::Color4B(readColor(item, "EndColor"), backAlpha), vector);
        if (gradient)
            gradient->setContentSize(size);
        colourBackground = gradient;
        break;
    }
    default:
        break;
    }
    if (colourBackground)
    {
        colourBackground->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Colour layers ignore their anchor by default. Without this a 200 by 100 fill placed at
        // the centre, 100 and 50, would start there and not cover the layer.
        colourBackground->setIgnoreAnchorPointForPosition(false);
        colourBackground->setPosition(centre);
        // Added before the picture at the same z, so the picture is drawn over the colour.
        layer->getProtectedNode()->addChild(colourBackground, 0, kBackgroundTag);
    }
    const engine::JsonItem* file = keys[kFileDataKey];
    const std::string picture = file ? file->getString("Path", "") : "";
    if (picture.empty())
        return;
    engine::Node* pictureBackground = nullptr;
    if (Json_getBool(item, "Scale9Enable", false))
    {
        engine::Scale9Sprite* scale9 = engine::Scale9Sprite::create(picture);
        if (scale9)
        {
            scale9->setScale9Enabled(true);
            scale9->setContentSize(size);
            scale9->setCapInsets(engine::Rect(item->getFloat("Scale9OriginX", 0.0f),
                item->getFloat("Scale9OriginY", 0.0f), item->getFloat("Scale9Width", 0.0f),
                item->getFloat("Scale9Height", 0.0f)));
        }
        pictureBackground = scale9;
    }
    else
    {
        // A plain picture keeps its own size and is merely centred, while the nine-part one above
        // is stretched to the layer's size.
        pictureBackground = engine::Sprite::create(picture);
    }
    if (pictureBackground)
    {
        pictureBackground->setPosition(centre);
        layer->getProtectedNode()->addChild(pictureBackground, 0, kBackgroundTag);
    }
}

// Also the first step for image views and buttons. "EditorOnly" is tested first and drops the
// widget with its children; "LayoutOnly" swaps it for a bare node that still takes the general
// settings and holds the children.
engine::Node* VKLayerJson2x::readJsonNodeOptionsSprite(const engine::JsonItem* item, engine::Node* node)
{
    NodeMembers scratch;
    const NodeMembers& keys = membersOf(item, scratch);
    if (boolOf(keys[kEditorOnlyKey], false))
        return nullptr;
    if (boolOf(keys[kLayoutOnlyKey], false))
        return engine::Node::create();
    auto* sprite = dynamic_cast<VKSprite*>(node);
    if (!sprite)
        return node;
    const engine::JsonItem* file = keys[kFileDataKey];
    const char* picture = file ? file->getString("Path", "") : "";
    // An empty path leaves the sprite as the factory made it, yet flips and blending are still
    // set.
    if (*picture)
        sprite->initWithFile(picture, true);
    sprite->setFlippedX(boolOf(keys[kFlipXKey], false));
    sprite->setFlippedY(boolOf(keys[kFlipYKey], false));
    // Set in all cases: without "BlendFunc" the sprite gets the default-built blend and does not
    // keep its own.
    sprite->setBlendFunc(blendFuncOf(keys[kBlendFuncKey]));
    return node;
}

// When the sprite step answered null or a bare node, the cast fails and that answer is passed on
// unchanged.
engine::Node* VKLayerJson2x::readJsonNodeOptionsImageView(const engine::JsonItem* item, engine::Node* node)
{
    node = readJsonNodeOptionsSprite(item, node);
    auto* imageView = dynamic_cast<VKSpriteImageView*>(node);
    if (!imageView)
        return node;
    // The test matters, because readSize answers 0 by 0 for an absent member and would collapse
    // the picture.
    if (item->find("Size"))
        imageView->setContentSize(readSize(item));
    if (Json_getBool(item, "Scale9Enable", false))
    {
        imageView->setCapInsets(engine::Rect(item->getFloat("Scale9OriginX", 0.0f),
            item->getFloat("Scale9OriginY", 0.0f), item->getFloat("Scale9Width", 0.0f),
            item->getFloat("Scale9Height", 0.0f)));
        imageView->setScale9Enabled(true);
    }
    return node;
}

// Builds on the image view step, then sets pictures, title and enabled state. A picture path that
// is empty leaves that state's picture untouched.
engine::Node* VKLayerJson2x::readJsonNodeOptionsButton(const engine::JsonItem* item, engine::Node* node)
{
    node = readJsonNodeOptionsImageView(item, node);
    auto* button = dynamic_cast<VKButton*>(node);
    if (!button)
        return node;
    const std::string normal = readFilePath(item, "NormalFileData");
    if (!normal.empty())
    {
        button->initWithFile(normal, true);
        button->setNormalFileName(normal);
    }
    const std::string disabled = readFilePath(item, "DisabledFileData");
    if (!disabled.empty())
        button->setDisabledFileName(disabled.c_str());
    const std::string pressed = readFilePath(item, "PressedFileData");
    if (!pressed.empty())
    {
        button->setSelectedFileName(pressed.c_str());
        // A pressed picture of its own already shows the click, so the move effect is turned off.
        // With the same picture for both states, or no pressed one, the effect stays.
        if (pressed != normal)
            button->noClickMoveEffect();
    }
    const char* text = item->getString("ButtonText", "");
    const std::string font = readFilePath(item, "FontResource");
    const float fontSize = readFontSize(item);
    const engine::Color3B colour = readColor(item, "TextColor");
    // With a font file the title is set in one call; without one, the size and colour have to be
    // set separately after the text.
    if (!font.empty())
    {
        button->setTitle(text, font.c_str(), fontSize, colour);
    }
    else
    {
        button->setTitle(text);
        button->setTitleFontSize(fontSize);
        button->setTitleColor(colour);
    }
    // The button has no children yet, so the recursive flag changes nothing.
    button->setEnabled(Json_getBool(item, "DisplayState", true), false);
    return node;
}

// An empty path makes the factory answer null, which drops the widget. The blend set here replaces
// whatever the particle file chose, even when the item has no "BlendFunc".
engine::Node* VKLayerJson2x::readJsonNodeOptionsParticle(const engine::JsonItem* item)
{
    const std::string file = readFilePath(item, "FileData");
    engine::Node* node
        = createJsonNodeByType(item->getString("Name", ""), JsonNodeType::Particle, file.c_str(), nullptr, false);
    if (auto* particle = dynamic_cast<engine::ParticleSystem*>(node))
        particle->setBlendFunc(readBlendFunc(item));
    return node;
}

// Tests the editor flags before anything is loaded. Without a file, an atlas path or a skeleton it
// answers null, so the widget's children are left out as well.
engine::Node* VKLayerJson2x::readJsonNodeOptionsSpine(const engine::JsonItem* item)
{
    if (Json_getBool(item, "EditorOnly", false))
        return nullptr;
    if (Json_getBool(item, "LayoutOnly", false))
        return engine::Node::create();
    const std::string json = readFilePath(item, "JsonFile");
    if (json.empty())
        return nullptr;
    // The atlas is not named in the item; its path is derived from the skeleton's, and an empty
    // answer means that none could be derived.
    const std::string atlas = VKLayerJsonValues::skeletonAtlasFile(json);
    if (atlas.empty())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKLayerJson2x skeleton file not .json",
            json.c_str());
        return nullptr;
    }
    engine::Node* node = createJsonNodeByType(item->getString("Name", ""), JsonNodeType::Skeleton, json.c_str(),
        atlas.c_str(), false);
    auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(node);
    if (!skeleton)
        return nullptr;
    const std::string skin = item->getString("Skin", "");
    if (!skin.empty())
        skeleton->setSkin(skin);
    const std::string animation = item->getString("Animation", "");
    // "AutoPlay" and "Loop" both count as true when absent, so a bare "Animation" name is enough
    // to start an endless play.
    if (Json_getBool(item, "AutoPlay", true) && !animation.empty())
        skeleton->playAnimation(animation, Json_getBool(item, "Loop", true), 0);
    return node;
}

void VKLayerJson2x::readJsonNodeOptionsLabel(const engine::JsonItem* item, engine::Node* node)
{
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label)
        return;
    // Both are needed: with the flag set but no "Size", the dimensions would be read as 0 by 0.
    if (Json_getBool(item, "IsCustomSize", false) && item->find("Size"))
    {
        const engine::Size size = readLabelSize(item);
        label->setDimensions(size.width, size.height);
    }
    // Left is expressed by the absence of the member. "HT_Center" centres, and any other text
    // means right.
    const engine::JsonItem* horizontal = item->find("HorizontalAlignmentType");
    if (!horizontal)
        label->setHorizontalAlignment(engine::TextHAlignment::Left);
    else if (horizontal->getText() == "HT_Center")
        label->setHorizontalAlignment(engine::TextHAlignment::Center);
    else
        label->setHorizontalAlignment(engine::TextHAlignment::Right);
    // Same scheme as above: absent is top, "VT_Center" is centre, and any other text is bottom.
    const engine::JsonItem* vertical = item->find("VerticalAlignmentType");
    if (!vertical)
        label->setVerticalAlignment(engine::TextVAlignment::Top);
    else if (vertical->getText() == "VT_Center")
        label->setVerticalAlignment(engine::TextVAlignment::Center);
    else
        label->setVerticalAlignment(engine::TextVAlignment::Bottom);
    const float fontSize = readFontSize(item);
    const std::string font = readFilePath(item, "FontResource");
    if (!font.empty())
    {
        // The cast drops the fraction, so 14.6 becomes 14 here, while the system font below
        // receives 14.6. readFontSize answers at least 1, so the cast cannot give 0.
        label->setTTFConfig(engine::TTFConfig(font, static_cast<int>(fontSize)));
        // The outline is read for labels with a font file; with a system font its members have no
        // effect. The shadow below applies to both.
        if (Json_getBool(item, "OutlineEnabled", false))
            label->enableOutline(engine::Color4B(readColor(item, "OutlineColor"), 255), item->getInt("OutlineSize", 1));
    }
    else
    {
        label->setSystemFontSize(fontSize);
    }
    if (Json_getBool(item, "ShadowEnabled", false))
    {
        label->enableShadow(engine::Color4B(readColor(item, "ShadowColor"), 255),
            engine::Size(readFiniteFloat(item, "ShadowOffsetX", 2.0f), readFiniteFloat(item, "ShadowOffsetY", -2.0f)),
            0);
    }
    // Fully opaque, because transparency comes from "Alpha", which the general settings put on the
    // node.
    label->setTextColor(engine::Color4B(readColor(item, "CColor"), 255));
    label->setString(item->getString("LabelText", ""));
}

// Sets font and text; colour and opacity follow from the general settings. Without a font file the
// text is still set.
void VKLayerJson2x::readJsonNodeOptionsBMFont(const engine::JsonItem* item, engine::Node* node)
{
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label)
        return;
    const std::string font = readFilePath(item, "LabelBMFontFile_CNB");
    if (!font.empty())
        label->setBMFontFilePath(font, engine::Vec2(0.0f, 0.0f));
    label->setString(item->getString("LabelText", ""));
}

engine::Node* VKLayerJson2x::readJsonNodeOptionsScrollLayer(const engine::JsonItem* item, JsonNodeType kind)
{
    // The direction is stored under a different name for scroll views than for lists and pages.
    // Anything but the exact text "Vertical", including an absent member, gives a horizontal
    // layer.
    const char* directionKey = kind == JsonNodeType::ScrollView ? "ScrollDirectionType" : "DirectionType";
    const bool horizontal = std::strcmp(item->getString(directionKey, ""), "Vertical") != 0;
    engine::Node* node = createJsonNodeByType(item->getString("Name", ""), kind, nullptr, nullptr, horizontal);
    auto* scroll = dynamic_cast<VKScrollLayer*>(node);
    if (!scroll)
        return nullptr;
    // A scroll layer has a layer's size, clipping and background too, and readJsonNodeOptions
    // calls one reader per kind, so the layer's reader is called from here.
    readJsonNodeOptionsLayer(item, scroll);
    // Finds the background by the tag the layer reader has just given it, so this must follow that
    // call.
    if (scroll->getProtectedNode()->getChildByTag(kBackgroundTag))
        scroll->lockLayerJsonBackground();
    scroll->setPaging(kind == JsonNodeType::PageView);
    return node;
}

// As with particles, an empty path answers null and the widget is dropped.
engine::Node* VKLayerJson2x::readJsonNodeOptionsTMXTiledMap(const engine::JsonItem* item)
{
    const std::string file = readFilePath(item, "FileData");
    return createJsonNodeByType(item->getString("Name", ""), JsonNodeType::TiledMap, file.c_str(), nullptr, false);
}

// Fills the nested layer from its own file. On each early return the node stays in the tree as an
// empty layer and still takes its position and other general settings.
void VKLayerJson2x::readJsonNodeOptionsLayerJson(const engine::JsonItem* item, engine::Node* node)
{
    auto* nested = dynamic_cast<VKLayerJson2x*>(node);
    const std::string file = readFilePath(item, "FileData");
    if (!nested || file.empty())
        return;
    const std::vector<std::string>& chain = nestingChain();
    // The list holds the files now open, not those read before, so one file may appear twice side
    // by side but not inside itself. The file being read is on it too, which catches direct
    // self-nesting.
    if (std::find(chain.begin(), chain.end(), engine::FileUtils::getInstance().fullPathForFilename(file))
        != chain.end())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKLayerJson2x nests itself",
            file.c_str());
        return;
    }
    // A missing file leaves the nested layer empty.
    (void)nested->initFromJsonFile(file.c_str());
}

// Answers null without "Animation" or with a duration below one frame, and the layer then has
// nothing to play. Tracks and names are optional: without them the timeline still has its length.
VKActionTimeline* VKLayerJson2x::createActionTimeline(const engine::JsonItem* content)
{
    const engine::JsonItem* animation = content->find("Animation");
    const int duration = animation ? animation->getInt("Duration", 0) : 0;
    if (duration < 1)
        return nullptr;
    float speed = animation->getFloat("Speed", 1.0f);
    // Written as a negation so that a value that is not a number is caught along with zero and
    // negative speeds.
    if (!(speed > 0.0f))
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKLayerJson2x timeline speed not positive",
            getJsonFileName().c_str());
        speed = 1.0f;
    }
    VKActionTimeline* timeline = VKActionTimeline::create();
    timeline->setDuration(duration);
    timeline->setTimeSpeed(speed);
    if (const engine::JsonItem* list = content->find("AnimationList"))
    {
        for (int i = 0; i < list->getChildCount(); ++i)
        {
            const engine::JsonItem* info = list->getChild(i);
            // Each name stands for a range of frames on the one shared timeline, for instance 0 to
            // 30; an absent bound is 0.
            timeline->addAnimationInfo({info->getString("Name", ""), info->getInt("StartIndex", 0),
                info->getInt("EndIndex", 0)});
        }
    }
    if (const engine::JsonItem* timelines = animation->find("Timelines"))
    {
        for (int i = 0; i < timelines->getChildCount(); ++i)
            timeline->addTimeline(VKActionTimeline::readTimeline(timelines->getChild(i)));
    }
    return timeline;
}

// Common path of all plays except the relative one. Answers the running clone, or null when the
// file has no timeline. An unknown name is logged and the play goes on. removeOthers has no effect
// without a name, and trimFrames none without removeOthers.
VKActionTimeline* VKLayerJson2x::runClone(const char* name, bool stopOthers, bool loop, engine::Node* target,
    const AnimationCallback& callback, bool removeOthers, bool trimFrames)
{
    if (!m_actionTimeline)
        return nullptr;
    const bool named = name && *name;
    if (named && !m_actionTimeline->isAnimationInfoExists(name))
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKLayerJson2x::playAnimation", name);
    if (stopOthers)
    {
        // Both calls act on this layer, even when the clone will run on another target.
        stopAllAnimation();
        m_actionTimeline->stopAllNodeAction(this);
    }
    // Each play needs its own clone, as a running action keeps its own progress. The tag is set on
    // it again, because stopAllAnimation finds plays by that tag.
    VKActionTimeline* clone = m_actionTimeline->clone();
    clone->setTag(VKActionTimeline::kActionTag);
    if (named && removeOthers)
        clone->removeOtherAnimationTimeline(name, trimFrames);
    if (target)
        clone->setAnimationTarget(target);
    return startClone(clone, target ? target : this, name, loop, callback);
}

// The order matters: the clone is first handed to the runner, then shown to the callback, then
// started. The callback can thus prepare the clone before its first frame plays.
VKActionTimeline* VKLayerJson2x::startClone(VKActionTimeline* clone, engine::Node* runner, const char* name,
    bool loop, const AnimationCallback& callback)
{
    runner->runAction(clone);
    if (callback)
        callback(clone);
    // A name plays that animation's range; without one, the whole timeline runs from frame 0 to
    // its duration.
    if (name && *name)
        clone->play(name, loop);
    else
        clone->gotoFrameAndPlay(0, clone->getDuration(), loop);
    return clone;
}

VKActionTimeline* VKLayerJson2x::playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
    const AnimationCallback& callback)
{
    // The null name selects the whole timeline, across all named ranges.
    return runClone(nullptr, stopOthers, loop, target, callback, false, false);
}

VKActionTimeline* VKLayerJson2x::playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
    const AnimationCallback& callback)
{
    // Keeps the full set of tracks in the clone and limits the play by frame range alone.
    return runClone(name, stopOthers, loop, target, callback, false, false);
}

VKActionTimeline* VKLayerJson2x::playAnimationOnly(const char* name, bool stopOthers, bool loop, engine::Node* target,
    const AnimationCallback& callback)
{
    // Strips the clone to the named animation but leaves its frames untrimmed, unlike
    // playAnimationFramesOnly.
    return playAnimationFramesOnly(name, stopOthers, loop, target, callback, false);
}

VKActionTimeline* VKLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
    engine::Node* target, const AnimationCallback& callback)
{
    return playAnimationFramesOnly(name, stopOthers, loop, target, callback, true);
}

// The overload with trimFrames that both public forms above end in; they differ in that flag
// alone.
VKActionTimeline* VKLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
    engine::Node* target, const AnimationCallback& callback, bool trimFrames)
{
    return runClone(name, stopOthers, loop, target, callback, true, trimFrames);
}

// Differs from runClone in three ways: stopOthers stops all actions on the runner, not just
// timeline plays; a named play is always stripped and trimmed; and an unknown name is not logged.
VKActionTimeline* VKLayerJson2x::playAnimationRelative(engine::Node* target, const char* name, bool stopOthers,
    bool loop, const AnimationCallback& callback)
{
    if (!m_actionTimeline)
        return nullptr;
    engine::Node* runner = target ? target : this;
    if (stopOthers)
        runner->stopAllActions();
    const bool named = name && *name;
    VKActionTimeline* clone = m_actionTimeline->clone();
    clone->setTag(VKActionTimeline::kActionTag);
    if (named)
        clone->removeOtherAnimationTimeline(name, true);
    clone->setAnimationTarget(runner);
    // Set before startClone, so that positions are already relative to the runner when the first
    // frame is applied.
    clone->setPositionFrameRelative(runner);
    return startClone(clone, runner, name, loop, callback);
}

// Stops the clones that run on this layer. One started on another target is an action of that node
// and is not reached by this call.
void VKLayerJson2x::stopAllAnimation()
{
    stopAllActionsByTag(VKActionTimeline::kActionTag);
}

// Asks the stored timeline, so nothing has to be playing; a layer without a timeline answers 0.
float VKLayerJson2x::getAnimationDuration(const char* name)
{
    return m_actionTimeline ? m_actionTimeline->getAnimationDuration(name) : 0.0f;
}
