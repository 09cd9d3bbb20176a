// Building the bonfire: stones dragged into a ring, sticks laid on them, and a match struck along the
// striking strip and carried to the sticks. The matches are dragged through invisible copies (proxies) in the
// layout root, which the match sprites follow while held; an unlit match rides back with its proxy.
#include "game/minigames/bonfire/P011.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZrTip.h"
#include "game/minigames/bonfire/ZRP011DataCf.h"
#include "game/minigames/bonfire/ZRP011GameEffect.h"
#include "game/minigames/bonfire/ZRP011ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"

namespace
{

// Drives three touch steps built on one pattern: stepTouchSetUp picks the hint for the current
// step, then initTouchList records rest places and installs the begin, move and end handlers.
// Stones and sticks are judged on release and report to stoneArrived or stickArrived, which
// advance the step and call gameStep after a pause. The match is judged while it moves, and
// matchLanded starts the music step. The step, the placed counts and the fire status live in
// m_gameData, and m_currentHint names the hint node in use. Set-up has to run while a step's items
// lie at rest, because those places are where failed drops return.
constexpr int kStoneDebounceMs = 500;
// Seconds between the arrival that completes a step and the gameStep call that opens the next one.
constexpr float kStepGap = 0.8f;
constexpr float kHintZOrder = 100;
// Added to an item's saved z-order while it is held, so a stone saved at 3 is drawn at 103 until
// restoreSavedZOrder.
constexpr float kLiftZ = 100;
// Limits both a match and its proxy, x from 169.5 to 1193.5 and y from 0 to 600, so the two share
// the same bounds whichever one is leading.
const engine::Rect kMatchArea(169.5f, 0.0f, 1024.0f, 600.0f);

// Depth-first search below a node, with a direct child winning over deeper ones at each level; the
// node itself is not tested. Searching inside one group matters because the stone and stick layers
// both look up a shadow by the same name. Null in gives null out.
engine::Node* childNamed(engine::Node* node, const char* name)
{
    if (!node)
        return nullptr;
    if (engine::Node* direct = node->getChildByName(name))
        return direct;
    for (engine::Node* child : node->getChildren())
    {
        if (engine::Node* found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

// Tests the node's position, which is its anchor point, and not its outline: an item that merely
// overlaps the area with an edge counts as outside. A missing node, area or parent also counts as
// outside, so a drop is then treated as a miss.
bool insideWorldRect(engine::Node* node, engine::Node* area)
{
    VKBase* base = VKBase::convertToVKBase(area);
    if (!node || !base || !node->getParent())
        return false;
    return base->getContentRectInWorld().containsPoint(node->getParent()->convertToWorldSpace(node->getPosition()));
}

// ZERO for a null or parentless node is a real point too, so callers check their goal before they
// use the result.
engine::Vec2 worldOf(engine::Node* node)
{
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : engine::Vec2::ZERO;
}

} // namespace

void P011::stepTouchSetUp()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // The hand is made once and reused by later steps. The layout owns it and m_handHint is weak,
    // so it is made again if the old one is gone.
    if (!m_handHint.get())
    {
        VKSprite* hand = VKSprite::create(ZRP011ResCf::Png_HandHint);
        if (hand)
        {
            // Starts invisible; gameHint hands it to the hand instruction when there is a gesture
            // to show.
            hand->setOpacity(0);
            hand->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            layout->addChild(hand, kHandZOrder);
            m_handHint = hand;
        }
    }
    const ZRP011EnumClass::GameStepType step = m_gameData->getGameStep();
    if (step == ZRP011EnumClass::GameStepStone)
    {
        m_placeFilter.addData(ZRP011DataCf::stoneNum);
        m_currentHint = ZRP011ResCf::Node_stoneHint;
    }
    else if (step == ZRP011EnumClass::GameStepStick)
    {
        Common::sound.play("P011:sfx_02");
        m_placeFilter.addData(ZRP011DataCf::stickNum);
        m_currentHint = ZRP011ResCf::Node_stickHint;
    }
    else if (step == ZRP011EnumClass::GameStepMatch)
    {
        m_placeFilter.addData(ZRP011DataCf::matchNum);
        m_currentHint = ZRP011ResCf::Node_matchHint;
        // The match step leaves before the shared hint code below, as its strip hint is shown by
        // nodeMatchTouchBegin once a match is picked up. m_currentHint has to be set before this
        // call, since gameHint takes the hand's destination from it.
        gameHint();
        initTouchList();
        return;
    }
    else
    {
        return;
    }
    engine::Node* hint = layoutNode(m_currentHint);
    engine::Node* group = layoutNode(step == ZRP011EnumClass::GameStepStone ? ZRP011ResCf::Node_parentStoneLayer
                                                                            : ZRP011ResCf::Node_parentStickLayer);
    // The hint moves into the layer of the items it belongs to, so its z-order of 100 is compared
    // with theirs and not with the root's children.
    if (hint && group)
        VelliUtils::layerChange(hint, group, static_cast<int>(kHintZOrder));
    ZRP011GameEffect::hintShow(hint, 0.0f, 0.0f, true);
    gameHint();
    initTouchList();
}

// Rebuilds the touch list for the current step. Items absent from the layout are skipped, and
// because the arrival checks walk this same list, the step does not wait for them.
void P011::initTouchList()
{
    m_touchList.clear();
    const ZRP011EnumClass::GameStepType step = m_gameData->getGameStep();
    if (step == ZRP011EnumClass::GameStepStone || step == ZRP011EnumClass::GameStepStick)
    {
        const bool stones = step == ZRP011EnumClass::GameStepStone;
        const int count = stones ? ZRP011DataCf::stoneNum : ZRP011DataCf::stickNum;
        for (int i = 1; i <= count; ++i)
        {
            VKSprite* item = layoutSprite((stones ? ZRP011ResCf::Node_stone : ZRP011ResCf::Node_stick)
                                          + std::to_string(i));
            if (!item)
                continue;
            // The tag ties an item to its goal: stone 3 goes to the stone point whose name ends in
            // 3, wherever inside the hit area it was dropped.
            item->setTag(i);
            m_touchList.push(item);
            // These saved values are the way home after a missed drop, and the saved z-order is
            // also the base for the lift while held.
            item->saveCurrentPosition();
            item->saveCurrentRotation();
            item->saveCurrentZOrder();
        }
        if (stones)
        {
            m_touchList.setTouchEvent(
                [this](engine::Node* n, VKTouchEvent* e) { return nodeStoneTouchBegin(n, e); },
                [this](engine::Node* n, VKTouchEvent* e) { return nodeStoneTouchWillMove(n, e); },
                [this](engine::Node* n, VKTouchEvent* e) { nodeStoneTouchEnd(n, e); });
        }
        else
        {
            m_touchList.setTouchEvent(
                [this](engine::Node* n, VKTouchEvent* e) { return nodeFireTouchBegin(n, e); },
                [this](engine::Node* n, VKTouchEvent* e) { return nodeFireTouchWillMove(n, e); },
                [this](engine::Node* n, VKTouchEvent* e) { nodeFireTouchEnd(n, e); });
        }
        return;
    }
    if (step != ZRP011EnumClass::GameStepMatch)
        return;
    VKLayerJson* layout = getSceneLayout();
    m_matchProxies.clear();
    for (int i = 1; i <= ZRP011DataCf::matchNum && layout; ++i)
    {
        VKSprite* match = layoutSprite(ZRP011ResCf::Node_match + std::to_string(i));
        if (!match)
            continue;
        match->setTag(i);
        // Without cascading, opacity 0 hides just the match's own picture; child nodes such as the
        // head and the flame keep their own opacity. The proxy gets the same setting below.
        match->setCascadeOpacityEnabled(false);
        match->setMoveAbleRect(kMatchArea);
        VKSprite* proxy = dynamic_cast<VKSprite*>(match->cloneToNode(layout, kProxyZOrder, false, true));
        if (!proxy)
            continue;
        proxy->setOpacity(0);
        proxy->setCascadeOpacityEnabled(false);
        proxy->setTag(i);
        // The link matchOfProxy reads to get from the touched proxy back to the visible match.
        proxy->setUserRef(match);
        proxy->setMoveAbleRect(kMatchArea);
        // The proxy's rest place is where it stands over its match, in the root.
        proxy->saveCurrentProperties();
        // At rest the proxy follows the match, so the touch target stays over the picture.
        // nodeMatchTouchBegin reverses the direction while the match is held.
        proxy->followNode(match, engine::Vec2::ZERO, true, true);
        m_touchList.push(proxy);
        m_matchProxies.push_back(proxy);
    }
    m_touchList.setTouchEvent([this](engine::Node* n, VKTouchEvent* e) { return nodeMatchTouchBegin(n, e); },
                              [this](engine::Node* n, VKTouchEvent* e) { return nodeMatchTouchWillMove(n, e); },
                              [this](engine::Node* n, VKTouchEvent* e) { nodeMatchTouchEnd(n, e); });
}

bool P011::nodeStoneTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    // The tutorial panels enable the whole root again; placed items must stay put.
    if (m_gameData->getGameStep() != ZRP011EnumClass::GameStepStone)
        return false;
    // One key serves the whole ring, so a second stone cannot be grabbed within 500 ms of the
    // first. The step test comes before it so that a refused touch does not use up the interval.
    if (!VKUtils::canClick("stone", kStoneDebounceMs))
        return false;
    VKSprite* stone = dynamic_cast<VKSprite*>(node);
    if (!stone || !event)
        return false;
    Common::sound.play("Common:01");
    const engine::Size size = stone->getContentSize();
    // Shifts the target left and up by half the size, which centres a stone anchored at its top
    // left corner on the touch. A 100 by 80 stone touched at (500, 300) moves to (450, 340).
    stone->runAction(engine::MoveTo::create(0.1f, engine::Vec2(event->x - size.width / 2.0f,
                                                               event->y + size.height / 2.0f)));
    stone->setScale(1.05f);
    engine::Node* shadow = childNamed(layoutNode(ZRP011ResCf::Node_parentStoneLayer), ZRP011ResCf::Node_Shadow);
    // The shadow shrinks with the stones still lying there, not counting the one just lifted. With
    // 3 of 8 placed, 4 remain and the value is 4 * 0.125 = 0.5.
    ZRP011GameEffect::ObjectScaleToValue(shadow, (7 - m_gameData->getPutStoneNum()) * 0.125f, nullptr);
    stone->setLocalZOrder(stone->getSavedZOrder() + static_cast<int>(kLiftZ));
    return true;
}

// Stones have no rule to check on the way; the hit area is tested once, on release.
bool P011::nodeStoneTouchWillMove(engine::Node*, VKTouchEvent*)
{
    return true;
}

// Inside the hit area the stone is counted and sent to its own goal; elsewhere it rides back to
// its saved place and the count stays as it was.
void P011::nodeStoneTouchEnd(engine::Node* node, VKTouchEvent*)
{
    VKSprite* stone = dynamic_cast<VKSprite*>(node);
    if (!stone)
        return;
    // Ends the 0.1 second pick-up move if the finger lifts sooner, as it would otherwise compete
    // with the move started below.
    stone->stopAllActions();
    stone->setScale(1.0f);
    engine::Node* group = layoutNode(ZRP011ResCf::Node_parentStoneLayer);
    if (insideWorldRect(stone, layoutNode(ZRP011ResCf::Node_stoneHitLayer)))
    {
        const int t = stone->getTag();
        m_placeFilter.setFildData(t);
        engine::Node* goal = layoutNode(ZRP011ResCf::Node_stonePoint + std::to_string(t));
        gameHint();
        m_gameData->setPutStoneNum(m_gameData->getPutStoneNum() + 1);
        // Marked and disabled at release, before the flight ends, so a stone in the air cannot be
        // grabbed again or counted twice.
        stone->setUserTag(kPlacedUserTag);
        stone->setEnabled(false, true);
        engine::Vec2 point = stone->getPosition();
        // Goal and stone may have different parents, so the goal goes through world space into the
        // stone's own parent space. Without a goal the stone stays at the drop point.
        if (goal && group && stone->getParent())
            point = stone->getParent()->convertToNodeSpace(worldOf(goal));
        // The callback runs after the flight, when the stone may be gone; the weak pointer then
        // makes it do nothing.
        engine::WeakPtr<VKSprite> weakStone(stone);
        ZRP011GameEffect::moveToDestinationPoint(stone, goal, point, 1, [this, weakStone]() {
            if (VKSprite* s = weakStone.get())
                stoneArrived(s);
        });
        stone->restoreSavedZOrder();
        return;
    }
    gameHint();
    // Disabled for the ride home and enabled again in the callback, so a grab cannot interrupt the
    // move and leave a wrong place or z-order.
    stone->setEnabled(false, true);
    engine::WeakPtr<VKSprite> weakStone(stone);
    engine::WeakPtr<engine::Node> weakShadow(childNamed(group, ZRP011ResCf::Node_Shadow));
    InteractiveAnimation::moveWithEndFunc(stone, 0, stone->getSavedPosition(),
                                          engine::CallFunc::create([this, weakStone, weakShadow]() {
        // Counts the returned stone again, so with 3 placed the shadow goes from 4/8 to 5/8. The
        // count is read when the ride ends, which takes in a stone placed meanwhile.
        if (engine::Node* shadow = weakShadow.get())
            shadow->runAction(engine::ScaleTo::create(0.1f, 1.0f, (8 - m_gameData->getPutStoneNum()) / 8.0f));
        if (VKSprite* s = weakStone.get())
        {
            s->setEnabled(true, true);
            s->restoreSavedZOrder();
        }
    }));
}

// Stones are marked at release, so the first landing that finds the whole list marked advances the
// step, even while another stone is still flying.
void P011::stoneArrived(VKSprite*)
{
    Common::sound.play("P011:sfx_07");
    for (VKSprite* item : m_touchList.getTouchSpriteList())
    {
        if (item->getUserTag() != kPlacedUserTag)
            return;
    }
    // Stops a second advance. If stones 7 and 8 are both in the air, stone 7 landing moves the
    // game on, and stone 8 then plays its sound and ends here instead of scheduling gameStep
    // twice.
    if (m_gameData->getGameStep() >= ZRP011EnumClass::GameStepStick)
        return;
    ZRP011GameEffect::hintHide(layoutNode(m_currentHint));
    m_gameData->setGameStep(ZRP011EnumClass::GameStepStick);
    later(kStepGap, [this]() { gameStep(); });
}

// Picks up a stick. It turns to its goal's rotation while in the hand, so it already lies the
// right way when dropped, and its position moves straight to the touch with no size offset.
bool P011::nodeFireTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    if (m_gameData->getGameStep() != ZRP011EnumClass::GameStepStick)
        return false;
    if (!VKUtils::canClick("fire", kStoneDebounceMs))
        return false;
    VKSprite* stick = dynamic_cast<VKSprite*>(node);
    if (!stick || !event)
        return false;
    Common::sound.play("Common:01");
    engine::Node* shadow = childNamed(layoutNode(ZRP011ResCf::Node_parentStickLayer), ZRP011ResCf::Node_Shadow);
    // Same idea as the stone shadow, with three sticks: with 1 placed, lifting another leaves 1 on
    // the pile and gives 1/3.
    ZRP011GameEffect::ObjectScaleToValue(shadow, (2 - m_gameData->getPutStickNum()) / 3.0f, nullptr);
    stick->stopAllActions();
    if (engine::Node* goal = layoutNode(ZRP011ResCf::Node_stickPoint + std::to_string(stick->getTag())))
    {
        engine::Action* turn = engine::RotateTo::create(0.2f, goal->getRotation());
        turn->setTag(kActionStickRotate);
        stick->runAction(turn);
    }
    engine::Action* move = engine::MoveTo::create(0.2f, engine::Vec2(event->x, event->y));
    move->setTag(kActionStickMove);
    stick->runAction(move);
    stick->setLocalZOrder(stick->getSavedZOrder() + static_cast<int>(kLiftZ));
    return true;
}

bool P011::nodeFireTouchWillMove(engine::Node*, VKTouchEvent*)
{
    return true;
}

// Like the stone's release, but a placed stick also takes over the goal's rotation and saved
// scale. If the goal is missing, it keeps its present place and rotation and goes to scale 1.
void P011::nodeFireTouchEnd(engine::Node* node, VKTouchEvent*)
{
    VKSprite* stick = dynamic_cast<VKSprite*>(node);
    if (!stick)
        return;
    stick->stopAllActions();
    stick->setScale(1.0f);
    engine::Node* group = layoutNode(ZRP011ResCf::Node_parentStickLayer);
    engine::WeakPtr<VKSprite> weakStick(stick);
    if (insideWorldRect(stick, layoutNode(ZRP011ResCf::Node_stickHitLayer)))
    {
        const int t = stick->getTag();
        m_placeFilter.setFildData(t);
        engine::Node* goal = layoutNode(ZRP011ResCf::Node_stickPoint + std::to_string(t));
        gameHint();
        m_gameData->setPutStickNum(m_gameData->getPutStickNum() + 1);
        stick->setUserTag(kPlacedUserTag);
        stick->setEnabled(false, true);
        engine::Vec2 point = stick->getPosition();
        float rotation = stick->getRotation();
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        if (goal && stick->getParent())
        {
            point = stick->getParent()->convertToNodeSpace(worldOf(goal));
            rotation = goal->getRotation();
            if (VKBase* goalBase = VKBase::convertToVKBase(goal))
            {
                scaleX = goalBase->getSavedScaleX();
                scaleY = goalBase->getSavedScaleY();
            }
        }
        // The parts of the spawn run together and the longest, 0.5 seconds, decides its end, so
        // stickArrived comes about 0.55 seconds after release.
        stick->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.05f),
            engine::Spawn::create(engine::RotateTo::create(0.5f, rotation), engine::MoveTo::create(0.5f, point),
                                  engine::ScaleTo::create(0.1f, scaleX, scaleY)),
            engine::CallFunc::create([this, weakStick]() {
                if (VKSprite* s = weakStick.get())
                    stickArrived(s);
            })));
        stick->restoreSavedZOrder();
        return;
    }
    stick->setEnabled(false, true);
    engine::WeakPtr<engine::Node> weakShadow(childNamed(group, ZRP011ResCf::Node_Shadow));
    // The ride home takes about 0.25 seconds and undoes the turn made at pick-up, as the goal's
    // rotation may differ from the saved one.
    stick->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.05f),
        engine::Spawn::create(engine::MoveTo::create(0.2f, stick->getSavedPosition()),
                              engine::RotateTo::create(0.2f, stick->getSavedRotation())),
        engine::CallFunc::create([this, weakStick, weakShadow]() {
            if (engine::Node* shadow = weakShadow.get())
                shadow->runAction(engine::ScaleTo::create(0.1f, 1.0f, (3 - m_gameData->getPutStickNum()) / 3.0f));
            gameHint();
            if (VKSprite* s = weakStick.get())
            {
                s->setEnabled(true, true);
                s->restoreSavedZOrder();
            }
        })));
}

void P011::stickArrived(VKSprite* stick)
{
    // Already done on release; repeating it covers a panel that enabled the whole root during the
    // flight.
    stick->setEnabled(false, true);
    Common::sound.play("P011:sfx_08");
    for (VKSprite* item : m_touchList.getTouchSpriteList())
    {
        if (item->getUserTag() != kPlacedUserTag)
            return;
    }
    // As with the stones, a stick landing after the step has moved on must not schedule gameStep
    // again.
    if (m_gameData->getGameStep() >= ZRP011EnumClass::GameStepMatch)
        return;
    ZRP011GameEffect::hintHide(layoutNode(m_currentHint));
    m_gameData->setGameStep(ZRP011EnumClass::GameStepMatch);
    later(kStepGap, [this]() { gameStep(); });
}

VKSprite* P011::matchOfProxy(engine::Node* proxy) const
{
    VKBase* base = VKBase::convertToVKBase(proxy);
    return base ? dynamic_cast<VKSprite*>(base->getUserRef()) : nullptr;
}

// Returns the one arrow in the root, found by name and created on first use. Its position is
// worked out again on each call, before it is shown.
engine::Node* P011::matchArrow()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return nullptr;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // Root space is world space shifted by the design area's origin on a wide screen.
    const float originX = Common::isWideScreenDevice() ? getDesignOrigin().x : 0.0f;
    // With a window 1500 wide and a design origin at x 100, this gives 750 - 100 = 650 in the
    // root, which is the middle of the screen.
    const engine::Vec2 point(window.width / 2.0f - originX, kMatchArrowY);
    engine::Node* arrow = layout->getChildByName(ZRP011ResCf::Node_rootMatchArrow);
    if (arrow)
    {
        arrow->setPosition(point);
        return arrow;
    }
    VKSprite* created = VKSprite::create(ZRP011ResCf::Png_ArrowSmall);
    if (!created)
        return nullptr;
    created->setName(ZRP011ResCf::Node_rootMatchArrow);
    created->setRotation(-90.0f);
    created->setOpacity(0);
    created->setPosition(point);
    created->saveCurrentPosition();
    layout->addChild(created, kGradeZOrder);
    return created;
}

// Starts a drag, lit or unlit: a burning match that was let go can be picked up again, while a
// thrown one is refused. The hints differ by status, first towards the striking strip, then
// towards the sticks.
bool P011::nodeMatchTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    VKSprite* proxy = dynamic_cast<VKSprite*>(node);
    VKSprite* match = matchOfProxy(node);
    VKLayerJson* layout = getSceneLayout();
    if (!proxy || !match || !layout || !event || m_gameData->getGameStep() != ZRP011EnumClass::GameStepMatch
        || m_gameData->getFireStatus() == ZRP011EnumClass::FireThrown)
        return false;
    Common::sound.play("Common:01");
    if (m_gameData->getFireStatus() == ZRP011EnumClass::FireUnlit)
    {
        ZrTip::arrowSpriteBegin(layout, layout->getSubBase(ZRP011ResCf::Node_matchArrow), 1, true, 5.0f, 0.0f);
        ZrTip::handEnd(m_handHint.get());
        ZRP011GameEffect::hintShow(layoutNode(m_currentHint), 0.0f, 5.0f, true);
        // The first match picked up becomes the one in play. Its release does not enable the
        // others, and the index stored there keeps the hand hint on the same match.
        for (VKSprite* other : m_matchProxies)
        {
            if (other != proxy)
                other->setEnabled(false, false);
        }
    }
    else
    {
        ZrTip::handEnd(m_handHint.get());
        if (engine::Node* arrow = matchArrow())
            ZrTip::arrowSpriteBegin(layout, VKBase::convertToVKBase(arrow), 2, true, 5.0f, 0.0f);
    }
    InteractiveAnimation::moveWithEndFunc(proxy, 0, engine::Vec2(event->x, event->y), nullptr);
    ZRP011GameEffect::ItemScaleTo(proxy, false);
    ZRP011GameEffect::matchRotateToVertiacal(proxy, false);
    proxy->setOpacity(255);
    match->setOpacity(0);
    // The proxy stops following before the match starts to follow it; in the other order the two
    // would follow each other for a moment.
    proxy->followNode(nullptr, engine::Vec2::ZERO, false, false);
    match->followNode(proxy, engine::Vec2::ZERO, true, true);
    proxy->setLocalZOrder(kHeldProxyZOrder);
    return true;
}

// Judges the match during the drag. Unlit, its head must be in the strip while the finger travels
// far enough; burning, its head reaching the stick area throws it. False is returned just for the
// throw, which ends the drag.
bool P011::nodeMatchTouchWillMove(engine::Node* node, VKTouchEvent* event)
{
    VKSprite* proxy = dynamic_cast<VKSprite*>(node);
    VKLayerJson* layout = getSceneLayout();
    if (!proxy || !layout || !event || !event->touch)
        return true;
    engine::Node* head = childNamed(proxy, ZRP011ResCf::Node_matchFire);
    const ZRP011EnumClass::FireStatusType status = m_gameData->getFireStatus();
    if (status == ZRP011EnumClass::FireUnlit)
    {
        if (!insideWorldRect(head, layoutNode(ZRP011ResCf::Node_matchHitLayer)))
            return true;
        ZrTip::handEnd(m_handHint.get());
        ZRP011GameEffect::hintHide(layoutNode(m_currentHint));
        const engine::Vec2 location = event->touch->getLocation();
        // ZERO stands for no start yet, so the first finger location seen with the head in the
        // strip is kept as the start.
        if (m_strikeStartPoint == engine::Vec2::ZERO)
            m_strikeStartPoint = location;
        // Only sideways travel counts, in either direction. From a start at x 400 the match lights
        // above 480 or below 320, while exactly 80 is not enough.
        if (std::abs(location.x - m_strikeStartPoint.x) <= kStrikeDistance)
            return true;
        Common::sound.play("P011:sfx_03");
        Common::sound.play("P011:sfx_10");
        playLayoutAnimation(ZRP011ResCf::JsonAmn_MatchOut, true, nullptr);
        m_gameData->setFireStatus(ZRP011EnumClass::FireBurning);
        if (engine::Node* arrow = matchArrow())
            ZrTip::arrowSpriteBegin(layout, VKBase::convertToVKBase(arrow), 2, true, 5.0f, 0.0f);
        if (head)
        {
            head->setVisible(true);
            VelliUtils::playParticleInNode(head, ZRP011ResCf::Particle_MatchFire, engine::Vec2(0.0f, -20.0f));
        }
        if (VKSkeletonAnimation* flame = dynamic_cast<VKSkeletonAnimation*>(childNamed(proxy, ZRP011ResCf::Node_fireAmn)))
        {
            ZRP011GameEffect::fireShowIn(flame);
            flame->playAnimation(ZRP011ResCf::Skeleton_BonFireAniIdle, true);
        }
        // Status and index are both set before gameHint, which reads them to draw the hand from
        // this match to the sticks and switches m_currentHint to the stick hint.
        m_gameData->setSelectFireIndex(proxy->getTag());
        ZrTip::arrowSpriteEnd(layout->getSubSprite(ZRP011ResCf::Node_matchArrow));
        gameHint();
        return true;
    }
    if (status == ZRP011EnumClass::FireBurning && insideWorldRect(head, layoutNode(ZRP011ResCf::Node_stickHitLayer)))
    {
        // Set before the touch is cancelled: from here on nodeMatchTouchBegin refuses the match
        // and nodeMatchTouchEnd returns without moving it, so the throw alone controls its path.
        m_gameData->setFireStatus(ZRP011EnumClass::FireThrown);
        proxy->cancelThisTouch(event->touch);
        proxy->setEnabled(false, false);
        ZRP011GameEffect::hintHide(layoutNode(m_currentHint));
        ZrTip::handEnd(m_handHint.get());
        ZrTip::arrowSpriteEnd(dynamic_cast<VKSprite*>(layout->getChildByName(ZRP011ResCf::Node_rootMatchArrow)));
        Common::sound.play("P011:sfx_04");
        engine::Node* firePoint = layoutNode(ZRP011ResCf::Node_firePoint);
        // If there is no fire point, the match is thrown to where it already is, so matchLanded
        // can still follow and the game goes on.
        const engine::Vec2 target = firePoint && proxy->getParent()
                                        ? proxy->getParent()->convertToNodeSpace(worldOf(firePoint))
                                        : proxy->getPosition();
        engine::WeakPtr<VKSprite> weakProxy(proxy);
        ZRP011GameEffect::throwFire(proxy, target, [this, weakProxy]() {
            if (VKSprite* p = weakProxy.get())
                matchLanded(p);
        });
        return false;
    }
    return true;
}

void P011::matchLanded(VKSprite* proxy)
{
    if (VKSprite* match = matchOfProxy(proxy))
        match->setOpacity(0);
    Common::sound.play("P011:sfx_05");
    // This sound began at the strike and accompanied the burning match up to now.
    Common::sound.stop("P011:sfx_10");
    ZRP011GameEffect::fireShowOut(proxy);
    engine::Node* sticks = layoutNode(ZRP011ResCf::Node_parentStickLayer);
    // Moves the proxy from the root to the sticks' own parent, one z-order below them, so that it
    // lies behind the pile.
    if (sticks && sticks->getParent())
        VelliUtils::layerChange(proxy, sticks->getParent(), sticks->getLocalZOrder() - 1);
    if (engine::Node* firePoint = layoutNode(ZRP011ResCf::Node_firePoint))
    {
        // An empty sprite in the root serves as the holder for the fire particles, 50 units below
        // the fire point.
        if (VKSprite* spot = VKSprite::create())
        {
            spot->setPosition(rootPoint(firePoint) + engine::Vec2(0.0f, -50.0f));
            getSceneLayout()->addChild(spot);
            VelliUtils::playParticleInNode(spot, ZRP011ResCf::Particle_BoneFire, engine::Vec2::ZERO);
        }
    }
    playLayoutAnimation(ZRP011ResCf::JsonAmn_fireUp, true, nullptr);
    // The step is set before gameStep is called, as after the stones and sticks, but here without
    // the 0.8 second pause.
    m_gameData->setGameStep(ZRP011EnumClass::GameStepMusic);
    gameStep();
}

// What a release does depends on the fire status: a burning match stays where it was let go, a
// thrown one is left alone, and an unlit one returns to its rest place.
void P011::nodeMatchTouchEnd(engine::Node* node, VKTouchEvent*)
{
    VKSprite* proxy = dynamic_cast<VKSprite*>(node);
    VKSprite* match = matchOfProxy(node);
    VKLayerJson* layout = getSceneLayout();
    if (!proxy || !match || !layout)
        return;
    const ZRP011EnumClass::FireStatusType status = m_gameData->getFireStatus();
    if (status == ZRP011EnumClass::FireBurning)
    {
        ZRP011GameEffect::hintHide(layoutNode(m_currentHint));
        ZrTip::arrowSpriteEnd(dynamic_cast<VKSprite*>(layout->getChildByName(ZRP011ResCf::Node_rootMatchArrow)));
        // The match sprite still follows the proxy, so the hand starts from the place where the
        // burning match was dropped.
        gameHint();
        return;
    }
    if (status == ZRP011EnumClass::FireThrown)
        return;
    // The match rides back on the proxy, then the pair swaps roles again at the rest place.
    engine::WeakPtr<VKSprite> weakProxy(proxy);
    engine::WeakPtr<VKSprite> weakMatch(match);
    InteractiveAnimation::moveWithEndFunc(proxy, 0, proxy->getSavedPosition(),
                                          engine::CallFunc::create([weakProxy, weakMatch]() {
        VKSprite* p = weakProxy.get();
        VKSprite* m = weakMatch.get();
        if (!p || !m || !m->getParent())
            return;
        // The match lets go first, then is placed, and then the proxy follows it, which restores
        // the roles set up in initTouchList. Opacities swap last, once both stand on the same
        // spot.
        m->followNode(nullptr, engine::Vec2::ZERO, false, false);
        // Following lags a frame behind, so the match is put on the proxy's final place first.
        m->setPosition(m->getParent()->convertToNodeSpace(worldOf(p)));
        m->setRotation(p->getRotation());
        m->setScaleX(p->getScaleX());
        m->setScaleY(p->getScaleY());
        p->followNode(m, engine::Vec2::ZERO, true, true);
        p->setOpacity(0);
        m->setOpacity(255);
    }));
    ZRP011GameEffect::ItemScaleToBack(proxy, false);
    ZRP011GameEffect::matchRotatoToBack(proxy, false);
    ZRP011GameEffect::fireShowOut(childNamed(proxy, ZRP011ResCf::Node_fireAmn));
    // Stored before gameHint so that the hand points at this match again and not at a random one.
    m_gameData->setSelectFireIndex(proxy->getTag());
    gameHint();
    ZRP011GameEffect::hintHide(layoutNode(m_currentHint));
    ZrTip::arrowSpriteEnd(layout->getSubSprite(ZRP011ResCf::Node_matchArrow));
    ZrTip::arrowSpriteEnd(dynamic_cast<VKSprite*>(layout->getChildByName(ZRP011ResCf::Node_rootMatchArrow)));
}

// Shows the hand in the match step and returns at once in the others, so the calls from the stone
// and stick handlers have no visible effect.
void P011::gameHint()
{
    VKLayerJson* layout = getSceneLayout();
    if (m_gameData->getGameStep() != ZRP011EnumClass::GameStepMatch || !layout || !m_handHint.get())
        return;
    engine::Vec2 from;
    engine::Vec2 to;
    if (m_gameData->getFireStatus() == ZRP011EnumClass::FireBurning)
    {
        from = rootPoint(layoutNode(ZRP011ResCf::Node_match + std::to_string(m_gameData->getSelectFireIndex())));
        // Switching the name here makes later hintHide calls act on the stick hint instead of the
        // strip hint.
        m_currentHint = ZRP011ResCf::Node_stickHint;
        to = rootPoint(layoutNode(ZRP011ResCf::Node_stickHint));
    }
    else
    {
        int index = m_gameData->getSelectFireIndex();
        // An index outside 1 to matchNum means no match has been chosen, so one is picked at
        // random. The pick is not stored, and the next call may show another match.
        if (index < 1 || index > ZRP011DataCf::matchNum)
            index = 1 + VKUtils::randomInt(ZRP011DataCf::matchNum);
        engine::Node* match = layoutNode(ZRP011ResCf::Node_match + std::to_string(index));
        from = rootPoint(childNamed(match, ZRP011ResCf::Node_matchFire));
        to = rootPoint(layoutNode(m_currentHint));
    }
    ZrTip::handInstruction(layout, m_handHint.get(), from, to, true, 3.0f, 3.0f);
}
