/*
 * Plays a falling item from its creation to its landing on a seesaw board and, for a thrown worm,
 * on a second one. update watches one board at a time; the landing methods read that board's tilt
 * at the moment of contact and choose a basket jump, a bounce or a throw. Basket jumps end in
 * score, which sends the result out as an event, while bounces end without one. m_bounceCount and
 * m_isThrown decide which board is tested, so a landing sets them before it starts the item's next
 * action.
 */
#include "game/minigames/fruitseesaw/FruitSprite.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/fruitseesaw/MYOBB.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr float kDesignWidth = 1363.0f;
constexpr float kBasketJumpSeconds = 0.5f;
constexpr int kBasketJumpMinHeight = 100;
constexpr int kBasketJumpMaxHeight = 150;
constexpr float kBounceSeconds = 1.0f;
constexpr int kBounceMinHeight = 200;
constexpr int kBounceMaxHeight = 250;
constexpr int kBounceMinDistance = 100;
constexpr int kBounceMaxDistance = 150;
constexpr float kBounceEndY = -100.0f;
constexpr float kThrowSeconds = 1.5f;
constexpr float kFirstDipDepth = 4.0f;
constexpr float kFirstDipSeconds = 0.1f;
constexpr float kSecondDipDepth = 2.0f;
constexpr float kSecondDipSeconds = 0.05f;
constexpr int kComputerReleaseMin = 50;
constexpr int kComputerReleaseMax = 100;
constexpr int kFruitPictures = 6;
constexpr int kBranchPictures = 3;

const char* const kCentreBasket = "basket_center";

std::string pictureFor(ItemType type)
{
    char file[96];
    switch (type)
    {
    case ItemTypeFruit:
        std::snprintf(file, sizeof(file), "game/p010_catchfruit/fruit/fruit%d.png",
            engine::Random::randomInt(1, kFruitPictures));
        return file;
    case ItemTypeBranch:
        std::snprintf(file, sizeof(file), "game/p010_catchfruit/fruit/branch%d.png",
            engine::Random::randomInt(1, kBranchPictures));
        return file;
    case ItemTypeWorm:
        return "game/p010_catchfruit/worm.png";
    default:
        return "base/none.png";
    }
}

void playSound(const char* key)
{
    Common::sound.play(key);
}

} // namespace

FruitSprite* FruitSprite::create(FruitData& data)
{
    auto* item = new FruitSprite();
    item->m_kind = data.type;
    const std::string file = pictureFor(data.type);
    if (!engine::autoreleaseIfInitialised(item, item->initWithFile(file, true)))
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "FruitSprite::create", file.c_str());
        return nullptr;
    }
    // The picture must be loaded first, since initFruit centres the worm's skeleton by the content
    // size.
    item->initFruit();
    return item;
}

// A board turned by -5 is Own with tag 1 and Middle with tag 2. Under any other tag, a rotation
// other than 0 counts as Middle.
FruitSprite::Tilt FruitSprite::tiltOf(float rotation, int boardTag)
{
    if (rotation == 0.0f)
        return Tilt::Level;
    if ((rotation < 0.0f && boardTag == 1) || (rotation > 0.0f && boardTag == 2))
        return Tilt::Own;
    return Tilt::Middle;
}

void* FruitSprite::payloadToPointer(int payload)
{
    // The pointer carries a number and must not be dereferenced. Going through intptr_t keeps the
    // sign, so -13 comes back as -13.
    return reinterpret_cast<void*>(static_cast<intptr_t>(payload));
}

int FruitSprite::pointerToPayload(const void* pointer)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(pointer));
}

void FruitSprite::initFruit()
{
    m_bounceCount = 0;
    m_isThrown = false;
    if (m_kind == ItemTypeWorm && !m_worm)
    {
        m_worm = VKSkeletonAnimation::createWithFile(kWormSkeleton);
        if (m_worm)
        {
            const engine::Size& size = getContentSize();
            m_worm->setPosition(size.width * 0.5f, size.height * 0.5f);
            addChild(m_worm);
            m_worm->playAnimation("aniIdle", true);
            VelliUtils::playParticleInNode(m_worm, kWormParticle, engine::Vec2::ZERO);
        }
    }
    m_screenOffset = engine::Vec2::ZERO;
    if (Common::isWideScreenDevice())
    {
        // The offset is half of the width beyond 1363: a window 1563 wide gives 100.
        const float width = engine::Director::getInstance()->getWinSize().width;
        m_screenOffset = engine::Vec2((width - kDesignWidth) * 0.5f, 0.0f);
    }
}

void FruitSprite::setComputerSide(int side, const std::function<void()>& releaseArrows)
{
    m_computerSide = side;
    m_releaseComputerArrows = releaseArrows;
}

void FruitSprite::onEnterTransitionDidFinish()
{
    VKSprite::onEnterTransitionDidFinish();
    scheduleUpdate();
}

// The world rectangles are compared first and rule out distant items; only then do the MYOBB boxes
// decide. A null board or a missing box counts as no touch, so update may run before the boards
// are set.
bool FruitSprite::touches(VKSprite* board)
{
    if (!board || !board->getContentRectInWorld().intersectsRect(getContentRectInWorld()))
        return false;
    MYOBB* boardBox = MYOBB::getMYOBB(board);
    MYOBB* itemBox = MYOBB::getMYOBB(this);
    return boardBox && itemBox && boardBox->isCollidWithMYOBB(itemBox);
}

void FruitSprite::update(float)
{
    if (m_bounceCount == 0)
    {
        // The return leaves the other board to a later frame, so one update never plays two
        // landings.
        if (touches(m_ownBoard))
            landOnFirstBoard();
        return;
    }
    if (m_kind == ItemTypeWorm && m_isThrown && m_bounceCount == 1 && touches(m_otherBoard))
        landOnSecondBoard();
}

void FruitSprite::dipBoard(VKSprite* board, float depth, float halfSeconds)
{
    // A dip may interrupt an earlier one, so it returns to the saved position rather than the
    // current one; otherwise interrupted dips would leave the board lower each time. The first
    // landing's dip takes 0.1 s each way, 0.2 s in all.
    board->stopAllActions();
    const engine::Vec2 saved = board->getSavedPosition();
    board->runAction(engine::Sequence::create(engine::MoveTo::create(halfSeconds, saved + engine::Vec2(0.0f, -depth)),
        engine::MoveTo::create(halfSeconds, saved)));
}

void FruitSprite::landOnFirstBoard()
{
    engine::RefGuard keep(this);
    // Counted first, so the next update cannot land the item on this board again. The fall is
    // stopped below because it would otherwise keep moving the item during the jump.
    m_bounceCount = 1;
    dipBoard(m_ownBoard, kFirstDipDepth, kFirstDipSeconds);
    stopActionByTag(kFallActionTag);
    const Tilt tilt = tiltOf(m_ownBoard->getRotation(), m_ownBoard->getTag());
    const int side = m_ownBoard->getTag();

    // The tilt has already been read, so releasing the arrows here cannot change how this item
    // lands.
    if (m_computerSide != 0 && side == m_computerSide
        && engine::Random::randomInt(kComputerReleaseMin, kComputerReleaseMax) > kComputerReleaseMin
        && m_releaseComputerArrows)
        m_releaseComputerArrows();

    bool keepsUpdate = false;
    switch (m_kind)
    {
    case ItemTypeFruit:
        playSound("P010:sfx_04");
        if (tilt == Tilt::Own)
            jumpToBasket(ownBasket(side), ScoreFruitOwn, side);
        else if (tilt == Tilt::Level)
            bounceOff(side);
        else
            jumpToBasket(kCentreBasket, ScoreFruitCentre, side);
        break;
    case ItemTypeBranch:
        playSound("P010:sfx_05");
        if (tilt == Tilt::Own)
            jumpToBasket(ownBasket(side), ScoreBranchOwn, side);
        else if (tilt == Tilt::Level)
            bounceOff(side);
        else
            jumpToBasket(kCentreBasket, ScoreBranchCentre, side);
        break;
    case ItemTypeWorm:
        if (m_worm)
        {
            m_worm->playAnimation("aniAmaze", false);
            m_worm->addAnimation("aniIdle", true);
        }
        if (tilt == Tilt::Own)
        {
            playSound("P010:sfx_07");
            jumpToBasket(ownBasket(side), ScoreWormOwnFirst, side);
        }
        else if (tilt == Tilt::Level)
        {
            playSound("P010:sfx_07");
            bounceOff(side);
        }
        else if (m_otherBoard)
        {
            playSound("P010:sfx_06");
            playSound("P010:sfx_14");
            // Only a thrown worm tests the other board; the others would land twice when their jump crossed it.
            m_isThrown = true;
            // A thrown worm must keep its update, or it would not notice the second board.
            keepsUpdate = true;
            const engine::Vec2 target = VelliUtils::getPositionWorld(m_otherBoard) - m_screenOffset;
            auto* throwAction = engine::JumpTo::create(kThrowSeconds, target,
                static_cast<float>(engine::Random::randomInt(kBounceMinHeight, kBounceMaxHeight)), 1);
            // The throw shares the fall's tag so that landOnSecondBoard can stop it in the same
            // way.
            throwAction->setTag(kFallActionTag);
            runAction(throwAction);
        }
        break;
    default:
        break;
    }
    if (!keepsUpdate)
        unscheduleUpdate();
}

// Only from here can a worm score well, by the centre basket; its own-side basket is a bad landing
// on either board. side is now the other board's tag, so the event names that side.
void FruitSprite::landOnSecondBoard()
{
    engine::RefGuard keep(this);
    m_bounceCount = 2;
    dipBoard(m_otherBoard, kSecondDipDepth, kSecondDipSeconds);
    stopActionByTag(kFallActionTag);
    const Tilt tilt = tiltOf(m_otherBoard->getRotation(), m_otherBoard->getTag());
    const int side = m_otherBoard->getTag();
    if (tilt == Tilt::Own)
    {
        playSound("P010:sfx_07");
        jumpToBasket(ownBasket(side), ScoreWormOwnSecond, side);
    }
    else if (tilt == Tilt::Level)
    {
        playSound("P010:sfx_06");
        playSound("P010:sfx_14");
        bounceOff(side);
    }
    else
    {
        playSound("P010:sfx_07");
        jumpToBasket(kCentreBasket, ScoreWormCentreSecond, side);
    }
    unscheduleUpdate();
}

const char* FruitSprite::ownBasket(int side) const
{
    return side == 1 ? "basket_left" : "basket_right";
}

// If the parent is no VKLayerJson or the basket is not found, the target stays the item's own
// position: it hops on the spot and still scores.
void FruitSprite::jumpToBasket(const char* basketName, ScoreCall call, int side)
{
    auto* layout = dynamic_cast<VKLayerJson*>(getParent());
    engine::Node* basket = layout ? layout->getSubNode(basketName) : nullptr;
    engine::Vec2 target = getPosition();
    if (basket)
        target = VelliUtils::getPositionWorld(basket) - m_screenOffset;
    else
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "FruitSprite::jumpToBasket", basketName);
    const float height = static_cast<float>(engine::Random::randomInt(kBasketJumpMinHeight, kBasketJumpMaxHeight));
    engine::WeakPtr<FruitSprite> self(this);
    // The score comes before RemoveSelf, while the item still exists. The weak pointer turns the
    // callback into a no-op if the item is already gone.
    runAction(engine::Sequence::create(engine::JumpTo::create(kBasketJumpSeconds, target, height, 1),
        engine::CallFunc::create([self, call, side]() {
            if (FruitSprite* item = self.get())
                item->score(call, side);
        }),
        engine::RemoveSelf::create()));
}

void FruitSprite::bounceOff(int boardTag)
{
    // Tag 1 sends the item to the right and any other tag to the left: from x = 400 it ends
    // between 500 and 550, or between 250 and 300.
    const int distance = boardTag == 1 ? engine::Random::randomInt(kBounceMinDistance, kBounceMaxDistance)
                                       : engine::Random::randomInt(-kBounceMaxDistance, -kBounceMinDistance);
    const engine::Vec2 target(getPositionX() + static_cast<float>(distance), kBounceEndY);
    const float height = static_cast<float>(engine::Random::randomInt(kBounceMinHeight, kBounceMaxHeight));
    runAction(engine::Sequence::create(engine::JumpTo::create(kBounceSeconds, target, height, 1),
        engine::RemoveSelf::create()));
}

void FruitSprite::score(ScoreCall call, int side)
{
    // Worm landings keep this sound, good or bad, as no case below replaces it for them.
    const char* sound = "P010:sfx_10";
    bool isGood = false;
    switch (call)
    {
    case ScoreFruitOwn:
        sound = "P010:sfx_08";
        isGood = true;
        break;
    case ScoreFruitCentre:
        sound = "P010:sfx_08";
        break;
    case ScoreBranchOwn:
        sound = "P010:sfx_09";
        break;
    case ScoreBranchCentre:
        sound = "P010:sfx_09";
        isGood = true;
        break;
    case ScoreWormCentreSecond:
        isGood = true;
        break;
    default:
        break;
    }
    playSound(sound);
    const int kind = static_cast<int>(m_kind);
    // The sign tells good from bad, the tens hold the side and the units the kind, so kinds must
    // stay below 10. A fruit in side 1's own basket gives 11, a branch sent to the centre by side
    // 2 gives 22, and a worm in side 1's own basket gives -13.
    const int payload = isGood ? kind + side * 10 : -(side * 10 + kind);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kScoreEvent,
        payloadToPointer(payload));
}
