/*
 * Drives a ZRCarDeco inside a running workshop scene and checks its stickers, its decoration
 * points and what it saves. A test calls build first, since sticker places pictures through the
 * workshop and view that build sets. Stickers go in through addPasterAttach and out through
 * removePatsterAttach, and each change is checked on the view's list and on the record held as a
 * node's user object. The save tests then call saveFile and read the result back through a
 * separate ZRCarData.
 */
#include "game/mainmap/ZRCarDeco.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Vec2;

namespace
{

class ZRCarDecoTest : public ::testing::Test
{
protected:
    // The order matters: an empty scene replaces the test's scene, one step lets the switch
    // happen, and the pool drain drops nodes still waiting for release. Only then is the skeleton
    // cache emptied, so no skeleton node of the test is left using its data.
    ~ZRCarDecoTest() override
    {
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
        engine::AutoreleasePool::getInstance().drain();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }

    // The view inside a workshop layer that holds "decoPoints", as the workshop builds it.
    ZRCarDeco* build(int carId, bool withDecoPoints = true)
    {
        // A second call in one test builds a whole new scene and repoints workshop and view, so
        // pointers kept from the first build must not be used afterwards.
        auto* scene = engine::Scene::create();
        workshop = VKLayer::create();
        scene->addChild(workshop);
        if (withDecoPoints)
        {
            engine::Node* holder = engine::Node::create();
            holder->setName("decoPoints");
            workshop->addChild(holder);
        }
        view = ZRCarDeco::create(carId);
        view->setPosition(Vec2(600, 200));
        workshop->addChild(view);
        m_engine.runScene(scene);
        return view;
    }

    // A workshop sticker dropped at a point of the car body layer.
    VKSprite* sticker(int pasterId, const Vec2& inBody)
    {
        VKSprite* s = VKSprite::create(("game/p008_car/paster/paster" + std::to_string(pasterId) + ".png").c_str());
        workshop->addChild(s);
        // The sticker's parent is the workshop, not the body layer, so the body point goes to
        // world space and back into workshop space before it is a valid position.
        s->setPosition(workshop->convertToNodeSpace(view->getCarBodyLayer()->convertToWorldSpace(inBody)));
        return s;
    }

    static const ZRCarStruct::carDecoInfo* infoOf(engine::Node* node)
    {
        // Gives null both for a node with no user object and for one holding another type, so
        // tests assert on it before reading a serial.
        return dynamic_cast<const ZRCarStruct::carDecoInfo*>(node->getUserObject());
    }

    engine::TestEngine m_engine;
    // Both pointers are non-owning and null until build runs; the scene graph keeps the nodes
    // alive.
    VKLayer* workshop = nullptr;
    ZRCarDeco* view = nullptr;
};

} // namespace

TEST_F(ZRCarDecoTest, BuildsTheStoredCarAndCarOneForABadId)
{
    EXPECT_EQ(build(4)->getCarId(), 4);
    EXPECT_EQ(view->getCarBodyLayer()->getParent(), view);
    EXPECT_EQ(view->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(build(9)->getCarId(), 1);
    // The log is not cleared between the two builds, so a count of one also shows that car 4
    // logged nothing.
    EXPECT_EQ(m_engine.countLogLines("is not 1 to 5"), 1);
    EXPECT_EQ(view->getPasterList().size(), 2u) << "car 1 is stored with two stickers";
}

TEST_F(ZRCarDecoTest, FiftyStickersReportFullAndRemovingOneNotFull)
{
    build(2);
    int fulls = 0;
    int notFulls = 0;
    std::vector<VKSprite*> stuck;
    // Car 2 starts without stickers, so the loop stops exactly one short of the limit of 50.
    for (int n = 1; n <= 49; ++n)
    {
        stuck.push_back(sticker(1, Vec2(0, 20)));
        view->addPasterAttach(stuck.back(), 1, [&fulls]() { ++fulls; });
    }
    EXPECT_EQ(fulls, 0);
    view->judgePaterNum([&fulls]() { ++fulls; });
    EXPECT_EQ(fulls, 0) << "49 is not full";
    // Attaching turns the workshop sticker fully transparent, while the car shows its own copy.
    EXPECT_EQ(stuck.back()->getOpacity(), 0);

    stuck.push_back(sticker(1, Vec2(0, 20)));
    view->addPasterAttach(stuck.back(), 1, [&fulls]() { ++fulls; });
    EXPECT_EQ(fulls, 1) << "the 50th";
    // judgePaterNum reports on the current count without adding anything, so at 50 it calls back
    // once more and the total goes from 1 to 2.
    view->judgePaterNum([&fulls]() { ++fulls; });
    EXPECT_EQ(fulls, 2) << "50 is full";
    VKSprite* extra = sticker(1, Vec2(0, 20));
    view->addPasterAttach(extra, 1, [&fulls]() { ++fulls; });
    EXPECT_EQ(view->getPasterList().size(), 51u) << "a 51st is not refused";

    // The not-full callback depends on the count left after the removal: 51 to 50 stays silent, 50
    // to 49 calls it.
    view->removePatsterAttach(extra, [&notFulls]() { ++notFulls; });
    EXPECT_EQ(notFulls, 0) << "still 50";
    view->removePatsterAttach(stuck.front(), [&notFulls]() { ++notFulls; });
    EXPECT_EQ(notFulls, 1);
    EXPECT_EQ(view->getPasterList().size(), 49u);
    EXPECT_EQ(stuck.front()->getOpacity(), 255);

    VKSprite* unrecorded = sticker(1, Vec2(0, 20));
    // Nothing is removed here, yet the callback still runs because the 49 left are under the
    // limit, and the sticker is left opaque.
    view->removePatsterAttach(unrecorded, [&notFulls]() { ++notFulls; });
    EXPECT_EQ(view->getPasterList().size(), 49u) << "a sticker without a record matches nothing";
    EXPECT_EQ(notFulls, 2);
    EXPECT_EQ(unrecorded->getOpacity(), 255);
}

TEST_F(ZRCarDecoTest, NewStickerNeverTakesALoadedStickersSerial)
{
    build(1);
    ASSERT_EQ(view->getPasterList().size(), 2u);
    VKSprite* added = sticker(3, Vec2(10, 20));
    view->addPasterAttach(added, 3, nullptr);
    ASSERT_NE(infoOf(added), nullptr);
    // Car 1's loaded stickers hold serials 1 and 2, so the new one must get 3. With a repeated
    // serial, removing the new sticker could take a loaded one with it.
    EXPECT_EQ(infoOf(added)->serial, 3);
    view->removePatsterAttach(added, nullptr);
    const std::vector<engine::Sprite*> left = view->getPasterList();
    ASSERT_EQ(left.size(), 2u) << "the loaded stickers stay";
    EXPECT_EQ(infoOf(left[0])->serial, 1);
    EXPECT_EQ(infoOf(left[1])->serial, 2);
}

TEST_F(ZRCarDecoTest, StickerAtTheBodysLowerLeftLandsAtTextureOrigin)
{
    build(2);
    const float width = view->getCar()->getContentSize().width;
    // The body picture is centred on x = 0 with its bottom at y = 0, so its lower left corner is
    // at minus half the width. For a width of 400 that is x = -200, which must become 0 in the
    // copy's coordinates.
    VKSprite* s = sticker(2, Vec2(-width / 2, 0));
    s->setRotationSkewX(15.0f);
    s->setScaleX(0.5f);
    view->addPasterAttach(s, 2, nullptr);
    engine::Sprite* copy = view->getPasterList().back();
    EXPECT_NEAR(copy->getPositionX(), 0.0f, 0.001f);
    EXPECT_NEAR(copy->getPositionY(), 0.0f, 0.001f);
    EXPECT_EQ(copy->getRotationSkewX(), 15.0f);
    EXPECT_EQ(copy->getScaleX(), 0.5f);
}

TEST_F(ZRCarDecoTest, SavesStickersAsNumberedRecords)
{
    build(2);
    view->saveFile();
    {
        ZRCarData stored;
        // An empty text still counts as one record, so a count of 1 does not prove that a sticker
        // is stored; only the empty number list tells the two apart.
        EXPECT_EQ(stored.getPaterNum(2), 1) << "no sticker saves an empty text";
        std::vector<float> numbers;
        stored.getPaterInfo(2, 1, numbers);
        EXPECT_TRUE(numbers.empty());
    }
    // Sticker ids run 4, 5, 6 while serials run 1, 2, 3, so record n must begin with n and 3 + n,
    // and swapped fields would show.
    for (int n = 0; n < 3; ++n)
        view->addPasterAttach(sticker(4 + n, Vec2(10.0f * n, 20)), 4 + n, nullptr);
    ASSERT_TRUE(view->saveFile());
    ZRCarData stored;
    ASSERT_EQ(stored.getPaterNum(2), 3);
    for (int n = 1; n <= 3; ++n)
    {
        SCOPED_TRACE(n);
        std::vector<float> numbers;
        stored.getPaterInfo(2, n, numbers);
        ASSERT_EQ(numbers.size(), 8u);
        EXPECT_EQ(numbers[0], static_cast<float>(n));
        EXPECT_EQ(numbers[1], static_cast<float>(3 + n));
    }
    EXPECT_EQ(stored.getSelectCurCar(), 2);
}

TEST_F(ZRCarDecoTest, LoadedStickersSaveAheadOfNewOnes)
{
    build(1);
    view->addDecoPointLayer();
    view->addPasterAttach(sticker(5, Vec2(0, 20)), 5, nullptr);
    auto* point = dynamic_cast<ZRCarStruct::carDecoPointLayerInfo*>(view->getDecoPointByID(2)->getUserObject());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->decoId, 0);
    // The decoration is changed directly in the point's user object; saveFile has to pick it up
    // from there, with no setter called in between.
    point->decoId = 7;
    ASSERT_TRUE(view->saveFile());
    ZRCarData stored;
    const std::vector<ZRCarData::PaterRecord> records = stored.getPaterList(1);
    // Two loaded records plus the new one; the assertion also guards the fixed indexes below.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].serial, 1);
    EXPECT_EQ(records[2].serial, 3);
    EXPECT_EQ(records[2].pasterId, 5);
    EXPECT_EQ(stored.getDecoIdByIndex(1, 2), 7);
    EXPECT_EQ(stored.getSelectCurCar(), 1);
}

TEST_F(ZRCarDecoTest, DecoPointsHoldTheirSkeletonsAndSaveTheirDecoration)
{
    build(3);
    view->addDecoPointLayer();
    const std::vector<VKLayer*> points = view->getDecoPointList();
    ASSERT_EQ(points.size(), 3u);
    VKLayer* empty = view->getDecoPointByID(2);
    ASSERT_NE(empty, nullptr);
    auto* invisible = dynamic_cast<VKSkeletonAnimation*>(empty->getChildByName("sprite"));
    // A point without a decoration still carries a skeleton, loaded from the file of decoration 1
    // and kept at opacity 0, so code looking for "sprite" finds a node at an empty point too.
    ASSERT_NE(invisible, nullptr) << "decoId 0 still holds a skeleton";
    EXPECT_EQ(invisible->getSkeletonDataFile(), "game/skeleton/p008/deco01.json");
    EXPECT_EQ(invisible->getOpacity(), 0);
    auto* twelve = dynamic_cast<VKSkeletonAnimation*>(view->getDecoPointByID(3)->getChildByName("sprite"));
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->getSkeletonDataFile(), "game/skeleton/p008/deco12.json");
    EXPECT_EQ(view->getDecoPointByID(4), nullptr);

    auto* info = dynamic_cast<ZRCarStruct::carDecoPointLayerInfo*>(empty->getUserObject());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pointIndex, 2);
    info->decoId = 12;
    ASSERT_TRUE(view->saveFile());
    ZRCarData stored;
    EXPECT_EQ(stored.getDecoIdByIndex(3, 2), 12);
    // Point 1 was not touched, so saving point 2 must leave its stored decoration as it was.
    EXPECT_EQ(stored.getDecoIdByIndex(3, 1), 2);
}

TEST_F(ZRCarDecoTest, NoDecoPointsHolderBuildsNoMarker)
{
    // Without the holder addDecoPointLayer must give up with one log line and leave the list
    // empty, rather than fail.
    build(1, false);
    view->addDecoPointLayer();
    EXPECT_TRUE(view->getDecoPointList().empty());
    EXPECT_EQ(m_engine.countLogLines("no decoPoints"), 1);
}
