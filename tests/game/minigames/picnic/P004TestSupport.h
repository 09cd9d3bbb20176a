// For the picnic's tests only: the scene made through its registry entry on the virtual clock, with the
// desktop platform side recording analytics, and the touch gestures a child uses in it.
#pragma once

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "game/minigames/picnic/P004.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

class P004Test : public minigametest::MiniGameSceneTest<P004, GameNumberPicnic>
{
protected:
    explicit P004Test(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        minigametest::seedAll(10);
    }

    // A headless GL context for the bites' render textures; false when the machine has none. Frames are no
    // longer drawn (software GL is slow); the bites render on their own.
    bool useGL()
    {
        if (!MiniGameSceneTest::useGL())
            return false;
        engine::Director::getInstance()->setDrawHook(nullptr);
        return true;
    }

    // The scene running, 40 frames after its start: the boards are up and step 1 is enabled.
    P004* show()
    {
        P004* layer = MiniGameSceneTest::show();
        if (layer)
            advance(40);
        return layer;
    }
    engine::Node* node(const std::string& name) const { return m_scene ? m_scene->getLayoutNode(name) : nullptr; }
    engine::Node* child(const std::string& parent, const std::string& name) const
    {
        engine::Node* holder = node(parent);
        return holder ? holder->getChildByName(name) : nullptr;
    }
    // Moves the finger in steps of at most 10 points a frame.
    void glide(engine::Vec2& at, const engine::Vec2& to)
    {
        while (at.distance(to) > 0.01f)
        {
            const engine::Vec2 step = to - at;
            const float length = step.length();
            at = length <= 10.0f ? to : at + step * (10.0f / length);
            m_engine.touchMoved(0, at);
            advance(1);
        }
    }
    // Drags an item so that its anchor lands on aim (the grab offset is taken off again).
    void drag(engine::Node* item, const engine::Vec2& aim, bool isSmallOffset = false)
    {
        ASSERT_NE(item, nullptr);
        const engine::Vec2 anchor = item->getAnchorPoint();
        const engine::Size size = item->getContentSize();
        const float factor = isSmallOffset ? 0.3f : 1.0f;
        const engine::Vec2 offset((1.0f - anchor.x) * size.width * item->getScaleX() * factor,
            anchor.y * size.height * item->getScaleY() * factor);
        engine::Vec2 at = worldOf(item);
        m_engine.touchBegan(0, at);
        advance(6);
        glide(at, aim + engine::Vec2(offset.x, -offset.y));
        m_engine.touchEnded(0, at);
        advance(1);
    }
    // Presses a board food group, pulls it up off the board and lets it go over aim.
    void lift(engine::Node* group, const engine::Vec2& aim)
    {
        ASSERT_NE(group, nullptr);
        engine::Vec2 at = centreOf(group);
        m_engine.touchBegan(0, at);
        advance(6);
        for (int k = 0; k < 4; ++k)
        {
            at.y += 10.0f;
            m_engine.touchMoved(0, at);
            advance(1);
        }
        glide(at, aim);
        m_engine.touchEnded(0, at);
        advance(1);
    }
    std::vector<engine::Node*> groupsOf(int page) const
    {
        engine::Node* board = m_scene->getBoard(page);
        engine::Node* icons = board ? board->getChildByName("iconFood") : nullptr;
        return icons ? icons->getChildren() : std::vector<engine::Node*>();
    }
    engine::Node* foodPlate(int k) const
    {
        engine::Node* plates = node("plateFood");
        return plates && k <= static_cast<int>(plates->getChildren().size()) ?
            plates->getChildren()[static_cast<size_t>(k - 1)] : nullptr;
    }
    // Laying steps 1 to last (at most 5) played by touch; each ends with the next step's board up.
    void layUpTo(int last)
    {
        drag(node("iconCloth")->getChildren().front(), worldOf(node("cloth")));
        advance(90);
        if (last < 2)
            return;
        for (int k = 1; k <= 4; ++k)
        {
            drag(node("iconPlate")->getChildren()[static_cast<size_t>(k - 1)],
                worldOf(child("plateNpc", "plate0" + std::to_string(k))));
            advance(30);
        }
        advance(75);
        if (last < 3)
            return;
        for (int k = 1; k <= 4; ++k)
        {
            drag(child("iconCup", "icon" + std::to_string(k)), worldOf(child("cup", "cup0" + std::to_string(k))));
            advance(30);
        }
        advance(75);
        if (last < 4)
            return;
        drag(child("iconBottle", "icon1"), worldOf(child("bottle", "Rect01")), true);
        advance(30);
        drag(child("iconBottle", "icon2"), worldOf(child("bottle", "Rect02")), true);
        advance(30);
        advance(75);
        if (last < 5)
            return;
        for (int k = 1; k <= 3; ++k)
        {
            lift(groupsOf(1)[static_cast<size_t>(k - 1)], worldOf(foodPlate(k)));
            advance(30);
        }
        advance(45);
        lift(groupsOf(3).front(), worldOf(foodPlate(4)));
    }
    // The whole laying, then the pan, the walk-in and the bubbles.
    void layThePicnic()
    {
        layUpTo(5);
        advance(480);
    }
    // The shown eat item that serves the seat's current wish, else any shown one of the same kind.
    engine::Node* itemFor(const P004::Config& visitor) const
    {
        const bool isJuice = !visitor.wish.empty() && visitor.wish[0] == '2';
        engine::Node* fallback = nullptr;
        std::vector<engine::Node*> items = isJuice ? m_scene->shownBottles() : m_scene->foodPictures();
        for (engine::Node* item : items)
        {
            // A taken food keeps tag 1; a bottle comes home with it and may be used again.
            if (!item->isVisible() || (!isJuice && item->getTag() == 1))
                continue;
            if (P004::itemCode(item) == visitor.wish)
                return item;
            if (!fallback)
                fallback = item;
        }
        return fallback;
    }
    // Feeds every visitor its four wishes in seat order.
    void feedEveryone()
    {
        for (int seat = 1; seat <= 4; ++seat)
        {
            for (int round = 0; round < 4; ++round)
            {
                const P004::Config* visitor = m_scene->findVisitor(seat);
                ASSERT_NE(visitor, nullptr);
                engine::Node* item = itemFor(*visitor);
                ASSERT_NE(item, nullptr) << "seat " << seat << " wish " << visitor->wish;
                const bool isJuice = P004::findFoodTypeByName(item) == 2;
                engine::Node* impact = visitor->impact;
                drag(item, centreOf(impact), isJuice);
                advance(isJuice ? 330 : 300);
            }
        }
    }
};
