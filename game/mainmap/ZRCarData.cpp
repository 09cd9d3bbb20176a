/*
 * Turns the delimited texts of a property list into typed numbers and puts changed fields back
 * into them. The constructor fills one dictionary, from the writable copy if it can be used, else
 * from the shipped file, and the methods work on it in memory until saveFile writes it out. List
 * reads find a text by key, cut it with entries and convert the wanted piece; records are cut
 * twice, by ":" and then by ",". Field writes go through replaceEntry, which cuts, swaps one piece
 * and joins again, so a reader and its writer must agree on separator and position.
 */
#include "game/mainmap/ZRCarData.h"

#include "framework/services/VKUtils.h"
#include "game/core/ZRTools.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/value/PropertyList.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>

namespace
{

const char kLogTag[] = "ZRCarData";
// Joined to the writable path by both the constructor and saveFile, so a later run finds what this
// one saved.
const char kFileName[] = "carInfo.plist";
const char kShippedFile[] = "game/p008_car/carInfo.plist";
// Where an unreadable writable copy goes, so that the next save cannot overwrite what is left of it.
const char kBrokenSuffix[] = ".broken";
const char kListSeparator[] = ",";
const char kRecordSeparator[] = ":";
// getPaterList reads indexes 0 to 7, so a shorter entry has to be turned away first.
const int kPaterNumbers = 8;
// A position counted from 1, as entryOf and replaceEntry expect, not a vector index.
const int kColourField = 5;
// A deco record is "x,y,decoId", so the id sits at index kDecoFields - 1.
const int kDecoFields = 3;

// The non-empty pieces of the text; a text without any is one empty entry.
std::vector<std::string> entries(const std::string& text, const char* separator)
{
    std::vector<std::string> pieces;
    VKUtils::split(text, separator, pieces);
    // Positions count only what is left here: "3,,7," becomes "3" and "7", so entry 2 is "7".
    pieces.erase(std::remove(pieces.begin(), pieces.end(), std::string()), pieces.end());
    // Keeps the result non-empty, which is why the entry counts start at 1 even for a missing
    // text.
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

// The count is a cap: pieces beyond it are dropped, and a list shorter than it is joined whole.
std::string join(const std::vector<std::string>& pieces, const char* separator, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && i < pieces.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += pieces[i];
    }
    return text;
}

// A missing key and an empty text look the same to the callers. The lookup uses find, so reading
// never adds a key.
std::string textOf(const engine::ValueMap& dict, const std::string& key)
{
    auto found = dict.find(key);
    return found == dict.end() ? std::string() : found->second.asString();
}

std::string entryOf(const engine::ValueMap& dict, const std::string& key, const char* separator, int n)
{
    std::string text = textOf(dict, key);
    // Rejecting n below 1 here keeps n - 1 from wrapping round in the index below. For "4,8,15", n
    // = 2 gives "8" and n = 4 gives "".
    if (text.empty() || n < 1)
        return std::string();
    std::vector<std::string> pieces = entries(text, separator);
    return static_cast<size_t>(n) <= pieces.size() ? pieces[n - 1] : std::string();
}

// The leading number of the entry, as a C reader takes it but without the locale; -1 when it is empty.
int intOrMissing(const std::string& entry)
{
    // The -1 keeps a missing entry apart from a stored 0.
    return entry.empty() ? -1 : engine::Value(entry).asInt();
}

float floatOrMissing(const std::string& entry)
{
    return entry.empty() ? -1.0f : engine::Value(entry).asFloat();
}

void logLine(const char* function, const std::string& text)
{
    // The text goes in as an argument, not as the format, so a "%" in a path is printed as it is.
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

// The writable copy's dictionary; false when there is none or it cannot be used (an unreadable copy is
// moved aside first).
bool readWritableCopy(const std::string& path, engine::ValueMap& dict)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Having no copy is an ordinary case, so this exit alone writes no log line.
    if (!files.isFileExist(path))
        return false;
    std::vector<uint8_t> data = files.getDataFromFile(path);
    if (!engine::PropertyList::parseValueMap(data.data(), data.size(), dict))
    {
        const std::string aside = path + kBrokenSuffix;
        if (files.rename(path, aside))
            logLine("ZRCarData", "unreadable " + path + ", kept aside as " + aside + ", reading the shipped store");
        else
            logLine("ZRCarData", "unreadable " + path + ", reading the shipped store");
        return false;
    }
    // Unlike an unreadable copy, an empty one stays where it is, and the next successful save
    // replaces it.
    if (dict.empty())
    {
        logLine("ZRCarData", "empty " + path + ", reading the shipped store");
        return false;
    }
    return true;
}

} // namespace

ZRCarData::ZRCarData()
{
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + kFileName;
    // Saves are synchronous on the main thread, so a temporary file seen here is one a killed run left.
    engine::FileUtils::getInstance().removeStaleTemporaryFiles(path);
    // The assignment replaces the whole dictionary, so nothing a failed parse may have put into
    // m_dict survives.
    if (!readWritableCopy(path, m_dict))
        m_dict = engine::PropertyList::readValueMap(kShippedFile);
}

// The field order of a "carInfo" text is spread over this and the next four readers: unlock level,
// land, water and slide velocity, colour. "3,200,150,30,2" is unlock level 3, land velocity 200
// and colour 2.
int ZRCarData::getCarLockLevelByCarId(int id) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, ZRTools::stringAddInt("carInfo", id), 1));
}

float ZRCarData::landVelocityXByCarId(int id) const
{
    return floatOrMissing(stringSplitSingleArray(m_dict, ZRTools::stringAddInt("carInfo", id), 2));
}

float ZRCarData::waterVelocityXByCarId(int id) const
{
    return floatOrMissing(stringSplitSingleArray(m_dict, ZRTools::stringAddInt("carInfo", id), 3));
}

float ZRCarData::slideVelocityXByCarId(int id) const
{
    return floatOrMissing(stringSplitSingleArray(m_dict, ZRTools::stringAddInt("carInfo", id), 4));
}

int ZRCarData::getCarColorByCarId(int id) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, ZRTools::stringAddInt("carInfo", id), kColourField));
}

// The per-level lists are single texts with the level as the position, so level 0 or a level past
// the end reads -1.
int ZRCarData::wheelTypeNumByLevel(int level) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, "levelWheelType", level));
}

int ZRCarData::paterTypeNumByLevel(int level) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, "levelPasterType", level));
}

int ZRCarData::decoTypeNumByLevel(int level) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, "levelDecoType", level));
}

// Wheels are stored the other way round from "carInfo": one list for the front and one for the
// back, with the car id as the position.
int ZRCarData::getFrontWheelID(int id) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, "wheelInfo1", id));
}

int ZRCarData::getBackWheelID(int id) const
{
    return intOrMissing(stringSplitSingleArray(m_dict, "wheelInfo2", id));
}

int ZRCarData::getDecoPointNum(int id) const
{
    return stringSlitDoubleArraySize(m_dict, ZRTools::stringAddInt("carDeco", id));
}

engine::Vec2 ZRCarData::getDecoPointByIndex(int id, int n) const
{
    // The first cut picks the record, the second its fields: in "10,20,3:40,50,0", n = 2 gives
    // (40, 50). A missing record comes back as one empty field and fails the size test below.
    std::vector<std::string> fields =
        entries(stringSplitDoubleArray(m_dict, ZRTools::stringAddInt("carDeco", id), n), kListSeparator);
    if (fields.size() < 2)
        return engine::Vec2();
    return engine::Vec2(engine::Value(fields[0]).asFloat(), engine::Value(fields[1]).asFloat());
}

int ZRCarData::getDecoIdByIndex(int id, int n) const
{
    std::vector<std::string> fields =
        entries(stringSplitDoubleArray(m_dict, ZRTools::stringAddInt("carDeco", id), n), kListSeparator);
    return fields.size() < kDecoFields ? -1 : engine::Value(fields[kDecoFields - 1]).asInt();
}

int ZRCarData::getPaterNum(int id) const
{
    return stringSlitDoubleArraySize(m_dict, ZRTools::stringAddInt("pasterInfo", id));
}

// The vector is not cleared, so a caller that wants one sticker alone must pass an empty one.
void ZRCarData::getPaterInfo(int id, int n, std::vector<float>& numbers) const
{
    std::string entry = stringSplitDoubleArray(m_dict, ZRTools::stringAddInt("pasterInfo", id), n);
    if (entry.empty())
        return;
    for (const std::string& piece : entries(entry, kListSeparator))
    {
        // An entry of separators only is empty too.
        if (!piece.empty())
            numbers.push_back(engine::Value(piece).asFloat());
    }
}

std::vector<ZRCarData::PaterRecord> ZRCarData::getPaterList(int id) const
{
    std::vector<PaterRecord> stickers;
    // At least 1 even for a car without stickers; the loop then meets an empty entry and ends with
    // an empty list.
    const int count = getPaterNum(id);
    for (int n = 1; n <= count; ++n)
    {
        // Fresh on each round, because getPaterInfo appends.
        std::vector<float> numbers;
        getPaterInfo(id, n, numbers);
        if (numbers.empty())
            break;
        if (numbers.size() < kPaterNumbers)
        {
            logLine(__func__, "sticker " + std::to_string(n) + " of car " + std::to_string(id) + " has only " +
                    std::to_string(numbers.size()) + " numbers, stickers from it on are left out");
            break;
        }
        PaterRecord record;
        // Through Value, which clamps a stored number beyond the int range instead of overflowing.
        record.serial = engine::Value(numbers[0]).asInt();
        record.pasterId = engine::Value(numbers[1]).asInt();
        record.skewX = numbers[2];
        record.skewY = numbers[3];
        record.position = engine::Vec2(numbers[4], numbers[5]);
        record.scaleX = numbers[6];
        record.scaleY = numbers[7];
        stickers.push_back(record);
    }
    return stickers;
}

int ZRCarData::largestPaterSerial(const std::vector<PaterRecord>& stickers)
{
    // Starting at 0 means the first sticker added to a bare car gets serial 1.
    int largest = 0;
    for (const PaterRecord& record : stickers)
        largest = std::max(largest, record.serial);
    return largest;
}

std::string ZRCarData::pasterEntryText(const std::vector<float>& numbers)
{
    // The classic locale's default float form is printf's "%g": six significant digits, no trailing zeros.
    std::ostringstream out;
    // Under a global locale with a decimal comma, 0.5 would come out as "0,5" and be read back as
    // two numbers.
    out.imbue(std::locale::classic());
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        if (i > 0)
            out << kListSeparator;
        // Six digits also hide the float's rounding error: 0.1f is 0.100000001 as a double but is
        // written as "0.1".
        out << static_cast<double>(numbers[i]);
    }
    return out.str();
}

int ZRCarData::getGameLevel() const
{
    auto found = m_dict.find("playerLevel");
    return found == m_dict.end() ? 0 : found->second.asInt();
}

// The default is 0 here, not -1; since cars start at 1, it cannot be mistaken for a stored car.
int ZRCarData::getSelectCurCar() const
{
    auto found = m_dict.find("curcarIndex");
    return found == m_dict.end() ? 0 : found->second.asInt();
}

void ZRCarData::writeDecoPoint(int id, int n, int decoId)
{
    const std::string key = ZRTools::stringAddInt("carDeco", id);
    // Fields stay text throughout, so x and y go back without a round trip through float. With
    // decoId 7 and n = 2, "10,20,3:40,50,0" becomes "10,20,3:40,50,7".
    std::vector<std::string> fields = entries(stringSplitDoubleArray(m_dict, key, n), kListSeparator);
    if (fields.size() < kDecoFields)
    {
        logLine(__func__, "no deco point " + std::to_string(n) + " with three fields in " + key);
        return;
    }
    fields[kDecoFields - 1] = std::to_string(decoId);
    // The cap of three fields cuts off anything a record holds after its decoId.
    if (!replaceEntry(key, kRecordSeparator, n, join(fields, kListSeparator, kDecoFields)))
        logLine(__func__, "no deco point " + std::to_string(n) + " in " + key);
}

void ZRCarData::writeCarColorInfo(int id, int colour)
{
    const std::string key = ZRTools::stringAddInt("carInfo", id);
    if (!replaceEntry(key, kListSeparator, kColourField, std::to_string(colour)))
        logLine(__func__, "no colour field in " + key);
}

void ZRCarData::writeFrontWheelInfo(int id, int wheel)
{
    writeWheelInfo("wheelInfo1", id, wheel);
}

void ZRCarData::writeBackWheelInfo(int id, int wheel)
{
    writeWheelInfo("wheelInfo2", id, wheel);
}

void ZRCarData::writeWheelInfo(const char* key, int id, int wheel)
{
    // The car id is the position in the list. Both wheel writers log under this function's name,
    // and the key tells them apart.
    if (!replaceEntry(key, kListSeparator, id, std::to_string(wheel)))
        logLine(__func__, "no entry " + std::to_string(id) + " in " + key);
}

void ZRCarData::writePasterInfo(int id, const std::string& text)
{
    // Replaces the whole text and creates the key if needed, so unlike the field writers it works
    // without an earlier entry.
    m_dict[ZRTools::stringAddInt("pasterInfo", id)] = engine::Value(text);
}

void ZRCarData::writePlayerLevel(int level)
{
    m_dict["playerLevel"] = engine::Value(level);
}

void ZRCarData::writeSelectCurCar(int id)
{
    m_dict["curcarIndex"] = engine::Value(id);
}

bool ZRCarData::saveFile() const
{
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + kFileName;
    if (engine::PropertyList::writeValueMap(m_dict, path))
        return true;
    logLine(__func__, "cannot save " + path);
    return false;
}

std::string ZRCarData::stringSplitSingleArray(const engine::ValueMap& dict, const std::string& key, int n)
{
    return entryOf(dict, key, kListSeparator, n);
}

std::string ZRCarData::stringSplitDoubleArray(const engine::ValueMap& dict, const std::string& key, int n)
{
    return entryOf(dict, key, kRecordSeparator, n);
}

int ZRCarData::stringSlitDoubleArraySize(const engine::ValueMap& dict, const std::string& key)
{
    return static_cast<int>(entries(textOf(dict, key), kRecordSeparator).size());
}

// The new entry must be neither empty nor contain the separator: the next read would drop the
// first and count the second as several, shifting the entries after it.
bool ZRCarData::replaceEntry(const std::string& key, const char* separator, int n, const std::string& entry)
{
    std::string text = textOf(m_dict, key);
    if (text.empty() || n < 1)
        return false;
    std::vector<std::string> pieces = entries(text, separator);
    // The empty test catches a text made only of separators, whose single entry counts as missing.
    if (static_cast<size_t>(n) > pieces.size() || pieces[n - 1].empty())
        return false;
    pieces[n - 1] = entry;
    // Written only after the checks above, so a refused call leaves the text as it was. Runs of
    // separators are not restored, but positions stay the same because empty pieces never counted.
    m_dict[key] = engine::Value(join(pieces, separator, pieces.size()));
    return true;
}
