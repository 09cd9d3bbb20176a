// The fruit seesaw's play: the boards and their arrows, the computer player, the drop schedules and the
// scores. The scene's set-up, tutorial, timer and finish are in P010.cpp.
#include "game/minigames/fruitseesaw/P010.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// Must equal the sum of the three gap counts, 7 + 2 + 16 = 25, because initFruit pairs one item
// with one gap and stops at the shorter list.
constexpr int kItemsPerSide = 25;
constexpr int kWorms = 3;
// The branches take what is left: 25 - 3 worms - 12 fruits gives 10 branches, and with 17 fruits
// it gives 5.
constexpr int kMinFruits = 12;
constexpr int kMaxFruits = 17;
// The counts times their lengths give 7 * 1.5 + 2 * 3.5 + 16 * 2.5 = 10.5 + 7 + 40 = 57.5 s. The
// shuffled last gap is at least 1.5 s, so the last item is released no later than 56.0 s after the
// first and its 2.5 s fall ends by 58.5 s, inside the 60 s of play. Changing a count or a length
// shifts this end.
constexpr int kShortGaps = 7;
constexpr int kLongGaps = 2;
constexpr int kMiddleGaps = 16;
constexpr float kShortGap = 1.5f;
constexpr float kLongGap = 3.5f;
constexpr float kMiddleGap = 2.5f;
constexpr float kTutorialGap = 2.0f;
constexpr float kTutorialWormGap = 4.0f;
constexpr float kDropStartY = 800.0f;
constexpr float kDropEndY = 160.0f;
constexpr float kFallSeconds = 2.5f;
constexpr float kSpinDegreesPerSecond = 120.0f;
constexpr float kDropSoundDelay = 0.7f;
constexpr float kTutorialPauseDelay = 2.0f;
constexpr float kDecisionMargin = 0.1f;
constexpr int kCountDownDebounceMs = 500;
constexpr float kPressScale = 0.9f;
constexpr float kPressSeconds = 0.1f;
// Points the player must be ahead by, and exceed, before the computer plays better: a lead of 10
// is not enough, 11 is.
constexpr int kLeadForBetterPlay = 10;
constexpr int kGoodAbove = 50;
constexpr int kGoodAboveWhenBehind = 30;
constexpr int kScreenshotChanceAbove = 75;
constexpr int kScoreParticleZOrder = 9999;
constexpr float kScoreJumpSeconds = 0.2f;
constexpr float kScoreJumpHeight = 100.0f;
constexpr float kIconRiseSeconds = 2.0f;
constexpr float kIconGrowSeconds = 0.5f;
constexpr float kIconGrowScale = 1.2f;
constexpr float kIconWaitSeconds = 1.25f;
constexpr float kIconFadeSeconds = 0.25f;
constexpr float kIconRise = 100.0f;
constexpr float kPulseSeconds = 0.1f;
constexpr float kPulseScale = 1.1f;
constexpr int kEatParticles = 6;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// Builds layout names such as "arrow1_2" or "hitboard2_1": side first, then direction. The 32-byte
// buffer suits short prefixes like these; snprintf would cut a longer name off and the lookup
// would then use the wrong name.
std::string arrowName(const char* prefix, int side, int direction)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s%d_%d", prefix, side, direction);
    return name;
}

// The scene's sides are 1 and 2.
bool isSide(int side)
{
    return side == 1 || side == 2;
}

} // namespace

// --- Boards and arrows.

void P010::initSeesaw()
{
    m_board1 = layoutSprite("SeesawBoard1");
    m_board2 = layoutSprite("SeesawBoard2");
    if (m_board1)
        m_board1->setTag(1);
    if (m_board2)
        m_board2->setTag(2);
    m_score1 = dynamic_cast<engine::Label*>(layoutNode("Score1"));
    m_score2 = dynamic_cast<engine::Label*>(layoutNode("Score2"));
    for (engine::Label* label : {m_score1, m_score2})
    {
        if (!label)
            continue;
        // The tag is the score itself, which getScore reads and addToLabel changes; the string
        // only displays it. The two must be set together.
        label->setTag(0);
        label->setString("0");
    }
}

// Gives the four arrows their callbacks, tags and touch areas and leaves them disabled. The
// callbacks hold the scene weakly, so a touch that comes after the scene has gone is refused or
// ignored.
void P010::initControlUI()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    layout->setTouchOneNodeOnce(false);
    const float offsetX = Common::isWideScreenDevice() ? getDesignOrigin().x : 0.0f;
    engine::WeakPtr<P010> self(this);
    for (int side = 1; side <= 2; ++side)
    {
        for (int direction = 1; direction <= 2; ++direction)
        {
            VKSprite* arrow = layoutSprite(arrowName("arrow", side, direction));
            m_arrows[side][direction] = arrow;
            if (!arrow)
                continue;
            arrow->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
                P010* scene = self.get();
                return scene && scene->onArrowTouchAble(node, event);
            });
            arrow->setOnWillMoveTo([self](engine::Node* node, VKTouchEvent* event) {
                P010* scene = self.get();
                return scene && scene->onArrowWillMoveTo(node, event);
            });
            arrow->setOnTouchEnded([self](engine::Node* node, VKTouchEvent* event) {
                if (P010* scene = self.get())
                    scene->onArrowTouchEnd(node, event);
            });
            arrow->noClickMoveEffect();
            // The touch handlers find the board again from this tag: 21 is side 2 (21 / 10),
            // direction 1 (21 % 10). Direction must stay below 10, and nothing else may reuse the
            // tag.
            arrow->setTag(side * 10 + direction);
            // Both players may press at once.
            arrow->setTouchOneNodeOnce(false);
            // The touch area comes from a separate layout node, so it can differ from the arrow's
            // picture. Without that node the arrow keeps its default area.
            if (engine::Node* hitboard = layoutNode(arrowName("hitboard", side, direction)))
            {
                engine::Rect area = hitboard->getBoundingBox();
                // On wide screens the box is moved by the design origin, since the bounding box is
                // in the node's parent space and does not include that offset.
                area.origin.x += offsetX;
                arrow->setCustomizeTouchRect(area, false);
            }
            arrow->setEnabled(false, true);
        }
    }
}

VKSprite* P010::getArrow(int side, int direction) const
{
    if (!isSide(side) || (direction != 1 && direction != 2))
        return nullptr;
    return m_arrows[side][direction];
}

VKSprite* P010::getBoard(int side) const
{
    return side == 1 ? m_board1 : side == 2 ? m_board2 : nullptr;
}

engine::Label* P010::getScoreLabel(int side) const
{
    return side == 1 ? m_score1 : side == 2 ? m_score2 : nullptr;
}

// Reads the label's tag, so a point still flying towards the label is not counted yet. A missing
// label or a bad side gives 0.
int P010::getScore(int side) const
{
    engine::Label* label = getScoreLabel(side);
    return label ? label->getTag() : 0;
}

int P010::getBoardState(int side) const
{
    return isSide(side) ? m_state[side] : 0;
}

float P010::getHoldTime(int side) const
{
    return isSide(side) ? m_holdTime[side] : 0.0f;
}

const std::deque<FruitData>& P010::getQueue(int side) const
{
    // A bad side gets the queue at index 0, so there is a deque to refer to; initFruit and
    // initLearning fill only 1 and 2.
    return m_queue[isSide(side) ? side : 0];
}

// Moves each board one step towards the goal of its state. At dt = 0.03 the step is 9 degrees, so
// a level board pressed to one side goes 9, 18, 27, 30. A brief tap still gives a full tilt: the
// released states keep turning to the limit, hold there, and only then let the board level out.
void P010::updateSeesaw(float dt)
{
    const float step = kTiltSpeed * dt;
    for (int side = 1; side <= 2; ++side)
    {
        VKSprite* board = getBoard(side);
        if (!board)
            continue;
        float rotation = board->getRotation();
        switch (m_state[side])
        {
        case BoardReleased:
            // Within one step of level the angle snaps to 0, so the board cannot swing back and
            // forth across it. From 30 with a step of 9 it goes 21, 12, 3, 0.
            if (rotation > step)
                rotation -= step;
            else if (rotation < -step)
                rotation += step;
            else
                rotation = 0.0f;
            m_holdTime[side] = 0.0f;
            break;
        case BoardArrow1Held:
        case BoardArrow1Released:
            rotation = std::max(rotation - step, -kMaxTilt);
            m_holdTime[side] = 0.0f;
            // While the arrow is still held the state stays as it is at the limit, so the hold
            // time starts only after the release.
            if (m_state[side] == BoardArrow1Released && rotation <= -kMaxTilt)
                m_state[side] = BoardHold;
            break;
        case BoardArrow2Held:
        case BoardArrow2Released:
            rotation = std::min(rotation + step, kMaxTilt);
            m_holdTime[side] = 0.0f;
            if (m_state[side] == BoardArrow2Released && rotation >= kMaxTilt)
                m_state[side] = BoardHold;
            break;
        case BoardHold:
            // The angle does not change here. With dt = 0.03, seven updates bring the time to
            // 0.21, the eighth switches to BoardReleased, and the ninth starts to level the board.
            if (m_holdTime[side] < kHoldSeconds)
            {
                m_holdTime[side] += dt;
            }
            else
            {
                m_state[side] = BoardReleased;
                m_holdTime[side] = 0.0f;
            }
            break;
        default:
            break;
        }
        board->setRotation(rotation);
    }
}

// Shared by touches and by pressArrow. The null event of pressArrow skips the click sound and the
// voice check, so a computer press is silent and cannot cut off the last voice.
bool P010::onArrowTouchAble(engine::Node* arrow, VKTouchEvent* event)
{
    if (!arrow)
        return false;
    if (event)
        Common::sound.play("P010:sfx_15");
    // This comes before the board state is touched: the press that skips the voice asks for the
    // countdown and does not tilt the board.
    if (event && m_lastVoicePlaying)
    {
        // A stopped voice never reports its end, so the flag is cleared here.
        Common::sound.stop("P010:vo_05");
        m_lastVoicePlaying = false;
        m_lastVoice = -1;
        requestCountDown();
        return false;
    }
    const int side = arrow->getTag() / 10;
    const int direction = arrow->getTag() % 10;
    if (!isSide(side) || (direction != 1 && direction != 2))
        return false;
    // Relies on the enum values: direction 1 is BoardArrow1Held and 2 is BoardArrow2Held. It is
    // set before the other arrow's touch is cancelled, so a release reported for that arrow no
    // longer matches the state and cannot undo this press.
    m_state[side] = direction;
    if (VKSprite* other = getArrow(side, 3 - direction))
    {
        other->cancelThisTouch(nullptr);
        other->restoreSavedScale(0.0f);
    }
    // A press during the tutorial pause is what lets play go on. The step is copied first, so the
    // worm check below uses the step that was paused, whatever ending the pause does to
    // m_tutorialStep.
    if (m_paused)
    {
        const int step = m_tutorialStep;
        endTutorialPause();
        if (step == ItemTypeWorm)
            playWormDemonstration(side);
    }
    arrow->stopAllActions();
    arrow->runAction(engine::ScaleTo::create(kPressSeconds, kPressScale));
    return true;
}

bool P010::onArrowWillMoveTo(engine::Node*, VKTouchEvent*)
{
    return false;
}

void P010::onArrowTouchEnd(engine::Node* arrow, VKTouchEvent*)
{
    if (!arrow)
        return;
    const int side = arrow->getTag() / 10;
    const int direction = arrow->getTag() % 10;
    if (!isSide(side) || (direction != 1 && direction != 2))
        return;
    // Adding 2 turns a held state into its released one: 1 becomes 3, 2 becomes 4. The comparison
    // ignores the release of an arrow that has already been replaced by the other one, or whose
    // board is already holding or levelling.
    if (m_state[side] == direction)
        m_state[side] = direction + 2;
    // Stops a press animation that is still running, which would otherwise shrink the arrow again
    // after the scale is reset.
    arrow->stopAllActions();
    arrow->setScale(1.0f);
}

void P010::pressArrow(int side, int direction)
{
    if (VKSprite* arrow = getArrow(side, direction))
        onArrowTouchAble(arrow, nullptr);
}

// Safe to call in any board state, because only the held direction matches in onArrowTouchEnd. The
// board does not level at once: it finishes its tilt and its hold time first.
void P010::releaseBothArrows(int side)
{
    for (int direction = 1; direction <= 2; ++direction)
    {
        if (VKSprite* arrow = getArrow(side, direction))
            onArrowTouchEnd(arrow, nullptr);
    }
}

// Draws once for good or poor play, then picks a direction. With a player lead of 11 the draw must
// exceed 30, a 70 in 100 chance; otherwise it must exceed 50, an even chance. At that lead a fruit
// is sent outwards 70 times in 100, and the other 30 are split evenly between letting go and
// pressing towards the middle.
void P010::updateAI(ItemType item)
{
    const int side = computerSide();
    // Direction 1 turns towards -30 and direction 2 towards +30. The outer direction leads to the
    // side's own basket, so it mirrors between sides: 1 on side 1, 2 on side 2.
    const int outer = side == 1 ? 1 : 2;
    const int middle = 3 - outer;
    const int lead = getScore(m_playerSide) - getScore(side);
    const int draw = engine::Random::randomInt(1, 100);
    const bool isGood = lead > kLeadForBetterPlay ? draw > kGoodAboveWhenBehind : draw > kGoodAbove;
    // An even coin toss between letting go and pressing, so the computer's choice is less regular
    // than a fixed answer per item.
    auto releaseOrPress = [this, side](int direction) {
        if (engine::Random::randomInt(0, 1) == 1)
            releaseBothArrows(side);
        else
            pressArrow(side, direction);
    };
    switch (item)
    {
    case ItemTypeFruit:
        if (isGood)
            pressArrow(side, outer);
        else
            releaseOrPress(middle);
        break;
    case ItemTypeBranch:
        if (isGood)
            pressArrow(side, middle);
        else
            releaseOrPress(outer);
        break;
    // Here the certain press belongs to poor play, since a worm in the own basket costs a point;
    // good play lets go or presses towards the middle.
    case ItemTypeWorm:
        if (isGood)
            releaseOrPress(middle);
        else
            pressArrow(side, outer);
        break;
    default:
        releaseBothArrows(side);
        break;
    }
}

// --- Drop schedule.

void P010::initFruit()
{
    // Drawn once, before the loop over the sides, so both sides get the same number of fruits and
    // only the order differs.
    const int fruits = engine::Random::randomInt(kMinFruits, kMaxFruits);
    std::vector<ItemType> items;
    items.insert(items.end(), fruits, ItemTypeFruit);
    items.insert(items.end(), kItemsPerSide - kWorms - fruits, ItemTypeBranch);
    items.insert(items.end(), kWorms, ItemTypeWorm);
    std::vector<float> gaps;
    gaps.insert(gaps.end(), kShortGaps, kShortGap);
    gaps.insert(gaps.end(), kLongGaps, kLongGap);
    gaps.insert(gaps.end(), kMiddleGaps, kMiddleGap);
    for (int side = 1; side <= 2; ++side)
    {
        std::vector<ItemType> sideItems = items;
        std::vector<float> sideGaps = gaps;
        VelliUtils::randomShuffleVector(sideItems);
        VelliUtils::randomShuffleVector(sideGaps);
        // Empties the queue before filling it, so the tutorial items must be added after this step
        // or they would be lost.
        m_queue[side].clear();
        for (size_t i = 0; i < sideItems.size() && i < sideGaps.size(); ++i)
            m_queue[side].push_back(FruitData{sideItems[i], sideGaps[i], false});
    }
}

// Needs the game mode and the player's side to be set already, and the normal queues to be filled,
// because it pushes in front of them.
void P010::initLearning()
{
    GameManager* manager = GameManager::getInstance();
    if (!m_onePlayer || !manager->getIsfirstPlayP010())
        return;
    manager->setIsfirstPlayP010(false);
    m_isTutorial = true;
    const FruitData player[] = {{ItemTypeFruit, kTutorialGap, true}, {ItemTypeBranch, kTutorialGap, true},
        {ItemTypeWorm, kTutorialWormGap, true}};
    // Empty slots with the same delays, 2 + 2 + 4 = 8 s on each side, so the computer's queue
    // keeps in step while the player is taught.
    const FruitData computer[] = {{ItemTypeEmpty, kTutorialGap, false}, {ItemTypeEmpty, kTutorialGap, false},
        {ItemTypeEmpty, kTutorialWormGap, false}};
    // Counts down because each push_front goes before the last one: pushing worm, branch, fruit
    // leaves fruit first.
    for (int i = 2; i >= 0; --i)
    {
        m_queue[m_playerSide].push_front(player[i]);
        m_queue[computerSide()].push_front(computer[i]);
    }
}

// Handles one queue entry and then schedules itself again, so each side is a chain of calls. The
// chain ends when the game is over, when the queue is empty, or at the first normal item before
// play has started; in that last case it needs a new call to go on.
void P010::createFruit(int side)
{
    if (m_gameOver || !isSide(side))
        return;
    std::deque<FruitData>& queue = m_queue[side];
    if (queue.empty())
    {
        takeScreenshotOnce();
        return;
    }
    // A copy, because the entry is popped further down while its type and delay are still needed.
    FruitData data = queue.front();
    // Tutorial items and empty slots may run before play starts. A normal item is left in the
    // queue, so it is still the first one released once play begins.
    if (!m_started && !data.tutorial && data.type != ItemTypeEmpty)
    {
        // Both sides can reach this point at nearly the same moment; the shared debounce key lets
        // one of them through. In the tutorial no countdown is asked for here, as the end or the
        // skipping of the last voice does that.
        if (VKUtils::canClick("countDown", kCountDownDebounceMs))
        {
            Common::sound.stop("P010:vo_01");
            if (!m_isTutorial)
            {
                Common::sound.stop("P010:vo_05");
                requestCountDown();
            }
        }
        return;
    }
    queue.pop_front();
    VKLayerJson* layout = getSceneLayout();
    const bool isComputerSide = m_onePlayer && side == computerSide();

    FruitSprite* item = nullptr;
    // Tells an item that could not be made from a slot that was meant to be empty: the computer
    // lets go of its arrows for the first and does nothing for the second.
    bool isMissing = false;
    if (data.type != ItemTypeEmpty && layout)
    {
        item = FruitSprite::create(data);
        if (!item)
        {
            logLine("P010::createFruit", "item not made; an empty slot instead");
            isMissing = true;
        }
    }
    if (item)
    {
        // In a one-player game the computer's drops are silent; with two players both sides are
        // heard.
        if (!isComputerSide)
        {
            const char* sound = data.type == ItemTypeFruit ? "P010:sfx_01"
                : data.type == ItemTypeBranch             ? "P010:sfx_03"
                                                          : "P010:sfx_02";
            Common::sound.play(sound, 0.0f, kDropSoundDelay, false, nullptr, 1.0f);
        }
        engine::Node* seesaw = layoutNode(side == 1 ? "Seesaw1" : "Seesaw2");
        // Only its z-order is used, so items are drawn at the depth the layout gives that node.
        engine::Node* zSample = layoutNode("fruit1");
        const float x = seesaw ? seesaw->getPositionX() : 0.0f;
        item->setPosition(x, kDropStartY);
        item->setSeesaw(getBoard(side));
        item->setOtherSideSeesaw(getBoard(3 - side));
        if (m_onePlayer)
        {
            engine::WeakPtr<P010> self(this);
            const int computer = computerSide();
            item->setComputerSide(computer, [self, computer]() {
                if (P010* scene = self.get())
                    scene->releaseBothArrows(computer);
            });
        }
        layout->addChild(item, zSample ? zSample->getLocalZOrder() : 0);
        item->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kSpinDegreesPerSecond)));
        // The tag lets the fall be found and handled apart from the endless spin, which runs on
        // the same node. Easing in makes the item speed up as it drops.
        engine::Action* fall = item->runAction(engine::ActionEase::create(
            engine::MoveTo::create(kFallSeconds, engine::Vec2(x, kDropEndY)), engine::TweenType::SineIn));
        if (fall)
            fall->setTag(FruitSprite::kFallActionTag);
    }

    engine::WeakPtr<P010> self(this);
    // Scheduled even when no item was made, otherwise one failure would end this side's releases
    // for good.
    runOnLayout(data.delay, [self, side]() { self.get()->createFruit(side); });

    // An empty tutorial slot only lets go of arrows, which could level a board the demonstration tipped.
    if (isComputerSide && (item || isMissing))
    {
        const ItemType kind = item ? data.type : ItemTypeEmpty;
        // Keeps the decision at least 0.1 s after this release and 0.1 s before the next: for a
        // delay of 1.5 s it falls between 0.1 and 1.4 s.
        const float wait = kDecisionMargin + engine::Random::random01() * (data.delay - 2.0f * kDecisionMargin);
        runOnLayout(std::max(wait, 0.0f), [self, kind]() { self.get()->updateAI(kind); });
    }

    if (data.tutorial && item)
    {
        setArrowsEnabled(false);
        // Held weakly because the item may be removed during the wait; then there is nothing to
        // point at and no pause starts.
        engine::WeakPtr<FruitSprite> tutorialItem(item);
        runOnLayout(kTutorialPauseDelay, [self, tutorialItem]() {
            if (FruitSprite* shown = tutorialItem.get())
                self.get()->startTutorialPause(shown);
        });
    }
}

// --- Scores.

void P010::onScoreEvent(int payload)
{
    if (m_gameOver)
        return;
    // The sign says good or bad, the tens digit is the side and the last digit the ItemType. So
    // -23 is a bad landing on side 2 of kind 3. A payload of 0 gives side 0 and is rejected.
    const int side = std::abs(payload) / 10;
    const int kind = std::abs(payload) % 10;
    const bool isGood = payload > 0;
    if (!isSide(side))
    {
        logLine("P010::onScoreEvent", "bad payload " + std::to_string(payload));
        return;
    }
    playNpcAnimation(side, isGood ? "aniHappy" : "aniSpecial");

    const char* ownBasket = side == 1 ? "basket_left" : "basket_right";
    const char* basket = "basket_center";
    // A good landing is worth 1 and a worm in the own basket costs 1. A branch in the own basket
    // or a fruit in the centre scores 0 and only shows the error mark.
    int points = 0;
    if (isGood)
    {
        basket = kind == ItemTypeFruit ? ownBasket : "basket_center";
        points = 1;
    }
    else if (kind == ItemTypeBranch)
    {
        basket = ownBasket;
    }
    else if (kind == ItemTypeWorm)
    {
        basket = ownBasket;
        points = -1;
    }
    // 25 of the 101 possible draws pass, so about one good landing in four takes the picture until
    // one has been taken. If none does, the empty queue in createFruit asks for it.
    if (isGood && !m_screenshotTaken && engine::Random::randomInt(0, 100) > kScreenshotChanceAbove)
        takeScreenshotOnce();
    playScoreAni(layoutNode(basket), getScoreLabel(side), points);
}

// The player's side is shown by m_velli, whose happy animation has another name, and the other
// side by m_opponent. The idle animation is queued behind the reaction, so the character does not
// stop on its last frame.
void P010::playNpcAnimation(int side, const std::string& animation)
{
    VKSkeletonAnimation* character = nullptr;
    std::string name = animation;
    if (side == m_playerSide)
    {
        Velli* velli = m_velli.get();
        character = velli ? velli->velliSkeleton : nullptr;
        if (name == "aniHappy")
            name = "aniHappy1";
    }
    else
    {
        character = m_opponent.get();
    }
    if (character)
    {
        character->playAnimation(name, false);
        character->addAnimation("aniIdle", true);
    }
    if (ModelBase* spectator = side == 1 ? m_spectator1.get() : m_spectator2.get())
    {
        spectator->playAnimation("aniHappy", false);
        spectator->addAnimation("aniIdle", true);
    }
}

void P010::addToLabel(engine::Label* label, int change)
{
    if (!label)
        return;
    // The score never goes below zero: a worm at 0 leaves it at 0.
    const int score = std::max(label->getTag() + change, 0);
    label->setTag(score);
    label->setString(std::to_string(score));
    const float scale = label->getScale();
    label->runAction(engine::Sequence::create(engine::ScaleTo::create(kPulseSeconds, scale * kPulseScale),
        engine::ScaleTo::create(kPulseSeconds, scale)));
}

// Only the sign of points matters: above zero adds 1, below zero takes 1, and zero changes no
// score. The label changes when the flying particle lands, 0.2 s later, so the number moves with
// the picture.
void P010::playScoreAni(engine::Node* basket, engine::Label* scoreLabel, int points)
{
    if (m_gameOver || !basket || !scoreLabel)
        return;
    const bool isSideOne = scoreLabel == m_score1;
    const char* colour = isSideOne ? "red" : "blue";
    const bool isComputer = m_onePlayer && (isSideOne ? 1 : 2) == computerSide();
    engine::Node* basketParent = basket->getParent();
    char icon[80];

    auto flyToLabel = [this, basket, basketParent, scoreLabel](const char* file, int change) {
        ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(file);
        // Without a particle or a parent to hold it, the point is still counted, just without the
        // flight.
        if (!particle || !basketParent)
        {
            addToLabel(scoreLabel, change);
            return;
        }
        particle->setPosition(basket->getPosition());
        basketParent->addChild(particle, kScoreParticleZOrder);
        // The particle moves in the space of the basket's parent, while the label may sit under
        // another node, so its position goes through world space.
        const engine::Vec2 target = basketParent->convertToNodeSpace(VelliUtils::getPositionWorld(scoreLabel));
        engine::WeakPtr<P010> self(this);
        engine::WeakPtr<engine::Label> label(scoreLabel);
        engine::WeakPtr<ParticleSystemQuadEx> flying(particle);
        particle->runAction(engine::Sequence::create(
            engine::JumpTo::create(kScoreJumpSeconds, target, kScoreJumpHeight, 1),
            engine::CallFunc::create([self, label, flying, change]() {
                if (P010* scene = self.get())
                    scene->addToLabel(label.get(), change);
                if (ParticleSystemQuadEx* done = flying.get())
                {
                    // The emitter stops at the label but stays until its last particles have
                    // faded; the flag then removes it.
                    done->setAutoRemoveOnFinish(true);
                    done->stopSystem();
                }
            })));
    };

    if (points > 0)
    {
        std::snprintf(icon, sizeof(icon), "game/p010_catchfruit/ui/right_%s.png", colour);
        VelliUtils::playParticle(basket, "particles/p010right.plist", engine::Vec2::ZERO);
        flyToLabel("particles/addscore.plist", 1);
    }
    else if (points < 0)
    {
        std::snprintf(icon, sizeof(icon), "game/p010_catchfruit/ui/downscore_%s.png", colour);
        for (int n = 1; n <= kEatParticles; ++n)
        {
            char file[64];
            std::snprintf(file, sizeof(file), "particles/p010eatfruit%d.plist", n);
            if (n == 1 && isComputer)
            {
                // Without the framework's particle sound.
                engine::ParticleSystem* plain = engine::ParticleSystem::create(file);
                if (plain && basketParent)
                {
                    plain->setPosition(basket->getPosition());
                    plain->setAutoRemoveOnFinish(true);
                    basketParent->addChild(plain, kScoreParticleZOrder);
                }
                continue;
            }
            VelliUtils::playParticle(basket, file, engine::Vec2::ZERO);
        }
        flyToLabel("particles/downscore.plist", -1);
    }
    else
    {
        std::snprintf(icon, sizeof(icon), "game/p010_catchfruit/ui/error_%s.png", colour);
        VelliUtils::playParticle(basket, "particles/p010wrong.plist", engine::Vec2::ZERO);
    }

    if (VKSprite* mark = VKSprite::create(icon))
    {
        // The mark is shown only on baskets that have this child node; scores and particles do not
        // depend on it.
        if (engine::Node* markNode = basket->getChildByName("markNode"))
        {
            mark->setScale(0.0f);
            markNode->addChild(mark);
            // Both parts of the spawn last 2.0 s: the rise, and 0.5 growing + 1.25 waiting + 0.25
            // fading. Keep them equal, or the mark will fade before it stops rising or linger
            // unseen until it is removed.
            mark->runAction(engine::Sequence::create(
                engine::Spawn::create(engine::MoveTo::create(kIconRiseSeconds, engine::Vec2(0.0f, kIconRise)),
                    engine::Sequence::create(
                        engine::ActionEase::create(engine::ScaleTo::create(kIconGrowSeconds, kIconGrowScale),
                            engine::TweenType::BackOut),
                        engine::DelayTime::create(kIconWaitSeconds), engine::FadeOut::create(kIconFadeSeconds))),
                engine::RemoveSelf::create()));
        }
    }
    // Ends at a fixed scale of 1, so overlapping pulses cannot leave the basket enlarged; it also
    // means baskets must have a normal scale of 1 in the layout.
    basket->runAction(engine::Sequence::create(engine::ScaleTo::create(kPulseSeconds, kPulseScale),
        engine::ScaleTo::create(kPulseSeconds, 1.0f)));
}
