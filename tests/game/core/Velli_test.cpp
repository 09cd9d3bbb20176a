/*
 * Checks the dressed character Velli: which costume pictures her skeleton slots show for the
 * stored or given numbers, and how her happy and idle animations and their sounds hold each other
 * back. Stored choices go through the key-value store, loadClothes turns them into slot pictures,
 * and the tests read back the page name of each slot's region. Mesh slots keep their attachment,
 * so a separate render fixture reads their pixels instead. GameManager and the sound engine hold
 * state shared between Vellis, which is why both are reset between tests or cases.
 */
#include "game/core/Velli.h"

#include "HelpersTestSupport.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/GameManager.h"
#include "game/core/ThoughtBubble.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/Skin.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SlotPicture.h"
#include "platform/store/KeyValueStore.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

const char* const kCostumeFolder = "game/p031_costume/";
// The page of the skeleton's own pictures, as its atlas names it.
const char* const kOwnPage = "velli.png";

// Builds for example "game/p031_costume/hat/image/hat04_hat.png" from "hat" and "hat04_hat.png".
std::string costume(const std::string& type, const std::string& file)
{
    return kCostumeFolder + type + "/image/" + file;
}

// The picture file a region slot shows: a costume path, the skeleton's own page, or "" when empty.
std::string shownPicture(Velli* velli, const char* slotName)
{
    const engine::Slot* slot = velli->velliSkeleton->findSlot(slotName);
    // A mesh attachment also gives "", so an empty result proves an empty slot only for slots that
    // hold regions.
    if (!slot || !slot->getAttachment() || slot->getAttachment()->getType() != engine::AttachmentType::Region)
        return "";
    const auto* region = static_cast<const engine::RegionAttachment*>(slot->getAttachment());
    return region->getRegion() && region->getRegion()->page ? region->getRegion()->page->name : "";
}

class VelliTest : public HelpersFixture
{
protected:
    // The manager keeps the time of the last idle cloth sound for all Vellis. Destroying it before
    // and after each test keeps that time from silencing a sound in another test.
    VelliTest() { GameManager::destroy(); }
    ~VelliTest() override { GameManager::destroy(); }

    Velli* add(Velli* velli)
    {
        // A null Velli is passed through, so the caller's own assertion reports the failed
        // creation.
        if (velli)
            m_scene->addChild(velli);
        return velli;
    }

    // Starting the sound again gives a new id, so tests compare ids to tell a restart from a sound
    // left running. -1 means it has no id yet.
    static int audioId(const char* key) { return Common::sound.getFreeConParam(key)->audioId; }
    static std::string playing(Velli* velli) { return velli->velliSkeleton->getPlayingAnimationName(0); }
    static float duration(Velli* velli, const char* name)
    {
        const engine::Animation* animation = velli->velliSkeleton->getAnimation(name);
        return animation ? animation->getDuration() : 0.0f;
    }
    static void storeChoice(const std::string& type, int number)
    {
        engine::KeyValueStore::getInstance().setIntegerForKey("velli_select_" + type, number);
    }
    static int storedChoice(const std::string& type)
    {
        // A choice that was not stored reads as 1, so a test that wants to see 1 being written has
        // to store another number first.
        return engine::KeyValueStore::getInstance().getIntegerForKey("velli_select_" + type, 1);
    }
};

TEST_F(VelliTest, BuildsTheFrontSkinCentredOnTheNode)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliLayout, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    ASSERT_NE(velli->velliSkeleton->getSkeleton().getSkin(), nullptr);
    EXPECT_EQ(velli->velliSkeleton->getSkeleton().getSkin()->getName(), "front");
    EXPECT_EQ(velli->velliLayout->getParent(), velli);
    EXPECT_EQ(velli->velliLayout->getLocalZOrder(), 2);
    // The skeleton's root (her feet) stands on the node's position.
    velli->setPosition(300.0f, 200.0f);
    const engine::Vec2 feet = velli->velliSkeleton->convertToWorldSpace(engine::Vec2::ZERO);
    EXPECT_NEAR(feet.x, 300.0f, 0.01f);
    EXPECT_NEAR(feet.y, 200.0f, 0.01f);
    // Nothing is dressed yet: the costume slots show the skin's own pictures.
    EXPECT_EQ(shownPicture(velli, "head"), kOwnPage);
    EXPECT_EQ(storedChoice("hat"), 1) << "creating stores nothing";
}

TEST_F(VelliTest, LoadClothesFillsTheSlotsOfEachStoredChoice)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    struct Case
    {
        const char* label;
        const char* type;
        int number;
        std::map<std::string, std::string> shown;
    };
    // File names consist of type, two-digit number and slot, so hat 4 looks for hat04_hat,
    // hat04_hat01 and hat04_hat02. A slot without a matching file becomes empty and does not fall
    // back to the skin's picture. One Velli goes through the rows in order, so hat 1 after hat 4
    // also shows that the two extra slots are emptied again.
    const Case cases[] = {
        {"hat 4 fills three slots", "hat", 4,
         {{"hat", costume("hat", "hat04_hat.png")}, {"hat01", costume("hat", "hat04_hat01.png")},
          {"hat02", costume("hat", "hat04_hat02.png")}}},
        {"hat 1 fills one, the others stay cleared", "hat", 1,
         {{"hat", costume("hat", "hat01_hat.png")}, {"hat01", ""}, {"hat02", ""}}},
        {"item 3 fills item01", "item", 3, {{"item01", costume("item", "item03_item01.png")}, {"item02", ""}}},
        {"item 2 fills item02", "item", 2, {{"item01", ""}, {"item02", costume("item", "item02_item02.png")}}},
        {"item -1 fills none", "item", -1, {{"item01", ""}, {"item02", ""}}},
        {"head 9", "head", 9, {{"head", costume("head", "head09_head.png")}}},
        {"head 10 has no file", "head", 10, {{"head", ""}}},
        {"cloth 2 leaves the bag and cuffs empty", "cloth", 2,
         {{"army", costume("cloth", "cloth02_army.png")}, {"body02", costume("cloth", "cloth02_body02.png")},
          {"bag", ""}, {"shouzhuoy", ""}, {"shouzhuoz", ""}}},
        {"cloth 5 fills both cuffs", "cloth", 5,
         {{"army", ""}, {"shouzhuoy", costume("cloth", "cloth05_shouzhuoy.png")},
          {"shouzhuoz", costume("cloth", "cloth05_shouzhuoz.png")}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        storeChoice(c.type, c.number);
        velli->loadClothes();
        for (const auto& [slot, file] : c.shown)
            EXPECT_EQ(shownPicture(velli, slot.c_str()), file) << slot;
        // Back to 1, so that the next row changes a single type.
        storeChoice(c.type, 1);
    }
}

TEST_F(VelliTest, ClearingATypeEmptiesOnlyItsSlots)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    // One number dresses all four types at once, here hat04, head04, cloth04 and item04, without
    // touching the stored choices.
    velli->loadClothByID(4);
    EXPECT_EQ(shownPicture(velli, "hat02"), costume("hat", "hat04_hat02.png"));
    EXPECT_EQ(shownPicture(velli, "item02"), costume("item", "item04_item02.png"));
    EXPECT_EQ(storedChoice("hat"), 1) << "dressing by number stores nothing";

    velli->clearClothByType("hat");
    for (const char* slot : {"hat", "hat01", "hat02"})
        EXPECT_EQ(shownPicture(velli, slot), "") << slot;
    // The head picture must survive the removal of the hat; only the full clear below takes it
    // away.
    EXPECT_EQ(shownPicture(velli, "head"), costume("head", "head04_head.png"));

    velli->clearClothes();
    for (const char* slot : {"head", "army", "item02"})
        EXPECT_EQ(shownPicture(velli, slot), "") << slot;
    EXPECT_EQ(shownPicture(velli, "diying"), kOwnPage) << "the shadow is no costume";
}

TEST_F(VelliTest, LoadDefaultClothesStoresOneForEveryType)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    // Storing 7 first is what makes the check meaningful, because an entry that was never written
    // would read back as 1 as well.
    for (const char* type : {"hat", "head", "cloth", "item"})
        storeChoice(type, 7);
    velli->loadDefaultClothes();
    for (const char* type : {"hat", "head", "cloth", "item"})
        EXPECT_EQ(storedChoice(type), 1) << type;
    EXPECT_EQ(shownPicture(velli, "hat"), costume("hat", "hat01_hat.png"));
    EXPECT_EQ(shownPicture(velli, "item01"), costume("item", "item01_item01.png"));
}

TEST_F(VelliTest, WearingTheWornPieceTakesHeadAndItemOffOnly)
{
    Velli* velli = add(Velli::create(GameNumberCostume));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    // A costume piece of the board; kept across the frames stepped below.
    engine::Node* piece = engine::Node::create();
    piece->retain();
    struct Case
    {
        const char* label;
        const char* type;
        const char* slot;
        std::string file;
        bool comesOff;
    };
    const Case cases[] = {
        {"head", "head", "head", costume("head", "head03_head.png"), true},
        {"item", "item", "item01", costume("item", "item03_item01.png"), true},
        {"hat", "hat", "hat", costume("hat", "hat03_hat.png"), false},
        {"cloth", "cloth", "army", costume("cloth", "cloth03_army.png"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The stored number and the tag of the piece are both 3, so the piece tapped is the one
        // already worn. Head and item then come off and store -1, while hat and cloth stay on.
        storeChoice(c.type, 3);
        velli->loadClothes();
        // An empty track and a reset sound engine make sure that an animation or change sound
        // found afterwards comes from this tap.
        velli->velliSkeleton->clearTrack(0);
        Common::sound.reset();
        piece->setTag(3);

        velli->onWearMultiple(piece, c.type);
        EXPECT_EQ(storedChoice(c.type), c.comesOff ? -1 : 3);
        EXPECT_EQ(shownPicture(velli, c.slot), c.comesOff ? "" : c.file);
        EXPECT_EQ(playing(velli), "") << "taking off or re-tapping is no change to cheer";
        // isPlaying makes no record, so the later play still registers its file.
        EXPECT_FALSE(Common::sound.isPlaying("Velli:change"));

        if (c.comesOff)
        {
            // 0.6 s is longer than the half second in which a further reaction is refused, so the
            // second tap can both dress her and cheer.
            m_engine.stepSeconds(0.6f);
            velli->onWearMultiple(piece, c.type);
            EXPECT_EQ(storedChoice(c.type), 3) << "tapped again, it goes back on";
            EXPECT_EQ(shownPicture(velli, c.slot), c.file);
            EXPECT_TRUE(VKUtils::startWith(playing(velli), "aniHappy"));
            EXPECT_TRUE(Common::sound.isPlaying("Velli:change"));
        }
        storeChoice(c.type, 1);
        // The pause also clears that window before the next row, and choice 1 makes sure its type
        // starts from a known piece.
        m_engine.stepSeconds(1.1f);
    }
    piece->release();
}

TEST_F(VelliTest, OwnSoundsOnlyInTheCostumeScene)
{
    struct Case
    {
        const char* label;
        std::function<Velli*()> make;
        bool isSoundOn;
    };
    const Case cases[] = {
        {"costume scene", [] { return Velli::create(GameNumberCostume); }, true},
        {"no game number", [] { return Velli::create(); }, true},
        {"home", [] { return Velli::create(GameNumberHome); }, false},
        {"main map", [] { return Velli::create(GameNumberMainMap); }, false},
        {"finish popup", [] { return Velli::create(GameNumberFinishPopup); }, false},
        // A plain integer is a costume number, even 13.
        {"costume number 13", [] { return Velli::create(static_cast<int>(GameNumberCostume)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Common::sound.reset();
        // A new manager forgets the last cloth sound. Without this the 15 second gap would keep
        // the second row silent, although its sounds are on.
        GameManager::destroy();
        Velli* velli = add(c.make());
        ASSERT_NE(velli, nullptr);
        ASSERT_NE(velli->velliSkeleton, nullptr);
        velli->onPlayIdleAni(0.0f);
        EXPECT_EQ(hasPlayed("Velli:cloth"), c.isSoundOn);
        // The order matters: the idle step has started the cloth sound, so the happy reaction has
        // something to stop. hasPlayed looks at what was started, isPlaying at what still runs.
        velli->onPlayHappyAni();
        EXPECT_EQ(hasPlayed("Velli:change"), c.isSoundOn);
        EXPECT_FALSE(Common::sound.isPlaying("Velli:cloth")) << "the happy reaction stops the idle sound";
        velli->removeFromParent();
    }
}

TEST_F(VelliTest, CostumeNumberFormDressesEveryType)
{
    Velli* velli = add(Velli::create(5));
    ASSERT_NE(velli, nullptr);
    EXPECT_EQ(shownPicture(velli, "hat01"), costume("hat", "hat05_hat01.png"));
    EXPECT_EQ(shownPicture(velli, "head"), costume("head", "head05_head.png"));
    EXPECT_EQ(shownPicture(velli, "shouzhuoz"), costume("cloth", "cloth05_shouzhuoz.png"));
    EXPECT_EQ(shownPicture(velli, "item02"), costume("item", "item05_item02.png"));
    // The number passed to create is worn but not saved, so the stored choice still reads 1.
    EXPECT_EQ(storedChoice("head"), 1);
}

TEST_F(VelliTest, HappyReactionIsDebouncedAndNotRestarted)
{
    Velli* velli = add(Velli::create(GameNumberCostume));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    velli->onPlayChangeParticle("hat", 2);
    const std::string first = playing(velli);
    // Either of two happy animations may be chosen, so the name is kept and later compared instead
    // of being fixed.
    ASSERT_TRUE(first == "aniHappy1" || first == "aniHappy2") << first;
    const int firstChange = audioId("Velli:change");
    ASSERT_NE(firstChange, -1);
    // Kept to compare by address: if the animation were started again, the track would hold
    // another entry or its time would fall back.
    const engine::TrackEntry* entry = velli->velliSkeleton->getCurrent(0);

    // 29 frames (483 ms): refused; the sound has ended, so a reaction would have played it again.
    m_engine.step(29);
    ASSERT_FALSE(Common::sound.isPlaying("Velli:change"));
    velli->onPlayChangeParticle("hat", 3);
    EXPECT_EQ(audioId("Velli:change"), firstChange);

    // 31 frames (517 ms): accepted, but the running happy animation goes on untouched.
    m_engine.step(2);
    velli->onPlayChangeParticle("hat", 4);
    EXPECT_NE(audioId("Velli:change"), firstChange);
    EXPECT_EQ(velli->velliSkeleton->getCurrent(0), entry);
    EXPECT_EQ(playing(velli), first);
    // 31 frames have passed since the start, about 0.517 s. A restarted animation would stand near
    // zero.
    EXPECT_GT(velli->velliSkeleton->getCurrent(0)->getTime(), 0.5f);

    // Once it has finished, the track is empty and the next reaction plays.
    m_engine.stepSeconds(duration(velli, first.c_str()));
    EXPECT_EQ(playing(velli), "");
    velli->onPlayHappyAni();
    EXPECT_TRUE(VKUtils::startWith(playing(velli), "aniHappy"));
    EXPECT_LT(velli->velliSkeleton->getCurrent(0)->getTime(), 0.01f);
}

TEST_F(VelliTest, HappyReactionKeepsTheChangeSoundPlaying)
{
    Velli* velli = add(Velli::create(GameNumberCostume));
    ASSERT_NE(velli, nullptr);
    velli->onPlayHappyAni();
    const int change = audioId("Velli:change");
    // Three frames are 50 ms, so the change sound is still running; the test above finds it ended
    // after 29 frames.
    m_engine.step(3);
    ASSERT_TRUE(Common::sound.isPlaying("Velli:change"));
    velli->onPlayHappyAni();
    EXPECT_EQ(audioId("Velli:change"), change) << "a playing change sound is not started again";
}

TEST_F(VelliTest, IdleStepWaitsForTrackZeroToFinish)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    engine::WeakPtr<Velli> weak(velli);
    // An interval of 0 calls the idle step on each frame, so the step itself has to leave track 0
    // alone while an animation runs there. The weak pointer lets the callback do nothing once the
    // Velli is gone. The key is the one that stopSchduleAniIdle removes.
    velli->schedule(
        [weak](float dt) {
            if (Velli* v = weak.get())
                v->onPlayIdleAni(dt);
        },
        0.0f, Velli::kIdleAniKey);
    m_engine.step();
    EXPECT_EQ(playing(velli), "aniIdle") << "an empty track counts as finished";

    velli->onPlayHappyAni();
    const std::string happy = playing(velli);
    // Ends 0.1 s before the happy animation does; the next 0.2 s carry it past the end, where the
    // idle step may take the track.
    m_engine.stepSeconds(duration(velli, happy.c_str()) - 0.1f);
    EXPECT_EQ(playing(velli), happy) << "the idle step waits for the happy animation";
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(playing(velli), "aniIdle");

    velli->stopSchduleAniIdle();
    // Removing the schedule does not cut off the idle already running. After its full length the
    // track is empty and nothing refills it.
    m_engine.stepSeconds(duration(velli, "aniIdle") + 0.1f);
    EXPECT_EQ(playing(velli), "") << "unscheduled: the finished idle is not replayed";
}

TEST_F(VelliTest, IdleClothSoundAtMostOnceIn15SecondsAcrossVellis)
{
    Velli* first = add(Velli::create(GameNumberCostume));
    Velli* second = add(Velli::create(GameNumberCostume));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    GameManager* manager = GameManager::getInstance();

    first->onPlayIdleAni(0.0f);
    const int cloth = audioId("Velli:cloth");
    ASSERT_NE(cloth, -1);
    // The first sound stamps the current time on the shared manager, and the second Velli reads
    // the same stamp.
    EXPECT_EQ(manager->getIdleClothSoundTime(), VKUtils::millisecond());
    second->onPlayIdleAni(0.0f);
    EXPECT_EQ(audioId("Velli:cloth"), cloth) << "the time is shared";
    EXPECT_EQ(playing(second), "aniIdle") << "the animation plays without the sound";

    struct Case
    {
        const char* label;
        int64_t agoMs;
        bool isPlayed;
    };
    // The gap must be longer than 15000 ms: at exactly 15000 the sound is still held back, at
    // 15001 it plays.
    const Case cases[] = {
        {"exactly 15 s ago", 15000, false},
        {"15 s and 1 ms ago", 15001, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The idle step does nothing while track 0 is busy, so the idle animation from the step
        // before has to go first.
        second->velliSkeleton->clearTrack(0);
        const int before = audioId("Velli:cloth");
        manager->setIdleClothSoundTime(VKUtils::millisecond() - c.agoMs);
        second->onPlayIdleAni(0.0f);
        EXPECT_EQ(audioId("Velli:cloth") != before, c.isPlayed);
    }

    // While the change sound plays, the cloth sound waits.
    first->onPlayHappyAni();
    // The happy animation alone would stop the idle step, so it is removed to leave the change
    // sound as the one reason for silence.
    first->velliSkeleton->clearTrack(0);
    // Zero also rules out the 15 second gap as the reason. It must still be zero afterwards,
    // because a sound that was held back may not stamp the time.
    manager->setIdleClothSoundTime(0);
    const int before = audioId("Velli:cloth");
    first->onPlayIdleAni(0.0f);
    EXPECT_EQ(audioId("Velli:cloth"), before);
    EXPECT_EQ(manager->getIdleClothSoundTime(), 0);
}

TEST_F(VelliTest, ShadowShowsGoesAndFades)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    velli->showShadow();
    EXPECT_EQ(shownPicture(velli, "diying"), "game/skeleton/npc/dy.png");
    velli->hideShadow(false);
    EXPECT_EQ(shownPicture(velli, "diying"), "");
    velli->showShadow();
    // With true the picture stays in the slot while its opacity runs down: still above 0 after 0.1
    // s and at 0 after 0.25 s. With false the slot is emptied at once.
    velli->hideShadow(true);
    EXPECT_EQ(shownPicture(velli, "diying"), "game/skeleton/npc/dy.png");
    m_engine.stepSeconds(0.1f);
    EXPECT_GT(velli->velliSkeleton->getSlotOpacity("diying"), 0);
    m_engine.stepSeconds(0.15f);
    EXPECT_EQ(velli->velliSkeleton->getSlotOpacity("diying"), 0);
}

TEST_F(VelliTest, ThoughtBubbleSitsAtItsMarkerHidden)
{
    Velli* velli = add(Velli::create(GameNumberHome));
    ASSERT_NE(velli, nullptr);
    EXPECT_EQ(velli->getThoughtBubble(), nullptr);
    velli->loadThoughtBubble();
    ThoughtBubble* bubble = velli->getThoughtBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getParent(), velli);
    EXPECT_FALSE(bubble->isVisible());
    const engine::Node* marker = velli->velliLayout->getSubLayer("velliBubbleRight");
    ASSERT_NE(marker, nullptr);
    // The marker's position is relative to its parent in the layout, the bubble's to the Velli, so
    // both are brought into world space before they are compared.
    const engine::Vec2 world = marker->getParent()->convertToWorldSpace(marker->getPosition());
    const engine::Vec2 placed = velli->convertToWorldSpace(bubble->getPosition());
    EXPECT_NEAR(placed.x, world.x, 0.01f);
    EXPECT_NEAR(placed.y, world.y, 0.01f);
    EXPECT_GT(bubble->getPosition().y, 0.0f) << "above her feet";
}

// Velli built while the layout or its skeleton is missing: every operation is safe and does nothing.
TEST_F(VelliTest, WithoutItsSkeletonEveryOperationIsSafe)
{
    // Asset root and search paths are global, so the originals are saved here and put back after
    // each creation.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string root = files.getAssetRoot();
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    const std::string overrideFolder = m_engine.scratchFolder() + "override/";
    ASSERT_TRUE(files.createDirectory(overrideFolder + "game/json"));
    // A valid layout named "velli" with no children, so loading succeeds but the search for the
    // skeleton finds nothing.
    ASSERT_TRUE(files.writeStringToFile(
        R"({"ID": "velli", "Version": "2.3.2.3", "Type": "Layer", "Name": "velli", "Content": {"Content":
           {"ObjectData": {"ctype": "LayerObjectData", "Name": "velli", "Size": {"X": 10, "Y": 10}}}}})",
        overrideFolder + "game/json/velli.json"));
    struct Case
    {
        const char* label;
        std::function<void()> arrange;
        const char* logLine;
    };
    // The two rows fail at different stages: in the first the layout file cannot be found, in the
    // second the override is searched first and its layout has no skeleton. The log line tells the
    // two apart.
    const Case cases[] = {
        {"no layout file", [&] { files.setAssetRoot(m_engine.scratchFolder() + "empty/"); },
         "initFromJsonFile: no layout game/json/velli.json"},
        {"a layout without the skeleton", [&] { files.addSearchPath(overrideFolder, true); },
         "initFromJsonFile: no skeleton \"velli\" in game/json/velli.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        c.arrange();
        m_engine.clearLog();
        Common::sound.reset();
        Velli* velli = add(Velli::create(GameNumberCostume));
        // Restored before the first assertion, so a failure cannot leave the wrong paths to later
        // tests. It also means the costume files can be found again, which leaves the missing
        // skeleton as the reason why the calls below do nothing.
        files.setAssetRoot(root);
        files.setSearchPaths(searchPaths);
        ASSERT_NE(velli, nullptr) << "creating still succeeds";
        EXPECT_EQ(velli->velliSkeleton, nullptr);
        EXPECT_TRUE(m_engine.hasLogLine(c.logLine));

        // No retain is needed here, because the last use of the piece comes before the frame is
        // stepped.
        engine::Node* piece = engine::Node::create();
        piece->setTag(5);
        velli->loadClothes();
        velli->loadClothByID(4);
        velli->loadClothByType("hat");
        velli->clearClothes();
        velli->loadDefaultClothes();
        velli->onWearMultiple(piece, "head");
        velli->onPlayChangeParticle("head", 5);
        velli->onPlayHappyAni();
        velli->onPlayIdleAni(0.0f);
        velli->showShadow();
        velli->hideShadow(true);
        velli->hideShadow(false);
        velli->loadThoughtBubble();
        m_engine.step();
        // The tap used tag 5, so a stored choice would read 5 here.
        EXPECT_EQ(storedChoice("head"), 1) << "nothing is stored";
        EXPECT_FALSE(hasPlayed("Velli:change"));
        EXPECT_FALSE(hasPlayed("Velli:cloth"));
        velli->removeFromParent();
    }
}

// The mesh slot "body01" keeps its place on the shared page: its costume is painted into the page texture.
class VelliMeshTest : public engine::RenderTest
{
protected:
    static constexpr const char* kSkeletonJson = "game/skeleton/velli/velli.json";

    // The page is shared through the skeleton cache: start from a page made on this context, painted by no one.
    void SetUp() override
    {
        engine::RenderTest::SetUp();
        VKSkeletonDataCache::getInstance()->removeSkeletonData(kSkeletonJson);
    }
    void TearDown() override
    {
        // Draining comes first, so that autoreleased nodes let go of the skeleton before its
        // cached data is removed. The base class finishes last, in the reverse order of SetUp.
        engine::AutoreleasePool::getInstance().drain();
        VKSkeletonDataCache::getInstance()->removeSkeletonData(kSkeletonJson);
        VKUtils::resetForTests();
        GameManager::destroy();
        engine::RenderTest::TearDown();
    }

    // The page pixel at the centre of the attachment's rectangle, read back from the screen.
    engine::Color4B pageCentre(const engine::AttachmentPixelRect& rect)
    {
        auto* page = dynamic_cast<engine::Texture2D*>(rect.texture.texture);
        if (!page)
            return engine::Color4B(1, 2, 3, 4);
        engine::Sprite* sheet = engine::Sprite::createWithTexture(page);
        sheet->setAnchorPoint(engine::Vec2::ZERO);
        // Page row r shows at frame row (page height - 1 - r), shifted so that the rectangle is inside the frame.
        const int row = rect.y + rect.height / 2;
        // Moves the wanted row to the middle of the frame. For example, on a page 512 high, row
        // 100 would show at frame row 411; with a frame side of 64 the shift is 32 - 411 = -379,
        // which brings it to row 32.
        const int shift = kFrameSide / 2 - (rect.texture.pixelHeight - 1 - row);
        sheet->setPosition(0.0f, static_cast<float>(shift));
        // The quarter grey background is what shows through a transparent place on the page: 0.25
        // x 255 = 63.75, read back as 64.
        renderer()->beginFrame(engine::Color4F(0.25f, 0.25f, 0.25f, 1.0f));
        sheet->visit(renderer(), engine::AffineTransform::IDENTITY, true);
        renderer()->render();
        // Only the rows are shifted; the column is the one on the page, so it has to lie within
        // the frame's width.
        return pixelAt(rect.x + rect.width / 2, kFrameSide / 2);
    }
};

TEST_F(VelliMeshTest, MeshSlotCostumeIsPaintedIntoThePageAndBlankedOnClear)
{
    Velli* velli = Velli::create(GameNumberHome);
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    const engine::Slot* slot = velli->velliSkeleton->findSlot("body01");
    ASSERT_NE(slot, nullptr);
    const engine::Attachment* mesh = slot->getAttachment();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getType(), engine::AttachmentType::Mesh);
    engine::AttachmentPixelRect rect;
    // Finds the rectangle of the page that the mesh draws from; painting, blanking and reading
    // back all concern this area.
    ASSERT_TRUE(engine::SlotPicture::findPixelRect(mesh, rect));
    ASSERT_NE(rect.texture.texture, nullptr);

    engine::Image picture;
    ASSERT_TRUE(picture.initWithImageFile("game/p031_costume/cloth/image/cloth01_body01.png", false));
    ASSERT_EQ(picture.getWidth(), rect.width) << "a mesh takes only a picture of its region's size";
    ASSERT_EQ(picture.getHeight(), rect.height);
    // Four bytes per pixel, rows one after another: in a picture 10 wide and 6 high the centre is
    // row 3, column 5, at byte (3 x 10 + 5) x 4 = 140. pageCentre picks the same row and column
    // inside the rectangle, so the two colours belong to the same pixel.
    const uint8_t* centre =
        picture.getData() + (static_cast<size_t>(rect.height / 2) * rect.width + rect.width / 2) * 4;
    const engine::Color4B costume(centre[0], centre[1], centre[2], centre[3]);
    const engine::Color4B before = pageCentre(rect);
    // If both colours were alike, the comparison after dressing would pass even with nothing
    // painted.
    ASSERT_FALSE(engine::colorNear(before, costume)) << "the page's own colour differs from the costume";

    engine::KeyValueStore::getInstance().setIntegerForKey("velli_select_cloth", 1);
    velli->loadClothes();
    // Region slots get another attachment for a costume, but here the attachment must be the same
    // object, with only the pixels under it changed.
    EXPECT_EQ(slot->getAttachment(), mesh) << "the mesh stays in its slot";
    EXPECT_TRUE(engine::colorNear(pageCentre(rect), costume));

    // Cloth 2 has no body01 picture: the cleared place stays blank and lets the background through.
    velli->loadClothByID(2);
    EXPECT_TRUE(engine::colorNear(pageCentre(rect), engine::Color4B(64, 64, 64, 255)));
}

} // namespace
