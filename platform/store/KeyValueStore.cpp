/*
 * Holds settings as a map in memory, backed by a property list file that is read on first use
 * unless useFile() or useMemory() has already chosen the source. Typed getters go through find()
 * and typed setters through set(). Changes stay in memory until flush() or flushIfDirty() writes
 * the whole map.
 */
#include "platform/store/KeyValueStore.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/value/PropertyList.h"

#include <cstdio>
#include <vector>

namespace engine
{

namespace
{

const char* const kFileName = "settings.plist";
const char* const kCorruptSuffix = ".corrupt";

} // namespace

KeyValueStore& KeyValueStore::getInstance()
{
    // Never deleted, so the store can still be used while other static objects are destroyed at
    // exit.
    static KeyValueStore* instance = new KeyValueStore();
    return *instance;
}

void KeyValueStore::ensureLoaded()
{
    if (!m_isLoaded)
        useFile(FileUtils::getInstance().getWritablePath() + kFileName);
}

void KeyValueStore::useFile(const std::string& fullPath)
{
    // Unsaved changes are dropped here. The state is complete before the file is read, so each
    // return below leaves a loaded store bound to this path, and a missing file is not looked for
    // again.
    m_values.clear();
    m_filePath = fullPath;
    m_isLoaded = true;
    m_isInMemory = false;
    m_isDirty = false;

    FileUtils& files = FileUtils::getInstance();
    // A load is a start: no write of this store can be under way, so any temporary file is a dead one's.
    files.removeStaleTemporaryFiles(fullPath);
    if (!files.isFileExist(fullPath))
        return;
    std::vector<uint8_t> data = files.getDataFromFile(fullPath);
    if (PropertyList::parseValueMap(data.data(), data.size(), m_values))
        return;
    // Kept aside rather than overwritten, so the settings can still be rescued by hand.
    std::string keptPath = fullPath + kCorruptSuffix;
    // The rename also frees the path for the next write. Where rename replaces an existing target,
    // as on POSIX, an earlier kept copy is lost.
    if (std::rename(fullPath.c_str(), keptPath.c_str()) == 0)
        ENGINE_LOG("%s: corrupt store %s kept as %s, starting empty", __func__, fullPath.c_str(), keptPath.c_str());
    else
        ENGINE_LOG("%s: corrupt store %s could not be kept aside, starting empty", __func__, fullPath.c_str());
}

void KeyValueStore::useMemory()
{
    m_values.clear();
    m_filePath.clear();
    // Counting as loaded stops ensureLoaded() from switching the store to the settings file.
    m_isLoaded = true;
    m_isInMemory = true;
    m_isDirty = false;
}

const Value* KeyValueStore::find(const std::string& key)
{
    ensureLoaded();
    auto found = m_values.find(key);
    // The pointer leads into the map, so it must not be kept across useFile() or useMemory(),
    // which clear it.
    return found == m_values.end() ? nullptr : &found->second;
}

void KeyValueStore::set(const std::string& key, Value value)
{
    ensureLoaded();
    auto found = m_values.find(key);
    // Setting an equal value does not mark the store dirty, which spares flushIfDirty() a write.
    if (found != m_values.end() && found->second == value)
        return;
    m_values.insert_or_assign(key, std::move(value));
    m_isDirty = !m_isInMemory;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue)
{
    const Value* value = find(key);
    // The default stands in only for an absent key; a stored value of another type is left to
    // asBool(). The other getters follow the same pattern.
    return value ? value->asBool() : defaultValue;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue)
{
    const Value* value = find(key);
    return value ? value->asInt() : defaultValue;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue)
{
    const Value* value = find(key);
    return value ? value->asFloat() : defaultValue;
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue)
{
    const Value* value = find(key);
    return value ? value->asDouble() : defaultValue;
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    const Value* value = find(key);
    return value ? value->asString() : defaultValue;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value)
{
    set(key, Value(value));
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value)
{
    set(key, Value(value));
}

void KeyValueStore::setFloatForKey(const std::string& key, float value)
{
    set(key, Value(value));
}

void KeyValueStore::setDoubleForKey(const std::string& key, double value)
{
    set(key, Value(value));
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value)
{
    set(key, Value(value));
}

void KeyValueStore::write()
{
    if (m_isInMemory)
        return;
    // A failed write leaves the store dirty, so the next flushIfDirty() tries again.
    m_isDirty = !PropertyList::writeValueMap(m_values, m_filePath);
}

void KeyValueStore::flush()
{
    // Without loading first, a flush before any other use would have neither a path nor the stored
    // values to write.
    ensureLoaded();
    write();
}

void KeyValueStore::flushIfDirty()
{
    // No load is needed: only set() or a failed write makes the store dirty, and both come after
    // loading.
    if (m_isDirty)
        write();
}

} // namespace engine
