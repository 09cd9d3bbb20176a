/*
 * Builds a node tree from a 1.x layout document and turns the document's frame lists into playable
 * actions. initFromJson loads the sprite sheets, then walks the widget tree, then reads the
 * animations; each stage uses what the one before left behind. In the walk, readJsonNode applies
 * an item's options, registers the node under its name and only then descends to the children,
 * whose positions depend on the parent's size and anchor. Animations find their nodes through that
 * registry and are kept by name in m_animations, which the play, stop and query methods share.
 */
#include "framework/layout/VKLayerJson1x.h"

#include "framework/nodes/VKButton.h"
#include "framework/layout/VKJsonAnimation.h"
#include "framework/layout/VKLayerJsonKinds.h"
#include "framework/layout/VKLayerJsonValues.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/nodes/VKSprite.h"
#include "framework/scroll/VKVScrollLayer.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/render/SpriteFrameCache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr const char* kLogTag = "VKUtils";

// A null item or one without a classname is looked up as the empty string, so callers may pass
// either.
JsonNodeType kindOf(const engine::JsonItem* item)
{
    return VKLayerJsonKinds::kindOf1x(item ? item->getString("classname", "") : "");
}

// An absent key gives 255, full colour or opacity. Clamping comes before the cast because a bare
// cast would wrap: 300 gives 255 here, not 44, and -5 gives 0.
uint8_t readByte(const engine::JsonItem* item, const char* key)
{
    return static_cast<uint8_t>(std::clamp(item->getInt(key, 255), 0, 255));
}

engine::Color3B readColor(const engine::JsonItem* item, const char* r, const char* g, const char* b)
{
    return engine::Color3B(readByte(item, r), readByte(item, g), readByte(item, b));
}

// For values stored as an object with a "path" entry; empty when the object or its path is absent,
// which the callers take as "no picture" or "no font".
std::string readPath(const engine::JsonItem* item, const char* key)
{
    const engine::JsonItem* object = item->find(key);
    return object ? object->getString("path", "") : "";
}

// The 1.x "tweenType" numbers: the editor's standard order up to 22 (elastic in), then its own.
engine::TweenType tweenTypeOf1x(int number)
{
    switch (number)
    {
    case 23:
        return engine::TweenType::BackOut;
    case 24:
        return engine::TweenType::BackInOut;
    case 25:
        return engine::TweenType::BounceIn;
    case 26:
        return engine::TweenType::BounceOut;
    case 27:
        return engine::TweenType::BounceInOut;
    default:
        // The range test keeps other numbers away from tweenTypeFromNumber: 0 (also what a frame
        // without "tweenType" passes), negatives and 28 upwards become Linear.
        return number >= 1 && number <= 22 ? engine::tweenTypeFromNumber(number) : engine::TweenType::Linear;
    }
}

engine::Size readSize(const engine::JsonItem* options)
{
    return engine::Size(options->getFloat("width", 0.0f), options->getFloat("height", 0.0f));
}

// An absent key counts as true, so width and height are applied only when the file says otherwise.
// A present value that is not the literal true, even 1, reads as false and makes the size count.
bool ignoresSize(const engine::JsonItem* options)
{
    return VKLayerJson::Json_getBool(options, "ignoreSize", true);
}

// The offset a child gets from its parent's anchor: the old export places children from the parent's anchor.
engine::Vec2 parentAnchorOffset(const engine::Node* parent)
{
    // The animation reader passes a node's current parent, which is null once the node has been
    // detached; the offset is then zero.
    if (!parent)
        return engine::Vec2(0.0f, 0.0f);
    // A 200 x 100 parent anchored at (0.5, 0.5) gives (100, 50), so a child stored at (10, -20)
    // ends up at (110, 30) from the parent's lower left corner.
    return engine::Vec2(parent->getContentSize().width * parent->getAnchorPoint().x,
        parent->getContentSize().height * parent->getAnchorPoint().y);
}

} // namespace

VKLayerJson1x* VKLayerJson1x::create(const char* file)
{
    auto* layer = new VKLayerJson1x();
    return engine::autoreleaseIfInitialised(layer, layer->initFromJsonFile(file));
}

VKLayerJson1x::VKLayerJson1x() = default;

// Defaulted here, where VKJsonAnimation is a complete type, because m_animations owns its entries
// through unique_ptr and has to delete them.
VKLayerJson1x::~VKLayerJson1x() = default;

engine::Node* VKLayerJson1x::createJsonNodeByType(const std::string& name, JsonNodeType type, const char* jsonFile,
    const char* atlasFile, bool horizontal)
{
    engine::Node* node = VKLayerJson::createJsonNodeByType(name, type, jsonFile, atlasFile, horizontal);
    if (node)
    {
        // With cascading on, a colour or opacity set on a node, including the fades of the
        // animations, carries over to its children as well.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

bool VKLayerJson1x::initFromJson(const engine::JsonItem* root, const char* file)
{
    if (!init())
        return false;
    // This has to come before m_animations is cleared: the base stops the running animations
    // through stopAllAnimation, which walks that map. It also empties the registry, so a layer can
    // be built again from another document.
    VKLayerJson::initFromJson(root, file);
    m_animations.clear();
    // Reset for a rebuild; a flag left from the previous document would make readPicture look for
    // sprite frames instead of files.
    m_usesSpriteSheets = false;
    // A null document is not a failure: the layer is left initialised and empty.
    if (!root)
        return true;

    const engine::JsonItem* textures = root->find("textures");
    const engine::JsonItem* pictures = root->find("texturesPng");
    const int sheetCount = textures ? textures->getChildCount() : 0;
    // The two lists are paired by index, so they are used only when their counts agree. Otherwise
    // no sheet is loaded and picture paths are read as single files.
    if (sheetCount > 0 && pictures && pictures->getChildCount() == sheetCount)
    {
        m_usesSpriteSheets = true;
        const std::string name = file ? file : "";
        const size_t slash = name.rfind('/');
        // Sheet names are relative to the layout file. "ui/main.json" has its slash at 2, so the
        // folder is "ui/"; a name without a slash gives an empty folder.
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        for (int i = 0; i < sheetCount; ++i)
        {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                folder + textures->getChild(i)->getText(), folder + pictures->getChild(i)->getText());
        }
    }
    // The sheets are in the frame cache by now, which readPicture needs to find pictures by frame
    // name. The root item describes this layer itself, so no node is created for it.
    if (const engine::JsonItem* tree = root->find("widgetTree"))
        readJsonNode(tree, this);
    // Must follow the tree: the animations look their nodes up in the registry and use the sizes
    // and anchors of their parents.
    readAllJsonAnimation(root);
    return true;
}

// Creates the node for kinds that need nothing but a name. Scroll layers and skeletons depend on
// their options (direction, file names), so they go on as null and the options reader creates
// them.
engine::Node* VKLayerJson1x::createAndReadJsonNode(const engine::JsonItem* item)
{
    const JsonNodeType kind = kindOf(item);
    if (kind == JsonNodeType::Unknown)
        return nullptr;
    engine::Node* node = nullptr;
    switch (kind)
    {
    case JsonNodeType::Layer:
    case JsonNodeType::Sprite:
    case JsonNodeType::Button:
    case JsonNodeType::Label:
    case JsonNodeType::BMFontLabel:
    {
        const engine::JsonItem* options = item->find("options");
        node = createJsonNodeByType(options ? options->getString("name", "") : "", kind, nullptr, nullptr, false);
        if (!node)
            return nullptr;
        break;
    }
    default:
        break;
    }
    return readJsonNode(item, node);
}

// Returns the node that was built, which may differ from the one passed in, or null. Null drops
// the item together with its subtree, since the children are read only after the null check. The
// root is accepted even with an unknown class.
engine::Node* VKLayerJson1x::readJsonNode(const engine::JsonItem* item, engine::Node* node)
{
    const JsonNodeType kind = kindOf(item);
    if (kind == JsonNodeType::Unknown && node != this)
        return nullptr;
    const engine::JsonItem* options = item->find("options");
    // The result replaces node because scroll layers and skeletons come into being in this call.
    // Without options, or with options of another class, they stay null and are dropped.
    if (options)
        node = readJsonNodeOptions(options, node, kind);
    if (!node)
        return nullptr;

    const engine::JsonItem* children = item->find("children");
    for (int i = 0; children && i < children->getChildCount(); ++i)
    {
        engine::Node* child = createAndReadJsonNode(children->getChild(i));
        if (!child)
            continue;
        // The recursive call has already set the child's z order from its options; passing it on
        // keeps addChild from replacing it.
        node->addChild(child, child->getLocalZOrder());
        // The parent's size and anchor are final here, as its options were read before this loop.
        child->setPosition(child->getPosition() + parentAnchorOffset(node));
        // The general options saved the position before the shift, so the shifted one has to be
        // saved again.
        if (VKBase* base = VKBase::convertToVKBase(child))
            base->saveCurrentPosition();
        // Done once the scroll layer's own children are in place; the recursive call added them
        // before returning the child.
        if (auto* scroll = dynamic_cast<VKScrollLayer*>(child))
            scroll->initWithSubNodes(scroll->isClipAreaEnabled());
    }
    // A vertical list starts with its first item's top at the list's top edge.
    if (kind == JsonNodeType::ListView && dynamic_cast<VKVScrollLayer*>(node))
        alignListTop(node);
    readJsonNodeCompleted(options ? options->getString("name", "") : "", node);
    return node;
}

// The same path serves as a frame name when the document came with sprite sheets and as a file
// name otherwise. An empty path leaves the sprite as it is.
void VKLayerJson1x::readPicture(VKSprite* sprite, const std::string& path)
{
    if (path.empty())
        return;
    if (m_usesSpriteSheets)
        sprite->initWithSpriteFrameName(path.c_str());
    else
        sprite->initWithFile(path, true);
}

engine::Node* VKLayerJson1x::readJsonNodeOptions(const engine::JsonItem* options, engine::Node* node,
    JsonNodeType itemKind)
{
    const JsonNodeType kind = kindOf(options);
    const bool isRoot = node == this;
    // The item's classname made the node; settings of another class are skipped.
    if (isRoot || kind != itemKind)
    {
        // Reached by the root and by items whose two classnames disagree. Size and clipping are
        // still taken over when the options describe a layer; the reader ignores a node that is
        // not a VKLayer.
        if (kind == JsonNodeType::Layer)
            readJsonNodeOptionsLayer(options, node);
    }
    else
    {
        switch (kind)
        {
        case JsonNodeType::Layer:
            readJsonNodeOptionsLayer(options, node);
            break;
        case JsonNodeType::Sprite:
            readJsonNodeOptionsSprite(options, node);
            break;
        case JsonNodeType::Button:
            readJsonNodeOptionsButton(options, node);
            break;
        case JsonNodeType::ScrollView:
        case JsonNodeType::ListView:
        case JsonNodeType::PageView:
            node = readJsonNodeOptionsScrollLayer(options, kind);
            break;
        case JsonNodeType::Label:
            readJsonNodeOptionsLabel(options, node);
            break;
        case JsonNodeType::BMFontLabel:
            readJsonNodeOptionsBMFont(options, node);
            break;
        case JsonNodeType::Skeleton:
            node = readJsonNodeOptionsSpine(options);
            break;
        default:
            break;
        }
    }
    if (!node)
        return nullptr;
    // Runs after the class readers, because a scroll layer or skeleton has no node before that.
    readJsonNodeOptionsGeneral(options, node);
    if (!isRoot)
    {
        // The root is not registered, so it cannot be fetched or animated by its name. Registering
        // before the children are read gives the registry its parents-first order.
        const std::string name = options->getString("name", "");
        addSubNode(name, node);
        node->setName(name);
    }
    return node;
}

void VKLayerJson1x::readJsonNodeOptionsGeneral(const engine::JsonItem* options, engine::Node* node)
{
    node->setLocalZOrder(options->getInt("ZOrder", 0));
    // The position as stored in the file; readJsonNode adds the parent's anchor offset once the
    // node has been added.
    node->setPosition(options->getFloat("x", 0.0f), options->getFloat("y", 0.0f));
    node->setScale(options->getFloat("scaleX", 1.0f), options->getFloat("scaleY", 1.0f));
    node->setAnchorPoint(
        engine::Vec2(options->getFloat("anchorPointX", 0.5f), options->getFloat("anchorPointY", 0.5f)));
    node->setRotation(options->getFloat("rotation", 0.0f));
    node->setTag(options->getInt("tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    // For a skeleton, an explicit width and height set the touchable area, not the content size.
    if (auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(node); skeleton && !ignoresSize(options))
        skeleton->setTouchAbleSize(readSize(options));
    // Last, so that the saved properties include everything set above.
    if (VKBase* base = VKBase::convertToVKBase(node))
        base->saveCurrentProperties();
}

void VKLayerJson1x::readJsonNodeOptionsLayer(const engine::JsonItem* options, engine::Node* node)
{
    auto* layer = dynamic_cast<VKLayer*>(node);
    if (!layer)
        return;
    const engine::Size size = readSize(options);
    layer->setContentSize(size);
    if (Json_getBool(options, "clipAble", false))
        layer->setClipArea(engine::Rect(0.0f, 0.0f, size.width, size.height), false);
}

// The picture is set before the look, so that an explicit width and height from the options is the
// last size applied.
void VKLayerJson1x::readJsonNodeOptionsSprite(const engine::JsonItem* options, engine::Node* node)
{
    auto* sprite = dynamic_cast<VKSprite*>(node);
    if (!sprite)
        return;
    readPicture(sprite, readPath(options, "fileNameData"));
    readSpriteLook(options, sprite);
}

void VKLayerJson1x::readJsonNodeOptionsButton(const engine::JsonItem* options, engine::Node* node)
{
    auto* button = dynamic_cast<VKButton*>(node);
    if (!button)
        return;
    const std::string normal = readPath(options, "normalData");
    readPicture(button, normal);
    // readPicture only shows the picture; the button also needs its name recorded.
    if (!normal.empty())
        button->setNormalFileName(normal);
    const std::string pressed = readPath(options, "pressedData");
    if (!pressed.empty())
    {
        button->setSelectedFileName(pressed.c_str());
        // A button with its own pressed picture shows the press that way, so the movement effect
        // is switched off.
        button->noClickMoveEffect();
    }
    const std::string disabled = readPath(options, "disabledData");
    if (!disabled.empty())
        button->setDisabledFileName(disabled.c_str());
    const engine::JsonItem* text = options->find("text");
    const engine::JsonItem* font = options->find("fontName");
    // The title needs both keys; if either is absent, the font size and text colour are not read.
    if (text && font)
    {
        button->setTitle(text->getText().c_str(), font->getText().c_str(), options->getFloat("fontSize", 20.0f),
            readColor(options, "textColorR", "textColorG", "textColorB"));
    }
    // These colours tint the button itself and are separate from the title's textColor values.
    readSpriteLook(options, button);
}

void VKLayerJson1x::readSpriteLook(const engine::JsonItem* options, VKSprite* sprite)
{
    sprite->setColor(readColor(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(readByte(options, "opacity"));
    sprite->setFlippedX(Json_getBool(options, "flipX", false));
    sprite->setFlippedY(Json_getBool(options, "flipY", false));
    if (!ignoresSize(options))
        sprite->setContentSize(readSize(options));
}

engine::Node* VKLayerJson1x::readJsonNodeOptionsScrollLayer(const engine::JsonItem* options, JsonNodeType kind)
{
    // Only direction 1 is vertical. Other values, and an absent key through the default 2, give a
    // horizontal layer, which alignListTop is then not applied to.
    const bool horizontal = options->getInt("direction", 2) != 1;
    auto* scroll = dynamic_cast<VKScrollLayer*>(
        createJsonNodeByType(options->getString("name", ""), kind, nullptr, nullptr, horizontal));
    if (!scroll)
        return nullptr;
    scroll->setContentSize(readSize(options));
    // Clipping is only ever switched on here; without the flag the layer keeps the state it was
    // created with.
    if (Json_getBool(options, "editorClipAble", false))
        scroll->setClipEnabled(true);
    scroll->setPaging(kind == JsonNodeType::PageView);
    return scroll;
}

void VKLayerJson1x::readJsonNodeOptionsLabel(const engine::JsonItem* options, engine::Node* node)
{
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label)
        return;
    engine::TTFConfig config = label->getTTFConfig();
    config.fontSize = options->getInt("fontSize", 20);
    config.fontFilePath = options->getString("fontName", "");
    const int areaWidth = options->getInt("areaWidth", 0);
    const int areaHeight = options->getInt("areaHeight", 0);
    // Both sides must be non-zero: a 200 x 0 area sets no dimensions at all.
    if (areaWidth != 0 && areaHeight != 0)
        label->setDimensions(static_cast<float>(areaWidth), static_cast<float>(areaHeight));
    label->setTextColor(engine::Color4B(readColor(options, "colorR", "colorG", "colorB"), 255));
    label->setOpacity(readByte(options, "opacity"));
    // Clamped before the cast so that the enum gets a value from 0 to 2: a stored 5 becomes 2, an
    // absent key 1.
    label->setHorizontalAlignment(
        static_cast<engine::TextHAlignment>(std::clamp(options->getInt("hAlignment", 1), 0, 2)));
    label->setVerticalAlignment(
        static_cast<engine::TextVAlignment>(std::clamp(options->getInt("vAlignment", 1), 0, 2)));
    label->setString(options->getString("text", ""));
    // Without a font file the label falls back to the system font at the same size; the TTF
    // configuration is not applied then.
    if (config.fontFilePath.empty())
        label->setSystemFontSize(static_cast<float>(config.fontSize));
    else
        label->setTTFConfig(config);
}

// The font path goes to the label directly, also when the document uses sprite sheets. An explicit
// size is set last, after the font and text.
void VKLayerJson1x::readJsonNodeOptionsBMFont(const engine::JsonItem* options, engine::Node* node)
{
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label)
        return;
    label->setColor(readColor(options, "colorR", "colorG", "colorB"));
    label->setOpacity(readByte(options, "opacity"));
    const std::string font = readPath(options, "fileNameData");
    if (!font.empty())
        label->setBMFontFilePath(font, engine::Vec2(0.0f, 0.0f));
    label->setString(options->getString("text", ""));
    if (!ignoresSize(options))
        label->setContentSize(readSize(options));
}

engine::Node* VKLayerJson1x::readJsonNodeOptionsSpine(const engine::JsonItem* options)
{
    const std::string name = options->getString("name", "");
    const char* property = options->getString("customProperty", "");
    // The file names sit in a JSON text stored inside the "customProperty" string, so it needs a
    // parse of its own. custom has to stay in scope: json and atlas are bare pointers obtained
    // from it, and the skin and animation are read from it later.
    std::unique_ptr<engine::JsonItem> custom = engine::JsonItem::parse(property, std::strlen(property));
    const char* json = custom ? custom->getString("JsonFile", "") : "";
    const char* atlas = custom ? custom->getString("AtlasFile", "") : "";
    // Both files are required. The null returned here makes readJsonNode drop the item and its
    // children.
    if (!*json || !*atlas)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "VKLayerJson1x skeleton without files",
            name.c_str());
        return nullptr;
    }
    auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(createJsonNodeByType(name, JsonNodeType::Skeleton, json,
        atlas, false));
    if (!skeleton)
        return nullptr;
    const std::string skin = custom->getString("Skin", "");
    if (!skin.empty())
        skeleton->setSkin(skin);
    const std::string animation = custom->getString("Animation", "");
    if (!animation.empty())
        skeleton->playAnimation(animation, Json_getBool(custom.get(), "AniLoop", false), 0);
    return skeleton;
}

void VKLayerJson1x::readAllJsonAnimation(const engine::JsonItem* root)
{
    const engine::JsonItem* animation = root->find("animation");
    const engine::JsonItem* list = animation ? animation->find("actionlist") : nullptr;
    for (int i = 0; list && i < list->getChildCount(); ++i)
        readJsonAnimation(list->getChild(i));
}

// Makes one action per animated node: a sequence with one step per frame. Entries without a name
// or without nodes are skipped.
void VKLayerJson1x::readJsonAnimation(const engine::JsonItem* item)
{
    const engine::JsonItem* nameItem = item->find("name");
    const engine::JsonItem* actionNodes = item->find("actionnodelist");
    if (!nameItem || !actionNodes || actionNodes->getChildCount() == 0)
        return;
    const bool loop = Json_getBool(item, "loop", false);
    const float unitTime = VKLayerJsonValues::readFiniteFloat(item, "unittime", 0.1f);
    auto animation = std::make_unique<VKJsonAnimation>(nameItem->getText(), loop);
    for (int i = 0; i < actionNodes->getChildCount(); ++i)
    {
        const engine::JsonItem* actionNode = actionNodes->getChild(i);
        const engine::JsonItem* nodeName = actionNode->find("name");
        // Where names repeat, the first registered node is animated. A name that is not in the
        // registry skips this node while the rest of the animation is kept.
        engine::Node* node = nodeName ? getSubNode(nodeName->getText()) : nullptr;
        if (!node)
            continue;
        // Frame positions are relative to the parent's anchor, like the positions in the tree, so
        // they need the same shift. It is worked out once, from the parent's size and anchor at
        // load time.
        const engine::Vec2 offset = parentAnchorOffset(node->getParent());
        const engine::JsonItem* frames = actionNode->find("actionframelist");
        std::vector<engine::FiniteTimeAction*> steps;
        // Wide enough that the difference of any two int frame ids cannot overflow.
        long long previous = 0;
        for (int f = 0; frames && f < frames->getChildCount(); ++f)
        {
            const engine::JsonItem* frame = frames->getChild(f);
            const long long frameId = frame->getInt("frameid", 0);
            if (frameId < previous)
            {
                engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %lld",
                    "VKLayerJson1x frame before the previous one", nameItem->getText().c_str(), frameId);
            }
            // A step lasts from the previous frame to this one. With a unit time of 0.1, ids 0, 10
            // and 25 give 0, 1 and 1.5 seconds. Ids 10, 5, 20 give 1, 0 and 1: the late frame is
            // applied at once, and previous stays at 10 so the total does not grow.
            const float seconds = static_cast<float>(std::max(frameId - previous, 0LL)) * unitTime;
            previous = std::max(previous, frameId);
            const engine::Vec2 position(frame->getFloat("positionx", 0.0f), frame->getFloat("positiony", 0.0f));
            // The four changes run side by side. A value absent from the frame takes its default
            // instead of the previous frame's value, so a frame without "scalex" brings the X
            // scale back to 1.
            engine::ActionInterval* spawn = engine::Spawn::create(engine::MoveTo::create(seconds, position + offset),
                engine::RotateTo::create(seconds, frame->getFloat("rotation", 0.0f)),
                engine::ScaleTo::create(seconds, frame->getFloat("scalex", 1.0f), frame->getFloat("scaley", 1.0f)),
                engine::FadeTo::create(seconds, readByte(frame, "opacity")));
            steps.push_back(engine::ActionEase::create(spawn, tweenTypeOf1x(frame->getInt("tweenType", 0))));
        }
        // A node without frames gets no action, as there would be nothing to sequence.
        if (steps.empty())
            continue;
        engine::Action* action = engine::Sequence::create(steps);
        if (loop)
            action = engine::RepeatForever::create(static_cast<engine::ActionInterval*>(action));
        // Set after the loop wrapper, so that the tag is on the outermost action, the one handed
        // to the animation.
        action->setTag(actionNode->getInt("ActionTag", 0));
        // The highest frame id times the unit time, which equals the sum of the steps: 25 at 0.1
        // is 2.5 seconds. For a looping animation this is the length of one pass.
        animation->addNodeAction(node, action, static_cast<float>(previous) * unitTime);
    }
    // A later animation of the same name replaces and destroys the earlier one.
    m_animations[nameItem->getText()] = std::move(animation);
}

// The layer keeps ownership; the pointer is valid until the layer is rebuilt or destroyed.
const VKJsonAnimation* VKLayerJson1x::getJsonAnimation(const std::string& name) const
{
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second.get();
}

// The loop argument has no effect because looping was built into the actions from the file's
// "loop" flag. There is no VKActionTimeline in this version, so target and callback go unused and
// the answer is null.
VKActionTimeline* VKLayerJson1x::playAllAnimation(bool stopOthers, bool /*loop*/, engine::Node* /*target*/,
    const AnimationCallback& /*callback*/)
{
    for (auto& entry : m_animations)
        entry.second->play(stopOthers);
    return nullptr;
}

// Null also comes back when the animation was started, so the result does not tell success from an
// unknown name; isAnimationPlaying can be asked instead. A null or unknown name does nothing.
VKActionTimeline* VKLayerJson1x::playAnimation(const char* name, bool stopOthers, bool /*loop*/,
    engine::Node* /*target*/, const AnimationCallback& /*callback*/)
{
    auto it = name ? m_animations.find(name) : m_animations.end();
    if (it != m_animations.end())
        it->second->play(stopOthers);
    return nullptr;
}

void VKLayerJson1x::stopAnimation(const char* name)
{
    auto it = name ? m_animations.find(name) : m_animations.end();
    if (it != m_animations.end())
        it->second->stop();
}

// Also runs when the layer is rebuilt, on the animations of the previous document.
void VKLayerJson1x::stopAllAnimation()
{
    for (auto& entry : m_animations)
        entry.second->stop();
}

// Reports the flag read from the file, whatever loop value was passed to playAnimation; false for
// a null or unknown name.
bool VKLayerJson1x::isAnimationLoop(const char* name)
{
    const VKJsonAnimation* animation = name ? getJsonAnimation(name) : nullptr;
    return animation && animation->isLoop();
}

bool VKLayerJson1x::isAnimationPlaying(const char* name)
{
    const VKJsonAnimation* animation = name ? getJsonAnimation(name) : nullptr;
    return animation && animation->isPlaying();
}

// A null or unknown name gives 0, the same as an animation whose frames all have id 0.
float VKLayerJson1x::getAnimationDuration(const char* name)
{
    const VKJsonAnimation* animation = name ? getJsonAnimation(name) : nullptr;
    return animation ? animation->getDuration() : 0.0f;
}
