#pragma once

#include "platform/value/Value.h"

#include <string>

namespace engine
{

// The settings store: typed values under text keys, kept in one property-list file in the writable folder
// ("settings.plist"). A set is durable without flush(): it marks the store dirty, and the director writes a
// dirty store once after each frame through flushIfDirty(). Writes are atomic, so a crash leaves the old
// file or the new one. Keys and texts come back after a restart byte for byte as they were set (a NUL byte
// ends a text). A process-wide singleton; main thread only.
class KeyValueStore
{
public:
    static KeyValueStore& getInstance();

    // A missing key answers the default; a key stored under another type is converted like a Value.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes the file now (on request, on entering the background and at exit). A failed write logs a line
    // and leaves the store dirty, so the next frame tries again.
    void flush();
    // Writes the file only when a set changed something since the last write; called after every frame.
    void flushIfDirty();

    // Drops every value in memory, unwritten ones too, and loads the store from this file instead; what a
    // restart of the program does. A missing file starts empty; a broken one is logged, renamed to
    // "<file>.corrupt" and the store starts empty. Temporary files that a write killed midway left beside the
    // file are removed first, each with a log line.
    void useFile(const std::string& fullPath);
    // Drops every value and keeps the store in memory only: nothing is read or written. For tests.
    void useMemory();

private:
    KeyValueStore() = default;
    // The default file is opened on first use, so a test that switches to memory first never touches it.
    void ensureLoaded();
    const Value* find(const std::string& key);
    void set(const std::string& key, Value value);
    void write();

    ValueMap m_values;
    std::string m_filePath;
    bool m_isLoaded = false;
    bool m_isInMemory = false;
    bool m_isDirty = false;
};

} // namespace engine
