/*
 * Runs a dress-up screen in which one character at a time is shown and its pieces are chosen from
 * a sliding board. The character and the open type, held in m_character and m_openType, steer
 * nearly every step: they select the layout nodes, the icon folder, the piece count and the setter
 * that dresses the model. Taps, drags and random picks meet in loadSelectedItems, which reads the
 * piece number from a node's tag, dresses the model and moves the tick. A character swap is a
 * chain of layout animations whose last-frame steps load the new model and then unlock the
 * controls. Models and lists are held weakly, so steps test them for null before use.
 */
#include "game/mainmap/P031.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/clock/Random.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <cstdio>

namespace
{

const char* const kLogTag = "P031";
// Indexed directly by ModelName, so the order must follow the enum. The same words name the holder
// nodes, the "head_" buttons and the friends' icon folders, so changing one also means changing
// the layout and the resources.
const char* const kLowerNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "velli"};
// Indexed by ItemType, with an empty entry for ItemTypeNone. The words build icon paths and
// highlight names and are also the keys passed to Velli.
const char* const kTypeNames[] = {"", "hat", "head", "cloth", "item"};
const char* const kHighlightNames[] = {"hat_back", "head_back", "cloth_back", "item_back"};

// The piece counts bound both the board fill and the random draw, so a random number stays within
// the pieces the board offers.
constexpr int kVelliPieces = 9;
constexpr int kFriendSmallPieces = 3;
constexpr int kFriendItemPieces = 9;
constexpr int kDebounceMs = 500;
constexpr int kCameraDebounceMs = 2000;
constexpr float kBoardSwitchSeconds = 0.3f;
constexpr float kCharacterSoundDelay = 0.3f;
constexpr float kCopyGrowSeconds = 0.2f;
constexpr float kCopyGrowScale = 1.3f;
constexpr float kCopyReturnSeconds = 0.2f;
constexpr float kCopyDressFadeSeconds = 0.2f;
constexpr float kCopyQuickFadeSeconds = 0.01f;
// The drag leaves the piece once the finger has gone 10 points along and never 50 across (steeper than 30:50).
constexpr float kDragRatio = 30.0f;
constexpr float kDragAcross = 50.0f;
constexpr float kDragDistance = 10.0f;
const engine::Vec2 kChangeParticleOffset(0.0f, 200.0f);

const char* const kEnvironmentParticle = "particles/enviroment01.plist";
const char* const kChangeParticle = "particles/changecloth.plist";
const char* const kNoneSprite = "base/none.png";

engine::Node* createP031(void* data)
{
    return P031::createSceneNode(data);
}

// Nothing refers to this object by name. Constructing it is what ties the game number to the
// create and preload functions, so it has to stay.
const PLoader g_p031Loader(GameNumberCostume, createP031, P031::asyncLoadSceneResource);

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

bool startsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

std::string numbered(const char* prefix, int n)
{
    char name[32];
    // Pads to two digits: "item" and 3 give "item03". A value of -1 gives "correct-1", which
    // showCorrect relies on to match no tick. Names longer than 31 characters are cut off.
    std::snprintf(name, sizeof(name), "%s%02d", prefix, n);
    return name;
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

} // namespace

P031::P031()
{
    // Gives each character an entry at zero, so the destructor can tell dressed characters from
    // untouched ones by the count alone.
    for (int name = ModelNameBoy; name <= ModelNameVelli; ++name)
        m_dressCounts[static_cast<ModelName>(name)] = 0;
}

P031::~P031()
{
    for (const auto& [name, count] : m_dressCounts)
    {
        // The count only decides whether an event is sent. A character that received five pieces
        // still produces one event, and one that received none produces no event.
        if (count != 0)
            VKUtils::umengEvent1("costume_characters", lowerName(name).c_str());
    }
}

engine::Node* P031::createSceneNode(void* data)
{
    auto* scene = new P031();
    // Set before init runs, so the data is already in place for anything that initialisation
    // reads.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P031::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
    VKLayerJsonPreload::getInstance()->asyncPreload("game/json/velli.json", nullptr);
}

const char* P031::typeName(ItemType type)
{
    if (type < ItemTypeNone || type > ItemTypeItem)
        return "";
    return kTypeNames[type];
}

std::string P031::lowerName(ModelName name)
{
    if (name < ModelNameBoy || name > ModelNameVelli)
        return "";
    return kLowerNames[name];
}

engine::Node* P031::layoutNode(const std::string& name) const
{
    // Null covers both a missing layout and a missing node, so callers need a single test.
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

engine::Node* P031::typeLayer() const
{
    // Follows m_character, so after a swap this gives the new layer only once loadModel has stored
    // the new name.
    return layoutNode(isFriend() ? "rightLayerNpc" : "rightLayerVelli");
}

int P031::getDressCount(ModelName name) const
{
    // Uses find rather than the index operator, which would insert an entry and cannot be called
    // on a const map.
    const auto found = m_dressCounts.find(name);
    return found == m_dressCounts.end() ? 0 : found->second;
}

bool P031::init()
{
    if (!PBase::init())
        return false;
    VKUtils::randomize();
    // Has to come before the first layoutNode call, because each lookup goes through the scene
    // layout.
    initSceneJson(kLayoutFile);

    VKLayerJson* layout = getSceneLayout();
    engine::Node* background = layoutNode("background");
    if (layout)
    {
        if (ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(kEnvironmentParticle))
        {
            const engine::Rect& visible = getDesignRect();
            const engine::Vec2 middle(visible.getMidX(), visible.getMidY());
            // The design rectangle is in scene coordinates but the particle becomes a child of the
            // layout, so its centre goes through world space into the layout's own space.
            particle->setPosition(layout->convertToNodeSpace(convertToWorldSpace(middle)));
            layout->addChild(particle, (background ? background->getLocalZOrder() : 0) + 1);
        }
        else
        {
            logLine("P031::init", std::string("particle not loaded: ") + kEnvironmentParticle);
        }
    }

    // The click handlers capture a weak pointer, so a handler that outlives the scene finds null
    // and does nothing, and the scene is not kept alive by its own buttons.
    engine::WeakPtr<P031> self(this);
    for (int name = ModelNameBoy; name <= ModelNameVelli; ++name)
    {
        engine::Node* button = layoutNode("head_" + lowerName(static_cast<ModelName>(name)));
        VKBase* base = asBase(button);
        if (!base)
            continue;
        // The tag carries the ModelName, and onHeadBtnClick reads the chosen character back from
        // it.
        button->setTag(name);
        base->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P031* scene = self.get())
                scene->onHeadBtnClick(node, event);
        });
    }
    // Must run before initBoard, whose last step clears highlights on the type layer picked by
    // m_character.
    loadModel(ModelNameVelli);
    if (VKBase* velliHead = asBase(layoutNode("head_velli")))
        velliHead->setIsSelected(true);
    initBoard();
    return true;
}

void P031::initBoard()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    engine::WeakPtr<P031> self(this);
    const bool isWide = Common::isWideScreenDevice();

    if (VKButton* camera = layout->getSubButton("camera"))
    {
        camera->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P031* scene = self.get())
                scene->onCameraClick(node, event);
        });
        camera->setMoveEffect(false);
        camera->setClickAniType(VKButton::kClickAniSqueeze);
    }
    if (VKBase* random = layout->getSubBase("random"))
    {
        random->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P031* scene = self.get())
                scene->onRandomClick(node, event);
        });
    }
    for (const char* name : {"camera", "random"})
    {
        VKBase* base = layout->getSubBase(name);
        if (!base)
            continue;
        engine::Node* node = base->nodeInstance();
        engine::Vec2 position = base->getSavedPosition();
        // On a screen that is not wide the design origin is added to the saved position: with an
        // origin of (0, 40), a button saved at (100, 50) moves to (100, 90). The frame layer below
        // is shifted the opposite way.
        if (!isWide)
            position += getDesignOrigin();
        node->setPosition(position);
        // Saved before the move to the top layer, so the stored position is the shifted one and
        // not the one from the layout.
        base->saveCurrentProperties();
        VelliUtils::layerChange(node, getTopLayer(), 0);
    }
    if (VKBase* frame = layout->getSubBase("frameLayer"))
    {
        if (!isWide)
            frame->nodeInstance()->setPosition(frame->nodeInstance()->getPosition() - getDesignOrigin());
        frame->saveCurrentProperties();
    }
    for (const char* listName : {"smallList", "normalList"})
    {
        engine::Node* list = layout->getSubNode(listName);
        if (!list)
            continue;
        VKButton* close = dynamic_cast<VKButton*>(list->getChildByName("close"));
        if (!close)
            continue;
        close->saveCurrentProperties();
        close->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P031* scene = self.get())
                scene->onCloseClick(node, event);
        });
        if (std::string(listName) == "normalList")
            m_closeButton = close;
    }
    const std::pair<const char*, int> typeButtons[] = {
        {"btnHat", ItemTypeHat}, {"btnHead", ItemTypeHead}, {"btnCloth", ItemTypeCloth}, {"btnItem", ItemTypeItem}};
    for (const char* layerName : {"rightLayerVelli", "rightLayerNpc"})
    {
        engine::Node* typeButtonLayer = layout->getSubNode(layerName);
        if (!typeButtonLayer)
            continue;
        for (engine::Node* child : typeButtonLayer->getChildren())
        {
            VKBase* base = asBase(child);
            // Each child whose name starts with "btn" gets the handler, but only the four listed
            // names get a type tag here. A tag outside 1 to 4 is dropped by onTypeButtonClick.
            if (!base || !startsWith(child->getName(), "btn"))
                continue;
            base->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
                if (P031* scene = self.get())
                    scene->onTypeButtonClick(node, event);
            });
            for (const auto& [name, tag] : typeButtons)
            {
                if (child->getName() == name)
                    child->setTag(tag);
            }
        }
    }
    // With visible false all four highlights end up hidden, whichever type is passed.
    setFrameBtnVisible(ItemTypeCloth, false);
}

void P031::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("Velli:cloth");
}

void P031::onSnapshotBefore()
{
    PBase::onSnapshotBefore();
    // The camera and random buttons were moved into the top layer by initBoard, so hiding that
    // layer keeps them out of the picture as well. The casts give the list one element type.
    for (engine::Node* node : {layoutNode("frameLayer"), layoutNode("npcSelect"),
                               static_cast<engine::Node*>(getTopLayer()), static_cast<engine::Node*>(getBackButton())})
    {
        if (node)
            node->setVisible(false);
    }
}

void P031::onSnapshotClosed()
{
    PBase::onSnapshotClosed();
    // All four nodes are shown again without regard to their state before the picture, so this
    // list has to match the one in onSnapshotBefore.
    for (engine::Node* node : {layoutNode("frameLayer"), layoutNode("npcSelect"),
                               static_cast<engine::Node*>(getTopLayer()), static_cast<engine::Node*>(getBackButton())})
    {
        if (node)
            node->setVisible(true);
    }
}

void P031::loadModel(ModelName name)
{
    // m_holder still points to the previous character's node here, so the old model is removed
    // before the new holder is looked up.
    if (engine::Node* holder = m_holder.get())
        holder->removeAllChildren();
    // Cleared before the new model is made, because a failed create returns early. The scene then
    // has no wearer: getSelectedItemNo gives -1 and the steps that need a model are skipped.
    m_friend = nullptr;
    m_velli = nullptr;
    m_wearer = nullptr;
    m_wearerSkeleton = nullptr;
    m_holder = nullptr;
    // Stored even if the model cannot be made, so the layers, the head buttons and later lookups
    // agree on the chosen character.
    m_character = name;

    engine::Node* npcLayer = layoutNode("rightLayerNpc");
    engine::Node* velliLayer = layoutNode("rightLayerVelli");
    engine::Node* holder = layoutNode(lowerName(name));
    if (npcLayer)
        npcLayer->setVisible(name != ModelNameVelli);
    if (velliLayer)
        velliLayer->setVisible(name == ModelNameVelli);
    if (!holder)
        logLine("P031::loadModel", "no holder for " + lowerName(name));
    m_holder = holder;

    VKSkeletonAnimation* skeleton = nullptr;
    if (name == ModelNameVelli)
    {
        Velli* velli = Velli::create(GameNumberCostume);
        if (!velli)
            return;
        velli->loadClothes();
        if (holder)
            holder->addChild(velli);
        m_velli = velli;
        m_wearer = velli;
        skeleton = velli->velliSkeleton;
    }
    else
    {
        ModelBase* model = ModelBase::create(name, ModelTypeSide, ClothLoadTypeStored);
        if (!model)
            return;
        if (holder)
            holder->addChild(model);
        m_friend = model;
        m_wearer = model;
        skeleton = model;
    }
    // Velli exposes her skeleton as a member, while a friend's model is itself the skeleton. This
    // pointer hides the difference from the happy animation and the drop test; m_wearer is the
    // node that carries the particle.
    m_wearerSkeleton = skeleton;
    if (skeleton)
        skeleton->playAnimation("aniIdle", true);
}

void P031::setHeadButtonsClickAble(bool clickAble)
{
    for (int name = ModelNameBoy; name <= ModelNameVelli; ++name)
    {
        if (VKBase* button = asBase(layoutNode("head_" + lowerName(static_cast<ModelName>(name)))))
            button->setClickAble(clickAble);
    }
}

void P031::setControlsEnabled(bool enabled)
{
    if (VKBase* frame = asBase(layoutNode("frameLayer")))
        frame->setEnabled(enabled, true);
    if (VKLayer* top = getTopLayer())
        top->setEnabled(enabled, true);
}

void P031::playLayoutAnimation(const char* name, const std::function<void()>& afterLastFrame)
{
    VelliUtils::playLayoutAnimationOnce(getSceneLayout(), name, afterLastFrame);
}

void P031::onHeadBtnClick(engine::Node* button, VKTouchEvent*)
{
    if (!button || button->getTag() == m_character)
        return;
    const int tag = button->getTag();
    if (tag < ModelNameBoy || tag > ModelNameVelli)
        return;
    // m_character is still the old character here, since loadModel runs only at the last frame of
    // "ChangeCharacterIn".
    if (VKBase* current = asBase(layoutNode("head_" + lowerName(m_character))))
        current->setIsSelected(false);
    if (VKBase* chosen = asBase(button))
        chosen->setIsSelected(true);
    // Both locks last until onChangeCharacterOutEnd. Without them another tap could start a second
    // swap, or open a board, while the first is still running.
    setHeadButtonsClickAble(false);
    setControlsEnabled(false);

    Common::sound.play("Common:09");
    m_openType = ItemTypeNone;
    // Lets an open board's closing also play "CharacterOut". If no board is open,
    // playCloseFrameAni returns without doing anything.
    m_isMoveCharacter = true;
    playCloseFrameAni();
    engine::WeakPtr<P031> self(this);
    const ModelName name = static_cast<ModelName>(tag);
    // Played last: without the animation its step runs at once and must find the board already closing.
    playLayoutAnimation("ChangeCharacterIn", [self, name]() {
        if (P031* scene = self.get())
            scene->onChangeCharacterInEnd(name);
    });
}

void P031::onChangeCharacterInEnd(ModelName name)
{
    loadModel(name);
    // Comes after loadModel so that it works on the new character's type layer, clearing a
    // highlight left there from an earlier showing.
    setFrameBtnVisible(ItemTypeNone, false);
    Common::sound.play("Common:09", 0.0f, kCharacterSoundDelay, false, nullptr, 1.0f);
    engine::WeakPtr<P031> self(this);
    playLayoutAnimation("ChangeCharacterOut", [self]() {
        if (P031* scene = self.get())
            scene->onChangeCharacterOutEnd();
    });
}

void P031::onChangeCharacterOutEnd()
{
    setHeadButtonsClickAble(true);
    setControlsEnabled(true);
}

void P031::onTypeButtonClick(engine::Node* button, VKTouchEvent*)
{
    if (!button)
        return;
    const int tag = button->getTag();
    if (tag < ItemTypeHat || tag > ItemTypeItem)
        return;
    // Tags that cannot open a board leave before the debounce test, so they never reach the "type"
    // key.
    if (isFriend() && tag == ItemTypeHead)
        return;
    if (!VKUtils::canClick("type", kDebounceMs))
        return;
    const ItemType type = static_cast<ItemType>(tag);
    if (type == m_openType)
    {
        m_isMoveCharacter = true;
        setFrameBtnVisible(type, false);
        playCloseFrameAni();
        m_openType = ItemTypeNone;
        return;
    }
    if (m_openType != ItemTypeNone)
    {
        // The character slides only when the board opens from closed or closes for good. During a
        // switch it stays where it is, so neither "CharacterOut" nor "CharacterIn" plays.
        m_isMoveCharacter = false;
        engine::WeakPtr<P031> self(this);
        // The old board starts closing, 0.3 s later the new pieces are loaded and the board opens,
        // and the sequence ends at about 0.6 s. Loading sooner would change the icons while the
        // old board is still in view. The 500 ms debounce is longer than the first wait, so the
        // next type tap normally finds the new type loaded.
        runAction(engine::Sequence::create(
            engine::CallFunc::create([self]() {
                if (P031* scene = self.get())
                    scene->playCloseFrameAni();
            }),
            engine::DelayTime::create(kBoardSwitchSeconds), engine::CallFunc::create([self, type]() {
                if (P031* scene = self.get())
                {
                    scene->loadFrameItems(type);
                    scene->playOpenFrameAni();
                }
            }),
            engine::DelayTime::create(kBoardSwitchSeconds)));
        setFrameBtnVisible(type, true);
        return;
    }
    m_isMoveCharacter = true;
    loadFrameItems(type);
    playOpenFrameAni();
    setFrameBtnVisible(type, true);
}

void P031::setFrameBtnVisible(ItemType type, bool visible)
{
    engine::Node* layer = typeLayer();
    if (!layer)
        return;
    // Clears all highlights first, so at most one is lit and the caller need not know which was on
    // before.
    for (const char* name : kHighlightNames)
    {
        if (engine::Node* highlight = layer->getChildByName(name))
            highlight->setVisible(false);
    }
    if (type == ItemTypeNone)
        return;
    // For example, ItemTypeCloth gives "cloth_back".
    if (engine::Node* highlight = layer->getChildByName(std::string(typeName(type)) + "_back"))
        highlight->setVisible(visible);
}

void P031::playOpenFrameAni()
{
    if (m_isBoardOpen)
        return;
    // Set as the animation starts, not when it ends, so pieces accept touches while the board is
    // still sliding in.
    m_isBoardOpen = true;
    // Both board sounds are stopped first, so quick opening and closing does not layer one over
    // the other.
    Common::sound.stop("Common:menu2in");
    Common::sound.stop("Common:menu2out");
    Common::sound.play("Common:menu2out");
    playLayoutAnimation("VelliBoardIn", nullptr);
    if (m_isMoveCharacter)
        playLayoutAnimation("CharacterIn", nullptr);
}

void P031::playCloseFrameAni()
{
    if (!m_isBoardOpen)
        return;
    // Cleared before the animation, so onItemTouchAble and onItemClick refuse pieces as soon as
    // the board begins to leave.
    m_isBoardOpen = false;
    Common::sound.stop("Common:menu2in");
    Common::sound.stop("Common:menu2out");
    Common::sound.play("Common:menu2in");
    if (m_isMoveCharacter)
        playLayoutAnimation("CharacterOut", nullptr);
    playLayoutAnimation("VelliBoardOut", nullptr);
}

void P031::onCloseClick(engine::Node*, VKTouchEvent*)
{
    Common::sound.play("Common:button");
    setFrameBtnVisible(m_openType, false);
    m_openType = ItemTypeNone;
    m_isMoveCharacter = true;
    playCloseFrameAni();
}

void P031::loadFrameItems(ItemType type)
{
    if (type < ItemTypeHat || type > ItemTypeItem)
        return;
    // Must be set before the showCorrect call at the end, because getSelectedItemNo answers for
    // the open type.
    m_openType = type;
    const std::string name = typeName(type);
    // A friend's hats and clothes, three each, use the small list. Friends' items and all of
    // Velli's types have nine pieces and use the normal list.
    const bool isSmall = isFriend() && type != ItemTypeItem;
    // The folder ends with the start of the file name, and the number is appended for each piece.
    // Hat 2 is "game/p031_costume/hat/icon/hat02.png" for Velli and
    // "game/p031_costume/npc/boy/icon/hat02.png" for the boy.
    std::string folder;
    int count = kVelliPieces;
    if (!isFriend())
        folder = "game/p031_costume/" + name + "/icon/" + name;
    else if (type == ItemTypeItem)
    {
        folder = "game/p031_costume/item/icon/item";
        count = kFriendItemPieces;
    }
    else
    {
        folder = "game/p031_costume/npc/" + lowerName(m_character) + "/icon/" + name;
        count = kFriendSmallPieces;
    }
    engine::Node* list = layoutNode(isSmall ? "smallList" : "normalList");
    if (engine::Node* other = layoutNode(isSmall ? "normalList" : "smallList"))
        other->setVisible(false);
    // Stored even when null, so showCorrect does not go on marking pieces in the list of the
    // previous board.
    m_shownList = list;
    if (!list)
    {
        logLine("P031::loadFrameItems", std::string("no list for ") + name);
        return;
    }
    list->setVisible(true);

    engine::WeakPtr<P031> self(this);
    for (int n = 1; n <= count; ++n)
    {
        auto* piece = dynamic_cast<VKSprite*>(list->getChildByName(numbered("item", n)));
        // The first missing or unsuitable node ends the fill, so pieces must be numbered without
        // gaps from "item01".
        if (!piece)
            break;
        piece->setVisible(true);
        // The tag is the piece number that dressing and the tick lookups use.
        piece->setTag(n);
        char icon[256];
        std::snprintf(icon, sizeof(icon), "%s%02d.png", folder.c_str(), n);
        piece->loadSpriteTexture(icon, false, true);
        piece->setMoveAble(true);
        piece->setMoveEffect(false);
        piece->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P031* scene = self.get())
                scene->onItemClick(node, event);
        });
        piece->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
            P031* scene = self.get();
            return scene && scene->onItemTouchAble(node, event);
        });
        piece->setOnWillMoveTo([self](engine::Node* node, VKTouchEvent* event) {
            P031* scene = self.get();
            return scene && scene->onItemWillMoveTo(node, event);
        });
        piece->setOnTouchEnded([self](engine::Node* node, VKTouchEvent* event) {
            if (P031* scene = self.get())
                scene->onItemMoveEnded(node, event);
        });
    }
    showCorrect(getSelectedItemNo());
}

int P031::getSelectedItemNo() const
{
    if (m_openType == ItemTypeNone)
        return -1;
    // Velli is asked by type name and a friend through one getter for each type. A friend has no
    // head pieces, so that type falls to the default.
    if (Velli* velli = m_velli.get())
        return velli->getItemSelect(typeName(m_openType));
    ModelBase* model = m_friend.get();
    if (!model)
        return -1;
    switch (m_openType)
    {
    case ItemTypeCloth:
        return model->getCurrentClothNo();
    case ItemTypeHat:
        return model->getCurrentHatNo();
    case ItemTypeItem:
        return model->getCurrentItemNo();
    default:
        return -1;
    }
}

void P031::showCorrect(int n)
{
    engine::Node* list = m_shownList.get();
    if (!list)
        return;
    // During a random pick m_openType runs through the types while m_randomSavedType keeps the one
    // on the board. With the cloth board open, the hat and item picks stop here and only the cloth
    // pick moves the tick. With no board open the test lets all through, and the next
    // loadFrameItems sets the ticks anew.
    if (m_randomSavedType != ItemTypeNone && m_randomSavedType != m_openType)
        return;
    const std::string shown = numbered("correct", n);
    for (engine::Node* child : list->getChildren())
    {
        if (startsWith(child->getName(), "correct"))
            child->setVisible(child->getName() == shown);
    }
}

bool P031::onItemTouchAble(engine::Node*, VKTouchEvent*)
{
    return m_isBoardOpen;
}

void P031::loadSelectedItems(engine::Node* piece)
{
    if (!piece || m_openType == ItemTypeNone)
        return;
    int n = piece->getTag();
    // Read before the model changes, since afterwards the chosen piece could no longer be told
    // apart from one already worn.
    const bool wasWorn = n == getSelectedItemNo();
    if (!wasWorn)
    {
        // The debounce keeps a random pick, which comes here several times in a row, from starting
        // a burst for each piece. The count below is outside it, so each new piece is counted.
        if (VKUtils::canClick("changeItem", kDebounceMs))
            VelliUtils::playParticle(m_wearer.get(), kChangeParticle, kChangeParticleOffset);
        ++m_dressCounts[m_character];
        playChangeHappySound();
    }
    // Velli takes the node itself, a friend just the number. This is why onRandomClick has to
    // build a sprite for its picks.
    if (Velli* velli = m_velli.get())
        velli->onWearMultiple(piece, typeName(m_openType));
    else if (ModelBase* model = m_friend.get())
    {
        if (m_openType == ItemTypeCloth)
            model->changeCloth(n);
        else if (m_openType == ItemTypeHat)
            model->changeHat(n);
        else if (m_openType == ItemTypeItem)
            model->changeItem(n);
    }
    // Choosing a worn head or item again counts as taking it off: with item 4 worn, choosing 4
    // sets n to -1 and clears the tick. A hat or cloth chosen again keeps its tick.
    if (wasWorn && (m_openType == ItemTypeHead || m_openType == ItemTypeItem))
        n = -1;
    showCorrect(n);
}

void P031::playChangeHappySound()
{
    if (VKUtils::canClick("playHappySound", kDebounceMs) && isFriend())
    {
        std::string upper = lowerName(m_character);
        // Turns the first letter into a capital, so "wolf" gives "Wolf:happy". The arithmetic
        // needs a lowercase first letter, which each entry of kLowerNames has.
        if (!upper.empty())
            upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        const std::string key = upper + ":happy";
        if (!Common::sound.isPlaying(key))
            Common::sound.play(key);
        Common::sound.stop("Velli:cloth");
        if (VKSkeletonAnimation* skeleton = m_wearerSkeleton.get())
        {
            skeleton->playAnimation("aniHappy", false);
            // Queued behind the single happy animation, so the friend returns to idling instead of
            // stopping on its last frame.
            skeleton->addAnimation("aniIdle", true);
        }
    }
    if (VKUtils::canClick("changeItemsound", kDebounceMs))
        Common::sound.play("Effect:changeItem");
}

void P031::dismissDragCopy(engine::Node* copy, float fadeSeconds)
{
    // Null is allowed, because onItemClick passes on its lookup result without a test.
    if (!copy)
        return;
    copy->setTag(engine::Node::kInvalidTag);
    copy->runAction(engine::Sequence::create(engine::FadeOut::create(fadeSeconds), engine::Hide::create(),
                                             engine::RemoveSelf::create()));
}

void P031::onItemClick(engine::Node* piece, VKTouchEvent*)
{
    if (!m_isBoardOpen || !VKUtils::canClick("item", kDebounceMs))
        return;
    loadSelectedItems(piece);
    // A touch that ended as a tap may still have left a drag copy, which would otherwise stay on
    // the scene.
    dismissDragCopy(getChildByTag(kDragCopyTag), kCopyQuickFadeSeconds);
}

bool P031::onItemWillMoveTo(engine::Node* piece, VKTouchEvent* event)
{
    auto* sprite = dynamic_cast<VKSprite*>(piece);
    if (!sprite || !event)
        return false;
    engine::Node* copyNode = getChildByTag(kDragCopyTag);
    // This test matters only for starting a drag. Once a copy exists, the code below follows the
    // finger even when the test no longer holds.
    if (event->isDragOut(kDragRatio, kDragAcross, kDragDistance))
    {
        // Marks the touch as a drag, so that its release is not also taken for a tap on the piece.
        event->setIsClick(false);
        engine::Node* tick = piece->getParent() ? piece->getParent()->getChildByName(numbered("correct",
                                                                                              piece->getTag()))
                                                : nullptr;
        // A visible tick means the piece is worn, so no copy is made for it.
        if (tick && tick->isVisible())
            return false;
        if (!copyNode)
        {
            VKSprite* copy = VKSprite::create(sprite->getSpriteFileName().c_str());
            if (!copy)
            {
                logLine("P031::onItemWillMoveTo", "no copy of " + sprite->getSpriteFileName());
                return false;
            }
            copy->setMoveAble(true);
            copy->setClickAble(false);
            copy->setVisible(false);
            copy->setMoveEffect(false);
            // The piece sits in a board list and the copy in the scene, so the position is
            // converted through world space. It is saved at once because onItemMoveEnded sends a
            // missed copy back there.
            copy->setPosition(convertToNodeSpace(VelliUtils::getPositionWorld(piece)));
            copy->saveCurrentPosition();
            copy->setScaleX(piece->getScaleX());
            copy->setScaleY(piece->getScaleY());
            addChild(copy, kDragCopyZOrder, kDragCopyTag);
            copyNode = copy;
        }
    }
    if (!copyNode)
        return false;
    // The copy starts hidden, so this branch runs on its first move only and the growth to 1.3 is
    // not restarted with each move.
    if (!copyNode->isVisible())
    {
        copyNode->setVisible(true);
        copyNode->runAction(engine::ScaleTo::create(kCopyGrowSeconds, kCopyGrowScale));
    }
    if (event->touch)
        copyNode->setPosition(convertToNodeSpace(event->touch->getLocation()));
    return false;
}

void P031::onItemMoveEnded(engine::Node* piece, VKTouchEvent*)
{
    if (piece)
    {
        piece->setColor(engine::Color3B(255, 255, 255));
        piece->setOpacity(255);
    }
    // Without a copy the touch was no drag, and there is nothing to drop.
    engine::Node* copyNode = getChildByTag(kDragCopyTag);
    VKBase* copy = asBase(copyNode);
    if (!copy)
        return;
    bool isWorn = false;
    if (piece && piece->getParent())
    {
        engine::Node* tick = piece->getParent()->getChildByName(numbered("correct", piece->getTag()));
        isWorn = tick && tick->isVisible();
    }
    VKSkeletonAnimation* skeleton = m_wearerSkeleton.get();
    // Compares world rectangles, because the copy and the skeleton have different parents. Any
    // overlap counts, so the finger itself need not be over the character.
    if (skeleton && !isWorn && copy->getContentRectInWorld().intersectsRect(skeleton->getContentRectInWorld()))
    {
        loadSelectedItems(piece);
        dismissDragCopy(copyNode, kCopyDressFadeSeconds);
        return;
    }
    // The copy is forgotten now, so a drag during its way back starts a copy of its own.
    copyNode->setTag(engine::Node::kInvalidTag);
    // A quick release can come during the 0.2 s of growth, and that action would then work against
    // the scaling back to 1.
    copyNode->stopAllActions();
    engine::WeakPtr<engine::Node> weakCopy(copyNode);
    // The copy moves and shrinks together for 0.2 s, then fades. The weak pointer covers a copy
    // that is gone by the time the last step runs.
    copyNode->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kCopyReturnSeconds, copy->getSavedPosition()),
                              engine::ScaleTo::create(kCopyReturnSeconds, 1.0f)),
        engine::CallFunc::create([weakCopy]() { P031::dismissDragCopy(weakCopy.get(), kCopyQuickFadeSeconds); })));
}

void P031::onCameraClick(engine::Node*, VKTouchEvent*)
{
    if (!VKUtils::canClick("camera", kCameraDebounceMs))
        return;
    showSnapshot(nullptr);
}

void P031::onRandomClick(engine::Node*, VKTouchEvent*)
{
    if (!VKUtils::canClick("random", kDebounceMs))
        return;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // A missing key reads as true, so the first random pick sends the event and the stored false
    // keeps later visits from sending it again.
    if (store.getBoolForKey(kFirstRandomKey, true))
    {
        VKUtils::umengEvent0("costume_random");
        store.setBoolForKey(kFirstRandomKey, false);
    }
    // loadSelectedItems works on m_openType, so the loop below borrows that field and this copy
    // restores it. It also tells showCorrect which type is on the board.
    m_randomSavedType = m_openType;
    for (int t = ItemTypeHat; t <= ItemTypeItem; ++t)
    {
        const ItemType type = static_cast<ItemType>(t);
        if (isFriend() && type == ItemTypeHead)
            continue;
        int count = kVelliPieces;
        if (isFriend())
            count = type == ItemTypeItem ? kFriendItemPieces : kFriendSmallPieces;
        // The draw may hit the piece already worn. It then follows the same path as a repeated
        // tap, so a head or item loses its tick.
        const int n = engine::Random::randomInt(1, count);
        VKSprite* draw = VKSprite::create(kNoneSprite);
        if (!draw)
        {
            logLine("P031::onRandomClick", std::string("not loaded: ") + kNoneSprite);
            continue;
        }
        // The sprite is not added to the scene. It only carries the piece number in its tag to
        // loadSelectedItems.
        draw->setVisible(false);
        draw->setTag(n);
        m_openType = type;
        loadSelectedItems(draw);
    }
    m_openType = m_randomSavedType;
    // Reset last, because a saved type left behind would make showCorrect ignore boards of other
    // types.
    m_randomSavedType = ItemTypeNone;
}
