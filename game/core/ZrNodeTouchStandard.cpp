/*
 * Finds the VKBase behind the engine node, since the callbacks are set there, and leaves the node
 * as it was when there is none.
 */
#include "game/core/ZrNodeTouchStandard.h"

void ZrNodeTouchStandard::setTouchEvent(engine::Node* node, const VKBase::TouchAbleCallback& touchAble,
                                        const VKBase::TouchAbleCallback& willMoveTo,
                                        const VKBase::TouchCallback& touchEnded)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base)
        return;
    base->noClickMoveEffect();
    base->setOnTouchAble(touchAble);
    base->setOnWillMoveTo(willMoveTo);
    base->setOnTouchEnded(touchEnded);
}
