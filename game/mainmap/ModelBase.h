#pragma once

#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/ModelName.h"

#include <cstddef>
#include <string>

// Which skeleton of a friend is loaded.
enum ModelType : int
{
    ModelTypeFront = 0,
    // Any value but 0 loads the side view.
    ModelTypeSide = 1,
};

// Which cloth a new model wears: the stored one, a given number (1 to 3, not stored), or one drawn from 1 to 3
// with the engine's generator (not stored).
enum ClothLoadType : int
{
    ClothLoadTypeStored = 0,
    ClothLoadTypeCloth1 = 1,
    ClothLoadTypeCloth2 = 2,
    ClothLoadTypeCloth3 = 3,
    ClothLoadTypeRandom = 4,
};

// One of Velli's friends as a skeleton, dressed with the friend's costume: a cloth painted onto the body
// slots, an item in the hands and a hat. The choices are stored per friend ("<name>ClothNo", "<name>ItemNo",
// "<name>HatNo"; defaults 1, -1 and 1) and outlive the model; every change is written at once.
//
// Pictures: "game/p031_costume/npc/<name>/clothesside/clothNN_<slot>.png" for the cloth and for the hat (with
// the hat number), "game/p031_costume/item/image/itemNN_<slot>.png" for the item. A region slot gets the
// picture as its own attachment; a mesh slot has the picture written into the shared atlas page, so every
// live model of that friend shows the mesh pictures painted last. A slot without a picture is left empty;
// a slot the skeleton lacks, or one without a setup attachment, is skipped.
//
// Main thread only.
class ModelBase : public VKSkeletonAnimation
{
public:
    // "game/skeleton/npc/<name>/<name>side" (or "...front" for ModelTypeFront), dressed, then skin "Empty".
    // Autoreleased. Null and a log line when the skeleton cannot be built or the name is not a character.
    static ModelBase* create(ModelName name, ModelType type, ClothLoadType load);
    // base + ".json" with base + ".atlas" on the skeleton data cache's shared entry; the float is not used.
    // Autoreleased, undressed; null when the cache cannot build the skeleton (the cache logs why).
    static ModelBase* createWithFile(const char* base, float unused);

    // Reads the stored choices, applies `load` to the cloth and dresses cloth, item and hat in that order.
    // An unknown load type is logged and taken as the stored cloth.
    bool init(ModelName name, ModelType type, ClothLoadType load);

    // Nothing for the current cloth; otherwise stores it, dresses it and asks the director to purge cached
    // data (which frees only what nothing holds).
    void changeCloth(int cloth);
    // The current item takes it off (-1); stored and dressed either way.
    void changeItem(int item);
    // Nothing for the current hat; otherwise stores and dresses it.
    void changeHat(int hat);

    void loadCloth();
    void loadItem();
    void loadHat();

    int getCurrentClothNo() const { return m_clothNo; }
    int getCurrentItemNo() const { return m_itemNo; }
    int getCurrentHatNo() const { return m_hatNo; }
    ModelName getModelName() const { return m_name; }
    int getModelNo() const { return m_name; }
    // "boy" ... "velli", the stored keys' and folders' form; "" for a name outside the table.
    std::string getModelNameStr() const;
    // "Boy" ... "Velli", the sound table's section names; "" for a name outside the table.
    std::string getModelUpperNameStr() const;

    // "game/p031_costume/shadow.png" on the slot "diying", after clearing it.
    void showShadow();
    // With fade the slot fades out over 0.2 s; without, its picture is cleared at once.
    void hideShadow(bool fade);

private:
    ModelBase() = default;
    ~ModelBase() override = default;

    // prefix + "%02d_<slot>.png" for each slot in order.
    void dressSlots(const char* const* slots, size_t count, const std::string& prefix, int number);
    void dressSlot(const std::string& slotName, const std::string& file);
    std::string storeKey(const char* suffix) const;

    ModelName m_name = ModelNameNone;
    int m_itemNo = -1;
    int m_hatNo = 1;
    int m_clothNo = 1;
    std::string m_clothFolder;
};
