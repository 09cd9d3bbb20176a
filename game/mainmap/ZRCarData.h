#pragma once

#include "platform/base/Geometry.h"
#include "platform/value/Value.h"

#include <string>
#include <vector>

// The car store: the dictionary of "carInfo.plist" (per car its speeds, colour, unlock level, wheels, deco
// points and stickers; per level the open wheel, sticker and decoration kinds; the player level and the last
// car chosen), with typed readers and writers for the fields inside its texts. Cars are numbered 1 to 5.
// Plain data owned by the car views; main thread only.
//
// Lists are texts split by "," (simple lists) or ":" (lists of records whose fields are split by ","). Empty
// pieces are dropped, so a run of separators counts as one and a trailing separator adds nothing; a text
// with no piece left is one empty entry. Entries are counted from 1.
class ZRCarData
{
public:
    // One stored sticker: the eight numbers of a "pasterInfo" entry. The order doubles as its serial.
    struct PaterRecord
    {
        int serial = 0;
        int pasterId = 0;
        float skewX = 0.0f;
        float skewY = 0.0f;
        engine::Vec2 position;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };

    // Reads "carInfo.plist" from the writable folder when it exists, else the shipped
    // "game/p008_car/carInfo.plist". A writable copy that is not a property list is logged and kept aside
    // as "carInfo.plist.broken" (so no later save overwrites it), and one that holds an empty dictionary is
    // logged; in both cases the shipped copy is read instead. Temporary files that a save killed midway left
    // beside the writable copy are removed first (logged).
    ZRCarData();

    // -1 when the entry is missing (no key, an empty text or a list shorter than asked); an entry that is
    // not a number reads by its leading digits, so "abc" is 0.
    int getCarLockLevelByCarId(int id) const;
    // Points per second on the banks and in the river.
    float landVelocityXByCarId(int id) const;
    float waterVelocityXByCarId(int id) const;
    // Degrees a workshop wheel turns per 0.1 s.
    float slideVelocityXByCarId(int id) const;
    int getCarColorByCarId(int id) const;
    int wheelTypeNumByLevel(int level) const;
    int paterTypeNumByLevel(int level) const;
    int decoTypeNumByLevel(int level) const;
    int getFrontWheelID(int id) const;
    int getBackWheelID(int id) const;

    // Number of deco points of the car (1 for an empty or missing text, whose one point is missing).
    int getDecoPointNum(int id) const;
    // Point n (from 1); (0, 0) when the point or its x and y are missing.
    engine::Vec2 getDecoPointByIndex(int id, int n) const;
    // -1 when the point or its decoId is missing (callers count it as no decoration).
    int getDecoIdByIndex(int id, int n) const;

    // Number of sticker entries; an empty text counts 1, whose entry is empty.
    int getPaterNum(int id) const;
    // Appends the numbers of sticker n; nothing when that entry is empty.
    void getPaterInfo(int id, int n, std::vector<float>& numbers) const;
    // The car's stickers in stored order, up to the first entry that is empty or has fewer than eight
    // numbers (logged). Serials are the stored orders.
    std::vector<PaterRecord> getPaterList(int id) const;
    // The serial a sticker stuck after loading these must go above (0 for none), so that no two stickers of
    // one paster id share a serial.
    static int largestPaterSerial(const std::vector<PaterRecord>& stickers);
    // One "pasterInfo" entry: the numbers joined by ",", each with at most six significant digits and no
    // trailing zeros, with a decimal point whatever the locale (1 gives "1", 0.5 "0.5", 1234567 "1.23457e+06").
    static std::string pasterEntryText(const std::vector<float>& numbers);

    // "playerLevel" and "curcarIndex"; 0 when missing.
    int getGameLevel() const;
    int getSelectCurCar() const;

    // The writers change the working dictionary only, until saveFile. One whose entry does not exist (a
    // "carInfo" text without a fifth field, a wheel entry beyond its list, a deco point beyond the list or
    // with fewer than three fields) leaves the text unchanged and logs. Untouched entries are written back
    // as they were read.
    void writeDecoPoint(int id, int n, int decoId);
    void writeCarColorInfo(int id, int colour);
    void writeFrontWheelInfo(int id, int wheel);
    void writeBackWheelInfo(int id, int wheel);
    void writePasterInfo(int id, const std::string& text);
    void writePlayerLevel(int level);
    void writeSelectCurCar(int id);

    // Writes the whole working dictionary to the writable folder as "carInfo.plist" in one atomic step: a
    // failed or interrupted save leaves the previous file as it was. False and a log line on failure.
    bool saveFile() const;

protected:
    // Entry n of the ","-list under the key, or "" when there is none.
    static std::string stringSplitSingleArray(const engine::ValueMap& dict, const std::string& key, int n);
    // Entry n of the ":"-list under the key, or "" when there is none.
    static std::string stringSplitDoubleArray(const engine::ValueMap& dict, const std::string& key, int n);
    // Number of ":"-entries under the key; at least 1.
    static int stringSlitDoubleArraySize(const engine::ValueMap& dict, const std::string& key);

private:
    // Replaces entry n of the list under the key; false (and nothing written) when that entry is missing.
    bool replaceEntry(const std::string& key, const char* separator, int n, const std::string& entry);
    void writeWheelInfo(const char* key, int id, int wheel);

    engine::ValueMap m_dict;
};
