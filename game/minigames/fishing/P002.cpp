/*
 * Runs a fishing game in two halves: the player dresses the boat, rod, bait and bucket from two
 * sliding boards, then casts and reels against a clock. loadStep moves the whole scene from step
 * to step, while a separate fishing status follows one cast from ready through cast, waiting and
 * hooked to over. Touches change that status, the throw animation's event creates the bait's body
 * and line, and update steps the physics world and reacts to both states. resetFishing takes a
 * finished cast apart before the next ready step.
 */
#include "game/minigames/fishing/P002.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/physics/PhysicsLoader.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Box2dHelper.h"
#include "game/core/Common.h"
#include "game/core/ConfigDataTemplateXml.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/MessageTemplate.h"
#include "game/core/PLoader.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/QdHintNode.h"
#include "game/core/QdUtils.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/fishing/P002Fish.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/clock/Random.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/nodes/Sprite.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/SkeletonData.h"

#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// The scene's order of a frame: the world steps first and the nodes follow their bodies, then the leaving
// fish, the camera and the swipe clock, then the game step's own work. Every body destruction clears its
// pointer at once, so the later steps of the same frame (and resetFishing) see it gone.

namespace
{

const char* const kLogTag = "P002";
// The keys of m_selection, and also the words loadModelData looks for in a picture's path, where
// the first match in this order wins.
const char* const kParts[] = {"boat", "rod", "bait", "bucket"};

constexpr float kAddFishSeconds = 2.0f;
constexpr float kEatBaitSeconds = 0.1f;
constexpr float kAttractSeconds = 1.5f;
constexpr float kStopTipsSeconds = 2.0f;
constexpr float kCheerWaitSeconds = 3.0f;
constexpr float kZoomSeconds = 0.8f;
constexpr float kZoomScale = 1.5f;
constexpr float kIntroDelay = 0.5f;
constexpr float kMenuSoundDelay = 0.2f;
constexpr float kBoardPointsPerSecond = 700.0f;
constexpr float kBoardParkScale = 0.8f;
constexpr float kBoardOutOffset = 140.0f;
constexpr float kCameraPointsPerSecond = 500.0f;
constexpr float kMinCameraReturn = 0.3f;
constexpr float kBaitFadeSeconds = 0.3f;
constexpr float kCameraBandX = 100.0f;
constexpr float kCameraBandY = 20.0f;
constexpr float kMainArtHeight = 1152.0f;
constexpr float kSpawnMargin = 100.0f;
constexpr float kAttractMetres = 6.0f;
constexpr float kRopeMetres = 25.0f;
constexpr float kBaitAngularDamping = 50.0f;
constexpr float kMaxThrowSpeed = 80.0f;
// The cosine of 45 degrees. Giving x and y this same share makes the throw go up and to the right
// at 45 degrees without changing its strength.
constexpr float kThrowDiagonal = 0.70710677f;
constexpr float kSwipeMinSeconds = 0.1f;
constexpr float kSwipeMoveLength = 150.0f;
constexpr float kSwipeLiftLength = 20.0f;
constexpr float kReelForce = 30.0f;
constexpr float kReelForcePerMetre = 0.5f;
constexpr float kSnapImpulse = 5.0f;
constexpr int kCutsBeforeVoice = 2;
constexpr float kStruggleStepSeconds = 0.08f;
constexpr float kStruggleOffset = 10.0f;
constexpr float kBarOffsetY = 50.0f;
constexpr float kBarScale = 0.5f;
// 180 divided by pi.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kRodBoneRotation = 125.52f;
constexpr float kTimeMargin = 10.0f;
// How far above the window's top the clock and the fish counter wait until showUI brings them
// down.
constexpr float kUiLift = 200.0f;
constexpr float kBoatLowered = 25.0f;
constexpr float kBobPoints = 10.0f;
constexpr float kBobSeconds = 1.0f;
constexpr float kTickBelowSeconds = 7.0f;
constexpr float kPi = 3.14159265f;
const engine::Vec2 kRodParticleOffset(50.0f, 50.0f);

const char* const kHandFile = "game/p000_general/hand03.png";
const char* const kLineFile = "game/p002_fishing/line.png";
const char* const kBarFile = "game/p002_fishing/bar01.png";
const char* const kBarFillFile = "game/p002_fishing/bar02.png";
const char* const kCircleFile = "game/p002_fishing/circle.png";
const char* const kStruggleParticle = "particles/p002struggle.plist";
const char* const kSplashSkeleton = "game/skeleton/p002/diving01/diving01";
const char* const kFinishParticle = "particles/finish.plist";
const char* const kBoatParticle = "particles/p002boat.plist";
const char* const kCorrectParticle = "particles/p002correct01.plist";
const char* const kBucketParticle = "particles/p002correct02.plist";

engine::Node* createP002(void* data)
{
    return P002::createSceneNode(data);
}

// Constructed during static initialisation, which is how the loader gets this game's scene factory
// and preload function.
const PLoader g_p002Loader(GameNumberFishing, createP002, P002::asyncLoadSceneResource);

// Fills one number into a format: "x%02d" with 7 gives "x07", with 123 "x123". The result is cut
// at 63 characters.
std::string formatted(const char* format, int number)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}

VKSprite* asSprite(engine::Node* node)
{
    return dynamic_cast<VKSprite*>(node);
}

// The width as drawn in the parent. The absolute value keeps it positive for a mirrored node, and
// a null node counts as 0, so the layout sums need no checks.
float widthOf(engine::Node* node)
{
    return node ? node->getContentSize().width * std::fabs(node->getScaleX()) : 0.0f;
}

// The file name with the two characters that end before ".png" (less skip more characters) replaced by number.
std::string withNumber(const std::string& file, const std::string& number, size_t skip)
{
    // With skip 1, "bucket01A.png" and "03" give "bucket03A.png"; with skip 0 the digits must
    // stand directly before ".png". A name that is too short, or a number that is not two
    // characters long, leaves the name unchanged.
    const size_t png = file.rfind(".png");
    if (png == std::string::npos || png < 2 + skip || number.size() != 2)
        return file;
    std::string named = file;
    named.replace(png - skip - 2, 2, number);
    return named;
}

// Null nodes and nodes that are not framework sprites are ignored, so callers can pass parts that
// the layout lacks.
void reload(engine::Node* node, const std::string& file)
{
    if (VKSprite* sprite = asSprite(node))
        sprite->loadSpriteTexture(file.c_str(), false, true);
}

b2Body* createStaticBody(b2World* world, const b2Vec2& position)
{
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = position;
    return world->CreateBody(&def);
}

} // namespace

P002::P002() : m_world(Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f)))
{
}

P002::~P002()
{
    // Resetting the world frees its bodies, so the fish drop their pointers first. A fish may
    // outlive the release below, because its parent layer can still hold it. The release pays back
    // the retain made in addFish.
    for (P002Fish* fish : m_fishList)
    {
        fish->setBody(nullptr);
        fish->release();
    }
    m_fishList.clear();
    m_world.reset();
}

engine::Node* P002::createSceneNode(void* data)
{
    auto* scene = new P002();
    // Set before init, so that the set-up code can already read it.
    scene->setUserData(data);
    scene->init();
    scene->autorelease();
    return scene;
}

void P002::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

bool P002::init()
{
    if (!PBase::init())
        return false;
    // The order matters. initData looks up its nodes in the layout; initPhysical converts the rod
    // tip through the "main" node found there; initEvent walks the boards it stored; addFish needs
    // the world, the fish layer and the splash.
    initSceneJson(kLayoutFile);
    initQdData();
    initData();
    initPhysical();
    initEvent();
    initKeyBoard();
    initNextButton();
    playBoatAni();
    // Puts the first fish in at once; the schedule alone would bring it only after two seconds.
    addFish(0.0f);
    schedule([this](float dt) { addFish(dt); }, kAddFishSeconds, "addFishSchedule");
    scheduleUpdate();
    Common::sound.play("P002:sfx_11");
    return true;
}

engine::Node* P002::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

// Looks up a piece of the boat scene by name. Two pieces sit one level deeper, one in the rod and
// one in the bucket; other names are direct children of the model. The result is null when the
// piece or its holder is missing, so callers have to check.
engine::Node* P002::getModelPart(const std::string& name) const
{
    // The leading space belongs to the node's name; without it the lookup would fail.
    if (name == " lint")
    {
        engine::Node* rod = getModelPart("rod");
        return rod ? rod->getChildByName(name) : nullptr;
    }
    if (name == "top")
    {
        engine::Node* bucket = getModelPart("bucket");
        return bucket ? bucket->getChildByName(name) : nullptr;
    }
    return m_model ? m_model->getChildByName(name) : nullptr;
}

engine::Node* P002::hintStep(int number) const
{
    return layoutNode(formatted("step%02d", number));
}

engine::Node* P002::getStruggleCircle() const
{
    return m_struggleCircle;
}

P002Fish* P002::getTargetFish() const
{
    return m_targetFish.get();
}

// Options count from 1, so 0 stands for a part that has no entry.
int P002::getSelection(const std::string& part) const
{
    const auto found = m_selection.find(part);
    return found == m_selection.end() ? 0 : found->second;
}

float P002::getTension() const
{
    return m_progress ? m_progress->getPercentage() : 0.0f;
}

float P002::designOriginX() const
{
    return getDesignOrigin().x;
}

bool P002::isWide() const
{
    return Common::isWideScreenDevice();
}

// Physics positions are measured in the space of "main", so world points pass through here before
// they are divided into metres. Without that node the point comes back unchanged.
engine::Vec2 P002::worldToMain(const engine::Vec2& world) const
{
    return m_main ? m_main->convertToNodeSpace(world) : world;
}

// The point the fishing line hangs from. The rod follows a bone, so this is read afresh whenever
// it is needed instead of being stored.
engine::Vec2 P002::lintWorld() const
{
    return QdUtils::getNodePointInWorld(getModelPart(" lint"));
}

void P002::setLayoutEnabled(bool enabled)
{
    if (VKLayerJson* layout = getSceneLayout())
        layout->setEnabled(enabled, true);
}

void P002::setBoardItemsEnabled(engine::Node* board, bool enabled)
{
    if (!board)
        return;
    for (engine::Node* child : board->getChildren())
    {
        if (VKBase* base = VKBase::convertToVKBase(child))
            base->setEnabled(enabled, true);
    }
}

void P002::showHint(int number, bool visible)
{
    if (engine::Node* hint = hintStep(number))
        hint->setVisible(visible);
}

void P002::resumeHintTimeline()
{
    if (VKActionTimeline* timeline = m_hintTimeline.get())
        timeline->resume();
}

void P002::initQdData()
{
    m_hintNode = QdHintNode::create();
    if (!m_hintNode)
        return;
    m_hintNode->setGamTip([this]() { gameTips(); });
    m_hintNode->initHand(kHandFile);
    addChild(m_hintNode, kHintZOrder);
}

// Resets the state of a game, collects the layout's nodes and puts them in their starting places.
// Boards and counters are parked outside the window here, with the positions they must return to
// saved on the nodes, so later steps only have to move them.
void P002::initData()
{
    m_isRunning = false;
    m_isTouching = false;
    m_isBaitAboveWater = true;
    m_openPart = nullptr;
    // -1 means that no swipe is being timed. addScrollTime and onTouchEnded test for exactly this
    // value.
    m_swipeTime = -1.0f;
    m_isTutorialReeled = false;
    m_cutCount = 0;
    m_isCountdownPending = true;
    m_cameraOffset = engine::Vec2(0.0f, 0.0f);
    m_gameStep = GameStepBuilt;
    for (const char* part : kParts)
        m_selection[part] = 1;

    VKLayerJson* layout = getSceneLayout();
    if (!layout)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "P002::initData", "no scene layout");
        return;
    }
    // Saved before any zoom has run; pullScene reads this position and scale back when it returns
    // to the full view.
    layout->saveCurrentProperties();
    m_main = layout->getSubNode("main");
    m_model = m_main ? m_main->getChildByName("model") : nullptr;
    m_fishLayer = m_main ? m_main->getChildByName("fish") : nullptr;
    m_bubble = m_main ? m_main->getChildByName("bubble") : nullptr;

    const engine::Size& window = getWindowSize();
    const float ox = designOriginX();
    const bool wide = isWide();
    m_board01 = layout->getSubNode("board01");
    if (m_board01)
    {
        // Taken out of the layout and put into the scene itself, so the board does not move or
        // grow when pullScene zooms the layout.
        VelliUtils::layerChange(m_board01, this, kBoard01ZOrder);
        // Half its own width beyond the right edge, so a centred board just clears the window:
        // with a window 1024 wide and a board 200 wide, x is 1124 and the board begins at 1024.
        float x = window.width + widthOf(m_board01) * 0.5f;
        if (!wide)
            x -= ox;
        m_board01->setPosition(engine::Vec2(x, window.height * 0.5f));
        if (VKBase* base = VKBase::convertToVKBase(m_board01))
            base->saveCurrentProperties();
    }
    if (engine::Node* board02 = layout->getSubNode("board02"))
    {
        VelliUtils::layerChange(board02, this, kBoard02ZOrder);
        board02->setPosition(engine::Vec2(window.width + widthOf(board02) * 0.5f, window.height * 0.5f));
        if (VKBase* base = VKBase::convertToVKBase(board02))
            base->saveCurrentProperties();
        m_board02 = board02;
    }

    m_time = layout->getSubNode("time");
    m_fishIcon = layout->getSubNode("fishicon");
    engine::Node* ui = getTopLayer();
    if (m_time && ui)
    {
        VelliUtils::layerChange(m_time, ui, 0);
        const float x = window.width - widthOf(m_time) * 0.5f - kTimeMargin - (wide ? 2.0f * ox : ox);
        m_time->setPositionX(x);
        // The place in view is saved first and only then is the node lifted above the window.
        // showUI slides it back to the saved place, so the two steps must not change places. The
        // fish counter below follows the same pattern.
        if (VKBase* base = VKBase::convertToVKBase(m_time))
            base->saveCurrentPosition();
        m_time->setPositionY(ui->convertToNodeSpace(engine::Vec2(0.0f, window.height + kUiLift)).y);
        m_timeText = dynamic_cast<engine::Label*>(m_time->getChildByName("timetxt"));
    }
    if (m_fishIcon && ui)
    {
        VelliUtils::layerChange(m_fishIcon, ui, 0);
        const float timeX = m_time ? m_time->getPositionX() : window.width;
        // Directly left of the clock: half of each width plus the margin. It depends on the clock
        // having been placed already.
        m_fishIcon->setPositionX(timeX - widthOf(m_time) * 0.5f - widthOf(m_fishIcon) * 0.5f - kTimeMargin);
        if (VKBase* base = VKBase::convertToVKBase(m_fishIcon))
            base->saveCurrentPosition();
        m_fishIcon->setPositionY(ui->convertToNodeSpace(engine::Vec2(0.0f, window.height + kUiLift)).y);
        m_fishText = dynamic_cast<engine::Label*>(m_fishIcon->getChildByName("fishtxt"));
    }
    if (m_fishText)
        m_fishText->setString(formatted("x%02d", m_fishCount));
    if (m_timeText)
        m_timeText->setString(QdUtils::convertSecondToMinute(kPlaySeconds - m_elapsed));

    engine::Node* boatA = getModelPart("boatA");
    if (boatA)
    {
        boatA->setLocalZOrder(140);
        if (VKBase* base = VKBase::convertToVKBase(boatA))
            base->saveCurrentProperties();
    }
    engine::Node* holder = getModelPart("velli");
    m_velli = Velli::create(GameNumberFishing);
    if (m_velli && m_model)
    {
        if (holder)
        {
            // A layer scales about its anchor; Velli's feet are at its origin.
            m_velli->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            m_velli->setPosition(holder->getPosition());
            // The "velli" node of the layout serves only as a marker; its place and scale pass to
            // the real figure and it is removed below.
            m_velli->setScale(holder->getScaleX(), holder->getScaleY());
        }
        m_velli->loadClothes();
        m_velli->clearClothByType("item");
        if (VKSkeletonAnimation* skeleton = m_velli->velliSkeleton)
        {
            skeleton->playAnimation("aniIdle", true, 0);
            // The "throw" event of the casting animation arrives through this listener, and it is
            // what releases the bait.
            skeleton->setEventListener([this](int track, const engine::Event& event) {
                onAniEventCallback(track, event);
            });
            skeleton->setCompleteListener([this](int track, int loops) { onAniComplateCallback(track, loops); });
        }
        m_model->addChild(m_velli, 150);
    }
    if (holder)
        holder->removeFromParent();
    if (engine::Node* bucket = getModelPart("bucket"))
        bucket->setLocalZOrder(150);
    if (engine::Node* rod = getModelPart("rod"))
    {
        rod->setLocalZOrder(150);
        // Bound to the bone, the rod moves with the figure's animation and carries the line's
        // starting point along.
        if (m_velli && m_velli->velliSkeleton)
            m_velli->velliSkeleton->bindNodeToBone(rod, "yugan", engine::Vec2(0.0f, 0.0f), true, kRodBoneRotation,
                                                   false, 1.0f);
    }
    if (engine::Node* boatB = getModelPart("boatB"))
    {
        boatB->setLocalZOrder(150);
        if (VKBase* base = VKBase::convertToVKBase(boatB))
            base->saveCurrentProperties();
    }
    if (engine::Node* bait = getModelPart("bait"))
    {
        bait->setLocalZOrder(160);
        // resetFishing puts the bait back to the position and rotation saved here.
        if (VKBase* base = VKBase::convertToVKBase(bait))
            base->saveCurrentProperties();
        // The bait's resting place is the lower left corner of the band in which runScreen keeps
        // it in view.
        m_bandOrigin = bait->getPosition();
    }
    if (engine::Node* line = getModelPart("line"))
        line->setLocalZOrder(160);
    // Limits of the sideways camera offset. On a wide screen both are 0, so the camera moves only
    // up and down there.
    m_cameraLowerX = wide ? 0.0f : -ox;
    m_cameraUpperX = wide ? 0.0f : ox;

    m_splash = VKSkeletonAnimation::createWithFile(kSplashSkeleton, 1.0f);
    if (m_splash && m_fishLayer)
    {
        m_splash->setVisible(false);
        VKSkeletonAnimation* splash = m_splash;
        // The splash hides itself when its animation ends, and playSplashAt takes a visible splash
        // as one still playing. The raw pointer is held by the splash's own listener.
        m_splash->setCompleteListener([splash](int, int) { splash->setVisible(false); });
        m_fishLayer->addChild(m_splash, kSplashZOrder);
    }
    for (int number = 1; number <= 3; ++number)
    {
        engine::Node* hint = hintStep(number);
        if (!hint)
            continue;
        hint->setVisible(false);
        const std::string name = formatted("step%02d", number);
        if (auto* label = dynamic_cast<engine::Label*>(hint->getChildByName(name)))
        {
            if (MessageTemplate* row = ConfigDataTemplateXml<MessageTemplate>::Tem("p002:" + name))
                label->setString(row->Text);
        }
    }
    m_struggleCircle = VKSprite::create(kCircleFile);
    if (m_struggleCircle && m_fishLayer)
    {
        m_struggleCircle->setVisible(false);
        m_fishLayer->addChild(m_struggleCircle, kCircleZOrder);
    }
    m_struggleParticle = ParticleSystemQuadEx::create(kStruggleParticle);
    if (m_struggleParticle && m_bubble)
    {
        // The same particle node is stopped and restarted for each struggle; with automatic
        // removal it would leave its parent after the first one.
        m_struggleParticle->setAutoRemoveOnFinish(false);
        m_bubble->addChild(m_struggleParticle, 0);
        m_struggleParticle->setVisible(false);
        m_struggleParticle->stopSystem();
    }
}

void P002::initPhysical()
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->reset();
    // The shapes have to be loaded before a body asks for its fixtures by name, here for the river
    // bed and later for the bait.
    loader->addShapesWithFile(kPhysicsFile);
    loader->addShapesWithFile(kFishShapeFile);
    b2Body* bottom = createStaticBody(m_world.get(), b2Vec2(0.0f, 0.0f));
    loader->addFixturesToBody(bottom, "RiverBottom", 1, 0xFFFF, 0);
    // The world lives in "main"'s space, which is not world space on a wide screen or with the camera moved.
    const engine::Vec2 tip = worldToMain(lintWorld());
    // A static body that all casts share as the rope's fixed end. It stays where the tip was at
    // this moment, while the drawn line starts from the tip's present place.
    m_rodTipBody = createStaticBody(m_world.get(), b2Vec2(tip.x / kPixelsPerMetre, tip.y / kPixelsPerMetre));
}

// Connects the touch handlers. Items on the first board choose a part, those on the second an
// option for it, and the layout receives the swipes for casting and the presses for reeling.
void P002::initEvent()
{
    for (engine::Node* board : {m_board01, m_board02.get()})
    {
        if (!board)
            continue;
        const bool isFirst = board == m_board01;
        for (engine::Node* child : board->getChildren())
        {
            VKBase* base = VKBase::convertToVKBase(child);
            if (!base)
                continue;
            // The items start disabled; they are switched on when their board has finished sliding
            // in, so a moving board cannot be tapped.
            base->setEnabled(false, true);
            base->setClickAble(true);
            base->noClickMoveEffect();
            base->saveCurrentProperties();
            if (isFirst)
                base->setOnTouchAble([this](engine::Node* node, VKTouchEvent* event) {
                    return onClickItem(node, event);
                });
            else
                base->setOnTouchAble([this](engine::Node* node, VKTouchEvent* event) {
                    return onClickIcon(node, event);
                });
        }
    }
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // Swipes stay off until a ready step or the end of the countdown turns them on.
    layout->setEnabled(false, true);
    layout->noClickMoveEffect();
    layout->setOnTouchAble([this](engine::Node* node, VKTouchEvent* event) { return onTouchBegan(node, event); });
    layout->setOnWillMoveTo([this](engine::Node* node, VKTouchEvent* event) { return onTouchMoved(node, event); });
    layout->setOnTouchEnded([this](engine::Node* node, VKTouchEvent* event) { onTouchEnded(node, event); });
}

void P002::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    loadStep(GameStepDecorate);
    Common::sound.play("P002:vo_01");
}

// Enters a step of the game. The usual path is decorate, leave boards, ready, then line out, which
// the throw event sets, then cast ended and back to ready; the cheer step closes the game when
// time is up. Much of a step happens later, in callbacks and timers, and the delays are chained
// through the seconds that pullScene and hideSecondMenu return.
void P002::loadStep(int step)
{
    VKLayerJson* layout = getSceneLayout();
    const engine::Size& window = getWindowSize();
    const float ox = designOriginX();
    GameManager* manager = GameManager::getInstance();
    switch (step)
    {
    case GameStepDecorate:
    {
        const float d = pullScene(1, kIntroDelay);
        if (m_board01)
        {
            const engine::Vec2 target(window.width - widthOf(m_board01) * 0.5f - ox, m_board01->getPositionY());
            InteractiveAnimation::move(m_board01, 1, target, kIntroDelay + 0.2f * d, 0.0f, engine::Vec2(0.0f, 0.0f),
                                       1.0f, nullptr, engine::CallFunc::create([this]() {
                                           setBoardItemsEnabled(m_board01, true);
                                           if (engine::Node* board02 = m_board02.get())
                                           {
                                               // The second board gets its parking place only now,
                                               // because the first board has just reached its own.
                                               // parkBoard02 later sends it back to the position
                                               // saved here, behind the first board at 0.8 of its
                                               // size.
                                               board02->setPosition(m_board01->getPosition());
                                               board02->setScale(kBoardParkScale);
                                               if (VKBase* base = VKBase::convertToVKBase(board02))
                                                   base->saveCurrentProperties();
                                           }
                                           showNextButton();
                                       }));
        }
        // pullScene returned 0.5 + 0.8 = 1.3, so the delay is 0.5 + 0.2 * 1.3 + 0.2 = 0.96
        // seconds, 0.2 more than the value given to the board's move.
        Common::sound.play("Common:menu2in", 1.0f, kIntroDelay + 0.2f * d + kMenuSoundDelay, false, nullptr, 1.0f);
        setGameStep(GameStepDecorate);
        if (layout)
        {
            layout->playAnimationOnly("grass", false, true, nullptr, {});
            VKActionTimeline* timeline = layout->playAnimationOnly("step01", false, true, nullptr, {});
            // Held until a hint is shown; resumeHintTimeline lets it go on.
            if (timeline)
                timeline->pause();
            m_hintTimeline = timeline;
        }
        break;
    }
    case GameStepLeaveBoards:
    {
        setBoardItemsEnabled(m_board01, false);
        setBoardItemsEnabled(m_board02.get(), false);
        // The seconds the second board needs to park are handed to the first board's move. The
        // second board removes itself from the scene at the end of that slide.
        const float d = hideSecondMenu(std::function<void()>());
        if (m_board01)
        {
            const engine::Vec2 target(window.width + widthOf(m_board01) * 0.5f + ox, m_board01->getPositionY());
            InteractiveAnimation::move(m_board01, 1, target, d, 0.0f, engine::Vec2(0.0f, 0.0f), 1.0f, nullptr,
                                       engine::CallFunc::create([this]() {
                                           showUI();
                                           // Zooming back takes 0.8 seconds with no delay, and the
                                           // ready step waits for exactly that.
                                           const float wait = pullScene(2, 0.0f);
                                           scheduleOnce([this](float) { loadStep(GameStepReady); }, wait,
                                                        "changeStepSchedule");
                                       }));
        }
        setGameStep(GameStepLeaveBoards);
        break;
    }
    case GameStepReady:
    {
        const bool isFirst = manager->getIsFirstPlayP002();
        // This test and the next read the step that is being left, so they have to come before
        // setGameStep. After a cast it is onTouchEnded that turns the status from over to ready.
        if (m_gameStep == GameStepLeaveBoards)
            setFishingStatus(FishingStatusReady);
        if (m_gameStep == GameStepCastEnded && !isFirst && m_hintNode)
            m_hintNode->enabled("throwTips", false, "null");
        setGameStep(GameStepReady);
        // Three ways to start. In a first play without a reel yet, the swipe hint appears and
        // touches open at once. In a first play after a reel, the countdown comes. In a later play
        // the countdown runs once, at the first ready step, and after further casts touches simply
        // open again.
        if (isFirst && !m_isTutorialReeled)
        {
            showHint(1, true);
            resumeHintTimeline();
            Common::sound.stop("P002:vo_01");
            Common::sound.stop("P002:vo_04");
            Common::sound.play("P002:vo_02");
            setLayoutEnabled(true);
            m_isRunning = true;
        }
        else if (isFirst)
        {
            Common::sound.stop("P002:vo_04");
            m_isCountdownPending = false;
            countDownAction();
        }
        else
        {
            m_isRunning = true;
            if (m_isCountdownPending)
            {
                m_isCountdownPending = false;
                countDownAction();
            }
            else
            {
                setLayoutEnabled(true);
            }
        }
        break;
    }
    case GameStepCheer:
    {
        // The camera returns at 500 points a second, so an offset of 250 points takes 0.5 seconds.
        const float d = m_main ? m_main->getPosition().length() / kCameraPointsPerSecond : 0.0f;
        if (m_main)
            m_main->runAction(engine::MoveTo::create(d, engine::Vec2(0.0f, 0.0f)));
        // With d at 0.5 the zoom waits 0.8 and ends at e = 1.6, when the cheer starts; the game is
        // finished at 4.6.
        const float e = pullScene(1, std::max(d, kMinCameraReturn) + kMinCameraReturn);
        scheduleOnce(
            [this](float) {
                if (m_velli && m_velli->velliSkeleton)
                    m_velli->velliSkeleton->playAnimation("aniHappy", false, 1);
                Common::sound.play("Velli:happy");
                if (VKLayerJson* root = getSceneLayout())
                {
                    const engine::Size size = root->getContentSize();
                    VelliUtils::playParticleInNode(root, kFinishParticle,
                                                   engine::Vec2(size.width * 0.5f, size.height * 0.5f));
                }
                setGameStep(GameStepCheer);
            },
            e, "effectSchedule");
        // Shares its key with the timer of the cast-ended step, so a ready step that is still
        // pending is replaced and cannot open a new cast during the cheer.
        scheduleOnce([this](float) { onFinishedGame(); }, e + kCheerWaitSeconds, "loadWaitingSchedule");
        // The cheer step itself is set by the timer above. Until then this value keeps runScreen
        // from overwriting the camera's way back.
        setGameStep(GameStepCastEnded);
        // Without these two timers no further fish is drawn to a bait that is still in the water.
        unschedule("eatBaitSchedule");
        unschedule("attractSchedule");
        hideBackButton();
        Common::sound.stop("P002:vo_04");
        m_candidates.clear();
        // A hint pending from the last ready step must not come up over the cheer.
        if (m_hintNode)
            m_hintNode->disabled();
        showHint(1, false);
        break;
    }
    case GameStepCastEnded:
    {
        const float d = m_main ? m_main->getPosition().length() / kCameraPointsPerSecond : 0.0f;
        if (m_main)
            m_main->runAction(engine::MoveTo::create(d, engine::Vec2(0.0f, 0.0f)));
        if (engine::Node* bait = getModelPart("bait"))
        {
            // The bait jumps back to the rod in resetFishing below; starting invisible and fading
            // in hides that jump.
            bait->setOpacity(0);
            bait->runAction(engine::FadeIn::create(kBaitFadeSeconds));
        }
        // Once the time is up the finish is waiting under the same key; a ready step would replace it.
        if (!m_isTimeUp)
            scheduleOnce([this](float) { loadStep(GameStepReady); }, std::max(d, kMinCameraReturn),
                         "loadWaitingSchedule");
        setGameStep(GameStepCastEnded);
        resetFishing();
        showHint(2, false);
        showHint(3, false);
        break;
    }
    default:
        break;
    }
}

// Zooms the layout to the boat for type 1 and back to its saved place for type 2. Returns the
// seconds until the zoom has ended, delay included, so callers can time what follows; without a
// layout it returns the same figure and their timers still fit.
float P002::pullScene(int type, float delay)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return delay + kZoomSeconds;
    engine::Vec2 target(0.0f, 0.0f);
    float scale = 1.0f;
    if (type == 1)
    {
        engine::Vec2 position = layout->getPosition();
        if (isWide())
            position -= getDesignOrigin() * 2.0f;
        const engine::Node* boatA = getModelPart("boatA");
        const engine::Vec2 boat = boatA ? boatA->getPosition() : engine::Vec2(0.0f, 0.0f);
        const engine::Size& window = getWindowSize();
        // Brings a point 50 left of the window's middle onto the boat at the larger scale. In a
        // 1024 by 768 window with the boat at (300, 200), the shift is (462 - 300, 384 - 200) *
        // 1.5 = (243, 276).
        target = position + (engine::Vec2(window.width * 0.5f - 50.0f, window.height * 0.5f) - boat) * kZoomScale;
        scale = kZoomScale;
    }
    else if (type == 2)
    {
        target = layout->getSavedPosition();
        scale = layout->getSavedScale();
    }
    // A zoom still running would pull against the new one, so it is stopped by its tag; the
    // layout's other actions go on.
    layout->stopActionByTag(kZoomActionTag);
    engine::Action* zoom = engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::Spawn::create(engine::MoveTo::create(kZoomSeconds, target),
                              engine::ScaleTo::create(kZoomSeconds, scale)));
    zoom->setTag(kZoomActionTag);
    layout->runAction(zoom);
    return delay + kZoomSeconds;
}

void P002::showUI()
{
    for (engine::Node* node : {m_time, m_fishIcon})
    {
        VKBase* base = VKBase::convertToVKBase(node);
        if (base)
            InteractiveAnimation::move(node, 1, base->getSavedPosition(), 0.0f, 0.0f, engine::Vec2(0.0f, 0.0f), 1.0f,
                                       nullptr, nullptr);
    }
}

void P002::playBoatAni()
{
    if (!m_model)
        return;
    // The moves are relative and cancel out, so the boat does not drift. The model's position
    // changes all the time because of this, which bindBox2dSprite has to allow for.
    m_model->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kBobSeconds, engine::Vec2(0.0f, -kBobPoints)),
                                 engine::MoveBy::create(kBobSeconds, engine::Vec2(0.0f, kBobPoints)))));
}

// Moves "main" so that the bait stays inside a band 100 wide and 20 high above and to the right of
// its resting place. Inside the band the camera stands still; past an edge it shifts just enough
// to bring the bait back to that edge.
void P002::runScreen()
{
    // In these steps loadStep has given "main" a move back to the origin, which a position set
    // here in each frame would undo.
    if (m_gameStep == GameStepCheer || m_gameStep == GameStepCastEnded || !m_main)
        return;
    engine::Node* bait = getModelPart("bait");
    if (!bait)
        return;
    const engine::Vec2 b = bait->getPosition();
    // A reference, so the offset found now is the starting point of the next frame.
    engine::Vec2& c = m_cameraOffset;
    const float x0 = m_bandOrigin.x;
    const float y0 = m_bandOrigin.y;
    // With y0 at 300 and the bait at 500, the offset becomes 320 - 500 = -180. It goes no lower
    // than the window's height less 1152, which is -384 for a window 768 high, and no higher than
    // 0.
    if (b.y + c.y < y0)
        c.y = std::min(y0 - b.y, 0.0f);
    else if (b.y + c.y > y0 + kCameraBandY)
        c.y = std::max(y0 + kCameraBandY - b.y, getWindowSize().height - kMainArtHeight);
    if (b.x + c.x < x0)
        c.x = std::min(x0 - b.x, m_cameraUpperX);
    else if (b.x + c.x > x0 + kCameraBandX)
        c.x = std::max(x0 + kCameraBandX - b.x, m_cameraLowerX);
    m_main->setPosition(c);
}

// Called by the hint node when its wait is over. Any hint other than the throwing one is ignored.
void P002::gameTips()
{
    if (!m_hintNode || !m_hintNode->equal("throwTips"))
        return;
    m_hintNode->disabled();
    showHint(1, true);
    resumeHintTimeline();
}

void P002::onCountDownActionFinish()
{
    setLayoutEnabled(true);
    // Ends the first play. From here updateTimer counts, since it stands still as long as this
    // flag is set.
    GameManager::getInstance()->setIsFirstPlayP002(false);
    showHint(1, true);
    resumeHintTimeline();
}

void P002::onFinishedGame()
{
    const int count = m_fishCount;
    VKUtils::umengEvent1("p002", formatted("score_%02d", count).c_str());
    // Fewer than 5 fish give 1, from 5 to 9 give 2, and 10 or more give 3.
    finishGame(count > 9 ? 3 : (count < 5 ? 1 : 2));
}

void P002::onNextButtonClick(engine::Node* node, VKTouchEvent* event)
{
    PBase::onNextButtonClick(node, event);
    hideNextButton();
    loadStep(GameStepLeaveBoards);
    setFishingStatus(FishingStatusReady);
    // Reported when the player left the boards without having picked an option.
    if (!m_isItemChanged)
        VKUtils::umengEvent0("p002skip");
}

void P002::onBackClick()
{
    PBase::onBackClick();
    VKUtils::umengEvent1("p002back", m_gameStep == GameStepDecorate ? "deco" : "fish");
}

void P002::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    // The clock and the fish counter are kept out of the picture; onScreenSnapShotAfter shows them
    // again.
    for (engine::Node* node : {m_time, m_fishIcon})
    {
        if (node)
            node->setVisible(false);
    }
}

void P002::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    for (engine::Node* node : {m_time, m_fishIcon})
    {
        if (node)
            node->setVisible(true);
    }
}

void P002::update(float dt)
{
    PBase::update(dt);
    bindBox2dSprite(dt);
    removeFish();
    runScreen();
    addScrollTime(dt);

    switch (m_gameStep)
    {
    case GameStepDecorate:
    case GameStepReady:
        // Walks a copy, so the loop stays valid should m_fishList change while a fish runs.
        for (P002Fish* one : std::vector<P002Fish*>(m_fishList))
        {
            one->run(dt);
            one->updateGravity(m_isTouching);
        }
        // No bait body exists between casts, so the bait is hung on the moving rod tip by hand in
        // each frame.
        bindBaitToRod();
        break;
    case GameStepLineOut:
        stepLineOut(dt);
        break;
    case GameStepCheer:
    case GameStepCastEnded:
        for (P002Fish* one : std::vector<P002Fish*>(m_fishList))
        {
            one->run(dt);
            one->updateGravity(m_isTouching);
        }
        // These steps are reached both after a finished cast and when the time runs out in the
        // middle of one. With a cast finished or not begun, the bait hangs on the rod without a
        // line; otherwise its body is still in the water and line, bait and bar go on being
        // updated.
        if (m_fishingStatus == FishingStatusReady || m_fishingStatus == FishingStatusCast ||
            m_fishingStatus == FishingStatusUnused || m_fishingStatus == FishingStatusOver)
        {
            bindBaitToRod();
            if (VKSprite* line = m_lineSprite.get())
                line->setVisible(false);
            if (engine::Node* bait = getModelPart("bait"))
                bait->setRotation(0.0f);
        }
        else
        {
            updateLine();
            updateBaitPhysicalData();
            showProgress();
        }
        break;
    default:
        break;
    }
    if (m_fishingStatus != FishingStatusReady)
        showHint(1, false);
    updateTimer(dt);
}

// A frame while the line is out. The fish move first, so that one can bite, then line and bait are
// brought up to date, and reeling, landing and breaking are decided last. When fishing() lands the
// catch it ends the cast, and showProgress and cutLine then do nothing because the status is no
// longer hooked.
void P002::stepLineOut(float dt)
{
    const std::vector<P002Fish*> fish = m_fishList;
    for (P002Fish* one : fish)
    {
        one->run(dt);
        one->updateGravity(m_isTouching);
        // addJoint answers true when this fish has just taken the bait, which turns the wait into
        // a struggle.
        if (m_baitBody && one->addJoint(m_baitBody))
        {
            setFishingStatus(FishingStatusHooked);
            if (GameManager::getInstance()->getIsFirstPlayP002())
            {
                Common::sound.stop("P002:vo_02");
                Common::sound.play("P002:vo_03");
                showHint(2, true);
            }
        }
    }
    updateLine();
    updateBaitPhysicalData();
    catchFish();
    fishing();
    showProgress();
    cutLine();
}

void P002::updateTimer(float dt)
{
    // Time stands still during a first play and before the game is running.
    if (GameManager::getInstance()->getIsFirstPlayP002() || !m_isRunning)
        return;
    m_elapsed += dt;
    if (m_elapsed > kPlaySeconds)
    {
        m_isRunning = false;
        // Set before the cheer step, because a cast that ends later looks at it and then leaves
        // out its ready step.
        m_isTimeUp = true;
        setLayoutEnabled(false);
        loadStep(GameStepCheer);
        return;
    }
    const float remaining = kPlaySeconds - m_elapsed;
    // Still the second shown in the last frame, so the sounds below come when the number changes.
    // Going from 6 to 5 plays the tick; going from 1 to 0 plays the bell and closes the touches.
    const int shown = m_shownSeconds;
    if (remaining < kTickBelowSeconds && static_cast<int>(std::floor(remaining)) != shown)
    {
        if (shown >= 2 && shown <= 6)
        {
            Common::sound.play("Common:sfx_05");
        }
        else if (shown == 0 || shown == 1)
        {
            Common::sound.play("Common:ding");
            setLayoutEnabled(false);
        }
    }
    m_shownSeconds = static_cast<int>(std::floor(remaining));
    if (m_timeText)
        m_timeText->setString(QdUtils::convertSecondToMinute(remaining));
    // The flag makes this happen once, in the first frame at or past the chosen moment.
    if (m_elapsed >= kSnapshotSeconds && m_isSnapshotPending)
    {
        m_isSnapshotPending = false;
        screenSnapShot();
    }
}

void P002::loadSelectedTexture(engine::Node* node, int state)
{
    VKSprite* sprite = asSprite(node);
    if (!sprite)
        return;
    // State 1 means the plain A picture, another state the marked B picture. Only the ending is
    // exchanged, so the option number in the name survives for loadModelData to read.
    const char* want = state == 1 ? "A.png" : "B.png";
    const char* other = state == 1 ? "B.png" : "A.png";
    std::string name = sprite->getSpriteFileName();
    VKUtils::replace(name, other, want);
    sprite->loadSpriteTexture(name.c_str(), false, true);
}

void P002::loadFaceFirstMenuTexture(engine::Node* item)
{
    if (!item)
        return;
    // A tap on the part whose board is open closes it, so its mark is taken away. Otherwise the
    // tapped item is marked and its neighbours lose their mark.
    if (item == m_openPart)
    {
        loadSelectedTexture(item, 1);
        return;
    }
    engine::Node* parent = item->getParent();
    if (!parent)
        return;
    for (engine::Node* child : parent->getChildren())
        loadSelectedTexture(child, child == item ? 2 : 1);
}

void P002::setPreTouchFaceFirstMenuItem(engine::Node* item)
{
    // Tapping the open part again leaves nothing open.
    m_openPart = m_openPart == item ? nullptr : item;
}

// Changes the second board over to the tapped part. The board first slides behind the first one,
// gets its new pictures there, out of sight, and comes out again; for the part already open it
// just goes in.
void P002::showSecondMenu(engine::Node* item)
{
    // Off until the slide out has ended, so no option can be tapped while the board moves or
    // changes.
    setBoardItemsEnabled(m_board02.get(), false);
    if (item == m_openPart)
    {
        hideSecondMenu(item, std::function<void()>());
        return;
    }
    hideSecondMenu(item, [this]() {
        engine::Node* board02 = m_board02.get();
        if (!board02 || !m_board01)
            return;
        const float target = m_board01->getPositionX() - kBoardOutOffset;
        // From the parking place the distance is 140, which at 700 points a second takes 0.2
        // seconds.
        const float a = board02->getPositionX() - target;
        const float seconds = a / kBoardPointsPerSecond;
        board02->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveBy::create(seconds, engine::Vec2(-a, 0.0f)),
                                  engine::ScaleTo::create(seconds, 1.0f)),
            engine::CallFunc::create([this]() { setBoardItemsEnabled(m_board02.get(), true); })));
        Common::sound.stop("Common:menu2in");
        Common::sound.stop("Common:menu2out");
        Common::sound.play("Common:menu2in");
    });
}

// Sends the second board back to its parking place and runs the given step on arrival. Returns the
// seconds this takes, in proportion to the distance, so 0 when it is already there. With isLeaving
// the board is removed afterwards, following the given step.
float P002::parkBoard02(engine::FiniteTimeAction* then, bool isLeaving)
{
    engine::Node* board02 = m_board02.get();
    VKBase* base = VKBase::convertToVKBase(board02);
    if (!base)
    {
        // Run the steps that follow the slide at once, so no caller waits for a board that is gone.
        if (then)
            runAction(then);
        return 0.0f;
    }
    const engine::Vec2 saved = base->getSavedPosition();
    const float d = board02->getPosition().distance(saved) / kBoardPointsPerSecond;
    // Also drops a slide out that is still running, together with the callback that would have
    // enabled the options.
    board02->stopAllActions();
    std::vector<engine::FiniteTimeAction*> steps = {
        engine::Spawn::create(engine::MoveTo::create(d, saved), engine::ScaleTo::create(d, kBoardParkScale))};
    if (then)
        steps.push_back(then);
    if (isLeaving)
        steps.push_back(engine::RemoveSelf::create(true));
    board02->runAction(engine::Sequence::create(steps));
    return d;
}

void P002::hideSecondMenu(engine::Node* item, const std::function<void()>& then)
{
    const float d = parkBoard02(engine::CallFunc::create([this, item, then]() {
        loadSecondMenuItem(item);
        if (then)
            then();
    }), false);
    // A board that was already parked does not move, so it makes no sound.
    if (d > 0.0f)
    {
        Common::sound.stop("Common:menu2in");
        Common::sound.stop("Common:menu2out");
        Common::sound.play("Common:menu2out");
    }
}

float P002::hideSecondMenu(const std::function<void()>& then)
{
    return parkBoard02(engine::CallFunc::create([then]() {
        if (then)
            then();
    }), true);
}

void P002::loadSecondMenuItem(engine::Node* item)
{
    engine::Node* board02 = m_board02.get();
    if (!item || !board02)
        return;
    // A name other than these three is taken as the bucket, which need not bear the part's name
    // itself.
    std::string part = item->getName();
    if (part != "boat" && part != "rod" && part != "bait")
        part = "bucket";
    const int selected = getSelection(part);
    int number = 1;
    // The options are numbered by their order on the board. With rod 2 selected, the second child
    // gets "game/p002_fishing/rod/icon/rodicon02B.png" and the others the A picture of their
    // number.
    for (engine::Node* option : board02->getChildren())
    {
        char file[128];
        std::snprintf(file, sizeof(file), "game/p002_fishing/%s/icon/%sicon%02d%s", part.c_str(), part.c_str(), number,
                      number == selected ? "B.png" : "A.png");
        reload(option, file);
        ++number;
    }
}

// Reads the part and the number out of the tapped picture's name and puts that variant on the
// boat. "game/p002_fishing/rod/icon/rodicon03B.png" means part "rod" and digits "03". A name that
// does not fit is logged and changes nothing.
void P002::loadModelData(engine::Node* option)
{
    VKSprite* sprite = asSprite(option);
    if (!sprite)
        return;
    const std::string& name = sprite->getSpriteFileName();
    std::string part;
    for (const char* candidate : kParts)
    {
        if (name.find(candidate) != std::string::npos)
        {
            part = candidate;
            break;
        }
    }
    // Searched from the end, because "icon" is also the name of the folder in the path.
    const size_t icon = name.rfind("icon");
    if (part.empty() || icon == std::string::npos || icon + 6 > name.size())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "P002::loadModelData", name.c_str());
        return;
    }
    const std::string digits = name.substr(icon + 4, 2);
    char* end = nullptr;
    const long number = std::strtol(digits.c_str(), &end, 10);
    // Both characters must be digits and the number above 0; something like "3B" stops the
    // conversion early and is turned away.
    if (!end || *end != '\0' || number <= 0)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "P002::loadModelData", name.c_str());
        return;
    }
    auto fileOf = [](engine::Node* node) {
        VKSprite* picture = asSprite(node);
        return picture ? picture->getSpriteFileName() : std::string();
    };
    if (part == "boat")
    {
        engine::Node* boatA = getModelPart("boatA");
        engine::Node* boatB = getModelPart("boatB");
        // The number stands directly before the ending in boatA's picture, but one character
        // earlier in boatB's, hence the different skip.
        reload(boatA, withNumber(fileOf(boatA), digits, 0));
        reload(boatB, withNumber(fileOf(boatB), digits, 1));
        VelliUtils::playParticle(boatA, kBoatParticle, engine::Vec2(0.0f, 0.0f));
        // Variant 04 sits 25 points lower. The offset is taken from the saved position, so
        // choosing it again does not sink the boat further, and another variant lifts it back.
        const bool lowered = digits.find('4') != std::string::npos;
        for (engine::Node* boat : {boatA, boatB})
        {
            if (VKBase* base = VKBase::convertToVKBase(boat))
                boat->setPosition(base->getSavedPosition() - engine::Vec2(0.0f, lowered ? kBoatLowered : 0.0f));
        }
    }
    else if (part == "bucket")
    {
        engine::Node* bucket = getModelPart("bucket");
        engine::Node* top = getModelPart("top");
        reload(bucket, withNumber(fileOf(bucket), digits, 1));
        reload(top, withNumber(fileOf(top), digits, 1));
        VelliUtils::playParticle(bucket, kCorrectParticle, engine::Vec2(0.0f, 0.0f));
    }
    else
    {
        engine::Node* node = getModelPart(part);
        reload(node, withNumber(fileOf(node), digits, 0));
        VelliUtils::playParticle(node, kCorrectParticle, part == "rod" ? kRodParticleOffset : engine::Vec2(0.0f, 0.0f));
    }
    // Recorded last, after the name has proved usable. initBaitPhysical picks the bait's physics
    // shape by this number.
    m_selection[part] = static_cast<int>(number);
}

bool P002::onClickItem(engine::Node* item, VKTouchEvent*)
{
    // The first two calls compare the item with the part that was open before this tap, so
    // m_openPart may change only after them.
    loadFaceFirstMenuTexture(item);
    showSecondMenu(item);
    setPreTouchFaceFirstMenuItem(item);
    return false;
}

bool P002::onClickIcon(engine::Node* option, VKTouchEvent*)
{
    if (engine::Node* parent = option ? option->getParent() : nullptr)
    {
        // Marks the tapped option and clears the others, so one option at a time looks chosen.
        for (engine::Node* child : parent->getChildren())
            loadSelectedTexture(child, child == option ? 2 : 1);
    }
    loadModelData(option);
    m_isItemChanged = true;
    return false;
}

// Advances the physics world and copies the bodies' places to their nodes. Disabled bodies are
// skipped, as are bodies without a node, such as the river bed and the rod tip.
void P002::bindBox2dSprite(float dt)
{
    m_world->Step(dt, 8, 2);
    const engine::Vec2 model = m_model ? m_model->getPosition() : engine::Vec2(0.0f, 0.0f);
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
    {
        auto* node = reinterpret_cast<engine::Node*>(body->GetUserData().pointer);
        if (!node || !body->IsEnabled())
            continue;
        engine::Vec2 position(body->GetPosition().x * kPixelsPerMetre, body->GetPosition().y * kPixelsPerMetre);
        // The bait is a child of the model while the physics works in the space of "main", so the
        // model's bobbing has to be taken off. With the model at y -5, a body at 500 puts the bait
        // at 505.
        if (body == m_baitBody)
            position -= model;
        node->setPosition(position);
        // Box2D counts radians anticlockwise and nodes count degrees clockwise, hence the sign:
        // 0.5 radians become about -28.6.
        node->setRotation(-(body->GetAngle() * kRadiansToDegrees));
    }
}

void P002::bindBaitToRod()
{
    engine::Node* bait = getModelPart("bait");
    if (bait && bait->getParent())
        bait->setPosition(bait->getParent()->convertToNodeSpace(lintWorld()));
}

void P002::initLine()
{
    engine::Node* holder = getModelPart("line");
    VKSprite* line = VKSprite::create(kLineFile);
    if (!holder || !line)
        return;
    // With the anchor in the corner, the line stretches and turns about its start at the rod tip.
    line->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    holder->addChild(line);
    m_lineSprite = line;
    // Gives the line its length and direction at once, for which the bait's body must already
    // exist.
    updateLine();
}

// Spans the line from the rod's present tip to the bait. The picture is stretched along x to the
// distance between them, so a picture 20 wide gets a scale of 15 for 300 points, and is then
// turned towards the bait.
void P002::updateLine()
{
    engine::Node* holder = getModelPart("line");
    VKSprite* line = m_lineSprite.get();
    if (!holder || !line || !m_baitBody || !holder->getParent())
        return;
    const engine::Vec2 tip = lintWorld();
    holder->setPosition(holder->getParent()->convertToNodeSpace(tip));
    const engine::Vec2 p = worldToMain(tip);
    const engine::Vec2 b(m_baitBody->GetPosition().x * kPixelsPerMetre, m_baitBody->GetPosition().y * kPixelsPerMetre);
    const float width = line->getContentSize().width;
    if (width > 0.0f)
        line->setScaleX(b.distance(p) / width);
    line->setRotation(-(std::atan2(b.y - p.y, b.x - p.x) * kRadiansToDegrees));
}

// Creates the bait's body at the place where the bait hangs and ties it to the rod tip. It does
// nothing while a body exists, so one cast has one body.
void P002::initBaitPhysical()
{
    engine::Node* bait = getModelPart("bait");
    if (!bait || m_baitBody)
        return;
    const engine::Vec2 position = worldToMain(QdUtils::getNodePointInWorld(bait));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(position.x / kPixelsPerMetre, position.y / kPixelsPerMetre);
    def.angularDamping = kBaitAngularDamping;
    // Disabled, so that gravity does not act before throwBait enables it and gives it its push.
    def.enabled = false;
    // The link that bindBox2dSprite follows to move the bait's picture with the body.
    def.userData.pointer = reinterpret_cast<uintptr_t>(bait);
    m_baitBody = m_world->CreateBody(&def);
    // The shape goes with the chosen bait: option 2 looks for "bait02".
    PhysicsLoader::getInstance()->addFixturesToBody(m_baitBody, formatted("bait%02d", getSelection("bait")), 1,
                                                    0xFFFF, 0);
    b2DistanceJointDef rope;
    rope.bodyA = m_rodTipBody;
    rope.bodyB = m_baitBody;
    rope.localAnchorA = m_rodTipBody->GetLocalCenter();
    rope.localAnchorB.Set(0.0f, 0.0f);
    // With no stiffness and different limits the joint works as a rope: the bait moves freely up
    // to 25 metres from the tip and is held there.
    rope.minLength = 0.0f;
    rope.maxLength = kRopeMetres;
    rope.length = kRopeMetres;
    rope.stiffness = 0.0f;
    rope.damping = 0.0f;
    rope.collideConnected = false;
    // The pointer is not kept, since Box2D destroys a joint together with either of its bodies.
    m_world->CreateJoint(&rope);
}

// Turns the swipe's length and duration into the throw. 300 points in 0.2 seconds give a speed of
// 15, and 15 / 12.5 + 7 = 8.2 is the launch speed in metres per second; at the cap of 80 it is
// 13.4. Multiplying by the mass makes baits of different weight fly alike.
void P002::throwBait()
{
    if (!m_baitBody)
        return;
    float speed = m_touchStart.distance(m_touchPoint) / (m_swipeTime * 100.0f);
    // A zero swipe time gives infinity (or 0 / 0); the cap takes both.
    if (!(speed <= kMaxThrowSpeed))
        speed = kMaxThrowSpeed;
    const float impulse = m_baitBody->GetMass() * kThrowDiagonal * (speed / 12.5f + 7.0f);
    m_baitBody->SetEnabled(true);
    // Applied at the hook's point and not at the centre of mass, so the push can also set the bait
    // turning; its high angular damping slows that down.
    m_baitBody->ApplyLinearImpulse(b2Vec2(impulse, impulse),
                                   m_baitBody->GetWorldPoint(b2Vec2(P002Fish::kHookX, P002Fish::kHookY)), true);
    Common::sound.play("P002:sfx_02");
}

void P002::playSplashAt(float mainX)
{
    // One splash serves for bait and scene alike, so a new one is left out while the last is still
    // visible.
    if (!m_splash || m_splash->isVisible())
        return;
    engine::Node* parent = m_splash->getParent();
    const float x = parent ? parent->convertToNodeSpace(m_main ? m_main->convertToWorldSpace(engine::Vec2(mainX, 0.0f))
                                                               : engine::Vec2(mainX, 0.0f))
                                 .x
                           : mainX;
    m_splash->setPosition(engine::Vec2(x, kSplashY));
    m_splash->playAnimation("aniIdle", false, 0);
    m_splash->setVisible(true);
    Common::sound.play("P002:sfx_03");
}

void P002::updateBaitPhysicalData()
{
    engine::Node* bait = getModelPart("bait");
    if (!m_baitBody || !bait)
        return;
    // Uses the node's position, which bindBox2dSprite has already brought up to date in this
    // frame.
    const bool isInWater = bait->getPositionY() <= kBaitWaterLineY;
    if (isInWater)
    {
        if (m_isTouching)
        {
            // While the player reels, the bait weighs a tenth, so it can be drawn up; with the
            // finger off, damping brakes it instead. The full weight comes back when the bait is
            // above the water.
            m_baitBody->SetGravityScale(0.1f);
            m_baitBody->SetAngularDamping(5.0f);
        }
        else
        {
            m_baitBody->SetLinearDamping(3.0f);
            m_baitBody->SetAngularDamping(10.0f);
        }
    }
    else
    {
        m_baitBody->SetGravityScale(1.0f);
        stopStruggleAni();
    }
    // The member holds the side of the surface from the last frame, so the splash comes once for
    // each crossing, going in as well as coming out.
    if (!isInWater != m_isBaitAboveWater)
    {
        m_isBaitAboveWater = !isInWater;
        playSplashAt(worldToMain(QdUtils::getNodePointInWorld(bait)).x);
    }
    // The first touch of the water ends the flight. Fish are attracted only from the waiting
    // status onwards.
    if (isInWater && m_fishingStatus == FishingStatusCast)
    {
        setFishingStatus(FishingStatusWaiting);
        Common::sound.stop("P002:sfx_02");
    }
}

// Lets a fish go that was heading for the bait but is not hooked. It swims on, and attractFish
// passes over fish in that state, so it is not chosen again while it lasts. Its collision filter
// is set anew and the mass data recalculated.
void P002::releaseTarget()
{
    P002Fish* target = m_targetFish.get();
    if (!target)
        return;
    target->setFishAction(P002Fish::FishActoinSwimOn);
    target->setEat(false);
    if (b2Body* body = target->getBody())
    {
        P002Fish::setFilter(body, 2, 0xFFFF, 1);
        body->ResetMassData();
    }
    m_targetFish.reset();
}

void P002::catchFish()
{
    if (!m_isTouching || !m_baitBody || !m_rodTipBody)
        return;
    // The direction from bait to rod tip; Normalize makes it one metre long and returns the
    // distance.
    b2Vec2 n = m_rodTipBody->GetPosition() - m_baitBody->GetPosition();
    const float length = n.Normalize();
    // The pull grows with the distance: at 10 metres it is 30 + 0.5 * 10 = 35 per unit of mass,
    // well above gravity's 9.8. Multiplied by the mass, it moves all baits alike.
    m_baitBody->ApplyForce(m_baitBody->GetMass() * (kReelForce + kReelForcePerMetre * length) * n,
                           m_baitBody->GetPosition(), true);
    P002Fish* target = m_targetFish.get();
    if (m_fishingStatus == FishingStatusHooked && target && target->getBody())
    {
        const float a = target->getBody()->GetAngle();
        // 10 points ahead of the fish's centre along its body angle, so the struggle shows at one
        // end of the fish.
        const engine::Vec2 at = target->getPosition() + engine::Vec2(std::cos(a), std::sin(a)) * kStruggleOffset;
        if (m_struggleCircle)
            m_struggleCircle->setPosition(at);
        if (m_struggleParticle)
            m_struggleParticle->setPosition(at);
    }
    else if (m_fishingStatus == FishingStatusWaiting)
    {
        engine::Node* bait = getModelPart("bait");
        // The bait has been pulled out of the water before the fish could bite, so the fish is let
        // go.
        if (bait && bait->getPositionY() > kBaitWaterLineY && target)
            releaseTarget();
    }
}

// Checks whether the reeled bait has come close enough to the rod tip. With a fish on it the catch
// is landed and the cast ends; without one just the reeling sound stops and the cast goes on.
void P002::fishing()
{
    if (!m_isTouching || !m_baitBody || !m_rodTipBody)
        return;
    if (b2Distance(m_baitBody->GetPosition(), m_rodTipBody->GetPosition()) >= kLandingDistance)
        return;
    if (m_fishingStatus == FishingStatusHooked)
    {
        addFishNum();
        // Has to come before loadStep, whose resetFishing clears m_targetFish.
        throwFish();
        stopStruggleAni();
        hideProgress();
        setFishingStatus(FishingStatusOver);
        loadStep(GameStepCastEnded);
    }
    else if (m_fishingStatus == FishingStatusWaiting)
    {
        Common::sound.stop("P002:sfx_06");
    }
}

void P002::addFishNum()
{
    ++m_fishCount;
    if (m_fishText)
        m_fishText->setString(formatted("x%02d", m_fishCount));
    if (m_velli && m_velli->velliSkeleton)
        m_velli->velliSkeleton->playAnimation("aniHappy", false, 1);
    Common::sound.play(QdUtils::getNpcSoundKey("velli", "happy"));
}

// Makes the landed fish leap into the bucket and vanish there. The scene gives up the fish at
// once; the animation alone carries it to its end.
void P002::throwFish()
{
    P002Fish* fish = m_targetFish.get();
    engine::Node* bucket = getModelPart("bucket");
    if (!fish)
        return;
    // Without a body bindBox2dSprite no longer sets the fish's position, which would otherwise
    // fight with the jump.
    destroyFishBody(fish);
    Common::sound.stop("P002:sfx_06");
    if (!bucket || !fish->getParent())
    {
        forgetFish(fish);
        return;
    }
    const engine::Vec2 b = fish->getParent()->convertToNodeSpace(QdUtils::getNodePointInWorld(bucket));
    const engine::Size size = bucket->getContentSize();
    // Read now, because the callback below doubles the scale inside the bucket. The last shrink
    // goes to 0.3 of these original values.
    const float scaleX = fish->getScaleX();
    const float scaleY = fish->getScaleY();
    engine::WeakPtr<engine::Node> bucketHandle(bucket);
    engine::Node* self = fish;
    fish->runAction(engine::Sequence::create(
        engine::Spawn::create(
            engine::JumpTo::create(0.5f, engine::Vec2(b.x - 10.0f, b.y + size.height * 0.5f), 50.0f, 1),
            engine::RotateTo::create(0.5f, -90.0f)),
        engine::CallFunc::create([self, bucketHandle]() {
            if (engine::Node* into = bucketHandle.get())
                VelliUtils::layerChange(self, into, 0);
            self->setScale(self->getScaleX() * 2.0f, self->getScaleY() * 2.0f);
        }),
        engine::Spawn::create(engine::MoveBy::create(0.1f, engine::Vec2(0.0f, -80.0f)),
                              engine::ScaleTo::create(0.1f, scaleX * 0.3f, scaleY * 0.3f)),
        engine::CallFunc::create([bucketHandle]() {
            if (engine::Node* into = bucketHandle.get())
                VelliUtils::playParticleInNode(into, kBucketParticle,
                                               engine::Vec2(into->getContentSize().width * 0.5f,
                                                            into->getContentSize().height * 0.5f));
            Common::sound.play("P002:sfx_07");
        }),
        engine::RemoveSelf::create(true)));
    // Gives back the list's reference. The parent still holds the fish until the RemoveSelf step
    // at the end of its sequence.
    forgetFish(fish);
}

void P002::showProgress()
{
    // The bar is built on the first call and reused afterwards, hidden between struggles.
    if (!m_barSprite && m_main)
    {
        m_barSprite = VKSprite::create(kBarFile);
        if (m_barSprite)
        {
            m_barSprite->setVisible(false);
            m_barSprite->setPosition(engine::Vec2(0.0f, 0.0f));
            m_barSprite->setScale(kBarScale);
            m_main->addChild(m_barSprite, kBarZOrder);
            if (engine::Sprite* fill = engine::Sprite::create(kBarFillFile))
            {
                m_progress = engine::ProgressTimer::create(fill);
                if (m_progress)
                {
                    const engine::Size size = m_barSprite->getContentSize();
                    m_progress->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
                    m_progress->setType(engine::ProgressTimer::Type::Bar);
                    // With the midpoint at the left and change along x alone, the fill grows from
                    // left to right.
                    m_progress->setMidpoint(engine::Vec2(0.0f, 0.5f));
                    m_progress->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
                    m_progress->setPercentage(0.0f);
                    m_barSprite->addChild(m_progress);
                }
            }
        }
    }
    P002Fish* target = m_targetFish.get();
    if (m_fishingStatus != FishingStatusHooked || !target || !m_barSprite || !m_progress)
        return;
    m_barSprite->setPosition(target->getPosition() - engine::Vec2(0.0f, kBarOffsetY));
    m_barSprite->setVisible(true);
    const bool isFirst = GameManager::getInstance()->getIsFirstPlayP002();
    float p = m_progress->getPercentage();
    // Tension changes by frame. Pressing adds -1, 0, 1 or 2, on average 0.5, so about 30 a second
    // at 60 frames; in a first play it adds -1, 0 or 1 and holds level on average. Letting go
    // takes off 1. It does not fall below the fish's own minimum.
    if (m_isTouching)
        p += static_cast<float>(engine::Random::randomInt(-1, isFirst ? 1 : 2));
    else
        p -= 1.0f;
    m_progress->setPercentage(std::max(p, target->getMinForce()));
}

void P002::hideProgress()
{
    if (m_barSprite)
        m_barSprite->setVisible(false);
    if (m_progress)
        m_progress->setPercentage(0.0f);
}

// Breaks the line once the tension reaches 100. The fish gets away with a copy of the bait, the
// cast ends without a catch, and a voice line follows from time to time.
void P002::cutLine()
{
    P002Fish* target = m_targetFish.get();
    if (m_fishingStatus != FishingStatusHooked || !m_progress || m_progress->getPercentage() < 100.0f || !target)
        return;
    if (VKBase* bait = VKBase::convertToVKBase(getModelPart("bait")))
    {
        engine::Node* node = bait->nodeInstance();
        // The real bait goes back to the rod, so the fish takes a copy with it; removeFish takes
        // that copy away when the fish has left the window.
        if (VKBase* copy = bait->cloneToNode(node->getParent(), node->getLocalZOrder(), false, true))
            target->setEatBait(copy->nodeInstance());
    }
    target->setFishAction(P002Fish::FishActoinEscape);
    if (b2Body* body = target->getBody())
    {
        body->ResetMassData();
        if (body->GetType() != b2_staticBody)
            body->SetAngularVelocity(0.0f);
        // The fish is brought to rest first, so the push that follows decides its speed alone. The
        // push goes against its body angle: at angle 0 it is (-5, 0).
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        const float a = body->GetAngle();
        body->ApplyLinearImpulse(-kSnapImpulse * b2Vec2(std::cos(a), std::sin(a)), body->GetPosition(), true);
    }
    // Destroying the body also destroys the joints on it, and that is what frees the fish.
    destroyBaitBody();
    m_targetFish.reset();
    stopStruggleAni();
    setFishingStatus(FishingStatusOver);
    hideProgress();
    loadStep(GameStepCastEnded);
    Common::sound.stop("P002:sfx_06");
    ++m_cutCount;
    // The voice comes at the third break, when the count reaches 3, and the counting starts again
    // from 0.
    if (m_cutCount > kCutsBeforeVoice)
    {
        m_cutCount = 0;
        Common::sound.play("P002:vo_04");
    }
}

// Shows the struggle with a flickering circle, 0.08 seconds at full opacity and 0.08 at 100 to
// 130, and restarts the particles.
void P002::playStruggleAni(float scale)
{
    if (m_struggleCircle)
    {
        VKSprite* circle = m_struggleCircle;
        // A second press would otherwise add another flicker on top of the one still running.
        circle->stopAllActions();
        circle->setVisible(true);
        circle->setScale(scale);
        // Call steps, so every repetition draws a new rotation and opacity.
        circle->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::CallFunc::create([circle]() {
                circle->setOpacity(255);
                circle->setRotation(engine::Random::random01() * 360.0f);
            }),
            engine::DelayTime::create(kStruggleStepSeconds), engine::CallFunc::create([circle]() {
                circle->setOpacity(static_cast<uint8_t>(engine::Random::randomInt(100, 130)));
                circle->setRotation(engine::Random::random01() * 360.0f);
            }),
            engine::DelayTime::create(kStruggleStepSeconds))));
    }
    if (m_struggleParticle)
    {
        m_struggleParticle->setVisible(true);
        m_struggleParticle->resetSystem();
    }
}

void P002::stopStruggleAni()
{
    if (m_struggleCircle)
    {
        m_struggleCircle->stopAllActions();
        m_struggleCircle->setVisible(false);
    }
    if (m_struggleParticle)
        m_struggleParticle->stopSystem();
}

void P002::destroyBaitBody()
{
    if (!m_baitBody)
        return;
    // Box2D does not allow a body to be destroyed while the world is stepping, so this may not be
    // called from inside Step. The joints on the body go with it.
    m_world->DestroyBody(m_baitBody);
    m_baitBody = nullptr;
}

void P002::destroyFishBody(P002Fish* fish)
{
    if (!fish || !fish->getBody())
        return;
    m_world->DestroyBody(fish->getBody());
    // The fish outlives its body, so its pointer must not stay behind.
    fish->setBody(nullptr);
}

// Takes a fish out of both lists and gives back the reference from addFish. The fish may be freed
// here, so callers must not use it afterwards unless something else holds it. For a fish that is
// not in the list nothing is released.
void P002::forgetFish(P002Fish* fish)
{
    VelliUtils::eraseFromVector(m_candidates, fish);
    const auto found = std::find(m_fishList.begin(), m_fishList.end(), fish);
    if (found == m_fishList.end())
        return;
    m_fishList.erase(found);
    fish->release();
}

// Takes a cast apart: timers, line, bait body, candidates, target and camera offset. Steps whose
// object is already gone do nothing, so it also fits casts in which the bait's body was destroyed
// earlier.
void P002::resetFishing()
{
    unschedule("eatBaitSchedule");
    unschedule("attractSchedule");
    if (VKSprite* line = m_lineSprite.get())
        line->removeFromParent();
    m_lineSprite.reset();
    destroyBaitBody();
    if (VKBase* bait = VKBase::convertToVKBase(getModelPart("bait")))
    {
        // Comes after the body is destroyed, since a live body would move the bait away again in
        // the next frame.
        bait->restoreSavedPosition(0.0f);
        bait->restoreSavedRotation(0.0f);
    }
    m_candidates.clear();
    m_isBaitAboveWater = true;
    m_targetFish.reset();
    m_cameraOffset = engine::Vec2(0.0f, 0.0f);
    // Touches stay closed until the next ready step opens them.
    setLayoutEnabled(false);
}

void P002::addScrollTime(float dt)
{
    // Time is added only while the status is ready. Once the cast has begun the value stands
    // still, and throwBait reads from it how long the swipe took.
    if (m_fishingStatus == FishingStatusReady && m_swipeTime != -1.0f)
        m_swipeTime += dt;
}

// Starts the throwing animation but does not throw yet. The bait leaves the rod when the animation
// sends its "throw" event; until then the swipe's points and time wait in the members.
void P002::startCast()
{
    setFishingStatus(FishingStatusCast);
    if (m_velli && m_velli->velliSkeleton)
        m_velli->velliSkeleton->playAnimation("aniThrow", false, 1);
    showHint(1, false);
}

// What a press means depends on the fishing status: the start of a swipe when ready, reeling in
// while waiting, and reeling against the fish when hooked.
bool P002::onTouchBegan(engine::Node*, VKTouchEvent* event)
{
    const engine::Vec2 location = event && event->touch ? event->touch->getLocation() : engine::Vec2(0.0f, 0.0f);
    switch (m_fishingStatus)
    {
    case FishingStatusReady:
        m_touchStart = location;
        m_swipeTime = 0.0f;
        m_isTouching = false;
        break;
    case FishingStatusWaiting:
        m_isTouching = true;
        // attractFish does nothing while a fish is already on its way, so a press then just lets
        // that fish go. With no target, the chance of 1 picks each nearby fish with one in two, as
        // a random 0 or 1 must be 0.
        attractFish(0.0f, 1);
        releaseTarget();
        Common::sound.play("P002:sfx_06");
        break;
    case FishingStatusHooked:
    {
        m_isTouching = true;
        P002Fish* target = m_targetFish.get();
        playStruggleAni(target ? target->getScaleX() : 1.0f);
        Common::sound.play("P002:sfx_06");
        if (GameManager::getInstance()->getIsFirstPlayP002() && !m_isTutorialReeled)
        {
            // The next ready step sees this flag and starts the countdown instead of repeating the
            // first lesson.
            m_isTutorialReeled = true;
            showHint(2, false);
            showHint(3, true);
            Common::sound.stop("P002:vo_03");
            Common::sound.play("P002:vo_04");
            scheduleOnce([this](float) { showHint(3, false); }, kStopTipsSeconds, "stopTips");
        }
        break;
    }
    default:
        break;
    }
    return true;
}

bool P002::onTouchMoved(engine::Node* node, VKTouchEvent* event)
{
    if (m_fishingStatus != FishingStatusReady || m_swipeTime >= kSwipeLimitSeconds || !event || !event->touch)
        return false;
    m_touchPoint = event->touch->getLocation();
    const engine::Vec2 d = m_touchPoint - m_touchStart;
    const float angle = std::atan2(d.y, d.x);
    // Casts in the middle of a long swipe without waiting for the finger to lift. The angle admits
    // just the right half: (160, 40) is 165 long at about 14 degrees and casts, while (-160, 40)
    // lies at about 166 degrees and does not.
    if (m_swipeTime > kSwipeMinSeconds && d.length() > kSwipeMoveLength && angle > -kPi * 0.5f && angle < kPi * 0.5f)
    {
        startCast();
        if (VKBase* base = VKBase::convertToVKBase(node))
            base->cancelThisTouch(event->touch);
    }
    return false;
}

void P002::onTouchEnded(engine::Node*, VKTouchEvent* event)
{
    if (m_fishingStatus == FishingStatusReady)
    {
        bool isCast = false;
        if (m_swipeTime < kSwipeLimitSeconds && m_swipeTime != -1.0f && event && event->touch)
        {
            m_touchPoint = event->touch->getLocation();
            const engine::Vec2 d = m_touchPoint - m_touchStart;
            const float angle = std::atan2(d.y, d.x);
            // On lifting, 20 points are enough, so a short flick that never reached the length for
            // onTouchMoved still casts.
            isCast = d.length() > kSwipeLiftLength && angle > -kPi * 0.5f && angle < kPi * 0.5f;
        }
        if (isCast)
            startCast();
        else
            m_swipeTime = -1.0f;
        return;
    }
    if (m_fishingStatus == FishingStatusWaiting || m_fishingStatus == FishingStatusHooked)
    {
        if (m_baitBody && m_baitBody->GetType() != b2_staticBody)
            m_baitBody->SetAngularVelocity(0.0f);
    }
    else if (m_fishingStatus == FishingStatusUnused || m_fishingStatus == FishingStatusOver)
    {
        // The finger that reeled in the last fish has to be lifted before a new swipe can count.
        setFishingStatus(FishingStatusReady);
    }
    m_isTouching = false;
    stopStruggleAni();
    Common::sound.stop("P002:sfx_06");
}

// The moment in the throwing animation when the bait leaves the rod. Events of other tracks or
// names are ignored, and so is a throw after the time has run out.
void P002::onAniEventCallback(int track, const engine::Event& event)
{
    if (track != 1 || !event.data || event.data->name != "throw")
        return;
    // One bait at a time, should an animation carry a second "throw".
    if (!m_isRunning || m_baitBody)
        return;
    // The body comes first: initLine measures the line to it and throwBait pushes it.
    initBaitPhysical();
    initLine();
    // Both timers last until resetFishing or the cheer step ends them. One looks for fish near the
    // bait, the other picks one of those found.
    schedule([this](float dt) { eatBait(dt); }, kEatBaitSeconds, "eatBaitSchedule");
    schedule([this](float dt) { attractFish(dt, 0); }, kAttractSeconds, "attractSchedule");
    throwBait();
    setGameStep(GameStepLineOut);
}

// Lets one fish of a random kind in from the right for direction 1 or from the left for 2. The
// scale lies between 0.21 and 0.3 and the height between 135 and 390.
void P002::addFish(float)
{
    const int kind = engine::Random::randomInt(1, P002Fish::kKindCount);
    const int dir = engine::Random::randomInt(1, 2);
    const float scale = (0.7f + 0.3f * engine::Random::random01()) * 0.3f;
    // On a wide screen "main" starts ox right of the window's edge; fish enter and leave beyond the window.
    const float ox = isWide() ? designOriginX() : 0.0f;
    const float x = dir == 1 ? getWindowSize().width - ox + kSpawnMargin : -ox - kSpawnMargin;
    const float y = 135.0f + 255.0f * engine::Random::random01();
    P002Fish* fish = P002Fish::create(m_world.get(), kind, scale, dir, engine::Vec2(x, y));
    if (!fish || !m_fishLayer)
    {
        if (fish)
            destroyFishBody(fish);
        return;
    }
    fish->setDiving(m_splash);
    m_fishLayer->addChild(fish, kFishZOrder);
    // A reference for m_fishList of its own, beside the layer's; forgetFish or the destructor
    // gives it back.
    fish->retain();
    m_fishList.push_back(fish);
}

// Clears away fish that have swum out of the window, at most one in a frame.
void P002::removeFish()
{
    const float ox = isWide() ? designOriginX() : 0.0f;
    const float low = -ox - kSpawnMargin;
    const float high = getWindowSize().width - ox + kSpawnMargin;
    for (P002Fish* fish : m_fishList)
    {
        const float x = fish->getPositionX();
        // The limits are the same as the starting places in addFish. A fish standing exactly on
        // one stays, otherwise it would be removed as soon as it was made.
        if (x >= low && x <= high)
            continue;
        // Noted first, since the target is cleared below and the fish may be freed by forgetFish
        // before the answer is needed again.
        const bool isTarget = fish == m_targetFish.get();
        if (isTarget)
        {
            // The fish has swum off with the line still out, so the bait's body goes too and the
            // cast is ended further down.
            destroyBaitBody();
            m_targetFish.reset();
        }
        destroyFishBody(fish);
        if (engine::Node* copy = fish->getEatBait())
            copy->removeFromParent();
        fish->removeFromParent();
        forgetFish(fish);
        if (isTarget)
        {
            stopStruggleAni();
            setFishingStatus(FishingStatusOver);
            hideProgress();
            loadStep(GameStepCastEnded);
        }
        // forgetFish has changed the list, so the loop's iterator can no longer be used.
        return;
    }
}

// Collects the fish that may take the bait: the bait is in the water, no fish is on its way yet,
// and the fish is within 6 metres. The timer passes a chance of 0, which takes all that qualify; a
// higher value leaves some out at random. In a first play none is left out.
void P002::attractFish(float, int chance)
{
    engine::Node* bait = getModelPart("bait");
    if (m_fishingStatus != FishingStatusWaiting || !bait || bait->getPositionY() > kBaitWaterLineY ||
        m_targetFish.get() || !m_baitBody)
        return;
    m_candidates.clear();
    const bool isFirst = GameManager::getInstance()->getIsFirstPlayP002();
    for (P002Fish* fish : m_fishList)
    {
        b2Body* body = fish->getBody();
        if (!body || b2Distance(body->GetPosition(), m_baitBody->GetPosition()) > kAttractMetres)
            continue;
        const int action = fish->getFishAction();
        // Fish that broke away, were let go or were scared off are passed over.
        if (action == P002Fish::FishActoinEscape || action == P002Fish::FishActoinSwimOn ||
            action == P002Fish::FishActoinFlee)
            continue;
        if (isFirst || engine::Random::randomInt(0, chance) == 0)
            m_candidates.push_back(fish);
    }
}

// Picks one candidate to swim to the bait and scares the others away, so that a single fish bites.
// The list is used up by this and stays empty until attractFish fills it again.
void P002::eatBait(float)
{
    if (m_targetFish.get() || m_candidates.empty())
        return;
    // Both ends of the range can be drawn, hence the size less 1; the empty list was turned away
    // above.
    const int chosen = engine::Random::randomInt(0, static_cast<int>(m_candidates.size()) - 1);
    for (int i = 0; i < static_cast<int>(m_candidates.size()); ++i)
    {
        P002Fish* fish = m_candidates[i];
        if (i == chosen)
        {
            m_targetFish = fish;
            fish->setFishAction(P002Fish::FishActoinToBait);
        }
        else
        {
            fish->setFishAction(P002Fish::FishActoinFlee);
        }
    }
    m_candidates.clear();
}
