#pragma once

#include "platform/base/Ref.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The play record of one sound key: what its last play asked for and where it stands. Owned by the sound
// controller; a scene may read it through getFreeConParam.
struct ConParam
{
    // Nothing played yet.
    static constexpr int kStateNew = 0;
    // Waiting for its delay to run out.
    static constexpr int kStateDelayed = 1;
    // Playing with a time limit (duration).
    static constexpr int kStateTimed = 2;
    // Played without a limit, cut or stopped.
    static constexpr int kStateDone = 3;

    // The sound manager's id of the last play; -1 before the first.
    int audioId = -1;
    // Seconds left before a timed sound is cut.
    float duration = 0.0f;
    // Seconds left before a delayed sound starts.
    float delay = 0.0f;
    // The sound manager's effect key of the chosen file.
    std::string fileKey = "none";
    // While set, the tick leaves the record alone.
    bool isPaused = false;
    bool isLoop = true;
    int state = kStateNew;
    float volume = 1.0f;
};

// Plays sounds by table key ("section:name") on top of the framework's sound manager (VKUtils): a row of
// the table T says which files may sound for the key and how one is chosen ("Order", "NoRepetitionRandom",
// anything else at random), its delay and time limit in seconds, whether it loops, its volume and which
// keys block it (Mutex). The game's one controller is Common::sound, which lives for the whole run.
//
// The first play seeds the 48-bit generator from the clock (VKUtils::randomize) and schedules the tick on
// the director's scheduler every 0.1 s for ever; the tick starts delayed sounds and cuts timed ones.
// Keys that are not rows of the table never sound. Main thread only.
template <typename T>
class QJAudioControllerT : public engine::Ref
{
public:
    QJAudioControllerT() = default;
    // Unschedules the tick.
    ~QJAudioControllerT() override;
    QJAudioControllerT(const QJAudioControllerT&) = delete;
    QJAudioControllerT& operator=(const QJAudioControllerT&) = delete;

    // Plays the key with its row's Duration, Delay, IsLoop and Volume.
    int play(const std::string& key);
    // Plays the key with these values; a null row is looked up by key. Answers the sound manager's id, or
    // -1 when the key is not a row (logged; no record is made) or a key of the row's Mutex list has a
    // record in timed play or a sound the manager still knows (then nothing changes). A delayed play
    // answers the id of the key's previous play (-1 when there was none). A key already sounding starts
    // again beside the old sound, and the record follows the new one.
    int play(const std::string& key, float duration, float delay, bool loop, const T* row, float volume);

    // Stops the key's sound and cancels a delayed play that has not started; a key without a record is
    // ignored.
    void stop(const std::string& key);
    // Every record stops; every sound but the music track.
    void stopAll();
    // Every record but the listed keys' stops; every sound but theirs and the music track. An empty list
    // stops every sound but the music track.
    void stopAllExcept(const std::vector<std::string>& keys);
    // The list form: keys as texts, ended by the first nullptr when there is one.
    template <typename... Keys>
    void stopAllExcept(const Keys&... keys) { stopAllExcept(keysUpToNull({keyText(keys)...})); }
    // The records' paused flags and every sound but the music track, around a game's pause.
    void pauseAll();
    void resumeAll();
    // For a key in timed play: true unless paused; otherwise whether its last sound is playing. False for
    // a key without a record.
    bool isPlaying(const std::string& key) const;

    // Makes the key's record and registers its files with the sound manager, which preloads them; a file
    // shared with a key prepared earlier is registered once. Nothing when the key has a record already.
    // A key that is not a row gets its record and nothing else.
    void preloadOne(const std::string& key);
    // preloadOne of every row of the section ("Common" and "Common:" are the same section).
    void preload(const std::string& prefix);

    // Hands one of the key's files to the sound manager as the looping music track. A volume of -1 takes
    // the row's Volume. Nothing when the key is not a row.
    void playBackgroundMusic(const std::string& key, float volume = -1.0f);

    // Deletes every record but the listed keys', releases and unregisters every effect file but theirs
    // (a playing sound plays on), and forgets every file count and play-mode position, the kept keys'
    // included. An empty list releases everything.
    void clearAllExcept(const std::vector<std::string>& keys);
    template <typename... Keys>
    void clearAllExcept(const Keys&... keys) { clearAllExcept(keysUpToNull({keyText(keys)...})); }

    // The key's record, made with the values of a new record when missing; kept by the controller until
    // clearAllExcept.
    ConParam* getFreeConParam(const std::string& key);
    // One of the key's file paths by its row's PlayMode, advancing the key's position for "Order" and
    // "NoRepetitionRandom". A null row is looked up; "" when the key is not a row.
    std::string getSoundFilePath(const std::string& key, const T* row);

    // VKUtils::split: appends the pieces of text between occurrences of separator, empty ones included; an
    // empty text gives one empty piece.
    static void split(const std::string& text, const std::string& separator, std::vector<std::string>& list);
    // Whether the key is a row of the table, loading it when needed; a key looked up before and missing
    // from the table is not a row.
    static bool hasSoundKey(const std::string& key);

    // For tests sharing the one controller: unschedules the tick and forgets every record, file count and
    // position, as at program start. The sound manager is left as it is.
    void reset();

private:
    static const char* keyText(const std::string& key) { return key.c_str(); }
    static const char* keyText(const char* key) { return key; }
    static const char* keyText(std::nullptr_t) { return nullptr; }
    static std::vector<std::string> keysUpToNull(std::initializer_list<const char*> keys);
    void tick(float dt);
    // Index of the file to play for the key among count files.
    int choosePathIndex(const std::string& key, const T& row, int count);

    bool m_isTickScheduled = false;
    std::map<std::string, std::unique_ptr<ConParam>, std::less<>> m_conParams;
    // Keys whose files were preloaded; apart from the records, which a scene may make by reading one first.
    std::set<std::string, std::less<>> m_preloadedKeys;
    // Per file path, the number of keys whose preload registered it.
    std::map<std::string, int> m_fileCounts;
    // Per key, the index last chosen by "Order" and "NoRepetitionRandom".
    std::map<std::string, int> m_playPositions;
};
