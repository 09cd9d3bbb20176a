// For tests/game/minigames/carworkshop only: the workshop shown on the virtual clock, with touch helpers.
#pragma once

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/scroll/VKScrollItem.h"
#include "framework/scroll/VKScrollLayer.h"
#include "game/core/GameManager.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/mainmap/ZRCarDeco.h"
#include "game/minigames/carworkshop/P008.h"
#include "game/minigames/carworkshop/ZRP008CarIterator.h"
#include "game/minigames/carworkshop/ZRP008GameData.h"
#include "platform/files/FileUtils.h"
#include "platform/store/KeyValueStore.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace p008_test
{

inline int stickerCount(const ZRCarDeco* car)
{
    return static_cast<int>(car->getPasterList().size());
}

inline engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

// The shipped car store's entries, for writing a variant into the writable folder.
inline std::map<std::string, std::string> sampleStore()
{
    return {
        {"carInfo1", "1,300,200,30,1"}, {"carInfo2", "2,300,200,30,1"}, {"carInfo3", "3,300,200,30,1"},
        {"carInfo4", "4,300,200,30,1"}, {"carInfo5", "5,300,200,30,1"},
        {"levelWheelType", "3,4,5,6,6"}, {"levelPasterType", "4,6,8,10,10"}, {"levelDecoType", "4,6,8,10,12"},
        {"wheelInfo1", "1,1,2,2,3"}, {"wheelInfo2", "1,2,2,3,3"},
        {"carDeco1", "-12,20,2:0,22,0:12,20,12"}, {"carDeco2", "-12,20,2:0,22,0:12,20,12"},
        {"carDeco3", "-12,20,2:0,22,0:12,20,12"}, {"carDeco4", "-12,20,2:0,22,0:12,20,12"},
        {"carDeco5", "-12,20,2:0,22,0:12,20,12"},
        {"pasterInfo1", "1,3,0,0,12,12,1,1:2,3,15,15,30,12,0.5,0.5"}, {"pasterInfo2", ""}, {"pasterInfo3", ""},
        {"pasterInfo4", ""}, {"pasterInfo5", ""},
        {"playerLevel", "1"}, {"curcarIndex", "1"},
    };
}

class P008Test : public minigametest::MiniGameSceneTest<P008, GameNumberCarWorkshop>
{
protected:
    explicit P008Test(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        // As the app sets it: the height fixed on a screen wider than 16:9, else no border.
        const bool isWide = std::max(frame.width, frame.height) / std::min(frame.width, frame.height) > 16.0f / 9.0f;
        engine::Director::getInstance()->setDesignResolutionSize(
            engine::Size(1363, 768), isWide ? engine::ResolutionPolicy::FixedHeight : engine::ResolutionPolicy::NoBorder);
        GameManager::destroy();
        engine::Random::seedEngine(8);
        engine::Random::setDeviceSeed(8);
        store().setIntegerForKey("gameLevel", 1);
        store().setIntegerForKey("heartNum", 6);
    }
    ~P008Test() override { GameManager::destroy(); }

    // Writes a car store into the writable folder, with entries changed (an empty value removes the key when
    // remove is set).
    void writeStore(const std::map<std::string, std::string>& changes, const std::vector<std::string>& removed = {})
    {
        std::map<std::string, std::string> entries = sampleStore();
        for (const auto& [key, value] : changes)
            entries[key] = value;
        for (const std::string& key : removed)
            entries.erase(key);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [key, value] : entries)
        {
            const bool isNumber = key == "playerLevel" || key == "curcarIndex";
            text += "<key>" + key + "</key>" +
                    (isNumber ? "<integer>" + value + "</integer>\n" : "<string>" + value + "</string>\n");
        }
        text += "</dict>\n</plist>\n";
        std::ofstream out(engine::FileUtils::getInstance().getWritablePath() + "carInfo.plist");
        out << text;
    }

    static engine::Node* child(engine::Node* owner, const std::string& name)
    {
        return owner ? owner->getChildByName(name) : nullptr;
    }
    void tapAt(const engine::Vec2& world, float wait = 0.6f)
    {
        m_engine.tap(world);
        m_engine.stepSeconds(wait);
    }
    void tapNode(engine::Node* target, float wait = 0.6f)
    {
        ASSERT_NE(target, nullptr);
        tapAt(centreOf(target), wait);
    }
    // A finger down at from, then moved count times by step, a frame after each; answers where it is, still down.
    engine::Vec2 pressAndMove(const engine::Vec2& from, const engine::Vec2& step, int count)
    {
        m_engine.touchBegan(1, from);
        m_engine.step();
        engine::Vec2 at = from;
        for (int i = 0; i < count; ++i)
        {
            at = at + step;
            m_engine.touchMoved(1, at);
            m_engine.step();
        }
        return at;
    }
    // Down at from, three leftward steps of 4 (the pick-up at the third), then steps of at most 20 to to.
    void dragItem(const engine::Vec2& from, const engine::Vec2& to, float wait = 0.8f)
    {
        engine::Vec2 at = pressAndMove(from, engine::Vec2(-4.0f, 0.0f), 3);
        for (int guard = 0; guard < 500 && at.distance(to) > 0.01f; ++guard)
        {
            const engine::Vec2 delta = to - at;
            const float length = delta.length();
            at = length <= 20.0f ? to : at + delta * (20.0f / length);
            m_engine.touchMoved(1, at);
            m_engine.step();
        }
        m_engine.touchEnded(1, at);
        m_engine.stepSeconds(wait);
    }
    VKScrollLayer* list() const { return m_scene ? m_scene->getCurrentList() : nullptr; }
    // The display node of place k (1-based) of the current list.
    VKSprite* display(int place) const
    {
        std::vector<VKSprite*> nodes = m_scene->getDisplayNodes();
        return place >= 1 && place <= static_cast<int>(nodes.size()) ? nodes[static_cast<size_t>(place - 1)] : nullptr;
    }
    // Scrolls the current list so that place k is inside its panel (the list holds 4 in view).
    void bringIntoView(int place)
    {
        VKScrollLayer* scroll = list();
        VKSprite* target = display(place);
        if (!scroll || !target)
            return;
        engine::Node* panel = scroll->getParent();
        const engine::Vec2 panelCentre = centreOf(panel);
        const float dy = panelCentre.y - worldOf(target).y;
        scroll->setPositionY(scroll->getPositionY() + dy);
    }
    void tapItem(int place, float wait = 0.7f)
    {
        bringIntoView(place);
        VKSprite* target = display(place);
        ASSERT_NE(target, nullptr);
        tapAt(worldOf(target), wait);
    }
    void pressNext(float wait = 1.8f)
    {
        ASSERT_NE(m_scene->getNextButton(), nullptr);
        tapAt(centreOf(m_scene->getNextButton()), wait);
    }
    // From the intro to the colour list: taps the current car's body and waits for the list.
    void chooseCar()
    {
        ZRCarDeco* car = m_scene->getCars()->getCarByID(m_scene->getGameData()->getCurMoveCarID());
        ASSERT_NE(car, nullptr);
        tapAt(centreOf(car->getCar()), 3.0f);
    }
    // Shows the scene and plays on to the start of a step (2 to 6), each list scrolled in.
    void goToStep(int step)
    {
        ASSERT_NE(show(), nullptr);
        m_engine.stepSeconds(0.6f);
        chooseCar();
        ASSERT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectColor);
        for (int next = 3; next <= step; ++next)
        {
            m_engine.stepSeconds(0.6f);
            pressNext(next == 6 ? 0.1f : 1.8f);
            ASSERT_EQ(data()->getGameStep(), next);
        }
    }
    // Any action, analytics or not, whose "code:text" holds text.
    int countAnalytics(const std::string& text) const
    {
        int count = 0;
        for (const std::string& action : m_side.actionTexts())
            count += action.find(text) != std::string::npos;
        return count;
    }
    ZRP008GameData* data() const { return m_scene->getGameData(); }
};

} // namespace p008_test
