/*
 * Builds the Velli character from a layout and dresses its skeleton by putting pictures into named
 * slots. Creation turns the costume table into a list of file names per type; loading picks one
 * number's files and reads the slot out of each name, while clearing goes through all files of the
 * type. The worn numbers live in the key-value store, which loadClothes and loadClothByType read,
 * so a choice must be stored before it is loaded. Happy and idle animations share track 0: the
 * idle step waits for it to complete, the happy one interrupts it.
 */
#include "game/core/Velli.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/ThoughtBubble.h"
#include "platform/log/Log.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/Slot.h"
#include "platform/store/KeyValueStore.h"

#include <cstdint>
#include <cstdio>

namespace
{

constexpr const char* kSkeletonJson = "game/skeleton/velli/velli.json";
constexpr const char* kSkeletonAtlas = "game/skeleton/velli/velli.atlas";
constexpr const char* kLayoutFile = "game/json/velli.json";
constexpr const char* kSkeletonName = "velli";
constexpr const char* kBubbleLayerName = "velliBubbleRight";
constexpr const char* kSkin = "front";
constexpr const char* kFolderFormat = "game/p031_costume/%s/image/";
// The stored settings depend on this text: with another format earlier choices are no longer found
// and each type falls back to 1.
constexpr const char* kSelectKeyFormat = "velli_select_%s";
constexpr const char* kPixelFormat = "RGBA8888";
constexpr const char* kShadowSlot = "diying";
constexpr const char* kShadowFile = "game/skeleton/npc/dy.png";
constexpr float kShadowFadeSeconds = 0.2f;
constexpr const char* kHappyPrefix = "aniHappy";
constexpr const char* kIdleAni = "aniIdle";
constexpr const char* kChangeSound = "Velli:change";
constexpr const char* kClothSound = "Velli:cloth";
constexpr const char* kChangeClickKey = "playChangeParticle";
constexpr int kChangeClickMs = 500;
constexpr int64_t kClothSoundIntervalMs = 15000;
constexpr int kLayoutZOrder = 2;
constexpr int kDefaultChoice = 1;
// No costume row has this number, so loading it fills no slot.
constexpr int kNothingWorn = -1;

// No slot appears under two of these types in clothRows, so one type can be cleared and loaded
// without touching the pieces of the others.
const char* const kTypes[] = {"hat", "head", "cloth", "item"};

// The slots are joined into file names with an underscore and cut out again later, so a slot name
// must contain neither an underscore nor a dot.
struct ClothRow
{
    const char* type;
    int number;
    std::vector<const char*> slots;
};

// The costume pictures there are: type, number and the slots each number fills, in file order.
const std::vector<ClothRow>& clothRows()
{
    static const std::vector<ClothRow> rows = {
        {"cloth", 1, {"army", "armz", "body01", "legy", "legz", "shouzhuoy"}},
        {"cloth", 2, {"army", "armz", "body02", "body03", "body04", "legy", "legz"}},
        {"cloth", 3, {"army", "armz", "body01", "body03", "body04", "legy", "legz", "shouzhuoy"}},
        {"cloth", 4, {"army", "armz", "body02", "body03", "body04", "legy", "legz"}},
        {"cloth", 5, {"body01", "body03", "body04", "legy", "legz", "shouzhuoy", "shouzhuoz"}},
        {"cloth", 6, {"army", "armz", "bag", "body01", "legy", "legz"}},
        {"cloth", 7, {"army", "armz", "bag", "body01", "body03", "body04", "legy", "legz"}},
        {"cloth", 8, {"army", "armz", "body01", "legy", "legz"}},
        {"cloth", 9, {"army", "armz", "body01", "legy", "legz"}},
        {"hat", 1, {"hat"}},
        {"hat", 2, {"hat"}},
        {"hat", 3, {"hat"}},
        {"hat", 4, {"hat", "hat01", "hat02"}},
        {"hat", 5, {"hat", "hat01", "hat02"}},
        {"hat", 6, {"hat", "hat01", "hat02"}},
        {"hat", 7, {"hat"}},
        {"hat", 8, {"hat"}},
        {"hat", 9, {"hat"}},
        {"head", 1, {"head"}},
        {"head", 2, {"head"}},
        {"head", 3, {"head"}},
        {"head", 4, {"head"}},
        {"head", 5, {"head"}},
        {"head", 6, {"head"}},
        {"head", 7, {"head"}},
        {"head", 8, {"head"}},
        {"head", 9, {"head"}},
        {"item", 1, {"item01"}},
        {"item", 2, {"item02"}},
        {"item", 3, {"item01"}},
        {"item", 4, {"item02"}},
        {"item", 5, {"item02"}},
        {"item", 6, {"item02"}},
        {"item", 7, {"item01"}},
        {"item", 8, {"item02"}},
        {"item", 9, {"item01"}},
    };
    return rows;
}

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

std::string formatted(const char* format, const std::string& type)
{
    // Room for 127 characters; anything longer is cut. The format must hold exactly one %s:
    // "velli_select_%s" with "hat" gives "velli_select_hat".
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, type.c_str());
    return buffer;
}

// The slot's attachment in the setup pose; null when the slot or the attachment is missing.
const engine::Attachment* setupAttachment(VKSkeletonAnimation* skeleton, const std::string& slotName)
{
    // The slot's setup data is asked instead of what it shows now, so loading and clearing find
    // the same attachment whatever an animation has switched meanwhile.
    const engine::Slot* slot = skeleton->findSlot(slotName);
    if (!slot || slot->getData().attachmentName.empty())
        return nullptr;
    return skeleton->getAttachment(slotName, slot->getData().attachmentName);
}

} // namespace

Velli* Velli::create(GameNumber gameNumber)
{
    auto* velli = new Velli();
    velli->m_isSoundOn = gameNumber == GameNumberCostume;
    return engine::autoreleaseIfInitialised(velli, velli->init() && velli->initFromJsonFile());
}

Velli* Velli::create()
{
    auto* velli = new Velli();
    return engine::autoreleaseIfInitialised(velli, velli->init() && velli->initFromJsonFile());
}

Velli* Velli::create(int clothNumber)
{
    auto* velli = new Velli();
    if (!engine::autoreleaseIfInitialised(velli, velli->init() && velli->initFromJsonFile()))
        return nullptr;
    velli->loadClothByID(clothNumber);
    velli->m_isSoundOn = false;
    return velli;
}

bool Velli::initFromJsonFile()
{
    VKSkeletonDataCache::getInstance()->addSkeletonData(kSkeletonJson, kSkeletonAtlas);
    velliLayout = VKLayerJson::create(kLayoutFile);
    VKUtils::randomize();
    if (velliLayout)
    {
        // Centre anchor, anchor respected and position zero together put the layout's middle on
        // this node's origin; with the anchor ignored, its lower left corner would lie there.
        velliLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        velliLayout->setIgnoreAnchorPointForPosition(false);
        velliLayout->setPosition(engine::Vec2::ZERO);
        addChild(velliLayout, kLayoutZOrder);
        velliSkeleton = velliLayout->getSubSkeleton(kSkeletonName);
        if (velliSkeleton)
            velliSkeleton->setSkin(kSkin);
        else
            logLine(__func__, std::string("no skeleton \"") + kSkeletonName + "\" in " + kLayoutFile);
    }
    else
    {
        logLine(__func__, std::string("no layout ") + kLayoutFile);
    }

    // Done even without a layout. The numbers of a type share one flat list, 15 files for "hat"
    // for example, and are told apart later by their prefix.
    for (const ClothRow& row : clothRows())
    {
        std::vector<std::string>& files = m_clothFiles[row.type];
        const std::string prefix = VKUtils::stringAddInt(row.type, row.number, 2);
        for (const char* slot : row.slots)
            files.push_back(prefix + "_" + slot + ".png");
    }
    for (const char* type : kTypes)
        m_clothFolders[type] = kFolderFormat;
    return true;
}

void Velli::loadClothes()
{
    // Costumes fill different slots, so pieces of the previous one would stay visible where the
    // new one has none.
    clearClothes();
    for (const char* type : kTypes)
        loadClothByType(type);
}

void Velli::loadClothByType(const std::string& type)
{
    loadClothPictures(type, getItemSelect(type));
}

void Velli::loadClothByID(int number)
{
    clearClothes();
    for (const char* type : kTypes)
        loadClothPictures(type, number);
}

// Finds the number's files by their name prefix. For "item" and 4 one file matches, which gives
// the slot "item02" and a path in "game/p031_costume/item/image/". An unknown type or number gives
// an empty result.
std::vector<std::pair<std::string, std::string>> Velli::clothPictures(const std::string& type, int number) const
{
    std::vector<std::pair<std::string, std::string>> pictures;
    const auto files = m_clothFiles.find(type);
    const auto folder = m_clothFolders.find(type);
    if (files == m_clothFiles.end() || folder == m_clothFolders.end())
        return pictures;
    const std::string prefix = VKUtils::stringAddInt(type, number, 2);
    const std::string path = formatted(folder->second.c_str(), type);
    for (const std::string& file : files->second)
    {
        if (!VKUtils::startWith(file, prefix))
            continue;
        const size_t underscore = file.rfind('_');
        const size_t dot = file.rfind('.');
        if (underscore == std::string::npos || dot == std::string::npos || dot < underscore)
            continue;
        const std::string slot = file.substr(underscore + 1, dot - underscore - 1);
        bool isTaken = false;
        for (const auto& picture : pictures)
            isTaken = isTaken || picture.first == slot;
        if (!isTaken)
            pictures.emplace_back(slot, path + file);
    }
    return pictures;
}

void Velli::loadClothPictures(const std::string& type, int number)
{
    if (!velliSkeleton)
        return;
    for (const auto& [slot, path] : clothPictures(type, number))
    {
        const engine::Attachment* attachment = setupAttachment(velliSkeleton, slot);
        if (!attachment)
            continue;
        // A region gets a texture of its own; a mesh keeps its place on the shared page and is painted there.
        if (attachment->getType() == engine::AttachmentType::Region)
            velliSkeleton->setSlotTexture(slot, path, kPixelFormat, false);
        else
            velliSkeleton->setSlotAttachmentTexture(slot, attachment->getName().c_str(), path);
    }
}

// Goes through the files of all numbers, since it does not know which one is shown. A slot such as
// "legy", used by all nine cloths, is therefore emptied nine times with the same result.
void Velli::clearClothByType(const std::string& type)
{
    const auto files = m_clothFiles.find(type);
    if (!velliSkeleton || files == m_clothFiles.end())
        return;
    for (const std::string& file : files->second)
    {
        const size_t underscore = file.find('_');
        if (underscore == std::string::npos)
            continue;
        const std::string slot = VKUtils::replace(file.substr(underscore + 1), ".png", "");
        const engine::Attachment* attachment = setupAttachment(velliSkeleton, slot);
        if (!attachment)
            continue;
        // Mirrors the choice in loadClothPictures: a region loses its own texture, a mesh has its
        // place on the shared page blanked. A change to one of the two functions needs the
        // matching change in the other.
        if (attachment->getType() == engine::AttachmentType::Region)
            velliSkeleton->clearSlotTexture(slot);
        else
            velliSkeleton->setSlotAttachmentTextureBlank(slot, attachment->getName().c_str());
    }
}

void Velli::clearClothes()
{
    for (const char* type : kTypes)
        clearClothByType(type);
}

void Velli::loadDefaultClothes()
{
    if (!velliSkeleton)
        return;
    // Stored first, because loadClothes reads the choices back.
    for (const char* type : kTypes)
        setItemSelect(type, kDefaultChoice);
    velliSkeleton->setToSetupPose();
    loadClothes();
}

int Velli::getItemSelect(const std::string& type) const
{
    return engine::KeyValueStore::getInstance().getIntegerForKey(formatted(kSelectKeyFormat, type), kDefaultChoice);
}

void Velli::setItemSelect(const std::string& type, int number)
{
    engine::KeyValueStore::getInstance().setIntegerForKey(formatted(kSelectKeyFormat, type), number);
}

void Velli::onWearMultiple(engine::Node* node, const std::string& type)
{
    if (!node || !velliSkeleton)
        return;
    const int number = node->getTag();
    // Compared with the stored choice, not with what the skeleton shows, which can differ after
    // loadClothByID. With nothing worn, the stored -1 differs from a piece tagged 3, so that piece
    // goes on.
    if (number == getItemSelect(type))
    {
        if (type != "head" && type != "item")
            return;
        setItemSelect(type, kNothingWorn);
    }
    else
    {
        setItemSelect(type, number);
        onPlayChangeParticle(type, number);
    }
    // The store is already updated, so the load picks up the new number, and -1 leaves the slots
    // empty. Clearing comes first because item 1 fills "item01" and item 2 fills "item02": without
    // it both would show.
    clearClothByType(type);
    loadClothByType(type);
}

void Velli::onPlayChangeParticle(const std::string&, int)
{
    // The skeleton is tested first, so a Velli without one does not use up the shared 500 ms.
    if (velliSkeleton && VKUtils::canClick(kChangeClickKey, kChangeClickMs))
        onPlayHappyAni();
}

void Velli::onPlayHappyAni()
{
    if (!velliSkeleton)
        return;
    const char* name = VKUtils::randomInt(2) == 0 ? "aniHappy1" : "aniHappy2";
    if (!VKUtils::startWith(velliSkeleton->getPlayingAnimationName(0), kHappyPrefix))
    {
        // Bones only: the slots, which carry the costume, are not reset.
        velliSkeleton->setBonesToSetupPose();
        velliSkeleton->playAnimation(name, false, 0);
    }
    if (m_isSoundOn)
    {
        if (!Common::sound.isPlaying(kChangeSound))
            Common::sound.play(kChangeSound);
        // The change sound takes over from the cloth sound; onPlayIdleAni in turn does not start
        // the cloth sound while the change sound plays.
        Common::sound.stop(kClothSound);
    }
}

void Velli::onPlayIdleAni(float)
{
    // A happy or idle animation on track 0 runs to its end first. Both play once without looping,
    // so a later step finds the track completed and starts the idle animation anew.
    if (!velliSkeleton || !velliSkeleton->isSkeletonAniCompleted(0))
        return;
    if (m_isSoundOn)
    {
        GameManager* manager = GameManager::getInstance();
        const int64_t now = VKUtils::millisecond();
        // Strictly more than: after exactly 15000 ms it stays silent, after 15001 it plays. When
        // the change sound blocks it the time is not stamped, so the next idle step may try again.
        if (now - manager->getIdleClothSoundTime() > kClothSoundIntervalMs && !Common::sound.isPlaying(kChangeSound))
        {
            manager->setIdleClothSoundTime(now);
            Common::sound.play(kClothSound);
        }
    }
    velliSkeleton->setBonesToSetupPose();
    velliSkeleton->playAnimation(kIdleAni, false, 0);
}

void Velli::stopSchduleAniIdle()
{
    // Only further steps stop; an idle animation already playing runs to its end.
    unschedule(kIdleAniKey);
}

void Velli::showShadow()
{
    if (!velliSkeleton)
        return;
    hideShadow(false);
    velliSkeleton->setSlotTexture(kShadowSlot, kShadowFile, kPixelFormat, false);
}

void Velli::hideShadow(bool fade)
{
    if (!velliSkeleton)
        return;
    if (fade)
        velliSkeleton->slotFadeOut(kShadowSlot, kShadowFadeSeconds);
    else
        velliSkeleton->clearSlotTexture(kShadowSlot);
}

void Velli::loadThoughtBubble()
{
    ThoughtBubble* bubble = ThoughtBubble::create();
    // Returns before the old bubble is touched, so a failed reload keeps the one already there.
    if (!bubble)
    {
        logLine(__func__, "no thought bubble");
        return;
    }
    if (m_thoughtBubble)
        m_thoughtBubble->removeFromParent();
    m_thoughtBubble = bubble;
    bubble->setAnchorPoint(engine::Vec2::ZERO);
    // The marker sits in the layout, which is centred on this node: take its place into this node's space.
    engine::Node* marker = velliLayout ? velliLayout->getSubLayer(kBubbleLayerName) : nullptr;
    // For an unscaled layout of 200 by 100 points with the marker directly in it at (150, 80), the
    // bubble lands at (50, 30). Without a marker it is still added, at its default position.
    if (marker && marker->getParent())
        bubble->setPosition(convertToNodeSpace(marker->getParent()->convertToWorldSpace(marker->getPosition())));
    else
        logLine(__func__, std::string("no layer ") + kBubbleLayerName);
    addChild(bubble);
    bubble->setToughtContent(GameManager::getInstance()->getVelliThoughtFilename());
    bubble->setVisible(false);
}

void Velli::onEnterTransitionDidFinish()
{
    VKLayer::onEnterTransitionDidFinish();
}
