/*
 * Builds the hide-and-seek scene, plays its intro, moves Velli and the camera, and ends the round.
 * init() loads the layout, gathers the scrolling layers under one parallax node and starts the
 * per-frame jobs; after that, control runs along a chain of delayed or end-of-animation callbacks,
 * from the friends' run through the closed eyes and the tutorial to startGame(). Callbacks hold
 * the scene through a weak pointer, so one that outlives it does nothing. Touches are turned into
 * ground points for Velli's path finding, and the camera job then scrolls after her. gameFinish()
 * freezes the play time, from which the stars are worked out.
 */
#include "game/minigames/hideandseek/P007.h"

#include "game/minigames/hideandseek/ZRP007ResCf.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/TiledMapHelper.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/nodes/TMXTiledMap.h"
#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cstdio>

namespace
{

using ZRP007ResCf::kFriendNames;
using ZRP007ResCf::kUpperNames;
constexpr float kCircleFade = 0.2f;
// Schedule key shared by init() and gameFinish(); the job can only be stopped with the same key it
// was started with.
const char* const kFollowJob = "updateModelFollow";
const char* const kCameraJob = "updateBg";

engine::Node* createP007(void* data)
{
    return P007::createSceneNode(data);
}

// A namespace-scope object, so its constructor receives the game number, the factory and the
// preloader during static initialisation, before any scene exists.
const PLoader g_p007Loader(GameNumberHideAndSeek, createP007, P007::asyncLoadSceneResource);

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

} // namespace

void P007::logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "P007", "%s: %s", function, text.c_str());
}

// A null skeleton also gives 0, so a delay built on the result shrinks to its fixed part and the
// sequence goes on.
float P007::animationSeconds(VKSkeletonAnimation* skeleton, const char* animation)
{
    const engine::Animation* found = skeleton ? skeleton->getAnimation(animation) : nullptr;
    return found ? found->getDuration() : 0.0f;
}

// --- Creation

P007::P007()
{
    m_screenshotTarget = engine::Random::randomInt(1, kFriendCount);
}

engine::Node* P007::createSceneNode(void* data)
{
    auto* scene = new P007();
    // Stored before init() runs, so set-up code can already read it.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P007::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(ZRP007ResCf::kLayoutFile, nullptr);
    VKSkeletonDataCache* cache = VKSkeletonDataCache::getInstance();
    char base[128];
    for (const char* name : kFriendNames)
    {
        // The name fills both the folder and the file: "abc" would give
        // "game/skeleton/npc/abc/abcside", to which ".json" and ".atlas" are then added. snprintf
        // cuts a path that is too long instead of writing past the buffer.
        std::snprintf(base, sizeof(base), "game/skeleton/npc/%s/%sside", name, name);
        cache->addSkeletonDataAsync(std::string(base) + ".json", std::string(base) + ".atlas", nullptr, nullptr);
    }
    cache->addSkeletonDataAsync("game/skeleton/velli/velli.json", "game/skeleton/velli/velli.atlas", nullptr,
                                nullptr);
}

// Both limits are inclusive: 120.0 s still earns 3 and 200.0 s still earns 2, while 200.1 s earns
// 1. The result is never 0, however long the round took.
int P007::starsForSeconds(float elapsed)
{
    if (elapsed <= 120.0f)
        return 3;
    if (elapsed <= 200.0f)
        return 2;
    return 1;
}

// Replaces the followed node with null for the bar, the arrow and its head, which init() and
// onArrowTimer() had set to follow other nodes. The layout is looked up here because the base part
// of the object still exists while this body runs.
P007::~P007()
{
    if (VKBase* bar = asBase(layoutNode("npc")))
        bar->followNode(nullptr, engine::Vec2::ZERO, false, false);
    if (VKBase* arrow = asBase(m_arrow.get()))
        arrow->followNode(nullptr, engine::Vec2::ZERO, false, false);
    if (VKBase* head = asBase(m_arrowHead.get()))
        head->followNode(nullptr, engine::Vec2::ZERO, false, false);
    GameManager::getInstance()->destroyMainMap();
}

// Null stands for both a missing layout and an unknown name, so callers need just one check.
engine::Node* P007::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

bool P007::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(ZRP007ResCf::kLayoutFile);
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
    {
        logLine("P007::init", std::string("no layout: ") + ZRP007ResCf::kLayoutFile);
        // A missing layout still counts as success: the scene exists but none of the set-up below
        // takes place.
        return true;
    }
    // Captured by value in the callbacks below; a raw this pointer would dangle if one of them ran
    // after the scene was destroyed.
    engine::WeakPtr<P007> self(this);
    layout->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
        P007* scene = self.get();
        return scene ? scene->onScreenTouchAble(node, event) : false;
    });
    layout->noClickMoveEffect();
    layout->setTouchSwallowsTouches(false);
    layout->setClickAble(true);
    // Input stays off through the intro; onCountDownActionFinish() turns the layout on again.
    layout->setEnabled(false, false);

    m_moveLayer = layout->getSubLayer("moveLayer");
    if (engine::Node* moveLayer = m_moveLayer.get())
    {
        // Must be read before initParallaxNode(), which places the parallax at getMinX(); with the
        // width still 0 that limit would be wrong.
        m_groundWidth = moveLayer->getContentSize().width;
        const float height = moveLayer->getContentSize().height;
        // A child lower on the ground gets a higher order and so is drawn in front. The cast drops
        // the fraction before the multiplication, which makes the orders steps of ten: with height
        // 1000, y 200.5 gives 799 and then 7990, while y 800 gives 2000.
        for (engine::Node* child : moveLayer->getChildren())
            child->setLocalZOrder(10 * static_cast<int>(height - child->getPositionY()));
    }
    else
    {
        logLine("P007::init", "no moveLayer");
    }

    GameManager::getInstance()->createMainMap(ZRP007ResCf::kMapFile);
    engine::Node* middle = layoutNode("middle");
    if (engine::TMXTiledMap* map = TiledMapHelper::getInstance()->getTmxMap())
    {
        // Added only when it has no parent yet, since a node can have just one. It stays invisible
        // because the layout supplies the picture and the map serves as the walk grid.
        if (middle && !map->getParent())
        {
            map->setPosition(engine::Vec2::ZERO);
            map->setVisible(false);
            middle->addChild(map, kMapZOrder);
        }
    }
    else
    {
        logLine("P007::init", std::string("no map: ") + ZRP007ResCf::kMapFile);
    }

    initParallaxNode();
    initHidePoint();
    initVelli();
    initBuilding();
    initModel();

    if (engine::Node* bar = layoutNode("npc"))
    {
        // The bar's own layout position becomes its offset from the top layer, so it does not
        // scroll with the ground.
        if (VKBase* base = asBase(bar))
            base->followNode(getTopLayer(), bar->getPosition(), false, false);
        for (engine::Node* child : bar->getChildren())
            child->setPositionY(kNpcStartY);
    }
    else
    {
        logLine("P007::init", "no npc bar");
    }

    // An interval of 0 runs the job on every frame.
    schedule([self](float dt) {
        if (P007* scene = self.get())
            scene->updateModelFollow(dt);
    }, 0.0f, kFollowJob);
    schedule([self](float dt) {
        if (P007* scene = self.get())
            scene->updateBg(dt);
    }, 0.0f, kCameraJob);
    scheduleUpdate();
    return true;
}

// --- Layout helpers

void P007::playLayoutAnimation(const char* name, bool loop, const std::function<void()>& onEnd)
{
    VKLayerJson* layout = getSceneLayout();
    VKActionTimeline* timeline = layout ? layout->playAnimationFramesOnly(name, false, loop, nullptr, nullptr)
                                        : nullptr;
    // Without a callback there is nothing to continue, so a range that could not be played is
    // passed over without a log line.
    if (!onEnd)
        return;
    engine::WeakPtr<P007> self(this);
    // Tests the scene before calling onEnd. This is why callbacks handed to this method use
    // self.get() without a test of their own.
    auto guarded = [self, onEnd]() {
        if (self.get())
            onEnd();
    };
    if (timeline)
    {
        timeline->setLastFrameCallFunc(guarded);
        return;
    }
    logLine("P007::playLayoutAnimation", std::string("animation not played: ") + name);
    // The intro moves on only through onEnd, so a missing range must still call it or the game
    // would halt at that step. The zero delay keeps the callback from running inside this call.
    runDelay(nullptr, 0.0f, guarded);
}

engine::Action* P007::runDelay(engine::Node* node, float delay, const std::function<void()>& callback)
{
    // The same guard as in playLayoutAnimation(): callback runs only while the scene lives, even
    // when the action sits on another node.
    engine::WeakPtr<P007> self(this);
    engine::Node* runner = node ? node : this;
    return runner->runAction(engine::Sequence::create(engine::DelayTime::create(std::max(delay, 0.0f)),
        engine::CallFunc::create([self, callback]() {
            if (self.get())
                callback();
        })));
}

// --- Intro and tutorial

void P007::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("P101:sfx_05");
    Common::sound.play("P101:sfx_02");
    Common::sound.play("P007:vo_01");
    playLayoutAnimation("aniMain", true, nullptr);
    engine::WeakPtr<P007> self(this);
    runDelay(nullptr, kIntroDelay, [self]() { self.get()->modelIntro(); });
}

// Every friend with a skeleton cheers, then runs to a goal point of its own, since the shuffled
// list is used up one by one. The eyes close once Velli's cheer and kMaskDelay have passed: a
// cheer of 1.2 s gives 3.0 s, and without Velli it is 1.8 s. The friends' runs are not waited for.
void P007::modelIntro()
{
    std::vector<engine::Vec2> goals;
    for (int n = 1; n <= kFriendCount; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "goalpoint%d", n);
        if (engine::Node* goal = layoutNode(name))
            goals.push_back(goal->getPosition());
        else
            logLine("P007::modelIntro", std::string("no ") + name);
    }
    VelliUtils::randomShuffleVector(goals);
    size_t next = 0;
    for (auto& entry : m_records)
    {
        HallModel* model = entry.second.model.get();
        ModelBase* skeleton = model ? model->getModel() : nullptr;
        if (!skeleton)
            continue;
        skeleton->playAnimation("aniHappy", false);
        Common::sound.play(std::string(kUpperNames[entry.first]) + ":happy");
        // With fewer goal points than friends, the remaining ones cheer but stay where they are.
        if (next >= goals.size())
            continue;
        const engine::Vec2 goal = goals[next++];
        const float happy = animationSeconds(skeleton, "aniHappy");
        engine::WeakPtr<HallModel> weak(model);
        // Built now but run after the cheer, so goal is copied in while the walker's position is
        // read at the moment it sets off.
        auto* run = engine::CallFunc::create([weak, goal]() {
            HallModel* walker = weak.get();
            if (!walker || !walker->getModel())
                return;
            walker->getModel()->playAnimation("aniWalk", true);
            // A goal straight above or below counts as right.
            walker->changeDirection(goal.x >= walker->getPositionX() ? MoveBase::DirectionRight
                                                                      : MoveBase::DirectionLeft);
            // Time follows distance so that all run at one speed: 600 points at 300 a second take
            // 2 s.
            const float seconds = goal.distance(walker->getPosition()) / kIntroRunSpeed;
            walker->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, goal),
                engine::CallFunc::create([weak]() {
                    HallModel* arrived = weak.get();
                    if (arrived && arrived->getModel())
                        arrived->getModel()->playAnimation("aniIdle", true);
                })));
        });
        model->runAction(engine::Sequence::create(engine::DelayTime::create(happy), run));
    }
    float cheer = 0.0f;
    if (HallVelli* velli = m_velli.get())
    {
        if (velli->velliSkeleton)
        {
            velli->velliSkeleton->playAnimation("aniHappy1", false);
            cheer = animationSeconds(velli->velliSkeleton, "aniHappy1");
        }
    }
    engine::WeakPtr<P007> self(this);
    runDelay(nullptr, cheer + kMaskDelay, [self]() { self.get()->showScreenMask(); });
}

// Count-down and eye closing start together. The friends hide at the last frame of "eyeClose", not
// at the end of the count-down.
void P007::showScreenMask()
{
    countDownAction();
    engine::WeakPtr<P007> self(this);
    playLayoutAnimation("eyeClose", false, [self]() { self.get()->modelHide(); });
}

// Opens the eyes, then brings in the tutorial and starts the wait for the first hint arrow. That
// wait therefore already runs while the tutorial is showing, before startGame().
void P007::onCountDownActionFinish()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    layout->setEnabled(true, false);
    engine::WeakPtr<P007> self(this);
    VKBase* ok = asBase(layoutNode("ok"));
    if (ok)
    {
        ok->setOnClick([self](engine::Node*, VKTouchEvent*) {
            if (P007* scene = self.get())
                scene->onOkClick();
        });
        // Stays off until "TutorialIn" has ended, so a tap on the moving panel cannot start the
        // way out early.
        ok->setEnabled(false, true);
    }
    else
    {
        logLine("P007::onCountDownActionFinish", "no ok button");
    }
    playLayoutAnimation("eyeOpen", false, [self]() {
        P007* scene = self.get();
        Common::sound.play("Common:popup");
        scene->playLayoutAnimation("TutorialIn", false, [self]() {
            if (VKBase* button = asBase(self.get()->layoutNode("ok")))
                button->setEnabled(true, true);
        });
        scene->playModelArrowTip();
    });
}

// The button is disabled before anything else; a second tap would otherwise play the closing steps
// and call startGame() twice.
void P007::onOkClick()
{
    Common::sound.play("Common:close");
    if (VKBase* ok = asBase(layoutNode("ok")))
        ok->setEnabled(false, true);
    engine::WeakPtr<P007> self(this);
    playLayoutAnimation("TutorialOut", false, [self]() {
        P007* scene = self.get();
        scene->playNpcIconInAni();
        scene->runDelay(nullptr, kStartDelay, [self]() { self.get()->startGame(); });
    });
}

void P007::playNpcIconInAni()
{
    playLayoutAnimation("npcIn", false, nullptr);
    Common::sound.play("Common:10");
}

void P007::startGame()
{
    Common::sound.play("P007:vo_02");
    m_started = true;
}

// Intro and tutorial time is left out because m_started is still false then.
void P007::update(float dt)
{
    PBase::update(dt);
    if (m_started && !m_finished)
        m_elapsed += dt;
}

// The friend bar is left out of the picture. onScreenSnapShotAfter() has to follow, or the bar
// stays hidden.
void P007::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    if (engine::Node* bar = layoutNode("npc"))
        bar->setVisible(false);
}

void P007::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    if (engine::Node* bar = layoutNode("npc"))
        bar->setVisible(true);
}

// --- Finish

void P007::gameFinish()
{
    if (m_finished)
        return;
    // Set before the rest so that a repeated call returns above, and so that update() adds no more
    // time.
    m_finished = true;
    ++m_gameFinishCount;
    hideBackButton();
    if (VKBase* root = asBase(getSceneLayout()))
        root->setEnabled(false, true);
    // Stopped before the friends leave the line, so the job does not act on it while it is broken
    // up. The camera job goes on.
    unschedule(kFollowJob);
    for (const engine::WeakPtr<HallModel>& weak : m_foundList)
    {
        HallModel* model = weak.get();
        if (!model)
            continue;
        // Leaving the line takes no follow point and starts no walk.
        model->followNo = 0;
        model->stopActionByTag(MoveBase::kTagWalk);
        if (ModelBase* skeleton = model->getModel())
            skeleton->playAnimation("aniHappy", true);
        Common::sound.play(std::string(kUpperNames[model->getModelName()]) + ":happy");
    }
    playLayoutAnimation("npcFinish", true, nullptr);
    if (VKLayerJson* layout = getSceneLayout())
    {
        const engine::Size& window = getWindowSize();
        VelliUtils::playParticleInNode(layout, ZRP007ResCf::kFinishParticles,
                                       engine::Vec2(window.width * 0.5f, window.height * 0.5f));
    }
    // m_elapsed no longer changes at this point, so the value handed over after the delay is
    // final: 130 s gives 2.
    m_stars = starsForSeconds(m_elapsed);
    engine::WeakPtr<P007> self(this);
    runDelay(nullptr, kFinishDelay, [self]() {
        P007* scene = self.get();
        scene->finishGame(scene->m_stars);
    });
}

// --- Walking and camera

void P007::initParallaxNode()
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* middle = layoutNode("middle");
    if (!layout || !middle)
    {
        logLine("P007::initParallaxNode", "no middle layer");
        return;
    }
    engine::Node* sky = layoutNode("sky");
    engine::ParallaxNode* parallax = engine::ParallaxNode::create();
    // The parallax takes the sky's place in the drawing order, as it now carries the layers that
    // stood there.
    layout->addChild(parallax, sky ? sky->getLocalZOrder() : 0);
    m_parallax = parallax;
    // The ratio scales the sideways scroll: when the parallax moves by -100, the sky moves by -60,
    // "back" by -80, "middle" by -100 and "front" by -120, which gives depth. Vertical movement is
    // the same for all four.
    const struct
    {
        const char* name;
        float ratio;
    } layers[] = {{"sky", 0.6f}, {"back", 0.8f}, {"middle", 1.0f}, {"front", 1.2f}};
    for (const auto& entry : layers)
    {
        engine::Node* layer = layoutNode(entry.name);
        if (!layer || !layer->getParent())
        {
            logLine("P007::initParallaxNode", std::string("no layer ") + entry.name);
            continue;
        }
        // Taken while the layer still has its old parent, so that it keeps its place on screen
        // after the move.
        const engine::Vec2 offset = parallax->convertToNodeSpace(VelliUtils::getPositionWorld(layer));
        const int z = layer->getLocalZOrder();
        // Holds a reference across the move; the old parent may own the last one, and removal
        // would then destroy the layer before addChild().
        engine::RefGuard keep(layer);
        // False keeps the layer's running actions and schedules, which a cleanup would stop.
        layer->removeFromParentAndCleanup(false);
        layer->setPosition(offset);
        parallax->addChild(layer, z, engine::Vec2(entry.ratio, 1.0f), offset);
    }
    // The lowest x shows the right-hand end of the ground, so the scene opens there.
    parallax->setPositionX(getMinX());
}

// The x at which the ground's right end meets the window's right side. A window of 1920, a ground
// of 4000 and an origin of 0 give -2080.
float P007::getMinX() const
{
    return getWindowSize().width - m_groundWidth - getDesignOrigin().x;
}

// The upper limit, with the left end of the ground in view. An origin x of 40 gives -40 on a wide
// screen and 40 otherwise.
float P007::getMaxX() const
{
    return Common::isWideScreenDevice() ? -getDesignOrigin().x : getDesignOrigin().x;
}

float P007::nextParallaxX(float x, float vx, int facing, float windowWidth, float originX, float minX, float maxX)
{
    float shift = 0.0f;
    // The camera moves only when Velli is past an edge and faces it. With a window of 1920 and
    // origin 0 the edges are 950 and 970: facing right at 1000 she is 30 past, cut to 5, so x goes
    // from -100 to -105; at 972 the shift is just 2.
    const float leftEdge = kCameraEdge - originX;
    const float rightEdge = windowWidth - kCameraEdge + originX;
    if (facing == MoveBase::DirectionLeft && vx < leftEdge)
        shift = std::max(vx - leftEdge, -kCameraStep);
    else if (facing == MoveBase::DirectionRight && vx > rightEdge)
        shift = std::min(vx - rightEdge, kCameraStep);
    return std::max(std::min(x - shift, maxX), minX);
}

// The frame time is ignored, so the camera's top speed is per frame: 5 points each, or 300 a
// second at 60 frames.
void P007::updateBg(float)
{
    engine::ParallaxNode* parallax = m_parallax.get();
    HallVelli* velli = m_velli.get();
    if (!parallax || !velli)
        return;
    const float x = nextParallaxX(parallax->getPositionX(), VelliUtils::getPositionWorld(velli).x, static_cast<int>(velli->direction),
                                  getWindowSize().width, getDesignOrigin().x, getMinX(), getMaxX());
    parallax->setPositionX(x);
}

bool P007::onScreenTouchAble(engine::Node*, VKTouchEvent* event)
{
    GameManager* manager = GameManager::getInstance();
    manager->touchClaimCount = 0;
    manager->touchClaimCount = 1;
    engine::Node* middle = layoutNode("middle");
    HallVelli* velli = m_velli.get();
    if (!middle || !velli || !event || !event->touch)
        return false;
    // Path finding and the marker both work in ground coordinates, so the scroll has to be taken
    // out of the touch position first.
    const engine::Vec2 point = middle->convertToNodeSpace(event->touch->getLocation());
    engine::WeakPtr<P007> self(this);
    auto* arrived = engine::CallFunc::create([self]() {
        if (P007* scene = self.get())
            scene->fadeOutCircle();
    });
    // When no path is found this returns before showClickTip(), so an earlier marker stays as it
    // is.
    if (!velli->findPath(point, arrived))
        return false;
    showClickTip(point);
    return false;
}

// The member is cleared at once while the old node fades and then removes itself, so a new marker
// can appear during the fade without the two being mixed up.
void P007::fadeOutCircle()
{
    if (VKSkeletonAnimation* circle = m_clickCircle.get())
    {
        circle->stopAllActions();
        circle->runAction(engine::Sequence::create(engine::FadeOut::create(kCircleFade), engine::RemoveSelf::create()));
    }
    m_clickCircle = nullptr;
}

void P007::showClickTip(const engine::Vec2& point)
{
    // Released first, so only one marker is tracked at a time, even if the new one fails to load.
    fadeOutCircle();
    engine::Node* moveLayer = m_moveLayer.get();
    if (!moveLayer)
        return;
    VKSkeletonAnimation* circle = VKSkeletonAnimation::createWithFile(ZRP007ResCf::kCircleFile);
    if (!circle)
    {
        logLine("P007::showClickTip", std::string("skeleton not loaded: ") + ZRP007ResCf::kCircleFile);
        return;
    }
    circle->setPosition(point);
    // Not multiplied by ten as in init(): with height 1000 and y 200 the marker gets 800 against
    // 8000 for scenery at that height, so it lies beneath it.
    moveLayer->addChild(circle, static_cast<int>(moveLayer->getContentSize().height - point.y));
    circle->playAnimation("aniClick", true);
    m_clickCircle = circle;
    // Quick taps do not stack the sound on itself.
    if (!Common::sound.isPlaying("P101:sfx_01"))
        Common::sound.play("P101:sfx_01");
}
