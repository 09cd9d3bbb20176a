/*
 * Plays table-driven sound effects and keeps one record per key, so that a repeating tick can work
 * off delays and time limits later. A play goes in order through the row lookup, the Mutex test,
 * the preload of the key's files and the choice of one file; it then fills the record and either
 * starts the sound or leaves that to the tick. Stop and pause calls steer the tick only through
 * the records' state and paused flag. Every T::Tem call follows a passed hasSoundKey, because Tem
 * leaves a placeholder for a missing key.
 */
#include "game/core/QJAudioControllerT.h"

#include "framework/services/VKUtils.h"
#include "game/core/SoundTemplate.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace
{

const char* const kTag = "VKUtils";
const char* const kTickKey = "QJAudioControllerT::tick";
constexpr float kTickSeconds = 0.1f;
const char* const kPathSeparator = ":";
const char kMutexSeparator = ',';
const char* const kModeOrder = "Order";
const char* const kModeNoRepetitionRandom = "NoRepetitionRandom";

// Reaches the table's rows without the placeholder that a lookup by Tem leaves for a missing key.
template <typename T>
struct RowTable : ConfigDataTemplate<T>
{
    static bool hasRow(const std::string& key)
    {
        // The rows must be loaded before the map is read; a null entry found there is such a
        // placeholder, so it does not count as a row.
        T::InitData();
        const auto it = RowTable::mapdata.find(key);
        return it != RowTable::mapdata.end() && it->second != nullptr;
    }
};

// Calls visit with each piece of text between separators, empty pieces included, without copying.
template <typename Visit>
void forEachPiece(std::string_view text, char separator, Visit visit)
{
    // "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. Nothing is trimmed,
    // so "a, b" gives " b" with its space.
    size_t start = 0;
    for (size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator, start))
    {
        visit(text.substr(start, end - start));
        start = end + 1;
    }
    visit(text.substr(start));
}

int countPieces(std::string_view text, char separator)
{
    // Never below 1, since even an empty text has one piece; the random draw over the count relies
    // on that.
    int count = 0;
    forEachPiece(text, separator, [&count](std::string_view) { ++count; });
    return count;
}

std::string_view pieceAt(std::string_view text, char separator, int index)
{
    // Stays empty when index is past the last piece. The result points into text, so it must not
    // outlive it.
    std::string_view found;
    int current = 0;
    forEachPiece(text, separator, [&](std::string_view piece) {
        if (current++ == index)
            found = piece;
    });
    return found;
}

engine::Scheduler* scheduler()
{
    return engine::Director::getInstance()->getScheduler();
}

} // namespace

template <typename T>
QJAudioControllerT<T>::~QJAudioControllerT()
{
    // The scheduled callback captures this, so it must be gone before the object is. The flag
    // keeps a controller that never played from touching the director.
    if (m_isTickScheduled)
        scheduler()->unschedule(kTickKey, this);
}

template <typename T>
int QJAudioControllerT<T>::play(const std::string& key)
{
    const T* row = hasSoundKey(key) ? T::Tem(key) : nullptr;
    if (row == nullptr)
        return play(key, 0.0f, 0.0f, false, nullptr, 1.0f);
    return play(key, row->Duration, row->Delay, row->IsLoop, row, row->Volume);
}

template <typename T>
int QJAudioControllerT<T>::play(const std::string& key, float duration, float delay, bool loop, const T* row,
    float volume)
{
    // Runs before the key is checked, so even a play of an unknown key seeds the generator and
    // starts the tick. After reset the next play does both again.
    if (!m_isTickScheduled)
    {
        m_isTickScheduled = true;
        VKUtils::randomize();
        scheduler()->schedule([this](float dt) { tick(dt); }, this, kTickSeconds, engine::Scheduler::kRepeatForever,
            0.0f, false, kTickKey);
    }
    if (row == nullptr)
    {
        if (!hasSoundKey(key))
        {
            engine::Log::print(engine::LogPriority::Debug, kTag, "%s: %s", __func__, ("no sound key " + key).c_str());
            return -1;
        }
        row = T::Tem(key);
    }

    bool isBlocked = false;
    if (!row->Mutex.empty())
    {
        // Pieces are looked up as views without building strings, which the map's std::less<>
        // allows. A key that lists itself is blocked while its own last play is timed or still
        // known to the manager.
        forEachPiece(row->Mutex, kMutexSeparator, [this, &isBlocked](std::string_view other) {
            const auto it = m_conParams.find(other);
            if (it != m_conParams.end())
            {
                const ConParam& param = *it->second;
                isBlocked = isBlocked || param.state == ConParam::kStateTimed
                    || VKUtils::isEffectPlayingOrPaused(param.audioId);
            }
        });
    }
    if (isBlocked)
        return -1;

    // Comes after the Mutex test, so a blocked play neither registers files nor moves the key's
    // play position, and before the effect key of the chosen file is asked for.
    preloadOne(key);
    const std::string path = getSoundFilePath(key, row);
    ConParam* param = getFreeConParam(key);
    // Delay wins over duration: delay 0.5 with duration 2 starts as delayed, and the tick later
    // turns it into timed. With both at 0 the state is new only until the sound has been started
    // below, then done.
    param->state = delay > 0.0f ? ConParam::kStateDelayed
        : duration > 0.0f       ? ConParam::kStateTimed
                                : ConParam::kStateNew;
    param->fileKey = VKUtils::getEffectKeyByFileName(path);
    param->isPaused = false;
    param->duration = duration;
    param->isLoop = loop;
    param->delay = delay;
    param->volume = volume;

    if (param->state != ConParam::kStateDelayed)
    {
        param->audioId = VKUtils::playEffect(param->fileKey, loop, volume);
        if (param->state == ConParam::kStateNew)
            param->state = ConParam::kStateDone;
    }
    return param->audioId;
}

template <typename T>
void QJAudioControllerT<T>::stop(const std::string& key)
{
    const auto it = m_conParams.find(key);
    if (it == m_conParams.end())
        return;
    ConParam& param = *it->second;
    // Setting the state to done is what cancels a delayed play, because the tick acts only on
    // delayed and timed records.
    param.isPaused = false;
    param.state = ConParam::kStateDone;
    VKUtils::stopEffect(param.audioId);
}

template <typename T>
void QJAudioControllerT<T>::stopAll()
{
    for (auto& entry : m_conParams)
    {
        entry.second->isPaused = false;
        entry.second->state = ConParam::kStateDone;
    }
    VKUtils::stopAllEffect();
}

template <typename T>
std::vector<std::string> QJAudioControllerT<T>::keysUpToNull(std::initializer_list<const char*> keys)
{
    std::vector<std::string> list;
    for (const char* key : keys)
    {
        // Tested before the copy, as a std::string must not be built from a null pointer. "a",
        // nullptr, "b" gives just "a".
        if (!key)
            break;
        list.emplace_back(key);
    }
    return list;
}

template <typename T>
void QJAudioControllerT<T>::stopAllExcept(const std::vector<std::string>& keys)
{
    std::vector<int> keptIds;
    for (auto& entry : m_conParams)
    {
        const bool isKept = std::find(keys.begin(), keys.end(), entry.first) != keys.end();
        if (isKept)
        {
            // Only the id of the key's last play is kept. The record itself is untouched, so a
            // kept delayed play still starts on time.
            keptIds.push_back(entry.second->audioId);
            continue;
        }
        entry.second->isPaused = false;
        entry.second->state = ConParam::kStateDone;
    }
    VKUtils::stopAllEffectExcept(keptIds);
}

template <typename T>
void QJAudioControllerT<T>::pauseAll()
{
    // The tick goes on running but skips paused records, so remaining delays and durations freeze
    // until resumeAll. A new play of a key clears its flag again.
    for (auto& entry : m_conParams)
        entry.second->isPaused = true;
    VKUtils::pauseAllEffect();
}

template <typename T>
void QJAudioControllerT<T>::resumeAll()
{
    for (auto& entry : m_conParams)
        entry.second->isPaused = false;
    VKUtils::resumeAllEffect();
}

template <typename T>
bool QJAudioControllerT<T>::isPlaying(const std::string& key) const
{
    const auto it = m_conParams.find(key);
    if (it == m_conParams.end())
        return false;
    const ConParam& param = *it->second;
    // Answered from the record alone; the manager is asked only in the other states, where a
    // delayed key reports on its previous sound.
    if (param.state == ConParam::kStateTimed)
        return !param.isPaused;
    return VKUtils::isEffectPlaying(param.audioId);
}

template <typename T>
void QJAudioControllerT<T>::preloadOne(const std::string& key)
{
    // The insert is both test and mark. It happens before the row check, so a key without a row is
    // also handled only once.
    if (!m_preloadedKeys.insert(key).second)
        return;
    getFreeConParam(key);
    if (!hasSoundKey(key))
        return;
    const T* row = T::Tem(key);
    std::vector<std::string> paths;
    split(row->Name, kPathSeparator, paths);
    for (const std::string& path : paths)
    {
        // The count starts at 0 for the first key, so it stays one less than the number of sharing keys.
        const auto inserted = m_fileCounts.emplace(path, 0);
        if (inserted.second)
            VKUtils::addEffect(path);
        // Runs for the first key too: one key leaves the count at 1, and a second key sharing the
        // file makes it 2.
        ++inserted.first->second;
    }
}

template <typename T>
void QJAudioControllerT<T>::preload(const std::string& prefix)
{
    // preloadOne may look rows up, which must not disturb the shared listing being walked.
    const std::vector<T*> rows = T::Lis(prefix);
    for (const T* row : rows)
        preloadOne(row->Key);
}

template <typename T>
void QJAudioControllerT<T>::playBackgroundMusic(const std::string& key, float volume)
{
    if (!hasSoundKey(key))
        return;
    const T* row = T::Tem(key);
    // Only exactly -1 selects the row's Volume; other values are passed on as they are.
    const float musicVolume = volume == -1.0f ? row->Volume : volume;
    VKUtils::playBackgroundMusic(getSoundFilePath(key, row), musicVolume);
}

template <typename T>
void QJAudioControllerT<T>::clearAllExcept(const std::vector<std::string>& keys)
{
    std::vector<std::string> keptPaths;
    for (const std::string& key : keys)
    {
        // split appends, so the paths of all listed keys gather in one list.
        if (hasSoundKey(key))
            split(T::Tem(key)->Name, kPathSeparator, keptPaths);
    }
    for (auto it = m_conParams.begin(); it != m_conParams.end();)
    {
        const bool isKept = std::find(keys.begin(), keys.end(), it->first) != keys.end();
        // Without this a later play would skip preloadOne and not register the released files
        // again. Walking the records is enough, since preloadOne makes a record for each key it
        // marks.
        if (!isKept)
            m_preloadedKeys.erase(it->first);
        // Erasing destroys the ConParam, so pointers handed out earlier by getFreeConParam for
        // this key become invalid.
        it = isKept ? std::next(it) : m_conParams.erase(it);
    }
    VKUtils::clearAllEffectExcept(keptPaths);
    m_fileCounts.clear();
    // A kept "Order" key therefore starts again at its first file.
    m_playPositions.clear();
}

template <typename T>
ConParam* QJAudioControllerT<T>::getFreeConParam(const std::string& key)
{
    // The lookup inserts a null pointer for a new key, which is filled at once; the loops over the
    // map rely on no entry being null.
    std::unique_ptr<ConParam>& param = m_conParams[key];
    if (param == nullptr)
        param = std::make_unique<ConParam>();
    return param.get();
}

template <typename T>
std::string QJAudioControllerT<T>::getSoundFilePath(const std::string& key, const T* row)
{
    if (row == nullptr)
    {
        if (!hasSoundKey(key))
            return std::string();
        row = T::Tem(key);
    }
    const char separator = kPathSeparator[0];
    // Each call counts as a play for the key's position, whether it comes from play, from the
    // music track or from a scene.
    const int index = choosePathIndex(key, *row, countPieces(row->Name, separator));
    return std::string(pieceAt(row->Name, separator, index));
}

template <typename T>
int QJAudioControllerT<T>::choosePathIndex(const std::string& key, const T& row, int count)
{
    // Every mode draws first, so the generator advances the same way whatever the mode.
    const int drawn = VKUtils::randomInt(count);
    const bool isOrder = row.PlayMode == kModeOrder;
    if (!isOrder && row.PlayMode != kModeNoRepetitionRandom)
        return drawn;

    const auto it = m_playPositions.find(key);
    if (it == m_playPositions.end())
    {
        // The first "Order" play ignores the draw and takes index 0; the other mode has nothing to
        // avoid yet and uses it.
        const int first = isOrder ? 0 : drawn;
        m_playPositions.emplace(key, first);
        return first;
    }
    int& position = it->second;
    if (isOrder)
    {
        // Three files play as 0, 1, 2, 0.
        position = position + 1 >= count ? 0 : position + 1;
        return position;
    }
    // A single file can only repeat, and the draw below needs at least one other index.
    if (count < 2)
        return 0;
    // One of the other count - 1 indices, uniformly.
    const int other = VKUtils::randomInt(count - 1);
    // Skips the last index: with count 4 and position 1, draws 0, 1 and 2 give 0, 2 and 3.
    position = other < position ? other : other + 1;
    return position;
}

template <typename T>
void QJAudioControllerT<T>::split(const std::string& text, const std::string& separator,
    std::vector<std::string>& list)
{
    VKUtils::split(text, separator, list);
}

template <typename T>
bool QJAudioControllerT<T>::hasSoundKey(const std::string& key)
{
    return RowTable<T>::hasRow(key);
}

template <typename T>
void QJAudioControllerT<T>::reset()
{
    scheduler()->unschedule(kTickKey, this);
    // Cleared so that the next play schedules the tick again.
    m_isTickScheduled = false;
    m_conParams.clear();
    m_preloadedKeys.clear();
    m_fileCounts.clear();
    m_playPositions.clear();
}

template <typename T>
void QJAudioControllerT<T>::tick(float dt)
{
    for (auto& entry : m_conParams)
    {
        ConParam& param = *entry.second;
        if (param.isPaused)
            continue;
        if (param.state == ConParam::kStateDelayed)
        {
            // With steps of 0.1 a delay of 0.25 goes to 0.15, 0.05 and -0.05, so the sound starts
            // on the third tick; the overshoot is not taken off the duration.
            param.delay -= dt;
            if (param.delay <= 0.0f)
            {
                param.audioId = VKUtils::playEffect(param.fileKey, param.isLoop, param.volume);
                param.state = param.duration <= 0.0f ? ConParam::kStateDone : ConParam::kStateTimed;
            }
        }
        else if (param.state == ConParam::kStateTimed)
        {
            // Reached from the tick after the start onwards, so the tick that starts a delayed
            // sound does not shorten it.
            param.duration -= dt;
            if (param.duration < 0.0f)
            {
                VKUtils::stopEffect(param.audioId);
                param.state = ConParam::kStateDone;
            }
        }
    }
}

// The member bodies live in this source file, so other files can link only against table types
// instantiated here; a new table type needs its own line.
template class QJAudioControllerT<SoundTemplate>;
