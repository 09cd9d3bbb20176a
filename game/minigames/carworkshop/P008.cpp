/*
 * Runs the car workshop scene as a chain of steps kept in m_gameData: pick a car, then colour,
 * wheels, stickers and decorations, then save and finish. gameStep enters a step; for the list
 * steps intScrollLayer swaps the panel, initTouchBefore builds the draggable items, scrollListIn
 * slides them in, afterScrollIn opens them for touch, and onNextButtonClick moves on. Drops and
 * taps change the picked ZRCarDeco, which writeCarInfo saves at the end. Delayed callbacks hold
 * weak pointers and look up the scene, car and list again when they run.
 */
#include "game/minigames/carworkshop/P008.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/scroll/VKScrollItem.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/CarLevelupTemplate.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/MessageTemplate.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRFilter.h"
#include "game/core/ZRTools.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "game/core/ZrTip.h"
#include "game/mainmap/ZRCarDeco.h"
#include "game/mainmap/ZRCarStruct.h"
#include "game/minigames/carworkshop/HDrawLine.h"
#include "game/minigames/carworkshop/ZRP008CarIterator.h"
#include "game/minigames/carworkshop/ZRP008GameData.h"
#include "game/minigames/carworkshop/ZRP008GameEffect.h"
#include "game/minigames/carworkshop/ZRP008Logical.h"
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <cmath>
#include <string>

using engine::Vec2;
using ZRP008ObjectCfg::carItemColorInfo;
namespace Step = ZRP008EnumClass;

// The highest draw order given to a sticker so far. It is raised before use, for a new handle and
// for one that is picked up, so the sticker handled last lies on top.
int P008::s_stickerZ = ZRP008DataCf::stickerZStart;

namespace
{

constexpr float kArrowInset = 30.0f;
constexpr float kArrowSwing = 30.0f;
constexpr float kArrowSwingSeconds = 0.5f;
const Vec2 kRingPosition(0.0f, -25.85f);
constexpr float kRingScale = 0.38f;
constexpr int kRingZ = 2;
constexpr float kSlideSeconds = 0.5f;
constexpr float kScrollInSeconds = 0.5f;
constexpr float kAnimationPad = 0.2f;
constexpr float kHintDelay = 3.0f;
constexpr float kHandDelay = 3.0f;
constexpr float kHandWait = 3.0f;
constexpr float kCarInfoFadeDelay = 0.2f;
constexpr float kStickerScale = 0.55f;
constexpr float kItemGrown = 1.1f;
constexpr uint8_t kCarriedItemOpacity = 100;
constexpr uint8_t kGreyedOpacity = 127;
constexpr float kLastSpace = 20.0f;
constexpr int kHintZ = 1;
constexpr int kButtonZ = 10;
constexpr float kCornerSide = 20.0f;
constexpr float kCornerInsetX = 22.0f;
constexpr float kCornerInsetY = 20.0f;
constexpr float kBrushScale = 0.4f;
constexpr float kScaleMin = 0.5f;
constexpr float kScaleMax = 2.0f;
constexpr float kDecoRaise = 50.0f;
constexpr float kVelliStart = 500.0f;
constexpr float kVelliWalkDelay = 0.2f;
constexpr float kVelliWalkSeconds = 2.0f;
constexpr float kVelliMix = 0.2f;
// A place in the car node's own space. tapSticker adds a random offset to it, so stickers tapped
// one after another spread over the car instead of piling up.
const Vec2 kStickerTapPoint(-215.5f, 62.0f);
constexpr int kStickerTapRangeX = 400;
constexpr int kStickerTapRangeY = 100;
const char* const kCornerNames[] = {"child_draw_1", "child_draw_2", "child_draw_3", "child_draw_4"};
const char* const kScaleButton = "Scale_Btn";
const char* const kDeleteButton = "Delete_Btn";
constexpr unsigned int kGlOne = 1;
constexpr unsigned int kGlOneMinusSrcAlpha = 0x0303;

// What intScrollLayer needs to enter a list step: the panel's name in the layout, the animation
// that brings it in, the one that takes the previous panel out, the previous voice to stop and the
// new one to play. The colour step is handled apart and reads neither outAnimation nor oldVoice.
struct ListStep
{
    const char* panel;
    const char* inAnimation;
    const char* outAnimation;
    const char* oldVoice;
    const char* newVoice;
};

// Indexed by step 2 to 5.
const ListStep kListSteps[] = {
    {"SelectColor", "SelectColorIn", "", "", "P008:vo_02"},
    {"SelectWheel", "SelectWheelIn", "SelectColorOut", "P008:vo_02", "P008:vo_03"},
    {"SelectPaster", "SelectPasterIn", "SelectWheelOut", "P008:vo_03", "P008:vo_04"},
    {"SelectDeco", "SelectDecoIn", "SelectPasterOut", "P008:vo_04", "P008:vo_05"},
};

// Clamps instead of reading past the table: step 4 gives row 2, SelectPaster, and step 6 gives row
// 3, SelectDeco.
const ListStep& listStep(int step)
{
    return kListSteps[std::clamp(step, 2, 5) - 2];
}

engine::Node* createP008(void* data)
{
    return P008::createSceneNode(data);
}

// Built during static initialisation, so the game number, the factory and the preload function are
// handed to the loader before any scene is asked for.
const PLoader g_p008Loader(GameNumberCarWorkshop, createP008, P008::asyncLoadSceneResource);

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

// Null when the user reference is missing or of another type, such as a car or arrow record.
// Callers test the record and need not know what kind of node they were given.
carItemColorInfo* recordOf(engine::Node* node)
{
    VKBase* base = asBase(node);
    return base ? dynamic_cast<carItemColorInfo*>(base->getUserRef()) : nullptr;
}

// The car view keeps sticker and deco point records in the engine's user object.
ZRCarStruct::carDecoInfo* stickerRecordOf(engine::Node* node)
{
    return node ? dynamic_cast<ZRCarStruct::carDecoInfo*>(node->getUserObject()) : nullptr;
}

ZRCarStruct::carDecoPointLayerInfo* pointRecordOf(engine::Node* node)
{
    return node ? dynamic_cast<ZRCarStruct::carDecoPointLayerInfo*>(node->getUserObject()) : nullptr;
}

void enableNode(engine::Node* node, bool enabled, bool recursive)
{
    if (VKBase* base = asBase(node))
        base->setEnabled(enabled, recursive);
}

void play(const char* key)
{
    Common::sound.play(key);
}

// A position is given in the parent's space, so the parent converts it. A node without a parent
// answers with its own position, and a null node with a default Vec2.
engine::Vec2 worldPosition(engine::Node* node)
{
    engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToWorldSpace(node->getPosition()) : (node ? node->getPosition() : Vec2());
}

std::string numbered(const char* prefix, int n)
{
    return ZRTools::stringAddInt(prefix, n);
}

// Ids below 10 get a leading zero: 3 gives deco03 and 12 gives deco12.
std::string decoFile(int decoId)
{
    return (decoId < 10 ? "game/skeleton/p008/deco0" : "game/skeleton/p008/deco") + std::to_string(decoId);
}

void showNode(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

void stopFollowing(engine::Node* node)
{
    if (VKBase* base = asBase(node))
        base->followNode(nullptr, Vec2(), false, false);
}

// The effects take bare pointers. Sprites destroyed since the list was built are left out, so the
// result can be shorter than the input.
std::vector<engine::Node*> plain(const std::vector<engine::WeakPtr<VKSprite>>& sprites)
{
    std::vector<engine::Node*> nodes;
    for (const auto& sprite : sprites)
    {
        if (sprite.get())
            nodes.push_back(sprite.get());
    }
    return nodes;
}

// Touch callbacks that reach the scene only while it exists.
VKBase::TouchAbleCallback askScene(const engine::WeakPtr<P008> &self,
                                   bool (P008::*method)(engine::Node*, VKTouchEvent*))
{
    // The weak pointer is copied into the callback, so a node that outlives the scene neither
    // keeps it alive nor calls into it. With the scene gone the touch is answered with false.
    return [self, method](engine::Node* node, VKTouchEvent* event) {
        P008* scene = self.get();
        return scene ? (scene->*method)(node, event) : false;
    };
}

VKBase::TouchCallback tellScene(const engine::WeakPtr<P008>& self, void (P008::*method)(engine::Node*, VKTouchEvent*))
{
    return [self, method](engine::Node* node, VKTouchEvent* event) {
        if (P008* scene = self.get())
            (scene->*method)(node, event);
    };
}

} // namespace

P008::P008() = default;

// Cuts the references between nodes and their records before the members go. It walks
// m_allDisplayNodes and m_allFloatingCopies, because initTouchBefore empties the lists of the
// current step each time a new step begins, while nodes of earlier steps still carry records.
P008::~P008()
{
    // User objects that point back at their owner (decoration base and placed decoration) would keep each
    // other alive; the records of items and arrows go with them.
    if (m_cars)
    {
        for (ZRCarDeco* car = m_cars->begin(); car; car = m_cars->next())
        {
            for (VKLayer* point : car->getDecoPointList())
            {
                VKBase* base = asBase(point->getChildByName("sprite"));
                if (!base)
                    continue;
                // The decoration is reached through the base's reference, so its side is cut first
                // and the base's side second.
                if (VKBase* placed = asBase(dynamic_cast<engine::Node*>(base->getUserRef())))
                    placed->setUserRef(nullptr);
                base->setUserRef(nullptr);
            }
        }
    }
    if (VKBase* arrow = asBase(m_leftArrow.get()))
        arrow->setUserRef(nullptr);
    if (VKBase* arrow = asBase(m_rightArrow.get()))
        arrow->setUserRef(nullptr);
    for (const auto& node : m_allDisplayNodes)
    {
        if (VKBase* base = asBase(node.get()))
            base->setUserRef(nullptr);
    }
    for (const auto& node : m_allFloatingCopies)
    {
        if (VKBase* base = asBase(node.get()))
            base->setUserRef(nullptr);
    }
}

// The data is stored before init runs, so the set-up can already read it. The answer of init
// decides what autoreleaseIfInitialised returns.
engine::Node* P008::createSceneNode(void* data)
{
    auto* scene = new P008();
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P008::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(ZRP008ResCf::layoutFile, nullptr);
}

// The order matters. The layout must be loaded before nodes are looked up in it, the level and
// experience must be in m_gameData before the ring and the first car are set from them, and
// initCarList must have filled m_cars before initCurMoveCarID asks car 1 for the stored values.
bool P008::init()
{
    if (!PBase::init())
        return false;
    // The counter is static, so an earlier visit to the scene leaves it raised.
    s_stickerZ = ZRP008DataCf::stickerZStart;
    initSceneJson(ZRP008ResCf::layoutFile);
    initGameData();
    initGameStatus();
    // The row stands at car 1 until slideCarToHallCar moves it, so the arrows are first set for
    // car 1. The arrows are looked up in initGameStatus, hence the call after it.
    refreshArrowShow(1);
    initCarList();
    initCurMoveCarID();
    return true;
}

void P008::initSceneJson(const char* file)
{
    PBase::initSceneJson(file);
}

// ---------------------------------------------------------------- Helpers

engine::Node* P008::sub(const char* name) const
{
    return root() ? root()->getSubNode(name) : nullptr;
}

// Goes through world space, so nodes at different depths become comparable and the result can be
// used for something added to the root. Without a root or a parent the node's own position is
// returned.
Vec2 P008::positionInRoot(engine::Node* node) const
{
    if (!node)
        return Vec2();
    if (!root() || !node->getParent())
        return node->getPosition();
    return root()->convertToNodeSpace(worldPosition(node));
}

// Brings a touch into the space positionInRoot answers in, so that the two can be subtracted.
Vec2 P008::touchInRoot(const Vec2& world) const
{
    return root() ? root()->convertToNodeSpace(world) : world;
}

// Where the list holder stands while panels change. Off a wide screen it is shifted by minus the
// design origin: a saved position of (100, 50) with an origin of (20, 0) gives (80, 50).
// scrollListIn later puts the holder on its saved position and gives the shift to the panel.
Vec2 P008::holderStartPosition() const
{
    VKBase* holder = asBase(sub(ZRP008ResCf::scrollHolder));
    if (!holder)
        return Vec2();
    return Common::isWideScreenDevice() ? holder->getSavedPosition() : holder->getSavedPosition() - getDesignOrigin();
}

// Without a root the answer is 0, so a delay built on it shrinks to its padding and the callback
// still comes.
float P008::animationDuration(const char* name) const
{
    return root() ? root()->getAnimationDuration(name) : 0.0f;
}

void P008::playAnimation(const char* name)
{
    if (root())
        root()->playAnimationOnly(name, true, false, nullptr, VKLayerJson::AnimationCallback());
}

// Changes a child named "Text" if it is a Label; with another kind of node, or none, the call does
// nothing.
void P008::setText(engine::Node* owner, const std::string& text)
{
    auto* label = owner ? dynamic_cast<engine::Label*>(owner->getChildByName("Text")) : nullptr;
    if (label)
        label->setString(text);
}

// A key without a row gives an empty text, so the callers can append to it or show it without a
// test.
std::string P008::message(const char* key) const
{
    const MessageTemplate* row = MessageTemplate::Tem(key);
    return row ? row->Text : std::string();
}

// Finds the car by the id that onClickNode stores when the player picks one. Callbacks call this
// again when they run instead of keeping the pointer from when they were made.
ZRCarDeco* P008::getSelectedCar() const
{
    return m_cars && m_gameData ? m_cars->getCarByID(m_gameData->getCurSelectCarID()) : nullptr;
}

std::vector<VKSprite*> P008::getDisplayNodes() const
{
    std::vector<VKSprite*> nodes;
    for (const auto& node : m_displayNodes)
    {
        if (node.get())
            nodes.push_back(node.get());
    }
    return nodes;
}

// ---------------------------------------------------------------- Set-up and car choice

void P008::initGameData()
{
    m_gameData = std::make_unique<ZRP008GameData>();
    // onEnterTransitionDidFinish reads this step back and enters it through gameStep.
    m_gameData->setGameStep(Step::GameStepSelectCar);
    GameManager* manager = GameManager::getInstance();
    const int level = manager->getGameLevel();
    const int hearts = manager->getHeartNum();
    if (level < 5)
    {
        const CarLevelupTemplate* row = CarLevelupTemplate::Tem(std::to_string(level + 1));
        // A missing row counts as 0 hearts needed. The branch below then skips the division and
        // logs, and the experience is left as it was.
        const int needed = row ? row->NeedHeartNum : 0;
        if (needed > 0)
            m_gameData->setExperience(static_cast<float>(hearts) / static_cast<float>(needed) * 100.0f);
        else
            logLine("P008::initGameData", "no hearts needed for level " + std::to_string(level + 1));
    }
    else
    {
        // No next level: the ring shows full, as the main map's bar does.
        m_gameData->setExperience(100.0f);
    }
    m_gameData->setLevel(level);
    if (VKSprite* picture = root() ? root()->getSubSprite(ZRP008ResCf::myLevel) : nullptr)
        picture->loadSpriteTexture(ZRTools::stringAddIntAddStr("game/p008_car/ui/level", level, ".png").c_str(), false,
                                   true);
}

// Puts the car choice into its opening state: arrows at rest and swinging, mask and lock board in
// place but transparent, and the experience ring next to the level picture. The mask and board are
// made transparent instead of hidden because slideMoveCar brings them in through opacity and
// fades.
void P008::initGameStatus()
{
    if (!root())
        return;
    m_leftArrow = root()->getSubSprite(ZRP008ResCf::arrowLeft);
    m_rightArrow = root()->getSubSprite(ZRP008ResCf::arrowRight);
    const Vec2 origin = getDesignOrigin();
    // The sign mirrors this for the two sides. With an origin of (40, 0) the left arrow moves 70
    // to the right and the right arrow 70 to the left, which keeps both inside the visible part.
    const Vec2 inset(origin.x + kArrowInset, origin.y);
    struct ArrowSide
    {
        VKSprite* arrow;
        float sign;
    };
    for (const ArrowSide& side : {ArrowSide{m_leftArrow.get(), 1.0f}, ArrowSide{m_rightArrow.get(), -1.0f}})
    {
        if (!side.arrow)
            continue;
        const Vec2 rest = side.arrow->getSavedPosition() + inset * side.sign;
        side.arrow->setPosition(rest);
        // From here the saved position is the inset place and no longer the one from the layout.
        side.arrow->saveCurrentPosition();
        // The right arrow swings outward to larger x, the left one to smaller x.
        const Vec2 swing(-side.sign * kArrowSwing, 0.0f);
        // Both moves have fixed targets, rest plus swing and rest, half a second each. The arrow
        // therefore returns to the same place every round and does not drift.
        side.arrow->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveTo::create(kArrowSwingSeconds, rest + swing),
                                     engine::MoveTo::create(kArrowSwingSeconds, rest))));
    }
    showNode(sub(ZRP008ResCf::carInfo), true);
    if (engine::Node* mask = sub(ZRP008ResCf::mask))
        mask->setOpacity(0);
    if (engine::Node* board = sub(ZRP008ResCf::lockLevel))
    {
        board->setOpacity(0);
        if (engine::Node* text = board->getChildByName("Text"))
            text->setOpacity(0);
    }
    engine::Node* level = sub(ZRP008ResCf::myLevel);
    engine::Sprite* ringPicture = engine::Sprite::create(ZRP008ResCf::levelRing);
    // The ring becomes a sibling of the level picture and not its child, so kRingPosition is
    // measured in the parent's space and the picture's scale does not change the ring.
    if (level && level->getParent() && ringPicture)
    {
        engine::ProgressTimer* ring = engine::ProgressTimer::create(ringPicture);
        if (ring)
        {
            ring->setPosition(kRingPosition);
            ring->setScale(kRingScale);
            level->getParent()->addChild(ring, kRingZ);
            ring->setType(engine::ProgressTimer::Type::Radial);
            ring->setPercentage(m_gameData ? m_gameData->getExperience() : 0.0f);
            m_levelRing = ring;
        }
    }
    else
    {
        logLine("P008::initGameStatus", "no level ring");
    }
    setText(sub(ZRP008ResCf::carBoard), message("p008:upcar"));
}

// Puts a live car in place of each "carback" placeholder, with the place in the row, from 1, as
// its id. A row without a placeholder is logged and skipped, so m_cars can hold fewer than carNum
// cars and users of getCarByID test for null.
void P008::initCarList()
{
    m_cars = std::make_unique<ZRP008CarIterator>();
    engine::Node* row = sub(ZRP008ResCf::carSelect);
    for (int i = 1; i <= ZRP008DataCf::carNum; ++i)
    {
        engine::Node* node = row ? row->getChildByName(numbered("car", i)) : nullptr;
        engine::Node* back = node ? node->getChildByName("carback") : nullptr;
        if (!back)
        {
            logLine("P008::initCarList", "no carback for car " + std::to_string(i));
            continue;
        }
        back->setVisible(false);
        ZRCarDeco* car = ZRCarDeco::create(i);
        if (!car)
            continue;
        car->setVisible(true);
        // Lowers the car by half the scaled height of the placeholder. With the placeholder at y
        // 100, height 200 and scale 0.5, the car goes to 100 - 200 * 0.5 / 2 = 50.
        car->setPosition(back->getPosition() - Vec2(0.0f, back->getContentSize().height * back->getScaleY() / 2));
        // Taking over the placeholder's draw order keeps the car between the same neighbours.
        node->addChild(car, back->getLocalZOrder());
        car->addDecoPointLayer();
        // The body receives the touch and not the car node, so the record with the car id has to
        // hang on the body for onClickNode to find it.
        if (VKSprite* body = car->getCar())
            body->setUserRef(ZRP008ObjectCfg::CarInfo::create(i));
        m_cars->push_back(car);
    }
}

// Chooses the car shown first. When the player's level is above the level stored with the cars,
// the car with the number of the new level is shown, otherwise the stored car. Stored level 2 and
// level 3 give car 3; stored level 3, level 3 and stored car 1 give car 1. A number outside the
// row falls back to car 1.
void P008::initCurMoveCarID()
{
    ZRCarDeco* first = m_cars ? m_cars->getCarByID(1) : nullptr;
    const int storedLevel = first ? first->getGameLevel() : 0;
    int current = first ? first->getSelectCurCar() : 1;
    if (m_gameData->getLevel() > storedLevel)
        current = m_gameData->getLevel();
    if (current < 1 || current > ZRP008DataCf::carNum)
    {
        logLine("P008::initCurMoveCarID", "stored car " + std::to_string(current) + " is not 1 to 5, car 1 is used");
        current = 1;
    }
    m_gameData->setCurMoveCarID(current);
    showOrCloseCarInfo(current, false);
}

// Hides the arrow that would lead off the row: the left one at car 1, the right one at the last
// car.
void P008::refreshArrowShow(int n)
{
    showNode(m_rightArrow.get(), n != ZRP008DataCf::carNum);
    showNode(m_leftArrow.get(), n != 1);
}

// Hides the stars and speed of all cars first, so that those of car n are the one set left on
// screen. They are made visible for closing too, because the hide effect has to start from
// something that can be seen.
void P008::showOrCloseCarInfo(int n, bool close)
{
    engine::Node* info = sub(ZRP008ResCf::carInfo);
    if (!info)
        return;
    for (int i = 1; i <= ZRP008DataCf::carNum; ++i)
    {
        engine::Node* car = info->getChildByName(numbered("car", i));
        showNode(car ? car->getChildByName("star") : nullptr, false);
        showNode(car ? car->getChildByName("speed") : nullptr, false);
    }
    engine::Node* car = info->getChildByName(numbered("car", n));
    engine::Node* star = car ? car->getChildByName("star") : nullptr;
    engine::Node* speed = car ? car->getChildByName("speed") : nullptr;
    showNode(star, true);
    showNode(speed, true);
    if (close)
    {
        ZRP008GameEffect::starHide(star, {});
        ZRP008GameEffect::speedHide(speed);
    }
    else
    {
        ZRP008GameEffect::starShowIn(star, {});
        ZRP008GameEffect::speedShowIn(speed);
    }
}

// Leaves the centred car and its direct neighbours open to taps. With car 3 in the middle these
// are cars 2, 3 and 4; onClickNode slides to a neighbour and picks the middle one.
void P008::refreshUnCanClickCar()
{
    const int current = m_gameData->getCurMoveCarID();
    for (ZRCarDeco* car = m_cars->begin(); car; car = m_cars->next())
        enableNode(car->getCar(), std::abs(car->getCarId() - current) <= 1, true);
}

// The handlers of the first step are wired by gameStep before the opening slide starts.
// slideCarToHallCar then holds back further slides through m_slideAllowed until the row is at
// rest.
void P008::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    play("P008:vo_01");
    m_gameData->setGameStep(m_gameData->getGameStep());
    gameStep(m_gameData->getGameStep());
    slideCarToHallCar();
}

// Opens the scene by rolling the row from car 1 to the car that initCurMoveCarID chose.
void P008::slideCarToHallCar()
{
    ZRCarDeco* first = m_cars->getCarByID(1);
    const int current = m_gameData->getCurMoveCarID();
    ZRCarDeco* target = m_cars->getCarByID(current);
    engine::Node* row = sub(ZRP008ResCf::carSelect);
    if (!first || !target || !row)
        return;
    // The row is moved and not the cars. To bring the target to where car 1 stands, the row needs
    // first minus target: with car 1 at x 480 and the target at 1480, that is -1000.
    const Vec2 offset = positionInRoot(first) - positionInRoot(target);
    for (ZRCarDeco* car = m_cars->begin(); car; car = m_cars->next())
        car->startRunWheel(true);
    // A slide asked for during this one would stop it halfway and leave the row off centre.
    m_slideAllowed = false;
    auto self = weakThis();
    // For car 1 there is no way to go and the time is 0. The call is still made, because its last
    // callback shows the info, limits the taps, sets the arrows and allows slides again.
    ZRP008GameEffect::slideCarEffect(
        row, offset, 0.0f, current == 1 ? 0.0f : kSlideSeconds,
        [self]() {
            if (P008* scene = self.get())
                scene->showOrCloseCarInfo(1, true);
        },
        [self, current]() {
            P008* scene = self.get();
            if (!scene)
                return;
            scene->showOrCloseCarInfo(current, false);
            scene->refreshUnCanClickCar();
            scene->refreshArrowShow(current);
            engine::Node* row = scene->sub(ZRP008ResCf::carSelect);
            ZRP008GameEffect::carScaleToBack(row ? row->getChildByName(numbered("car", current)) : nullptr);
            for (ZRCarDeco* car = scene->m_cars->begin(); car; car = scene->m_cars->next())
                car->stopRunWheel();
            scene->m_slideAllowed = true;
        });
}

// Moves the row by one car. m_slideAllowed is taken at once and given back in the last callback or
// on the early return, so a request made during a slide is dropped and not queued. Both ways out
// must give it back, or the row stays locked.
void P008::slideMoveCar(Step::MoveDirection direction)
{
    if (!m_slideAllowed)
        return;
    m_slideAllowed = false;
    const int current = m_gameData->getCurMoveCarID();
    // 0 means there is no neighbour on that side, as for MoveNext on the last car or MovePrevious
    // on car 1.
    int target = 0;
    if (direction == Step::MoveNext && current + 1 <= ZRP008DataCf::carNum)
        target = current + 1;
    else if (direction == Step::MovePrevious && current - 1 >= 1)
        target = current - 1;
    ZRCarDeco* from = m_cars->getCarByID(current);
    ZRCarDeco* to = m_cars->getCarByID(target);
    engine::Node* row = sub(ZRP008ResCf::carSelect);
    if (target == 0 || !from || !to || !row)
    {
        m_slideAllowed = true;
        return;
    }
    play("P008:sfx_01");
    refreshArrowShow(target);
    // Measured before the row starts to move; only the difference counts, so the row's present
    // place does not matter.
    const Vec2 offset = positionInRoot(from) - positionInRoot(to);
    showOrCloseCarInfo(current, true);

    const int level = m_gameData->getLevel();
    const int lockTo = to->getCarLockLevel();
    const int lockFrom = from->getCarLockLevel();
    engine::Node* board = sub(ZRP008ResCf::lockLevel);
    engine::Node* boardText = board ? board->getChildByName("Text") : nullptr;
    // The player's level against both lock levels decides what the lock board does. At level 2,
    // going from a car with lock level 3 to one with 4 changes the board, from 1 to 3 opens it,
    // from 3 to 1 closes it, and from 1 to 2 takes none of these branches.
    if (level < lockTo && level < lockFrom)
    {
        showOrCloseLock(lockTo, false, true);
    }
    else if (level < lockTo)
    {
        // The board was not in use for the car being left, so its picture and text are set right
        // away. In the branch above it is on screen, and showOrCloseLock waits for the hide effect
        // before changing them.
        if (board)
        {
            board->setOpacity(255);
            if (auto* sprite = dynamic_cast<VKSprite*>(board))
                sprite->loadSpriteTexture(
                    ZRTools::stringAddIntAddStr("game/p008_car/ui/lcoklevel", lockTo, ".png").c_str(), false, true);
        }
        setText(board, message("p008:lcoklevel") + std::to_string(lockTo));
        if (boardText)
            boardText->setOpacity(255);
        if (direction == Step::MoveNext)
            setText(sub(ZRP008ResCf::levelBoard), message("p008:nowlevel"));
        showOrCloseLock(lockTo, true, true);
        ZRP008GameEffect::starShowIn(sub(ZRP008ResCf::levelBoard), {});
        ZRP008GameEffect::maskFadeInOrOut(sub(ZRP008ResCf::mask), true);
    }
    else if (level < lockFrom)
    {
        // Without a refresh the level is not read, so the number passed here has no effect.
        showOrCloseLock(lockTo, false, false);
        ZRP008GameEffect::starHide(sub(ZRP008ResCf::levelBoard), {});
        ZRP008GameEffect::maskFadeInOrOut(sub(ZRP008ResCf::mask), false);
    }
    if (level >= lockTo)
    {
        if (board)
            board->setOpacity(0);
        if (boardText)
            boardText->setOpacity(0);
    }
    for (ZRCarDeco* car = m_cars->begin(); car; car = m_cars->next())
        car->startRunWheel(direction == Step::MoveNext);
    auto self = weakThis();
    // The root takes no touches while the row moves. The new car becomes current in the last
    // callback and not at the start.
    ZRP008GameEffect::slideCarEffect(
        row, offset, 0.0f, kSlideSeconds,
        [self]() {
            if (P008* scene = self.get())
                enableNode(scene->root(), false, true);
        },
        [self, target]() {
            P008* scene = self.get();
            if (!scene)
                return;
            scene->m_slideAllowed = true;
            // The order counts. Enabling the root reaches its children too and so opens all car
            // bodies; refreshUnCanClickCar must come after that to shut the distant ones, and it
            // reads the id stored here.
            scene->m_gameData->setCurMoveCarID(target);
            enableNode(scene->root(), true, true);
            scene->refreshUnCanClickCar();
            engine::Node* row = scene->sub(ZRP008ResCf::carSelect);
            ZRP008GameEffect::carScaleToBack(row ? row->getChildByName(numbered("car", target)) : nullptr);
            scene->showOrCloseCarInfo(target, false);
            for (ZRCarDeco* car = scene->m_cars->begin(); car; car = scene->m_cars->next())
                car->stopRunWheel();
        });
}

// Opens the board, closes it, or closes it and opens it again with the picture and text of another
// level. The last case ends by calling this method again with show set. The level is used in that
// refresh case alone.
void P008::showOrCloseLock(int level, bool show, bool refresh)
{
    engine::Node* board = sub(ZRP008ResCf::lockLevel);
    if (!board)
        return;
    if (show)
    {
        ZRP008GameEffect::starShowIn(board, {});
        return;
    }
    if (!refresh)
    {
        ZRP008GameEffect::starHide(board, {});
        return;
    }
    auto self = weakThis();
    // The change waits for the end of the hide effect, so the player does not see the old board
    // switch its picture. The board is looked up again by then.
    ZRP008GameEffect::starHide(board, [self, level]() {
        P008* scene = self.get();
        engine::Node* board = scene ? scene->sub(ZRP008ResCf::lockLevel) : nullptr;
        if (!board)
            return;
        if (auto* sprite = dynamic_cast<VKSprite*>(board))
            sprite->loadSpriteTexture(ZRTools::stringAddIntAddStr("game/p008_car/ui/lcoklevel", level, ".png").c_str(),
                                      false, true);
        // Board and text have opacities of their own, and initGameStatus and slideMoveCar set both
        // to 0, so both are raised here.
        board->setOpacity(255);
        scene->setText(board, scene->message("p008:lcoklevel") + std::to_string(level));
        if (engine::Node* text = board->getChildByName("Text"))
            text->setOpacity(255);
        scene->showOrCloseLock(level, true, true);
    });
}

// Wires the car choice. Root, arrows and car bodies share the drag handlers, so a sideways drag
// moves the row wherever it begins; clicks are given to arrows and bodies, which onClickNode tells
// apart by their records.
void P008::wireStepOne()
{
    auto self = weakThis();
    auto began = askScene(self, &P008::nodeTouchBegin);
    auto willMove = askScene(self, &P008::nodeTouchWillMove);
    auto ended = tellScene(self, &P008::nodeTouchEnd);
    auto click = tellScene(self, &P008::onClickNode);
    ZrNodeTouchStandard::setTouchEvent(root(), began, willMove, ended);
    int arrowId = 1;
    for (VKSprite* arrow : {m_leftArrow.get(), m_rightArrow.get()})
    {
        // Counted up even when an arrow is missing, so the right arrow keeps id 2. onClickNode
        // takes 1 as a step back and anything else as a step on.
        const int id = arrowId++;
        if (!arrow)
            continue;
        ZrNodeTouchStandard::setTouchEvent(arrow, began, willMove, ended);
        arrow->setOnClick(click);
        arrow->setUserRef(ZRP008ObjectCfg::ClickArrowInfo::create(id));
        arrow->defaultClickMoveEffect();
    }
    for (ZRCarDeco* car = m_cars->begin(); car; car = m_cars->next())
    {
        VKSprite* body = car->getCar();
        if (!body)
            continue;
        ZrNodeTouchStandard::setTouchEvent(body, began, willMove, ended);
        body->noClickMoveEffect();
        body->setOnClick(click);
    }
}

// The picked car stays on screen in the later steps, and its body must no longer answer as in the
// choice. The arrows keep their handlers, but onClickNode returns at once outside the first step.
void P008::clearStepOneTouch()
{
    for (ZRCarDeco* car = m_cars->begin(); car; car = m_cars->next())
    {
        if (VKSprite* body = car->getCar())
        {
            body->setOnClick(VKBase::TouchCallback());
            ZrNodeTouchStandard::setTouchEvent(body, {}, {}, {});
        }
    }
    ZrNodeTouchStandard::setTouchEvent(root(), {}, {}, {});
}

// Shared by two steps. In the car choice it starts the press effect for arrows; in the sticker
// step the root uses it, and a touch that reaches the root takes the frame off the selected
// sticker.
bool P008::nodeTouchBegin(engine::Node* node, VKTouchEvent* /*event*/)
{
    const int step = m_gameData->getGameStep();
    VKBase* base = asBase(node);
    if (step == Step::GameStepSelectCar && base && dynamic_cast<ZRP008ObjectCfg::ClickArrowInfo*>(base->getUserRef()))
        ZRP008GameEffect::arrowTouchBeginEffect(node);
    else if (step == Step::GameStepSelectPaster)
        removeLine();
    return true;
}

// Turns a sideways drag into one slide in the car choice.
bool P008::nodeTouchWillMove(engine::Node* node, VKTouchEvent* event)
{
    const int step = m_gameData->getGameStep();
    if (step == Step::GameStepSelectCar)
    {
        // Right is tested only when left was not met, so one move event cannot ask for both
        // directions.
        const bool left = event->isDragOutLeft(2, 10, 10);
        const bool right = !left && event->isDragOutRight(2, 10, 10);
        if (left || right)
        {
            // The node that holds the touch: an arrow swallows it, so the root never saw it.
            if (VKBase* base = asBase(node))
                base->endThisTouch(event->touch);
            // Dragging to the left pulls the next car in, dragging to the right the previous one.
            slideMoveCar(left ? Step::MoveNext : Step::MovePrevious);
        }
        return false;
    }
    return step != Step::GameStepSelectPaster;
}

// The counterpart of nodeTouchBegin for arrows; other nodes carry no arrow record and are passed
// over.
void P008::nodeTouchEnd(engine::Node* node, VKTouchEvent* /*event*/)
{
    VKBase* base = asBase(node);
    if (m_gameData->getGameStep() == Step::GameStepSelectCar && base &&
        dynamic_cast<ZRP008ObjectCfg::ClickArrowInfo*>(base->getUserRef()))
        ZRP008GameEffect::arrowTouchEndEffect(node);
}

// Sorts taps in the car choice. An arrow or a neighbouring car slides the row; the centred car is
// picked if the player's level has reached its lock level, and a tap on a locked one does nothing.
void P008::onClickNode(engine::Node* node, VKTouchEvent* /*event*/)
{
    if (m_gameData->getGameStep() != Step::GameStepSelectCar)
        return;
    VKBase* base = asBase(node);
    if (!base)
        return;
    if (auto* arrow = dynamic_cast<ZRP008ObjectCfg::ClickArrowInfo*>(base->getUserRef()))
    {
        play("Common:01");
        slideMoveCar(arrow->arrowId == 1 ? Step::MovePrevious : Step::MoveNext);
        return;
    }
    auto* info = dynamic_cast<ZRP008ObjectCfg::CarInfo*>(base->getUserRef());
    if (!info)
        return;
    const int current = m_gameData->getCurMoveCarID();
    if (info->carId == current - 1)
    {
        slideMoveCar(Step::MovePrevious);
        return;
    }
    if (info->carId == current + 1)
    {
        slideMoveCar(Step::MoveNext);
        return;
    }
    ZRCarDeco* car = m_cars->getCarByID(current);
    if (info->carId != current || !car || m_gameData->getLevel() < car->getCarLockLevel())
        return;
    // Nothing in the chain below turns input on again. The colour step opens the list and its
    // items itself once they have slid in.
    enableNode(root(), false, true);
    play("Common:01");
    // From here on getSelectedCar answers with this car, which the later steps work on.
    m_gameData->setCurSelectCarID(current);
    auto self = weakThis();
    // A chain of effects: the click effect on the car, the fade of the arrows, boards, info and
    // ring, a wait of 0.2 seconds, then noDecoCarMoveOutScene. The step changes to colour at the
    // very end, so handlers that ask for the step still see the car choice while this runs.
    ZRP008GameEffect::carClickEffect(car->getParent(), [self, current]() {
        P008* scene = self.get();
        if (!scene)
            return;
        for (engine::Node* node :
             {static_cast<engine::Node*>(scene->m_rightArrow.get()),
              static_cast<engine::Node*>(scene->m_leftArrow.get()), scene->sub(ZRP008ResCf::myLevel),
              scene->sub(ZRP008ResCf::lockLevel), scene->sub(ZRP008ResCf::carInfo),
              static_cast<engine::Node*>(scene->m_levelRing.get())})
            ZRP008GameEffect::objectFadeOut(node, false);
        scene->runActionDelay(kCarInfoFadeDelay, [self, current]() {
            P008* scene = self.get();
            if (!scene)
                return;
            ZRP008GameEffect::noDecoCarMoveOutScene(current, scene->m_cars.get(), [self]() {
                if (P008* scene = self.get())
                {
                    scene->m_gameData->setGameStep(Step::GameStepSelectColor);
                    scene->gameStep(Step::GameStepSelectColor);
                }
            });
        });
    });
}

// ---------------------------------------------------------------- Steps

void P008::gameStep(int step)
{
    // Enters a step but does not store it. Callers set the step in m_gameData first, because
    // initTouch and initTouchBefore read it from there and not from this argument.
    switch (step)
    {
    case Step::GameStepSelectCar:
        initTouch();
        break;
    case Step::GameStepSelectColor:
        intScrollLayer(step);
        clearStepOneTouch();
        break;
    case Step::GameStepSelectWheel:
        // Begins with the wheels already on the car, so writeCarInfo writes those back if the
        // player goes on without choosing any.
        if (ZRCarDeco* car = getSelectedCar())
        {
            m_gameData->setCurSelectFrontWheelId(car->getFrontWheelID());
            m_gameData->setCurSelectBackWheelId(car->getBackWheelID());
        }
        intScrollLayer(step);
        break;
    case Step::GameStepSelectPaster:
        intScrollLayer(step);
        break;
    case Step::GameStepSelectDeco:
        // Takes the sticker's frame and buttons off screen, since stickers are not edited in the
        // decoration step.
        showNode(m_frameLine.get(), false);
        if (VKSprite* sticker = m_selectedSticker.get())
        {
            showNode(sticker->getChildByName(kScaleButton), false);
            showNode(sticker->getChildByName(kDeleteButton), false);
        }
        intScrollLayer(step);
        break;
    case Step::GameStepOver:
        hideBackButton();
        if (engine::Node* holder = sub(ZRP008ResCf::scrollHolder))
            holder->setPosition(holderStartPosition());
        playAnimation("SelectDecoOut");
        // The choices are written before the closing sequence starts and do not wait for the
        // player's answer on the board.
        writeCarInfo();
        gameWillOver();
        break;
    default:
        break;
    }
}

// Gives the step its touch handlers. For a list step it is called from afterScrollIn, when
// initTouchBefore has built the display sprites and the list has come to rest.
void P008::initTouch()
{
    const int step = m_gameData->getGameStep();
    if (step == Step::GameStepSelectCar)
    {
        wireStepOne();
        return;
    }
    if (step < Step::GameStepSelectColor || step > Step::GameStepSelectDeco)
        return;
    auto self = weakThis();
    for (VKSprite* node : getDisplayNodes())
    {
        node->noClickMoveEffect();
        node->setEnabled(true, true);
        // Begin, move and end serve dragging and the click serves tapping. Both run on the same
        // sprite, and scrollItemTouchMove takes the click mark off the event once an item is being
        // carried.
        node->setOnTouchAble(askScene(self, &P008::scrollItemTouchBegin));
        node->setOnWillMoveTo(askScene(self, &P008::scrollItemTouchMove));
        node->setOnTouchEnded(tellScene(self, &P008::scrollItemTouchEnd));
        node->setOnClick(tellScene(self, &P008::onClickScrollItem));
        // A vertical drag on an item still scrolls the list beneath.
        node->setTouchSwallowsTouches(false);
    }
    if (step == Step::GameStepSelectPaster)
    {
        // Stickers already on the car get handles, so they can be edited like new ones.
        addExistPaster();
        // initTouchBefore shut the whole layout. The root alone is opened again, without its
        // children, so that a touch beside a sticker can drop the selection.
        if (VKBase* base = asBase(root()))
            base->setEnabled(true, false);
        ZrNodeTouchStandard::setTouchEvent(
            root(),
            askScene(self, &P008::nodeTouchBegin),
            askScene(self, &P008::nodeTouchWillMove),
            tellScene(self, &P008::nodeTouchEnd));
    }
    else if (step == Step::GameStepSelectDeco)
    {
        // Takes off the handlers that the sticker step put on the root.
        ZrNodeTouchStandard::setTouchEvent(root(), {}, {}, {});
    }
}

// Moves from one list step to the next. The click is debounced so that a double tap does not skip
// a step, and the hints and hand of the old step are ended before the new one starts its own. The
// step is stored before gameStep runs, which relies on it.
void P008::onNextButtonClick(engine::Node* node, VKTouchEvent* event)
{
    if (!VKUtils::canClick("nextButtonClick", ZRP008DataCf::debounceMs))
        return;
    PBase::onNextButtonClick(node, event);
    hideNextButton();
    ZRP008GameEffect::hintListEnd(plain(m_hintList));
    ZrTip::handEnd(m_hand.get());
    const int step = m_gameData->getGameStep() + 1;
    m_gameData->setGameStep(static_cast<Step::GameStepType>(step));
    gameStep(step);
}

// Reports in which step the player left, for example "step3" in the wheel step. Values below 1 are
// reported as "step1", and from GameStepOver on nothing is sent.
void P008::onBackClick()
{
    PBase::onBackClick();
    const int step = m_gameData->getGameStep();
    if (step >= Step::GameStepOver)
        return;
    const std::string value = "step" + std::to_string(std::max(step, 1));
    VKUtils::umengEvent1("p008back", value.c_str());
}

// The board around the "ok" button and the back button are hidden so that the picture shows the
// car without them. onScreenSnapShotAfter shows the same two nodes again, so a change here needs
// one there.
void P008::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    engine::Node* ok = sub("ok");
    showNode(ok ? ok->getParent() : nullptr, false);
    showNode(getBackButton(), false);
}

void P008::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    engine::Node* ok = sub("ok");
    showNode(ok ? ok->getParent() : nullptr, true);
    showNode(getBackButton(), true);
}

// Scheduled by showLine when a sticker is selected. Drawing the frame anew each time makes it
// follow a sticker that is dragged, turned or scaled.
void P008::update(float /*dt*/)
{
    updateDrawLine();
}

// ---------------------------------------------------------------- Item lists

void P008::setListUsable(bool usable)
{
    // Opens or shuts the item list according to whether the car can take another sticker. Touch is
    // switched on the display sprites, but the grey goes on the list pictures, because the display
    // sprites are transparent and would not show it.
    for (const auto& node : m_displayNodes)
        enableNode(node.get(), usable, true);
    for (const auto& node : m_displayNodes)
    {
        carItemColorInfo* record = recordOf(node.get());
        if (VKSprite* item = record ? record->getListItem() : nullptr)
            item->setOpacity(usable ? 255 : kGreyedOpacity);
    }
}

// Brings in the panel of a list step. Colour has no panel to replace, so its own animation starts
// at once. The other steps first play the old panel out, then the new one in, and scrollListIn
// follows after that.
void P008::intScrollLayer(int step)
{
    // Until it is set further down, m_currentList is the list of the previous step; it is shut so
    // that it takes no touches while leaving.
    if (VKScrollLayer* list = m_currentList.get())
        list->setEnabled(false, true);
    // The old copies follow display sprites of the panel that now goes away. They are released
    // here, before initTouchBefore empties the list.
    for (const auto& copy : m_floatingCopies)
        stopFollowing(copy.get());
    engine::Node* holder = sub(ZRP008ResCf::scrollHolder);
    if (holder)
        holder->setPosition(holderStartPosition());

    const ListStep& names = listStep(step);
    VKSprite* panel = root() ? root()->getSubSprite(names.panel) : nullptr;
    VKScrollLayer* list = panel ? dynamic_cast<VKScrollLayer*>(panel->getChildByName("ScrollView")) : nullptr;
    if (!list)
    {
        logLine("P008::intScrollLayer", std::string("no list in ") + names.panel);
        return;
    }
    // Stored before initTouchBefore and the delayed callbacks, which reach the list through this
    // member.
    m_currentList = list;
    auto self = weakThis();
    if (step == Step::GameStepSelectColor)
    {
        initNextButton();
        // The car's present colour has to be in m_gameData before showCorrect can mark it.
        if (ZRCarDeco* car = getSelectedCar())
            m_gameData->setSelectCarColor(car->getCarColorByCarId());
        showCorrect();
        list->runActionDelay(animationDuration(names.inAnimation) + kAnimationPad, [self]() {
            P008* scene = self.get();
            if (!scene)
                return;
            play("P008:vo_02");
            scene->scrollListIn(Step::GameStepSelectColor, nullptr);
        });
        playAnimation(names.inAnimation);
        play("Common:menuin_02");
        initTouchBefore();
        list->setScrollFirstLastSpace(0.0f, kLastSpace);
        // The list starts at one end of its travel, and scrollListIn moves it to the other, which
        // makes the sliding entry.
        list->setPosition(list->getPositionX(), list->getMaxPosition());
        // initTouchBefore has opened the list; it is shut again until afterScrollIn.
        list->setEnabled(false, true);
        return;
    }
    if (step == Step::GameStepSelectWheel || step == Step::GameStepSelectDeco)
    {
        // Hints exist for wheels and decoration points, which are fixed targets. A sticker can go
        // anywhere on the body, so it has none.
        initHintList();
        ZRP008GameEffect::hintListFadeIn(plain(m_hintList), kHintDelay);
    }
    list->setScrollFirstLastSpace(0.0f, kLastSpace);
    list->setPosition(list->getPositionX(), list->getMaxPosition());
    // An out animation of 0.5 seconds makes the new panel start after 0.7 seconds, so the two do
    // not overlap.
    list->runActionDelay(animationDuration(names.outAnimation) + kAnimationPad, [self, step]() {
        P008* scene = self.get();
        // Taken from the scene again, because the list may be gone by the time the delay ends.
        VKScrollLayer* list = scene ? scene->m_currentList.get() : nullptr;
        if (!list)
            return;
        const ListStep& names = listStep(step);
        play("Common:menuin_02");
        scene->playAnimation(names.inAnimation);
        list->setEnabled(false, true);
        list->runActionDelay(scene->animationDuration(names.inAnimation), [self, step]() {
            P008* scene = self.get();
            if (!scene)
                return;
            const ListStep& names = listStep(step);
            // The previous step's voice may still be speaking if the player went on quickly.
            Common::sound.stop(names.oldVoice);
            play(names.newVoice);
            scene->scrollListIn(step, scene->root() ? scene->root()->getSubSprite(names.panel) : nullptr);
        });
    });
    initTouchBefore();
    playAnimation(names.outAnimation);
}

// The list scrolls in; the -origin shift moves from the holder to the panel so the panel stays put on screen.
void P008::scrollListIn(int step, VKSprite* panel)
{
    VKScrollLayer* list = m_currentList.get();
    if (!list)
        return;
    const bool isWide = Common::isWideScreenDevice();
    VKBase* holder = asBase(sub(ZRP008ResCf::scrollHolder));
    if (holder)
        holder->nodeInstance()->setPosition(holder->getSavedPosition());
    if (step == Step::GameStepSelectColor)
    {
        // The colour panel is shifted in x alone, while the other panels take the whole shift.
        if (engine::Node* colours = sub("SelectColor"))
            colours->setPositionX(isWide ? colours->getPositionX() : colours->getPositionX() - getDesignOrigin().x);
    }
    else if (panel && !isWide)
    {
        panel->setPosition(panel->getPosition() - getDesignOrigin());
    }
    auto self = weakThis();
    // Half a second of movement and then afterScrollIn, in one sequence, so items cannot be
    // dragged while the list is still moving under them.
    list->runAction(engine::Sequence::create(
        engine::MoveTo::create(kScrollInSeconds, Vec2(list->getPositionX(), list->getMinPosition())),
        engine::CallFunc::create([self, step]() {
            if (P008* scene = self.get())
                scene->afterScrollIn(step);
        })));
}

// Opens the step for play: next button, item handlers, hand tip, and the list last.
void P008::afterScrollIn(int step)
{
    showNextButton();
    if (step == Step::GameStepSelectColor)
        playHandTip();
    initTouch();
    if (step != Step::GameStepSelectColor)
    {
        // Brings stored decorations to life. For wheels and stickers the call returns at once.
        initIsHaveDecoTouch(step);
        playHandTip();
    }
    if (VKScrollLayer* list = m_currentList.get())
        list->setEnabled(true, true);
    // Enabling the list enables its items too; a full car must keep its sticker list shut.
    if (step == Step::GameStepSelectPaster)
    {
        auto self = weakThis();
        // judgePaterNum is given what to do when the car is full; it shuts the items that the call
        // above has just opened.
        if (ZRCarDeco* car = getSelectedCar())
            car->judgePaterNum([self]() {
                if (P008* scene = self.get())
                    scene->setListUsable(false);
            });
    }
}

// Prepares the list of a step. Each item gets a transparent display sprite, which takes the touch
// and is dragged, and a floating copy in the root, which is what the player sees while carrying. A
// carItemColorInfo on the display sprite ties both to the list picture and the item's id. Items
// above the player's level are removed.
void P008::initTouchBefore()
{
    const int step = m_gameData->getGameStep();
    ZRCarDeco* car = getSelectedCar();
    VKScrollLayer* list = m_currentList.get();
    VKLayerJson* layout = root();
    if (!car || !list || !layout)
        return;
    // Empties the lists of the current step. The sprites of earlier steps are not removed here and
    // stay listed in m_allDisplayNodes and m_allFloatingCopies for the destructor.
    m_displayNodes.clear();
    m_floatingCopies.clear();
    // Shuts the whole layout and then opens the list alone.
    layout->setEnabled(false, true);
    list->setEnabled(true, true);
    const int level = m_gameData->getLevel();
    const int storedLevel = m_cars->getCarByID(1) ? m_cars->getCarByID(1)->getGameLevel() : 0;
    // opened counts the items for the present level, openedBefore those for the stored one. With 6
    // and 4, items 1 to 4 look as usual, 5 and 6 show the "new" mark, and those from 7 on are
    // removed.
    int opened = 0;
    int openedBefore = 0;
    if (step == Step::GameStepSelectWheel)
    {
        opened = car->getWheelTypeNumByLevel(level);
        openedBefore = car->getWheelTypeNumByLevel(storedLevel);
    }
    else if (step == Step::GameStepSelectPaster)
    {
        opened = car->getPaterTypeNumByLevel(level);
        openedBefore = car->getPaterTypeNumByLevel(storedLevel);
    }
    else if (step == Step::GameStepSelectDeco)
    {
        opened = car->getDecoTypeNumByLevel(level);
        openedBefore = car->getDecoTypeNumByLevel(storedLevel);
    }
    // Removing shifts the later items' tags: walk a copy and remove by item.
    std::vector<VKScrollItem*> items = list->getItems();
    // Removing an item from the list could destroy it while this copy still points to it, so each
    // is held until the loop is over.
    for (VKScrollItem* item : items)
        item->retain();
    int place = 0;
    for (VKScrollItem* item : items)
    {
        // Counted for skipped items too, so the number stays the item's place in the full list. It
        // names the sticker files and becomes the item id.
        ++place;
        auto* listItem = dynamic_cast<VKSprite*>(item->getContentNode());
        if (!listItem)
            continue;
        // Colours are not limited by level, so their list is left whole.
        if (step >= Step::GameStepSelectWheel)
        {
            if (place > opened)
            {
                list->removeItem(item, 0.0f, true, VKScrollLayer::LayerCallback());
                continue;
            }
            if (place > openedBefore)
                showNode(listItem->getChildByName("new"), true);
        }
        VKSprite* display = nullptr;
        if (step == Step::GameStepSelectPaster)
        {
            // Loads the sticker's own picture instead of cloning the list entry, because
            // makeStickerHandle later takes texture and file name from this sprite.
            display =
                VKSprite::create(ZRTools::stringAddIntAddStr("game/p008_car/paster/paster", place, ".png").c_str());
            if (display)
            {
                display->setScale(kStickerScale);
                display->setSavedScaleX(kStickerScale);
                display->setSavedScaleY(kStickerScale);
            }
        }
        else
        {
            display = dynamic_cast<VKSprite*>(listItem->clone(false, false));
            if (display)
            {
                display->setSavedScaleX(listItem->getScaleX());
                display->setSavedScaleY(listItem->getScaleY());
            }
        }
        if (!display || !listItem->getParent())
            continue;
        m_displayNodes.emplace_back(display);
        m_allDisplayNodes.emplace_back(display);
        listItem->getParent()->addChild(display, listItem->getLocalZOrder() + 1);
        display->setPosition(listItem->getPosition());
        // A missed drop flies back to this place, and itemInfoReStore puts the sprite there again.
        display->setSavedPosition(listItem->getPosition());
        // The player sees the list picture underneath; this sprite is there for touch and
        // position.
        display->setOpacity(0);
        VKSprite* copy = VKSprite::create(display->getSpriteFileName().c_str());
        // A second way by texture, for a display sprite whose file name does not load.
        if (!copy)
            copy = VKSprite::createWithTexture(display->getTexture(), nullptr);
        if (copy)
        {
            layout->addChild(copy, ZRP008DataCf::floatingCopyZ);
            copy->setSavedZOrder(ZRP008DataCf::floatingCopyZ);
            // Follows from the start, so the copy is already in the right place when a drag makes
            // it visible.
            copy->followNode(display, Vec2(), true, true);
            copy->setOpacity(0);
            m_floatingCopies.emplace_back(copy);
            m_allFloatingCopies.emplace_back(copy);
        }
        // The place is the id that the drop and tap methods apply to the car.
        display->setUserRef(carItemColorInfo::create(place, copy, listItem));
    }
    for (VKScrollItem* item : items)
        item->release();
    // The same test runs again in afterScrollIn; here it already greys the list of a full car
    // before it slides in.
    if (step == Step::GameStepSelectPaster)
    {
        auto self = weakThis();
        car->judgePaterNum([self]() {
            if (P008* scene = self.get())
                scene->setListUsable(false);
        });
    }
}

// Decides whether an item may be touched. Besides growing the item, it lets the "new" mark fade,
// since the player has now noticed it.
bool P008::scrollItemTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    engine::Node* panel = node->getParent() ? node->getParent()->getParent() : nullptr;
    // Items scrolled out of the panel still exist, so a touch outside the panel's rectangle is
    // refused.
    if (!panel || !event->touch || !ZRP008Logical::worldRect(panel).containsPoint(event->touch->getLocation()))
        return false;
    carItemColorInfo* record = recordOf(node);
    ZRP008GameEffect::ItemScaleTo(node, {});
    if (VKSprite* item = record ? record->getListItem() : nullptr)
    {
        engine::WeakPtr<VKSprite> weakItem(item);
        ZRP008GameEffect::ItemScaleTo(item, [weakItem]() {
            if (VKSprite* item = weakItem.get())
                ZRP008GameEffect::objectFadeOut(item->getChildByName("new"), false);
        });
    }
    // The colour the car already has cannot be picked up.
    if (m_gameData->getGameStep() == Step::GameStepSelectColor && record &&
        record->itemId == m_gameData->geSelectCarColor())
        return false;
    ZrTip::handEnd(m_hand.get());
    return true;
}

// Has two phases, told apart by whether the list is paused. First the list scrolls, until the item
// is pulled out to the left; that shows the floating copy and pauses the list. After that the
// display sprite follows the finger, and the copy follows the sprite. itemInfoReStore ends the
// carry by resuming the list.
bool P008::scrollItemTouchMove(engine::Node* node, VKTouchEvent* event)
{
    VKScrollLayer* list = m_currentList.get();
    carItemColorInfo* record = recordOf(node);
    if (!list || !record || !event->touch)
        return false;
    const Vec2 world = event->touch->getLocation();
    if (!list->isScrollPaused() && event->isDragOutLeft(5, 20, 10))
    {
        // Uses the same key as onClickScrollItem, so a tap and a drag in quick succession do not
        // both act.
        if (!VKUtils::canClick("itemClick", ZRP008DataCf::debounceMs))
        {
            if (VKBase* base = asBase(node))
                base->cancelThisTouch(event->touch);
            return false;
        }
        if (VKSprite* copy = record->getFloatingCopy())
        {
            copy->setOpacity(255);
            copy->followNode(node, Vec2(), true, true);
            // Lifts the copy to the highest order handed to a sticker so far.
            copy->setLocalZOrder(s_stickerZ);
        }
        if (VKSprite* item = record->getListItem())
            item->setOpacity(kCarriedItemOpacity);
        const int step = m_gameData->getGameStep();
        if (step == Step::GameStepSelectWheel || step == Step::GameStepSelectDeco)
        {
            // Ends the slow hints and starts them again without their delay of 3 seconds, because
            // the player now needs to see the targets.
            ZRP008GameEffect::hintListEnd(plain(m_hintList));
            ZRP008GameEffect::hintListFadeIn(plain(m_hintList), 0.0f);
        }
        // The finger is in world space, and the sprite's position belongs to its parent's space.
        node->setPosition(node->getParent()->convertToNodeSpace(world));
        list->pauseScroll();
        // A carried item released near where it left the list must still fly back, not count as a tap.
        event->setIsClick(false);
        return false;
    }
    if (list->isScrollPaused())
        node->setPosition(node->getParent()->convertToNodeSpace(world));
    return list->isScrollPaused();
}

// Tests a drop by the rule of the step and passes a hit to the matching drop method, which takes
// care of the item from there. A miss sends the item back to its place in the list. A plain tap
// ends here without effect and is handled by onClickScrollItem.
void P008::scrollItemTouchEnd(engine::Node* node, VKTouchEvent* event)
{
    carItemColorInfo* record = recordOf(node);
    ZRCarDeco* car = getSelectedCar();
    if (!record || !car)
        return;
    VKSprite* body = car->getCar();
    switch (m_gameData->getGameStep())
    {
    case Step::GameStepSelectColor:
        if (ZRP008Logical::selectItemCollisionCar(body, node, false))
        {
            dropColor(record, node);
            return;
        }
        break;
    case Step::GameStepSelectWheel:
    {
        const int pair = ZRP008Logical::wheelIsCollisionWheels(node, car->getFrontWheel(), car->getBackWheel());
        // 1 is the front pair and 2 the back pair; any other answer is a miss.
        if (pair == 1 || pair == 2)
        {
            dropWheel(record, node, pair);
            return;
        }
        break;
    }
    case Step::GameStepSelectPaster:
        // True is taken as a drop on the car. scrollITemCloneEnd uses the same test to decide
        // whether a moved sticker stays.
        if (body && event->touch &&
            ZRTools::isPixelAlphaZero(body, body->convertToNodeSpace(event->touch->getLocation())))
        {
            dropSticker(record, node);
            return;
        }
        break;
    case Step::GameStepSelectDeco:
    {
        // Filled in by the test, and used by dropDeco to find the point again.
        int index = -1;
        if (ZRP008Logical::decoCollisionDecoPoints(node, car->getDecoPointList(), &index))
        {
            dropDeco(record, node, index);
            return;
        }
        break;
    }
    default:
        return;
    }
    if (event->isClick())
        return;
    VKBase* base = asBase(node);
    if (!base)
        return;
    auto self = weakThis();
    engine::WeakPtr<engine::Node> weakNode(node);
    // The list stays paused while the item flies back; itemInfoReStore resumes it on arrival. Node
    // and record are looked up again then, as the step's items may be gone.
    InteractiveAnimation::moveWithEndFunc(node, 0, base->getSavedPosition(),
                                          engine::CallFunc::create(
                                              [self, weakNode]()
                                              {
                                                  P008* scene = self.get();
                                                  engine::Node* node = weakNode.get();
                                                  carItemColorInfo* record = recordOf(node);
                                                  if (!scene || !record)
                                                      return;
                                                  scene->itemInfoReStore(record, node);
                                                  ZRP008GameEffect::ItemScaleToBack(node);
                                                  ZRP008GameEffect::ItemScaleToBack(record->getListItem());
                                              }));
    ZrTip::handEnd(m_hand.get());
    // The hand is ended and started again, so a failed try is followed by a new tip.
    playHandTip();
}

// Applies a tapped item without dragging. Wheels, stickers and decorations find their own target:
// wheels and decoration points take turns, and stickers land at a random place.
void P008::onClickScrollItem(engine::Node* node, VKTouchEvent* event)
{
    if (!VKUtils::canClick("itemClick", ZRP008DataCf::debounceMs))
    {
        if (VKBase* base = asBase(node))
            base->cancelThisTouch(event ? event->touch : nullptr);
        return;
    }
    carItemColorInfo* record = recordOf(node);
    if (!record)
        return;
    switch (m_gameData->getGameStep())
    {
    case Step::GameStepSelectColor:
        // The colour is already on the car, so there is nothing to change and no effect to play.
        if (record->itemId == m_gameData->geSelectCarColor())
            return;
        tapColor(record);
        break;
    case Step::GameStepSelectWheel:
        tapWheel(record, node);
        break;
    case Step::GameStepSelectPaster:
        tapSticker(record, node);
        break;
    case Step::GameStepSelectDeco:
        tapDeco(record, node);
        break;
    default:
        return;
    }
    if (VKSprite* item = record->getListItem())
    {
        engine::WeakPtr<VKSprite> weakItem(item);
        // A short pulse: the picture grows, then its "new" mark fades and it shrinks back.
        ZRP008GameEffect::ItemScaleTo(item, [weakItem]() {
            VKSprite* item = weakItem.get();
            if (!item)
                return;
            ZRP008GameEffect::objectFadeOut(item->getChildByName("new"), false);
            ZRP008GameEffect::ItemScaleToBack(item);
        });
    }
    ZrTip::handEnd(m_hand.get());
}

// Puts an item back after a drop, a miss or a tap: the list scrolls, the copy is transparent and
// follows the display sprite again, the picture is opaque and the sprite is in its saved place.
// Ways out of a carry must come through here, or the list stays paused.
void P008::itemInfoReStore(carItemColorInfo* record, engine::Node* displayNode)
{
    // Done before the record is tested, so the list resumes even if the item is gone.
    if (VKScrollLayer* list = m_currentList.get())
    {
        list->resumeScroll();
        list->updateScrollPosition(0.0f, 0);
    }
    if (!record)
        return;
    if (VKSprite* copy = record->getFloatingCopy())
    {
        copy->setOpacity(0);
        copy->followNode(displayNode, Vec2(), true, true);
    }
    if (VKSprite* item = record->getListItem())
        item->setOpacity(255);
    if (VKBase* base = asBase(displayNode))
        base->restoreSavedPosition(0.0f);
}

void P008::hideCorrect()
{
    VKScrollLayer* list = m_currentList.get();
    if (!list)
        return;
    for (VKScrollItem* item : list->getItems())
    {
        if (engine::Node* node = item->getContentNode())
            showNode(node->getChildByName("correct"), false);
    }
}

// Clears all marks first, so at most one item is marked. The place is counted from 1, like the
// item ids in initTouchBefore, which makes it comparable with the colour number.
void P008::showCorrect()
{
    hideCorrect();
    VKScrollLayer* list = m_currentList.get();
    if (!list)
        return;
    const int selected = m_gameData->geSelectCarColor();
    int place = 0;
    for (VKScrollItem* item : list->getItems())
    {
        ++place;
        engine::Node* node = item->getContentNode();
        if (node && place == selected)
            showNode(node->getChildByName("correct"), true);
    }
}

// Shows a hand dragging a random visible item to its target on the car. The end callback calls
// this method again, so each round picks a new item and, for wheels and decorations, a new target.
void P008::playHandTip()
{
    VKLayerJson* layout = root();
    ZRCarDeco* car = getSelectedCar();
    VKScrollLayer* list = m_currentList.get();
    if (!layout || !car || !list)
        return;
    // Made once and then reused; it is added to the root above the other things.
    if (!m_hand.get())
    {
        VKSprite* hand = VKSprite::create(ZRP008ResCf::hand);
        if (!hand)
            return;
        hand->setOpacity(0);
        // Makes the upper left corner of the picture the point that is moved to item and target.
        hand->setAnchorPoint(Vec2(0.0f, 1.0f));
        layout->addChild(hand, ZRP008DataCf::handZ);
        m_hand = hand;
    }
    if (Common::isWideScreenDevice())
        return;
    m_hand.get()->setOpacity(0);
    const int step = m_gameData->getGameStep();
    // The body is the target for colours and stickers; wheels and decorations replace it below.
    engine::Node* target = car->getCar();
    if (step == Step::GameStepSelectWheel)
    {
        target = VKUtils::randomInt(2) == 1 ? car->getBackWheel() : car->getFrontWheel();
    }
    else if (step == Step::GameStepSelectDeco)
    {
        const std::vector<VKLayer*>& points = car->getDecoPointList();
        if (points.empty())
            return;
        target = points[static_cast<size_t>(VKUtils::randomInt(static_cast<int>(points.size())))];
    }
    if (!target)
        return;
    const std::vector<VKSprite*> displays = getDisplayNodes();
    const engine::Rect panel = ZRP008Logical::worldRect(list->getParent());
    // The filter numbers the items from 1. Those outside the panel, and in the colour step the
    // present colour, are marked before it picks. With 6 items, 5 and 6 outside and colour 2 on
    // the car, the choice is among 1, 3 and 4.
    ZRFilter filter;
    filter.addData(static_cast<int>(displays.size()));
    for (size_t i = 0; i < displays.size(); ++i)
    {
        if (!panel.containsPoint(positionInRoot(displays[i])))
            filter.setFildData(static_cast<int>(i) + 1);
    }
    if (step == Step::GameStepSelectColor)
        filter.setFildData(m_gameData->geSelectCarColor());
    const int start = filter.getFilerRandomData();
    // Outside 1 to the item count there is nothing to point at. The test also guards the index
    // start - 1 below.
    if (start < 1 || start > static_cast<int>(displays.size()))
        return;
    auto self = weakThis();
    ZrTip::handInstructionRandPos(layout, m_hand.get(), positionInRoot(displays[static_cast<size_t>(start - 1)]),
                                  positionInRoot(target), false, kHandDelay, kHandWait, [self]() {
                                      if (P008* scene = self.get())
                                          scene->playHandTip();
                                  });
}

// Creates the target hints as transparent children of the wheels or decoration points, so they
// move with the car. The shared name "hint" lets the drop and tap methods find and hide the one on
// their own target.
void P008::initHintList()
{
    m_hintList.clear();
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    const int step = m_gameData->getGameStep();
    if (step == Step::GameStepSelectWheel)
    {
        VKSprite* front = car->getFrontWheel();
        // Both hints use the front wheel's size: a picture of 80 by 80 puts them at (40, 40) in
        // their wheel.
        const engine::Size size = front ? front->getContentSize() : engine::Size();
        for (VKSprite* wheel : {front, car->getBackWheel()})
        {
            VKSprite* hint = wheel ? VKSprite::create(ZRP008ResCf::wheelHint) : nullptr;
            if (!hint)
                continue;
            hint->setName("hint");
            hint->setOpacity(0);
            hint->setPosition(size.width / 2, size.height / 2);
            wheel->addChild(hint, kHintZ);
            m_hintList.emplace_back(hint);
        }
    }
    else if (step == Step::GameStepSelectDeco)
    {
        for (VKLayer* point : car->getDecoPointList())
        {
            VKSprite* hint = VKSprite::create(ZRP008ResCf::decoHint);
            if (!hint)
                continue;
            hint->setName("hint");
            point->addChild(hint, kHintZ);
            m_hintList.emplace_back(hint);
        }
    }
}

// Makes a second sprite for the jump of a tapped item. The record's own copy is needed back in the
// list at once, so it cannot make the jump itself. The new sprite starts at the copy's place and
// order; without a copy the answer is null.
VKSprite* P008::makeFlyingCopy(VKSprite* floatingCopy)
{
    if (!floatingCopy || !root())
        return nullptr;
    VKSprite* sprite =
        VKSprite::createWithTexture(floatingCopy->getTexture(), floatingCopy->getSpriteFileName().c_str());
    if (!sprite)
        return nullptr;
    sprite->setPosition(floatingCopy->getPosition());
    sprite->setOpacity(255);
    root()->addChild(sprite, floatingCopy->getLocalZOrder());
    return sprite;
}

// ---------------------------------------------------------------- Colour and wheels

void P008::tapColor(carItemColorInfo* record)
{
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    // The body is coloured first and addCarAttach follows, in the same order as in dropColor.
    ZRP008Logical::selectCarColor(car->getCar(), car->getCarId(), record->itemId);
    car->addCarAttach();
    VelliUtils::playParticleInNode(root(), ZRP008ResCf::changeCarParticle, positionInRoot(car->getCar()));
    // Stored before showCorrect, which reads it to place the mark.
    m_gameData->setSelectCarColor(record->itemId);
    showCorrect();
}

// The choice is stored and marked at once, but the car changes colour when the copy lands on it.
// If the player goes on during the jump, the new colour is already the one to be saved.
void P008::dropColor(carItemColorInfo* record, engine::Node* displayNode)
{
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    const int colour = record->itemId;
    m_gameData->setSelectCarColor(colour);
    showCorrect();
    auto self = weakThis();
    engine::WeakPtr<engine::Node> weakNode(displayNode);
    // Colour and weak node are captured instead of the record, which may be gone when the jump
    // ends.
    ZRP008GameEffect::ItemJumpPos(record->getFloatingCopy(), positionInRoot(car->getCar()), [self, weakNode, colour]() {
        P008* scene = self.get();
        ZRCarDeco* car = scene ? scene->getSelectedCar() : nullptr;
        if (!car)
            return;
        ZRP008Logical::selectCarColor(car->getCar(), car->getCarId(), colour);
        car->addCarAttach();
        carItemColorInfo* record = recordOf(weakNode.get());
        scene->itemInfoReStore(record, weakNode.get());
        ZRP008GameEffect::ItemScaleToBack(record ? record->getListItem() : nullptr);
        ZRP008GameEffect::ItemScaleToBack(weakNode.get());
        VelliUtils::playParticleInNode(scene->root(), ZRP008ResCf::changeCarParticle,
                                       scene->positionInRoot(car->getCar()));
        ZrTip::handEnd(scene->m_hand.get());
        ZRP008GameEffect::carScaleToBack(car->getParent());
    }, false);
}

// Puts a wheel picture on one pair: 1 takes the front wheel and the one behind it, 2 the back
// wheel and its partner. Both get the same file, so type 3 loads wheel3.png twice. The type is not
// stored here; dropWheel and tapWheel do that.
void P008::changeWheelPair(int pair, int wheelType)
{
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    VKSprite* first = pair == 1 ? car->getFrontWheel() : car->getBackWheel();
    VKSprite* second = pair == 1 ? car->getFrontBackWheel() : car->getBackBackWheel();
    const std::string file = ZRTools::stringAddIntAddStr("game/p008_car/wheel/wheel", wheelType, ".png");
    for (VKSprite* wheel : {first, second})
    {
        if (wheel)
            wheel->loadSpriteTexture(file.c_str(), false, true);
    }
    VelliUtils::playParticleInNode(root(), ZRP008ResCf::changeItemParticle, positionInRoot(first));
    play("P008:sfx_03");
    engine::WeakPtr<VKSprite> weakFirst(first);
    engine::WeakPtr<VKSprite> weakSecond(second);
    // Both wheels turn, and the end of the first one's turn scales both back.
    ZRP008GameEffect::WheelRotate(first, [weakFirst, weakSecond]() {
        ZRP008GameEffect::carScaleToBack(weakFirst.get());
        ZRP008GameEffect::carScaleToBack(weakSecond.get());
    });
    ZRP008GameEffect::WheelRotate(second, {});
}

// Lets the carried copy jump to the wheel and changes the pair on landing. The item goes back into
// the list at the same moment, because until then its copy is in the air.
void P008::dropWheel(carItemColorInfo* record, engine::Node* displayNode, int pair)
{
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    VKSprite* first = pair == 1 ? car->getFrontWheel() : car->getBackWheel();
    const int wheelType = record->itemId;
    auto self = weakThis();
    engine::WeakPtr<engine::Node> weakNode(displayNode);
    ZRP008GameEffect::ItemJumpPos(
        record->getFloatingCopy(), positionInRoot(first),
        [self, weakNode, pair, wheelType]()
        {
            P008* scene = self.get();
            if (!scene)
                return;
            carItemColorInfo* record = recordOf(weakNode.get());
            scene->itemInfoReStore(record, weakNode.get());
            ZRP008GameEffect::ItemScaleToBack(record ? record->getListItem() : nullptr);
            ZRP008GameEffect::ItemScaleToBack(weakNode.get());
            ZrTip::handEnd(scene->m_hand.get());
            // The type is stored on landing, together with the visible change; tapWheel stores it
            // at the tap.
            if (pair == 1)
                scene->m_gameData->setCurSelectFrontWheelId(wheelType);
            else
                scene->m_gameData->setCurSelectBackWheelId(wheelType);
            ZRCarDeco* car = scene->getSelectedCar();
            VKSprite* first = car ? (pair == 1 ? car->getFrontWheel() : car->getBackWheel()) : nullptr;
            showNode(first ? first->getChildByName("hint") : nullptr, false);
            scene->changeWheelPair(pair, wheelType);
        },
        false);
}

// Applies a tapped wheel with a flying sprite of its own, so the list is free again at once.
void P008::tapWheel(carItemColorInfo* record, engine::Node* displayNode)
{
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    // Taps take turns between the pairs: counts 0, 1 and 2 give front, back, front.
    const int pair = m_wheelTapCount % 2 == 0 ? 1 : 2;
    ++m_wheelTapCount;
    const int wheelType = record->itemId;
    if (pair == 1)
        m_gameData->setCurSelectFrontWheelId(wheelType);
    else
        m_gameData->setCurSelectBackWheelId(wheelType);
    VKSprite* first = pair == 1 ? car->getFrontWheel() : car->getBackWheel();
    // Taken from the floating copy before itemInfoReStore resets that copy.
    VKSprite* flying = makeFlyingCopy(record->getFloatingCopy());
    auto self = weakThis();
    ZRP008GameEffect::ItemJumpPos(flying, positionInRoot(first), [self, pair, wheelType]() {
        if (P008* scene = self.get())
            scene->changeWheelPair(pair, wheelType);
    }, false);
    itemInfoReStore(record, displayNode);
    showNode(first ? first->getChildByName("hint") : nullptr, false);
}

// ---------------------------------------------------------------- Stickers

VKSprite* P008::makeStickerHandle(engine::Node* displayNode)
{
    // Makes the editable sticker in the root. It is a new sprite, because the display sprite
    // returns to the list and can be used again for another sticker of the same kind.
    auto* display = dynamic_cast<VKSprite*>(displayNode);
    if (!display || !root())
        return nullptr;
    VKSprite* handle = VKSprite::createWithTexture(display->getTexture(), display->getSpriteFileName().c_str());
    if (!handle)
        return nullptr;
    // Raised first, so the new handle lies above the stickers placed earlier.
    ++s_stickerZ;
    handle->setOpacity(255);
    handle->setScale(kStickerScale);
    handle->setPosition(positionInRoot(display));
    root()->addChild(handle, s_stickerZ);
    return handle;
}

// Places a sticker where it was dropped and selects it at once, with frame and buttons.
void P008::dropSticker(carItemColorInfo* record, engine::Node* displayNode)
{
    ZRCarDeco* car = getSelectedCar();
    VKSprite* handle = car ? makeStickerHandle(displayNode) : nullptr;
    if (!handle)
        return;
    initPasterCloneTouch(handle);
    showLine(handle);
    handle->setCascadeOpacityEnabled(false);
    // The handle has taken its place from the display sprite, so that sprite can go back to the
    // list only now.
    itemInfoReStore(record, displayNode);
    play("P008:sfx_04");
    auto self = weakThis();
    // The callback is for a car that has reached its number of stickers, and shuts the list.
    car->addPasterAttach(handle, record->itemId, [self]() {
        if (P008* scene = self.get())
            scene->setListUsable(false);
    });
    ZrTip::handEnd(m_hand.get());
}

// Places a tapped sticker near kStickerTapPoint. The jump ends without selecting it, so frame and
// buttons appear when the player touches it.
void P008::tapSticker(carItemColorInfo* record, engine::Node* displayNode)
{
    const int carId = m_gameData->getCurSelectCarID();
    engine::Node* row = sub(ZRP008ResCf::carSelect);
    engine::Node* carNode = row ? row->getChildByName(numbered("car", carId)) : nullptr;
    if (!carNode || !root())
        return;
    // The reference point is taken in the root's space, where the handle lives.
    const Vec2 point = root()->convertToNodeSpace(carNode->convertToWorldSpace(kStickerTapPoint));
    // With dx 100 and dy 40 the sticker lands 100 to the right of the reference point and 40 above
    // it.
    const float dx = static_cast<float>(VKUtils::randomInt(kStickerTapRangeX));
    const float dy = static_cast<float>(VKUtils::randomInt(kStickerTapRangeY));
    VKSprite* handle = makeStickerHandle(displayNode);
    if (!handle)
        return;
    handle->setSavedScaleX(kStickerScale);
    handle->setSavedScaleY(kStickerScale);
    initPasterCloneTouch(handle);
    handle->setCascadeOpacityEnabled(false);
    const int pasterId = record->itemId;
    auto self = weakThis();
    engine::WeakPtr<VKSprite> weakHandle(handle);
    // The sticker is attached when it lands, at the place where it then stands. Both scene and
    // handle are tested, since either may be gone.
    ZRP008GameEffect::ItemJumpPos(handle, point + Vec2(dx, dy), [self, weakHandle, pasterId]() {
        P008* scene = self.get();
        ZRCarDeco* car = scene ? scene->getSelectedCar() : nullptr;
        if (!car || !weakHandle.get())
            return;
        play("P008:sfx_04");
        car->addPasterAttach(weakHandle.get(), pasterId, [self]() {
            if (P008* scene = self.get())
                scene->setListUsable(false);
        });
    }, true);
    itemInfoReStore(record, displayNode);
}

// The stickers on the car belong to the car view and have no touch handlers here. Each gets a
// transparent handle in the root with the same place, turn and scale, which can then be dragged,
// scaled and deleted like a new sticker.
void P008::addExistPaster()
{
    ZRCarDeco* car = getSelectedCar();
    VKLayerJson* layout = root();
    if (!car || !layout)
        return;
    const float halfBody = car->getCar() ? car->getCar()->getContentSize().width / 2 : 0.0f;
    for (engine::Sprite* sticker : car->getPasterList())
    {
        auto* stored = dynamic_cast<ZRCarStruct::carDecoInfo*>(sticker->getUserObject());
        VKSprite* handle = VKSprite::createWithTexture(sticker->getTexture(), nullptr);
        if (!handle || !stored)
            continue;
        ++s_stickerZ;
        handle->setOpacity(0);
        // Into the root's own space (where the handle is added), less the offset the car view adds.
        const Vec2 world = car->convertToWorldSpace(sticker->getPosition());
        // With a body 600 wide, a sticker at root x 500 gets its handle at 500 - 300 = 200.
        handle->setPosition(layout->convertToNodeSpace(world) - Vec2(halfBody, 0.0f));
        handle->setRotationSkewX(sticker->getRotationSkewX());
        handle->setRotationSkewY(sticker->getRotationSkewY());
        handle->setScaleX(sticker->getScaleX());
        handle->setScaleY(sticker->getScaleY());
        layout->addChild(handle, s_stickerZ);
        // The handle gets a record of its own, with the same ids. Gestures change rotation and
        // scale in this one and leave the stored one as it is.
        ZRCarStruct::carDecoInfo* record = ZRCarStruct::carDecoInfo::create(stored->pasterId, stored->serial);
        record->rotation = sticker->getRotationSkewX();
        record->scale = sticker->getScaleX();
        // onScaleWillMove multiplies the new scale by this flag, so it has to be 1 for the sticker
        // to keep its size and direction.
        record->flag = 1;
        handle->setUserObject(record);
        initPasterCloneTouch(handle);
        // The handle itself stays transparent here. With cascading on, its scale and delete
        // buttons would be transparent too.
        handle->setCascadeOpacityEnabled(false);
    }
}

void P008::initPasterCloneTouch(VKSprite* handle)
{
    if (!handle)
        return;
    handle->setEnabled(true, true);
    auto self = weakThis();
    ZrNodeTouchStandard::setTouchEvent(
        handle,
        askScene(self, &P008::scrollItemCloneBegin),
        askScene(self, &P008::scrollItemCloneMoveTo),
        tellScene(self, &P008::scrollITemCloneEnd));
}

// Picks up a placed sticker: it goes to the top, comes off the car and gets the frame.
bool P008::scrollItemCloneBegin(engine::Node* handle, VKTouchEvent* /*event*/)
{
    auto* sticker = dynamic_cast<VKSprite*>(handle);
    ZRCarDeco* car = getSelectedCar();
    // A tapped sticker still jumping has no record yet; it attaches when it lands.
    if (!sticker || !car || !stickerRecordOf(sticker))
        return false;
    ++s_stickerZ;
    sticker->setLocalZOrder(s_stickerZ);
    // While it is dragged the sticker is not attached. scrollITemCloneEnd either attaches it at
    // the new place or removes it for good.
    car->removePatsterAttach(sticker, {});
    showLine(sticker);
    return true;
}

bool P008::scrollItemCloneMoveTo(engine::Node* /*handle*/, VKTouchEvent* /*event*/)
{
    return true;
}

// Ends a drag. On the car the sticker is attached again with the id from its record; beside the
// car it fades out and its place becomes free.
void P008::scrollITemCloneEnd(engine::Node* handle, VKTouchEvent* event)
{
    auto* sticker = dynamic_cast<VKSprite*>(handle);
    ZRCarDeco* car = getSelectedCar();
    VKSprite* body = car ? car->getCar() : nullptr;
    if (!sticker || !body || !event->touch)
        return;
    // The finger's place decides, not the sticker's centre, as in the drop from the list.
    if (ZRTools::isPixelAlphaZero(body, body->convertToNodeSpace(event->touch->getLocation())))
    {
        if (ZRCarStruct::carDecoInfo* record = stickerRecordOf(sticker))
            car->addPasterAttach(sticker, record->pasterId, {});
        return;
    }
    // The selection is cleared and the update stopped before the fade, so no frame is drawn around
    // a sticker that is going away. It is also shut, so it cannot be picked up while fading.
    m_selectedSticker = nullptr;
    unscheduleUpdate();
    sticker->setEnabled(false, true);
    showNode(m_frameLine.get(), false);
    ZRP008GameEffect::objectFadeOut(sticker, true);
    auto self = weakThis();
    // With one sticker less the car can take another, so the list is opened.
    car->removePatsterAttach(sticker, [self]() {
        if (P008* scene = self.get())
            scene->setListUsable(true);
    });
}

// Moves the selection to this sticker. The buttons of the previous one are hidden first, so one
// sticker at a time shows them; for a sticker that is already selected they are hidden and shown
// again.
void P008::showLine(VKSprite* handle)
{
    if (VKSprite* previous = m_selectedSticker.get())
    {
        showNode(previous->getChildByName(kScaleButton), false);
        showNode(previous->getChildByName(kDeleteButton), false);
    }
    // A sticker selected for the first time has no buttons yet; showDrawLine creates them below.
    showNode(handle->getChildByName(kScaleButton), true);
    showNode(handle->getChildByName(kDeleteButton), true);
    m_selectedSticker = handle;
    showDrawLine(handle);
    showNode(m_frameLine.get(), true);
    scheduleUpdate();
}

// Prepares a sticker for its frame the first time it is selected. The four corner markers are
// children of the sticker, so they turn and scale with it; the presence of the first tells that
// the work is done.
void P008::showDrawLine(VKSprite* handle)
{
    if (handle->getChildByName(kCornerNames[0]))
        return;
    for (const char* name : kCornerNames)
    {
        engine::LayerColor* corner = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kCornerSide, kCornerSide);
        corner->setName(name);
        handle->addChild(corner);
    }
    // The line and the markers must both exist before drawLine can place the corners and draw
    // between them.
    initDrawLine();
    drawLine(handle);
    if (HDrawLine* line = m_frameLine.get())
        line->setLocalZOrder(handle->getLocalZOrder() - 1);
    createScaleButton(handle);
    createDeleteButton(handle);
}

// One frame line serves all stickers. It is made on first need and reused while it lives, since
// one sticker at a time is selected.
void P008::initDrawLine()
{
    if (m_frameLine.get() || !root())
        return;
    engine::Sprite* brush = engine::Sprite::create(ZRP008ResCf::lineBrush);
    if (!brush)
    {
        logLine("P008::initDrawLine", std::string("cannot load ") + ZRP008ResCf::lineBrush);
        return;
    }
    brush->setOpacity(255);
    engine::BlendFunc blend;
    blend.src = kGlOne;
    blend.dst = kGlOneMinusSrcAlpha;
    brush->setBlendFunc(blend);
    brush->setScale(kBrushScale);
    HDrawLine* line = HDrawLine::create(root(), brush);
    // HDrawLine is dotted unless told otherwise; the frame is solid.
    line->setIsInterceptive(false);
    // At (0, 0) in the root, points in the root's space can be handed to the line unchanged.
    line->setPosition(0.0f, 0.0f);
    root()->addChild(line, ZRP008DataCf::frameLineZ);
    m_frameLine = line;
}

void P008::drawLine(VKSprite* handle)
{
    const engine::Size size = handle->getContentSize();
    // The markers lie outside the picture. For a sticker of 100 by 60 they are (-22, 80), (-22,
    // -20), (122, 80) and (122, -20): upper left, lower left, upper right, lower right. The delete
    // button sits at the first and the scale button at the last.
    const Vec2 places[] = {Vec2(-kCornerInsetX, size.height + kCornerInsetY), Vec2(-kCornerInsetX, -kCornerInsetY),
                           Vec2(size.width + kCornerInsetX, size.height + kCornerInsetY),
                           Vec2(size.width + kCornerInsetX, -kCornerInsetY)};
    for (int i = 0; i < 4; ++i)
    {
        if (engine::Node* corner = handle->getChildByName(kCornerNames[i]))
            corner->setPosition(places[i]);
    }
    updateDrawLine();
}

// Draws the frame of the selected sticker as it stands now. Without a selection or a line it
// returns, so it may be called in any state.
void P008::updateDrawLine()
{
    VKSprite* handle = m_selectedSticker.get();
    HDrawLine* line = m_frameLine.get();
    if (!handle || !line || !root())
        return;
    // The picture keeps earlier strokes, so without clearing a moving sticker would leave a trail
    // of frames.
    line->renderTextureClear();
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i)
    {
        engine::Node* corner = handle->getChildByName(kCornerNames[i]);
        if (!corner)
            return;
        // Converting through the sticker applies its turn and scale, so the frame becomes a turned
        // rectangle in the root's space.
        corners[i] = root()->convertToNodeSpace(handle->convertToWorldSpace(corner->getPosition()));
    }
    // The markers are not stored in the order of the outline. The path 1, 0, 2, 3, 1 goes up the
    // left side, along the top, down the right side and back along the bottom.
    line->drawLine(corners[1], corners[0]);
    line->drawLine(corners[0], corners[2]);
    line->drawLine(corners[2], corners[3]);
    line->drawLine(corners[3], corners[1]);
}

// Drops the selection but leaves the sticker on the car. The line is hidden and kept, ready for
// the next showLine.
void P008::removeLine()
{
    VKSprite* handle = m_selectedSticker.get();
    if (!handle)
        return;
    showNode(handle->getChildByName(kScaleButton), false);
    showNode(handle->getChildByName(kDeleteButton), false);
    showNode(m_frameLine.get(), false);
    unscheduleUpdate();
    m_selectedSticker = nullptr;
}

void P008::createScaleButton(VKSprite* handle)
{
    VKSprite* button = VKSprite::create(ZRP008ResCf::scaleNormal);
    if (!button)
        return;
    if (button->getTexture())
        button->getTexture()->setAntiAliasTexParameters();
    const engine::Size size = handle->getContentSize();
    button->setName(kScaleButton);
    button->setPosition(size.width + kCornerInsetX, -kCornerInsetY);
    handle->addChild(button, kButtonZ);
    // Undoes the sticker's scale, so the button shows at its own size: at 0.55 it is scaled by
    // about 1.82. The absolute value keeps it upright on a sticker with a negative scale.
    button->setScale(std::fabs(1.0f / handle->getScaleX()));
    // Kept in the root's space, not the parent's, because onScaleWillMove measures from it. The
    // button must already be a child for positionInRoot to work.
    button->setSavedPosition(positionInRoot(button));
    auto self = weakThis();
    ZrNodeTouchStandard::setTouchEvent(
        button,
        askScene(self, &P008::onScaleTouchBegin),
        askScene(self, &P008::onScaleWillMove),
        tellScene(self, &P008::onScaleTouchEnd));
}

void P008::createDeleteButton(VKSprite* handle)
{
    VKSprite* button = VKSprite::create(ZRP008ResCf::deleteNormal);
    if (!button)
        return;
    if (button->getTexture())
        button->getTexture()->setAntiAliasTexParameters();
    button->setName(kDeleteButton);
    button->setPosition(-kCornerInsetX, handle->getContentSize().height + kCornerInsetY);
    handle->addChild(button, kButtonZ);
    // The same counter-scale as on the scale button.
    button->setScale(std::fabs(1.0f / handle->getScaleX()));
    auto self = weakThis();
    ZrNodeTouchStandard::setTouchEvent(
        button,
        askScene(self, &P008::onDeleteTouchBegin),
        askScene(self, &P008::onDeleteWillMove),
        tellScene(self, &P008::onDeleteTouchEnd));
}

// Starts turning and scaling. The sticker comes off the car for the gesture, and onScaleTouchEnd
// attaches it with its new values.
bool P008::onScaleTouchBegin(engine::Node* button, VKTouchEvent* /*event*/)
{
    auto* sprite = dynamic_cast<VKSprite*>(button);
    auto* handle = sprite ? dynamic_cast<VKSprite*>(sprite->getParent()) : nullptr;
    ZRCarDeco* car = getSelectedCar();
    if (!handle || !car)
        return false;
    sprite->loadSpriteTexture(ZRP008ResCf::scalePressed, false, true);
    if (sprite->getTexture())
        sprite->getTexture()->setAntiAliasTexParameters();
    car->removePatsterAttach(handle, {});
    handle->setOpacity(255);
    showNode(m_frameLine.get(), true);
    // Where the button stands now: the sticker may have been dragged since the last gesture.
    sprite->setSavedPosition(positionInRoot(sprite));
    return true;
}

// atan2 counts counter-clockwise from the x axis, from -180 to 180; this turns it into clockwise
// degrees from 0 to below 360. Straight down, (0, -1), gives -90 and so 90; straight up, (0, 1),
// gives 90 and so 270.
float P008::clockwiseDegrees(const Vec2& direction)
{
    const float counterClockwise = std::atan2(direction.y, direction.x) * 180.0f / 3.14159265f;
    return counterClockwise <= 0.0f ? -counterClockwise : 360.0f - counterClockwise;
}

// Turns and scales the sticker from the finger's place around its centre. The two are tracked
// differently: the scale is worked out from the start of the gesture, with record->scale unchanged
// until the end, while the rotation is summed up from one move to the next.
bool P008::onScaleWillMove(engine::Node* button, VKTouchEvent* event)
{
    auto* sprite = dynamic_cast<VKSprite*>(button);
    auto* handle = sprite ? dynamic_cast<VKSprite*>(sprite->getParent()) : nullptr;
    ZRCarStruct::carDecoInfo* record = stickerRecordOf(handle);
    if (!record || !event->touch)
        return false;
    // Touches are in world space; the handle and the button's start are in the root's.
    const Vec2 centre = positionInRoot(handle);
    const Vec2 start = sprite->getSavedPosition();
    const Vec2 touch = touchInRoot(event->touch->getLocation());
    const Vec2 previous = touchInRoot(event->touch->getPreviousLocation());
    const float startDistance = (start - centre).length();
    // A button on the centre leaves no distance to compare with, and the division below would
    // fail.
    if (startDistance <= 0.0f)
        return false;
    // The ratio of the finger's distance to the button's starting distance. With 150 against 100
    // and a scale of 0.55 the result is 0.825; results are held between 0.5 and 2 before the flag
    // is applied.
    float scale = (touch - centre).length() / startDistance * record->scale;
    scale = std::clamp(scale, kScaleMin, kScaleMax) * static_cast<float>(record->flag);
    float angle = clockwiseDegrees(touch - centre);
    const float previousAngle = clockwiseDegrees(previous - centre);
    // The angle jumps at the x axis. From 350 to 10 the new angle becomes 370 and the turn 20
    // instead of -340; the other way, from 10 to 350, it becomes -10 and the turn -20.
    if (angle <= 90.0f && previousAngle >= 270.0f && previousAngle <= 360.0f)
        angle += 360.0f;
    if (previousAngle >= 0.0f && previousAngle <= 90.0f && angle >= 270.0f && angle <= 360.0f)
        angle -= 360.0f;
    record->rotation += angle - previousAngle;
    handle->setRotationSkewX(record->rotation);
    handle->setRotationSkewY(record->rotation);
    handle->setScale(scale);
    for (const char* name : {kScaleButton, kDeleteButton})
    {
        if (engine::Node* child = handle->getChildByName(name))
        {
            // The opposite turn and the inverse scale keep the buttons upright and equally large
            // while the sticker changes.
            child->setRotation(-record->rotation);
            child->setScale(scale != 0.0f ? std::fabs(1.0f / scale) : 1.0f);
        }
    }
    // The button is not moved by itself; as a child it has already gone along with the sticker.
    return false;
}

void P008::onScaleTouchEnd(engine::Node* button, VKTouchEvent* /*event*/)
{
    auto* sprite = dynamic_cast<VKSprite*>(button);
    auto* handle = sprite ? dynamic_cast<VKSprite*>(sprite->getParent()) : nullptr;
    ZRCarStruct::carDecoInfo* record = stickerRecordOf(handle);
    ZRCarDeco* car = getSelectedCar();
    if (!record || !car)
        return;
    sprite->loadSpriteTexture(ZRP008ResCf::scaleNormal, false, true);
    sprite->setSavedPosition(positionInRoot(sprite));
    // Becomes the base for the next gesture. The size alone is stored, since the sign comes from
    // the flag.
    record->scale = std::fabs(handle->getScaleX());
    // Taken off before it is attached again, so the car gets the sticker once, with its new turn
    // and scale.
    car->removePatsterAttach(handle, {});
    car->addPasterAttach(handle, record->pasterId, {});
}

bool P008::onDeleteTouchBegin(engine::Node* button, VKTouchEvent* /*event*/)
{
    auto* sprite = dynamic_cast<VKSprite*>(button);
    if (!sprite)
        return false;
    sprite->loadSpriteTexture(ZRP008ResCf::deletePressed, false, true);
    // Shut at once, so a second touch cannot start another deletion.
    sprite->setEnabled(false, true);
    play("Common:Bounce");
    showNode(m_frameLine.get(), false);
    return true;
}

bool P008::onDeleteWillMove(engine::Node* /*button*/, VKTouchEvent* /*event*/)
{
    return false;
}

// Deletes the sticker the button belongs to, from the car first and then from the tree.
void P008::onDeleteTouchEnd(engine::Node* button, VKTouchEvent* /*event*/)
{
    auto* sprite = dynamic_cast<VKSprite*>(button);
    auto* handle = sprite ? dynamic_cast<VKSprite*>(sprite->getParent()) : nullptr;
    ZRCarDeco* car = getSelectedCar();
    if (!handle || !car)
        return;
    // The handler removes its own button's parent.
    handle->retain();
    sprite->loadSpriteTexture(ZRP008ResCf::deleteNormal, false, true);
    auto self = weakThis();
    car->removePatsterAttach(handle, [self]() {
        if (P008* scene = self.get())
            scene->setListUsable(true);
    });
    // updateDrawLine then finds no sticker and returns, even though the update is still scheduled.
    if (m_selectedSticker.get() == handle)
        m_selectedSticker = nullptr;
    handle->removeFromParent();
    handle->release();
}

// ---------------------------------------------------------------- Decorations

void P008::initIsHaveDecoTouch(int step)
{
    // Shows the decorations stored with the car when the decoration step opens. A decoId of 0
    // marks an empty point.
    ZRCarDeco* car = getSelectedCar();
    if (step != Step::GameStepSelectDeco || !car)
        return;
    for (VKLayer* point : car->getDecoPointList())
    {
        ZRCarStruct::carDecoPointLayerInfo* info = pointRecordOf(point);
        if (info && info->decoId != 0)
            initNewDeco(point->getChildByName("sprite"), point, info->decoId);
    }
}

// Puts an animated decoration on a point. Base and decoration hold each other as user references:
// the base's side lets a new decoration replace the old one, the other side leads onPasterClick
// back to the base. Whoever takes a decoration away has to cut the link, as onPasterClick and the
// destructor do.
void P008::initNewDeco(engine::Node* base, VKLayer* point, int decoId)
{
    VKBase* baseNode = asBase(base);
    if (!baseNode || !point)
    {
        logLine("P008::initNewDeco", "a deco point without its base");
        return;
    }
    // A point holds one decoration, so the earlier one is removed first.
    if (auto* previous = dynamic_cast<engine::Node*>(baseNode->getUserRef()))
        previous->removeFromParent();
    VKSkeletonAnimation* deco = VKSkeletonAnimation::createWithFile(decoFile(decoId).c_str());
    if (!deco)
    {
        logLine("P008::initNewDeco", "cannot load " + decoFile(decoId));
        return;
    }
    deco->noClickMoveEffect();
    deco->setEnabled(true, true);
    auto self = weakThis();
    deco->setOnClick(tellScene(self, &P008::onPasterClick));
    deco->setUserRef(base);
    deco->setOpacity(255);
    deco->playAnimation("aniRun", true, 0);
    deco->setPosition(base->getPosition());
    point->addChild(deco, base->getLocalZOrder());
    baseNode->setUserRef(deco);
    // The base is transparent but stays in the tree, because it carries the position and the
    // reference for the next decoration.
    base->setOpacity(0);
}

// A tap takes a placed decoration off. The base lets go of it, so a later initNewDeco does not try
// to remove it again, and it is shut so that further taps during the shake do nothing.
void P008::onPasterClick(engine::Node* deco, VKTouchEvent* /*event*/)
{
    VKBase* decoNode = asBase(deco);
    if (!decoNode)
        return;
    auto* base = dynamic_cast<engine::Node*>(decoNode->getUserRef());
    if (VKBase* baseNode = asBase(base))
        baseNode->setUserRef(nullptr);
    // A removed decoration is not saved.
    if (ZRCarStruct::carDecoPointLayerInfo* info = pointRecordOf(deco->getParent()))
        info->decoId = 0;
    decoNode->setEnabled(false, true);
    ZRP008GameEffect::shakeAction(deco);
}

void P008::dropDeco(carItemColorInfo* record, engine::Node* displayNode, int pointIndex)
{
    ZRCarDeco* car = getSelectedCar();
    VKLayer* point = car ? car->getDecoPointByID(pointIndex) : nullptr;
    ZRCarStruct::carDecoPointLayerInfo* info = pointRecordOf(point);
    if (!info)
        return;
    const int decoId = record->itemId;
    // Recorded before the jump, so the point counts as filled even if the step changes while the
    // copy is in the air.
    info->decoId = decoId;
    // Decorations 3 and 4 fly to the point itself, the others 50 above it: a point at y 200 gives
    // 250. This changes the end of the jump alone, as initNewDeco puts the decoration at the
    // base's position.
    const float raise = decoId == 3 || decoId == 4 ? 0.0f : kDecoRaise;
    auto self = weakThis();
    engine::WeakPtr<engine::Node> weakNode(displayNode);
    engine::WeakPtr<VKLayer> weakPoint(point);
    ZRP008GameEffect::ItemJumpPos(record->getFloatingCopy(), positionInRoot(point) + Vec2(0.0f, raise),
                                  [self, weakNode, weakPoint, decoId]() {
                                      P008* scene = self.get();
                                      VKLayer* point = weakPoint.get();
                                      if (!scene || !point)
                                          return;
                                      carItemColorInfo* record = recordOf(weakNode.get());
                                      scene->itemInfoReStore(record, weakNode.get());
                                      ZRP008GameEffect::ItemScaleToBack(weakNode.get());
                                      ZRP008GameEffect::ItemScaleToBack(record ? record->getListItem() : nullptr);
                                      VelliUtils::playParticleInNode(scene->root(), ZRP008ResCf::changeItemParticle,
                                                                     scene->positionInRoot(point));
                                      ZrTip::handEnd(scene->m_hand.get());
                                      play("P008:sfx_05");
                                      // The real decoration appears at the end of the jump, when
                                      // the floating copy has gone back to the list.
                                      scene->initNewDeco(point->getChildByName("sprite"), point, decoId);
                                      showNode(point->getChildByName("hint"), false);
                                      ZRP008GameEffect::carScaleToBack(point);
                                  },
                                  false);
}

// Puts a tapped decoration on the next point in turn, with a flying sprite of its own.
void P008::tapDeco(carItemColorInfo* record, engine::Node* displayNode)
{
    ZRCarDeco* car = getSelectedCar();
    const int count = car ? static_cast<int>(car->getDecoPointList().size()) : 0;
    if (count == 0)
    {
        // The early returns restore the item as well, so a tap without a result does not leave it
        // in a changed state.
        itemInfoReStore(record, displayNode);
        return;
    }
    // Runs from 1 to the number of points and then starts over: with 3 points the taps go to 1, 2,
    // 3 and 1, and replace what stands there.
    ++m_decoCursor;
    if (m_decoCursor > count)
        m_decoCursor = 1;
    VKLayer* point = car->getDecoPointByID(m_decoCursor);
    ZRCarStruct::carDecoPointLayerInfo* info = pointRecordOf(point);
    if (!info)
    {
        itemInfoReStore(record, displayNode);
        return;
    }
    const int decoId = record->itemId;
    info->decoId = decoId;
    const float raise = decoId == 3 || decoId == 4 ? 0.0f : kDecoRaise;
    VKSprite* flying = makeFlyingCopy(record->getFloatingCopy());
    auto self = weakThis();
    engine::WeakPtr<VKLayer> weakPoint(point);
    engine::WeakPtr<VKSprite> weakFlying(flying);
    ZRP008GameEffect::ItemJumpPos(flying, positionInRoot(point) + Vec2(0.0f, raise),
                                  [self, weakPoint, weakFlying, decoId]() {
                                      P008* scene = self.get();
                                      VKLayer* point = weakPoint.get();
                                      if (!scene || !point)
                                          return;
                                      play("P008:sfx_05");
                                      VelliUtils::playParticleInNode(scene->root(), ZRP008ResCf::changeItemParticle,
                                                                     scene->positionInRoot(point));
                                      ZRP008GameEffect::carScaleToBack(point);
                                      ZRP008GameEffect::carScaleToBack(weakFlying.get());
                                      showNode(point->getChildByName("hint"), false);
                                      scene->initNewDeco(point->getChildByName("sprite"), point, decoId);
                                  },
                                  false);
    itemInfoReStore(record, displayNode);
}

// ---------------------------------------------------------------- Finish

void P008::writeCarInfo()
{
    // Hands level, colour and wheels to the car and saves once, after the last of them. Stickers
    // and decorations are not written here, because they were put into the car's own lists and
    // records as they were placed.
    ZRCarDeco* car = getSelectedCar();
    if (!car)
        return;
    car->writePlayerLevel(m_gameData->getLevel());
    car->writeCarColorInfo(m_gameData->geSelectCarColor());
    car->writeFrontWheelInfo(m_gameData->getCurSelectFrontWheelId());
    car->writeBackWheelInfo(m_gameData->getCurSelectBackWheelId());
    car->saveFile();
}

// Plays the ending: Velli walks in, then the board with the final question opens. When she, her
// skeleton or her stand is missing, arrive is called directly, so the board still comes up.
void P008::gameWillOver()
{
    VKLayerJson* layout = root();
    if (!layout)
        return;
    // The window's centre as the root sees it (off centre on a wide screen otherwise).
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const Vec2 centre = layout->convertToNodeSpace(Vec2(window.width / 2, window.height / 2));
    VelliUtils::playParticleInNode(layout, ZRP008ResCf::finishParticle, centre);

    auto self = weakThis();
    // Runs at the end of the walk or at once without one. It uses nothing but the weak scene, so
    // the scene may be left during the walk.
    auto arrive = [self]() {
        P008* scene = self.get();
        if (!scene)
            return;
        Common::sound.stop("Common:walk");
        play("Velli:happy");
        engine::Node* velli = scene->root() ? scene->root()->getChildByName("velliWalker") : nullptr;
        if (auto* walker = dynamic_cast<Velli*>(velli))
        {
            if (walker->velliSkeleton)
                walker->velliSkeleton->playAnimation("aniHappy1", true, 0);
        }
        // Shuts everything; the two buttons of the board are opened one by one after the board has
        // come in.
        enableNode(scene->root(), false, true);
        play("Common:popup");
        scene->playAnimation("CarBoardIn");
        scene->runActionDelay(scene->animationDuration("CarBoardIn"), [self]() {
            P008* scene = self.get();
            if (!scene)
                return;
            VKButton* ok = scene->root()->getSubButton("ok");
            VKButton* cancel = scene->root()->getSubButton("cancel");
            if (!ok || !cancel)
                logLine("P008::gameWillOver", "no \"ok\" or \"cancel\" on the board, the game cannot end");
            if (ok)
            {
                ok->setEnabled(true, true);
                ok->setClickAniType(static_cast<VKButton::ClickAniType>(2));
                ZrNodeTouchStandard::setTouchEvent(
                    ok,
                    askScene(self, &P008::onBoardOkTouchBegin),
                    askScene(self, &P008::onBoardOkWillMove),
                    tellScene(self, &P008::onBoardOkTouchEnd));
            }
            if (cancel)
            {
                cancel->setEnabled(true, true);
                cancel->setClickAniType(static_cast<VKButton::ClickAniType>(2));
                ZrNodeTouchStandard::setTouchEvent(
                    cancel,
                    askScene(self, &P008::onBoardCancelTouchBegin),
                    askScene(self, &P008::onBoardCancelWillMove),
                    tellScene(self, &P008::onBoardCancelTouchEnd));
            }
        });
    };

    // Velli::create() is the workshop's Velli with her own sounds on.
    Velli* velli = Velli::create();
    VKSkeletonAnimation* skeleton = velli ? velli->velliSkeleton : nullptr;
    if (velli)
    {
        // arrive finds her again by this name.
        velli->setName("velliWalker");
        velli->setPosition(centre);
        velli->loadClothes();
        engine::Node* marker = sub(ZRP008ResCf::velliZNode);
        // One below the marker, so that what stands at the marker's order covers her; without a
        // marker the order is 0.
        layout->addChild(velli, marker ? marker->getLocalZOrder() - 1 : 0);
    }
    engine::Node* stand = sub(ZRP008ResCf::velliPos);
    if (!skeleton || !skeleton->getParent() || !stand)
    {
        logLine("P008::gameWillOver", "no Velli to walk in");
        arrive();
        return;
    }
    const char* mixes[] = {"aniHappy1", "aniWalk"};
    // Lets walking pass into the happy animation over 0.2 seconds instead of jumping.
    skeleton->setAnimationMix(mixes, 2, kVelliMix);
    skeleton->playAnimation("aniWalk", true, 0);
    skeleton->setScale(stand->getScaleX(), stand->getScaleY());
    // Velli's own layout need not match the root: go through world space.
    engine::Node* space = skeleton->getParent();
    const Vec2 goal = space->convertToNodeSpace(layout->convertToWorldSpace(positionInRoot(stand)));
    // 500 to the right of her stand, so she walks in to the left.
    const Vec2 start =
        space->convertToNodeSpace(layout->convertToWorldSpace(positionInRoot(stand) + Vec2(kVelliStart, 0)));
    skeleton->setPosition(start);
    play("Common:walk");
    InteractiveAnimation::move(skeleton, 1, goal, kVelliWalkDelay, kVelliWalkSeconds, Vec2(), 1.0f, nullptr,
                               engine::CallFunc::create(arrive));
}

// Stores the answer. Both buttons are tagged as used, and their begin handlers refuse a tagged
// button, so the board can be answered once. The picked car's id goes to the key-value store and
// is flushed at once, before the scene is left.
void P008::answerBoard(engine::Node* /*button*/, bool isVelliInCar)
{
    // Either answer closes the board for both buttons.
    for (const char* name : {"ok", "cancel"})
    {
        if (engine::Node* button = sub(name))
            button->setTag(ZRP008DataCf::usedButtonTag);
    }
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("curDecoCarID", m_gameData->getCurSelectCarID());
    store.flush();
    GameManager::getInstance()->setVelliIsInCar(isVelliInCar);
}

// The answer counts when the finger goes down. Lifting it then closes the board and leaves the
// scene, which is why the touch is accepted here.
bool P008::onBoardOkTouchBegin(engine::Node* button, VKTouchEvent* /*event*/)
{
    if (button->getTag() == ZRP008DataCf::usedButtonTag)
        return false;
    answerBoard(button, true);
    return true;
}

bool P008::onBoardOkWillMove(engine::Node* /*button*/, VKTouchEvent* /*event*/)
{
    return false;
}

void P008::onBoardOkTouchEnd(engine::Node* /*button*/, VKTouchEvent* /*event*/)
{
    playAnimation("CarBoardOut");
    gotoNextGame();
}

// As for "ok", but Velli does not ride in the car, and the board already closes when the finger
// goes down.
bool P008::onBoardCancelTouchBegin(engine::Node* button, VKTouchEvent* /*event*/)
{
    if (button->getTag() == ZRP008DataCf::usedButtonTag)
        return false;
    playAnimation("CarBoardOut");
    answerBoard(button, false);
    return true;
}

bool P008::onBoardCancelWillMove(engine::Node* /*button*/, VKTouchEvent* /*event*/)
{
    return false;
}

void P008::onBoardCancelTouchEnd(engine::Node* /*button*/, VKTouchEvent* /*event*/)
{
    gotoNextGame();
}

// The picture is taken before the game is finished, while the scene still stands;
// onScreenSnapShotBefore hides the board and the back button for it.
void P008::gotoNextGame()
{
    screenSnapShot();
    finishGame(3);
}
