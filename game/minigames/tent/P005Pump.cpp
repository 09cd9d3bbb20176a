// The hose and pump steps of the tent game: the pump slides in with its hose, the nozzle goes to the valve, and
// three presses raise the tent before the curtain leads to the flags.
#include "game/minigames/tent/P005.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/TipArrowSprite.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRTools.h"
#include "game/core/ZrTip.h"
#include "game/mainmap/ModelBase.h"
#include "game/minigames/tent/P005RopeElementMg.h"
#include "game/minigames/tent/ZRP005DataCf.h"
#include "game/minigames/tent/ZRP005GameEffect.h"
#include "game/minigames/tent/ZRP005ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/Animation.h"

using namespace ZRP005EnumClass;

namespace
{

// One hose piece in layout coordinates: x and y in points, rotation in degrees. createRopeList
// reads back the sprite positions to place the physics bodies, but not the rotations.
struct HosePlace
{
    float x;
    float y;
    float rotation;
};

// The hose as it lies when the pump comes in, pump end first; the last is the nozzle.
const HosePlace kHosePlaces[P005::kHoseItems] = {
    {989.7104f, 92.7621f, -263.1036f},
    {983.3388f, 47.9996f, -260.6609f},
    {957.6699f, 30.0304f, -168.2787f},
    {913.3450f, 30.4938f, 168.9256f},
    {894.7852f, 47.3849f, -78.5836f},
    {892.7800f, 88.0558f, -104.9356f},
    {882.6204f, 129.0994f, -103.4590f},
    {873.5602f, 170.9436f, 258.8624f},
    {872.4665f, 214.0175f, -82.2338f},
    {867.3513f, 256.9594f, -111.1372f},
    {861.4536f, 300.7154f, -83.6083f},
    {864.5129f, 345.8726f, -88.9187f},
    {865.7529f, 399.3726f, -88.9187f},
};

// The pump's place once it is in. The hose bodies are built around this spot, so createRopeList
// must see the pump here and not at kPumpStart.
const engine::Vec2 kPumpRest(1040.0f, 115.0f);
const engine::Vec2 kPumpStart(1504.0f, 115.0f);
// Equals kPumpStart.x minus kPumpRest.x, 1504 - 1040 = 464, so the hose is drawn beside the pump
// while both are still to the right. Change the three values together.
const engine::Vec2 kHoseCameraStart(464.0f, 0.0f);
// Offset inside the nozzle sprite. The node placed here is the point inflatorCrash tests against
// the valve area.
const engine::Vec2 kNozzleTip(0.95f, 8.51f);
// Start and end of the hand's stroke relative to the pump: with the pump at (1040, 115) the hand
// runs from y 215 down to y 65.
const engine::Vec2 kPumpHandFrom(0.0f, 100.0f);
const engine::Vec2 kPumpHandTo(0.0f, -50.0f);
constexpr float kTipMarkerSize = 20.0f;
constexpr float kHoseShowDelay = 0.05f;
constexpr float kHintLead = 0.2f;
constexpr float kHintPause = 3.0f;
constexpr float kVampireWalkSeconds = 1.3f;
constexpr unsigned int kGlOne = 1;
constexpr unsigned int kGlOneMinusSrcAlpha = 0x0303;

} // namespace

// Builds the sprites only; the bodies follow in initRopleElmentBox2d. The pump has to be put at
// rest here first, because the hose anchor is later worked out from its position.
void P005::initRopleElment()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    VKSprite* pump = layout->getSubSprite(ZRP005ResCf::inflator);
    if (pump)
    {
        pump->setPosition(kPumpRest);
        pump->saveCurrentPosition();
    }
    // One above the pump, so the hose is drawn over it; without a pump the level is 1.
    const int z = (pump ? pump->getLocalZOrder() : 0) + 1;
    m_hoseItems.clear();
    for (int i = 0; i < kHoseItems; ++i)
    {
        VKSprite* item = nullptr;
        if (i < kHoseItems - 1)
        {
            // If the picture can't be made, an empty sprite takes its place. The list keeps its
            // length, which createRopeList compares with kHoseItems.
            item = VKSprite::create(ZRP005ResCf::pipe_Path);
            if (!item)
                item = VKSprite::create();
            // Source factor one suits textures whose colour is already multiplied by alpha; with a
            // source-alpha factor the soft edges would turn dark.
            engine::BlendFunc blend;
            blend.src = kGlOne;
            blend.dst = kGlOneMinusSrcAlpha;
            item->setBlendFunc(blend);
            if (engine::Texture2D* texture = item->getTexture())
                texture->setAntiAliasTexParameters();
            layout->addChild(item, z);
        }
        else
        {
            // The last item is the nozzle that already exists in the layout. If it is missing, the
            // list ends one short and createRopeList refuses to build the chain.
            item = layout->getSubSprite(ZRP005ResCf::inflatorMouse);
            if (!item)
                break;
            engine::LayerColor* marker = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), kTipMarkerSize,
                kTipMarkerSize);
            marker->setOpacity(0);
            marker->setPosition(kNozzleTip);
            item->addChild(marker);
            VKLayer* tip = VKLayer::create();
            // inflatorCrash looks this child up by name, so the name must stay the same in both
            // places.
            tip->setName(ZRP005ResCf::layerColor);
            tip->setPosition(kNozzleTip);
            item->addChild(tip);
            // The nozzle joins the pipe pieces under the layout before its position is set below,
            // since kHosePlaces is in layout coordinates.
            VelliUtils::layerChange(item, layout, z);
        }
        item->setPosition(kHosePlaces[i].x, kHosePlaces[i].y);
        item->setRotation(kHosePlaces[i].rotation);
        item->setTag(i + 1);
        // Items start unseen; playPumpUpAmn shows them once the slide-in animation has begun.
        item->setOpacity(0);
        m_hoseItems.emplace_back(item);
    }
}

// Builds the physics world once; later calls return at the guard. Needs m_hoseItems filled and the
// pump at rest, so initRopleElment goes first.
void P005::initRopleElmentBox2d()
{
    if (m_hose)
        return;
    m_hose = P005RopeElementMg::create();
    // create() hands back an autoreleased object, so without this retain the hose would be gone
    // after the current frame.
    m_hose->retain();
    m_hose->initWordByJson(getSceneLayout(), true, ZRP005ResCf::Box2d_Path);
    m_hose->setPreFixString("inflatorPipe");
    m_hose->setContactListner();
    m_hose->createStaticThreeEdgeShapeBody(engine::Vec2(0.0f, 0.0f), false, engine::Size(0.0f, 0.0f));
    // Comes last because it needs the world and the layout that initWordByJson was given.
    m_hose->createRopeList(live(m_hoseItems), kHoseItems);
}

// Order matters: sprites and bodies are built with the pump at rest, and only then is the pump
// moved out to its start. Touch on the hose stays off until the slide is nearly over.
void P005::playPumpUpAmn()
{
    initRopleElment();
    initRopleElmentBox2d();
    P005RopeElementMg::setEnable(false, live(m_hoseItems));
    m_hose->setCameraPos(kHoseCameraStart);
    m_hose->setSelectTentType(m_gameData.getTentType());
    if (engine::Node* pump = layoutNode(ZRP005ResCf::inflator))
        pump->setPosition(kPumpStart);
    m_gameData.setGamePause(false);
    // Removing any earlier schedule first keeps update from being registered twice.
    unscheduleUpdate();
    scheduleUpdate();

    Common::sound.play("Common:10");
    playLayoutAnimation(ZRP005ResCf::JsonAmn_PipeIn, true, false);
    engine::WeakPtr<P005> self(this);
    engine::Node* nozzle = layoutNode(ZRP005ResCf::inflatorMouse);
    // The short wait lets the animation place things before the hose appears. The second wait is
    // counted from here: for a 2 second animation, touch comes on at 0.05 + (2 - 0.2) = 1.85
    // seconds.
    runDelay(nozzle, kHoseShowDelay, [self]() {
        P005* scene = self.get();
        for (VKSprite* item : live(scene->m_hoseItems))
        {
            if (item)
                item->setOpacity(255);
        }
        scene->runDelay(scene->layoutNode(ZRP005ResCf::inflatorMouse),
            scene->animationDuration(ZRP005ResCf::JsonAmn_PipeIn) - kHintLead, [self]() {
                P005* inner = self.get();
                VKSprite* hand = inner->ensureHand();
                TipArrowSprite* arrow = inner->ensureArrow();
                P005RopeElementMg::setEnable(true, live(inner->m_hoseItems));
                if (P005RopeElementMg* hose = inner->m_hose)
                {
                    hose->setHand(hand);
                    hose->setArrow(arrow);
                }
                // The hand shows the drag to be made, from the nozzle to the touch area by the
                // valve of the tent in play.
                engine::Node* mouth = inner->layoutNode(ZRP005ResCf::inflatorMouse);
                engine::Node* valve = inner->tentChild(ZRP005ResCf::inflatorPosition, ZRP005ResCf::inflatorTouchLayer);
                if (hand && mouth && valve)
                    ZrTip::handInstruction(inner->getSceneLayout(), hand, inner->rootPosition(mouth),
                        inner->rootPosition(valve), true, kHintPause, kHintPause);
            });
    });
}

// Shown when the vampire has arrived and again after each press that isn't the last. Does nothing
// without a hand or a pump.
void P005::playPumpHandTip()
{
    VKSprite* hand = ensureHand();
    engine::Node* pump = layoutNode(ZRP005ResCf::inflator);
    if (!hand || !pump)
        return;
    const engine::Vec2 at = rootPosition(pump);
    ZrTip::handInstruction(getSceneLayout(), hand, at + kPumpHandFrom, at + kPumpHandTo, true, kHintPause,
        kHintPause);
}

void P005::playPumpUpTentAmn()
{
    Common::sound.stop("P005:vo_02");
    Common::sound.play("P005:vo_03");
    engine::WeakPtr<P005> self(this);
    // Shared ending for both paths below: it runs after the walk, or at once when there is no
    // vampire, so the pump step starts either way.
    const auto arrived = [self]() {
        P005* scene = self.get();
        if (!scene)
            return;
        Common::sound.stop("Common:walk");
        if (ModelBase* vampire = scene->m_vampire.get())
        {
            vampire->playAnimation("aniPumpidle1", true);
            vampire->addAnimation("aniPumpidle2", true, 0, 0.0f);
        }
        // Touch is set up only on arrival, so the walk is over before the hand invites a press.
        scene->initTouch();
        scene->playPumpHandTip();
    };
    ModelBase* vampire = m_vampire.get();
    if (!vampire)
    {
        arrived();
        return;
    }
    Common::sound.play("Common:walk");
    vampire->runAction(engine::Sequence::create(
        engine::MoveTo::create(kVampireWalkSeconds, rootPosition(layoutNode(ZRP005ResCf::vampirePos))),
        engine::CallFunc::create(arrived)));
}

// Turns off the tent and the layout so a press can't overlap the one being played. onPressEnded
// turns both back on, and the pump with them.
void P005::disablePressTargets()
{
    if (VKSkeletonAnimation* tent = getTentSkeleton())
        tent->setEnabled(false, true);
    if (VKLayerJson* layout = getSceneLayout())
        layout->setEnabled(false, true);
}

// Plays one press. The stored number counts presses already made, so it is 0 on the first call and
// selects animation n + 1. onPressEnded takes over when the tent animation has run its length.
void P005::pumpUpForTent()
{
    const int n = m_gameData.getPumpUpTentNum();
    ZrTip::handEnd(m_hand.get());
    VKLayerJson* layout = getSceneLayout();
    VKSkeletonAnimation* pumpSkeleton = layout ? layout->getSubSkeleton(ZRP005ResCf::Node_inflatorAmn) : nullptr;
    if (pumpSkeleton)
        pumpSkeleton->setVisible(true);
    if (engine::Node* pump = layoutNode(ZRP005ResCf::inflator))
    {
        // Opacity 0 instead of hiding keeps the pump node in place while the skeleton is seen
        // instead of it. With cascading off, its children keep their own opacity.
        pump->setCascadeOpacityEnabled(false);
        pump->setOpacity(0);
    }
    Common::sound.play("P005:sfx_09");
    ModelBase* vampire = m_vampire.get();
    if (vampire)
    {
        vampire->playAnimation("aniPump", false);
        vampire->addAnimation("aniPumpidle2", true, 0, 0.0f);
    }
    if (pumpSkeleton)
    {
        // Resumed on the first press too: a drag before it pauses the pump.
        pumpSkeleton->resumeAllAnimation(1.0f);
        pumpSkeleton->playAnimation("aniPump", false);
    }
    VKSkeletonAnimation* tent = getTentSkeleton();
    // On the first press only, the nail marks from 3 upwards go one level behind the tent, so the
    // rising tent covers them.
    if (n == 0 && tent && tent->getParent())
    {
        for (int mark = 3; mark <= ZRP005DataCf::NailType_Num; ++mark)
        {
            engine::Node* markNode = tentChild(ZRP005ResCf::NailPosition_Layer,
                ZRTools::stringAddInt(ZRP005ResCf::NailType_List, mark).c_str());
            VelliUtils::layerChange(markNode, tent->getParent(), tent->getLocalZOrder() - 1);
        }
    }
    // All presses are used up: the pump is frozen and no new onPressEnded is scheduled, so the
    // curtain can't be started a second time from here.
    if (n >= ZRP005DataCf::PumpUpTent_Num)
    {
        if (pumpSkeleton)
            pumpSkeleton->pauseAllAnimation();
        return;
    }
    // Stays 0 if the animation isn't found, so the step still moves on, without a wait.
    float duration = 0.0f;
    const std::string animation = ZRTools::stringAddInt(ZRP005ResCf::SkeletonAmn_aniTentup, n + 1);
    if (tent)
    {
        tent->playAnimation(animation, false);
        if (const engine::Animation* found = tent->getAnimation(animation))
            duration = found->getDuration();
        else
            engine::Log::print(engine::LogPriority::Debug, "P005", "%s: %s", "pumpUpForTent animation missing",
                animation.c_str());
    }
    // Stored before the wait, while the callback carries its own copy. On the third press n is 2,
    // so 3 is stored and onPressEnded receives 3.
    m_gameData.setPumpUpTentNum(n + 1);
    const int count = n + 1;
    engine::WeakPtr<P005> self(this);
    runDelay(tent, duration, [self, count]() { self.get()->onPressEnded(count); });
}

// Decides what follows a press: with three needed, counts 1 and 2 turn touch back on and show the
// hand again, and count 3 starts the fade to black.
void P005::onPressEnded(int count)
{
    VKLayerJson* layout = getSceneLayout();
    VKSkeletonAnimation* tent = getTentSkeleton();
    if (count < ZRP005DataCf::PumpUpTent_Num)
    {
        playPumpHandTip();
        if (tent)
            tent->setEnabled(true, true);
        if (layout)
            layout->setEnabled(true, true);
        if (VKBase* pump = layout ? layout->getSubBase(ZRP005ResCf::inflator) : nullptr)
            pump->setEnabled(true, true);
        return;
    }
    if (tent)
        VelliUtils::playParticle(tent, ZRP005ResCf::Extend_Tent_Particle, engine::Vec2());
    const engine::Size window = getWindowSize();
    engine::LayerColor* fade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), window.width, window.height);
    fade->setPosition(0.0f, 0.0f);
    // The black layer goes above the buttons when their layer exists, otherwise onto the scene
    // itself.
    if (VKLayer* top = getTopButtonLayer())
        top->addChild(fade, kFadeLayerZOrder);
    else
        addChild(fade, kFadeLayerZOrder);
    // Kept because onCurtainClosed fades this same layer to bring the picture back.
    m_fadeLayer = fade;
    engine::WeakPtr<P005> self(this);
    ZRP005GameEffect::sceenFadeOut(fade, [self]() {
        if (P005* scene = self.get())
            scene->onCurtainClosed();
    });
}

// Clears away the pump step while the screen is black, so the removal isn't seen, then opens the
// curtain and moves to the flags.
void P005::onCurtainClosed()
{
    if (ModelBase* vampire = m_vampire.get())
        vampire->removeFromParentAndCleanup(true);
    m_vampire = nullptr;
    if (engine::Node* pump = layoutNode(ZRP005ResCf::inflator))
        pump->removeFromParentAndCleanup(true);
    for (VKSprite* item : live(m_hoseItems))
    {
        if (!item)
            continue;
        // createRopeList stored the body here; it is null for a sprite that never got one. A
        // disabled body takes no part in the simulation or in collisions.
        if (auto* body = static_cast<b2Body*>(item->getUserData()))
            body->SetEnabled(false);
        // Hidden and not removed, as the body's user data still points to this sprite.
        item->setVisible(false);
    }
    if (VKLayerJson* layout = getSceneLayout())
    {
        if (VKSkeletonAnimation* pumpSkeleton = layout->getSubSkeleton(ZRP005ResCf::Node_inflatorAmn))
            pumpSkeleton->setVisible(false);
    }
    ZrTip::handEnd(m_hand.get());
    engine::WeakPtr<P005> self(this);
    ZRP005GameEffect::sceenFadeInShowIn(m_fadeLayer.get(), 0.2f, 0.5f, nullptr, [self]() {
        if (P005* scene = self.get())
            scene->gameStep(GameStepFlag);
    });
}
