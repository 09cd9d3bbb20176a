/*
 * Creates costumed characters, changes their cloth, item and hat, and checks which picture each
 * skeleton slot then shows and which numbers are stored. A number comes from the key-value store,
 * a default or the load type; it selects picture files by name, and the change methods store a new
 * number and dress the slots again. Region slots receive a picture of the model's own, while mesh
 * slots are painted into an atlas page shared by the models of one character. The first fixture
 * reads slots by file name; the second draws the page and reads its pixels. Both empty the pool
 * before the caches.
 */
#include "game/mainmap/ModelBase.h"

#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/clock/Random.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skin.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SlotPicture.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{

// Pictures are named by number and slot after the folder, for example "cloth02_body01.png" for
// cloth 2 on slot "body01".
const std::string kWolfFolder = "game/p031_costume/npc/wolf/clothesside/";
// A slot that shows nothing, and one that still shows its skeleton's own attachment.
const char* const kEmpty = "";
// Neither marker can be mistaken for a picture, since the expected picture paths end in ".png".
const char* const kSetup = "setup";
// A value no costume key holds, to tell an absent key from a stored one.
constexpr int kAbsent = -99;

engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

// The picture file a slot shows: kEmpty for nothing, kSetup for the skeleton's own attachment.
std::string shownPicture(ModelBase* model, const char* slotName)
{
    const engine::Slot* slot = model->findSlot(slotName);
    // A slot that does not exist answers like an empty one, so a misspelt slot name would satisfy
    // an expectation of kEmpty.
    if (!slot || !slot->getAttachment())
        return kEmpty;
    const engine::Attachment* shown = slot->getAttachment();
    // Attachments put on by the costume code are regions named "vkattachment"; meshes and regions
    // of other names count as the skeleton's own.
    if (shown->getType() != engine::AttachmentType::Region || shown->getName() != "vkattachment")
        return kSetup;
    // The type check above makes the cast valid. A costume picture is a page of its own, so the
    // page's name is the picture's file.
    return static_cast<const engine::RegionAttachment*>(shown)->getRegion()->page->name;
}

class ModelBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = engine::Scene::create();
        engine.runScene(scene);
    }
    void TearDown() override
    {
        // A test's hook may hold a reference to a local counter that is gone by now, so it is
        // cleared before anything here could set off a purge.
        engine::Director::getInstance()->setPurgeCachedDataHook({});
        // Pending releases come first, so that models let go of their skeleton data and textures
        // before the caches drop theirs.
        engine::AutoreleasePool::getInstance().drain();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    struct SlotPicture
    {
        const char* slot;
        std::string file;
    };
    // The expectations are non-fatal and traced by slot, so one run reports every slot that is
    // wrong.
    void expectPictures(ModelBase* model, const std::vector<SlotPicture>& expected)
    {
        for (const SlotPicture& e : expected)
        {
            SCOPED_TRACE(e.slot);
            EXPECT_EQ(shownPicture(model, e.slot), e.file);
        }
    }

    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
};

// With nothing stored, cloth and hat default to 1 and the item to -1, which stands for no item.
// The picture list covers each way a slot can end up: dressed, emptied, skipped or left with its
// own attachment.
TEST_F(ModelBaseTest, FreshWolfWearsClothOneNoItemAndHatOne)
{
    ModelBase* wolf = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->getSkeletonDataFile(), "game/skeleton/npc/wolf/wolfside.json");
    EXPECT_EQ(wolf->getCurrentClothNo(), 1);
    EXPECT_EQ(wolf->getCurrentItemNo(), -1);
    EXPECT_EQ(wolf->getCurrentHatNo(), 1);
    expectPictures(wolf, {
                             {"body01", kWolfFolder + "cloth01_body01.png"},
                             {"arml", kWolfFolder + "cloth01_arml.png"},
                             {"legr", kWolfFolder + "cloth01_legr.png"},
                             // Hats are named like cloths, with the hat number.
                             {"hat", kWolfFolder + "cloth01_hat.png"},
                             {"glasses", kWolfFolder + "cloth01_glasses.png"},
                             // item-1 has no picture.
                             {"item01", kEmpty},
                             {"item02", kEmpty},
                             // A picture exists, but the slot has no setup attachment.
                             {"handl", kEmpty},
                             // The mesh keeps its attachment; its picture went into the page.
                             {"body02", kSetup},
                             // Not a costume slot.
                             {"diying", kSetup},
                         });
    ASSERT_NE(wolf->getSkeleton().getSkin(), nullptr);
    EXPECT_EQ(wolf->getSkeleton().getSkin()->getName(), "Empty");
    // Reading the defaults stores nothing.
    for (const char* key : {"wolfClothNo", "wolfItemNo", "wolfHatNo"})
    {
        SCOPED_TRACE(key);
        // kAbsent has to differ from -1, because -1 is a real stored value for the item.
        EXPECT_EQ(store().getIntegerForKey(key, kAbsent), kAbsent);
    }
}

// One table entry gives the number, the lower-case name used in paths and the capitalised name.
TEST_F(ModelBaseTest, NamesComeFromTheFriendsTable)
{
    ModelBase* primitive = ModelBase::create(ModelNamePrimitive, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->getModelName(), ModelNamePrimitive);
    EXPECT_EQ(primitive->getModelNo(), 3);
    EXPECT_EQ(primitive->getModelNameStr(), "primitive");
    EXPECT_EQ(primitive->getModelUpperNameStr(), "Primitive");
    EXPECT_EQ(shownPicture(primitive, "body01"), "game/p031_costume/npc/primitive/clothesside/cloth01_body01.png");
}

// Keys start with the character's name, as in "wolfClothNo", so the wolf's choices leave the boy
// on his defaults. Cloth, item and hat are set to show that each number steers only its own slots.
TEST_F(ModelBaseTest, StoredChoicesDressTheFriendOnly)
{
    store().setIntegerForKey("wolfClothNo", 2);
    store().setIntegerForKey("wolfItemNo", 3);
    store().setIntegerForKey("wolfHatNo", 3);
    ModelBase* wolf = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeStored);
    ModelBase* boy = ModelBase::create(ModelNameBoy, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(wolf, nullptr);
    ASSERT_NE(boy, nullptr);
    EXPECT_EQ(wolf->getCurrentClothNo(), 2);
    EXPECT_EQ(wolf->getCurrentItemNo(), 3);
    EXPECT_EQ(wolf->getCurrentHatNo(), 3);
    expectPictures(wolf, {
                             {"body01", kWolfFolder + "cloth02_body01.png"},
                             {"item01", "game/p031_costume/item/image/item03_item01.png"},
                             // Item 3 is held in the item01 slot only: there is no item02 picture.
                             {"item02", kEmpty},
                             {"hat", kWolfFolder + "cloth03_hat.png"},
                             // Hat 3 has no glasses.
                             {"glasses", kEmpty},
                         });
    EXPECT_EQ(boy->getCurrentClothNo(), 1);
    EXPECT_EQ(boy->getCurrentItemNo(), -1);
    EXPECT_EQ(shownPicture(boy, "body01"), "game/p031_costume/npc/boy/clothesside/cloth01_body01.png");
}

TEST_F(ModelBaseTest, LoadTypeChoosesTheClothWithoutStoringIt)
{
    struct Case
    {
        const char* label;
        // kAbsent here means that nothing is written to the store for the case.
        int stored;
        ClothLoadType load;
        int expectedCloth;
    };
    const Case cases[] = {
        {"stored, nothing stored", kAbsent, ClothLoadTypeStored, 1},
        {"stored", 2, ClothLoadTypeStored, 2},
        {"cloth 1 over stored 2", 2, ClothLoadTypeCloth1, 1},
        {"cloth 3 over stored 2", 2, ClothLoadTypeCloth3, 3},
        {"unknown load type: the stored cloth", 2, static_cast<ClothLoadType>(5), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        store().useMemory();
        // Writing the marker itself would make the key present, and the first case needs it
        // missing.
        if (c.stored != kAbsent)
            store().setIntegerForKey("dragonClothNo", c.stored);
        ModelBase* dragon = ModelBase::create(ModelNameDragon, ModelTypeSide, c.load);
        ASSERT_NE(dragon, nullptr);
        EXPECT_EQ(dragon->getCurrentClothNo(), c.expectedCloth);
        // Also covers the first case: with nothing stored the read falls back to kAbsent, which
        // equals c.stored.
        EXPECT_EQ(store().getIntegerForKey("dragonClothNo", kAbsent), c.stored);
        char file[96];
        // "%02d" pads to two digits, so cloth 3 looks for "cloth03_arml.png".
        std::snprintf(file, sizeof(file), "game/p031_costume/npc/dragon/clothesside/cloth%02d_arml.png",
                      c.expectedCloth);
        EXPECT_EQ(shownPicture(dragon, "arml"), file);
    }
}

// The seeds are fixed, so the outcome repeats from run to run. Fair draws would miss one of three
// cloths in 40 tries less than once in a million. Comparing whole sets also proves that nothing
// outside 1 to 3 was drawn.
TEST_F(ModelBaseTest, RandomLoadTypeDrawsEachClothFromOneToThree)
{
    store().setIntegerForKey("alienClothNo", 2);
    std::set<int> drawn;
    for (uint32_t seed = 0; seed < 40; ++seed)
    {
        engine::Random::seedEngine(seed);
        ModelBase* alien = ModelBase::create(ModelNameAlien, ModelTypeSide, ClothLoadTypeRandom);
        ASSERT_NE(alien, nullptr);
        drawn.insert(alien->getCurrentClothNo());
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
    // The drawn cloth is for this model only; the stored choice stays 2.
    EXPECT_EQ(store().getIntegerForKey("alienClothNo", kAbsent), 2);
}

TEST_F(ModelBaseTest, ChangeClothStoresAndRedressesOnlyANewNumber)
{
    int purges = 0;
    // The hook counts purges of cached data, which shows whether a change really dressed the model
    // again.
    engine::Director::getInstance()->setPurgeCachedDataHook([&purges] { ++purges; });
    ModelBase* wolf = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(wolf, nullptr);

    // Cloth 1 is already worn, by default and not from the store. The call must not write that
    // default into the store, nor purge.
    wolf->changeCloth(1);
    EXPECT_EQ(store().getIntegerForKey("wolfClothNo", kAbsent), kAbsent);
    EXPECT_EQ(purges, 0);

    wolf->changeCloth(3);
    EXPECT_EQ(wolf->getCurrentClothNo(), 3);
    EXPECT_EQ(store().getIntegerForKey("wolfClothNo", kAbsent), 3);
    // One purge for the whole change, however many slots were redressed.
    EXPECT_EQ(purges, 1);
    expectPictures(wolf, {
                             {"body01", kWolfFolder + "cloth03_body01.png"},
                             // Cloth 3 has no picture here: the slot is emptied, not left on cloth 1.
                             {"legr", kEmpty},
                             // The hat is its own choice.
                             {"hat", kWolfFolder + "cloth01_hat.png"},
                         });

    wolf->changeCloth(2);
    // Cloth 3 left this slot empty, yet cloth 2 fills it again. Whether a slot takes a picture
    // therefore depends on its setup attachment, not on what it shows at the moment.
    EXPECT_EQ(shownPicture(wolf, "legr"), kWolfFolder + "cloth02_legr.png");
    EXPECT_EQ(store().getIntegerForKey("wolfClothNo", kAbsent), 2);
    // A fresh model of the friend wears what was stored.
    ModelBase* again = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getCurrentClothNo(), 2);
}

// Asking for the item already held puts it away, and any other number replaces it directly. The
// steps share one zombie, so each starts from the result of the one before: 3, then none, then 9,
// then 1.
TEST_F(ModelBaseTest, ChangeItemTwiceTakesItOff)
{
    ModelBase* zombie = ModelBase::create(ModelNameZombie, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(zombie, nullptr);
    struct Step
    {
        const char* label;
        int item;
        int expected;
        const char* item01;
    };
    const Step steps[] = {
        {"on", 3, 3, "game/p031_costume/item/image/item03_item01.png"},
        {"same again: off", 3, -1, kEmpty},
        {"another", 9, 9, "game/p031_costume/item/image/item09_item01.png"},
        {"switch", 1, 1, "game/p031_costume/item/image/item01_item01.png"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        zombie->changeItem(s.item);
        EXPECT_EQ(zombie->getCurrentItemNo(), s.expected);
        // Taking an item off stores -1 instead of removing the key, so the choice of no item is
        // kept too.
        EXPECT_EQ(store().getIntegerForKey("zombieItemNo", kAbsent), s.expected);
        EXPECT_EQ(shownPicture(zombie, "item01"), s.item01);
    }
}

TEST_F(ModelBaseTest, ChangeHatDoesNotToggle)
{
    ModelBase* vampire = ModelBase::create(ModelNameVampire, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(vampire, nullptr);
    const std::string folder = "game/p031_costume/npc/vampire/clothesside/";

    // Hat 1 is the default already worn, so nothing is stored, just as with a cloth.
    vampire->changeHat(1);
    EXPECT_EQ(store().getIntegerForKey("vampireHatNo", kAbsent), kAbsent);
    vampire->changeHat(2);
    // Where an item would come off, the repeated hat stays on.
    vampire->changeHat(2);
    EXPECT_EQ(vampire->getCurrentHatNo(), 2);
    EXPECT_EQ(store().getIntegerForKey("vampireHatNo", kAbsent), 2);
    // The hat number reaches the slots "hat", "hat01" and "glasses"; "body01" stays with cloth 1.
    expectPictures(vampire, {
                                {"hat", folder + "cloth02_hat.png"},
                                {"hat01", folder + "cloth02_hat01.png"},
                                {"glasses", folder + "cloth02_glasses.png"},
                                {"body01", folder + "cloth01_body01.png"},
                            });
}

TEST_F(ModelBaseTest, ShadowShowsAndHides)
{
    ModelBase* boy = ModelBase::create(ModelNameBoy, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(boy, nullptr);
    // The fade below needs the model in the running scene to advance with the engine's steps.
    scene->addChild(boy);

    boy->showShadow();
    EXPECT_EQ(shownPicture(boy, "diying"), "game/p031_costume/shadow.png");
    // A second call changes nothing, so callers need not track whether the shadow is already
    // shown.
    boy->showShadow();
    EXPECT_EQ(shownPicture(boy, "diying"), "game/p031_costume/shadow.png");

    boy->hideShadow(true);
    engine.stepSeconds(0.1f);
    // The fade is caught midway: still visible after 0.1 s, gone after 0.25 s in all.
    EXPECT_GT(boy->getSlotOpacity("diying"), 0);
    engine.stepSeconds(0.15f);
    EXPECT_EQ(boy->getSlotOpacity("diying"), 0);
    // Fading brings only the opacity to 0 and leaves the picture on the slot; hiding without a
    // fade takes the picture off at once.
    EXPECT_EQ(shownPicture(boy, "diying"), "game/p031_costume/shadow.png");

    boy->hideShadow(false);
    EXPECT_EQ(shownPicture(boy, "diying"), kEmpty);
}

// Creation fails with null and one of two messages: a number that names no character is reported
// by number, while a known character without that view is reported by the skeleton path that could
// not be built.
TEST_F(ModelBaseTest, UnbuildableSkeletonAnswersNullWithALogLine)
{
    struct Case
    {
        const char* label;
        ModelName name;
        ModelType type;
        const char* line;
    };
    const Case cases[] = {
        {"no front view", ModelNameWolf, ModelTypeFront,
         "ModelBase::create: cannot build the skeleton game/skeleton/npc/wolf/wolffront"},
        {"no skeleton for Velli here", ModelNameVelli, ModelTypeSide,
         "ModelBase::create: cannot build the skeleton game/skeleton/npc/velli/velliside"},
        {"not a character", static_cast<ModelName>(8), ModelTypeSide, "ModelBase::create: no character 8"},
        {"none", ModelNameNone, ModelTypeSide, "ModelBase::create: no character -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without this, a line logged by an earlier case could satisfy the check.
        engine.clearLog();
        EXPECT_EQ(ModelBase::create(c.name, c.type, ClothLoadTypeStored), nullptr);
        EXPECT_TRUE(engine.hasLogLine(c.line));
    }
    // A null file name is answered with null as well.
    EXPECT_EQ(ModelBase::createWithFile(nullptr, 1.0f), nullptr);
}

// The mesh slots' pictures are written into the friend's atlas page; read it back through GL.
class ModelBaseMeshTest : public engine::RenderTest
{
protected:
    void TearDown() override
    {
        engine::AutoreleasePool::getInstance().drain();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        // The base class comes last, so the textures are released while the rendering set-up still
        // stands.
        engine::RenderTest::TearDown();
    }

    // The page pixel at the centre of the slot's setup attachment.
    engine::Color4B pagePixelUnder(ModelBase* model, const char* slotName)
    {
        const engine::Slot* slot = model->findSlot(slotName);
        engine::AttachmentPixelRect rect;
        // A colour unlike the cloth colours, so a missing slot or attachment fails the comparison
        // instead of reading an unset rectangle.
        if (!slot || !engine::SlotPicture::findPixelRect(slot->getAttachment(), rect))
            return engine::Color4B(1, 2, 3, 4);
        // The middle is taken to stay clear of blended edges; an odd width rounds down, so 25 wide
        // gives column 12 of the rectangle.
        return pageAt(rect.texture.texture, rect.x + rect.width / 2, rect.y + rect.height / 2,
                      rect.texture.pixelHeight);
    }

    // Draws the whole page as a sprite with its lower left corner at the origin, so that page
    // pixels and screen pixels line up.
    engine::Color4B pageAt(engine::Ref* page, int column, int row, int pageHeight)
    {
        engine::Sprite* sheet = engine::Sprite::createWithTexture(dynamic_cast<engine::Texture2D*>(page));
        sheet->setAnchorPoint(engine::Vec2::ZERO);
        drawTree(sheet);
        // Page rows count from the top but pixels are read from the bottom: on a page 512 high,
        // row 0 is read at 511.
        return pixelAt(column, pageHeight - 1 - row);
    }
};

TEST_F(ModelBaseMeshTest, MeshSlotsArePaintedIntoThePage)
{
    // The fixture pictures for the mesh slots are plain fills, one colour to each cloth number, so
    // a single pixel tells which cloth was painted.
    const engine::Color4B cloth1(200, 40, 40, 255);
    const engine::Color4B cloth2(40, 200, 40, 255);
    const engine::Color4B cloth3(40, 40, 200, 255);
    ModelBase* wolf = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(wolf, nullptr);
    const engine::Slot* body = wolf->findSlot("body");
    ASSERT_NE(body->getAttachment(), nullptr);
    // The whole test rests on this slot being a mesh; a region slot would get its own picture and
    // leave the page alone.
    ASSERT_EQ(body->getAttachment()->getType(), engine::AttachmentType::Mesh);
    engine::AttachmentPixelRect rect;
    ASSERT_TRUE(engine::SlotPicture::findPixelRect(body->getAttachment(), rect));
    // Nothing is packed in the page's last column.
    const engine::Color4B unpainted = pageAt(rect.texture.texture, rect.texture.pixelWidth - 1, 0,
                                             rect.texture.pixelHeight);

    EXPECT_TRUE(engine::colorNear(pagePixelUnder(wolf, "body"), cloth1));
    EXPECT_TRUE(engine::colorNear(pagePixelUnder(wolf, "body02"), cloth1));

    // Cloth 3 has no "body02" picture: that mesh is blanked.
    wolf->changeCloth(3);
    EXPECT_TRUE(engine::colorNear(pagePixelUnder(wolf, "body"), cloth3));
    EXPECT_TRUE(engine::colorNear(pagePixelUnder(wolf, "body02"), unpainted));

    // One page for every wolf: a second one dressed otherwise repaints the first one's meshes, while the
    // region pictures stay each model's own.
    ModelBase* other = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeCloth2);
    ASSERT_NE(other, nullptr);
    // The first wolf still wears cloth 3, which left this mesh blank; it now shows cloth 2 because
    // the second wolf painted the same page. Models of one character dressed differently at the
    // same time cannot keep separate mesh pictures.
    EXPECT_TRUE(engine::colorNear(pagePixelUnder(wolf, "body02"), cloth2));
    EXPECT_EQ(shownPicture(wolf, "body01"), kWolfFolder + "cloth03_body01.png");
}

TEST_F(ModelBaseMeshTest, PurgeAfterAChangeKeepsThePicturesInUse)
{
    ModelBase* wolf = ModelBase::create(ModelNameWolf, ModelTypeSide, ClothLoadTypeStored);
    ASSERT_NE(wolf, nullptr);
    // Holds the wolf beyond the autorelease pool's claim until the matching release at the end, so
    // its slots can be read after the change.
    wolf->retain();
    // The purge runs inside the change, with the new pictures already on the slots.
    wolf->changeCloth(2);
    const engine::Slot* body01 = wolf->findSlot("body01");
    ASSERT_NE(body01->getAttachment(), nullptr);
    ASSERT_EQ(body01->getAttachment()->getName(), "vkattachment");
    const auto* region = static_cast<const engine::RegionAttachment*>(body01->getAttachment());
    // Pictures are cached under their path. Finding this one after the change shows that the purge
    // spared a texture in use.
    const engine::Ref* cached = engine::TextureCache::getInstance()->getTextureForKey(kWolfFolder + "cloth02_body01.png");
    EXPECT_NE(cached, nullptr);
    // The same object and not just an equal picture: the slot draws from the cached texture, with
    // no second copy loaded.
    EXPECT_EQ(region->getRegion()->page->texture.texture, cached);
    // The atlas page with the painted meshes has to come through the purge too, with cloth 2's
    // colour still in it.
    EXPECT_TRUE(engine::colorNear(pagePixelUnder(wolf, "body"), engine::Color4B(40, 200, 40, 255)));
    wolf->release();
}

} // namespace
