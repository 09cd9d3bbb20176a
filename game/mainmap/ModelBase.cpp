/*
 * Builds an animated character from a name table and dresses it by putting pictures into named
 * skeleton slots. A create call loads the cached skeleton, reads three stored numbers and paints
 * cloth, item and hat; a later change updates the member, writes the store and repaints only the
 * slots of that kind. Costume painting runs through dressSlots, which makes a file name from a
 * number and a slot name, and then dressSlot, which chooses the painting method by attachment
 * type. The character's name and cloth folder must be set before the store is read or a cloth or
 * hat is painted.
 */
#include "game/mainmap/ModelBase.h"

#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/Attachment.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/store/KeyValueStore.h"

#include <cstdio>
#include <iterator>

namespace
{

// Slots painted with the cloth number. A skeleton need not have them all, because dressSlot passes
// over a name that findSlot does not know.
const char* const kClothSlots[] = {"body01", "body02", "handl",  "handr",  "arml",     "armr",     "legl",  "legr",
                                   "body03", "body",   "shoel",  "shoer",  "bag",      "armls",    "armlx", "armrs",
                                   "armrx",  "jianl",  "jianr",  "pijian01", "pijian02", "ling", "hu"};
// Indexed by ModelName, so the order must follow that enum and match kUpperNames entry for entry.
// The entries also form folder names and store keys, so renaming one loses sight of the choices
// saved under it.
const char* const kLowerNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "velli"};
const char* const kUpperNames[] = {"Boy", "Dragon", "Alien", "Primitive", "Vampire", "Wolf", "Zombie", "Velli"};
const char* const kItemSlots[] = {"item01", "item02"};
const char* const kHatSlots[] = {"hat", "hat01", "hat02", "glasses"};

const char* const kItemPrefix = "game/p031_costume/item/image/item";
const char* const kShadowFile = "game/p031_costume/shadow.png";
const char* const kShadowSlot = "diying";
const char* const kPictureFormat = "RGBA8888";
constexpr float kShadowFadeSeconds = 0.2f;
constexpr int kDefaultCloth = 1;
constexpr int kDefaultItem = -1;
constexpr int kDefaultHat = 1;
// Range of the random draw in init, the same 1 to 3 that the fixed load types name. The stored
// number and changeCloth are not checked against it.
constexpr int kFirstCloth = 1;
constexpr int kLastCloth = 3;

// Compares the value as an integer, so negative values and those from 8 up are refused before a
// table is indexed.
bool isInNameTable(ModelName name)
{
    return name >= 0 && name < static_cast<int>(std::size(kLowerNames));
}

engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

} // namespace

ModelBase* ModelBase::create(ModelName name, ModelType type, ClothLoadType load)
{
    if (!isInNameTable(name))
    {
        ENGINE_LOG("ModelBase::create: no character %d", static_cast<int>(name));
        return nullptr;
    }
    const char* lower = kLowerNames[name];
    char base[128];
    // The front view of boy gives "game/skeleton/npc/boy/boyfront"; createWithFile adds the
    // extensions. The longest name, primitive, needs 42 characters, so the buffer has room to
    // spare.
    std::snprintf(base, sizeof(base), "game/skeleton/npc/%s/%s%s", lower, lower,
                  type == ModelTypeFront ? "front" : "side");
    ModelBase* model = createWithFile(base, 1.0f);
    if (!model)
    {
        ENGINE_LOG("ModelBase::create: cannot build the skeleton %s", base);
        return nullptr;
    }
    // The name has already passed the check that init repeats, so init cannot return false here
    // and its result is not read.
    model->init(name, type, load);
    // After the dressing: "Empty" has no attachments, so setting it over no earlier skin changes no slot and
    // the pictures stay.
    model->setSkin("Empty");
    return model;
}

ModelBase* ModelBase::createWithFile(const char* base, float unused)
{
    if (!base)
    {
        ENGINE_LOG("ModelBase::createWithFile: no file name");
        return nullptr;
    }
    const std::string jsonFile = std::string(base) + ".json";
    const std::string atlasFile = std::string(base) + ".atlas";
    VKSkeletonData* data = VKSkeletonDataCache::getInstance()->addSkeletonData(jsonFile, atlasFile);
    if (!data)
        return nullptr;
    auto* model = new ModelBase();
    ModelBase* built = engine::autoreleaseIfInitialised(model, model->initWithData(data));
    if (built)
    {
        built->setSkeletonDataFile(jsonFile);
        built->setAtlasFile(atlasFile);
    }
    return built;
}

bool ModelBase::init(ModelName name, ModelType type, ClothLoadType load)
{
    if (!isInNameTable(name))
    {
        ENGINE_LOG("ModelBase::init: no character %d", static_cast<int>(name));
        return false;
    }
    // Set before the store is read, because storeKey builds its keys from m_name.
    m_name = name;
    // Both views read the side view's folder: only the side view has pictures.
    m_clothFolder = std::string("game/p031_costume/npc/") + kLowerNames[name] + "/clothesside";
    m_clothNo = store().getIntegerForKey(storeKey("ClothNo"), kDefaultCloth);
    m_itemNo = store().getIntegerForKey(storeKey("ItemNo"), kDefaultItem);
    m_hatNo = store().getIntegerForKey(storeKey("HatNo"), kDefaultHat);
    switch (load)
    {
    case ClothLoadTypeStored:
        break;
    case ClothLoadTypeCloth1:
    case ClothLoadTypeCloth2:
    case ClothLoadTypeCloth3:
        // The enum values equal the cloth numbers, so ClothLoadTypeCloth2 wears cloth 2 without a
        // lookup.
        m_clothNo = load;
        break;
    case ClothLoadTypeRandom:
        m_clothNo = engine::Random::randomInt(kFirstCloth, kLastCloth);
        break;
    default:
        ENGINE_LOG("ModelBase::init: unknown cloth load type %d, the stored cloth is worn", static_cast<int>(load));
        break;
    }
    loadCloth();
    loadItem();
    loadHat();
    return true;
}

void ModelBase::changeCloth(int cloth)
{
    // Compares with the worn number, which after a fixed or random load can differ from the stored
    // one.
    if (cloth == m_clothNo)
        return;
    m_clothNo = cloth;
    store().setIntegerForKey(storeKey("ClothNo"), cloth);
    loadCloth();
    // Comes after loadCloth, so the old cloth's pictures have already been replaced when the purge
    // looks for unheld data.
    engine::Director::getInstance()->purgeCachedData();
}

void ModelBase::changeItem(int item)
{
    // Works as a toggle: with item 3 in hand, changeItem(3) stores -1 and empties the item slots,
    // while changeItem(5) switches straight to 5.
    m_itemNo = item == m_itemNo ? kDefaultItem : item;
    store().setIntegerForKey(storeKey("ItemNo"), m_itemNo);
    loadItem();
}

void ModelBase::changeHat(int hat)
{
    if (hat == m_hatNo)
        return;
    m_hatNo = hat;
    store().setIntegerForKey(storeKey("HatNo"), hat);
    loadHat();
}

void ModelBase::loadCloth()
{
    dressSlots(kClothSlots, std::size(kClothSlots), m_clothFolder + "/cloth", m_clothNo);
}

void ModelBase::loadItem()
{
    // The prefix names no character, so the friends share one set of item pictures, unlike cloth
    // and hat.
    dressSlots(kItemSlots, std::size(kItemSlots), kItemPrefix, m_itemNo);
}

void ModelBase::loadHat()
{
    // Hat pictures sit with the cloth pictures and share their name form.
    dressSlots(kHatSlots, std::size(kHatSlots), m_clothFolder + "/cloth", m_hatNo);
}

std::string ModelBase::getModelNameStr() const
{
    return isInNameTable(m_name) ? kLowerNames[m_name] : "";
}

std::string ModelBase::getModelUpperNameStr() const
{
    return isInNameTable(m_name) ? kUpperNames[m_name] : "";
}

void ModelBase::showShadow()
{
    hideShadow(false);
    setSlotTexture(kShadowSlot, kShadowFile, kPictureFormat, false);
}

void ModelBase::hideShadow(bool fade)
{
    if (fade)
        slotFadeOut(kShadowSlot, kShadowFadeSeconds);
    else
        clearSlotTexture(kShadowSlot);
}

void ModelBase::dressSlots(const char* const* slots, size_t count, const std::string& prefix, int number)
{
    for (size_t i = 0; i < count; ++i)
    {
        // %02d keeps the sign, so item -1 asks for "item-1_..." and finds nothing: the slot is emptied.
        char tail[64];
        // Pads to two digits: number 2 with slot body01 gives "02_body01.png", which after the
        // cloth prefix ends in "cloth02_body01.png".
        std::snprintf(tail, sizeof(tail), "%02d_%s.png", number, slots[i]);
        dressSlot(slots[i], prefix + tail);
    }
}

// Goes by the attachment of the setup pose and not by the one now showing, so the result does not
// depend on what an earlier call left behind: a slot emptied for want of a picture can be filled
// again later.
void ModelBase::dressSlot(const std::string& slotName, const std::string& file)
{
    const engine::Slot* slot = findSlot(slotName);
    if (!slot || slot->getData().attachmentName.empty())
        return;
    const std::string& setupName = slot->getData().attachmentName;
    const engine::Attachment* setup = getAttachment(slotName, setupName);
    if (!setup)
        return;
    // Only decides whether something is painted. Both branches wipe the slot first in either case,
    // so a missing picture cannot leave the previous costume showing.
    const bool hasPicture = engine::FileUtils::getInstance().isFileExist(file);
    if (setup->getType() == engine::AttachmentType::Region)
    {
        clearSlotTexture(slotName);
        if (hasPicture)
            setSlotTexture(slotName, file, kPictureFormat, false);
        return;
    }
    // A mesh keeps its own vertices, so its picture goes into the page under it.
    setSlotAttachmentTextureBlank(slotName, setupName.c_str());
    if (hasPicture)
        setSlotAttachmentTexture(slotName, setupName.c_str(), file);
}

std::string ModelBase::storeKey(const char* suffix) const
{
    // The key carries the character but not the view, so the front and side models of boy both use
    // boyClothNo.
    return getModelNameStr() + suffix;
}
