/*
 * Runs a grilling round: three visitors walk in, wish for foods and leave once served. init builds
 * grid, foods, visitors and touch handlers, onEnterTransitionDidFinish starts the walk-in, and
 * onIntroEnd opens play. From there the touch handlers move a food between the states of its
 * P003Shape, while update advances hints, tools and depth each frame; state changes that must wait
 * for a movement sit in playAction's callbacks. Serving empties the wish lists, a visitor's last
 * wish starts the way out, and the last departure ends the round with hearts for the elapsed time.
 */
#include "game/minigames/barbecue/P003.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKActionSetEnabled.h"
#include "framework/nodes/VKActionSetZOrder.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/P003FoodTemplate.h"
#include "game/core/PLoader.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/QdHintNode.h"
#include "game/core/QdUtils.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "game/mainmap/ModelBase.h"
#include "game/minigames/barbecue/P003Grid.h"
#include "game/minigames/barbecue/P003Shape.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/clock/Random.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace
{

// A static object: its constructor runs during program start-up and receives the functions that
// build the scene and preload its layout.
const PLoader g_barbecueLoader(GameNumberBarbecue, P003::createSceneNode, P003::asyncLoadSceneResource);

const char* const kLogTag = "P003";
const char* const kHandFile = "game/p000_general/hand03.png";
const char* const kArrowFile = "game/p003_bbq/arrow.png";
const char* const kWishPattern = "game/p003_bbq/food/%d/%02dA.png";
const char* const kIdle = "aniIdle";
const char* const kWalk = "aniWalk";
const char* const kHappy = "aniHappy";
const char* const kWalkSound = "Common:walk";
const char* const kGrillOnSound = "P003:sfx_11";
const char* const kGrillOffSound = "P003:sfx_09";
const char* const kBrushSound = "P003:sfx_08";
const char* const kShakerSound = "P003:sfx_03";
const char* const kIntroSchedule = "playIntroSchedule";
const char* const kTipDragFood = "DragFood";
const char* const kTipPutFood = "PutFood";
const char* const kTipNone = "null";
// The index is also cast to ModelName in initNPC, so the order has to follow that enum and the
// length has to equal kModelCount. The texts double as names of the placeholder nodes in the
// layout.
const char* const kModelNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"};
constexpr int kModelCount = 7;
constexpr int kSeatCount = 3;
// initWishes relies on this number: six small wishes with at most two per id need at least three
// different ids.
constexpr int kSourceSmallCount = 4;
constexpr float kOffscreenStart = -150.0f;
constexpr float kOffscreenStartWide = -250.0f;
constexpr float kLeaveMargin = 150.0f;
constexpr float kPickUpScale = 1.05f;
constexpr float kPlaceSeconds = 0.1f;
constexpr float kFadeBackSeconds = 0.3f;
constexpr float kTurnSeconds = 0.2f;
constexpr float kTurnRise = 30.0f;
constexpr float kToPlateSeconds = 0.2f;
constexpr float kWishFadeSeconds = 0.1f;
constexpr float kWishMoveSpeed = 500.0f;
constexpr float kThrowSpeed = 500.0f;
constexpr float kThrowSpinPerSecond = 1080.0f;
constexpr float kThrowDropSeconds = 0.2f;
constexpr float kShakerAngle = -135.0f;
constexpr float kMiddleWishAngle = -120.0f;
constexpr float kBrushLowAngle = -30.0f;
constexpr float kBrushSpeed = 100.0f;
constexpr float kLidOpenAngle = -90.0f;
constexpr float kLidDegreesPerSecond = 360.0f;
constexpr float kArrowDrop = 20.0f;
constexpr float kArrowSeconds = 0.3f;
constexpr int kTipCellX = 4;
constexpr int kTipCellY = 2;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

std::string format2(const char* pattern, int a, int b)
{
    char text[128];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

VKBase* baseOf(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

engine::Vec2 worldOf(engine::Node* node)
{
    return VelliUtils::getPositionWorld(node);
}

engine::Rect worldRect(engine::Node* node)
{
    VKBase* base = baseOf(node);
    return base ? base->getContentRectInWorld() : engine::Rect();
}

bool nameHas(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// Fisher-Yates with one generator, drawing as the shared shuffle helper does.
template <typename T>
void shuffleWith(std::mt19937& generator, std::vector<T>& list)
{
    // Starts at the second element, so a list of none or one stays as it is. Each element trades
    // places with an index drawn up to its own, which may be itself.
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[VelliUtils::drawUpTo(generator, static_cast<uint32_t>(i))]);
}

std::vector<int> oneTo(int count)
{
    std::vector<int> ids;
    for (int id = 1; id <= count; ++id)
        ids.push_back(id);
    return ids;
}

// Depth falls by 10 for each row up and rises by 1 for each column, so a lower row covers the one
// above it. Cell (4, 2) gives 4 - 20 + 170 = 154 and cell (4, 1) gives 164. The rows stay apart as
// long as the grid has no more than ten columns.
int cellZ(const P003Grid::P003Vec2& cell)
{
    return cell.x - 10 * cell.y + 170;
}

} // namespace

engine::Node* P003::createSceneNode(void* data)
{
    auto* scene = new P003();
    scene->setUserData(data);
    scene->autorelease();
    // A failed set-up still leaves a scene to show, as every registered scene does.
    scene->init();
    return scene;
}

void P003::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

// Both limits are inclusive: a time exactly at kThreeHeartsSeconds still earns three. One heart is
// the floor, however long the round took.
int P003::heartsForTime(float totalSeconds)
{
    if (totalSeconds <= kThreeHeartsSeconds)
        return 3;
    if (totalSeconds <= kTwoHeartsSeconds)
        return 2;
    return 1;
}

// Returns false only when the base class fails. With a missing layout, config, grid or food it
// returns true, so the scene is still shown, but m_isPlayable stays false, which keeps loadStep
// from starting the round. The order counts: initNPC draws the wishes from the foods made by
// initFood, and initEvent wires those same foods.
bool P003::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(kLayoutFile);
    if (!getSceneLayout())
        return true;
    if (!P003Config::load(m_config))
    {
        logLine("P003::init", "the event table is incomplete; the game does not start");
        disableTools();
        return true;
    }
    initQdData();
    if (!initGrid() || !initFood())
    {
        logLine("P003::init", "the grill or the foods cannot be built; the game does not start");
        // The grid may already hang on the table although the foods failed. The pointer is cleared
        // with it, because other methods test m_grid to see whether there is a grill.
        if (m_grid)
            m_grid->removeFromParent();
        m_grid = nullptr;
        disableTools();
        return true;
    }
    initNPC();
    initSeasoningParticle();
    initData();
    initEvent();
    m_isPlayable = true;
    scheduleUpdate();
    return true;
}

engine::Node* P003::getLayoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

// Touches and node rectangles give world points, while foods and tools are placed in the layout's
// space; a world point has to pass through here before it becomes their position.
engine::Vec2 P003::toDesign(const engine::Vec2& world) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->convertToNodeSpace(world) : world;
}

// The link from a picture to its cooking state is the sprite's user ref, set in initFood and, for
// a copy, in onTouchFoodEnded. Null for a node that carries no P003Shape.
P003Shape* P003::shapeOf(engine::Node* food)
{
    VKBase* base = baseOf(food);
    return base ? dynamic_cast<P003Shape*>(base->getUserRef()) : nullptr;
}

void P003::initQdData()
{
    m_hintNode = QdHintNode::create();
    if (!m_hintNode)
        return;
    engine::WeakPtr<P003> self(this);
    m_hintNode->setGamTip([self]() {
        if (P003* scene = self.get())
            scene->gameTips();
    });
    m_hintNode->initHand(kHandFile);
    getSceneLayout()->addChild(m_hintNode, kHintZOrder);
}

bool P003::initGrid()
{
    engine::Node* table = getLayoutNode("table");
    engine::Node* origin = getLayoutNode("gridPos");
    if (!table || !origin)
    {
        logLine("P003::initGrid", "no \"table\" or \"gridPos\" in the layout");
        return false;
    }
    m_grid = P003Grid::create(m_config.numCols, m_config.numRows, m_config.gridSize);
    if (!m_grid)
        return false;
    m_grid->setPosition(origin->getPosition());
    table->addChild(m_grid, kGridZOrder);
    return true;
}

// Draws four small foods, one middle and one big, with random ids that differ within a type, and
// builds a sprite and a P003Shape for each. The config has to offer at least four small ids and
// one each of the others.
bool P003::initFood()
{
    std::mt19937 generator(engine::Random::deviceSeed());
    std::vector<int> small = oneTo(m_config.smallAmount);
    shuffleWith(generator, small);
    std::vector<int> middle = oneTo(m_config.middleAmount);
    shuffleWith(generator, middle);
    std::vector<int> big = oneTo(m_config.bigAmount);
    shuffleWith(generator, big);

    struct Drawn
    {
        int type;
        int id;
        std::string plate;
        const P003FoodTemplate* row;
    };
    std::vector<Drawn> drawn;
    for (int i = 0; i < kSourceSmallCount; ++i)
        drawn.push_back({P003Shape::kTypeSmall, small[static_cast<size_t>(i)], format2("plate%d_%d", 3, i + 1), nullptr});
    drawn.push_back({P003Shape::kTypeMiddle, middle[0], format2("plate%d_%d", 2, 1), nullptr});
    drawn.push_back({P003Shape::kTypeBig, big[0], format2("plate%d_%d", 1, 1), nullptr});

    // Every row and plate is checked before anything is built, so a bad table leaves no half-made foods.
    bool isComplete = true;
    for (Drawn& food : drawn)
    {
        // The table key pads both numbers to three digits: type 3 with id 7 reads "003:007".
        const std::string key = format2("%03d:%03d", food.type, food.id);
        food.row = P003FoodTemplate::Tem(key);
        if (!food.row)
        {
            logLine("P003::initFood", "missing food row " + key);
            isComplete = false;
        }
        else if (food.row->Count < P003Shape::kTypeBig || food.row->Count > P003Shape::kTypeSmall)
        {
            logLine("P003::initFood", "food row " + key + " has a Count outside 1 to 3");
            isComplete = false;
        }
        if (!getLayoutNode(food.plate))
        {
            logLine("P003::initFood", "no source plate " + food.plate);
            isComplete = false;
        }
    }
    if (!isComplete)
        return false;

    VKLayerJson* root = getSceneLayout();
    for (const Drawn& food : drawn)
    {
        engine::Node* plate = getLayoutNode(food.plate);
        VKSprite* sprite = VKSprite::create(food.row->FilePath.c_str());
        // The shape's type comes from the row's Count, while the wishes use the drawn type.
        // Serving compares the two, so the table has to give the same number for both.
        P003Shape* shape = P003Shape::create(food.row->Count, food.id, m_config.gridSize);
        if (!sprite || !shape)
        {
            logLine("P003::initFood", "food " + food.row->FilePath + " cannot be made");
            return false;
        }
        root->addChild(sprite, kFoodZOrder);
        sprite->setPosition(toDesign(worldOf(plate)));
        // Saved here and once more in onIntroEnd: until then the food rides along with its plate,
        // and the intro may move that.
        sprite->saveCurrentProperties();
        sprite->followNode(plate, engine::Vec2::ZERO, true, true);
        m_foods.push_back({food.type, food.id, sprite});
        shape->setFollowNode(sprite);
        root->addChild(shape, kFoodZOrder);
        sprite->setUserRef(shape);
    }
    return true;
}

// Seats three different visitors drawn from the seven models. A seat whose model cannot be made
// still gets an entry, with a null skeleton, so m_visitors keeps one entry per seat and index seat
// - 1 stays valid.
void P003::initNPC()
{
    std::vector<int> models = oneTo(kModelCount);
    for (int& model : models)
        model -= 1;
    std::mt19937 generator(engine::Random::deviceSeed());
    shuffleWith(generator, models);

    const float startX = getDesignOrigin().x + (Common::isWideScreenDevice() ? kOffscreenStartWide : kOffscreenStart);
    engine::WeakPtr<P003> self(this);
    for (int seat = 1; seat <= kSeatCount; ++seat)
    {
        NpcConfig visitor;
        const int model = models[static_cast<size_t>(seat - 1)];
        const char* modelName = kModelNames[model];
        char name[32];
        std::snprintf(name, sizeof(name), "pos%d", seat);
        engine::Node* pos = getLayoutNode(name);
        engine::Node* placeholder = pos ? pos->getChildByName(modelName) : nullptr;
        ModelBase* skeleton = placeholder ? ModelBase::create(static_cast<ModelName>(model), ModelTypeSide,
            ClothLoadTypeStored) : nullptr;
        if (skeleton)
        {
            skeleton->setPosition(placeholder->getPosition());
            skeleton->setScaleX(placeholder->getScaleX());
            skeleton->setScaleY(placeholder->getScaleY());
            skeleton->playAnimation(kIdle, true, kTrackIdle);
            // The seat position is saved before the visitor is moved off to the left. loadStep
            // reads it back as the walking target, so with these two steps swapped the visitor
            // would stay outside.
            skeleton->saveCurrentProperties();
            skeleton->setPositionX(startX);
            skeleton->setName(modelName);
            // The listener is kept by the skeleton itself, so it refers to the skeleton weakly; a
            // strong reference would keep it from being freed.
            engine::WeakPtr<VKSkeletonAnimation> weakSkeleton(skeleton);
            skeleton->setCompleteListener([self, weakSkeleton](int track, int loopCount) {
                P003* scene = self.get();
                VKSkeletonAnimation* target = weakSkeleton.get();
                if (scene && target)
                    scene->onAniComplateCallback(track, loopCount, target);
            });
            pos->addChild(skeleton, kVisitorBaseZOrder + seat);
            placeholder->removeFromParent();
            visitor.skeleton = skeleton;
        }
        else
        {
            logLine("P003::initNPC", std::string("no seat or model for ") + name + " " + modelName);
        }

        std::snprintf(name, sizeof(name), "BubbleModel_%02d", seat);
        visitor.bubble = dynamic_cast<VKSprite*>(getLayoutNode(name));
        if (visitor.bubble)
        {
            visitor.bubble->setLocalZOrder(kBubbleZOrder);
            visitor.bubble->saveCurrentProperties();
        }
        std::snprintf(name, sizeof(name), "platea%d", seat);
        visitor.plate = dynamic_cast<VKSprite*>(getLayoutNode(name));
        if (visitor.plate)
        {
            visitor.plate->saveCurrentProperties();
            visitor.arrow = VKSprite::create(kArrowFile);
            if (visitor.arrow && visitor.plate->getParent())
            {
                // The arrow hangs one plate height above the plate's position. The place saved
                // below is where gameTips starts each bounce.
                visitor.arrow->setPosition(visitor.plate->getPosition() +
                    engine::Vec2(0.0f, visitor.plate->getContentSize().height));
                visitor.arrow->setVisible(false);
                visitor.arrow->saveCurrentProperties();
                visitor.plate->getParent()->addChild(visitor.arrow, kArrowZOrder);
            }
            else
            {
                visitor.arrow = nullptr;
            }
        }
        m_visitors.push_back(visitor);
    }
    initWishes();
}

// Gives each visitor one big or middle wish followed by two small ones; serveFood relies on this
// order when it moves the remaining pictures. Each kind of main food goes to at most two visitors,
// and a small food is wished for at most twice overall, though both times may fall to the same
// visitor.
void P003::initWishes()
{
    int mainIds[3] = {0, 0, 0};
    std::vector<int> smallIds;
    for (const FoodConfig& food : m_foods)
    {
        if (food.type == P003Shape::kTypeSmall)
            smallIds.push_back(food.id);
        else
            mainIds[food.type] = food.id;
    }
    std::vector<FoodConfig> given;
    auto countOf = [&given](int type, int id) {
        return std::count_if(given.begin(), given.end(),
            [type, id](const FoodConfig& wish) { return wish.type == type && wish.id == id; });
    };
    auto countType = [&given](int type) {
        return std::count_if(given.begin(), given.end(), [type](const FoodConfig& wish) { return wish.type == type; });
    };
    for (NpcConfig& visitor : m_visitors)
    {
        int type = engine::Random::randomInt(1, 2);
        // Ends because three visitors share two kinds with two places each: after big and big, the
        // third draw repeats until it gives middle.
        while (countType(type) >= 2)
            type = engine::Random::randomInt(1, 2);
        VKSprite* mainPicture =
            visitor.bubble ? dynamic_cast<VKSprite*>(visitor.bubble->getChildByName("1_01")) : nullptr;
        if (mainPicture)
        {
            mainPicture->loadSpriteTexture(format2(kWishPattern, type, mainIds[type]).c_str(), false, true);
            if (type == P003Shape::kTypeMiddle)
                mainPicture->setRotation(kMiddleWishAngle);
        }
        FoodConfig mainWish{type, mainIds[type], mainPicture};
        visitor.wishes.push_back(mainWish);
        given.push_back(mainWish);
        for (int k = 1; k <= 2; ++k)
        {
            // Counted per (type, id): a small id equal to the big or middle id keeps its own two places.
            int id = smallIds[static_cast<size_t>(engine::Random::randomInt(0, static_cast<int>(smallIds.size()) - 1))];
            // Four small ids with two places each make eight places for six wishes, so a free id
            // is left at each draw and the loop ends.
            while (countOf(P003Shape::kTypeSmall, id) >= 2)
                id = smallIds[static_cast<size_t>(engine::Random::randomInt(0, static_cast<int>(smallIds.size()) - 1))];
            char child[8];
            std::snprintf(child, sizeof(child), "3_%02d", k);
            VKSprite* picture =
                visitor.bubble ? dynamic_cast<VKSprite*>(visitor.bubble->getChildByName(child)) : nullptr;
            if (picture)
                picture->loadSpriteTexture(format2(kWishPattern, P003Shape::kTypeSmall, id).c_str(), false, true);
            FoodConfig wish{P003Shape::kTypeSmall, id, picture};
            visitor.wishes.push_back(wish);
            given.push_back(wish);
        }
    }
}

void P003::initSeasoningParticle()
{
    VKLayerJson* root = getSceneLayout();
    const char* files[] = {"particles/p003seasoning01.plist", "particles/p003seasoning02.plist",
        "particles/p003smoke.plist"};
    ParticleSystemQuadEx* made[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i)
    {
        made[i] = ParticleSystemQuadEx::create(files[i]);
        if (!made[i])
            continue;
        made[i]->setVisible(false);
        made[i]->stopSystem();
        root->addChild(made[i]);
    }
    m_seasoningParticles[0] = made[0];
    m_seasoningParticles[1] = made[1];
    m_sceneSmoke = made[2];
}

void P003::initData()
{
    m_gameStep = 0;
    // playTrashAni reads the lid's state from its tag, so the tag has to start out as closed.
    if (engine::Node* lid = getLayoutNode("trashcap"))
        lid->setTag(kLidClosed);
    m_isScreenshotPending = true;
    m_isWalkSoundShared = true;
    m_seasoningCount = 0;
    m_servedCount = 0;
    m_hintList.clear();
}

std::vector<engine::Node*> P003::tools() const
{
    std::vector<engine::Node*> list;
    for (const char* name : {"seasoning01", "seasoning02", "brush"})
    {
        if (engine::Node* tool = getLayoutNode(name))
            list.push_back(tool);
    }
    return list;
}

// Binds member functions to a node's touches through weak scene pointers. Once the scene is gone,
// began refuses the touch, moved answers true and ended does nothing.
void P003::wireTouches(engine::Node* node, bool (P003::*began)(engine::Node*, VKTouchEvent*),
    bool (P003::*moved)(engine::Node*, VKTouchEvent*), void (P003::*ended)(engine::Node*, VKTouchEvent*))
{
    engine::WeakPtr<P003> self(this);
    ZrNodeTouchStandard::setTouchEvent(node,
        [self, began](engine::Node* touched, VKTouchEvent* event) {
            P003* scene = self.get();
            return scene && (scene->*began)(touched, event);
        },
        [self, moved](engine::Node* touched, VKTouchEvent* event) {
            P003* scene = self.get();
            return !scene || (scene->*moved)(touched, event);
        },
        [self, ended](engine::Node* touched, VKTouchEvent* event) {
            if (P003* scene = self.get())
                (scene->*ended)(touched, event);
        });
}

// Foods and tools are wired but switched off here. startGame enables the foods and the end of
// onIntroEnd the tools, so nothing can be picked up during the walk-in.
void P003::initEvent()
{
    for (const FoodConfig& food : m_foods)
    {
        wireTouches(food.sprite, &P003::onTouchFoodBegan, &P003::onTouchFoodMoved, &P003::onTouchFoodEnded);
        food.sprite->setEnabled(false, true);
    }
    for (engine::Node* tool : tools())
    {
        wireTouches(tool, &P003::onTouchSeasoningBegan, &P003::onTouchSeasoningMoved, &P003::onTouchSeasoningEnded);
        if (VKBase* base = baseOf(tool))
        {
            base->setEnabled(false, true);
            base->noClickMoveEffect();
            base->saveCurrentProperties();
        }
    }
}

// ---------------------------------------------------------------- Intro

void P003::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    if (!m_isPlayable)
        return;
    loadStep(1);
    Common::sound.play("P003:vo_01");
}

// Lets the visitors walk in so that they arrive together, then schedules the intro for that
// moment. A step other than 1, or a scene that is not playable, is ignored.
void P003::loadStep(int step)
{
    if (step != 1 || !m_isPlayable)
        return;
    m_gameStep = step;
    float longest = 0.0f;
    float seat3Walk = 0.0f;
    // Counts down because the walk of seat 3 sets the pace for the others. If seat 3 needs 4 s and
    // seat 1 needs 2.5 s, seat 1 first waits 1.5 s. A seat with a longer walk than seat 3 starts
    // at once, and without a visitor in seat 3 nobody waits.
    for (int seat = kSeatCount; seat >= 1; --seat)
    {
        VKSkeletonAnimation* skeleton = m_visitors[static_cast<size_t>(seat - 1)].skeleton;
        if (!skeleton)
            continue;
        const engine::Vec2 target = skeleton->getSavedPosition();
        const float walk = skeleton->getPosition().distance(target) / kWalkSpeed;
        if (seat == kSeatCount)
            seat3Walk = walk;
        const float wait = std::max(0.0f, seat3Walk - walk);
        engine::WeakPtr<VKSkeletonAnimation> weak(skeleton);
        skeleton->runAction(engine::Sequence::create(engine::DelayTime::create(wait),
            engine::MoveTo::create(walk, target), engine::CallFunc::create([weak]() {
                if (VKSkeletonAnimation* node = weak.get())
                    node->clearTrack(kTrackWalk);
            })));
        skeleton->playAnimation(kWalk, true, kTrackWalk);
        // One footstep loop for all: a second play would sound beside the first and outlive its stop.
        if (!Common::sound.isPlaying(kWalkSound))
            Common::sound.play(kWalkSound);
        longest = std::max(longest, wait + walk);
    }
    if (engine::Node* smoke = getLayoutNode("smokeParticle"))
        VelliUtils::playParticleInNode(smoke, "particles/p003idle.plist", engine::Vec2::ZERO);
    getSceneLayout()->playAnimation("charcoal", true, true, nullptr, nullptr);
    engine::WeakPtr<P003> self(this);
    scheduleOnce([self](float) {
        if (P003* scene = self.get())
            scene->playIntroSchedule();
    }, longest, kIntroSchedule);
}

void P003::playIntroSchedule()
{
    Common::sound.stop(kWalkSound);
    Common::sound.play("Common:10");
    engine::WeakPtr<P003> self(this);
    VKActionTimeline* timeline = getSceneLayout()->playAnimation("introIn", false, false, nullptr,
        [self](VKActionTimeline* started) {
            started->setLastFrameCallFunc([self]() {
                if (P003* scene = self.get())
                    scene->onIntroEnd();
            });
        });
    // Without this direct call play would not open, since foods and tools are still disabled at
    // this point.
    if (!timeline)
    {
        logLine("P003::playIntroSchedule", "no \"introIn\"; play starts at once");
        onIntroEnd();
    }
}

// Opens play. Step 2 is set right behind the guard, so a second call returns without doing the
// work again.
void P003::onIntroEnd()
{
    if (m_gameStep != 1)
        return;
    m_gameStep = 2;
    // Runs before the saves below: startGame detaches the foods from their plates, and the
    // position they have then becomes the home that recipes 3 and 4 of playAction bring them back
    // to.
    startGame();
    VKLayerJson* root = getSceneLayout();
    if (engine::Node* bowl = getLayoutNode("bowlA"))
        VelliUtils::layerChange(bowl, root, kFoodZOrder);
    if (engine::Node* brush = getLayoutNode("brush"))
    {
        VelliUtils::layerChange(brush, root, kFoodZOrder);
        // The brush will swing about a point near its upper right corner. Parent and anchor are
        // changed before saveCurrentProperties below, so that the saved home fits both.
        VKUtils::setNodeAnchorPoint(brush, engine::Vec2(0.88f, 0.88f));
    }
    if (engine::Node* bowl = getLayoutNode("bowlB"))
        VelliUtils::layerChange(bowl, root, kBubbleZOrder);
    if (engine::Node* trash = getLayoutNode("trash"))
        trash->setLocalZOrder(kBubbleZOrder);
    for (engine::Node* tool : tools())
        baseOf(tool)->saveCurrentProperties();
    for (const FoodConfig& food : m_foods)
        food.sprite->saveCurrentProperties();
    for (const NpcConfig& visitor : m_visitors)
        showBubble(visitor.bubble, true);
    if (m_hintNode)
        m_hintNode->enabled(kTipDragFood, true, kTipNone);
    for (engine::Node* tool : tools())
        baseOf(tool)->setEnabled(true, true);
}

void P003::startGame()
{
    PBase::startGame();
    for (const FoodConfig& food : m_foods)
    {
        food.sprite->followNode(nullptr, engine::Vec2::ZERO, false, false);
        food.sprite->setEnabled(true, true);
    }
}

// Shows a bubble by growing it to 0.8 and then breathing between 0.75 and 0.8; hides it by
// shrinking. The endless part starts from a callback because a RepeatForever has no end and cannot
// be a step of a Sequence. Running actions are stopped first, or the breathing would work against
// the shrinking.
void P003::showBubble(engine::Node* bubble, bool show)
{
    if (!bubble)
        return;
    bubble->stopAllActions();
    if (show)
    {
        bubble->setVisible(false);
        bubble->setScale(0.0f);
        bubble->setVisible(true);
        engine::WeakPtr<engine::Node> weak(bubble);
        bubble->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.8f),
            engine::CallFunc::create([weak]() {
                if (engine::Node* shown = weak.get())
                    shown->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        engine::ScaleTo::create(0.8f, 0.75f), engine::ScaleTo::create(0.8f, 0.8f))));
            })));
        Common::sound.play("P004:sfx_09");
        return;
    }
    bubble->runAction(engine::Sequence::create(engine::EaseInOut::create(engine::ScaleTo::create(0.5f, 0.0f), 1.0f),
        engine::Hide::create()));
}

// ---------------------------------------------------------------- Frame

void P003::update(float dt)
{
    // Hints go first: this turns a Lifted food into a Dragged one, which the depth pass below
    // skips. In the other order a food just picked up would drop back to its cell depth for a
    // frame.
    updateHintCell();
    updateSeasoningInfo(dt);
    bool isGrillBusy = false;
    if (m_grid)
    {
        for (int x = 0; x < m_grid->getColumns(); ++x)
        {
            for (int y = 0; y < m_grid->getRows(); ++y)
            {
                P003Shape* shape = m_grid->getShape(P003Grid::P003Vec2{x, y});
                if (!shape)
                    continue;
                isGrillBusy = true;
                // Done and burnt foods are skipped because they may be in the player's hand, with
                // the raised depth of a held food. When they go back, the callbacks in
                // onTouchFoodEnded call applyCellZ for them.
                const int status = shape->getStatus();
                if (status != P003Shape::kStatusDragged && status != P003Shape::kStatusDone &&
                    status != P003Shape::kStatusBurnt)
                    applyCellZ(shape->getFollowNode(), shape);
            }
        }
    }
    if (isGrillBusy)
    {
        Common::sound.stop(kGrillOffSound);
        Common::sound.play(kGrillOnSound);
    }
    else
    {
        Common::sound.stop(kGrillOnSound);
        Common::sound.play(kGrillOffSound);
    }
    // Counts from the first update, walk-in and intro included, and decides the hearts in
    // onFinishedGame.
    m_totalTime += dt;
}

// The first covered cell decides the depth. A shape that covers no cells keeps the depth it has.
void P003::applyCellZ(engine::Node* food, P003Shape* shape)
{
    if (!food || !shape || shape->getCoveredCells().empty())
        return;
    const int z = cellZ(shape->getCoveredCells().front());
    if (food->getLocalZOrder() != z)
        food->setLocalZOrder(z);
}

// Refreshes the cell hint for foods being moved. A food picked up from the grill stays Lifted
// until the next frame and becomes Dragged here; released before that, it counts as a tap and goes
// home without a grid test. An entry in another state, or whose node is gone, leaves the list.
void P003::updateHintCell()
{
    // Walk a copy: taking an entry off must not skip the next one.
    const std::vector<engine::WeakPtr<engine::Node>> list = m_hintList;
    for (const engine::WeakPtr<engine::Node>& entry : list)
    {
        engine::Node* food = entry.get();
        P003Shape* shape = food ? shapeOf(food) : nullptr;
        if (shape && (shape->equalStatus(P003Shape::kStatusRaw) || shape->equalStatus(P003Shape::kStatusDragged)))
        {
            if (m_grid)
                m_grid->showHintCell(shape);
        }
        else if (shape && shape->equalStatus(P003Shape::kStatusLifted))
        {
            shape->setStatus(P003Shape::kStatusDragged);
        }
        else
        {
            m_hintList.erase(std::remove_if(m_hintList.begin(), m_hintList.end(),
                [food](const engine::WeakPtr<engine::Node>& held) { return held.get() == food; }), m_hintList.end());
        }
    }
}

// Finds the centre of the cells under the shape, in layout space. The lowest column and row give
// the bottom left corner, and half the food's extent is added. With a grid size of 50 and a lowest
// cell of (4, 2) the corner is (200, 100): a big food, 2 by 2 cells, goes to (250, 150), a middle
// one, 2 by 1, to (250, 125) and a small one to (225, 125).
engine::Vec2 P003::getToCellPoint(P003Shape* shape) const
{
    if (!shape || !m_grid)
        return engine::Vec2::ZERO;
    const float s = m_config.gridSize;
    int minX = 100;
    int minY = 100;
    for (const engine::Vec2& world : shape->transformShapeToWorld())
    {
        const P003Grid::P003Vec2 cell = m_grid->getCell(world);
        minX = std::min(minX, cell.x);
        minY = std::min(minY, cell.y);
    }
    const float x = static_cast<float>(minX) * s;
    const float y = static_cast<float>(minY) * s;
    engine::Vec2 local;
    switch (shape->getType())
    {
    case P003Shape::kTypeBig:
        local = engine::Vec2(x + s, y + s);
        break;
    case P003Shape::kTypeMiddle:
        local = engine::Vec2(x + s, y + s / 2.0f);
        break;
    case P003Shape::kTypeSmall:
        local = engine::Vec2(x + s / 2.0f, y + s / 2.0f);
        break;
    default:
        break;
    }
    return toDesign(m_grid->convertToWorldSpace(local));
}

// ---------------------------------------------------------------- Hints

void P003::gameTips()
{
    if (!m_hintNode)
        return;
    if (m_hintNode->equal(kTipDragFood))
    {
        if (m_foods.empty() || !m_grid)
            return;
        const engine::Vec2 from = toDesign(worldOf(m_foods.front().sprite));
        const engine::Vec2 to =
            toDesign(m_grid->convertToWorldSpace(m_grid->getCellPoint(P003Grid::P003Vec2{kTipCellX, kTipCellY})));
        m_hintNode->playHandleTipsAni(from, to, true, 0.0f);
        return;
    }
    if (m_hintNode->equal(kTipPutFood))
    {
        engine::Node* held = m_heldFood.get();
        P003Shape* shape = held ? shapeOf(held) : nullptr;
        if (!shape)
            return;
        // The tip ends itself here: the arrows loop on their own until stopTorrefyFoodTips, and
        // picking up the next done food arms it again.
        m_hintNode->disabled();
        for (const NpcConfig& visitor : m_visitors)
        {
            if (!visitor.arrow || !isEatInCurrentModel(visitor.plate, shape->getType(), shape->getID()))
                continue;
            visitor.arrow->setVisible(true);
            visitor.arrow->stopAllActions();
            visitor.arrow->setPosition(visitor.arrow->getSavedPosition());
            visitor.arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveBy::create(kArrowSeconds, engine::Vec2(0.0f, -kArrowDrop)),
                engine::MoveTo::create(kArrowSeconds, visitor.arrow->getSavedPosition()))));
        }
    }
}

void P003::stopTorrefyFoodTips()
{
    for (const NpcConfig& visitor : m_visitors)
    {
        if (!visitor.arrow)
            continue;
        visitor.arrow->setVisible(false);
        visitor.arrow->stopAllActions();
    }
}

// ---------------------------------------------------------------- Leaving and finish

void P003::onAniComplateCallback(int trackIndex, int, VKSkeletonAnimation* skeleton)
{
    // Only the cheer played on the leave track, after a visitor's last wish, starts the way out.
    // Walk loops and earlier cheers complete on other tracks and stop here.
    if (trackIndex != kTrackLeave || !skeleton)
        return;
    NpcConfig* visitor = visitorOfSkeleton(skeleton);
    if (!visitor)
        return;
    // Two visitors may walk out at once on one footstep loop. The second finds it playing and sets
    // the flag to false; in onVisitorLeft the first arrival then only puts the flag back to true,
    // and the next one stops the sound.
    if (Common::sound.isPlaying(kWalkSound))
        m_isWalkSoundShared = false;
    else
        Common::sound.play(kWalkSound);
    skeleton->playAnimation(kWalk, true, kTrackWalk);
    engine::Director* director = engine::Director::getInstance();
    const float targetX = director->getVisibleOrigin().x + director->getVisibleSize().width + kLeaveMargin;
    const engine::Vec2 target(targetX, skeleton->getPositionY());
    const float seconds = std::fabs(targetX - skeleton->getPositionX()) / kLeaveSpeed;
    engine::WeakPtr<P003> self(this);
    engine::WeakPtr<VKSkeletonAnimation> weak(skeleton);
    skeleton->stopAllActions();
    skeleton->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, target),
        engine::CallFunc::create([self, weak]() {
            P003* scene = self.get();
            VKSkeletonAnimation* node = weak.get();
            if (scene && node)
                scene->onVisitorLeft(node);
        })));
}

// Runs at the end of the walk out. The round ends once no visitor with a skeleton remains; a seat
// without one does not hold it up.
void P003::onVisitorLeft(VKSkeletonAnimation* skeleton)
{
    skeleton->clearTracks();
    if (m_isWalkSoundShared)
        Common::sound.stop(kWalkSound);
    else
        m_isWalkSoundShared = true;
    if (NpcConfig* visitor = visitorOfSkeleton(skeleton))
        visitor->hasLeft = true;
    for (const NpcConfig& visitor : m_visitors)
    {
        if (visitor.skeleton && !visitor.hasLeft)
            return;
    }
    onFinishedGame();
}

void P003::onFinishedGame()
{
    if (hasFinishedGame())
        return;
    // Updates stop first, so m_totalTime stands still and update cannot start the grill sounds
    // again after they are stopped below.
    unscheduleUpdate();
    Common::sound.stop(kGrillOnSound);
    Common::sound.stop(kGrillOffSound);
    finishGame(heartsForTime(m_totalTime));
}

void P003::onBackClick()
{
    PBase::onBackClick();
    char value[32];
    // The number of foods served so far, padded to two digits: after three foods the value is
    // "food_03".
    std::snprintf(value, sizeof(value), "food_%02d", m_servedCount);
    VKUtils::umengEvent1("p003back", value);
}

P003::NpcConfig* P003::visitorOfPlate(engine::Node* plate)
{
    for (NpcConfig& visitor : m_visitors)
    {
        if (plate && visitor.plate == plate)
            return &visitor;
    }
    return nullptr;
}

P003::NpcConfig* P003::visitorOfSkeleton(VKSkeletonAnimation* skeleton)
{
    for (NpcConfig& visitor : m_visitors)
    {
        if (skeleton && visitor.skeleton == skeleton)
            return &visitor;
    }
    return nullptr;
}

// ---------------------------------------------------------------- Food handling

bool P003::isEatInAllModel(int type, int id) const
{
    for (const NpcConfig& visitor : m_visitors)
    {
        for (const FoodConfig& wish : visitor.wishes)
        {
            if (wish.type == type && wish.id == id)
                return true;
        }
    }
    return false;
}

// Asks about the one visitor behind the plate. Served wishes are erased from the list, so a food
// wished for once is refused the second time.
bool P003::isEatInCurrentModel(engine::Node* plate, int type, int id) const
{
    for (const NpcConfig& visitor : m_visitors)
    {
        if (!plate || visitor.plate != plate)
            continue;
        for (const FoodConfig& wish : visitor.wishes)
        {
            if (wish.type == type && wish.id == id)
                return true;
        }
        return false;
    }
    return false;
}

// Answers 2 for a hit and 1 for a miss, so the result has to be compared with 2 and not used as a
// truth value. With rectMode both rectangles are compared; otherwise only b's position is looked
// for in a's rectangle. A null node is a miss.
int P003::impactTest(engine::Node* a, engine::Node* b, bool rectMode)
{
    if (!a || !b)
        return 1;
    const engine::Rect rectA = worldRect(a);
    if (rectMode)
        return rectA.intersectsRect(worldRect(b)) ? 2 : 1;
    return rectA.containsPoint(worldOf(b)) ? 2 : 1;
}

// The first seat in order whose plate or bubble touches the food wins. The plate's rectangle is
// made half as high again, 100 becoming 150, so the food may also hover above the plate. Whether
// the visitor wants the food is left to the caller.
VKSprite* P003::findPlateByFood(engine::Node* food) const
{
    if (!food)
        return nullptr;
    const engine::Rect foodRect = worldRect(food);
    for (const NpcConfig& visitor : m_visitors)
    {
        if (!visitor.plate)
            continue;
        engine::Rect plateRect = visitor.plate->getContentRectInWorld();
        plateRect.size.height *= 1.5f;
        if (plateRect.intersectsRect(foodRect) || impactTest(visitor.bubble, food, true) == 2)
            return visitor.plate;
    }
    return nullptr;
}

// Measures how far the node still is from its saved home, so it has to be called at the release
// and not when the way back is over.
void P003::playBackSound(engine::Node* node)
{
    VKBase* base = baseOf(node);
    if (base && node->getPosition().distance(base->getSavedPosition()) > kMoveBackDistance)
        Common::sound.play("Common:moveback");
}

// Plays one of six movements on a food: 1 follows the finger, 2 lands on cells, 3 reappears at
// home, 4 glides home, 5 turns over, 6 goes to a plate. Running actions are stopped first, and a
// callback still waiting in one of them is then not called, so a state change placed in first or
// second happens only if the movement gets that far. Another number just stops the food. z is
// added to the depth in the recipes that set one.
void P003::playAction(engine::Node* food, int recipe, VKTouchEvent* event, const engine::Vec2& target, float scale,
    int z, const std::function<void()>& first, const std::function<void()>& second)
{
    VKBase* base = baseOf(food);
    if (!base)
        return;
    const std::function<void()> call1 = first ? first : [] {};
    const std::function<void()> call2 = second ? second : [] {};
    food->stopAllActions();
    const float saved = base->getSavedScale();
    switch (recipe)
    {
    case 1:
    {
        engine::Vec2 to = target;
        if (event && event->touch)
        {
            const engine::Vec2 anchor = food->getAnchorPoint();
            const engine::Size size = food->getContentSize();
            // This offset puts the picture's lower right corner at the finger, so the food stays
            // visible beside it. A 100 by 80 picture anchored at its middle is shifted by (-50,
            // 40) from the touch point.
            const engine::Vec2 offset(-(1.0f - anchor.x) * size.width, anchor.y * size.height);
            to = toDesign(event->touch->getLocation() + offset);
        }
        const float d = InteractiveAnimation::move(food, 2, to, 0.0f, 0.0f, engine::Vec2::ZERO, 1.0f, nullptr, nullptr);
        food->runAction(engine::Spawn::create(VKActionSetZOrder::create(z + kHeldZOrder),
            engine::ScaleTo::create(d, kPickUpScale * saved)));
        break;
    }
    case 2:
    {
        engine::WeakPtr<engine::Node> weak(food);
        // The landing place is saved as the new home before the callback runs. Recipe 4 later
        // brings a badly dropped food back to these cells and not to the plate it came from.
        food->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, false),
            engine::Spawn::create(engine::MoveTo::create(kPlaceSeconds, target),
                engine::ScaleTo::create(kPlaceSeconds, saved)),
            engine::CallFunc::create([weak]() {
                if (VKBase* node = baseOf(weak.get()))
                    node->saveCurrentProperties();
            }),
            VKActionSetZOrder::create(z + kFoodZOrder), engine::CallFunc::create(call1),
            VKActionSetEnabled::create(true, false)));
        break;
    }
    case 3:
        // Hidden while it jumps and made transparent before Show, so the food fades in at home
        // instead of flashing up at full strength.
        food->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, false), engine::Hide::create(),
            engine::Place::create(base->getSavedPosition()), engine::ScaleTo::create(0.0f, saved),
            engine::FadeOut::create(0.0f), engine::Show::create(), engine::FadeIn::create(kFadeBackSeconds),
            VKActionSetEnabled::create(true, false), VKActionSetZOrder::create(z + kFoodZOrder),
            engine::CallFunc::create(call1)));
        break;
    case 4:
    {
        // The duration of the move is reused for the scaling, so both end together. The callback
        // comes after the depth is set, which gives applyCellZ the last word.
        const float d = InteractiveAnimation::move(food, 0, base->getSavedPosition(), 0.0f, 0.0f, engine::Vec2::ZERO,
            1.0f, nullptr, nullptr);
        food->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, false),
            engine::ScaleTo::create(d, saved), VKActionSetZOrder::create(z + kFoodZOrder),
            VKActionSetEnabled::create(true, false), engine::CallFunc::create(call1)));
        break;
    }
    case 5:
        // The width shrinks to 0 on the way up and grows again on the way down. The first callback
        // runs at width 0, where a change of picture cannot be seen; the second runs when the food
        // is down again.
        food->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, false),
            engine::Spawn::create(
                engine::EaseQuintOut::create(engine::MoveBy::create(kTurnSeconds, engine::Vec2(0.0f, kTurnRise))),
                engine::ScaleTo::create(kTurnSeconds, 0.0f, 1.0f)),
            engine::CallFunc::create(call1),
            engine::Spawn::create(engine::MoveBy::create(kTurnSeconds, engine::Vec2(0.0f, -kTurnRise)),
                engine::ScaleTo::create(kTurnSeconds, 1.0f, 1.0f)),
            engine::CallFunc::create(call2), VKActionSetEnabled::create(true, false)));
        break;
    case 6:
        // Touch is not switched on again, since serveFood's callback removes the food on arrival.
        food->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, false),
            engine::Spawn::create(engine::MoveTo::create(kToPlateSeconds, target),
                engine::ScaleTo::create(kToPlateSeconds, scale)),
            engine::CallFunc::create(call1)));
        break;
    default:
        break;
    }
}

// Takes "open" or "close"; another text does nothing. The lid's tag holds the state it has or is
// heading for, so repeated calls during a drag return early. The time follows from the angle still
// to go: 90 degrees at 360 per second take 0.25 s, and a lid caught at -45 closes in 0.125 s.
void P003::playTrashAni(const std::string& text)
{
    engine::Node* lid = getLayoutNode("trashcap");
    if (!lid)
        return;
    const bool isOpen = text == "open";
    if (!isOpen && text != "close")
        return;
    const int tag = isOpen ? kLidOpen : kLidClosed;
    if (lid->getTag() == tag || lid->getActionByTag(tag))
        return;
    lid->stopAllActions();
    const float angle = isOpen ? kLidOpenAngle : 0.0f;
    const float seconds = std::fabs(angle - lid->getRotation()) / kLidDegreesPerSecond;
    engine::Action* turn = engine::EaseQuintOut::create(engine::RotateTo::create(seconds, angle));
    turn->setTag(tag);
    lid->runAction(turn);
    lid->setTag(tag);
    Common::sound.stop(isOpen ? "P003:sfx_10" : "P003:sfx_05");
    Common::sound.play(isOpen ? "P003:sfx_05" : "P003:sfx_10");
}

// Throws a food into the bin: it flies and spins to the first target, becomes a child of the bin,
// drops, and is removed with its shape. At 500 units per second a way of 250 takes 0.5 s and turns
// the food by 540 degrees. The grid is left to the caller.
void P003::playLoseAni(engine::Node* food)
{
    VKSprite* bin = dynamic_cast<VKSprite*>(getLayoutNode("trashB"));
    VKBase* base = baseOf(food);
    if (!bin || !base)
        return;
    const engine::Size size = bin->getContentSize();
    // The flight's first target is a world point taken as a design position: on a wide screen it overshoots
    // to the right before the drop into the bin.
    const engine::Vec2 first = worldOf(bin) + engine::Vec2(0.0f, size.height / 2.0f);
    // Given in the bin's own space, because the food is a child of the bin by the time this is
    // used.
    const engine::Vec2 second(size.width / 2.0f, size.height / 4.0f);
    const float t = worldOf(food).distance(first) / kThrowSpeed;
    P003Shape* shape = shapeOf(food);
    const int type = shape ? shape->getType() : 0;
    const float endScale = type == 1 || type == 2 ? 0.5f : type == 3 ? 0.6f : 0.7f;
    engine::WeakPtr<P003> self(this);
    engine::WeakPtr<engine::Node> weakFood(food);
    engine::WeakPtr<P003Shape> weakShape(shape);
    engine::WeakPtr<VKSprite> weakBin(bin);
    food->stopAllActions();
    food->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, true),
        engine::Spawn::create(engine::MoveTo::create(t, first), engine::ScaleTo::create(t, endScale),
            engine::RotateBy::create(t, t * kThrowSpinPerSecond)),
        engine::CallFunc::create([weakFood, weakShape, weakBin]() {
            VelliUtils::layerChange(weakFood.get(), weakBin.get(), 0);
            VelliUtils::layerChange(weakShape.get(), weakBin.get(), 0);
        }),
        engine::MoveTo::create(kThrowDropSeconds, second), engine::CallFunc::create([self, weakShape]() {
            if (P003Shape* gone = weakShape.get())
                gone->removeFromParent();
            if (P003* scene = self.get())
                scene->playTrashAni("close");
            Common::sound.play("P003:sfx_06");
        }),
        engine::RemoveSelf::create(true)));
}

// Decides by the food's state whether a touch picks it up, turns it over or is refused. True means
// the food is now held: it is remembered in m_heldFood and entered once in the hint list. False
// leaves both as they were.
bool P003::onTouchFoodBegan(engine::Node* food, VKTouchEvent* event)
{
    Common::sound.play("Common:touch");
    if (m_hintNode)
    {
        m_hintNode->disabled();
        m_hintNode->stopHandleTips();
    }
    P003Shape* shape = shapeOf(food);
    if (!shape)
        return false;
    switch (shape->getStatus())
    {
    case P003Shape::kStatusRaw:
        playAction(food, 1, event, engine::Vec2::ZERO, 0.0f, 0, nullptr, nullptr);
        break;
    case P003Shape::kStatusCooking:
        playAction(food, 1, event, engine::Vec2::ZERO, 0.0f, 0, nullptr, nullptr);
        if (m_grid)
            m_grid->showHintCell(shape);
        // Lifted, not yet Dragged: updateHintCell makes that change on the next frame, which is
        // how a release can tell a tap from a drag.
        shape->setStatus(P003Shape::kStatusLifted);
        break;
    case P003Shape::kStatusAskTurn:
    {
        // A tap turns the food and does not lift it. The status becomes Working at once, below, so
        // further touches are refused during the turn; the second callback sets Cooking when it is
        // over.
        shape->hideBubble(false);
        shape->stopProgressAni(false);
        engine::WeakPtr<P003Shape> weak(shape);
        playAction(food, 5, event, engine::Vec2::ZERO, 0.0f, 0,
            [weak]() {
                P003Shape* turned = weak.get();
                if (turned && turned->getGrilledOverlay())
                {
                    turned->getGrilledOverlay()->setVisible(false);
                    turned->getGrilledOverlay()->setOpacity(0);
                }
            },
            [weak]() {
                if (P003Shape* turned = weak.get())
                    turned->setStatus(P003Shape::kStatusCooking);
            });
        shape->setStatus(P003Shape::kStatusWorking);
        Common::sound.play("P003:sfx_04");
        return false;
    }
    case P003Shape::kStatusWorking:
    case P003Shape::kStatusTilting:
    case P003Shape::kStatusAskSeasoning:
        // A food under a tool, or mid-turn, cannot be dragged away: its cells would no longer match it.
        return false;
    case P003Shape::kStatusDone:
        shape->hideBubble(false);
        shape->stopTorrefyAni();
        playAction(food, 1, event, engine::Vec2::ZERO, 0.0f, 0, nullptr, nullptr);
        // A food that no visitor still wants is bound for the bin, so the lid opens straight away.
        // For a wanted one it opens in onTouchFoodMoved, if the food gets near enough.
        if (!isEatInAllModel(shape->getType(), shape->getID()))
            playTrashAni("open");
        if (m_hintNode)
            m_hintNode->enabled(kTipPutFood, true, kTipNone);
        break;
    case P003Shape::kStatusBurnt:
        playAction(food, 1, event, engine::Vec2::ZERO, 0.0f, 0, nullptr, nullptr);
        playTrashAni("open");
        shape->hideBubble(false);
        break;
    default:
        break;
    }
    m_heldFood = food;
    const bool isListed = std::any_of(m_hintList.begin(), m_hintList.end(),
        [food](const engine::WeakPtr<engine::Node>& entry) { return entry.get() == food; });
    if (!isListed)
        m_hintList.push_back(food);
    return true;
}

// Only done and burnt foods can be thrown away; those in other states pass over the bin. What
// counts is the food's position, not its edges.
bool P003::onTouchFoodMoved(engine::Node* food, VKTouchEvent* event)
{
    P003Shape* shape = shapeOf(food);
    if (!shape || !(shape->equalStatus(P003Shape::kStatusDone) || shape->equalStatus(P003Shape::kStatusBurnt)))
        return true;
    engine::Node* bin = getLayoutNode("trashB");
    if (!bin)
        return true;
    engine::Rect zone = worldRect(bin);
    // The origin moves left and the width grows by the same amount, so the zone reaches further
    // left while its right edge stays.
    zone.origin.x -= kTrashZoneLeft;
    zone.size.width += kTrashZoneLeft;
    if (!zone.containsPoint(worldOf(food)))
        return true;
    if (shape->equalStatus(P003Shape::kStatusDone))
        playTrashAni("open");
    playLoseAni(food);
    // A normal release in the done or burnt state would start another recipe and stop the flight,
    // so the finger has to lose the food here.
    if (VKBase* base = baseOf(food))
        base->cancelThisTouch(event ? event->touch : nullptr);
    if (m_grid)
        m_grid->resetMap(shape);
    m_heldFood = nullptr;
    stopTorrefyFoodTips();
    return true;
}

// Settles a released food by its state. A raw food from a source plate is not placed itself: a
// copy goes on the grill and the source returns, so the supply does not run out. Foods already on
// the grill move to new cells or go back, done foods may be served, and burnt ones go back.
void P003::onTouchFoodEnded(engine::Node* food, VKTouchEvent* event)
{
    m_heldFood = nullptr;
    P003Shape* shape = shapeOf(food);
    if (!shape || !m_grid)
        return;
    engine::WeakPtr<P003> self(this);
    engine::WeakPtr<engine::Node> weakFood(food);
    engine::WeakPtr<P003Shape> weakShape(shape);
    // Back on the grill: cooking again, hints off, depth by its cells.
    auto settle = [self, weakFood, weakShape]() {
        P003* scene = self.get();
        P003Shape* settled = weakShape.get();
        if (!scene || !settled)
            return;
        settled->setStatus(P003Shape::kStatusCooking);
        if (scene->m_grid)
            scene->m_grid->hideHintCell(settled);
        scene->applyCellZ(weakFood.get(), settled);
    };

    switch (shape->getStatus())
    {
    case P003Shape::kStatusRaw:
    {
        m_grid->hideHintCell(shape);
        m_grid->test(shape,
            [this, food, shape]() {
                VKLayerJson* root = getSceneLayout();
                P003Shape* shapeCopy = shape->cloneToNode(root, kFoodZOrder);
                VKBase* foodCopy = baseOf(food)->cloneToNode(root, kFoodZOrder, true, true);
                engine::Node* copyNode = foodCopy ? foodCopy->nodeInstance() : nullptr;
                if (!shapeCopy || !copyNode)
                {
                    logLine("P003::onTouchFoodEnded", "the food cannot be copied");
                    if (shapeCopy)
                        shapeCopy->removeFromParent();
                    if (copyNode)
                        copyNode->removeFromParent();
                    return;
                }
                // The copy is entered in the grid before its move starts, so the grid already
                // knows it while it is on the way.
                m_grid->updateMap(shapeCopy);
                shapeCopy->setFollowNode(copyNode);
                shapeCopy->setBarbecueNode(dynamic_cast<VKSprite*>(copyNode));
                // Touches on the copy look up its state through shapeOf, so it has to carry its
                // own shape and not the source's.
                foodCopy->setUserRef(shapeCopy);
                placeOnCells(copyNode, shapeCopy);
                playAction(food, 3, nullptr, engine::Vec2::ZERO, 0.0f, 0, nullptr, nullptr);
                if (m_hintNode)
                {
                    m_hintNode->setTipKey(kTipNone);
                    m_hintNode->setTipStep(kTipNone);
                }
            },
            [this, food]() {
                playAction(food, 4, nullptr, engine::Vec2::ZERO, 0.0f, 0, nullptr, nullptr);
                playBackSound(food);
                if (m_hintNode && m_hintNode->equal(kTipDragFood))
                    m_hintNode->enabled(kTipDragFood, false, kTipNone);
            });
        break;
    }
    case P003Shape::kStatusLifted:
        // No grid test is needed: the food goes back to the cells it came from, and settle sets it
        // cooking again.
        playAction(food, 4, nullptr, engine::Vec2::ZERO, 0.0f, 0, settle, nullptr);
        playBackSound(food);
        break;
    case P003Shape::kStatusDragged:
        // Until updateMap runs, the grid has the food on its old cells. On a misfit that call is
        // left out, and recipe 4 returns the food there.
        m_grid->test(shape,
            [this, food, shape]() {
                m_grid->updateMap(shape);
                placeOnCells(food, shape);
            },
            [this, food, settle]() {
                playAction(food, 4, nullptr, engine::Vec2::ZERO, 0.0f, 0, settle, nullptr);
                playBackSound(food);
            });
        break;
    case P003Shape::kStatusDone:
    {
        VKSprite* plate = findPlateByFood(food);
        // Being over a plate is not enough; that visitor must still want this type and id.
        // Otherwise the food returns, and the callback restarts the bubble and the animation that
        // onTouchFoodBegan stopped.
        if (plate && isEatInCurrentModel(plate, shape->getType(), shape->getID()))
        {
            serveFood(food, shape, plate);
        }
        else
        {
            playAction(food, 4, nullptr, engine::Vec2::ZERO, 0.0f, 0,
                [self, weakFood, weakShape]() {
                    P003* scene = self.get();
                    P003Shape* back = weakShape.get();
                    if (!scene || !back)
                        return;
                    back->showBubble();
                    back->playTorrefyAni();
                    scene->applyCellZ(weakFood.get(), back);
                },
                nullptr);
            playTrashAni("close");
            playBackSound(food);
        }
        stopTorrefyFoodTips();
        break;
    }
    case P003Shape::kStatusBurnt:
        playAction(food, 4, nullptr, engine::Vec2::ZERO, 0.0f, 0,
            [self, weakFood, weakShape]() {
                P003* scene = self.get();
                P003Shape* back = weakShape.get();
                if (!scene || !back)
                    return;
                back->showBubble();
                scene->applyCellZ(weakFood.get(), back);
            },
            nullptr);
        playBackSound(food);
        playTrashAni("close");
        break;
    default:
        break;
    }
    (void)event;
}

// Moves a food to the centre of the cells below it. The status changes to Cooking only on arrival,
// in the callback, which finds nothing to do if the scene or the shape is gone by then.
void P003::placeOnCells(engine::Node* food, P003Shape* shape)
{
    engine::WeakPtr<P003> self(this);
    engine::WeakPtr<engine::Node> weakFood(food);
    engine::WeakPtr<P003Shape> weakShape(shape);
    playAction(food, 2, nullptr, getToCellPoint(shape), 0.0f, 0,
        [self, weakFood, weakShape]() {
            P003* scene = self.get();
            P003Shape* placed = weakShape.get();
            if (!scene || !placed)
                return;
            // The cells are read again where the food came to rest.
            if (scene->m_grid)
            {
                scene->m_grid->updateMap(placed);
                scene->m_grid->hideHintCell(placed);
            }
            placed->setStatus(P003Shape::kStatusCooking);
            Common::sound.play("P003:sfx_02");
            scene->applyCellZ(weakFood.get(), placed);
        },
        nullptr);
}

// Sends a done food to the plate, takes the wish off the visitor's list and lets the visitor
// react. The list changes at once, while the plate picture appears 0.2 s later when the food
// lands, so the landing callback already counts this food as served. To be called only after
// isEatInCurrentModel has agreed.
void P003::serveFood(engine::Node* food, P003Shape* shape, VKSprite* plate)
{
    NpcConfig* visitor = visitorOfPlate(plate);
    if (!visitor)
        return;
    ++m_servedCount;
    const int type = shape->getType();
    const int id = shape->getID();
    VKSprite* place = nullptr;
    float endAngle = 0.0f;
    float endScale = 0.5f;
    if (type == P003Shape::kTypeBig || type == P003Shape::kTypeMiddle)
    {
        place = dynamic_cast<VKSprite*>(plate->getChildByName("1_01"));
        if (place && type == P003Shape::kTypeMiddle)
        {
            place->setRotation(kMiddleWishAngle);
            endAngle = kMiddleWishAngle;
        }
        endScale = 0.4f;
    }
    else
    {
        place = dynamic_cast<VKSprite*>(plate->getChildByName("3_01"));
        // The second small place is used once the first one shows a food. If the chosen place is
        // missing, the plate itself becomes the target.
        if (place && place->isVisible())
            place = dynamic_cast<VKSprite*>(plate->getChildByName("3_02"));
    }
    const engine::Vec2 target = place ? toDesign(worldOf(place)) : toDesign(worldOf(plate));
    const std::string grilled = shape->getGrilledOverlay() ? shape->getGrilledOverlay()->getSpriteFileName() : "";

    engine::WeakPtr<P003> self(this);
    engine::WeakPtr<engine::Node> weakFood(food);
    engine::WeakPtr<P003Shape> weakShape(shape);
    engine::WeakPtr<VKSprite> weakPlace(place);
    playAction(food, 6, nullptr, target, endScale, 0,
        [self, weakFood, weakShape, weakPlace, grilled]() {
            P003* scene = self.get();
            if (!scene)
                return;
            VKSprite* landed = weakPlace.get();
            if (landed)
            {
                // The food that flew is removed below, and the plate's own picture takes over with
                // the texture of the grilled overlay.
                landed->setVisible(true);
                if (!grilled.empty())
                    landed->loadSpriteTexture(grilled.c_str(), false, true);
            }
            if (P003Shape* gone = weakShape.get())
                gone->removeFromParent();
            if (engine::Node* goneFood = weakFood.get())
                goneFood->removeFromParent();
            int wishesLeft = 0;
            for (const NpcConfig& each : scene->m_visitors)
                wishesLeft += static_cast<int>(each.wishes.size());
            // Takes one screenshot per round at a varying point. The draw is 3 to 6, so with five
            // wishes left only a 6 triggers it, and with two or fewer left it is certain.
            if (scene->m_isScreenshotPending && wishesLeft < engine::Random::randomInt(3, 6))
            {
                scene->m_isScreenshotPending = false;
                scene->screenSnapShot();
            }
            if (landed)
                VelliUtils::playParticle(landed, "particles/p003correct01.plist", engine::Vec2::ZERO);
            Common::sound.play("P003:sfx_07");
        },
        nullptr);
    // Started after the recipe, to run beside it: playAction stops running actions first, so a
    // turn begun earlier would be lost.
    food->runAction(engine::RotateTo::create(kToPlateSeconds, endAngle));
    m_grid->resetMap(shape);

    // Erases one wish only: a visitor who wished for the same small food twice has to be served
    // twice. The picture is sent off before the entry is erased, since the iterator is invalid
    // afterwards.
    auto found = std::find_if(visitor->wishes.begin(), visitor->wishes.end(),
        [type, id](const FoodConfig& wish) { return wish.type == type && wish.id == id; });
    if (found != visitor->wishes.end())
    {
        if (VKBase* picture = baseOf(found->sprite))
        {
            found->sprite->stopAllActions();
            found->sprite->runAction(engine::Sequence::create(engine::FadeOut::create(kWishFadeSeconds),
                engine::RemoveSelf::create(true)));
            (void)picture;
        }
        visitor->wishes.erase(found);
    }

    auto moveWish = [](VKSprite* picture, const engine::Vec2& to) {
        if (!picture)
            return;
        const float seconds = picture->getPosition().distance(to) / kWishMoveSpeed;
        picture->runAction(engine::MoveTo::create(seconds, to));
    };
    const std::string happyKey = visitor->skeleton ? QdUtils::getNpcSoundKey(visitor->skeleton->getName(), "happy")
                                                   : std::string();
    VKSprite* bubble = visitor->bubble;
    const engine::Size bubbleSize = bubble ? bubble->getContentSize() : engine::Size();
    const engine::Vec2 centre(bubbleSize.width / 2.0f, bubbleSize.height / 2.0f);
    if (visitor->wishes.size() == 2)
    {
        // Two wishes left. After a small food the main wish is still first in the list: it goes to
        // the main place and the small one 90 to its right. After the main food the two small ones
        // sit 50 to either side of the bubble's middle.
        if (type == P003Shape::kTypeSmall)
        {
            engine::Node* mainPlace = bubble ? bubble->getChildByName("1_01") : nullptr;
            const engine::Vec2 at = mainPlace ? mainPlace->getPosition() : centre;
            moveWish(visitor->wishes[0].sprite, at);
            moveWish(visitor->wishes[1].sprite, at + engine::Vec2(90.0f, 0.0f));
        }
        else
        {
            moveWish(visitor->wishes[0].sprite, centre - engine::Vec2(50.0f, 0.0f));
            moveWish(visitor->wishes[1].sprite, centre + engine::Vec2(50.0f, 0.0f));
        }
        // Played on the cheer track, which onAniComplateCallback ignores. The same animation on
        // the leave track, further down, is what sends the visitor away.
        if (visitor->skeleton)
            visitor->skeleton->playAnimation(kHappy, false, kTrackCheer);
        Common::sound.play(happyKey);
    }
    else if (visitor->wishes.size() == 1)
    {
        moveWish(visitor->wishes[0].sprite, centre);
        if (visitor->skeleton)
            visitor->skeleton->playAnimation(kHappy, false, kTrackCheer);
        Common::sound.play(happyKey);
    }
    else if (visitor->wishes.empty())
    {
        // Last wish served. The plate waits 0.5 s, longer than the food's flight of 0.2 s, before
        // it rises and shrinks out of sight.
        showBubble(bubble, false);
        engine::WeakPtr<VKSprite> weakPlate(plate);
        plate->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
            engine::Spawn::create(engine::ScaleTo::create(0.5f, 0.5f), engine::MoveBy::create(0.5f, engine::Vec2(0.0f, 90.0f))),
            engine::Hide::create(), engine::CallFunc::create([weakPlate]() {
                if (VKSprite* shown = weakPlate.get())
                    VelliUtils::playParticle(shown, "particles/correctsmall.plist", engine::Vec2::ZERO);
            })));
        if (visitor->skeleton)
            visitor->skeleton->playAnimation(kHappy, false, kTrackLeave);
        Common::sound.play(happyKey);
        bool isAnyLeft = false;
        for (const NpcConfig& each : m_visitors)
            isAnyLeft = isAnyLeft || !each.wishes.empty();
        // With no wish left in the scene, tools, source foods and back button are switched off
        // while the departures play out.
        if (!isAnyLeft)
            disableEverything();
    }
}

void P003::disableTools()
{
    for (engine::Node* tool : tools())
    {
        if (VKBase* base = baseOf(tool))
            base->setEnabled(false, true);
    }
}

void P003::disableEverything()
{
    disableTools();
    for (const FoodConfig& food : m_foods)
        food.sprite->setEnabled(false, true);
    hideBackButton();
}

// ---------------------------------------------------------------- Seasoning tools

ParticleSystemQuadEx* P003::getSeasoningParticle(int id) const
{
    // Ids 1 and 2 are the shakers. Id 3, the brush, has no emitter and gives null like other ids.
    return id == 1 || id == 2 ? m_seasoningParticles[id - 1] : nullptr;
}

bool P003::onTouchSeasoningBegan(engine::Node* tool, VKTouchEvent* event)
{
    Common::sound.play("Common:touch");
    const engine::Vec2 anchor = tool->getAnchorPoint();
    const engine::Size size = tool->getContentSize();
    seasoningAction(tool, 1, event, engine::Vec2(-(1.0f - anchor.x) * size.width, anchor.y * size.height), 0,
        nullptr);
    m_currentTool = tool;
    // The brush keeps its swing direction in its tag; -1 makes the first stroke go down from 0.
    if (nameHas(tool->getName(), "brush"))
        tool->setTag(-1);
    return true;
}

bool P003::onTouchSeasoningMoved(engine::Node*, VKTouchEvent*)
{
    return true;
}

// Gives up unfinished work on a food, so that it asks again. The mark is taken off here, so a
// second call for the same food does nothing.
void P003::releaseToolFood(P003Shape* food)
{
    // Only a food that a tool is working on goes back to asking; one in the middle of a turn is left alone.
    if (!food || !food->isSeasonedByTool())
        return;
    if (food->equalStatus(P003Shape::kStatusWorking) || food->equalStatus(P003Shape::kStatusTilting))
        food->setStatus(P003Shape::kStatusAskSeasoning);
    food->setSeasonedByTool(false);
    food->stopSmoke();
    if (food->getSeasoningID() == 3)
        Common::sound.stop(kBrushSound);
}

void P003::onTouchSeasoningEnded(engine::Node* tool, VKTouchEvent*)
{
    // The food worked on is let go first: the probe below may miss it near its edges.
    releaseToolFood(m_toolFood.get());
    // Without a current tool updateSeasoningInfo returns at its start, so no seasoning happens
    // while the tool flies home. The food found by the probe is released too; if it is the one let
    // go above, that changes nothing.
    m_currentTool = nullptr;
    m_toolFood = nullptr;
    const float s = m_config.gridSize;
    P003Shape* food = m_grid ? m_grid->getShape(worldOf(tool) - engine::Vec2(s / 2.0f, s / 2.0f)) : nullptr;
    playBackSound(tool);
    seasoningAction(tool, 2, nullptr, engine::Vec2::ZERO, 0, nullptr);
    stopSeasoningParticle(tool->getName(), false);
    releaseToolFood(food);
}

// Recipe 1 lifts a tool to the finger and tips a shaker to -135 degrees; recipe 2 brings it home
// upright, disabled until it is back. Stopping the actions first also drops a tilt begun by
// tryStartSeasoning together with its callback, which is why releaseToolFood has to handle the
// Tilting state.
void P003::seasoningAction(engine::Node* tool, int recipe, VKTouchEvent* event, const engine::Vec2& offset, int z,
    const std::function<void()>& callback)
{
    VKBase* base = baseOf(tool);
    if (!base)
        return;
    tool->stopAllActions();
    const bool isShaker = nameHas(tool->getName(), "seasoning");
    const float saved = base->getSavedScale();
    if (recipe == 1)
    {
        const engine::Vec2 to = event && event->touch ? toDesign(event->touch->getLocation() + offset) : tool->getPosition();
        const float d = InteractiveAnimation::move(tool, 2, to, 0.0f, 0.0f, engine::Vec2::ZERO, 1.0f, nullptr, nullptr);
        std::vector<engine::FiniteTimeAction*> parts = {VKActionSetZOrder::create(z + kHeldZOrder),
            engine::ScaleTo::create(d, kPickUpScale * saved)};
        if (isShaker)
            parts.push_back(engine::RotateTo::create(d, kShakerAngle));
        tool->runAction(engine::Spawn::create(parts));
        return;
    }
    if (recipe == 2)
    {
        const float d = InteractiveAnimation::move(tool, 0, base->getSavedPosition(), 0.0f, 0.0f, engine::Vec2::ZERO,
            1.0f, nullptr, nullptr);
        tool->runAction(engine::Sequence::create(VKActionSetEnabled::create(false, true),
            engine::Spawn::create(engine::ScaleTo::create(d, saved), engine::RotateTo::create(d, 0.0f)),
            VKActionSetZOrder::create(z + kFoodZOrder), VKActionSetEnabled::create(true, true),
            engine::CallFunc::create(callback ? callback : [] {})));
    }
}

// Turns a tool at work: kind 1 tips a shaker, kind 2 sets it upright, and kind 3 swings the brush
// by one frame, so it has to be called each frame. The callback is used by kinds 1 and 2 only.
void P003::seasoningAni(engine::Node* tool, int kind, float dt, const std::function<void()>& callback)
{
    if (!tool)
        return;
    const std::function<void()> call = callback ? callback : [] {};
    if (kind == 1 || kind == 2)
    {
        tool->stopAllActions();
        const float angle = kind == 1 ? kShakerAngle : 0.0f;
        // Ten degrees per frame, converted into seconds with this frame's dt: from 0 to -135 are
        // 13.5 frames, or 0.225 s at 60 frames per second. A shaker already at the angle gets 0 s.
        const float seconds = std::fabs((angle - tool->getRotation()) / 10.0f) * dt;
        tool->runAction(engine::Sequence::create(engine::RotateTo::create(seconds, angle), engine::CallFunc::create(call)));
        return;
    }
    if (kind == 3)
    {
        // The tag gives the direction, and the angle runs between 0 and -30, which at 100 degrees
        // per second makes 0.3 s a stroke. At either end the angle is held to the limit and the
        // direction flips, so a long frame cannot carry the brush past it.
        int direction = tool->getTag() >= 0 ? 1 : -1;
        float rotation = tool->getRotation() + static_cast<float>(direction) * kBrushSpeed * dt;
        if (rotation >= 0.0f)
        {
            rotation = 0.0f;
            direction = -direction;
        }
        else if (rotation <= kBrushLowAngle)
        {
            rotation = kBrushLowAngle;
            direction = -direction;
        }
        tool->setRotation(rotation);
        tool->setTag(direction);
        Common::sound.play(kBrushSound);
    }
}

// Called each frame while shaking. Emitter and sound are started only if the emitter is not
// active, otherwise each frame would restart them.
void P003::playSeasoningParticle(int id)
{
    ParticleSystemQuadEx* particle = getSeasoningParticle(id);
    if (!particle)
        return;
    if (!particle->isActive())
    {
        particle->resetSystem();
        Common::sound.play(kShakerSound);
    }
    particle->setVisible(true);
}

// With keepVisible the emission stops but grains already in the air may finish; without it they
// vanish at once. A name with neither number, such as the brush's, falls to the first emitter.
void P003::stopSeasoningParticle(const std::string& name, bool keepVisible)
{
    const bool isFirst = nameHas(name, "01") || !nameHas(name, "02");
    ParticleSystemQuadEx* particle = m_seasoningParticles[isFirst ? 0 : 1];
    if (particle)
    {
        if (!keepVisible)
            particle->setVisible(false);
        particle->stopSystem();
    }
    Common::sound.stop(kShakerSound);
}

// Starts work if the food is asking and the tool is the one it asks for: "01" for id 1, "02" for
// id 2, the brush for id 3. True means the food is now marked as worked on. The brush works at
// once, while a shaker keeps the food in Tilting until it is tipped.
bool P003::tryStartSeasoning(engine::Node* tool, P003Shape* food, float dt)
{
    if (!food || !food->equalStatus(P003Shape::kStatusAskSeasoning))
        return false;
    const std::string& name = tool->getName();
    const int id = food->getSeasoningID();
    if ((nameHas(name, "01") && id == 1) || (nameHas(name, "02") && id == 2))
    {
        engine::WeakPtr<P003Shape> weak(food);
        seasoningAni(tool, 1, dt, [weak]() {
            P003Shape* tilted = weak.get();
            // If the tool was taken away during the tilt, the food is asking again and must not
            // jump to Working.
            if (tilted && tilted->isSeasonedByTool() && tilted->equalStatus(P003Shape::kStatusTilting))
                tilted->setStatus(P003Shape::kStatusWorking);
        });
        food->stopProgressAni(true);
        food->setStatus(P003Shape::kStatusTilting);
        food->setSeasonedByTool(true);
        return true;
    }
    if (nameHas(name, "brush") && id == 3)
    {
        food->stopProgressAni(true);
        food->setStatus(P003Shape::kStatusWorking);
        food->setSeasonedByTool(true);
        return true;
    }
    return false;
}

// Runs each frame while a tool is held and compares the food now under it with that of the last
// frame, kept in m_toolFood. Leaving a food releases it, reaching one tries to start work, and
// staying on one being worked on advances its progress until the seasoning is complete.
void P003::updateSeasoningInfo(float dt)
{
    engine::Node* tool = m_currentTool.get();
    if (!tool || !m_grid)
        return;
    const float s = m_config.gridSize;
    const std::string& name = tool->getName();
    const bool isShakerName = nameHas(name, "01") || nameHas(name, "02");
    // The probe lies down and left of the tool's position, by different fractions of a cell for
    // shaker and brush. With a grid size of 60 the shaker is shifted by (20, 24) and the brush by
    // (30, 40).
    const engine::Vec2 probe = worldOf(tool) -
        (nameHas(name, "seasoning") ? engine::Vec2(s / 3.0f, 2.0f * s / 5.0f) : engine::Vec2(s / 2.0f, 2.0f * s / 3.0f));
    P003Shape* food = m_grid->getShape(probe);
    P003Shape* last = m_toolFood.get();
    if (!food && !last)
        return;

    if (!food)
    {
        if (isShakerName)
            stopSeasoningParticle(name, true);
        releaseToolFood(last);
    }
    else if (last && food != last)
    {
        // The new food is tried before the particles are stopped, so they run on when a shaker
        // slides between two foods that ask for the same seasoning.
        const bool isStarted = tryStartSeasoning(tool, food, dt);
        if (!isStarted && isShakerName)
            stopSeasoningParticle(name, true);
        releaseToolFood(last);
    }
    else if (!last)
    {
        tryStartSeasoning(tool, food, dt);
    }
    else if (food->equalStatus(P003Shape::kStatusWorking) && food->isSeasonedByTool())
    {
        const int id = food->getSeasoningID();
        // The time this seasoning needs. It stays 0 when tool and food do not match, and then no
        // progress is made.
        float h = 0.0f;
        if (nameHas(name, "01") && id == 1)
        {
            h = m_config.seasoningTime(1);
            playSeasoningParticle(1);
        }
        else if (nameHas(name, "02") && id == 2)
        {
            h = m_config.seasoningTime(2);
            playSeasoningParticle(2);
        }
        else if (nameHas(name, "brush") && id == 3)
        {
            h = m_config.seasoningTime(3);
            seasoningAni(tool, 3, dt, nullptr);
            food->playSmoke();
        }
        if (h != 0.0f)
            food->loadSeasoingProgress(h, dt);
        // Finished: a shaker is set upright while still in the hand, the food cooks on, and the
        // mark is taken off so that a later release finds nothing to undo.
        if (h != 0.0f && food->isSeasoningAniDone())
        {
            if (nameHas(name, "seasoning"))
            {
                seasoningAni(tool, 2, dt, nullptr);
                stopSeasoningParticle(name, true);
            }
            food->hideBubble(true);
            food->setStatus(P003Shape::kStatusCooking);
            food->setSeasonedByTool(false);
            food->stopSmoke();
            food->stopProgressAni(false);
            Common::sound.stop(kBrushSound);
            // The third completed seasoning sounds a tone and starts the count over; it runs
            // across foods and tools.
            if (++m_seasoningCount >= 3)
            {
                Common::sound.play("Velli:tone");
                m_seasoningCount = 0;
            }
        }
    }

    m_toolFood = food;
    if (!food)
        return;
    // Finds the top end of the tool for the emitter. Rotation is clockwise from upright, so 90
    // minus it gives the ordinary angle: at -135 that is 225 degrees, down and left. With a height
    // of 100 at scale 1 the point lies 50 along that line, at about (-35.4, -35.4) from the tool's
    // position.
    const float m = (90.0f - tool->getRotation()) * static_cast<float>(M_PI) / 180.0f;
    const float half = tool->getContentSize().height * tool->getScaleY() / 2.0f;
    const engine::Vec2 point = tool->getPosition() + engine::Vec2(std::cos(m), std::sin(m)) * half;
    const int id = food->getSeasoningID();
    if (ParticleSystemQuadEx* particle = getSeasoningParticle(id))
    {
        particle->setPosition(point);
        particle->setLocalZOrder(tool->getLocalZOrder() + 1);
    }
}
