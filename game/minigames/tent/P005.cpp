/*
 * Runs the tent-building scene as a machine of steps, from choosing a tent through unrolling,
 * nailing, hose, pumping and flag to the end. gameStep stores the step in m_gameData and starts
 * its animation, initTouch binds the nodes that step needs, and the shared nodeElement handlers
 * and update branch on the stored step. Delayed callbacks reach the scene through weak handles, so
 * they do nothing once it is gone. The time from the end of the intro delay to the finish decides
 * the stars.
 */
#include "game/minigames/tent/P005.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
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
#include "game/core/SoundTemplate.h"
#include "game/core/TipArrowSprite.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRTools.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "game/core/ZrTip.h"
#include "game/mainmap/ModelBase.h"
#include "game/minigames/tent/P005RopeElementMg.h"
#include "game/minigames/tent/ZRP005DataCf.h"
#include "game/minigames/tent/ZRP005GameEffect.h"
#include "game/minigames/tent/ZRP005ObjectCfg.h"
#include "game/minigames/tent/ZRP005ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

using namespace ZRP005EnumClass;

namespace
{

const char* const kLogTag = "P005";
const char* const kVampireMixes[] = {"aniHappy", "aniWalk", "aniPumpidle1", "aniPumpidle2", "aniPump"};
constexpr float kMixSeconds = 0.2f;
constexpr float kSelectSoundDelay = 0.2f;
constexpr float kCorrectWait = 1.0f;
constexpr float kRollSoundDelay = 2.35f;
constexpr float kRollHandPause = 5.0f;
constexpr float kHintStartDelay = 3.0f;
constexpr float kUnrollWait = 0.5f;
constexpr float kFingerWait = 3.0f;
// Added to the vampire's marked place, so he starts 740 units to the right of it.
const engine::Vec2 kVampireOffstage(740.0f, 0.0f);

engine::Node* createP005(void* data)
{
    return P005::createSceneNode(data);
}

// Built during static initialisation, it hands PLoader the scene factory and the preloader for
// GameNumberTent.
const PLoader g_p005Loader(GameNumberTent, createP005, P005::asyncLoadSceneResource);

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

} // namespace

// Keeps the length and order of the list: a released sprite leaves a null in its slot, so three
// handles with the second one dead give {a, null, c}. Callers must test the entries before using
// them.
std::vector<VKSprite*> P005::live(const SpriteList& list)
{
    std::vector<VKSprite*> nodes;
    nodes.reserve(list.size());
    for (const engine::WeakPtr<VKSprite>& item : list)
        nodes.push_back(item.get());
    return nodes;
}

engine::Node* P005::createSceneNode(void* data)
{
    auto* scene = new P005();
    // Set before init runs, so code reached from init can already read the data.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P005::asyncLoadSceneResource()
{
    // The null callbacks here and below mean that nothing waits for the loads; the scene does not
    // learn when they finish.
    VKLayerJsonPreload::getInstance()->asyncPreload(ZRP005ResCf::P005_TENT_JSON_PATH, nullptr);
    VKSkeletonDataCache* cache = VKSkeletonDataCache::getInstance();
    for (int n = 1; n <= ZRP005DataCf::SelectTent_num; ++n)
    {
        // GameStepRollTent builds the same numbered base name when it creates the chosen tent's
        // skeleton, so the two must stay in step.
        const std::string base = ZRTools::stringAddInt(ZRP005ResCf::SkeletonPath_Tent, n);
        cache->addSkeletonDataAsync(base + ".json", base + ".atlas", nullptr, nullptr);
    }
    for (int n = 1; n <= ZRP005DataCf::Flag_num; ++n)
    {
        const std::string base = ZRTools::stringAddInt(ZRP005ResCf::SkeletonPath_Flag, n);
        cache->addSkeletonDataAsync(base + ".json", base + ".atlas", nullptr, nullptr);
    }
}

// Both limits belong to the middle band: 89999 ms gives 3 stars, 90000 ms and 120000 ms give 2,
// and 120001 ms gives 1.
int P005::starsForMilliseconds(int64_t elapsedMs)
{
    const double seconds = static_cast<double>(elapsedMs) * 0.001;
    if (seconds < 90.0)
        return 3;
    if (seconds > 120.0)
        return 1;
    return 2;
}

// Some steps share a name: the state before the first step counts as tent selection, and hose and
// pump are both step4. The end step falls to the default and yields null, which makes onBackClick
// send no event.
const char* P005::backStepName(int step)
{
    switch (step)
    {
    case GameStepNone:
    case GameStepSelectTent:
        return "step1";
    case GameStepRollTent:
        return "step2";
    case GameStepNail:
        return "step3";
    case GameStepHose:
    case GameStepPump:
        return "step4";
    case GameStepFlag:
        return "step5";
    default:
        return nullptr;
    }
}

P005::~P005()
{
    // The nodes are held by weak handles, so those already gone are skipped; the others lose the
    // user objects this scene gave them.
    for (const engine::WeakPtr<VKSprite>& nail : m_nails)
    {
        if (VKSprite* node = nail.get())
            node->setUserObject(nullptr);
    }
    for (const engine::WeakPtr<VKSprite>& copy : m_flagTouchCopies)
    {
        if (VKSprite* node = copy.get())
            node->setUserObject(nullptr);
    }
    if (VKSprite* hammer = m_hammer.get())
        hammer->setUserObject(nullptr);
    if (VKSprite* copy = m_hammerCopy.get())
        copy->setUserObject(nullptr);
    if (m_hose)
    {
        // The nozzle's callbacks and the pieces' body links point into the hose's world.
        if (VKSprite* nozzle = m_hose->getNozzle())
            ZrNodeTouchStandard::setTouchEvent(nozzle, {}, {}, {});
        for (const engine::WeakPtr<VKSprite>& item : m_hoseItems)
        {
            if (VKSprite* node = item.get())
                node->setUserData(nullptr);
        }
        // Comes after the nozzle callbacks and body links have been cleared, because this release
        // may destroy the world they point into.
        m_hose->release();
        m_hose = nullptr;
    }
}

engine::Node* P005::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

// Goes through world space into the layout's own space, so nodes under different parents can be
// compared and the result can be set on a direct child of the layout. A missing node or layout
// gives (0, 0), which callers cannot tell from a real position.
engine::Vec2 P005::rootPosition(engine::Node* node) const
{
    VKLayerJson* layout = getSceneLayout();
    if (!node || !layout)
        return engine::Vec2();
    return layout->convertToNodeSpace(VelliUtils::getPositionWorld(node));
}

// The holder's name is the prefix with the chosen tent type added, so the lookup is meaningful
// once onTentChosen has stored a type. A missing holder or child gives null.
engine::Node* P005::tentChild(const char* prefix, const char* name) const
{
    engine::Node* holder = layoutNode(ZRTools::stringAddInt(prefix, m_gameData.getTentType()));
    return holder ? holder->getChildByName(name) : nullptr;
}

// Null until GameStepRollTent has created the skeleton, and also if that creation failed. gameStep
// relies on the null to avoid building a second one.
VKSkeletonAnimation* P005::getTentSkeleton() const
{
    const auto found = m_skeletons.find("tent");
    return found == m_skeletons.end() ? nullptr : found->second.get();
}

// Without a layout the length is 0, so a follow-up timed with it through runDelay gets no wait.
float P005::animationDuration(const char* name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getAnimationDuration(name) : 0.0f;
}

// No completion callback is passed on, so callers time what follows with animationDuration and
// runDelay.
void P005::playLayoutAnimation(const char* name, bool stopOthers, bool loop)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    if (stopOthers)
        layout->playAnimationOnly(name, true, loop, nullptr, nullptr);
    else
        layout->playAnimation(name, false, loop, nullptr, nullptr);
}

// The wait is an action of the given node, so stopping that node's actions also cancels the
// callback; a null node makes the scene the runner. A negative delay becomes 0. The scene is
// checked just before the call, which is why callbacks passed here may use their own scene handle
// without testing it.
void P005::runDelay(engine::Node* node, float delay, const std::function<void()>& callback)
{
    engine::WeakPtr<P005> self(this);
    engine::Node* runner = node ? node : this;
    runner->runAction(engine::Sequence::create(engine::DelayTime::create(delay > 0.0f ? delay : 0.0f),
        engine::CallFunc::create([self, callback]() {
            if (self.get())
                callback();
        })));
}

bool P005::isWide() const
{
    return Common::isWideScreenDevice();
}

// Creates the hint hand on first use and returns the same one while it lives; the layout holds it
// as a child. Null means there is no layout or the sprite could not be made, so callers have to
// check.
VKSprite* P005::ensureHand()
{
    if (VKSprite* hand = m_hand.get())
        return hand;
    VKLayerJson* layout = getSceneLayout();
    VKSprite* hand = layout ? VKSprite::create(ZRP005ResCf::Hand_Path) : nullptr;
    if (!hand)
        return nullptr;
    // Starts fully transparent, so that creating the hand shows nothing until a hint fades or
    // moves it in.
    hand->setOpacity(0);
    // Anchored at its top left corner, so a position given to the hand places that corner, not its
    // middle.
    hand->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    layout->addChild(hand, kHandZOrder);
    m_hand = hand;
    return hand;
}

// Made on demand like the hand. The flip and the turn are applied once, at creation, so a later
// call returns the arrow just as it was last left.
TipArrowSprite* P005::ensureArrow()
{
    if (TipArrowSprite* arrow = m_arrow.get())
        return arrow;
    VKLayerJson* layout = getSceneLayout();
    TipArrowSprite* arrow = layout
        ? TipArrowSprite::create(ZRP005ResCf::Arrow_Path, engine::Vec2(0.0f, 0.0f), 0.0f, 1.0f)
        : nullptr;
    if (!arrow)
        return nullptr;
    layout->addChild(arrow, kArrowZOrder);
    arrow->setFlippedY(true);
    arrow->updateRotation(-90.0f);
    m_arrow = arrow;
    return arrow;
}

void P005::initSceneJson(const char* file)
{
    PBase::initSceneJson(file);
}

// The order matters: the layout has to be loaded before initUIGameStatus looks up its nodes. If
// the base fails, nothing is loaded and the failure goes back to createSceneNode.
bool P005::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(ZRP005ResCf::P005_TENT_JSON_PATH);
    initGameData();
    initUIGameStatus();
    return true;
}

void P005::initGameData()
{
    // Replacing the whole object resets step, tent type, pause and switches together.
    m_gameData = ZRP005GameData();
    m_markPool.addData(ZRP005DataCf::NailType_Num);
    m_usedMarks.clear();
}

void P005::initUIGameStatus()
{
    // Hidden until their steps need them; playRollTentAmn, for one, shows the tent layer again.
    for (const char* name : {ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::Tent_Layer, ZRP005ResCf::Nail_Layer})
    {
        if (engine::Node* node = layoutNode(name))
            node->setVisible(false);
    }
    for (int n = 1; n <= ZRP005DataCf::SelectTent_num; ++n)
    {
        engine::Node* icon = layoutNode(ZRTools::stringAddInt(ZRP005ResCf::Tent_Icon, n));
        if (engine::Node* mark = icon ? icon->getChildByName(ZRP005ResCf::Tent_corret) : nullptr)
            mark->setVisible(false);
    }
    // A second call keeps the living hammer instead of adding another.
    if (!m_hammer.get())
        createHammer();
    if (VKBase* board = asBase(layoutNode(ZRP005ResCf::ScrollLayer)))
    {
        // Starts from the saved position, not the current one, so a repeated call does not shift
        // the board twice. On a screen that is not wide, a saved (100, 50) with a design origin of
        // (20, 0) gives (80, 50).
        engine::Vec2 position = board->getSavedPosition();
        if (!isWide())
            position -= getDesignOrigin();
        board->nodeInstance()->setPosition(position);
    }
    if (VKLayerJson* layout = getSceneLayout())
    {
        if (VKSkeletonAnimation* pump = layout->getSubSkeleton(ZRP005ResCf::Node_inflatorAmn))
        {
            pump->setVisible(false);
            pump->stopAllAnimation();
        }
    }
}

void P005::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    engine::WeakPtr<P005> self(this);
    runActionDelay(kIntroDelay, [self]() {
        P005* scene = self.get();
        if (!scene)
            return;
        Common::sound.play("P005:vo_01");
        // The clock starts after the intro delay, so that wait does not count against the stars.
        scene->m_startTime = VKUtils::millisecond();
        scene->gameStep(GameStepSelectTent);
        VKLayerJson* layout = scene->getSceneLayout();
        // The step has already begun by now, so the game goes on without a layout or a new
        // vampire. The check also keeps a second vampire from being added if the scene is entered
        // again.
        if (scene->m_vampire.get() || !layout)
            return;
        ModelBase* vampire = ModelBase::create(ModelNameVampire, ModelTypeSide, ClothLoadTypeStored);
        if (!vampire)
            return;
        vampire->setScale(ZRP005DataCf::Vampire_Scale);
        vampire->playAnimation("aniWalk", true);
        // The 5 is the number of names in kVampireMixes and has to change with that array.
        vampire->setAnimationMix(kVampireMixes, 5, kMixSeconds);
        engine::Node* pump = layout->getSubNode(ZRP005ResCf::inflator);
        // One z below the pump, so the pump is drawn in front of him: a pump at 5 puts him at 4.
        // Without a pump he gets 0.
        layout->addChild(vampire, pump ? pump->getLocalZOrder() - 1 : 0);
        vampire->showShadow();
        vampire->setPosition(scene->rootPosition(layout->getSubNode(ZRP005ResCf::vampirePos)) + kVampireOffstage);
        scene->m_vampire = vampire;
    });
    // The way into the pump step: whoever sends this event ends the hose step. onExit takes the
    // listener away again.
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(ZRP005ResCf::PumpUpTentEvent,
        [self](engine::EventCustom*) {
            if (P005* scene = self.get())
                scene->gameStep(GameStepPump);
        });
}

void P005::onExit()
{
    PBase::onExit();
    // Removed by event name, because the listener object was not kept when it was added.
    engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(ZRP005ResCf::PumpUpTentEvent);
    // The sound plays through the shared Common::sound, not through a node of this scene, so
    // leaving the scene would not end it.
    Common::sound.stop("Common:walk");
}

void P005::gameStep(int step)
{
    // Stored before the step starts, because initTouch, the touch handlers and update all read it
    // to choose their branch.
    m_gameData.setGameStep(step);
    switch (step)
    {
    case GameStepSelectTent:
        playSelectTentAmn();
        break;
    case GameStepRollTent:
    {
        const int tent = m_gameData.getTentType();
        VKLayerJson* layout = getSceneLayout();
        engine::Node* place = layoutNode(ZRTools::stringAddInt(ZRP005ResCf::Tent_Name, tent));
        // Built at most once, and placed beside the node that marks the chosen tent, at its
        // position and z. It stays hidden until playTentExtend shows it, while its parent already
        // lets it run delays.
        if (layout && place && place->getParent() && !getTentSkeleton())
        {
            const std::string base = ZRTools::stringAddInt(ZRP005ResCf::SkeletonPath_Tent, tent);
            if (VKSkeletonAnimation* skeleton = VKSkeletonAnimation::createWithFile(base.c_str()))
            {
                m_skeletons["tent"] = skeleton;
                place->getParent()->addChild(skeleton, place->getLocalZOrder());
                skeleton->setPosition(place->getPosition());
                skeleton->setVisible(false);
            }
        }
        playRollTentAmn();
        break;
    }
    case GameStepNail:
        playNailInAmn();
        break;
    case GameStepHose:
        playPumpUpAmn();
        break;
    case GameStepPump:
        playPumpUpTentAmn();
        break;
    case GameStepFlag:
        ZrTip::handEnd(m_hand.get());
        playFlagAmn();
        break;
    case GameStepEnd:
        // Makes a repeated end step harmless: gameWillOver is called on the first one.
        if (!m_ended)
        {
            hideBackButton();
            m_ended = true;
            gameWillOver();
        }
        break;
    default:
        break;
    }
}

// Binds the touches of the current step, so gameStep must have stored it first. The first two
// steps call this when their opening animation has run its length, which keeps the player from
// acting during it. A step without a case here, such as the hose step, gets no binding.
void P005::initTouch()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    engine::WeakPtr<P005> self(this);
    const auto touchBegin = [self](engine::Node* node, VKTouchEvent* event) {
        P005* scene = self.get();
        return scene ? scene->nodeElementTouchBegin(node, event) : false;
    };
    const auto touchMove = [self](engine::Node* node, VKTouchEvent* event) {
        P005* scene = self.get();
        return scene ? scene->nodeElementTouchWillMove(node, event) : false;
    };
    const auto touchEnd = [self](engine::Node* node, VKTouchEvent* event) {
        if (P005* scene = self.get())
            scene->nodeElementTouchEnd(node, event);
    };
    const auto click = [self](engine::Node* node, VKTouchEvent* event) {
        if (P005* scene = self.get())
            scene->nodeElementOnClick(node, event);
    };

    switch (m_gameData.getGameStep())
    {
    case GameStepSelectTent:
        // Cleared first, since a second call would otherwise list the same sprites twice.
        m_tentIcons.clear();
        m_tentNames.clear();
        for (int n = 1; n <= ZRP005DataCf::SelectTent_num; ++n)
        {
            VKSprite* icon = layout->getSubSprite(ZRTools::stringAddInt(ZRP005ResCf::Tent_Icon, n));
            VKSprite* name = layout->getSubSprite(ZRTools::stringAddInt(ZRP005ResCf::Tent_IconName, n));
            if (icon)
            {
                icon->noClickMoveEffect();
                icon->setOnClick(click);
                // Carries the tent number. nodeElementOnClick recognises an icon by the type of
                // this object, and onTentChosen reads the number from it.
                icon->setUserObject(ZRP005ObjectCfg::selectTentConfig::create(n));
                m_tentIcons.emplace_back(icon);
            }
            if (name)
            {
                name->setTag(n);
                m_tentNames.emplace_back(name);
            }
        }
        break;
    case GameStepRollTent:
        // The first call switches off the layout and its children, the second switches the layout
        // alone back on. The roll is then enabled by itself, so it and the layout are what answers
        // in this step.
        layout->setEnabled(false, true);
        layout->setEnabled(true, false);
        if (VKSprite* roll = layout->getSubSprite(ZRP005ResCf::Tent_roll))
        {
            roll->noClickMoveEffect();
            roll->setEnabled(true, true);
            // Lets a touch on the roll go on to the layout, which holds the drag handlers. Without
            // this a drag that begins on the roll would not reach them, though a click would still
            // work.
            roll->setTouchSwallowsTouches(false);
            roll->setOnClick(click);
        }
        ZrNodeTouchStandard::setTouchEvent(layout, touchBegin, touchMove, touchEnd);
        break;
    case GameStepNail:
    {
        m_nails.clear();
        engine::Node* nailLayer = layout->getSubNode(ZRP005ResCf::Nail_Layer);
        for (int n = 1; n <= ZRP005DataCf::NailType_Num && nailLayer; ++n)
        {
            // The cast gives null for a missing child or one that is no sprite, and that number is
            // skipped. An index in m_nails therefore need not match the number in the peg's name.
            auto* peg = dynamic_cast<VKSprite*>(
                nailLayer->getChildByName(ZRTools::stringAddInt(ZRP005ResCf::NailType_List, n)));
            if (!peg)
                continue;
            ZrNodeTouchStandard::setTouchEvent(peg, touchBegin, touchMove, touchEnd);
            peg->saveCurrentPosition();
            peg->setEnabled(true, true);
            peg->setUserObject(ZRP005ObjectCfg::nailCfg::create());
            m_nails.emplace_back(peg);
        }
        layout->noClickMoveEffect();
        // Switches off the layout but not its children, so the pegs can still be dragged. The
        // click bound next has effect once the layout is enabled again and the nail switch is on,
        // as nodeElementOnClick demands.
        layout->setEnabled(false, false);
        layout->setOnClick(click);
        break;
    }
    case GameStepPump:
    {
        // Replaces the handlers left from the unrolling step before the layout is enabled again.
        ZrNodeTouchStandard::setTouchEvent(layout, {}, {}, {});
        layout->setEnabled(true, true);
        ZrNodeTouchStandard::setTouchEvent(layout, touchBegin, touchMove, touchEnd);
        // Clicks are taken from the vampire and the pump, and drags from these two and the layout.
        // Either may be null and is then skipped.
        std::vector<VKBase*> pumpers = {m_vampire.get(), layout->getSubSprite(ZRP005ResCf::inflator)};
        for (VKBase* pumper : pumpers)
        {
            if (!pumper)
                continue;
            pumper->noClickMoveEffect();
            pumper->setOnClick(click);
            ZrNodeTouchStandard::setTouchEvent(pumper->nodeInstance(), touchBegin, touchMove, touchEnd);
        }
        break;
    }
    case GameStepFlag:
    {
        // The layout's pumping handlers are emptied, so a drag on the background does nothing
        // while flags are being chosen.
        ZrNodeTouchStandard::setTouchEvent(layout, {}, {}, {});
        layout->setEnabled(true, true);
        VKScrollLayer* list = m_flagList.get();
        if (!list)
            break;
        const auto flagBegin = [self](engine::Node* node, VKTouchEvent* event) {
            P005* scene = self.get();
            return scene ? scene->scrollItemTouchBegin(node, event) : false;
        };
        const auto flagMove = [self](engine::Node* node, VKTouchEvent* event) {
            P005* scene = self.get();
            return scene ? scene->scrollItemTouchWillMove(node, event) : false;
        };
        const auto flagEnd = [self](engine::Node* node, VKTouchEvent* event) {
            if (P005* scene = self.get())
                scene->scrollItemTouchEnd(node, event);
        };
        const auto flagClick = [self](engine::Node* node, VKTouchEvent* event) {
            if (P005* scene = self.get())
                scene->scrollItemOnClick(node, event);
        };
        initFlagCopies(list, flagBegin, flagMove, flagEnd, flagClick);
        break;
    }
    default:
        break;
    }
}

void P005::update(float dt)
{
    // A pause stops the hammer test and the hose world alike.
    if (m_gameData.getGamePause())
        return;
    const int step = m_gameData.getGameStep();
    // The hit test runs while this switch is on; the same switch lets a click on the layout start
    // a strike.
    if (step == GameStepNail && m_gameData.getSwitchOffTouchNail())
    {
        hammerHitTest();
    }
    else if (step == GameStepHose && m_hose)
    {
        m_hose->update(dt);
        // The camera follows the pump's sideways travel from its saved place: saved at x 300 and
        // now at 340, it gets (40, 0). Vertical movement is left out.
        if (VKBase* pump = asBase(layoutNode(ZRP005ResCf::inflator)))
            m_hose->setCameraPos(engine::Vec2(pump->nodeInstance()->getPositionX() - pump->getSavedPosition().x, 0.0f));
    }
}

bool P005::nodeElementTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    if (m_gameData.getGameStep() == GameStepNail)
        return nailTouchBegin(node, event);
    // Accepting the touch lets the later moves and the end reach the handlers below.
    return true;
}

// Answers false outside the nail step, so the layout does not travel with the finger; the drag is
// read as a gesture instead.
bool P005::nodeElementTouchWillMove(engine::Node* node, VKTouchEvent* event)
{
    switch (m_gameData.getGameStep())
    {
    case GameStepRollTent:
    {
        engine::Node* roll = layoutNode(ZRP005ResCf::Tent_roll);
        // One drag sends many moves, and the tag keeps those after the first match from starting
        // the unrolling again.
        if (event && roll && roll->getTag() != kRolledTag && event->isDragOutUp(30.0f, 50.0f, 10.0f))
            playTentExtend(event);
        return false;
    }
    case GameStepNail:
        return nailTouchWillMove(node, event);
    case GameStepPump:
    {
        VKBase* tent = getTentSkeleton();
        // A disabled tent blocks the stroke; if there is no tent skeleton, the drag counts as
        // allowed.
        if (event && event->isDragOutDown(2.0f, 10.0f, 10.0f) && (!tent || tent->isEnabled()))
        {
            pumpUpForTent();
            disablePressTargets();
        }
        return false;
    }
    default:
        return false;
    }
}

void P005::nodeElementTouchEnd(engine::Node* node, VKTouchEvent* event)
{
    switch (m_gameData.getGameStep())
    {
    case GameStepNail:
        nailTouchEnd(node, event);
        break;
    case GameStepPump:
        // Lifting the finger after a drag pauses the pump's animation, while after a click the
        // stroke plays on.
        if (event && !event->isClick())
        {
            if (VKLayerJson* layout = getSceneLayout())
            {
                if (VKSkeletonAnimation* pump = layout->getSubSkeleton(ZRP005ResCf::Node_inflatorAmn))
                    pump->pauseAllAnimation();
            }
        }
        break;
    default:
        break;
    }
}

void P005::nodeElementOnClick(engine::Node* node, VKTouchEvent* event)
{
    switch (m_gameData.getGameStep())
    {
    case GameStepSelectTent:
        // This type test is what makes the unchecked cast in onTentChosen valid.
        if (node && dynamic_cast<ZRP005ObjectCfg::selectTentConfig*>(node->getUserObject()))
            onTentChosen(node);
        break;
    case GameStepRollTent:
        if (node && node == layoutNode(ZRP005ResCf::Tent_roll) && node->getTag() != kRolledTag)
        {
            // Switched off before the unrolling begins, so a second click is not taken while it
            // plays.
            if (VKBase* roll = asBase(node))
                roll->setEnabled(false, true);
            playTentExtend(event);
        }
        break;
    case GameStepNail:
        // The layout is clickable in other situations too, so a strike needs the layout itself as
        // the target, the nail switch on and the layout enabled.
        if (node == getSceneLayout() && m_gameData.getSwitchOffTouchNail() && getSceneLayout()->isEnabled())
            startStrike();
        break;
    case GameStepPump:
        pumpUpForTent();
        disablePressTargets();
        break;
    default:
        break;
    }
}

void P005::onNextButtonClick(engine::Node* node, VKTouchEvent* event)
{
    // A tap too soon after the last is dropped before the base class sees it.
    if (!VKUtils::canClick("nextButton", kNextButtonDebounceMs))
        return;
    PBase::onNextButtonClick(node, event);
    gameStep(GameStepEnd);
    hideNextButton();
}

void P005::onBackClick()
{
    PBase::onBackClick();
    if (const char* name = backStepName(m_gameData.getGameStep()))
        VKUtils::umengEvent1("p005back", name);
}

void P005::gotoNextGame()
{
    // The choices are stored at once, not after the delay, so they are kept even if the scene goes
    // away during it.
    GameManager::getInstance()->setTentType(m_gameData.getTentType());
    GameManager::getInstance()->setTentFlagType(m_gameData.getSelectFlagTypeId());
    engine::WeakPtr<P005> self(this);
    runActionDelay(kFinishDelay, [self]() {
        P005* scene = self.get();
        if (!scene)
            return;
        // The picture is taken while the finished scene is still there, before finishGame. The
        // clock is read at this point, so kFinishDelay is part of the time that is rated.
        scene->screenSnapShot();
        scene->finishGame(starsForMilliseconds(VKUtils::millisecond() - scene->m_startTime));
    });
}

void P005::playFingerAmn(const engine::Vec2& pos)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    VKSkeletonAnimation* finger = m_finger.get();
    // One finger is created on first use and then reused; each call gives it a new position and
    // starts its hint again.
    if (!finger)
    {
        finger = VKSkeletonAnimation::createWithFile(ZRP005ResCf::SkeletonAmn_Finger);
        if (!finger)
            return;
        layout->addChild(finger, kFingerZOrder);
        m_finger = finger;
    }
    finger->setSavedPosition(pos);
    ZrTip::fingerAmnTouchClick(layout, finger, pos, kFingerWait);
}

// --- Steps 1 and 2.

void P005::playSelectTentAmn()
{
    playLayoutAnimation(ZRP005ResCf::JsonAmn_TentSelectIn, true, false);
    engine::Node* board = layoutNode(ZRP005ResCf::TentSelect_List);
    runDelay(board, kSelectSoundDelay, []() { Common::sound.play("P005:sfx_01"); });
    engine::WeakPtr<P005> self(this);
    // Touches are bound and the idle loop starts once the opening animation has run its length.
    // The scene is used without a null test because runDelay has just made one.
    runDelay(board, animationDuration(ZRP005ResCf::JsonAmn_TentSelectIn), [self]() {
        P005* scene = self.get();
        scene->initTouch();
        scene->playLayoutAnimation(ZRP005ResCf::JsonAmn_TentSelectIdle, true, true);
    });
}

void P005::onTentChosen(engine::Node* icon)
{
    // Expects an icon that carries a selectTentConfig. Icons and names are disabled at once so
    // that no second tent can be chosen, then the mark, the closing animation and the roll step
    // follow one after another through delays.
    ZRP005GameEffect::selectTentEffect(icon);
    for (VKSprite* node : live(m_tentIcons))
    {
        if (node)
            node->setEnabled(false, true);
    }
    for (VKSprite* node : live(m_tentNames))
    {
        if (node)
            node->setEnabled(false, true);
    }
    auto* config = static_cast<ZRP005ObjectCfg::selectTentConfig*>(icon->getUserObject());
    const int tent = config->id;
    engine::WeakPtr<P005> self(this);
    engine::WeakPtr<engine::Node> iconHandle(icon);
    const auto first = [iconHandle]() {
        if (engine::Node* node = iconHandle.get())
            VelliUtils::playParticle(node, ZRP005ResCf::SelectTent_Particle, engine::Vec2());
    };
    const auto then = [self, iconHandle]() {
        P005* scene = self.get();
        if (!scene)
            return;
        Common::sound.play("P005:sfx_02");
        scene->playLayoutAnimation(ZRP005ResCf::JsonAmn_TentSelectOut, false, false);
        // If the icon is gone by now its handle gives null, and runDelay lets the scene do the
        // waiting.
        scene->runDelay(iconHandle.get(), scene->animationDuration(ZRP005ResCf::JsonAmn_TentSelectOut),
            [self]() { self.get()->gameStep(GameStepRollTent); });
    };
    // An icon without a mark takes the same path by hand: the particles at once, and the rest
    // after the same wait.
    if (engine::Node* mark = icon->getChildByName(ZRP005ResCf::Tent_corret))
    {
        ZRP005GameEffect::correctShowIn(mark, kCorrectWait, first, then);
    }
    else
    {
        first();
        runDelay(icon, kCorrectWait, then);
    }
    // Stored within this call, while the roll step that reads it is started later by a delayed
    // action.
    m_gameData.setTentType(tent);
    // Ends the idle loop from playSelectTentAmn. The closing animation is started later without
    // stopping others, so it depends on this.
    if (VKLayerJson* layout = getSceneLayout())
        layout->stopAllAnimation();
}

void P005::playRollTentAmn()
{
    const int tent = m_gameData.getTentType();
    ZRFilter bubbles;
    bubbles.addData(ZRP005DataCf::BubbleType_num);
    // Drawn once, so both bubble sprites below get the same picture.
    const int bubble = bubbles.getFilerRandomData();
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    VKSprite* roll = layout->getSubSprite(ZRP005ResCf::Tent_roll);
    if (roll)
        roll->loadSpriteTexture(ZRTools::stringAddIntAddStr(ZRP005ResCf::Roll_tentType_PngPath, tent, ".png").c_str(),
            false, true);
    const std::string bubbleFile = ZRTools::stringAddIntAddStr(ZRP005ResCf::Roll_bubbleType_PngPath, bubble, ".png");
    for (const char* name : {ZRP005ResCf::RollTentBubble1, ZRP005ResCf::RollTentBubble2})
    {
        if (VKSprite* sprite = layout->getSubSprite(name))
            sprite->loadSpriteTexture(bubbleFile.c_str(), false, true);
    }
    for (const char* name : {ZRP005ResCf::Tent_Layer, ZRP005ResCf::Tent_shadow})
    {
        if (engine::Node* node = layout->getSubNode(name))
            node->setVisible(true);
    }
    Common::sound.play("P005:sfx_03");
    playLayoutAnimation(ZRP005ResCf::JsonAmn_TentFlyIn, false, false);

    engine::WeakPtr<P005> self(this);
    // May be null if the skeleton could not be made; runDelay then uses the scene. Being hidden
    // does not keep the skeleton from running the waits.
    engine::Node* runner = getTentSkeleton();
    runDelay(runner, animationDuration(ZRP005ResCf::JsonAmn_TentFlyIn), [self]() {
        P005* scene = self.get();
        scene->initTouch();
        VKSprite* hand = scene->ensureHand();
        engine::Node* rolled = scene->layoutNode(ZRP005ResCf::Tent_roll);
        // The hint is optional: touches are already bound, so the tent can be unrolled even
        // without the hand.
        if (!hand || !rolled)
            return;
        const engine::Vec2 from = scene->rootPosition(rolled);
        ZrTip::handInstruction(scene->getSceneLayout(), hand, from,
            from + engine::Vec2(0.0f, ZRP005DataCf::Hand_offset_Y), true, kRollHandPause, kHintStartDelay);
    });
    runDelay(runner, kRollSoundDelay, []() { Common::sound.play("P005:sfx_04"); });
}

void P005::playTentExtend(VKTouchEvent* event)
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* roll = layoutNode(ZRP005ResCf::Tent_roll);
    // A drag and a click both lead here, and the tag lets the first one through and turns the
    // other away.
    if (!layout || !roll || roll->getTag() == kRolledTag)
        return;
    roll->setTag(kRolledTag);
    VKSkeletonAnimation* tent = getTentSkeleton();
    if (tent)
    {
        tent->setVisible(true);
        // Starting the animation, updating by 0 seconds and stopping it puts the tent in its
        // opening pose without movement. The update has to come between the two, since it is what
        // applies the pose.
        tent->playAnimation(ZRTools::stringAddInt(ZRP005ResCf::SkeletonAmn_aniTentup, 1), false);
        tent->update(0.0f);
        tent->stopAllAnimation();
    }
    engine::WeakPtr<P005> self(this);
    // With no tent the handle is empty, and the particle callback then does nothing.
    engine::WeakPtr<VKSkeletonAnimation> tentHandle(tent);
    const auto particle = [tentHandle]() {
        if (VKSkeletonAnimation* node = tentHandle.get())
            VelliUtils::playParticle(node, ZRP005ResCf::Extend_Tent_Particle, engine::Vec2());
    };
    const auto next = [self]() {
        if (P005* scene = self.get())
            scene->gameStep(GameStepNail);
    };
    engine::Node* shadow = layoutNode(ZRP005ResCf::Tent_shadow);
    if (tent)
    {
        ZRP005GameEffect::extentTentAmn(roll, tent, shadow, kUnrollWait, particle, next);
    }
    else
    {
        ZRP005GameEffect::extentTentAmn(roll, nullptr, shadow, kUnrollWait, particle, next);
        runDelay(nullptr, 1.7f, next);
    }
    ZrTip::handEnd(m_hand.get());
    // Closes the layout to input while the tent unfolds, and the touch that began it is ended as
    // well. A call without an event passes null.
    layout->setEnabled(false, false);
    layout->endThisTouch(event ? event->touch : nullptr);
}
