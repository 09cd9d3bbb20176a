/*
 * Drives HallKite through the key-value store: a test saves a shape, a material and two part
 * lists, calls HallKite::create, and then inspects the node tree or the null result. The values
 * must be stored before create, since create takes no arguments. Redirected file lookups are put
 * back when the fixture is destroyed. One case also renders the body and reads its pixels, which
 * needs a GL view.
 */
#include "game/mainmap/HallKite.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Member order matters here. The engine is declared first, so it exists when the initializers
// below it read the file settings, and it is still alive while the destructor body restores them.
class HallKiteTest : public ::testing::Test
{
protected:
    ~HallKiteTest() override
    {
        // FileUtils is shared by the whole process, so a root or search path changed by one test
        // would otherwise carry over into the next.
        engine::FileUtils::getInstance().setAssetRoot(m_assetRoot);
        engine::FileUtils::getInstance().setSearchPaths(m_searchPaths);
    }

    // Writes all four keys on every call, so a table-driven test cannot mix one case's values with
    // those of the case before it.
    void storeKite(int shape, int material, const std::string& wings, const std::string& tails)
    {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        store.setIntegerForKey("P001_kiteNo", shape);
        store.setIntegerForKey("P001_materialNo", material);
        store.setStringForKey("P001_wingNo", wings);
        store.setStringForKey("P001_tailNo", tails);
    }

    // The layout of the failure cases: shape 1 without "linkNode", shape 5 without a picture.
    void useFixtureLayout()
    {
        // Shape 1 builds from the regular assets, so its failure case only works if the layout in
        // this directory is found ahead of the regular one.
        engine::FileUtils::getInstance().addSearchPath(std::string(VELLI_TEST_DATA) + "/game/mainmap/data/kite/",
                                                       true);
    }

    // Searches the whole kite for the shape's layer but takes the holder only from that layer's
    // direct children, so a same-named holder under another shape cannot be returned. Gives null
    // when either is absent.
    static engine::Node* holder(HallKite* kite, int shape, const std::string& name)
    {
        engine::Node* shapeLayer = engine::TestEngine::findNode(kite, "kite0" + std::to_string(shape));
        return shapeLayer ? shapeLayer->getChildByName(name) : nullptr;
    }

    // Returns an empty string for a null holder, for a child count other than one, for a child
    // that is no skeleton and for an idle track 0. A comparison with an animation name then fails
    // cleanly instead of crashing.
    static std::string playing(engine::Node* tailHolder)
    {
        if (!tailHolder || tailHolder->getChildrenCount() != 1)
            return "";
        auto* tail = dynamic_cast<VKSkeletonAnimation*>(tailHolder->getChildren().front());
        engine::TrackEntry* entry = tail ? tail->getCurrent(0) : nullptr;
        return entry ? entry->getAnimation().getName() : "";
    }

    engine::TestEngine engine;
    std::string m_assetRoot = engine::FileUtils::getInstance().getAssetRoot();
    std::vector<std::string> m_searchPaths = engine::FileUtils::getInstance().getSearchPaths();
};

} // namespace

TEST_F(HallKiteTest, StoredListsGiveThePlaces)
{
    const struct
    {
        const char* label;
        std::string wings;
        std::string tails;
        std::vector<int> wingList;
        std::vector<int> tailList;
    } cases[] = {
        {"empty lists are one empty place", "", "", {0}, {0}},
        {"trailing comma adds no place", "", "2,0,3,", {0}, {2, 0, 3}},
        {"inner empty entry reads 0", "1,2,", "2,,3", {1, 2}, {2, 0, 3}},
        {"one entry", "2,", "1,", {2}, {1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        storeKite(3, 1, c.wings, c.tails);
        HallKite* kite = HallKite::create();
        ASSERT_NE(kite, nullptr);
        EXPECT_EQ(kite->getKiteNo(), 3);
        EXPECT_EQ(kite->getMaterialNo(), 1);
        EXPECT_EQ(kite->getWingList(), c.wingList);
        EXPECT_EQ(kite->getTailList(), c.tailList);
        for (size_t i = 0; i < 3; ++i)
        {
            // A place beyond the end of the list counts as kind 0 and must stay empty. With tails
            // "1," the list is {1}: place 1 expects one child, places 2 and 3 expect none.
            const int kind = i < c.tailList.size() ? c.tailList[i] : 0;
            engine::Node* tailHolder = holder(kite, 3, "Stail0" + std::to_string(i + 1));
            ASSERT_NE(tailHolder, nullptr);
            EXPECT_EQ(tailHolder->getChildrenCount(), kind == 0 ? 0u : 1u) << "tail place " << i + 1;
        }
        for (size_t j = 0; j < 2; ++j)
        {
            const int kind = j < c.wingList.size() ? c.wingList[j] : 0;
            engine::Node* wingHolder = holder(kite, 3, "Swing0" + std::to_string(j + 1));
            ASSERT_NE(wingHolder, nullptr);
            EXPECT_EQ(wingHolder->getChildrenCount(), kind == 0 ? 0u : 1u) << "wing place " << j + 1;
        }
    }
}

TEST_F(HallKiteTest, ShowsOnlyTheStoredShapeWithItsStringNode)
{
    storeKite(3, 2, "1,", "1,");
    HallKite* kite = HallKite::create();
    ASSERT_NE(kite, nullptr);
    engine::Node* shape3 = engine::TestEngine::findNode(kite, "kite03");
    ASSERT_NE(shape3, nullptr);
    EXPECT_TRUE(shape3->isVisible());
    // The layers of other shapes stay in the tree and are merely hidden, which is why this lookup
    // can be dereferenced.
    EXPECT_FALSE(engine::TestEngine::findNode(kite, "kite01")->isVisible());
    EXPECT_EQ(kite->getLineNode(), shape3->getChildByName("linkNode"));
    // Without this check the comparison above would also pass if both sides were null.
    EXPECT_NE(kite->getLineNode(), nullptr);
}

TEST_F(HallKiteTest, NoKiteWhenTheShapeCannotBeBuilt)
{
    const struct
    {
        const char* label;
        int shape;
        bool isFixture;
        const char* logLine;
    } cases[] = {
        {"no kite made", 0, false, nullptr},
        {"shape without a sub-layer", 9, false, "initKite: no shape kite09"},
        {"negative shape", -1, false, "initKite: no shape kite-1"},
        {"sub-layer without linkNode", 1, true, "initKite: kite01 has no linkNode"},
        {"shape picture missing", 6, true, "initKite: cannot load game/p001_kite_side/main/Smain06A.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The added search path stays in force for the rest of the loop, so the fixture cases have
        // to come after those that use the regular layout.
        if (c.isFixture)
            useFixtureLayout();
        // Clearing the log per case keeps a message from an earlier case from satisfying the check
        // below.
        engine.clearLog();
        storeKite(c.shape, 1, "1,", "1,");
        EXPECT_EQ(HallKite::create(), nullptr);
        // Shape 0 means that no kite was made, an ordinary state, so only the null result is
        // checked for it.
        if (c.logLine)
        {
            EXPECT_TRUE(engine.hasLogLine(c.logLine));
        }
    }
}

TEST_F(HallKiteTest, MissingLayoutGivesNoKite)
{
    // Replaces the root rather than adding a path, so the regular layout can no longer be found.
    // Shape 1 is used because it builds normally, which leaves the layout as the cause of failure.
    engine::FileUtils::getInstance().setAssetRoot(std::string(VELLI_TEST_DATA) + "/game/mainmap/data/");
    storeKite(1, 1, "", "");
    EXPECT_EQ(HallKite::create(), nullptr);
    EXPECT_TRUE(engine.hasLogLine("init: cannot load game/json/p001_kite_side.json"));
}

TEST_F(HallKiteTest, MissingPartsLeaveTheirPlaceEmpty)
{
    // Wing kind 7 and tail kind 8 have no files; wing place 3 and tail place 4 no holder.
    storeKite(3, 9, "7,1,2,", "8,1,0,3,");
    HallKite* kite = HallKite::create();
    ASSERT_NE(kite, nullptr);
    EXPECT_EQ(holder(kite, 3, "Swing01")->getChildrenCount(), 0u);
    // A part that cannot be loaded does not shift the later ones: the list {7,1,2} leaves place 1
    // empty and still puts kind 1 in place 2.
    EXPECT_EQ(holder(kite, 3, "Swing02")->getChildrenCount(), 1u);
    EXPECT_EQ(holder(kite, 3, "Stail01")->getChildrenCount(), 0u);
    EXPECT_EQ(holder(kite, 3, "Stail02")->getChildrenCount(), 1u);
    EXPECT_EQ(holder(kite, 3, "Stail03")->getChildrenCount(), 0u);
    EXPECT_NE(kite->getLineNode(), nullptr);
}

TEST_F(HallKiteTest, TailsSwitchBetweenIdleAndFlight)
{
    // The 0 in the middle leaves place 2 empty, so both play methods have to pass over a holder
    // without a tail and still reach place 3.
    storeKite(3, 1, "", "1,0,3,");
    HallKite* kite = HallKite::create();
    ASSERT_NE(kite, nullptr);
    engine::Node* first = holder(kite, 3, "Stail01");
    engine::Node* third = holder(kite, 3, "Stail03");
    EXPECT_EQ(playing(first), "aniIdle");
    EXPECT_EQ(playing(third), "aniIdle");

    kite->playMoveAni();
    EXPECT_EQ(playing(first), "aniKite");
    EXPECT_EQ(playing(third), "aniKite");
    auto* tail = dynamic_cast<VKSkeletonAnimation*>(first->getChildren().front());
    ASSERT_NE(tail, nullptr);
    engine::TrackEntry* flight = tail->getCurrent(0);
    engine::Scene* scene = engine::Scene::create();
    // The kite has to be in the running scene for its animation time to advance.
    scene->addChild(kite);
    engine.runScene(scene);
    engine.step(20);
    // The flight must have made progress, or the unchanged time checked below would not tell a
    // continued animation from a restarted one.
    ASSERT_GT(flight->getTime(), 0.0f);
    const float flown = flight->getTime();
    kite->playMoveAni();
    // A second playMoveAni during flight must keep the same track entry and its time. Exact
    // equality holds because no frame is stepped in between.
    EXPECT_EQ(tail->getCurrent(0), flight);
    EXPECT_EQ(flight->getTime(), flown);

    kite->playIdleAni();
    EXPECT_EQ(playing(first), "aniIdle");
    EXPECT_EQ(playing(third), "aniIdle");
}

TEST_F(HallKiteTest, BodyIsTheMaterialCutOutByTheShape)
{
    std::unique_ptr<engine::GLView> view = engine::GLView::createHeadless(engine::Size(1363, 768));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    storeKite(1, 1, "", "");
    HallKite* kite = HallKite::create();
    ASSERT_NE(kite, nullptr);
    engine::RenderTexture* body = kite->getBodyTexture();
    ASSERT_NE(body, nullptr);
    engine::Node* figure = holder(kite, 1, "Sfigure01");
    ASSERT_NE(figure, nullptr);
    // The rendered body stands in for the figure node, so it must share its position, drawing
    // order and parent.
    EXPECT_EQ(body->getPosition(), figure->getPosition());
    EXPECT_EQ(body->getLocalZOrder(), figure->getLocalZOrder());
    EXPECT_EQ(body->getParent(), figure->getParent());

    engine::Image* image = body->createImage();
    ASSERT_NE(image, nullptr);
    // The pixel lookup below assumes rows of 32 pixels, so a different width has to end the test
    // here.
    ASSERT_EQ(image->getWidth(), 32);
    const uint8_t* pixels = image->getData();
    auto pixel = [&](int x, int y) {
        // Four bytes per pixel, row by row: pixel (16, 16) starts at byte (16 * 32 + 16) * 4 =
        // 2112.
        const uint8_t* p = pixels + (y * 32 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Material 1 is red; the shape is a diamond, clear in the corners.
    EXPECT_EQ(pixel(16, 16), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(31, 31), (std::vector<int>{0, 0, 0, 0}));
}
