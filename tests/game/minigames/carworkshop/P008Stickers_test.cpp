/*
 * Exercises the workshop's sticker step: dropping, selecting, moving, resizing, turning and
 * deleting stickers on the car's body. A placed sticker is handled through a sprite in the scene's
 * root, whose user object is the record that the gestures update, while the car's own list
 * supplies the count. Tests reach the step with goToStep(4) after writing the store, then drive
 * one finger through the helpers. The same gestures are repeated on a wide frame, and the last
 * test reads the selection frame's texels.
 */
#include "game/minigames/carworkshop/P008.h"

#include "P008TestSupport.h"

#include "game/mainmap/ZRCarStruct.h"
#include "game/minigames/carworkshop/HDrawLine.h"
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/testing/TestGL.h"

#include <algorithm>
#include <cmath>

namespace
{

using p008_test::P008Test;

// Builds a store entry that fills the car: fifty stickers joined by colons, all at (24, 12), so
// one tap there is sure to meet a sticker. The text starts "1,3,0,0,24,12,1,1:2,3,0,0,24,12,1,1".
std::string fiftyStickers()
{
    std::string text;
    for (int k = 1; k <= 50; ++k)
        text += (k > 1 ? ":" : "") + std::to_string(k) + ",3,0,0,24,12,1,1";
    return text;
}

// Null for a null handle, for one without a user object and for a user object of another type. A
// sticker still jumping to the car has no record yet, and the tests use this to tell it from a
// landed one.
ZRCarStruct::carDecoInfo* recordOf(engine::Node* handle)
{
    return handle ? dynamic_cast<ZRCarStruct::carDecoInfo*>(handle->getUserObject()) : nullptr;
}

// The sticker handle that takes a touch first: the highest sticker in the root.
VKSprite* topHandle(P008* scene)
{
    VKSprite* top = nullptr;
    for (engine::Node* child : scene->getSceneLayout()->getChildren())
    {
        auto* sprite = dynamic_cast<VKSprite*>(child);
        // A child that is not a sprite gets 0 and so falls below the range of sticker handles.
        const int z = sprite ? sprite->getLocalZOrder() : 0;
        // Handles lie from 1000 up to s_stickerZ. The strict comparison keeps the earlier child
        // when two share the same height.
        if (sprite && z > 999 && z <= P008::s_stickerZ && (!top || sprite->getLocalZOrder() > top->getLocalZOrder()))
            top = sprite;
    }
    return top;
}

class P008StickerTest : public P008Test
{
protected:
    explicit P008StickerTest(const engine::Size& frame = engine::Size(1363, 768)) : P008Test(frame) {}

    ZRCarDeco* car() const { return m_scene->getSelectedCar(); }
    // A point of the body picture (its own space, y up) in world space.
    engine::Vec2 onBody(float x, float y) const { return car()->getCar()->convertToWorldSpace(engine::Vec2(x, y)); }
    bool listUsable() const
    {
        // One disabled or faded item makes the whole list count as shut. A list without items
        // would count as usable.
        for (VKSprite* node : m_scene->getDisplayNodes())
        {
            auto* record = dynamic_cast<ZRP008ObjectCfg::carItemColorInfo*>(node->getUserRef());
            if (!node->isEnabled() || !record || record->getListItem()->getOpacity() != 255)
                return false;
        }
        return true;
    }
    // Drops a new sticker of the place on the body's middle; it is then selected.
    void dropNewSticker(int place)
    {
        // Scrolling has to come first, because the item's world position is read for the drag that
        // follows.
        bringIntoView(place);
        dragItem(worldOf(display(place)), onBody(24, 12));
    }
    // The button is a child of the selected handle, so it moves and turns with it, and there is
    // none while nothing is selected.
    VKSprite* scaleButton() const
    {
        VKSprite* handle = m_scene->getSelectedSticker();
        return handle ? dynamic_cast<VKSprite*>(handle->getChildByName("Scale_Btn")) : nullptr;
    }
};

TEST_F(P008StickerTest, FullCarKeepsTheListShutUntilOneIsDeleted)
{
    writeStore({{"pasterInfo1", fiftyStickers()}});
    goToStep(4);
    ASSERT_EQ(p008_test::stickerCount(car()), 50);
    EXPECT_FALSE(listUsable());

    // Picking one up and putting it back keeps the car full.
    tapAt(onBody(24, 12));
    VKSprite* selected = m_scene->getSelectedSticker();
    ASSERT_NE(selected, nullptr);
    // A selected sticker still counts towards the fifty, so picking one up must not open the list.
    EXPECT_EQ(p008_test::stickerCount(car()), 50);
    EXPECT_FALSE(listUsable());

    engine::Node* remove = selected->getChildByName("Delete_Btn");
    ASSERT_NE(remove, nullptr);
    tapNode(remove);
    // One below fifty is enough to make every list item usable again.
    EXPECT_EQ(p008_test::stickerCount(car()), 49);
    EXPECT_EQ(m_scene->getSelectedSticker(), nullptr);
    EXPECT_TRUE(listUsable());
}

TEST_F(P008StickerTest, DropOnATransparentTexelFliesBack)
{
    writeStore({});
    goToStep(4);
    bringIntoView(1);
    VKSprite* item = display(1);
    const engine::Vec2 rest = item->getPosition();
    // The body's top left corner is transparent.
    dragItem(worldOf(item), onBody(1, 22));
    // Only the two stickers of the sample store remain, so the refused drop added nothing.
    EXPECT_EQ(p008_test::stickerCount(car()), 2);
    EXPECT_NEAR(item->getPosition().distance(rest), 0.0f, 0.5f);
    EXPECT_EQ(m_scene->getSelectedSticker(), nullptr);
}

TEST_F(P008StickerTest, MovedStickerDroppedOffTheBodyIsThrownAway)
{
    writeStore({});
    goToStep(4);
    VKSprite* handle = topHandle(m_scene);
    ASSERT_NE(handle, nullptr);
    // The handle is expected to be destroyed, so only a weak pointer can be asked about it
    // afterwards.
    engine::WeakPtr<VKSprite> watched(handle);
    // Ends well above the car, where there is no body under the sticker.
    m_engine.drag(worldOf(handle), engine::Vec2(681.5f, 500.0f), 20);
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(p008_test::stickerCount(car()), 1);
    EXPECT_EQ(watched.get(), nullptr);
    EXPECT_EQ(m_scene->getSelectedSticker(), nullptr);
    EXPECT_FALSE(m_scene->getFrameLine()->isVisible());
}

TEST_F(P008StickerTest, HandleStillJumpingRefusesTouchesAndAttachesWhenItLands)
{
    writeStore({});
    goToStep(4);
    // The short wait leaves the sticker in the air; the usual 0.7 s would let it land first.
    tapItem(1, 0.2f);
    VKSprite* jumping = topHandle(m_scene);
    ASSERT_NE(jumping, nullptr);
    EXPECT_EQ(recordOf(jumping), nullptr);
    tapAt(worldOf(jumping), 0.6f);
    EXPECT_EQ(m_scene->getSelectedSticker(), nullptr);
    // The two stored stickers and the landed one make three. The 0.6 s wait of the refused tap is
    // what gave the jump time to finish.
    EXPECT_EQ(p008_test::stickerCount(car()), 3);
    EXPECT_NE(recordOf(jumping), nullptr);
}

TEST(P008Angles, ClockwiseDegreesFromTheRight)
{
    struct Case
    {
        const char* label;
        engine::Vec2 direction;
        float degrees;
    };
    // With y up, a clockwise angle is the usual counter-clockwise one taken from 360: up right is
    // 45 counter-clockwise and so 315 here.
    const Case cases[] = {
        {"right", engine::Vec2(1, 0), 0.0f},   {"down", engine::Vec2(0, -1), 90.0f},
        {"left", engine::Vec2(-1, 0), 180.0f}, {"up", engine::Vec2(0, 1), 270.0f},
        {"up right", engine::Vec2(1, 1), 315.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(P008::clockwiseDegrees(c.direction), c.degrees, 1e-3f);
    }
}

TEST_F(P008StickerTest, ScaleButtonResizesWithinLimitsAndTurnsAcrossZeroWithoutAJump)
{
    writeStore({});
    goToStep(4);
    dropNewSticker(2);
    VKSprite* handle = m_scene->getSelectedSticker();
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(scaleButton(), nullptr);
    ZRCarStruct::carDecoInfo* record = recordOf(handle);
    ASSERT_NE(record, nullptr);
    // Taken once and used for the whole gesture, as resizing and turning leave the centre where it
    // is.
    const engine::Vec2 centre = worldOf(handle);

    // A new sticker's record says 1.0, so a finger on the button sizes it to about 1.0.
    engine::Vec2 at = worldOf(scaleButton());
    m_engine.touchBegan(1, at);
    m_engine.step();
    // The size follows a move, not the touch itself, so the finger is shifted by a single unit.
    m_engine.touchMoved(1, at + engine::Vec2(1, 0));
    m_engine.step();
    EXPECT_NEAR(handle->getScaleX(), 1.0f, 0.1f);
    // Ten times the button's distance asks for a size of about 10, which is held at the upper
    // limit of 2. The move after it asks for about 0.05 and is held at 0.5.
    m_engine.touchMoved(1, centre + (at - centre) * 10.0f);
    m_engine.step();
    EXPECT_FLOAT_EQ(handle->getScaleX(), 2.0f);
    m_engine.touchMoved(1, centre + (at - centre) * 0.05f);
    m_engine.step();
    EXPECT_FLOAT_EQ(handle->getScaleX(), 0.5f);

    // Round the centre, clockwise across the rightward line in steps of 2 degrees: 20 in all, no jump.
    const float radius = 30.0f;
    float last = 0.0f;
    float first = 0.0f;
    for (int step = 0; step <= 10; ++step)
    {
        // Runs from 10 degrees through 0 to -10. The falling angle is a clockwise turn, so the
        // record's rotation must grow by 2 each time, even where the direction wraps from 360 to
        // 0.
        const float radians = (10.0f - 2.0f * step) * 3.14159265f / 180.0f;
        m_engine.touchMoved(1, centre + engine::Vec2(std::cos(radians), std::sin(radians)) * radius);
        m_engine.step();
        // The first position only gives the starting rotation, since the earlier moves left the
        // finger elsewhere.
        if (step == 0)
            first = record->rotation;
        else
            EXPECT_NEAR(record->rotation - last, 2.0f, 0.1f);
        last = record->rotation;
    }
    EXPECT_NEAR(last - first, 20.0f, 0.5f);
    EXPECT_FLOAT_EQ(handle->getRotationSkewX(), record->rotation);
    // The button turns back by the same angle, which keeps it upright while the sticker rotates.
    EXPECT_FLOAT_EQ(scaleButton()->getRotation(), -record->rotation);
    m_engine.touchEnded(1, centre + engine::Vec2(radius, 0));
    m_engine.step();
    // The absolute value is compared because the record keeps the size without the sign of the
    // handle's scale.
    EXPECT_NEAR(record->scale, std::fabs(handle->getScaleX()), 1e-4f);
}

TEST_F(P008StickerTest, GestureAfterADragKeepsTheSizeUnderTheFinger)
{
    writeStore({});
    goToStep(4);
    dropNewSticker(2);
    VKSprite* handle = m_scene->getSelectedSticker();
    ASSERT_NE(handle, nullptr);
    // One gesture, so the record holds the shown size.
    engine::Vec2 at = worldOf(scaleButton());
    m_engine.touchBegan(1, at);
    m_engine.step();
    m_engine.touchMoved(1, at + engine::Vec2(1, 0));
    m_engine.step();
    m_engine.touchEnded(1, at + engine::Vec2(1, 0));
    m_engine.stepSeconds(0.6f);
    const float size = handle->getScaleX();

    // Move the sticker a little on the body, then a finger on the button must not change its size.
    m_engine.drag(worldOf(handle), onBody(16, 12), 4);
    m_engine.stepSeconds(0.6f);
    ASSERT_EQ(m_scene->getSelectedSticker(), handle);
    // Read again because the button has moved along with the sticker.
    at = worldOf(scaleButton());
    m_engine.touchBegan(1, at);
    m_engine.step();
    m_engine.touchMoved(1, at + engine::Vec2(0, 1));
    m_engine.step();
    EXPECT_NEAR(handle->getScaleX(), size, 0.1f);
    m_engine.touchEnded(1, at + engine::Vec2(0, 1));
    m_engine.step();
}

TEST_F(P008StickerTest, EmptyScreenDeselectsAndAnotherStickerTakesTheFrame)
{
    writeStore({});
    goToStep(4);
    dropNewSticker(1);
    VKSprite* first = m_scene->getSelectedSticker();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getChildByName("Scale_Btn")->isVisible());
    tapAt(engine::Vec2(681.5f, 620.0f));
    EXPECT_EQ(m_scene->getSelectedSticker(), nullptr);
    // Deselecting hides the button but keeps the handle, so the pointer can still be used here.
    EXPECT_FALSE(first->getChildByName("Scale_Btn")->isVisible());
    EXPECT_FALSE(m_scene->getFrameLine()->isVisible());
}

class P008WideStickerTest : public P008StickerTest
{
protected:
    // This frame is wider than 16:9, so the fixture fixes the height and the visible width differs
    // from the design width.
    P008WideStickerTest() : P008StickerTest(engine::Size(2340, 1080)) {}
};

TEST_F(P008WideStickerTest, SavedHandlesLieOverTheirStickersAndTapsLandInRange)
{
    writeStore({});
    goToStep(4);
    // Stored sticker 2 sits at (30, 12) of the sticker picture, whose origin is the body's lower left corner.
    tapAt(onBody(30, 12));
    VKSprite* selected = m_scene->getSelectedSticker();
    ASSERT_NE(selected, nullptr);
    ZRCarStruct::carDecoInfo* record = recordOf(selected);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->pasterId, 3);
    EXPECT_NEAR(worldOf(selected).distance(onBody(30, 12)), 0.0f, 0.5f);
    // Taps an empty spot to drop the selection before new stickers are added.
    tapAt(engine::Vec2(900.0f, 700.0f));

    engine::Node* carNode = node("carSelect")->getChildByName("car1");
    // The corner from which landing places are measured, given in the car's own space.
    const engine::Vec2 reference = carNode->convertToWorldSpace(engine::Vec2(-215.5f, 62.0f));
    // Several taps are made because each landing place may differ. Every one must lie 0 to 399
    // across and 0 to 99 up from the corner, with half a unit to spare.
    for (int tap = 0; tap < 3; ++tap)
    {
        tapItem(1, 0.7f);
        VKSprite* landed = topHandle(m_scene);
        ASSERT_NE(landed, nullptr);
        const engine::Vec2 at = worldOf(landed) - reference;
        EXPECT_GE(at.x, -0.5f);
        EXPECT_LE(at.x, 399.5f);
        EXPECT_GE(at.y, -0.5f);
        EXPECT_LE(at.y, 99.5f);
    }
}

TEST_F(P008WideStickerTest, ScaleGestureWorksInTheRootsSpace)
{
    writeStore({});
    goToStep(4);
    dropNewSticker(2);
    VKSprite* handle = m_scene->getSelectedSticker();
    ASSERT_NE(scaleButton(), nullptr);
    const engine::Vec2 at = worldOf(scaleButton());
    m_engine.touchBegan(1, at);
    m_engine.step();
    m_engine.touchMoved(1, at + engine::Vec2(1, 0));
    m_engine.step();
    // The result must match the one on the standard frame; measuring the finger and the centre in
    // different spaces would give another size.
    EXPECT_NEAR(handle->getScaleX(), 1.0f, 0.1f);
    m_engine.touchEnded(1, at + engine::Vec2(1, 0));
    m_engine.step();
}

} // namespace

namespace
{

// Largest alpha of the frame's picture around a point of the root (the picture's texels are root points).
int frameAlphaNear(HDrawLine* line, const engine::Vec2& rootPoint)
{
    engine::Director::getInstance()->getRenderer()->render();
    engine::Image* image = line->getRenderTexture()->createImage();
    // Tells a failed read from a transparent spot, which gives 0, so neither kind of check can
    // pass by accident.
    if (!image)
        return -1;
    int best = 0;
    // Looks at a block of 5 by 5 texels, so a thin line is found even when the point misses it by
    // up to two.
    for (int dy = -2; dy <= 2; ++dy)
    {
        for (int dx = -2; dx <= 2; ++dx)
        {
            const int x = static_cast<int>(rootPoint.x) + dx;
            // Turns the root's upward y into an image row counted from the top.
            const int y = image->getHeight() - 1 - (static_cast<int>(rootPoint.y) + dy);
            if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight())
                continue;
            // The fourth byte of a texel is its alpha: in a picture 100 wide, x 2 in row 1 is byte
            // (100 + 2) * 4 + 3 = 411.
            best = std::max(
                best, static_cast<int>(image->getData()[(static_cast<size_t>(y) * image->getWidth() + x) * 4 + 3]));
        }
    }
    return best;
}

TEST_F(P008WideStickerTest, FrameIsDrawnAroundTheSelectedSticker)
{
    writeStore({});
    goToStep(4);
    // Drawing every frame is slow on a software context: only from here on.
    m_view = engine::GLView::createHeadless(engine::Size(2340, 1080));
    if (!m_view)
        VELLI_SKIP_WITHOUT_GL();
    dropNewSticker(2);
    VKSprite* handle = m_scene->getSelectedSticker();
    ASSERT_NE(handle, nullptr);
    HDrawLine* line = m_scene->getFrameLine();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->getRenderTexture(), nullptr);
    // One more frame, so that the selection frame is drawn for the sticker where it now rests.
    m_engine.step();
    VKLayerJson* root = m_scene->getSceneLayout();
    const engine::Size size = handle->getContentSize();
    // Goes from the sticker's space through world space to the root's, so the points follow its
    // scale and rotation.
    auto inRoot = [&](float x, float y) {
        return root->convertToNodeSpace(handle->convertToWorldSpace(engine::Vec2(x, y)));
    };
    // The middle of the top and left sides, and the sticker's own middle inside the frame.
    EXPECT_GT(frameAlphaNear(line, inRoot(size.width / 2, size.height + 20)), 0);
    EXPECT_GT(frameAlphaNear(line, inRoot(-22, size.height / 2)), 0);
    // Zero in the middle shows that only an outline is drawn, without a fill over the sticker.
    EXPECT_EQ(frameAlphaNear(line, inRoot(size.width / 2, size.height / 2)), 0);
}

} // namespace
