/*
 * Checks how a workshop car keeps its stickers and decoration points. Adding a sticker gives the
 * dragged sprite a record with a serial, makes that sprite transparent and raises the car's count;
 * removing it reverses this for the matching serial. The callbacks report when the limit of fifty
 * is reached or left. Saving writes the stickers and point records out, and the test reads them
 * back through a separate ZRCarData.
 */
#include "game/minigames/carworkshop/ZRP008CarDeco.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Puts car 1 on a layer at (600, 100), next to a layer named decoPoints. Both are in the tree
// before addDecoPointLayer is called.
class ZRP008CarDecoTest : public ::testing::Test
{
protected:
    ZRP008CarDecoTest()
    {
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
        VKLayer* place = VKLayer::create();
        place->setPosition(engine::Vec2(600, 100));
        m_scene->addChild(place);
        VKLayer* points = VKLayer::create();
        points->setName("decoPoints");
        place->addChild(points);
        m_car = ZRP008CarDeco::create(1);
        place->addChild(m_car);
        m_car->addDecoPointLayer();
    }
    // Makes a loose sprite in the scene, not a child of the car. Its spot is given in the space of
    // the car's parent, so (0, 12) becomes (600, 112) in the world.
    VKSprite* sticker(int kind)
    {
        VKSprite* sprite = VKSprite::create(("game/p008_car/paster/paster" + std::to_string(kind) + ".png").c_str());
        sprite->setPosition(m_car->getParent()->convertToWorldSpace(engine::Vec2(0, 12)));
        m_scene->addChild(sprite);
        return sprite;
    }
    // Gives null for a sprite with no record, which is the state before addPasterAttach.
    static ZRCarStruct::carDecoInfo* recordOf(VKSprite* sprite)
    {
        return dynamic_cast<ZRCarStruct::carDecoInfo*>(sprite->getUserRef());
    }

    engine::TestEngine m_engine;
    engine::Scene* m_scene = nullptr;
    ZRP008CarDeco* m_car = nullptr;
};

// The shipped car 1 carries two stickers of kind 3 (serials 1 and 2).
TEST_F(ZRP008CarDecoTest, NewStickerOfAStoredKindGetsItsOwnSerial)
{
    ASSERT_EQ(m_car->getPasterCount(), 2);
    VKSprite* added = sticker(3);
    m_car->addPasterAttach(added, 3, {});
    ASSERT_NE(recordOf(added), nullptr);
    // Serials 1 and 2 are taken, so the new one must be 3. A repeated serial would leave removal
    // unable to tell this sticker from a stored one of the same kind.
    EXPECT_EQ(recordOf(added)->serial, 3);
    EXPECT_EQ(added->getOpacity(), 0);
    m_car->removePatsterAttach(added, {});
    EXPECT_EQ(m_car->getPasterCount(), 2);
    EXPECT_EQ(added->getOpacity(), 255);
    std::vector<int> serials;
    // The stickers in the car's list carry their record as user object, whereas the dragged sprite
    // has it as user ref.
    for (engine::Sprite* copy : m_car->getPasterList())
        serials.push_back(dynamic_cast<ZRCarStruct::carDecoInfo*>(copy->getUserObject())->serial);
    EXPECT_EQ(serials, (std::vector<int>{1, 2}));
}

TEST_F(ZRP008CarDecoTest, FullAndNotFullCallbacksAtFifty)
{
    int full = 0;
    int notFull = 0;
    std::vector<VKSprite*> added;
    // Adds 47 stickers to the 2 already there, stopping one short of the limit.
    while (m_car->getPasterCount() < 49)
    {
        added.push_back(sticker(1));
        m_car->addPasterAttach(added.back(), 1, [&]() { ++full; });
    }
    EXPECT_EQ(full, 0);
    // judgePaterNum only reports the present state: silent at 49, and at 50 it calls back again
    // although nothing was added.
    m_car->judgePaterNum([&]() { ++full; });
    EXPECT_EQ(full, 0);
    added.push_back(sticker(1));
    m_car->addPasterAttach(added.back(), 1, [&]() { ++full; });
    EXPECT_EQ(full, 1);
    m_car->judgePaterNum([&]() { ++full; });
    EXPECT_EQ(full, 2);
    // Going from 50 to 49 is what triggers the other callback.
    m_car->removePatsterAttach(added.back(), [&]() { ++notFull; });
    EXPECT_EQ(notFull, 1);
    EXPECT_EQ(m_car->getPasterCount(), 49);
    // A sticker without a record matches nothing.
    m_car->removePatsterAttach(VKSprite::create("game/p008_car/paster/paster1.png"), {});
    EXPECT_EQ(m_car->getPasterCount(), 49);
}

TEST_F(ZRP008CarDecoTest, SavesStickersNumberedInOrderAndTheDecoPoints)
{
    m_car->addPasterAttach(sticker(5), 5, {});
    auto* point = dynamic_cast<ZRP008CarDeco::DecoPointInfo*>(m_car->getDecoPointByID(2)->getUserRef());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->decoId, 0);
    // The record is changed directly, with no call on the car, so saveFile has to read the point's
    // record at the time of saving.
    point->decoId = 7;
    // An unknown point id gives null, so callers must check before using the result.
    EXPECT_EQ(m_car->getDecoPointByID(4), nullptr);
    ASSERT_TRUE(m_car->saveFile());
    ZRCarData saved;
    EXPECT_EQ(saved.getPaterNum(1), 3);
    const std::vector<ZRCarData::PaterRecord> records = saved.getPaterList(1);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].serial, 1);
    EXPECT_EQ(records[2].serial, 3);
    EXPECT_EQ(records[2].pasterId, 5);
    EXPECT_EQ(saved.getDecoIdByIndex(1, 2), 7);
    EXPECT_EQ(saved.getSelectCurCar(), 1);
}

} // namespace
