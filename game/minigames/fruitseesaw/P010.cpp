/*
 * Runs a two-sided fruit minigame as a chain in which each stage starts the next when an
 * animation, voice or timer ends. init builds the scene; after the intro a mode button leads
 * through walkToSeesaws to onGameStartFinished, where items start to appear. For a tutorial tip
 * the layout tree is frozen and a veil with holes is drawn into m_overlay. The end of the last
 * voice requests the countdown, and updateTimeLbl then runs the clock down to gameFinish. Deferred
 * callbacks hold weak pointers, since the scene may be gone when they fire.
 */
#include "game/minigames/fruitseesaw/P010.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/MessageTemplate.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/audio/AudioEngine.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/events/EventCustom.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Director.h"

#include <cstdio>
#include <vector>

namespace
{

constexpr unsigned int kGlZero = 0;
// With zero as the source factor this blend computes destination * (1 - source), so a sprite drawn
// with it erases instead of painting.
constexpr unsigned int kGlOneMinusSrcColor = 0x0301;
constexpr float kMaskStartScale = 17.0f;
constexpr float kMaskEndScale = 1.5f;
constexpr float kMaskShrinkSeconds = 0.5f;
constexpr float kMaskVeilAlpha = 0.6f;
constexpr float kLightVeilAlpha = 0.8f;
constexpr float kChangeJumpSeconds = 0.5f;
constexpr float kChangeJumpHeight = 100.0f;
constexpr float kWalkSeconds = 1.0f;
constexpr float kWalkStartX = 1000.0f;
constexpr float kPlayerSeatScale = 0.5f;
constexpr float kOpponentSeatScale = 0.42f;
constexpr float kDemoPressDelay = 1.1f;
constexpr float kDemoReleaseDelay = 1.3f;
constexpr float kSignShowDelay = 1.5f;
constexpr float kSignShowSeconds = 1.0f;
constexpr float kLightGrowDelay = 1.0f;
constexpr float kLightGrowSeconds = 0.5f;
constexpr float kOverlayFadeSeconds = 0.5f;
constexpr float kFinishDelay = 4.0f;
// In milliseconds, unlike the second-based constants around it. It equals kChangeJumpSeconds, so
// the debounce spans the jump of a side change.
constexpr int kUiDebounceMs = 500;
constexpr int kRedSeconds = 10;
constexpr float kTimePulseScale = 1.2f;
constexpr float kTimePulseSeconds = 1.0f;
const engine::Vec2 kFingerOffset(45.0f, -53.0f);
const engine::Color3B kTimeRed(255, 70, 70);

const char* const kMaskFile = "game/p010_catchfruit/mask.png";
const char* const kLightFile = "game/p010_catchfruit/ui/light.png";
const char* const kFingerSkeleton = "game/skeleton/finger/finger";
const char* const kWinFlash = "particles/winflash.plist";
const char* const kLastVoice = "P010:vo_05";
// The schedule and unschedule calls must use the same key, which is why the keys that are needed
// twice have a name.
const char* const kVisitNodeKey = "visitNode";
const char* const kVisitLightKey = "visitLightNode";
const char* const kTimeKey = "updateTimeLbl";
const char* const kSeesawKey = "updateSeesaw";

engine::Node* createP010(void* data)
{
    return P010::createSceneNode(data);
}

// Constructed during static initialisation, so nothing here refers to it again. It hands over the
// two entry points: one makes the scene, the other preloads its layout.
const PLoader g_p010Loader(GameNumberFruitSeesaw, createP010, P010::asyncLoadSceneResource);

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

engine::Node* firstChild(engine::Node* node)
{
    // A null node and a node without children both give null, so callers need one check for both.
    return node && !node->getChildren().empty() ? node->getChildren().front() : nullptr;
}

// Pausing a node doesn't reach its children, hence the recursion. The node must not be null;
// pauseGame checks that before calling.
void pauseTree(engine::Node* node)
{
    node->pause();
    for (engine::Node* child : node->getChildren())
        pauseTree(child);
}

// Resumes every node below, including one that was already paused for another reason before
// pauseTree ran.
void resumeTree(engine::Node* node)
{
    node->resume();
    for (engine::Node* child : node->getChildren())
        resumeTree(child);
}

std::string numberText(int value)
{
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

} // namespace

P010::P010()
{
    // The listener can outlive a call into this object, so it holds a weak pointer and does
    // nothing once the scene is gone.
    engine::WeakPtr<P010> self(this);
    m_scoreListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        FruitSprite::kScoreEvent, [self](engine::EventCustom* event) {
            if (P010* scene = self.get())
                scene->onScoreEvent(FruitSprite::pointerToPayload(event ? event->getUserData() : nullptr));
        });
    // Kept until the destructor, whatever removes it from the dispatcher first.
    if (m_scoreListener)
        m_scoreListener->retain();
}

P010::~P010()
{
    // Removal comes before the release that balances the constructor's retain, so the pointer is
    // still valid when the dispatcher receives it.
    if (m_scoreListener)
    {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_scoreListener);
        m_scoreListener->release();
    }
}

engine::Node* P010::createSceneNode(void* data)
{
    auto* scene = new P010();
    // Stored before init, so anything that init calls can already read the user data.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P010::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

bool P010::init()
{
    if (!PBase::init())
        return false;
    // The layout comes first because later steps such as initNpc and initUIBoard find their nodes
    // through layoutNode. Those steps skip a node that is absent, so init still answers true and
    // the scene merely lacks that part.
    initSceneJson(kLayoutFile);
    initNpc();
    initUIBoard();
    initControlUI();
    initSeesaw();
    initFruit();
    initMask();
    return true;
}

// Answers null when the layout or the node is absent and logs the name, so each caller has to
// check the result.
engine::Node* P010::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* node = layout ? layout->getSubNode(name) : nullptr;
    if (!node)
        logLine("P010::layoutNode", "missing node " + name);
    return node;
}

VKSprite* P010::layoutSprite(const std::string& name) const
{
    // Null also when the node exists but is of another type; that case isn't logged.
    return dynamic_cast<VKSprite*>(layoutNode(name));
}

// Plays a layout timeline and runs afterLastFrame at its end. The stages of the game are linked
// through this callback, so it must also run when the timeline can't be played, or the scene would
// stop at that stage.
void P010::playLayoutAnimation(const char* name, const std::function<void()>& afterLastFrame)
{
    VKLayerJson* layout = getSceneLayout();
    VKActionTimeline* played = nullptr;
    if (layout)
    {
        played = layout->playAnimation(name, false, false, nullptr, [afterLastFrame](VKActionTimeline* timeline) {
            if (afterLastFrame)
                timeline->setLastFrameCallFunc(afterLastFrame);
        });
    }
    if (played || !afterLastFrame)
        return;
    // The game flows on without the animation.
    logLine("P010::playLayoutAnimation", std::string("animation not played: ") + name);
    // Deferred to a later update so the callback doesn't run inside the caller, just as with a
    // real animation. The animation name is part of the key, which keeps two different fallbacks
    // apart.
    scheduleOnce([afterLastFrame](float) { afterLastFrame(); }, 0.0f, std::string("animation:") + name);
}

// Runs step after a delay if the scene still exists at that time. Steps passed in may therefore
// use their own weak pointer without a null check. Without a layout the step is dropped.
void P010::runOnLayout(float seconds, const std::function<void()>& step)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    engine::WeakPtr<P010> self(this);
    layout->runActionDelay(seconds, [self, step]() {
        if (self.get())
            step();
    });
}

void P010::initSceneJson(const char* file)
{
    PBase::initSceneJson(file);
    if (engine::Node* timeBoard = layoutNode("TimeBoard"))
    {
        // The shift has to come before the offset is computed below, so that the followed position
        // includes it.
        if (Common::isWideScreenDevice())
            timeBoard->setPositionX(timeBoard->getPositionX() + getDesignOrigin().x);
        VKBase* board = asBase(timeBoard);
        VKLayer* top = getTopLayer();
        if (board && top)
        {
            // The distance from the top layer to the board, measured in the space of the board's
            // parent. The top layer's world position is converted first because the two nodes may
            // have different parents.
            const engine::Vec2 offset = timeBoard->getPosition()
                - timeBoard->getParent()->convertToNodeSpace(VelliUtils::getPositionWorld(top));
            board->followNode(top, offset, false, false);
        }
    }
    m_timeLabel = dynamic_cast<engine::Label*>(layoutNode("Time"));
    if (m_timeLabel)
        m_timeLabel->setString(numberText(static_cast<int>(kGameSeconds)));
    // Set whether or not the label was found: updateTimeLbl counts this value and treats the label
    // as mere display.
    m_timeLeft = kGameSeconds;
}

void P010::initNpc()
{
    const struct
    {
        const char* marker;
        ModelName name;
        // Points at the member to fill. The members are weak, so the marker that takes the model
        // as a child is what keeps it alive.
        engine::WeakPtr<ModelBase>* member;
    } spectators[] = {{"backnpc1", ModelNameVampire, &m_spectator1}, {"backnpc2", ModelNameAlien, &m_spectator2}};
    for (const auto& spectator : spectators)
    {
        engine::Node* marker = layoutNode(spectator.marker);
        ModelBase* model = ModelBase::create(spectator.name, ModelTypeSide, ClothLoadTypeStored);
        if (!marker || !model)
            continue;
        marker->addChild(model);
        model->playAnimation("aniIdle", true);
        *spectator.member = model;
    }

    if (Velli* velli = Velli::create(GameNumberFruitSeesaw))
    {
        velli->loadClothes();
        velli->setName("velli");
        if (velli->velliSkeleton)
            velli->velliSkeleton->playAnimation("aniIdle", true);
        // Velli starts at introNpc2 and the opponent at introNpc1. Later steps find them again
        // with firstChild, so the character has to stay the first child of its place.
        if (engine::Node* place = layoutNode("introNpc2"))
            place->addChild(velli);
        m_velli = velli;
    }

    std::vector<ModelName> opponents = {ModelNameBoy, ModelNameDragon, ModelNamePrimitive, ModelNameWolf,
        ModelNameZombie};
    // Shuffling and taking the front picks one of the five at random; the list is never empty, so
    // front() is valid.
    VelliUtils::randomShuffleVector(opponents);
    if (ModelBase* opponent = ModelBase::create(opponents.front(), ModelTypeSide, ClothLoadTypeStored))
    {
        opponent->setName("npc");
        opponent->playAnimation("aniIdle", true);
        if (engine::Node* place = layoutNode("introNpc1"))
            place->addChild(opponent);
        m_opponent = opponent;
    }
}

void P010::initUIBoard()
{
    const struct
    {
        const char* label;
        const char* key;
    } texts[] = {{"txt1player", "p010:1player"}, {"txt2player", "p010:2player"}};
    for (const auto& text : texts)
    {
        auto* label = dynamic_cast<engine::Label*>(layoutNode(text.label));
        const MessageTemplate* row = MessageTemplate::Tem(text.key);
        // Without a text row the label keeps the text it has from the layout.
        if (label && row)
            label->setString(row->Text);
    }
    engine::WeakPtr<P010> self(this);
    for (const char* name : {"onePlayBtn", "twoPlayBtn", "change"})
    {
        if (VKBase* button = asBase(layoutNode(name)))
        {
            button->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
                if (P010* scene = self.get())
                    scene->onUIBtnClick(node, event);
            });
        }
    }
    // A tap during "IntroIn" would let two timelines drive the board.
    setModeButtonsEnabled(false);

    // The longest path built here, the one for a branch picture, has 38 characters, so it fits
    // with room to spare.
    char file[80];
    for (const char* name : {"fruit1", "fruit2"})
    {
        // Each picture is drawn by its own random number, so both may show the same fruit.
        std::snprintf(file, sizeof(file), "game/p010_catchfruit/fruit/fruit%d.png", engine::Random::randomInt(1, 6));
        if (VKSprite* picture = layoutSprite(name))
            picture->loadSpriteTexture(file, false, true);
    }
    for (const char* name : {"branch1", "branch2"})
    {
        std::snprintf(file, sizeof(file), "game/p010_catchfruit/fruit/branch%d.png", engine::Random::randomInt(1, 3));
        if (VKSprite* picture = layoutSprite(name))
            picture->loadSpriteTexture(file, false, true);
    }
}

// Switches the two mode buttons and the side change together. They are off from initUIBoard until
// "IntroIn" ends and off again once a mode is chosen, so the sides can't be swapped while the
// characters leave the intro.
void P010::setModeButtonsEnabled(bool enabled)
{
    for (const char* name : {"onePlayBtn", "twoPlayBtn", "change"})
    {
        if (VKBase* button = asBase(layoutNode(name)))
            button->setEnabled(enabled, true);
    }
}

void P010::initMask()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // Cuts holes in the veil. Over a veil alpha of 0.6, a sprite alpha of 1 leaves 0, an alpha of
    // 0.5 leaves 0.3, and a transparent pixel leaves the full 0.6.
    const engine::BlendFunc cut{kGlZero, kGlOneMinusSrcColor};
    VKSprite** masks[] = {&m_mask1, &m_mask2};
    for (VKSprite** mask : masks)
    {
        *mask = VKSprite::create(kMaskFile);
        if (!*mask)
            continue;
        (*mask)->setBlendFunc(cut);
        // Drawn into the overlay only; shown for the length of each pass.
        (*mask)->setVisible(false);
        layout->addChild(*mask, kOverlayZOrder);
    }
    VKSprite** lights[] = {&m_light1, &m_light2};
    for (VKSprite** light : lights)
    {
        *light = VKSprite::create(kLightFile);
        if (!*light)
            continue;
        (*light)->setBlendFunc(cut);
        (*light)->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        (*light)->setPosition(engine::Vec2::ZERO);
        (*light)->setVisible(false);
        layout->addChild(*light, kOverlayZOrder);
    }
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    m_overlay = engine::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    // The overlay is optional: the functions that draw or show it check for null, so the game goes
    // on without a veil.
    if (!m_overlay)
    {
        logLine("P010::initMask", "no overlay");
        return;
    }
    const engine::Vec2 origin = director->getVisibleOrigin();
    m_overlay->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 centre = origin + engine::Vec2(visible.width * 0.5f, visible.height * 0.5f);
    // The centre is known in world coordinates, but the overlay becomes a child of the layout and
    // needs a position in that space.
    m_overlay->setPosition(layout->convertToNodeSpace(centre));
    if (engine::Sprite* sprite = m_overlay->getSprite())
        sprite->setOpacityModifyRGB(true);
    // Lets an opacity set on the render texture reach the sprite that shows it; the fade in
    // showLight depends on this.
    m_overlay->setCascadeOpacityEnabled(true);
    m_overlay->setVisible(false);
    layout->addChild(m_overlay, kOverlayZOrder);
}

void P010::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("P010:vo_01");
    engine::WeakPtr<P010> self(this);
    // "IntroIn" is started from the end of "GameIn", so the two timelines don't run at once, and
    // the buttons become usable after both.
    playLayoutAnimation("GameIn", [self]() {
        if (P010* scene = self.get())
        {
            scene->playLayoutAnimation("IntroIn", [self]() {
                if (P010* inner = self.get())
                    inner->setModeButtonsEnabled(true);
            });
        }
    });
}

// Handles all three intro buttons, told apart by node name. They share one debounce key, so a
// quick tap on a second button is held back like a second tap on the same one.
void P010::onUIBtnClick(engine::Node* button, VKTouchEvent*)
{
    if (!button || !VKUtils::canClick("uibtn", kUiDebounceMs))
        return;
    Common::sound.play("Common:button1");
    const std::string& name = button->getName();
    if (name == "onePlayBtn" || name == "twoPlayBtn")
    {
        setModeButtonsEnabled(false);
        if (name == "twoPlayBtn")
        {
            VKUtils::umengEvent1("p010player", "2 player");
        }
        else
        {
            VKUtils::umengEvent1("p010player", "1 player");
            const int computer = computerSide();
            // Hides the arrows of the computer's side. startTutorialPause later reads this
            // visibility to choose an arrow the player can press.
            for (int direction = 1; direction <= 2; ++direction)
            {
                if (VKSprite* arrow = getArrow(computer, direction))
                    arrow->setVisible(false);
            }
            m_onePlayer = true;
        }
        engine::WeakPtr<P010> self(this);
        // The walk starts when the board has left. The buttons were disabled above, so no second
        // choice can start this timeline again.
        playLayoutAnimation("IntroOut", [self]() {
            if (P010* scene = self.get())
                scene->walkToSeesaws();
        });
        return;
    }
    if (name != "change")
        return;
    engine::Node* place1 = layoutNode("introNpc1");
    engine::Node* place2 = layoutNode("introNpc2");
    if (!place1 || !place2)
        return;
    // Both characters are looked up before either moves. After the first move place2 holds two
    // children, and firstChild could then answer the wrong one.
    engine::Node* character1 = firstChild(place1);
    engine::Node* character2 = firstChild(place2);
    const float scale1X = place1->getScaleX();
    const float scale1Y = place1->getScaleY();
    const float scale2X = place2->getScaleX();
    const float scale2Y = place2->getScaleY();
    // The new mirrors first, so the move keeps the characters where they stand.
    place1->setScale(-scale2X, scale2Y);
    place2->setScale(-scale1X, scale1Y);
    // The parent may hold the last reference to a character, so the guards keep both alive while
    // they are between parents.
    engine::RefGuard keep1(character1);
    engine::RefGuard keep2(character2);
    const struct
    {
        engine::Node* character;
        engine::Node* place;
    } moves[] = {{character1, place2}, {character2, place1}};
    for (const auto& move : moves)
    {
        if (!move.character)
            continue;
        VelliUtils::layerChange(move.character, move.place, move.character->getLocalZOrder());
        // The target is the origin of the new place, so the character lands exactly on it with a
        // single hop.
        move.character->runAction(engine::JumpTo::create(kChangeJumpSeconds, engine::Vec2::ZERO, kChangeJumpHeight, 1));
    }
    // Records the swap for walkToSeesaws and for the score comparison in gameFinish.
    m_playerSide = m_playerSide == 1 ? 2 : 1;
}

// Moves both characters from the intro places to the seats and lets them walk in while "GameStart"
// plays. The end of that timeline, not of the walk, starts the game.
void P010::walkToSeesaws()
{
    engine::Node* seat1 = layoutNode("npc1");
    engine::Node* seat2 = layoutNode("npc2");
    if (seat1 && seat2)
    {
        if (m_playerSide == 1)
        {
            // Seat 1 gets a negative x scale in both branches, so its character is mirrored
            // against the one on seat 2.
            seat1->setScale(-kOpponentSeatScale, kOpponentSeatScale);
            seat2->setScale(kPlayerSeatScale, kPlayerSeatScale);
        }
        else
        {
            seat1->setScale(-kPlayerSeatScale, kPlayerSeatScale);
            seat2->setScale(kOpponentSeatScale, kOpponentSeatScale);
        }
    }
    const struct
    {
        const char* from;
        engine::Node* to;
    } moves[] = {{"introNpc1", seat1}, {"introNpc2", seat2}};
    for (const auto& move : moves)
    {
        engine::Node* character = firstChild(layoutNode(move.from));
        if (!character || !move.to)
            continue;
        engine::RefGuard keep(character);
        VelliUtils::layerChange(character, move.to, character->getLocalZOrder());
        // The offset is in the seat's own space. On seat 1 an x scale of -0.5 turns 1000 into 500
        // units to the left, on seat 2 a scale of 0.5 turns it into 500 to the right, so each
        // walks in from its own side.
        character->setPosition(kWalkStartX, 0.0f);
        VKSkeletonAnimation* skeleton = nullptr;
        // Velli keeps its skeleton in a member, while other characters are tried as skeletons
        // themselves. character isn't null here, so an expired m_velli can't match it. Without a
        // skeleton the character still moves, just without the walk animation.
        if (Velli* velli = m_velli.get(); velli == character)
            skeleton = velli->velliSkeleton;
        else
            skeleton = dynamic_cast<VKSkeletonAnimation*>(character);
        engine::WeakPtr<VKSkeletonAnimation> walker(skeleton);
        if (skeleton)
            skeleton->playAnimation("aniWalk", true);
        character->runAction(engine::Sequence::create(engine::MoveTo::create(kWalkSeconds, engine::Vec2::ZERO),
            engine::CallFunc::create([walker]() {
                if (VKSkeletonAnimation* idle = walker.get())
                    idle->playAnimation("aniIdle", true);
            })));
    }
    engine::WeakPtr<P010> self(this);
    playLayoutAnimation("GameStart", [self]() {
        if (P010* scene = self.get())
            scene->onGameStartFinished();
    });
}

// Opens play: arrows on, tutorial prepared and one createFruit call for each side. The clock isn't
// started here, so time spent on the tutorial doesn't count.
void P010::onGameStartFinished()
{
    setArrowsEnabled(true);
    initLearning();
    createFruit(1);
    createFruit(2);
    engine::WeakPtr<P010> self(this);
    // An interval of 0 means every frame. The update belongs to the scene, not the layout, so
    // pausing the layout tree doesn't stop it.
    schedule([self](float dt) {
        if (P010* scene = self.get())
            scene->updateSeesaw(dt);
    }, 0.0f, kSeesawKey);
}

void P010::setArrowsEnabled(bool enabled)
{
    for (int side = 1; side <= 2; ++side)
    {
        for (int direction = 1; direction <= 2; ++direction)
        {
            if (VKSprite* arrow = getArrow(side, direction))
                arrow->setEnabled(enabled, true);
        }
    }
}

// --- Tutorial.

void P010::pauseGame(engine::Node* node)
{
    Common::sound.pauseAll();
    if (node)
        pauseTree(node);
    m_paused = true;
}

void P010::resumeGame(engine::Node* node)
{
    Common::sound.resumeAll();
    if (node)
        resumeTree(node);
    m_paused = false;
}

// Freezes the game around one item and points at the arrow to press. The order matters: touches
// are dropped first, then the tree is paused, then the one arrow, the tip and the voice are
// brought back to life.
void P010::startTutorialPause(FruitSprite* item)
{
    if (!item || m_gameOver)
        return;
    // Keeps the item alive to the end of this call, whatever the touch cancelling below sets off.
    engine::RefGuard keep(item);
    setArrowsEnabled(true);
    for (int side = 1; side <= 2; ++side)
    {
        for (int direction = 1; direction <= 2; ++direction)
        {
            if (VKSprite* arrow = getArrow(side, direction))
            {
                // An arrow held at this moment would otherwise carry its touch and pressed size
                // into the pause.
                arrow->cancelThisTouch(nullptr);
                arrow->restoreSavedScale(0.0f);
            }
        }
    }
    pauseGame(getSceneLayout());
    m_tutorialStep = item->getKind();

    VKSprite* target = nullptr;
    if (m_tutorialStep == ItemTypeFruit)
    {
        // The arrow of side 1 is preferred, with side 2 as the fallback when it is hidden. With
        // the computer on side 1, a fruit tip therefore points at arrow (2, 2) instead of (1, 1).
        VKSprite* own = getArrow(1, 1);
        target = own && own->isVisible() ? own : getArrow(2, 2);
    }
    else
    {
        VKSprite* middle = getArrow(1, 2);
        target = middle && middle->isVisible() ? middle : getArrow(2, 1);
    }
    if (target)
        engine::Director::getInstance()->getEventDispatcher()->resumeEventListenersForTarget(target, false);
    playMaskTip(item, target);

    // Voices start after pauseGame, which would have paused them too. The voice of the step before
    // is stopped, or the resumeAll in resumeGame would let it continue.
    switch (m_tutorialStep)
    {
    case ItemTypeFruit:
        Common::sound.play("P010:vo_02");
        Common::sound.stop("P010:vo_01");
        break;
    case ItemTypeBranch:
        Common::sound.stop("P010:vo_02");
        Common::sound.play("P010:vo_03");
        break;
    default:
        Common::sound.stop("P010:vo_03");
        Common::sound.play("P010:vo_04");
        break;
    }
}

// Shows the veil with one hole on the item and one on the arrow, plus a tapping finger. The finger
// is made at the first tip and reused afterwards.
void P010::playMaskTip(VKSprite* item, VKSprite* arrow)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    if (m_overlay)
        m_overlay->setVisible(true);
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    const struct
    {
        VKSprite* mask;
        VKSprite* target;
    } pairs[] = {{m_mask1, item}, {m_mask2, arrow}};
    for (const auto& pair : pairs)
    {
        if (!pair.mask || !pair.target)
            continue;
        // The overlay's pixels start at the visible origin.
        pair.mask->stopAllActions();
        // The hole shrinks from 17 times the mask size to 1.5 times in half a second, which draws
        // the eye to the target.
        pair.mask->setScale(kMaskStartScale);
        pair.mask->setPosition(VelliUtils::getPositionWorld(pair.target) - origin);
        pair.mask->runAction(engine::ScaleTo::create(kMaskShrinkSeconds, kMaskEndScale));
    }
    if (!m_finger)
    {
        m_finger = VKSkeletonAnimation::createWithFile(kFingerSkeleton);
        if (m_finger)
            layout->addChild(m_finger, kFingerZOrder);
    }
    if (m_finger && arrow)
    {
        // The offset is added in world space, before the conversion, so the layout's own scale
        // applies to it as well.
        m_finger->setPosition(layout->convertToNodeSpace(VelliUtils::getPositionWorld(arrow) + kFingerOffset));
        m_finger->setVisible(true);
        // At later tips the finger is already part of the layout tree and was paused with it, so
        // it would stand still without this.
        m_finger->resume();
        m_finger->playAnimation("aniClick", true);
    }
    // Drawn once at once, so the overlay doesn't show old content until the first scheduled call.
    // The schedule is on the scene because the layout is paused.
    visitNode(0.0f);
    engine::WeakPtr<P010> self(this);
    schedule([self](float dt) {
        if (P010* scene = self.get())
            scene->visitNode(dt);
    }, 0.0f, kVisitNodeKey);
}

// Ends the redraw before hiding the overlay. Masks and finger are kept for the next tip.
void P010::stopMaskTip()
{
    unschedule(kVisitNodeKey);
    if (m_overlay)
        m_overlay->setVisible(false);
    if (m_finger)
    {
        m_finger->playAnimation("aniIdle", false);
        m_finger->setVisible(false);
    }
}

// Redraws the veil from scratch, since the masks shrink and every pass must start from an uncut
// surface.
void P010::visitNode(float)
{
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!m_overlay || !renderer)
        return;
    m_overlay->beginWithClear(0.0f, 0.0f, 0.0f, kMaskVeilAlpha);
    for (VKSprite* mask : {m_mask1, m_mask2})
    {
        if (!mask)
            continue;
        mask->setVisible(true);
        // The identity transform leaves out the layout, so a mask's position is read directly as
        // overlay pixels. The mask is made visible around this call because visiting a hidden node
        // draws nothing.
        mask->visit(renderer, engine::AffineTransform::IDENTITY, true);
        mask->setVisible(false);
    }
    m_overlay->end();
}

// The same pass as visitNode, with the darker veil and the light beams as the holes.
void P010::visitLightNode(float)
{
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!m_overlay || !renderer)
        return;
    m_overlay->beginWithClear(0.0f, 0.0f, 0.0f, kLightVeilAlpha);
    for (VKSprite* light : {m_light1, m_light2})
    {
        if (!light)
            continue;
        light->setVisible(true);
        light->visit(renderer, engine::AffineTransform::IDENTITY, true);
        light->setVisible(false);
    }
    m_overlay->end();
}

// Undoes startTutorialPause on the same tree, then takes down the veil and finger. m_tutorialStep
// keeps the kind just shown.
void P010::endTutorialPause()
{
    resumeGame(getSceneLayout());
    stopMaskTip();
}

// Presses and releases the opposite side's arrow for the player. Pressed side 1 gives arrow (2,
// 1), otherwise it is (1, 2). The press comes after 1.1 seconds and the release 1.3 later, so at
// 2.4 seconds in all.
void P010::playWormDemonstration(int pressedSide)
{
    const int side = pressedSide == 1 ? 2 : 1;
    const int direction = side == 2 ? 1 : 2;
    engine::WeakPtr<P010> self(this);
    runOnLayout(kDemoPressDelay, [self, side, direction]() {
        // Used without a check because runOnLayout has just confirmed that the scene exists.
        P010* scene = self.get();
        scene->pressArrow(side, direction);
        scene->runOnLayout(kDemoReleaseDelay, [self, side, direction]() {
            P010* inner = self.get();
            Common::sound.stop("P010:vo_04");
            inner->playLastVoice();
            if (VKSprite* arrow = inner->getArrow(side, direction))
                inner->onArrowTouchEnd(arrow, nullptr);
        });
    });
}

// Plays the closing voice, whose end requests the countdown. If it can't be played, the request is
// scheduled instead, so a missing sound doesn't keep the timed game from starting.
void P010::playLastVoice()
{
    const int id = Common::sound.play(kLastVoice);
    if (id == engine::AudioEngine::kInvalidId)
    {
        logLine("P010::playLastVoice", std::string("not played: ") + kLastVoice);
        m_lastVoice = -1;
        m_lastVoicePlaying = false;
        engine::WeakPtr<P010> self(this);
        scheduleOnce([self](float) {
            if (P010* scene = self.get())
                scene->requestCountDown();
        }, 0.0f, "lastVoiceMissing");
        return;
    }
    m_lastVoice = id;
    m_lastVoicePlaying = true;
    engine::WeakPtr<P010> self(this);
    engine::AudioEngine::getInstance().setFinishCallback(id, [self](int finished, const std::string&) {
        P010* scene = self.get();
        // The id is compared so that a callback for an earlier voice is ignored.
        if (scene && finished == scene->m_lastVoice)
            scene->onLastVoiceFinished();
    });
}

void P010::onLastVoiceFinished()
{
    // Clearing the flag first makes a second call for the same voice harmless.
    if (!m_lastVoicePlaying)
        return;
    m_lastVoicePlaying = false;
    m_lastVoice = -1;
    requestCountDown();
}

void P010::requestCountDown()
{
    // Several paths may ask for the countdown; the first one wins, and a finished game gets none.
    if (m_countDownRequested || m_started || m_gameOver)
        return;
    m_countDownRequested = true;
    countDownAction();
}

// Begins the timed part: new items for both sides and the clock. The guard keeps a repeated call
// from adding items or scheduling the clock again.
void P010::onCountDownActionFinish()
{
    if (m_started)
        return;
    startCountDown();
    createFruit(1);
    createFruit(2);
    engine::WeakPtr<P010> self(this);
    schedule([self](float dt) {
        if (P010* scene = self.get())
            scene->updateTimeLbl(dt);
    }, 0.0f, kTimeKey);
}

// --- Timer and finish.

void P010::takeScreenshotOnce()
{
    if (m_screenshotTaken)
        return;
    screenSnapShot();
    m_screenshotTaken = true;
}

// Counts down once per frame but touches label and sound just when the shown second changes, which
// the text comparison detects.
void P010::updateTimeLbl(float dt)
{
    m_timeLeft -= dt;
    const bool isTimeUp = m_timeLeft <= 0.0f;
    if (isTimeUp)
        m_timeLeft = 0.0f;
    // The fraction is cut off, so 10.9 shows as 10 and already turns red. Likewise 0.9 shows 0 and
    // plays the ding, while the game ends up to a second later, at 0.
    const int seconds = static_cast<int>(m_timeLeft);
    const std::string text = numberText(seconds);
    if (m_timeLabel && m_timeLabel->getString() != text)
    {
        m_timeLabel->setString(text);
        if (seconds <= kRedSeconds)
        {
            Common::sound.play("Common:sfx_05");
            if (seconds == 0)
                Common::sound.play("Common:ding");
            m_timeLabel->setColor(kTimeRed);
            m_timeLabel->stopAllActions();
            m_timeLabel->setScale(kTimePulseScale);
            m_timeLabel->runAction(engine::ScaleTo::create(kTimePulseSeconds, 1.0f));
        }
    }
    if (!isTimeUp)
        return;
    // Stops the clock first, so the ending can't be entered twice. The picture is taken before
    // "Finish" starts to change the scene.
    unschedule(kTimeKey);
    takeScreenshotOnce();
    hideBackButton();
    Common::sound.play("P010:sfx_11");
    Common::sound.play("Velli:gameset");
    // From here on startTutorialPause and requestCountDown refuse to run.
    m_gameOver = true;
    engine::WeakPtr<P010> self(this);
    playLayoutAnimation("Finish", [self]() {
        if (P010* scene = self.get())
        {
            scene->setArrowsEnabled(false);
            scene->gameFinish();
        }
    });
}

// Turns the two scores into lights, signs, a logged result and a number of hearts, then leaves
// after a delay that gives the show time to play.
void P010::gameFinish()
{
    const int a = getScore(1);
    const int b = getScore(2);
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    auto placeLight = [this, &origin](VKSprite* light, const char* seat) {
        engine::Node* marker = layoutNode(seat);
        if (!light || !marker)
            return;
        // World position less the visible origin gives overlay pixels, the space in which
        // visitLightNode draws the beam.
        light->setPositionX(VelliUtils::getPositionWorld(marker).x - origin.x);
        if (light->getParent())
            light->getParent()->reorderChild(light, kLightFinishZOrder);
    };
    auto showSign = [this](const char* name) {
        engine::Node* sign = layoutNode(name);
        if (!sign)
            return;
        InteractiveAnimation::show(sign, 0, kSignShowDelay, kSignShowSeconds, 1.0f, nullptr, nullptr);
        // The sign is held weakly across the delay; if it has gone, the sound still plays and the
        // particles are skipped.
        engine::WeakPtr<engine::Node> flashed(sign);
        runOnLayout(kSignShowDelay, [flashed]() {
            Common::sound.play("P010:sfx_13");
            if (engine::Node* node = flashed.get())
                VelliUtils::playParticle(node, kWinFlash, engine::Vec2::ZERO);
        });
    };
    if (a == b)
    {
        placeLight(m_light1, "npc1");
        placeLight(m_light2, "npc2");
        showSign("win1");
        showSign("win2");
    }
    else
    {
        if (m_light2)
        {
            // A single winner needs one beam. The parent's reference goes with this call, so the
            // pointer is cleared too, and the loops in showLight and visitLightNode skip it.
            m_light2->removeFromParent();
            m_light2 = nullptr;
        }
        const int winner = a > b ? 1 : 2;
        placeLight(m_light1, winner == 1 ? "npc1" : "npc2");
        showSign(winner == 1 ? "win1" : "win2");
    }
    showLight();

    // Three hearts for a two-player game or a win against the computer, two for a loss or draw.
    // With 12 against 9 the logged value is "win_12"; it carries the player's score in each case.
    int hearts = 3;
    if (m_onePlayer)
    {
        const int player = getScore(m_playerSide);
        const int computer = getScore(computerSide());
        const char* format = player > computer ? "win_%d" : player < computer ? "lose_%d" : "draw_%d";
        hearts = player > computer ? 3 : 2;
        char value[32];
        std::snprintf(value, sizeof(value), format, player);
        VKUtils::umengEvent1("p010", value);
    }
    m_finishHearts = hearts;
    engine::WeakPtr<P010> self(this);
    runOnLayout(kFinishDelay, [self, hearts]() { self.get()->finishGame(hearts); });
}

void P010::showLight()
{
    for (VKSprite* light : {m_light1, m_light2})
    {
        if (!light)
            continue;
        // Zero width and full height: the beam opens sideways after 1 second and is fully open at
        // 1.5, the moment the sign's flash goes off.
        light->setScale(0.0f, 1.0f);
        light->runAction(engine::Sequence::create(engine::DelayTime::create(kLightGrowDelay),
            engine::ScaleTo::create(kLightGrowSeconds, 1.0f, 1.0f)));
    }
    Common::sound.play("P010:sfx_12", 0.0f, kLightGrowDelay, false, nullptr, 1.0f);
    if (!m_overlay)
        return;
    m_overlay->setVisible(true);
    m_overlay->setOpacity(0);
    m_overlay->runAction(engine::FadeIn::create(kOverlayFadeSeconds));
    // Drawn at once because the overlay may still hold the last tutorial picture, which would show
    // during the fade.
    visitLightNode(0.0f);
    engine::WeakPtr<P010> self(this);
    schedule([self](float dt) {
        if (P010* scene = self.get())
            scene->visitLightNode(dt);
    }, 0.0f, kVisitLightKey);
}

void P010::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    if (engine::Node* timeBoard = layoutNode("TimeBoard"))
        timeBoard->setVisible(false);
    for (int side = 1; side <= 2; ++side)
    {
        for (int direction = 1; direction <= 2; ++direction)
        {
            // Opacity is used instead of visibility because visibility marks the computer's arrows
            // as hidden. Showing all arrows again afterwards would bring those back.
            if (VKSprite* arrow = getArrow(side, direction))
                arrow->setOpacity(0);
        }
    }
}

void P010::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    if (engine::Node* timeBoard = layoutNode("TimeBoard"))
        timeBoard->setVisible(true);
    for (int side = 1; side <= 2; ++side)
    {
        for (int direction = 1; direction <= 2; ++direction)
        {
            if (VKSprite* arrow = getArrow(side, direction))
                arrow->setOpacity(255);
        }
    }
}
