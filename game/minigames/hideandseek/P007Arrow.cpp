// The hint arrow above Velli's head that points at a friend still hidden, with that friend's face beside it.
#include "game/minigames/hideandseek/P007.h"

#include "game/minigames/hideandseek/ZRP007ResCf.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"

#include <cstdio>

namespace
{

const char* const kArrowJob = "updateModelArrowTip";
// Added both to the arrow's place over Velli and to the goal over the friend, so the two ends of
// the measured line are raised alike.
const engine::Vec2 kArrowOffset(0.0f, 100.0f);
// The pivot lies outside the picture, two widths left of its edge: 200 points for a width of 100,
// before scaling. Turning the arrow thus swings it round Velli on a circle instead of spinning it
// on the spot.
const engine::Vec2 kArrowAnchor(-2.0f, 0.5f);
const engine::Vec2 kHeadAnchorPosition(38.0f, 39.0f);
constexpr float kRadiansToDegrees = 57.29578f;

// Scales to 0 before showing, so the arrow does not flash at its old size before it grows.
engine::Action* growAction()
{
    return engine::Sequence::create(engine::ScaleTo::create(0.0f, 0.0f), engine::Show::create(),
        engine::EaseSineIn::create(engine::ScaleTo::create(P007::kArrowTween, P007::kArrowScale)));
}

// Hides only after the tween, which leaves the scale at the 0 that updateModelArrowTip() tests
// for.
engine::Action* shrinkAction()
{
    return engine::Sequence::create(engine::EaseSineOut::create(engine::ScaleTo::create(P007::kArrowTween, 0.0f)),
                                    engine::Hide::create());
}

} // namespace

// Waits between 10 and 15 s; a random value of 0.5 gives 12.5 s. The tag lets hideModelArrowTip()
// cancel the wait.
void P007::playModelArrowTip()
{
    const float delay = kArrowMinDelay + kArrowDelayRange * engine::Random::random01();
    engine::WeakPtr<P007> self(this);
    engine::Action* timer = runDelay(nullptr, delay, [self]() { self.get()->onArrowTimer(); });
    if (timer)
        timer->setTag(kArrowTimerTag);
}

// Picks a random friend from the hidden list and aims the arrow at it. Arrow and head are created
// the first time and afterwards only get new pictures. With nobody left to find it returns without
// starting another wait.
void P007::onArrowTimer()
{
    std::vector<HallModel*> hidden;
    for (const engine::WeakPtr<HallModel>& weak : m_hiddenList)
    {
        if (HallModel* model = weak.get())
            hidden.push_back(model);
    }
    if (hidden.empty())
        return;
    VelliUtils::randomShuffleVector(hidden);
    HallModel* target = hidden.front();
    const char* name = ZRP007ResCf::kFriendNames[target->getModelName()];
    char arrowFile[96];
    char headFile[96];
    std::snprintf(arrowFile, sizeof(arrowFile), "game/p007_hide/ui/hintarrow/hintarrow_%s.png", name);
    std::snprintf(headFile, sizeof(headFile), "game/p007_hide/ui/hintarrow/head_%s.png", name);
    VKLayerJson* layout = getSceneLayout();
    HallVelli* velli = m_velli.get();
    if (!layout || !velli)
        return;

    VKSprite* arrow = m_arrow.get();
    if (!arrow)
    {
        arrow = VKSprite::create(arrowFile);
        if (!arrow)
        {
            logLine("P007::onArrowTimer", std::string("picture not loaded: ") + arrowFile);
            return;
        }
        arrow->setAnchorPoint(kArrowAnchor);
        arrow->setFlippedX(true);
        arrow->setScale(kArrowScale);
        layout->addChild(arrow, kArrowZOrder);
        arrow->followNode(velli, kArrowOffset, false, false);
        m_arrow = arrow;
    }
    else
    {
        arrow->loadSpriteTexture(arrowFile, false, true);
    }

    VKSprite* head = m_arrowHead.get();
    if (!head)
    {
        head = VKSprite::create(headFile);
        if (!head)
        {
            // The arrow still works without its face, so a missing head picture does not end the
            // method, unlike a missing arrow picture.
            logLine("P007::onArrowTimer", std::string("picture not loaded: ") + headFile);
        }
        else
        {
            head->setScale(kArrowScale);
            layout->addChild(head, kArrowHeadZOrder);
            // The face follows a point of the arrow but keeps upright while the arrow turns.
            engine::Node* anchor = engine::Node::create();
            anchor->setPosition(kHeadAnchorPosition);
            arrow->addChild(anchor);
            head->followNode(anchor, engine::Vec2::ZERO, false, false);
            m_arrowHead = head;
        }
    }
    else
    {
        head->loadSpriteTexture(headFile, false, true);
    }

    m_arrowTarget = target;
    // Reset so that an arrow reused from an earlier hint grows from nothing like a new one.
    arrow->setScale(0.0f);
    arrow->setVisible(false);
    arrow->runAction(growAction());
    engine::WeakPtr<P007> self(this);
    schedule([self](float dt) {
        if (P007* scene = self.get())
            scene->updateModelArrowTip(dt);
    }, 0.0f, kArrowJob);
}

// Runs each frame: turns the arrow towards the friend, then shows or hides it by distance. Beyond
// 150 points it grows, nearer it shrinks, and at exactly 150 it is left as it is.
void P007::updateModelArrowTip(float)
{
    VKSprite* arrow = m_arrow.get();
    HallModel* target = m_arrowTarget.get();
    if (!arrow || !target)
        return;
    const engine::Vec2 goal = VelliUtils::getPositionWorld(target) + kArrowOffset;
    const engine::Vec2 at = VelliUtils::getPositionWorld(arrow);
    // The helper answers in radians: 1.5708 is 90 degrees and gives a rotation of 90, while 0
    // gives 180.
    arrow->setRotation(180.0f - kRadiansToDegrees * VKUtils::twoPointRadianNormal(at, goal));
    const float distance = goal.distance(at);
    const float scale = arrow->getScaleX();
    VKSprite* head = m_arrowHead.get();
    if (distance > kArrowDistance)
    {
        // Already full size or growing. Without this exit a new grow action would restart from 0
        // on every frame.
        if (scale == kArrowScale || arrow->getActionByTag(kArrowGrowTag))
            return;
        // The opposite tween is stopped first, as two running together would both set the scale.
        arrow->stopActionByTag(kArrowShrinkTag);
        engine::Action* grow = growAction();
        grow->setTag(kArrowGrowTag);
        arrow->runAction(grow);
        if (head)
            head->setVisible(true);
    }
    else if (distance < kArrowDistance && scale != 0.0f)
    {
        if (arrow->getActionByTag(kArrowShrinkTag))
            return;
        arrow->stopActionByTag(kArrowGrowTag);
        engine::Action* shrink = shrinkAction();
        shrink->setTag(kArrowShrinkTag);
        arrow->runAction(shrink);
        // The face goes at once, while the arrow takes 0.2 s to shrink.
        if (head)
            head->setVisible(false);
    }
}

void P007::hideModelArrowTip()
{
    // Always stops the job: a hidden or growing arrow would otherwise keep its found target.
    stopActionByTag(kArrowTimerTag);
    // Keeps the arrow and head nodes, which onArrowTimer() uses again for the next hint.
    unschedule(kArrowJob);
    if (VKSprite* head = m_arrowHead.get())
        head->setVisible(false);
    VKSprite* arrow = m_arrow.get();
    if (!arrow)
        return;
    arrow->stopActionByTag(kArrowGrowTag);
    // A shrink begun by updateModelArrowTip() is left to finish instead of being doubled.
    if (arrow->isVisible() && !arrow->getActionByTag(kArrowShrinkTag))
    {
        engine::Action* shrink = shrinkAction();
        shrink->setTag(kArrowShrinkTag);
        arrow->runAction(shrink);
    }
}
