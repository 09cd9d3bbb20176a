#pragma once

#include "framework/nodes/VKSprite.h"
#include "platform/base/Geometry.h"

#include <functional>

class VKSkeletonAnimation;

// What a slot of a side's drop schedule holds.
enum ItemType : int
{
    ItemTypeEmpty = 0, // a pause: nothing falls
    ItemTypeFruit = 1,
    ItemTypeBranch = 2,
    ItemTypeWorm = 3,
};

// One slot of a side's drop schedule.
struct FruitData
{
    ItemType type = ItemTypeEmpty;
    // Seconds until the side's next release.
    float delay = 0.0f;
    bool tutorial = false;
};

// A falling fruit, branch or worm. Every frame it tests whether it touches its own board (then the other
// board, for a worm that board threw across) and plays its landing by the board's tilt: a jump into a basket
// that ends with a score event, or a bounce-off that scores nothing. Added by the scene to its layout, whose
// sub-nodes "basket_left", "basket_center" and "basket_right" are the jump targets; the item removes itself
// after its landing. Main thread only.
//
// Score event: the custom event "gotScoreEvent" with an int in the pointer: kind + side * 10 for a good
// landing, -(side * 10 + kind) for a bad one, side being the tag of the board that sent the item.
class FruitSprite : public VKSprite
{
public:
    // How a board lies for the side it belongs to.
    enum class Tilt
    {
        Level,
        Own,    // toward its own side's outer basket
        Middle, // toward the shared centre basket
    };

    static constexpr const char* kScoreEvent = "gotScoreEvent";
    // The scene's fall and the worm's throw; stopped on landing.
    static constexpr int kFallActionTag = 7658;
    static constexpr const char* kWormSkeleton = "game/skeleton/p010/worm/worm";
    static constexpr const char* kWormParticle = "particles/p010_worm.plist";

    // The picture of the slot's type (a random fruit or branch picture). Autoreleased; null when the picture
    // cannot be loaded.
    static FruitSprite* create(FruitData& data);
    // A board's tilt: Own when (rotation < 0 and tag 1) or (rotation > 0 and tag 2); degrees, positive clockwise.
    static Tilt tiltOf(float rotation, int boardTag);
    // Wraps a score payload into the event's pointer and back.
    static void* payloadToPointer(int payload);
    static int pointerToPayload(const void* pointer);

    // Bounce count 0; a worm gets its skeleton and particle; the wide-screen offset.
    void initFruit();
    // The boards are layout sprites tagged with their side (1 left, 2 right); borrowed, they outlive the item.
    void setSeesaw(VKSprite* board) { m_ownBoard = board; }
    void setOtherSideSeesaw(VKSprite* board) { m_otherBoard = board; }
    // In the one-player mode: the computer's side and what lets go of its arrows. A landing on that side's
    // board calls it with a chance of 50 in 51. Side 0 (the default) means no computer.
    void setComputerSide(int side, const std::function<void()>& releaseArrows);

    ItemType getKind() const { return m_kind; }
    int getBounceCount() const { return m_bounceCount; }
    // True once a worm has been thrown onto the other board.
    bool isThrown() const { return m_isThrown; }
    VKSkeletonAnimation* getWorm() const { return m_worm; }
    // World position minus this, a position under the scene layout.
    const engine::Vec2& getScreenOffset() const { return m_screenOffset; }

    // The base's, then the per-frame test is scheduled.
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

protected:
    FruitSprite() = default;

private:
    enum ScoreCall
    {
        ScoreFruitOwn = 1,
        ScoreFruitCentre,
        ScoreBranchOwn,
        ScoreBranchCentre,
        ScoreWormOwnFirst,
        ScoreWormOwnSecond,
        ScoreWormCentreSecond,
    };

    bool touches(VKSprite* board);
    void landOnFirstBoard();
    void landOnSecondBoard();
    // Stops the board's actions and dips it below its saved position and back.
    static void dipBoard(VKSprite* board, float depth, float halfSeconds);
    void jumpToBasket(const char* basketName, ScoreCall call, int side);
    void bounceOff(int boardTag);
    void score(ScoreCall call, int side);
    const char* ownBasket(int side) const;

    engine::Vec2 m_screenOffset;
    int m_bounceCount = 0;
    VKSprite* m_ownBoard = nullptr;
    VKSprite* m_otherBoard = nullptr;
    ItemType m_kind = ItemTypeEmpty;
    VKSkeletonAnimation* m_worm = nullptr;
    bool m_isThrown = false;
    int m_computerSide = 0;
    std::function<void()> m_releaseComputerArrows;
};
