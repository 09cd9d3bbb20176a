// The flag and finish steps of the tent game: the flag board, choosing a flag by a tap or a drag onto the
// tent, and the cheering walk that ends the game.
#include "game/minigames/tent/P005.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/scroll/VKScrollItem.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRTools.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "game/mainmap/ModelBase.h"
#include "game/minigames/tent/ZRP005DataCf.h"
#include "game/minigames/tent/ZRP005GameEffect.h"
#include "game/minigames/tent/ZRP005Logical.h"
#include "game/minigames/tent/ZRP005ObjectCfg.h"
#include "game/minigames/tent/ZRP005ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"

using namespace ZRP005EnumClass;

namespace
{

// Extra seconds after the flagIn animation before onFlagBoardIn runs. If that animation is missing
// its length counts as 0, so the wait is just this 0.2 s.
constexpr float kBoardSettle = 0.2f;
constexpr float kListScrollSeconds = 0.5f;
// The blink of the hint on the tent: kBlinkInterval is passed at each start, while kBlinkRestart
// is the wait used after a flag was dropped away from the tent.
constexpr float kBlinkInterval = 5.0f;
constexpr float kBlinkRestart = 3.0f;
constexpr unsigned char kDimmedOpacity = 100;
constexpr float kWalkDelay = 0.2f;
constexpr float kWalkSeconds = 1.5f;
constexpr float kMixSeconds = 0.2f;
constexpr float kVelliScale = 0.4f;
constexpr QJAniTypeMove kWalkMove = 1;
const char* const kBoyMixes[] = {"aniHappy", "aniWalk"};
const char* const kVelliMixes[] = {"aniHappy1", "aniWalk"};

// Finds the record that initFlagCopies attached to a touch copy. A null node, or a user object of
// another type, gives null, so callers need just one check.
ZRP005ObjectCfg::flagCfg* flagRecord(engine::Node* touchCopy)
{
    return touchCopy ? dynamic_cast<ZRP005ObjectCfg::flagCfg*>(touchCopy->getUserObject()) : nullptr;
}

// Without an event or a touch this gives (0, 0), which the window and board tests below then treat
// like any other point.
engine::Vec2 touchLocation(const VKTouchEvent* event)
{
    return event && event->touch ? event->touch->getLocation() : engine::Vec2();
}

} // namespace

// Clears the mark on each item, whichever flag was chosen before. showCorrect relies on this to
// leave at most one mark visible.
void P005::hideCorrect()
{
    VKScrollLayer* list = m_flagList.get();
    if (!list)
        return;
    for (VKScrollItem* item : list->getItems())
    {
        VKBase* content = item ? item->getContentBase() : nullptr;
        engine::Node* mark = content ? content->nodeInstance()->getChildByName(ZRP005ResCf::Tent_corret) : nullptr;
        if (mark)
            mark->setVisible(false);
    }
}

// Moves the mark to the chosen flag: clear them all, then show one. Ids start at 1 while the list
// starts at 0, so id 3 shows the mark of items[2].
void P005::showCorrect()
{
    hideCorrect();
    VKScrollLayer* list = m_flagList.get();
    const int chosen = m_gameData.getSelectFlagTypeId();
    // Id 0 means that no flag is chosen yet. The old marks are already hidden by this point, so
    // returning here leaves the list without a mark.
    if (!list || chosen < 1 || chosen > static_cast<int>(list->getItems().size()))
        return;
    VKScrollItem* item = list->getItems()[static_cast<size_t>(chosen - 1)];
    VKBase* content = item ? item->getContentBase() : nullptr;
    if (engine::Node* mark = content ? content->nodeInstance()->getChildByName(ZRP005ResCf::Tent_corret) : nullptr)
        mark->setVisible(true);
}

// Starts the flag step: the board slides in, the list is prepared out of its resting place, and
// onFlagBoardIn does the rest once the animation and the settle time have passed. m_flagList is
// filled here, and the marks and the touch callbacks do nothing while it is null.
void P005::playFlagAmn()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    Common::sound.play("Common:menuin_02");
    playLayoutAnimation(ZRP005ResCf::JsonAmn_flagIn, true, false);
    m_flagList = layout->getSubScrollLayer(ZRP005ResCf::ScrollView);
    // The list starts at its far end so that onFlagBoardIn can scroll it through to the minimum
    // position in 0.5 s, which shows the player that there are more flags than fit.
    if (VKScrollLayer* list = m_flagList.get())
        list->setPosition(list->getPositionX(), list->getMaxPosition());
    hideCorrect();
    engine::WeakPtr<P005> self(this);
    runDelay(layoutNode(ZRP005ResCf::flagboard), animationDuration(ZRP005ResCf::JsonAmn_flagIn) + kBoardSettle,
        [self]() { self.get()->onFlagBoardIn(); });
}

// Second half of playFlagAmn, run when the board stands still. It fixes the positions that the
// animation left, puts an invisible flag on the tent, and only then wires the touches and starts
// the hint.
void P005::onFlagBoardIn()
{
    VKLayerJson* layout = getSceneLayout();
    Common::sound.stop("P005:vo_03");
    Common::sound.play("P005:vo_04");
    if (VKBase* board = layout->getSubBase(ZRP005ResCf::ScrollLayer))
        board->nodeInstance()->setPosition(board->getSavedPosition());
    if (engine::Node* board = layout->getSubNode(ZRP005ResCf::flagboard))
    {
        // When the screen is not wide the board is moved by minus the design origin. gameWillOver
        // adds the same amount back before the board slides out, so the two must be changed
        // together.
        if (!isWide())
            board->setPosition(board->getPosition() - getDesignOrigin());
    }
    VKSkeletonAnimation* tent = getTentSkeleton();
    engine::Node* hint = tentChild(ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::flaghint);
    if (tent && tent->getParent())
    {
        const std::string base = ZRTools::stringAddInt(ZRP005ResCf::SkeletonPath_Flag, 1);
        // Flag 1 is a placeholder at opacity 0. setFlag copies its position to the first real
        // flag; without it that flag would be placed at (0, 0).
        if (VKSkeletonAnimation* flag = VKSkeletonAnimation::createWithFile(base.c_str()))
        {
            // One z order below the tent, in the same parent, so the tent is drawn over the foot
            // of the flag. setFlag uses the same order for the replacements.
            tent->getParent()->addChild(flag, tent->getLocalZOrder() - 1);
            flag->setPosition(rootPosition(hint));
            flag->setOpacity(0);
            m_flagSkeleton = flag;
        }
    }
    // Shows both the layer numbered for the chosen tent and the one with the bare name. Either may
    // be absent from the layout.
    for (const std::string& name : {ZRTools::stringAddInt(ZRP005ResCf::Tent_flag_position_Layer,
             m_gameData.getTentType()), std::string(ZRP005ResCf::Tent_flag_position_Layer)})
    {
        if (engine::Node* node = layout->getSubNode(name))
            node->setVisible(true);
    }
    if (hint)
    {
        // Visible but fully transparent, because the blink works through the opacity and a hidden
        // node would not be drawn at all.
        hint->setVisible(true);
        hint->setOpacity(0);
    }
    initTouch();
    // The button is prepared here, but setFlag is what shows it, after a flag has landed on the
    // tent.
    initNextButton();
    ZRP005GameEffect::flagFadeOutInTip(hint, 0.0f, kBlinkInterval);
    if (VKScrollLayer* list = m_flagList.get())
        list->runAction(engine::MoveTo::create(kListScrollSeconds,
            engine::Vec2(list->getPositionX(), list->getMinPosition())));
}

void P005::initFlagCopies(VKScrollLayer* list, const VKBase::TouchAbleCallback& begin,
                          const VKBase::TouchAbleCallback& move, const VKBase::TouchCallback& end,
                          const VKBase::TouchCallback& click)
{
    VKLayerJson* layout = getSceneLayout();
    int k = 0;
    for (VKScrollItem* item : list->getItems())
    {
        // Counted before the checks, so an item that is skipped still uses up its number. If the
        // second item has no content, the third still gets id 3, which matches items[2] in
        // showCorrect.
        ++k;
        VKBase* content = item ? item->getContentBase() : nullptr;
        engine::Node* contentNode = content ? content->nodeInstance() : nullptr;
        if (!contentNode || !contentNode->getParent())
            continue;
        VKBase* cloned = content->clone(false, true);
        auto* touchCopy = cloned ? dynamic_cast<VKSprite*>(cloned->nodeInstance()) : nullptr;
        if (!touchCopy)
            continue;
        // Opacity 0 rather than hidden, so that the copy can still be touched.
        touchCopy->setOpacity(0);
        contentNode->getParent()->addChild(touchCopy, contentNode->getLocalZOrder() + 1);
        touchCopy->setPosition(contentNode->getPosition());
        // The saved position is the copy's home in the list. scrollItemTouchEnd sends it back
        // there after a failed drop, and setFlag does so after a successful one.
        touchCopy->saveCurrentPosition();
        touchCopy->setSavedScaleX(contentNode->getScaleX());
        touchCopy->setSavedScaleY(contentNode->getScaleY());

        auto* contentSprite = dynamic_cast<VKSprite*>(contentNode);
        VKSprite* dragCopy = contentSprite ? VKSprite::create(contentSprite->getSpriteFileName().c_str()) : nullptr;
        if (dragCopy)
        {
            dragCopy->setOpacity(0);
            // A child of the root and not of the list, so it can travel across to the tent above
            // the layout's lower nodes.
            layout->addChild(dragCopy, kDragCopyZOrder);
            dragCopy->followNode(touchCopy, engine::Vec2(), true, true);
        }
        // The user object ties id, drag copy and content together. The touch callbacks receive
        // just the node and get everything else from this record.
        touchCopy->setUserObject(ZRP005ObjectCfg::flagCfg::create(k, dragCopy, contentNode));
        touchCopy->noClickMoveEffect();
        touchCopy->setOnClick(click);
        ZrNodeTouchStandard::setTouchEvent(touchCopy, begin, move, end);
        // The touch is passed on, so a swipe that begins on a flag can still scroll the list
        // underneath.
        touchCopy->setTouchSwallowsTouches(false);
        m_flagTouchCopies.emplace_back(touchCopy);
    }
}

// Decides whether a flag may be picked up. The step, the list's window and the current choice are
// all checked; the flag already on the tent is refused.
bool P005::scrollItemTouchBegin(engine::Node* node, VKTouchEvent* event)
{
    VKScrollLayer* list = m_flagList.get();
    ZRP005ObjectCfg::flagCfg* record = flagRecord(node);
    if (m_gameData.getGameStep() != GameStepFlag || !list || !record || !list->getParent())
        return false;
    // The scroll rectangle is compared in the space of the list's parent. Items scrolled out of
    // the window still have touch copies, and this test keeps them from reacting.
    if (!list->getScrollRect().containsPoint(list->getParent()->convertToNodeSpace(touchLocation(event))))
        return false;
    // While nothing is chosen, a touch restarts the hint's blink at once, which points to where
    // the flag should go.
    if (m_gameData.getSelectFlagTypeId() == 0)
        ZRP005GameEffect::flagFadeOutInTip(tentChild(ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::flaghint),
            0.0f, kBlinkInterval);
    return record->id != m_gameData.getSelectFlagTypeId();
}

// Separates scrolling from dragging. Until the finger has left the list sideways the answer is
// false. The move that crosses the limit pauses the list and lifts the flag, and the paused list
// then serves as the sign that a drag is running, so later moves return true straight away.
bool P005::scrollItemTouchWillMove(engine::Node* node, VKTouchEvent* event)
{
    VKScrollLayer* list = m_flagList.get();
    ZRP005ObjectCfg::flagCfg* record = flagRecord(node);
    if (m_gameData.getGameStep() != GameStepFlag || !list || !record || !event)
        return false;
    if (list->isScrollPaused())
        return true;
    if (!event->isDragOutLeft(5.0f, 20.0f, 10.0f))
        return false;
    list->pauseScroll();
    if (VKSprite* dragCopy = record->dragCopy.get())
    {
        dragCopy->setOpacity(255);
        // Tied to the touch copy again before the drag, since moving the touch copy is what
        // carries the picture along.
        dragCopy->followNode(node, engine::Vec2(), true, true);
    }
    engine::Node* content = record->content.get();
    if (content)
        content->setOpacity(kDimmedOpacity);
    // Brings the copy under the finger at once; it would otherwise lag by the distance covered
    // before the drag was recognised.
    if (node->getParent())
        node->setPosition(node->getParent()->convertToNodeSpace(touchLocation(event)));
    ZRP005GameEffect::flagScaleTo(content);
    return false;
}

// Ends a drag in one of two ways: over the hint layer the flag is chosen and jumps to the tent,
// elsewhere it goes home.
void P005::scrollItemTouchEnd(engine::Node* node, VKTouchEvent* event)
{
    VKScrollLayer* list = m_flagList.get();
    ZRP005ObjectCfg::flagCfg* record = flagRecord(node);
    if (m_gameData.getGameStep() != GameStepFlag || !list || !record)
        return;
    // Done before the outcomes split, so that the list scrolls again after either. The paused
    // state also means "dragging" in scrollItemTouchWillMove, so it must not outlast the touch.
    list->resumeScroll();
    list->updateScrollPosition(0.0f, 0);
    engine::Node* area = tentChild(ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::hintLayer);
    if (ZRP005Logical::isFlagCollisionErea(node, area))
    {
        // The id has to be stored before showCorrect, which reads it to find the item to mark.
        m_gameData.setSelectFlagTypeId(record->id);
        ZRP005GameEffect::flagScaleToBack(record->content.get());
        jumpFlagToTent(node, true);
        showCorrect();
        return;
    }
    // A flag that is already the chosen one is not sent home, so a jump begun by scrollItemOnClick
    // is left alone.
    if (record->id == m_gameData.getSelectFlagTypeId())
        return;
    ZRP005GameEffect::flagScaleToBack(record->content.get());
    auto* touchCopy = dynamic_cast<VKSprite*>(node);
    engine::WeakPtr<engine::Node> copyHandle(node);
    if (touchCopy)
        InteractiveAnimation::moveWithEndFunc(touchCopy, 0, touchCopy->getSavedPosition(),
            engine::CallFunc::create([copyHandle]() {
                // The picture is hidden and the list item brought back to full opacity on arrival,
                // not at release, so the flag is seen travelling back. The weak handle covers a
                // copy that is gone by then; flagRecord gives null for it.
                ZRP005ObjectCfg::flagCfg* back = flagRecord(copyHandle.get());
                if (!back)
                    return;
                if (VKSprite* dragCopy = back->dragCopy.get())
                    dragCopy->setOpacity(0);
                if (engine::Node* content = back->content.get())
                    content->setOpacity(255);
            }));
    // With still no flag on the tent, the hint resumes after 3 s, leaving time for the return
    // move.
    if (m_gameData.getSelectFlagTypeId() == 0)
        ZRP005GameEffect::flagFadeOutInTip(tentChild(ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::flaghint),
            kBlinkRestart, kBlinkInterval);
}

// The tap route to the same result as a drag: store the id, swap the list picture for the drag
// copy, and let it jump.
void P005::scrollItemOnClick(engine::Node* node, VKTouchEvent* event)
{
    ZRP005ObjectCfg::flagCfg* record = flagRecord(node);
    engine::Node* board = layoutNode(ZRP005ResCf::flagboard);
    if (m_gameData.getGameStep() != GameStepFlag || !record || !board)
        return;
    // Unlike the touch begin, this tests the whole board in world space.
    if (!ZRP005Logical::worldRect(board).containsPoint(touchLocation(event)))
        return;
    // Ends the touch here, so that the tapped copy does not go on to be dragged.
    if (VKBase* base = VKBase::convertToVKBase(node))
        base->cancelThisTouch(event ? event->touch : nullptr);
    m_gameData.setSelectFlagTypeId(record->id);
    if (engine::Node* content = record->content.get())
        content->setOpacity(kDimmedOpacity);
    if (VKSprite* dragCopy = record->dragCopy.get())
        dragCopy->setOpacity(255);
    jumpFlagToTent(node, false);
    showCorrect();
    Common::sound.play("Common:01");
}

// Sends the drag copy to the tent and calls setFlag when it lands. The scene and the touch copy
// are held weakly, because either may be gone before the jump ends.
void P005::jumpFlagToTent(engine::Node* touchCopy, bool afterDrag)
{
    ZRP005ObjectCfg::flagCfg* record = flagRecord(touchCopy);
    VKSprite* dragCopy = record ? record->dragCopy.get() : nullptr;
    engine::Node* hint = tentChild(ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::flaghint);
    if (!dragCopy)
        return;
    const engine::Size size = dragCopy->getContentSize();
    // The target is the hint's position plus half the picture's unscaled size: a 60 by 40 picture
    // aims 30 to the right of the hint and 20 above it.
    const engine::Vec2 target = rootPosition(hint) + engine::Vec2(size.width * 0.5f, size.height * 0.5f);
    engine::WeakPtr<P005> self(this);
    engine::WeakPtr<engine::Node> copyHandle(touchCopy);
    ZRP005GameEffect::flayJumpPos(dragCopy, target, [self, copyHandle, afterDrag]() {
        P005* scene = self.get();
        engine::Node* copy = copyHandle.get();
        if (!scene || !copy)
            return;
        // A drag has already resumed the list in scrollItemTouchEnd. After a tap that is done
        // here, on landing.
        if (!afterDrag)
        {
            if (VKScrollLayer* list = scene->m_flagList.get())
            {
                list->resumeScroll();
                list->updateScrollPosition(0.0f, 0);
            }
        }
        scene->setFlag(copy, afterDrag);
    });
}

// Replaces the flag on the tent with the one that landed, then returns the copies and the list
// item to their resting state so that another flag can be chosen.
void P005::setFlag(engine::Node* touchCopy, bool afterDrag)
{
    ZRP005ObjectCfg::flagCfg* record = flagRecord(touchCopy);
    VKSkeletonAnimation* tent = getTentSkeleton();
    if (!record)
        return;
    VKSprite* dragCopy = record->dragCopy.get();
    engine::Vec2 position;
    if (VKSkeletonAnimation* old = m_flagSkeleton.get())
    {
        // The position is handed from the old skeleton to the new one, starting with the
        // placeholder from onFlagBoardIn, so it must be read before the old one is removed.
        position = old->getPosition();
        old->removeFromParentAndCleanup(true);
    }
    // Cleared first, so that if the new skeleton cannot be made the particle below is skipped.
    m_flagSkeleton = nullptr;
    if (tent && tent->getParent())
    {
        const std::string base = ZRTools::stringAddInt(ZRP005ResCf::SkeletonPath_Flag, record->id);
        if (VKSkeletonAnimation* flag = VKSkeletonAnimation::createWithFile(base.c_str()))
        {
            tent->getParent()->addChild(flag, tent->getLocalZOrder() - 1);
            flag->setPosition(position);
            flag->setOpacity(255);
            // Takes the scale the drag copy has at landing, so the swap from picture to skeleton
            // shows no jump in size. It is read before the copy is tied to its list item again.
            if (dragCopy)
                flag->setScale(dragCopy->getScaleX(), dragCopy->getScaleY());
            flag->playAnimation("aniIdle", true);
            m_flagSkeleton = flag;
        }
    }
    if (dragCopy)
    {
        dragCopy->setOpacity(0);
        dragCopy->followNode(touchCopy, engine::Vec2(), true, true);
    }
    // A dragged touch copy still lies where it was dropped and must go home, or the flag could not
    // be touched in the list. A tapped one has not moved.
    if (afterDrag)
    {
        if (VKBase* copy = VKBase::convertToVKBase(touchCopy))
            touchCopy->setPosition(copy->getSavedPosition());
    }
    if (engine::Node* content = record->content.get())
        content->setOpacity(255);
    if (VKSkeletonAnimation* flag = m_flagSkeleton.get())
        VelliUtils::playParticleInNode(getSceneLayout(), ZRP005ResCf::flagItem_Particle, rootPosition(flag));
    // A landing after "next" keeps the next button hidden.
    if (m_gameData.getGameStep() == GameStepFlag)
        showNextButton();
    // A flag is chosen by now, so the id is no longer 0 and the touch callbacks do not start the
    // blink again.
    ZRP005GameEffect::flagEnd(tentChild(ZRP005ResCf::Tent_flag_position_Layer, ZRP005ResCf::flaghint));
}

// Slides the flag board out and starts the cheer when that is over. If the board is missing, the
// delay runs on the scene instead, so the ending is still reached.
void P005::gameWillOver()
{
    ++m_gameWillOverCount;
    VKBase* holder = VKBase::convertToVKBase(layoutNode(ZRP005ResCf::ScrollLayer));
    engine::Node* board = layoutNode(ZRP005ResCf::flagboard);
    if (holder)
    {
        if (isWide())
        {
            holder->nodeInstance()->setPosition(holder->getSavedPosition());
        }
        else
        {
            holder->nodeInstance()->setPosition(holder->getSavedPosition() - getDesignOrigin());
            // Takes back the shift from onFlagBoardIn. With a design origin of (40, 0), a board
            // moved from x 300 to 260 returns to 300 before flagOut plays.
            if (board)
                board->setPosition(board->getPosition() + getDesignOrigin());
        }
    }
    playLayoutAnimation(ZRP005ResCf::JsonAmn_flagOut, false, false);
    engine::WeakPtr<P005> self(this);
    runDelay(board, animationDuration(ZRP005ResCf::JsonAmn_flagOut), [self]() { self.get()->startCheer(); });
}

// The boy and Velli walk in side by side for 1.5 s after a 0.2 s delay. The boy is decoration: it
// is Velli's arrival that calls gotoNextGame, so every way through this method has to lead there.
void P005::startCheer()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
    {
        // Without a layout there is nothing to walk on, so the game finishes at once.
        gotoNextGame();
        return;
    }
    const engine::Size window = getWindowSize();
    const engine::Vec2 centre = layout->convertToNodeSpace(engine::Vec2(window.width * 0.5f, window.height * 0.5f));
    VelliUtils::playParticleInNode(layout, ZRP005ResCf::Finish_Particle, centre);

    engine::WeakPtr<P005> self(this);
    if (ModelBase* boy = ModelBase::create(ModelNameBoy, ModelTypeSide, ClothLoadTypeStored))
    {
        layout->addChild(boy, kBoyZOrder);
        boy->setScale(ZRP005DataCf::Vampire_Scale);
        boy->setPosition(rootPosition(layoutNode(ZRP005ResCf::bodyStart)));
        // Blends the change from walking to cheering over 0.2 s instead of cutting.
        boy->setAnimationMix(kBoyMixes, 2, kMixSeconds);
        boy->playAnimation("aniWalk", true);
        boy->showShadow();
        m_boy = boy;
        InteractiveAnimation::move(boy, kWalkMove, rootPosition(layoutNode(ZRP005ResCf::bodyEnd)), kWalkDelay,
            kWalkSeconds, engine::Vec2(), 1.0f, nullptr, engine::CallFunc::create([self]() {
                P005* scene = self.get();
                if (!scene)
                    return;
                // One walking sound serves both figures, and the boy's arrival ends it.
                Common::sound.stop("Common:walk");
                Common::sound.play("Boy:happy");
                if (ModelBase* arrived = scene->m_boy.get())
                    arrived->playAnimation("aniHappy", true);
            }));
    }
    // Shared by the real walk and the timed fallback. It copes with a missing Velli, so the finish
    // does not depend on her being loaded.
    const auto velliArrived = [self]() {
        P005* scene = self.get();
        if (!scene)
            return;
        Common::sound.play("Velli:happy");
        Velli* velli = scene->m_velli.get();
        if (velli && velli->velliSkeleton)
            velli->velliSkeleton->playAnimation("aniHappy1", true);
        scene->gotoNextGame();
    };
    // The plain form keeps Velli's own sounds on, as the cheer wants.
    Velli* velli = Velli::create();
    VKSkeletonAnimation* skeleton = velli ? velli->velliSkeleton : nullptr;
    Common::sound.play("Common:walk");
    if (!velli || !skeleton)
    {
        // Waits 0.2 + 1.5 = 1.7 s, as long as the walk would have taken, so the boy can still
        // arrive before the finish.
        runDelay(nullptr, kWalkDelay + kWalkSeconds, velliArrived);
        return;
    }
    velli->setPosition(centre);
    velli->loadClothes();
    layout->addChild(velli, kVelliZOrder);
    m_velli = velli;
    skeleton->setAnimationMix(kVelliMixes, 2, kMixSeconds);
    skeleton->playAnimation("aniWalk", true);
    // The negative x scale mirrors the skeleton, so Velli faces the other way.
    skeleton->setScale(-kVelliScale, kVelliScale);
    // The skeleton sits inside Velli's own layout, so the walk's root points are carried into its parent.
    engine::Node* holder = skeleton->getParent();
    const auto inHolder = [layout, holder](const engine::Vec2& rootPoint) {
        return holder ? holder->convertToNodeSpace(layout->convertToWorldSpace(rootPoint)) : rootPoint;
    };
    skeleton->setPosition(inHolder(rootPosition(layoutNode(ZRP005ResCf::velliStart))));
    velli->showShadow();
    // The skeleton is moved, not the Velli node, which stays at the centre. Both ends of the walk
    // therefore go through inHolder.
    InteractiveAnimation::move(skeleton, kWalkMove, inHolder(rootPosition(layoutNode(ZRP005ResCf::velliEnd))),
        kWalkDelay, kWalkSeconds, engine::Vec2(), 1.0f, nullptr, engine::CallFunc::create(velliArrived));
}
