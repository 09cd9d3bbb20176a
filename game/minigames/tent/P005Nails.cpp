// The pegs step of the tent game: picking up and placing pegs, the hammer's swing, strikes and hits, and the
// hints that point at free marks.
#include "game/minigames/tent/P005.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/TipArrowSprite.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRTools.h"
#include "game/core/ZrTip.h"
#include "game/minigames/tent/ZRP005DataCf.h"
#include "game/minigames/tent/ZRP005GameEffect.h"
#include "game/minigames/tent/ZRP005Logical.h"
#include "game/minigames/tent/ZRP005ObjectCfg.h"
#include "game/minigames/tent/ZRP005ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/ActionManager.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/scene/Director.h"

#include <algorithm>

using namespace ZRP005EnumClass;

namespace
{

// Added to the finger's position while a peg is held. A finger at (500, 200) puts the peg at (486,
// 278), above the fingertip where it can be seen.
const engine::Vec2 kPegGrabOffset(-14.0f, 78.0f);
const engine::Vec2 kHammerHeadPosition(240.41f, 67.9f);
const engine::Size kHammerHeadSize(40.0f, 80.0f);
const engine::Vec2 kHammerAnchor(0.1f, 0.5f);
// Horizontal gap between the mark and the point where the hammer comes to rest beside it.
constexpr float kHammerStopShort = 150.0f;
constexpr float kPileQuarter = 0.25f;
constexpr float kHintFirstDelay = 3.0f;
constexpr float kHintEndWait = 5.0f;
constexpr float kArrowInterval = 3.0f;
constexpr float kFingerWait = 3.0f;
// Marks 1 and 2 are in front. Higher marks are farther away, so their pegs and soil are drawn
// smaller.
constexpr int kFrontMarks = 2;

// Keeps the scale of the pile's shadow within 0 to 1, whatever the peg count gives.
float clampUnit(float value)
{
    return std::max(0.0f, std::min(1.0f, value));
}

engine::ActionManager* actions()
{
    return engine::Director::getInstance()->getActionManager();
}

// Gives the finger in the space in which the node's position is set. Without a touch or a parent
// it falls back to the event's own x and y, and without an event to (0, 0).
engine::Vec2 fingerInParent(engine::Node* node, const VKTouchEvent* event)
{
    if (!event || !event->touch || !node->getParent())
        return engine::Vec2(event ? event->x : 0.0f, event ? event->y : 0.0f);
    return node->getParent()->convertToNodeSpace(event->touch->getLocation());
}

} // namespace

// Builds two hammers. One slides in and sways beside the mark; the copy is shown in its place for
// the length of a strike. Keeping them apart lets the sway be paused and picked up again without
// the swing disturbing it.
void P005::createHammer()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    VKSprite* hammer = VKSprite::create(ZRP005ResCf::Hammer_Path);
    if (!hammer)
    {
        engine::Log::print(engine::LogPriority::Debug, "P005", "%s: %s", "createHammer picture not loaded",
            ZRP005ResCf::Hammer_Path);
        return;
    }
    // The pivot is a tenth in from the left edge, at the end away from the head.
    hammer->setAnchorPoint(kHammerAnchor);
    VKBase* cloned = hammer->clone(false, true);
    auto* copy = cloned ? dynamic_cast<VKSprite*>(cloned->nodeInstance()) : nullptr;
    if (!copy)
        return;
    // Counts the hits on the current peg. It sits on the copy, and onStrikeEnded sets it back to 0
    // for the next peg.
    copy->setUserObject(ZRP005ObjectCfg::hammerCrashCount::create());
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), kHammerHeadSize.width,
        kHammerHeadSize.height);
    shade->setPosition(kHammerHeadPosition);
    shade->setVisible(false);
    copy->addChild(shade);
    // The part of the hammer that counts as hitting. It is a child of the copy, so it moves with
    // the swing, and the hit tests find it by its name; without it they would have no head to
    // test.
    VKLayer* head = VKLayer::create();
    head->setContentSize(kHammerHeadSize);
    head->setPosition(kHammerHeadPosition);
    head->setName(ZRP005ResCf::Touch_HammerLayer);
    copy->addChild(head);
    copy->setVisible(false);
    hammer->setUserObject(copy);

    const engine::Vec2 visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    // Parks the hammer beyond the left edge of the visible area. A wide screen shows more at the
    // side, so the design origin is taken off as well.
    float parkedX = -visibleOrigin.x - ZRP005DataCf::Hammer_OutScene_Offset_Width;
    if (isWide())
        parkedX -= getDesignOrigin().x;
    hammer->setPosition(engine::Vec2(parkedX, kParkedHammerY));
    hammer->saveCurrentPosition();
    layout->addChild(hammer, kHammerZOrder);
    layout->addChild(copy, kSwingCopyZOrder);
    m_hammer = hammer;
    m_hammerCopy = copy;
}

// Starts the pegs step. The pegs become usable after their entry animation: the lock is lifted,
// the first hint chosen and the touches wired, in that order.
void P005::playNailInAmn()
{
    engine::Node* nailLayer = layoutNode(ZRP005ResCf::Nail_Layer);
    if (nailLayer)
        nailLayer->setVisible(true);
    Common::sound.stop("P005:vo_01");
    Common::sound.play("P005:vo_02");
    Common::sound.play("Common:10");
    playLayoutAnimation(ZRP005ResCf::JsonAnm_NailIn, true, false);
    engine::WeakPtr<P005> self(this);
    runDelay(nailLayer, animationDuration(ZRP005ResCf::JsonAnm_NailIn), [self]() {
        P005* scene = self.get();
        Common::sound.play("P005:sfx_10");
        scene->m_gameData.setSwitchOffTouchNail(false);
        scene->playHintRandPosAmn();
        scene->initTouch();
    });
}

// Despite its name it draws nothing at random: it looks up where the given mark and the peg pile
// are. An output whose node is missing is left as the caller set it.
void P005::logicalNailPosRandValue(engine::Vec2& markPos, engine::Vec2& pilePos, int mark)
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* markNode = tentChild(ZRP005ResCf::NailPosition_Layer,
        ZRTools::stringAddInt(ZRP005ResCf::NailType_List, mark).c_str());
    if (layout && markNode)
    {
        markPos = layout->convertToWorldSpace(markNode->getPosition());
        if (isWide())
            markPos -= getDesignOrigin();
    }
    engine::Node* pile = layoutNode(ZRP005ResCf::Nail_Shadow);
    VKSprite* hand = m_hand.get();
    if (pile && pile->getParent())
    {
        const engine::Vec2 world = pile->getParent()->convertToWorldSpace(pile->getPosition());
        // The hand moves between these points, so the pile is given in the space of the hand's
        // parent. Without a hand the world position is returned.
        pilePos = hand && hand->getParent() ? hand->getParent()->convertToNodeSpace(world) : world;
    }
}

// Picks a free mark and lets the hand show the way from the pile to it. When the hint has run its
// course it calls this method again, so it repeats with a fresh draw until handEnd stops it.
void P005::playHintRandPosAmn()
{
    // A trial pool, so the hint only looks at the free marks and the scene's pool stays as it is.
    ZRFilter trial;
    trial.addData(ZRP005DataCf::NailType_Num);
    // With marks 2 and 4 used, for example, the draw is between 1 and 3.
    for (int used : m_usedMarks)
        trial.setFildData(used);
    m_hintedMark = trial.getFilerRandomData();
    // 0 stands for no free mark left. It stays in m_hintedMark, so playHintArrowNailPos shows no
    // arrow either.
    if (m_hintedMark == 0)
        return;
    VKSprite* hand = ensureHand();
    if (!hand)
        return;
    engine::Vec2 markPos;
    engine::Vec2 pilePos;
    logicalNailPosRandValue(markPos, pilePos, m_hintedMark);
    engine::WeakPtr<P005> self(this);
    ZrTip::handInstructionRandPos(getSceneLayout(), hand, pilePos, markPos, false, kHintFirstDelay, kHintEndWait,
        [self]() {
            if (P005* scene = self.get())
                scene->playHintRandPosAmn();
        });
}

// Points at the mark the hand last showed, so hand and arrow agree. It needs playHintRandPosAmn to
// have run before it.
void P005::playHintArrowNailPos()
{
    if (m_hintedMark == 0)
        return;
    TipArrowSprite* arrow = ensureArrow();
    if (!arrow)
        return;
    engine::Vec2 markPos;
    engine::Vec2 pilePos;
    logicalNailPosRandValue(markPos, pilePos, m_hintedMark);
    ZrTip::arrowBegin(getSceneLayout(), arrow, 0, markPos, true, 0.0f, kArrowInterval, {});
}

// Picks up a peg: it turns flat, jumps to the finger and becomes the current nail, while the hand
// hint gives way to the arrow.
bool P005::nailTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    if (m_gameData.getSwitchOffTouchNail())
    {
        VKSprite* hammer = m_hammer.get();
        // With the pegs locked, the touch is accepted if the hammer is showing, but no peg is
        // picked up; the move and end callbacks then return at their own lock checks.
        return hammer && hammer->isVisible();
    }
    auto* peg = dynamic_cast<VKSprite*>(node);
    if (!peg)
        return false;
    ZRP005GameEffect::nailRotateToNineTy(peg);
    Common::sound.play("Common:01");
    InteractiveAnimation::moveWithEndFunc(peg, 0, fingerInParent(peg, event) + kPegGrabOffset, nullptr);
    // The shadow shrinks by a quarter with each peg: 0.75 when the first is taken, 0 when the
    // fourth is.
    ZRP005GameEffect::tentShadowScaleToSmall(layoutNode(ZRP005ResCf::Nail_Shadow),
        clampUnit((3 - m_gameData.getSelectNailNum()) * kPileQuarter));
    m_currentNail = peg;
    ZrTip::handEnd(m_hand.get());
    playHintArrowNailPos();
    return true;
}

// Moves the peg with the finger until it touches a mark of the chosen tent. It then takes the peg
// away from the player and lets it glide to the mark, without waiting for the release.
bool P005::nailTouchWillMove(engine::Node* node, VKTouchEvent* event)
{
    if (m_gameData.getSwitchOffTouchNail())
        return false;
    auto* peg = dynamic_cast<VKSprite*>(node);
    if (!peg)
        return false;
    peg->setPosition(fingerInParent(peg, event) + kPegGrabOffset);
    engine::Vec2 target;
    int mark = 0;
    if (!ZRP005Logical::isNailCollisionPos(getSceneLayout(), peg, m_gameData.getTentType(), target, mark))
        return true;

    // Locked before the glide begins. Otherwise nailTouchEnd would send the peg home when the
    // finger lifts, or a second peg could be picked up during the hammering.
    m_gameData.setSwitchOffTouchNail(true);
    if (auto* config = dynamic_cast<ZRP005ObjectCfg::nailCfg*>(peg->getUserObject()))
        config->mark = mark;
    // A placed peg stays disabled, so it cannot be pulled out again.
    peg->setEnabled(false, true);
    peg->cancelThisTouch(event ? event->touch : nullptr);
    if (mark > kFrontMarks)
    {
        float scale = 1.0f;
        ZRP005GameEffect::nailScaleToSmall(peg, scale);
        // The peg lies turned, so its width runs along the vertical. With an anchor x of 0.5 and a
        // width of 100 the target drops by 0.5 * 100 * 0.2 = 10, making up for the smaller scale.
        target.y -= (1.0f - peg->getAnchorPoint().x) * peg->getContentSize().width * 0.2f;
    }
    engine::WeakPtr<P005> self(this);
    engine::WeakPtr<VKSprite> pegHandle(peg);
    // The peg and the scene are held weakly, and the hammering does not start if either is gone
    // when the glide ends.
    InteractiveAnimation::moveWithEndFunc(peg, 0, target, engine::CallFunc::create([self, pegHandle, mark]() {
        P005* scene = self.get();
        VKSprite* placed = pegHandle.get();
        if (scene && placed)
            scene->onNailPlaced(placed, mark);
    }));
    if (TipArrowSprite* arrow = m_arrow.get())
        ZrTip::arrowEnd(arrow);
    return true;
}

// Returns a peg that was let go away from any mark to its saved place and starts a new hint. After
// a successful placement the lock is on and this does nothing.
void P005::nailTouchEnd(engine::Node* node, VKTouchEvent* event)
{
    if (m_gameData.getSwitchOffTouchNail())
        return;
    auto* peg = dynamic_cast<VKSprite*>(node);
    if (peg && peg->isEnabled())
    {
        ZRP005GameEffect::nailRotateToZero(peg);
        InteractiveAnimation::moveWithEndFunc(peg, 0, peg->getSavedPosition(), nullptr);
        ZRP005GameEffect::tentShadowScaleToSmall(layoutNode(ZRP005ResCf::Nail_Shadow),
            clampUnit((5 - m_gameData.getSelectNailNum()) * kPileQuarter));
        playHintRandPosAmn();
    }
    if (TipArrowSprite* arrow = m_arrow.get())
        ZrTip::arrowEnd(arrow);
}

// Sets the peg into the soil and calls the hammer. The peg is moved into a clipping layer, so that
// the part driven below the soil line disappears, and the hammer then comes in from the side
// nearest its mark.
void P005::onNailPlaced(VKSprite* peg, int mark)
{
    // Counts pegs that are placed, not yet hammered in. onStrikeEnded compares this number with
    // the total to know when the step is over.
    m_gameData.setSelectNailNum(m_gameData.getSelectNailNum() + 1);
    m_currentMark = mark;
    VKLayerJson* layout = getSceneLayout();
    engine::Node* markNode = tentChild(ZRP005ResCf::NailPosition_Layer,
        ZRTools::stringAddInt(ZRP005ResCf::NailType_List, mark).c_str());
    if (!layout || !markNode)
        return;
    if (mark > kFrontMarks)
        markNode->setScale(ZRP005DataCf::FarCamera_Scale);
    engine::Node* soilBack = markNode->getChildByName(ZRP005ResCf::SoilInNail_Back);
    engine::Node* soilFront = markNode->getChildByName(ZRP005ResCf::SoilInNail_Front);
    const engine::Size pegSize = peg->getContentSize();
    if (soilBack && soilBack->getParent())
    {
        VKLayer* clip = VKLayer::create();
        // Height and width are swapped because the peg has been turned by ninety degrees: a 100 by
        // 30 picture needs a layer 30 wide and 100 high.
        clip->setContentSize(engine::Size(pegSize.height, pegSize.width));
        clip->setClipArea(engine::Rect(0.0f, 0.0f, pegSize.height, pegSize.width), false);
        clip->setClipEnabled(true);
        soilBack->getParent()->addChild(clip, soilBack->getLocalZOrder() + 2);
        // Half the layer's width to the left, so the layer is centred on the soil; a 30 wide layer
        // moves by 15.
        clip->setPosition(soilBack->getPosition() - engine::Vec2(pegSize.height * 0.5f, 0.0f));
        soilBack->setVisible(true);
        soilBack->setOpacity(0);
        soilBack->setCascadeOpacityEnabled(false);
        VelliUtils::layerChange(peg, clip, 1);
        // The peg has a new parent, so its position is set afresh in the layer's space: centred
        // across, and raised so that its end meets the bottom edge. With a width of 100 and an
        // anchor x of 0.5 that is y 50.
        peg->setPosition(engine::Vec2(pegSize.height * 0.5f, pegSize.width * (1.0f - peg->getAnchorPoint().x)));
    }
    ZRP005GameEffect::elementFadeInShowIn(soilFront, 0.0f, nullptr, nullptr);
    ZRP005GameEffect::elementFadeInShowIn(soilBack, 0.0f, nullptr, nullptr);
    Common::sound.play("P005:sfx_06");
    // The flag is true for this first push into the soil; the hammer's hits in hammerHitTest pass
    // false.
    ZRP005GameEffect::hammerBeatNaiMoveInSolid(peg, true, nullptr, nullptr);

    VKSprite* hammer = m_hammer.get();
    if (!hammer || !hammer->getParent())
        return;
    // The mark and the hammer have different parents, so the mark goes through world space before
    // the two are compared.
    const engine::Vec2 markAt = hammer->getParent()->convertToNodeSpace(VelliUtils::getPositionWorld(markNode));
    const float y = markAt.y + ZRP005DataCf::Hammer_Offset_NailHeight;
    const engine::Vec2 visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    const engine::Size visibleSize = engine::Director::getInstance()->getVisibleSize();
    // Even marks are approached from the right and odd ones from the left. For a mark at x 600 the
    // hammer stops at 750 or at 450.
    const bool isEven = mark % 2 == 0;
    engine::Vec2 start;
    engine::Vec2 end;
    if (isEven)
    {
        start = engine::Vec2(visibleSize.width + visibleOrigin.x + ZRP005DataCf::Hammer_OutScene_Offset_Width, y);
        end = engine::Vec2(markAt.x + kHammerStopShort, y);
    }
    else
    {
        float x = -visibleOrigin.x - ZRP005DataCf::Hammer_OutScene_Offset_Width;
        if (isWide())
            x -= getDesignOrigin().x;
        start = engine::Vec2(x, y);
        end = engine::Vec2(markAt.x - kHammerStopShort, y);
    }
    engine::WeakPtr<P005> self(this);
    ZRP005GameEffect::hammerMoveInScene(hammer, isEven, start, end, [self, mark]() {
        if (P005* scene = self.get())
            scene->onHammerArrived(mark);
    });
}

// The hammer is in place, so the strikes can begin. The frame update runs from here until
// onStrikeEnded has counted enough hits.
void P005::onHammerArrived(int mark)
{
    m_gameData.setSwitchOffTouchNail(true);
    if (VKLayerJson* layout = getSceneLayout())
        layout->setEnabled(true, false);
    scheduleUpdate();
    // The mark is taken from the pool and also noted in m_usedMarks, which the hints read. Both
    // must be updated together, or a hint could point at an occupied mark.
    m_markPool.setFildData(mark);
    m_usedMarks.push_back(mark);
    ZRP005GameEffect::hammerMoveLeftRightRepeateForever(m_hammer.get(), mark % 2 == 0);
    engine::Node* markNode = tentChild(ZRP005ResCf::NailPosition_Layer,
        ZRTools::stringAddInt(ZRP005ResCf::NailType_List, mark).c_str());
    if (markNode)
        playFingerAmn(markNode->getPosition());
}

// Begins one swing by swapping the swaying hammer for the copy at the same spot. The swing reports
// back twice: one callback ends the strike, the other plays the miss sound.
void P005::startStrike()
{
    VKLayerJson* layout = getSceneLayout();
    VKSprite* hammer = m_hammer.get();
    VKSprite* copy = m_hammerCopy.get();
    if (!layout || !hammer || !copy)
        return;
    // Disabled for the length of the swing, so a second tap cannot start another strike on top of
    // it. onStrikeEnded enables it again.
    layout->setEnabled(false, false);
    // Paused, not stopped, so the sway goes on from the same point after the swing.
    actions()->pauseTarget(hammer);
    hammer->setVisible(false);
    copy->setPosition(hammer->getPosition());
    copy->setVisible(true);
    ZrTip::fingerAmnTouchEnd(m_finger.get());
    m_gameData.setGamePause(false);
    m_isStriking = true;
    m_hasStrikeHit = false;
    engine::WeakPtr<P005> self(this);
    ZRP005GameEffect::hammerCloneBeatAmn(copy, m_currentMark % 2 == 0,
        [self]() {
            if (P005* scene = self.get())
                scene->onStrikeEnded();
        },
        [self]() {
            P005* scene = self.get();
            // The miss sound is skipped if a hit was recorded, and also if the head is touching
            // the peg now, which covers contact that hammerHitTest has not yet seen.
            if (!scene || scene->m_hasStrikeHit)
                return;
            VKSprite* swing = scene->m_hammerCopy.get();
            engine::Node* head = swing ? swing->getChildByName(ZRP005ResCf::Touch_HammerLayer) : nullptr;
            if (!ZRP005Logical::isHammerCollisionNail(head, scene->m_currentNail.get()))
                Common::sound.play("P005:sfx_11");
        });
}

// Checks the swinging head against the current peg; outside a strike it returns at once. A hit
// raises the count and drives the peg deeper.
void P005::hammerHitTest()
{
    if (!m_isStriking)
        return;
    VKSprite* copy = m_hammerCopy.get();
    VKSprite* peg = m_currentNail.get();
    engine::Node* head = copy ? copy->getChildByName(ZRP005ResCf::Touch_HammerLayer) : nullptr;
    if (!ZRP005Logical::isHammerCollisionNail(head, peg))
        return;
    m_gameData.setGamePause(true);
    // Tells the swing's second callback that this strike was not a miss. startStrike clears it
    // again.
    m_hasStrikeHit = true;
    if (auto* hits = dynamic_cast<ZRP005ObjectCfg::hammerCrashCount*>(copy->getUserObject()))
        ++hits->count;
    Common::sound.play("P005:sfx_07");
    ZRP005GameEffect::hammerBeatNaiMoveInSolid(peg, false, nullptr, getSceneLayout());
}

// Puts the swaying hammer back and then decides: too few hits and the player may strike again,
// enough and the peg is finished and the hammer leaves.
void P005::onStrikeEnded()
{
    VKLayerJson* layout = getSceneLayout();
    VKSprite* hammer = m_hammer.get();
    VKSprite* copy = m_hammerCopy.get();
    if (!layout || !hammer || !copy)
        return;
    m_isStriking = false;
    hammer->setVisible(true);
    copy->setVisible(false);
    layout->setEnabled(true, false);
    actions()->resumeTarget(hammer);
    auto* hits = dynamic_cast<ZRP005ObjectCfg::hammerCrashCount*>(copy->getUserObject());
    const int count = hits ? hits->count : 0;
    if (count < ZRP005DataCf::Hammer_Beat_Num)
    {
        m_gameData.setGamePause(false);
        // The finger returns after 3 s at its saved place, to prompt another strike.
        if (VKSkeletonAnimation* finger = m_finger.get())
            ZrTip::fingerAmnTouchClick(layout, finger, finger->getSavedPosition(), kFingerWait);
        return;
    }
    hammer->stopAllActions();
    // The same copy serves the next peg, which has to start from 0.
    if (hits)
        hits->count = 0;
    m_gameData.setGamePause(true);
    // The pegs can be picked up again from here, while the hammer is still on its way out.
    m_gameData.setSwitchOffTouchNail(false);
    unscheduleUpdate();
    layout->setEnabled(false, false);
    if (VKSprite* peg = m_currentNail.get())
        VelliUtils::playParticleInNode(layout, ZRP005ResCf::nailPutOk_Particle, rootPosition(peg));
    engine::WeakPtr<P005> self(this);
    ZRP005GameEffect::hammerMoveOutScene(hammer, [self]() {
        P005* scene = self.get();
        // The step changes when the hammer has left the scene, and just after the last peg; after
        // earlier ones the callback does nothing.
        if (scene && scene->m_gameData.getSelectNailNum() >= ZRP005DataCf::NailType_Num)
            scene->gameStep(GameStepHose);
    });
    // After the last peg each mark is used, so this draws 0 and shows no hint.
    playHintRandPosAmn();
}
