/*
 * Runs one boat race, from building the course to the star rating. init sets up the river, the
 * progress bar and a drawn stage of obstacles. updateBg, scheduled under kUpdateKey, then drives
 * every frame: it moves the boat, scrolls the course back by the same distance and calls
 * updateCollide and updateProgress. Touches end in requestLine, which passes the player's lane to
 * the boat. The flags m_reached, m_started, m_finished and m_scrollStopped mark the phases in that
 * order, and a tutorial hint pauses the race by unscheduling the update. Once the boat rests after
 * the finish gate, runFinishSequence ends the game.
 */
#include "game/minigames/boatrace/P009.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/PLoader.h"
#include "game/core/QdUtils.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/boatrace/Boat.h"
#include "game/minigames/boatrace/Obstacle.h"
#include "game/minigames/boatrace/P009Stage.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"
#include "platform/value/PropertyList.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{

const char* const kLogTag = "P009";
const char* const kEngineSound = "P009:sfx_01";
const char* const kHintVoice = "P009:vo_02";
const char* const kCrashVoice = "P009:vo_03";
const char* const kStartVoice = "P009:vo_01";
const char* const kStartSound = "P009:sfx_11";
const char* const kItemSound = "P009:sfx_04";
const char* const kSpeedUpSound = "P009:sfx_09";
const char* const kCrashSound = "P009:sfx_05";
const char* const kBreakSound = "P009:sfx_10";
const char* const kItemVoice = "Velli:tone";
const char* const kLastCoinSound = "P009:sfx_22";
const char* const kCoinParticle = "particles/p009gold.plist";
const char* const kBreakParticle = "particles/p009break.plist";
const char* const kCrashParticle = "particles/p009crash.plist";
const char* const kFinishParticle = "particles/finish.plist";
const char* const kCrashPicture = "game/p009_boating/ui/crash.png";
const char* const kBoatLayout = "game/json/p009_boat.json";
const char* const kStripNames[] = {"ball1Repeat", "ball2Repeat"};
const char* const kSlowBands[] = {"bgSky1", "bgSky2"};
const char* const kMidBands[] = {"bgMountain1", "bgMountain2"};
const char* const kFastBands[] = {"bgUp1", "bgUp2", "bgDown1", "bgDown2"};
const char* const kClickLayers[] = {"clickLayer01", "clickLayer02", "clickLayer03"};
const char* const kGuests[] = {"vumbo", "plisk"};

// The streak count plus 11 gives the number in the sound key: the first coin of a streak plays
// sfx_12, the tenth sfx_21, and later ones stay on kLastCoinSound, sfx_22.
constexpr int kCoinSoundFirst = 11;
constexpr int kCoinSoundSteps = 10;
// Much longer than a picture: initBg sets the strip textures to repeat, so the sampler tiles them
// over this length and the strips need no wrapping.
constexpr float kStripLength = 100096.0f;
constexpr float kStripHeight = 64.0f;
// Shares of the boat's advance, for depth: while the boat gains 10 points the bands of kSlowBands
// move 6, those of kMidBands 8 and those of kFastBands the full 10.
constexpr float kSlowFactor = 0.6f;
constexpr float kMidFactor = 0.8f;
constexpr float kRippleStep = 7.0f;
constexpr float kRippleSeconds = 0.17f;
constexpr int kRippleGapMin = 200;
constexpr int kRippleGapMax = 700;
constexpr float kStartSoundDelay = 1.0f;
constexpr float kUiInSeconds = 0.5f;
constexpr float kUiInScale = 0.8f;
constexpr float kBarInY = 55.0f;
constexpr float kHandRise = 40.0f;
// takeScreenshotChance needs a draw above these, so a higher number makes a picture rarer: at
// least 99 for a coin, at least 91 for an item or a crash.
constexpr int kCoinScreenshotAbove = 98;
constexpr int kItemScreenshotAbove = 90;
constexpr float kDragRatio = 30.0f;
constexpr float kDragAcross = 50.0f;
constexpr float kDragDistance = 10.0f;
constexpr int kThreeStarsBelow = 101;
constexpr int kTwoStarsBelow = 121;
const engine::Vec2 kBreakParticleOffset(0.0f, 60.0f);

engine::Node* createP009(void* data)
{
    return P009::createSceneNode(data);
}

// Nothing refers to this object by name; constructing it at program start is what ties the game
// number to its factory and its preload function.
const PLoader g_p009Loader(GameNumberBoatRace, createP009, P009::asyncLoadSceneResource);

// An exact test on purpose: updateCollide uses the default Vec2 as its mark for "no contact", so
// no tolerance is wanted here.
bool isZero(const engine::Vec2& point)
{
    return point.x == 0.0f && point.y == 0.0f;
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

} // namespace

P009::P009()
{
    // Both ends are included, and the loop steps through the enum by number, so the models must
    // stay contiguous between these two names.
    for (int model = ModelNameBoy; model <= ModelNameZombie; ++model)
        m_models.push_back(static_cast<ModelName>(model));
    m_guests.assign(std::begin(kGuests), std::end(kGuests));
    // The listeners go in the destructor, so they may hold this scene.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The user data is not a pointer to anything: the item type itself travels in the pointer
    // value, so it is cast back to a number and must not be dereferenced.
    m_hitItemListener = dispatcher->addCustomEventListener(Boat::kHitItemEvent, [this](engine::EventCustom* event) {
        if (reinterpret_cast<intptr_t>(event->getUserData()) == BoatItemTypeSpeedUp && m_speedEffect)
            m_speedEffect->setVisible(true);
    });
    m_stopItemListener = dispatcher->addCustomEventListener(Boat::kStopItemEvent, [this](engine::EventCustom* event) {
        if (reinterpret_cast<intptr_t>(event->getUserData()) == BoatItemTypeSpeedUp && m_speedEffect)
            m_speedEffect->setVisible(false);
    });
    m_changeLineListener = dispatcher->addCustomEventListener(Boat::kChangeLineEvent, [](engine::EventCustom*) {});
}

P009::~P009()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->removeEventListener(m_hitItemListener);
    dispatcher->removeEventListener(m_stopItemListener);
    dispatcher->removeEventListener(m_changeLineListener);
}

engine::Node* P009::createSceneNode(void* data)
{
    auto* scene = new P009();
    // Set before init, so that whatever init runs can already read the data.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P009::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
    VKLayerJsonPreload::getInstance()->asyncPreload(kBoatLayout, nullptr);
}

// The bounds themselves fall to the lower rating: 100.9 s gives three stars, 101 s gives two,
// 120.9 s still two and 121 s one. The shorter bound has to be tested first.
int P009::starsForTime(float seconds)
{
    if (seconds < kThreeStarsBelow)
        return 3;
    if (seconds < kTwoStarsBelow)
        return 2;
    return 1;
}

// A tie, including a race without any input, has no value; runFinishSequence then leaves the event
// out.
const char* P009::controlEventValue(int swipes, int taps)
{
    if (swipes > taps)
        return "slide";
    if (taps > swipes)
        return "click";
    return nullptr;
}

// Null when there is no layout or no node of that name. Callers test the result, so a layout
// lacking a decoration costs only that decoration.
engine::Node* P009::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

bool P009::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(kLayoutFile);
    VKLayerJson* layout = getSceneLayout();
    // Without a layout the scene still counts as initialised, but nothing below is built and no
    // update is scheduled. The methods that can run in that state test the layout themselves.
    if (!layout)
        return true;
    layout->setOnTouchAble([this](engine::Node* node, VKTouchEvent* event) { return onScreenTouchAble(node, event); });
    layout->setOnWillMoveTo(
        [this](engine::Node* node, VKTouchEvent* event) { return onScreenWillMoveTo(node, event); });
    layout->setOnTouchEnded([this](engine::Node* node, VKTouchEvent* event) { onScreenTouchEnd(node, event); });
    layout->noClickMoveEffect();
    for (const char* name : {"arrow", "hand03"})
    {
        if (engine::Node* node = layoutNode(name))
            node->setVisible(false);
    }
    if (engine::Node* ui = layoutNode("UI"))
        VelliUtils::layerChange(ui, getTopLayer(), 0);
    m_timeLabel = layout->getSubLabel("time2");
    m_coinLabel = layout->getSubLabel("gold2");
    if (m_coinLabel)
        m_coinLabel->setString("0");
    m_speedEffect = layout->getSubSkeleton("speedeffect");
    // The order matters: initBg sets the depths of the lane layers and offers m_models to the boat
    // before initObstacle builds the stage, whose guest pier takes from the same list.
    initBg();
    initProgress();
    initObstacle();
    return true;
}

void P009::initBg()
{
    VKLayerJson* layout = getSceneLayout();
    m_moveLayer = layoutNode("moveLayer");
    for (const char* name : kStripNames)
    {
        VKSprite* strip = layout->getSubSprite(name);
        if (!strip)
            continue;
        // OpenGL ES 2.0 repeats only textures whose sides are powers of two unless an extension is
        // present, so replacement pictures for these strips must keep such sizes.
        if (engine::Texture2D* texture = strip->getTexture())
            texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
        strip->setTextureRect(engine::Rect(0.0f, 0.0f, kStripLength, kStripHeight));
    }
    if (m_moveLayer)
    {
        // Copied, since a z change reorders the children.
        const std::vector<engine::Node*> children = m_moveLayer->getChildren();
        for (engine::Node* child : children)
        {
            const engine::Vec2 position = child->getPosition();
            // Only y decides here, so lower children are drawn in front. At y 300 the depth is 468
            // * 1,000,000 + 999,999 = 468,999,999; an obstacle at the same y and x 500 gets
            // 468,999,499 and is drawn behind.
            child->setLocalZOrder(Obstacle::depthAt(engine::Vec2(0.0f, position.y)));
        }
    }
    for (int lane = 1; lane <= 4; ++lane)
    {
        char layerName[32];
        char markName[32];
        std::snprintf(layerName, sizeof(layerName), "line%02dLayer", lane);
        std::snprintf(markName, sizeof(markName), "lineNode%d", lane);
        engine::Node* layer = layoutNode(layerName);
        engine::Node* mark = layoutNode(markName);
        // Lane layers take the depth of their marker node, which the loop above has just set if
        // the marker is a child of m_moveLayer. Running this loop first would copy the layout's
        // old value.
        if (layer && mark)
            layer->setLocalZOrder(mark->getLocalZOrder());
    }
    m_ripple = layout->getSubSprite("ripple");
    // Comes after the depth loop so that 1 replaces the depth given there, which puts the ripple
    // beneath nodes that have a normal course depth.
    if (m_ripple)
        m_ripple->setLocalZOrder(1);
    for (int i = 0; i < 2; ++i)
    {
        engine::Node* strip = layoutNode(kStripNames[i]);
        engine::Node* mark = layoutNode(i == 0 ? "lineNode1" : "lineNode2");
        if (strip && mark)
            strip->setLocalZOrder(mark->getLocalZOrder());
    }
    for (const char* name : kSlowBands)
        if (engine::Node* band = layoutNode(name))
            m_slowBands.push_back(band);
    for (const char* name : kMidBands)
        if (engine::Node* band = layoutNode(name))
            m_midBands.push_back(band);
    for (const char* name : kFastBands)
        if (engine::Node* band = layoutNode(name))
            m_fastBands.push_back(band);

    engine::Node* place = layoutNode("boat");
    m_boat = Boat::create();
    if (m_boat && place && place->getParent())
    {
        // Must come before the stage is loaded, since addNpc removes models from the front of this
        // list.
        m_boat->setPassenger(m_models);
        VelliUtils::copyBaseProperty(place, m_boat);
        place->getParent()->addChild(m_boat, m_boat->getLocalZOrder());
        m_boat->setPositionX(m_boat->getPositionX() + getDesignOrigin().x);
        // The saved x is where the boat comes to stand on screen; updateBg lets it drive there
        // before scrolling begins. It has to be saved before the next line moves the boat to its
        // entry point.
        m_boat->saveCurrentPosition();
        m_boat->setPositionX(kStartX);
        m_boat->setScale(kEntryScale);
    }
    else
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009::initBg: no boat place in the layout");
        // A null m_boat also keeps updateBg from being scheduled, so the scene then shows a still
        // river.
        m_boat = nullptr;
    }
    if (m_ripple)
    {
        // The two moves cancel out, so the sway never shifts the ripple for good and updateBg
        // alone decides where it floats.
        m_ripple->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(kRippleSeconds, engine::Vec2(kRippleStep, 0.0f)),
                                     engine::MoveBy::create(kRippleSeconds, engine::Vec2(-kRippleStep, 0.0f)))));
    }
    // An interval of 0 means every frame. This test is why updateBg can use m_boat and m_moveLayer
    // without checking them.
    if (m_boat && m_moveLayer)
        schedule([this](float dt) { updateBg(dt); }, 0.0f, kUpdateKey);
}

// Puts a progress timer in the place of the layout's bar sprite and hides the sprite, then parks
// the marker at the bar's left end as the zero point for updateProgress.
void P009::initProgress()
{
    VKLayerJson* layout = getSceneLayout();
    VKSprite* bar = layout->getSubSprite("barC");
    if (bar && bar->getParent())
    {
        m_progressBar = engine::ProgressTimer::create(bar);
        if (m_progressBar)
        {
            m_progressBar->setType(engine::ProgressTimer::Type::Bar);
            // Midpoint at the left edge and change along x only: the bar grows from left to right
            // at full height.
            m_progressBar->setMidpoint(engine::Vec2(0.0f, 0.5f));
            m_progressBar->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
            m_progressBar->setPercentage(0.0f);
            m_progressBar->setPosition(bar->getPosition());
            m_progressBar->setScale(bar->getScaleX(), bar->getScaleY());
            bar->getParent()->addChild(m_progressBar, bar->getLocalZOrder());
        }
        bar->setVisible(false);
    }
    m_progressMarker = layout->getSubSprite("barB");
    if (m_progressMarker && bar)
    {
        // Takes the bar as anchored at its centre. With the bar at x 500, width 400 and scale 1
        // the marker starts at 300, and that saved x is the base for every later position.
        m_progressMarker->setPositionX(bar->getPositionX() - bar->getContentSize().width * bar->getScaleX() * 0.5f);
        m_progressMarker->saveCurrentPosition();
    }
}

// Tries a random stage first and then the others in ascending order, so one bad stage in the file
// does not cost the race. If all fail, the river runs without obstacles or gates.
void P009::initObstacle()
{
    const int drawn = P009Stage::kFirstStage + VKUtils::randomInt(P009Stage::kLastStage);
    if (loadObstacle(drawn))
        return;
    for (int stage = P009Stage::kFirstStage; stage <= P009Stage::kLastStage; ++stage)
    {
        if (stage != drawn && loadObstacle(stage))
            return;
    }
    engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009::initObstacle: no stage can be raced");
}

// Returns true only when the stage was planned and both gates have been built; the race fields are
// written last, so a refused stage leaves them as they were.
bool P009::loadObstacle(int stage)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return false;
    const engine::ValueMap file = engine::PropertyList::readValueMap(kStageFile);
    P009Stage::Plan plan;
    if (!P009Stage::plan(file, stage, GameManager::getInstance()->getIsfirstPlayBoat(), plan))
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009::loadObstacle: stage %d rejected", stage);
        return false;
    }
    // Done after the plan is accepted: a stage refused by the planner leaves the present obstacles
    // alone.
    clearObstacles();
    bool hasStart = false;
    bool hasFinish = false;
    for (const P009Stage::Entry& entry : plan.entries)
    {
        Obstacle* obstacle = Obstacle::create(entry.name, layout);
        if (!obstacle)
            continue;
        // Called once for each obstacle, since every call lowers the depth by x again.
        obstacle->setPositionX(static_cast<float>(entry.x));
        obstacle->setTutorial(entry.isTutorial);
        obstacle->addNpc(m_models, m_guests);
        m_obstacles.push_back(obstacle);
        hasStart = hasStart || entry.name == P009Stage::kStartName;
        hasFinish = hasFinish || entry.name == P009Stage::kFinishName;
    }
    // The race depends on both gates: contact with the start gate begins the countdown and contact
    // with the finish gate ends the race. A plan can name them and the layout still lack their
    // pictures, hence this second check.
    if (!hasStart || !hasFinish)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "P009::loadObstacle: stage %d has no gate pictures",
                           stage);
        clearObstacles();
        return false;
    }
    m_startPosition = static_cast<float>(plan.startX);
    m_finishPosition = static_cast<float>(plan.finishX);
    m_raceLength = static_cast<float>(plan.raceLength());
    return true;
}

void P009::clearObstacles()
{
    while (!m_obstacles.empty())
        removeObstacle(m_obstacles.back());
}

// Leaves the list first and the scene second. The parent is what keeps an obstacle alive, so the
// pointer must not be used after this call.
void P009::removeObstacle(Obstacle* obstacle)
{
    auto found = std::find(m_obstacles.begin(), m_obstacles.end(), obstacle);
    if (found != m_obstacles.end())
        m_obstacles.erase(found);
    obstacle->removeFromParent();
}

void P009::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    // Cleared only now, because loadObstacle has read the flag during init to plan the stage;
    // clearing it earlier would take the first-play plan away.
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    if (VKLayerJson* layout = getSceneLayout())
        layout->runActionDelay(kStartSoundDelay, [] { Common::sound.play(kEngineSound); });
}

// Ends the standstill that the start gate caused in updateCollide. From m_started on, the clock
// runs and requestLine accepts every lane instead of just the hinted one.
void P009::onCountDownActionFinish()
{
    if (m_boat)
        m_boat->setAccelSpeedX(Boat::kCruiseAcceleration);
    Common::sound.play(kStartVoice);
    Common::sound.play(kStartSound);
    Common::sound.play(kEngineSound);
    m_started = true;
    playUiInAni();
}

void P009::playUiInAni()
{
    for (const char* name : {"time", "gold"})
    {
        // EaseBackOut shoots a little past the target before settling, so the panels briefly grow
        // beyond 0.8.
        if (engine::Node* node = layoutNode(name))
            node->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kUiInSeconds, kUiInScale)));
    }
    if (engine::Node* bar = layoutNode("barA"))
    {
        bar->runAction(engine::EaseBackOut::create(
            engine::MoveTo::create(kUiInSeconds, engine::Vec2(bar->getPositionX(), kBarInY))));
    }
}

// Hides the panels for the picture; onScreenSnapShotAfter shows them again whatever their state
// was before, so a panel hidden for another reason would reappear.
void P009::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    for (const char* name : {"time", "gold", "barA"})
        if (engine::Node* node = layoutNode(name))
            node->setVisible(false);
}

void P009::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    for (const char* name : {"time", "gold", "barA"})
        if (engine::Node* node = layoutNode(name))
            node->setVisible(true);
}

// Runs at the top of updateBg, before the frame's time is added, and stops changing once the
// finish gate is reached.
void P009::setTimeLabel()
{
    if (!m_started || m_finished || !m_timeLabel)
        return;
    m_timeLabel->setString(QdUtils::convertSecondToMinute(m_raceTime));
}

// Wraps one band of a pair that lies end to end. With width 1000 a band at -1004 goes to 996:
// adding two widths rather than setting a fixed x keeps the 4 points of overshoot, so no gap
// opens. Both bands of a pair must be equally wide.
void P009::scrollBgLayer(engine::Node* layer)
{
    if (!layer)
        return;
    const float width = layer->getContentSize().width;
    if (layer->getPositionX() < -width)
        layer->setPositionX(layer->getPositionX() + 2.0f * width);
}

// One frame of the race, in phases: the boat first drives in alone, then holds its place while the
// world scrolls, and after the finish drives on while the world stands still.
void P009::updateBg(float dt)
{
    setTimeLabel();
    if (m_finished)
    {
        m_boat->setAccelSpeedX(kFinishBraking);
        // An exact comparison, so the finish depends on braking bringing the speed to precisely 0
        // and not merely near it.
        if (m_boat->getSpeedX() == 0.0f)
        {
            runFinishSequence();
            return;
        }
    }
    m_boat->update(dt);
    const float advance = m_boat->getSpeedX() * dt;
    m_boat->setPositionX(m_boat->getPositionX() + advance);
    if (!m_reached)
    {
        // During the entry nothing scrolls and no obstacle is tested. On the frame that reaches
        // the saved x the code falls through, so scrolling starts at once.
        if (m_boat->getPositionX() < m_boat->getSavedPosition().x)
            return;
        m_reached = true;
    }
    // The boat has already been moved above, so it now travels across the screen. Contacts,
    // progress and the clock are skipped from here on.
    if (m_scrollStopped)
        return;

    for (engine::Node* band : m_slowBands)
    {
        band->setPositionX(band->getPositionX() - kSlowFactor * advance);
        scrollBgLayer(band);
    }
    for (engine::Node* band : m_midBands)
    {
        band->setPositionX(band->getPositionX() - kMidFactor * advance);
        scrollBgLayer(band);
    }
    for (engine::Node* band : m_fastBands)
    {
        band->setPositionX(band->getPositionX() - advance);
        scrollBgLayer(band);
    }
    // Cancels the boat's own advance: as a child of this layer it gains x in the course but keeps
    // its place on screen.
    m_moveLayer->setPositionX(m_moveLayer->getPositionX() - advance);

    if (m_ripple)
    {
        const engine::Vec2 world = m_ripple->getPositionWorld();
        const float half = m_ripple->getContentSize().width * 0.5f;
        // Gone past the left edge, the ripple returns beyond the right one. With a visible width
        // of 1024, a half width of 100 and a gap of 300 its centre goes to 1424, so its left edge
        // starts 300 points off screen.
        if (world.x + half < 0.0f)
        {
            const float gap = static_cast<float>(kRippleGapMin + VKUtils::randomInt(kRippleGapMax - kRippleGapMin + 1));
            const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
            m_ripple->setPositionWorld(engine::Vec2(visibleWidth + half + gap, world.y));
        }
    }

    // Contacts come before the clock: the frame that touches the finish gate sets m_finished and
    // is no longer added to the race time.
    updateCollide(dt);
    updateProgress(dt);
    if (m_started && !m_finished)
        m_raceTime += dt;
}

// A race length of 0 or less means no stage was loaded and would make the division meaningless.
// Before the start position the bar keeps its 0.
void P009::updateProgress(float)
{
    if (!m_boat || !m_progressBar || m_raceLength <= 0.0f)
        return;
    const float x = m_boat->getPositionX();
    if (x < m_startPosition)
        return;
    // With the start at 2000 and a length of 40000, a boat at 12000 gives 25 percent.
    m_progressBar->setPercentage((x - m_startPosition) / m_raceLength * 100.0f);
    if (m_progressMarker)
    {
        const float width = m_progressBar->getContentSize().width * m_progressBar->getScaleX();
        // Reads the percentage back from the bar, so bar and marker agree. For a bar 400 wide and
        // a marker saved at 300, 25 percent puts it at 400.
        m_progressMarker->setPositionX(m_progressMarker->getSavedPosition().x +
                                       m_progressBar->getPercentage() * width / 100.0f);
    }
}

// At most one race picture is taken: the flag is shared with the finish gate, which takes one if
// luck has not done so before.
void P009::takeScreenshotChance(int above)
{
    if (m_isRaceScreenshotTaken)
        return;
    if (1 + VKUtils::randomInt(100) > above)
    {
        screenSnapShot();
        m_isRaceScreenshotTaken = true;
    }
}

// Tests the boat's keel line against the obstacles near it and acts on each contact by type, then
// pulls coins to the magnet. The boat's position is read once at the start, so all obstacles in a
// pass are measured against the same place.
void P009::updateCollide(float dt)
{
    if (!m_boat || !m_moveLayer)
        return;
    engine::Node* course = m_boat->getParent();
    const engine::Vec2 p = m_boat->getPosition();
    const engine::Vec2 world = m_boat->getPositionWorld();
    // The front and back points are brought into the space of the boat's parent, as the block
    // areas are in course space. The contact point is later used as a position in m_moveLayer, so
    // the boat must be a child of that layer.
    const engine::Vec2 front = course->convertToNodeSpace(m_boat->getBoatFrontPointWorldPos());
    const engine::Vec2 back = course->convertToNodeSpace(m_boat->getBoatBackPointWorldPos());
    std::vector<Obstacle*> collected;
    // The list may not change during the pass: removals wait for its end.
    const std::vector<Obstacle*> pass = m_obstacles;
    for (Obstacle* o : pass)
    {
        const float ahead = o->getPositionX() - p.x;
        if (o->isTutorial() && o->isActive() && ahead < kHintReach)
        {
            m_hintLine = m_boat->getNearestFreeWaterLine(o);
            // Switched off whether or not a hint follows, so each tutorial obstacle hints at most
            // once and takes no part in the contact test.
            o->setActive(false);
            if (m_hintLine == m_boat->getCurrentLine())
            {
                m_hintLine = -1;
            }
            else
            {
                if (!m_isHintVoicePlayed)
                {
                    Common::sound.play(kHintVoice);
                    m_isHintVoicePlayed = true;
                }
                Common::sound.stop(kEngineSound);
                // Freezes the race until requestLine gets the hinted lane. The boat's speed is
                // left as it is, because onScreenTouchAble refuses touches at speed 0 and the
                // player could not answer the hint.
                unschedule(kUpdateKey);
                playHandTip(m_hintLine);
            }
        }

        // The reach is measured between the two nodes' x, so an obstacle whose block area extends
        // farther from its own x than kContactReach would be met too late.
        const bool isTested =
            o->isActive() && o->getType() != Obstacle::kTypeScenery && std::fabs(ahead) < kContactReach;
        if (isTested)
        {
            const BlockRect* current = o->getBlockRectByLine(m_boat->getCurrentLine());
            const BlockRect* previous = o->getBlockRectByLine(m_boat->getPreviousLine());
            const engine::Vec2 a = current ? current->getIntersectPoint(front, back) : engine::Vec2();
            engine::Vec2 a2;
            if (isZero(a) && previous)
                a2 = previous->getIntersectPoint(front, back);
            const engine::Vec2 contact = isZero(a) ? a2 : a;
            // The lane being left counts only while the boat is really between two different
            // lanes; after the change, its area no longer matters. The current lane's contact wins
            // when there is one.
            const bool isContact = !isZero(a) || (m_boat->isChangingLine() &&
                                                  m_boat->getPreviousLine() != m_boat->getCurrentLine() && !isZero(a2));
            if (isContact)
            {
                bool stopPass = false;
                switch (o->getType())
                {
                case Obstacle::kTypeCoin:
                {
                    getOneCoin();
                    o->setActive(false);
                    collected.push_back(o);
                    takeScreenshotChance(kCoinScreenshotAbove);
                    if (ParticleSystemQuadEx* sparkle = VelliUtils::playParticle(o, kCoinParticle, engine::Vec2()))
                    {
                        // The coin leaves the scene at the end of this pass, so its sparkle is
                        // handed to the boat to play on.
                        VelliUtils::layerChange(sparkle, m_boat, 0);
                        sparkle->setPositionType(engine::ParticleSystem::PositionType::Grouped);
                        sparkle->setLocalZOrder(kCoinParticleZ);
                    }
                    break;
                }
                case Obstacle::kTypeSpeedUp:
                case Obstacle::kTypeMagnet:
                case Obstacle::kTypeShield:
                {
                    o->setActive(false);
                    collected.push_back(o);
                    // Relies on both enums listing the items in the same order: types 6, 7 and 8
                    // become items 1, 2 and 3.
                    m_boat->hitItem(static_cast<BoatItemType>(o->getType() - Obstacle::kTypeSpeedUp + 1));
                    takeScreenshotChance(kItemScreenshotAbove);
                    Common::sound.play(kItemSound);
                    if (o->getType() == Obstacle::kTypeSpeedUp)
                        Common::sound.play(kSpeedUpSound);
                    Common::sound.play(kItemVoice);
                    break;
                }
                case Obstacle::kTypeGate:
                {
                    if (o->getObstacleName() == P009Stage::kStartName)
                    {
                        // The boat waits here through the countdown; onCountDownActionFinish gives
                        // it its acceleration back.
                        m_boat->setAccelSpeedX(0.0f);
                        m_boat->setSpeedX(0.0f);
                        Common::sound.stop(kEngineSound);
                        Common::sound.stop(kHintVoice);
                        countDownAction();
                    }
                    else if (o->getObstacleName() == P009Stage::kFinishName)
                    {
                        m_boat->setAccelSpeedX(kGateBraking);
                        m_finished = true;
                        hideBackButton();
                        VKLayerJson* layout = getSceneLayout();
                        layout->runActionDelay(kScrollStopSeconds, [this] { m_scrollStopped = true; });
                        if (!m_isRaceScreenshotTaken)
                        {
                            // Marked as taken at once rather than when the delayed capture runs,
                            // so a crash or coin in between cannot take a second picture.
                            m_isRaceScreenshotTaken = true;
                            layout->runActionDelay(kFinishCaptureSeconds, [this] { screenSnapShot(); });
                        }
                    }
                    // A gate acts once. It is not collected, so its picture stays on the course.
                    o->setActive(false);
                    break;
                }
                case Obstacle::kTypeRock:
                case Obstacle::kTypePier:
                case Obstacle::kTypeWood:
                case Obstacle::kTypeBridge:
                {
                    // A rock stays active after a crash and the contact lasts while the boat
                    // stands against it; this test keeps that from counting as a new crash every
                    // frame.
                    if (m_boat->getSpeedX() <= 0.0f)
                        break;
                    takeScreenshotChance(kItemScreenshotAbove);
                    // A shield is spent on one obstacle: the obstacle fades and goes inactive, and
                    // the boat keeps its speed, its coin streak and its crash count.
                    if (m_boat->getShield() != BoatItemTypeNone)
                    {
                        m_boat->stopItem(BoatItemTypeShield);
                        o->fadeOut();
                        o->setActive(false);
                        Common::sound.play(kBreakSound);
                        if (ParticleSystemQuadEx* debris =
                                VelliUtils::playParticleInNode(m_boat, kBreakParticle, kBreakParticleOffset))
                        {
                            debris->setPositionType(engine::ParticleSystem::PositionType::Grouped);
                            debris->setLocalZOrder(kBreakParticleZ);
                        }
                        // A break inside the switch leaves only the switch, so the flag is needed
                        // to end the loop too. The remaining obstacles are looked at again next
                        // frame.
                        stopPass = true;
                        break;
                    }
                    if (m_boat->getSpeedUp() != BoatItemTypeNone)
                        m_boat->stopItem(BoatItemTypeSpeedUp);
                    if (m_boat->isChangingLine())
                    {
                        // Stops the sideways move where it is, which would leave the hull tilted,
                        // so a separate action turns it back to 0.
                        m_boat->stopActionByTag(Boat::kLaneChangeTag);
                        m_boat->runAction(engine::Sequence::create(
                            engine::DelayTime::create(kCrashTiltBackDelay),
                            engine::RotateTo::create(Boat::kTiltSeconds, 0.0f)));
                    }
                    m_coinStreak = 0;
                    m_boat->setSpeedX(0.0f);
                    m_boat->setAccelSpeedX(0.0f);
                    Common::sound.play(kCrashSound);
                    if (!m_isCrashVoicePlayed)
                    {
                        Common::sound.play(kCrashVoice);
                        m_isCrashVoicePlayed = true;
                    }
                    if (ParticleSystemQuadEx* splash =
                            VelliUtils::playParticleInNode(m_moveLayer, kCrashParticle, contact))
                    {
                        splash->setPositionType(engine::ParticleSystem::PositionType::Grouped);
                        splash->setLocalZOrder(kCrashParticleZ);
                    }
                    const float shake = playScreenShake();
                    m_boat->playHitAni();
                    ++m_crashCount;
                    // The lanes are copied: the dodge needs nothing else of the obstacle.
                    const std::vector<int> occupied = o->getLines();
                    // The dodge waits until the shake is over. The state is tested again when it
                    // runs, since the race may have finished in the meantime.
                    getSceneLayout()->runActionDelay(shake + kDodgeExtraSeconds, [this, occupied] {
                        if (!m_finished && m_boat)
                            m_boat->changeToNearestFreeWaterLine(occupied);
                    });
                    if (VKSprite* mark = VKSprite::create(kCrashPicture))
                    {
                        mark->setPosition(contact);
                        m_moveLayer->addChild(mark, kCrashPictureZ);
                        InteractiveAnimation::hide(mark, 2, 0.0f, 1.0f, InteractiveAnimation::kTargetInPlace, true,
                                                   nullptr, nullptr);
                    }
                    break;
                }
                default:
                    break;
                }
                if (stopPass)
                    break;
            }
        }
        else if (o->isActive() && ahead < kLeftBehind)
        {
            // Scenery is never tested for contact and so ends here too. Obstacles already switched
            // off, such as gates or broken rocks, do not reach this branch and stay in the list.
            o->setActive(false);
            collected.push_back(o);
        }

        if (o->getType() == Obstacle::kTypeCoin && o->isActive())
        {
            if (m_boat->getMagnet() != BoatItemTypeNone)
            {
                // Compares squared lengths to spare the root, so kMagnetReachSquared must hold the
                // reach already squared.
                if ((VelliUtils::getPositionWorld(o) - world).lengthSquared() <= kMagnetReachSquared)
                {
                    if (!o->isAttracted())
                    {
                        o->setAttracted(true);
                        // Moved to the course layer on the first pull only, so that the coin can
                        // cross lanes on its way; m_isAttracted keeps this from repeating.
                        VelliUtils::layerChange(o, m_moveLayer, 0);
                    }
                    o->updateFlyToBoat(dt, world, m_boat->getLocalZOrder());
                }
            }
            else if (o->isAttracted())
            {
                // A coin already pulled keeps flying after the magnet has run out, instead of
                // hanging between lanes.
                o->updateFlyToBoat(dt, world, m_boat->getLocalZOrder());
            }
        }
    }
    // Now that the pass is over nothing uses these pointers again, and each can be released.
    for (Obstacle* o : collected)
        removeObstacle(o);
}

// Counts the coin and picks its sound. Coins taken in quick succession climb through a scale of
// sounds; the count on the label does not depend on the streak.
void P009::getOneCoin()
{
    ++m_coinCount;
    if (m_coinLabel)
        m_coinLabel->setString(std::to_string(m_coinCount));
    if (m_coinCount % kCheerEveryCoins == 0 && m_boat)
        m_boat->playPassengerRandomHappy();
    const int64_t now = VKUtils::millisecond();
    // For the first coin of the race the gap becomes 0, so it starts a streak rather than being
    // measured from time zero.
    if (m_lastCoinTime == 0)
        m_lastCoinTime = now;
    const int64_t gap = now - m_lastCoinTime;
    m_lastCoinTime = now;
    // A coin that comes too late ends the streak silently; the next one in time begins again at
    // the lowest sound.
    if (gap >= kCoinStreakMs)
    {
        m_coinStreak = 0;
        return;
    }
    // Coins closer together than kCoinSoundMs share one sound and do not advance the streak, which
    // keeps the scale from skipping steps.
    if (!VKUtils::canClick("coinSound", kCoinSoundMs))
        return;
    ++m_coinStreak;
    if (m_coinStreak > kCoinSoundSteps)
    {
        Common::sound.play(kLastCoinSound);
        return;
    }
    char key[32];
    std::snprintf(key, sizeof(key), "P009:sfx_%02d", m_coinStreak + kCoinSoundFirst);
    Common::sound.play(key);
}

void P009::playHandTip(int lane)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout || !m_boat)
        return;
    // Two hints in one frame must not leave a second loop driving the hand.
    layout->stopActionByTag(kHintActionTag);
    for (const char* name : {"arrow", "hand03"})
        if (engine::Node* node = layoutNode(name))
            node->setVisible(true);
    // A boat at y 200 gets the upward arrow for a lane at 240 or higher and the downward arrow for
    // one below that.
    const bool isUp = m_boat->getPositionWorld().y + kHandRise <= Boat::laneY(lane);
    // The tag is what lets stopHandTip, and the next hint, find and stop this animation.
    if (VKActionTimeline* timeline = layout->playAnimation(isUp ? "arrowUp" : "arrowDown", false, true, nullptr, {}))
        timeline->setTag(kHintActionTag);
}

void P009::stopHandTip()
{
    if (VKLayerJson* layout = getSceneLayout())
        layout->stopActionByTag(kHintActionTag);
    for (const char* name : {"arrow", "hand03"})
        if (engine::Node* node = layoutNode(name))
            node->setVisible(false);
}

// Returns the length of the shake in seconds, 0 without a layout; the crash case uses it to time
// the dodge.
float P009::playScreenShake()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return 0.0f;
    layout->playAnimation("crash", false, false, nullptr, {});
    return layout->getAnimationDuration("crash");
}

// Speed 0 covers both the countdown and the standstill after a crash, so no lane can be chosen in
// either. A change under way has to finish before the next one.
bool P009::onScreenTouchAble(engine::Node*, VKTouchEvent*)
{
    if (m_finished || !m_boat)
        return false;
    return m_boat->getSpeedX() != 0.0f && !m_boat->isChangingLine();
}

// Before the start only the hinted lane is accepted, and taking it resumes the race. Once started,
// the update is not rescheduled here, so tutorial obstacles have to stand before the start gate.
// Refused requests return early and are not counted.
void P009::requestLine(int lane, bool isSwipe)
{
    if (!m_boat || m_finished)
        return;
    if (m_started)
    {
        m_boat->changeWaterLine(lane);
    }
    else
    {
        if (m_hintLine == -1 || lane != m_hintLine)
            return;
        m_boat->changeWaterLine(lane);
        m_hintLine = -1;
        Common::sound.play(kEngineSound);
        // The counterpart of the unschedule in updateCollide: the same key and the same callback,
        // so the race goes on from the frame where the hint stopped it.
        schedule([this](float dt) { updateBg(dt); }, 0.0f, kUpdateKey);
        stopHandTip();
    }
    if (isSwipe)
        ++m_swipeCount;
    else
        ++m_tapCount;
}

// Turns a swipe into a move of one lane, where lane 1 is the topmost and lane 3 the lowest. A
// swipe beyond the outer lanes asks for nothing.
bool P009::onScreenWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    if (m_finished || !m_boat || !event)
        return false;
    const int current = m_boat->getCurrentLine();
    const bool isUp = event->isDragOutUp(kDragRatio, kDragAcross, kDragDistance);
    const bool isDown = !isUp && event->isDragOutDown(kDragRatio, kDragAcross, kDragDistance);
    if (!isUp && !isDown)
        return false;
    if (isUp && current > 1)
        requestLine(current - 1, true);
    else if (isDown && current < 3)
        requestLine(current + 1, true);
    // The swipe has used up this touch, even at an outer lane; cancelling it keeps one long drag
    // from being read as several lane changes.
    if (VKBase* base = asBase(node))
        base->cancelThisTouch(event->touch);
    return false;
}

// A tap names its lane directly, so unlike a swipe it may ask for a lane two away. The first click
// area containing the point wins if areas overlap.
void P009::onScreenTouchEnd(engine::Node*, VKTouchEvent* event)
{
    if (m_finished || !event || !event->isClick() || !event->touch)
        return;
    const engine::Vec2 location = event->touch->getLocation();
    for (int lane = 1; lane <= 3; ++lane)
    {
        auto* layer = dynamic_cast<VKLayer*>(layoutNode(kClickLayers[lane - 1]));
        if (layer && layer->getContentRectInWorld().containsPoint(location))
        {
            requestLine(lane, false);
            return;
        }
    }
}

// Reports how the player steered and how often the boat crashed, then lets the passengers cheer
// before the result is shown.
void P009::runFinishSequence()
{
    // Has to go first: the boat stays at speed 0, so another updateBg would start this sequence
    // again.
    unschedule(kUpdateKey);
    Common::sound.stop(kEngineSound);
    if (const char* control = controlEventValue(m_swipeCount, m_tapCount))
        VKUtils::umengEvent1("p009control", control);
    char hits[32];
    std::snprintf(hits, sizeof(hits), "hit_%d", m_crashCount);
    VKUtils::umengEvent1("p009hit", hits);
    const float cheer = m_boat->playAllPassengerHappy();
    VKLayerJson* layout = getSceneLayout();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    VelliUtils::playParticleInNode(layout, kFinishParticle, engine::Vec2(visible.width * 0.5f, visible.height * 0.5f));
    // The race time stopped at the finish gate, so braking and cheering cost no stars.
    const int stars = starsForTime(m_raceTime);
    layout->runActionDelay(cheer, [this, stars] { finishGame(stars); });
}
