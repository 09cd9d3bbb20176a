// The rhythm play of the bonfire game: the song loop and its clock, the notes on the track, the gestures on
// the guitar strip, judging, holds and ordered click sounds.
//
// The song's clock is the frame clock (dt summed from the moment the song's sound starts), not the audio
// engine's position: the notes are launched by delayed actions on the same clock, so the two cannot drift.
// The track's moves are made anew for every launch, since one action object cannot drive two notes at once.
#include "game/minigames/bonfire/P011.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRFilter.h"
#include "game/minigames/bonfire/SoundMusicFile.h"
#include "game/minigames/bonfire/ZRP011DataCf.h"
#include "game/minigames/bonfire/ZRP011ResCf.h"
#include "game/minigames/bonfire/ZRTimer.h"
#include "game/minigames/bonfire/ZrNpcDance.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/value/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr float kNoteFadeSeconds = 1.0f;
constexpr float kSongRestartPause = 1.0f;
// Lengthens each pass of the loop beyond the song's duration, so a pass does not begin before the
// song's own time is up.
constexpr float kSongLoopMargin = 0.1f;
constexpr float kPulseSeconds = 0.3f;
constexpr float kHoldFadeSeconds = 0.2f;
constexpr float kWrapClockSeconds = 2.0f;
constexpr int kWrapEndMarginMs = 999;
constexpr float kGradeStartScale = 1.5f;
constexpr float kGradeOffsetY = 150.0f;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// parseNoteList reads these keys with at(), which needs them present, so an entry lacking one is
// dropped before it is read.
bool hasAll(const engine::ValueMap& note)
{
    for (const char* key : {"key", "soundName", "startTime", "endTime", "perfectTime"})
    {
        if (note.find(key) == note.end())
            return false;
    }
    return true;
}

} // namespace

// The other methods use m_musicFile without a null check, so a failed load is replaced by an empty
// object and the game goes on without songs.
void P011::initMusicFile()
{
    m_musicFile = SoundMusicFile::create();
    if (!m_musicFile)
    {
        logLine("P011::initMusicFile", "music files missing, playing without songs");
        m_musicFile = SoundMusicFile::createEmpty();
    }
}

// Bad entries are logged and left out, and the later ones move up. Five entries with a bad third
// give four notes, and the fourth entry then uses the third sprite, since notes and sprites are
// paired by index.
std::vector<P011::NoteStruct> P011::parseNoteList(const engine::ValueVector& list)
{
    std::vector<NoteStruct> notes;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const engine::Value& value = list[i];
        if (value.getType() != engine::Value::Type::Map || !hasAll(value.asValueMap()))
        {
            logLine("P011::loadNoteList", "skipping note " + std::to_string(i));
            continue;
        }
        const engine::ValueMap& note = value.asValueMap();
        NoteStruct entry;
        // The key goes through text first, so an entry holding the text "3" ends up as the number
        // 3.
        entry.key = engine::Value(note.at("key").asString()).asInt();
        entry.soundName = note.at("soundName").asString();
        entry.startTime = note.at("startTime").asFloat();
        entry.endTime = note.at("endTime").asFloat();
        entry.perfectTime = note.at("perfectTime").asFloat();
        notes.push_back(std::move(entry));
    }
    return notes;
}

void P011::loadNoteList(int song)
{
    char path[128];
    std::snprintf(path, sizeof(path), ZRP011ResCf::File_NoteList, song);
    m_noteList = parseNoteList(engine::PropertyList::readValueVector(path));
}

// Joins the curves into one list of points and turns it into legs, each with its end point and its
// travel time. The time is the leg's share of the whole length, which keeps a note at an even
// speed: legs of 100 and 300 take 0.25 and 0.75 of kTrackSeconds. A point repeated where two
// curves meet gives a leg of 0 seconds.
void P011::logicSoundBeizerPointArray()
{
    m_trackPoints.clear();
    m_trackLegs.clear();
    for (const auto& curve : VKUtils::readBezierPonitsFromPlist(ZRP011ResCf::File_Beizer, 10, 8))
        m_trackPoints.insert(m_trackPoints.end(), curve.begin(), curve.end());
    float length = 0.0f;
    for (size_t i = 1; i < m_trackPoints.size(); ++i)
        length += m_trackPoints[i].distance(m_trackPoints[i - 1]);
    // Two points make the first leg, and a length above zero keeps the division below valid.
    // playMusicNodeAction tests this flag before it plans any launch.
    m_trackUsable = m_trackPoints.size() >= 2 && length > 0.0f;
    if (!m_trackUsable)
    {
        logLine("P011::logicSoundBeizerPointArray", "no usable note track, notes stay hidden");
        return;
    }
    for (size_t i = 1; i < m_trackPoints.size(); ++i)
    {
        const float leg = m_trackPoints[i].distance(m_trackPoints[i - 1]);
        m_trackLegs.emplace_back(m_trackPoints[i], leg / length * kTrackSeconds);
    }
}

// Builds a fixed pool of hidden sprites once; a second call finds it filled and returns. The
// sprites are reused in every pass of every song.
void P011::initMusicNode()
{
    if (!m_noteSprites.empty())
        return;
    VKLayerJson* layout = getSceneLayout();
    engine::Node* ui = layoutNode(ZRP011ResCf::Node_ui);
    engine::Node* parent = ui ? ui : layout;
    engine::Node* tutorial = layoutNode(ZRP011ResCf::Node_tutorial1);
    // One step below the tutorial node, so the notes pass beneath it.
    const int z = tutorial ? tutorial->getLocalZOrder() - 1 : 0;
    for (int i = 0; i < kNoteSpriteCount; ++i)
    {
        m_noteKindFilter.addData(ZRP011DataCf::musicNoteNum);
        const int k = m_noteKindFilter.getFilerRandomData();
        const std::string file = ZRP011ResCf::Png_MusicNote + std::to_string(k) + ".png";
        VKSprite* note = VKSprite::create(file.c_str());
        // A blank sprite stands in for a picture that fails to load, so the pool keeps its size
        // and the note at that index still has a sprite to move and judge.
        if (!note)
            note = VKSprite::create();
        if (!note)
            continue;
        note->setVisible(false);
        note->setTag(kTagNoteDone);
        // The pool holds a reference of its own, so a sprite stays valid even if its parent lets
        // go of it. Each one needs a matching release.
        note->retain();
        if (parent)
            parent->addChild(note, z);
        m_noteSprites.push_back(note);
    }
}

// Puts the progress through the song back to its first section. It leaves m_songClock alone;
// changeBgmMusic zeroes that when the sound starts. A previous time of 0 also keeps the wrap test
// in updateBgm false for a song whose end lies beyond 999 ms.
void P011::musicSwitchResetStatus()
{
    m_gameData->setIsNewTurn(false);
    m_gameData->setCountAutoMusicOrder(1);
    m_gameData->setPreBgmSoundTime(0);
}

// The delayed launches run on the sprites themselves, so stopping a sprite's actions cancels notes
// still to come as well as those on the track. Visible ones fade out over the same second that
// playChangeBgm waits before it loads the next song.
void P011::stopNotes()
{
    for (VKSprite* note : m_noteSprites)
    {
        note->stopAllActions();
        // Marks the note as out of play, so judgetLength passes over it while it is still fading.
        note->setTag(kTagNoteDone);
        if (note->isVisible())
        {
            note->runAction(engine::Sequence::create(engine::FadeOut::create(kNoteFadeSeconds),
                                                     engine::Hide::create()));
        }
    }
}

// The value -1 stands for no sound throughout this code; stopId and fadeId ignore it, so callers
// can pass on a stored ID without checking.
int P011::playKey(const std::string& key)
{
    if (key.empty())
        return -1;
    return Common::sound.play(key);
}

void P011::stopId(int id)
{
    if (id != -1)
        VKUtils::stopEffect(id);
}

// With stop false the sound keeps running silently and can be faded up again at its current
// position; with stop true it ends.
void P011::fadeId(int id, float toVolume, bool stop)
{
    if (id != -1)
        VKUtils::setEffectVolumeFadeTo(id, kHoldFadeSeconds, toVolume, 0.0f, stop, nullptr);
}

// Stops the old song at once and starts the new one after a pause. The loop then runs on the
// layout: each pass plans the notes and starts the sound after its lead time.
void P011::playChangeBgm()
{
    m_gameData->setIsPauseGame(true);
    // The pause flag is cleared again at the end of this method, before the delayed part runs.
    // Removing the frame callback is therefore what keeps the old clock from advancing during the
    // wait.
    unschedule(kUpdateBgmKey);
    m_updateBgmScheduled = false;
    if (VKLayerJson* layout = getSceneLayout())
        layout->stopActionByTag(kActionSongLoop);
    musicSwitchResetStatus();
    stopNotes();
    // Quick presses on several songs each ask for a load. Dropping the pending one leaves a single
    // load, which reads the song ID stored last.
    stopActionByTag(kActionSongLoad);
    if (m_longPressTimer)
        m_longPressTimer->delay();
    VKUtils::stopBackgroundMusic();
    stopId(m_songEffectId);
    m_songEffectId = -1;
    later(kSongRestartPause, [this]() {
        stopId(m_gameData->getLongPressEffectID());
        const int song = m_gameData->getAutoMusicID();
        loadNoteList(song);
        if (VKLayerJson* layout = getSceneLayout())
        {
            // The loop belongs to the layout, so its callback holds the scene weakly and does
            // nothing if the scene has gone. The song number is copied, so one loop stays with one
            // song.
            engine::WeakPtr<P011> self(this);
            // The call comes before the delay, so the first pass starts at once. For a duration of
            // 60 seconds the passes are 60.1 seconds apart.
            engine::Action* loop = engine::RepeatForever::create(engine::Sequence::create(
                engine::CallFunc::create([self, song]() {
                    P011* scene = self.get();
                    if (!scene)
                        return;
                    scene->m_gameData->setIsNewTurn(false);
                    scene->m_gameData->setPreBgmSoundTime(0);
                    scene->playMusicNodeAction();
                    scene->changeBgmMusic(song);
                }),
                engine::DelayTime::create(getBgmDuration(song) + kSongLoopMargin)));
            loop->setTag(kActionSongLoop);
            layout->runAction(loop);
        }
        // An interval of 0 runs updateBgm on every frame, which the summed clock needs.
        schedule([this](float dt) { updateBgm(dt); }, 0.0f, kUpdateBgmKey);
        m_updateBgmScheduled = true;
    }, kActionSongLoad);
    m_gameData->setIsPauseGame(false);
}

// Gives note i to sprite i and plans its launch; sprites without a note, or all of them when the
// track is unusable, are hidden. Notes beyond the pool are skipped and logged once.
void P011::playMusicNodeAction()
{
    const size_t count = std::min(m_noteList.size(), static_cast<size_t>(m_noteSprites.size()));
    if (m_noteList.size() > m_noteSprites.size() && !m_loggedLongNoteList)
    {
        m_loggedLongNoteList = true;
        logLine("P011::playMusicNodeAction", "note list longer than the note sprites, extra notes skipped");
    }
    for (size_t i = 0; i < m_noteSprites.size(); ++i)
    {
        VKSprite* note = m_noteSprites[i];
        if (i >= count || !m_trackUsable)
        {
            note->stopAllActions();
            note->setVisible(false);
            note->setTag(kTagNoteDone);
            continue;
        }
        engine::WeakPtr<P011> self(this);
        // The delay counts from the start of the pass, while the song starts kSongLeadSeconds
        // later. A note with perfectTime 4 leaves at second 4 of the pass and has travelled for
        // kSongLeadSeconds when the song's clock reads 4. Nothing is stopped here, so a note left
        // from the pass before keeps moving until launchNote restarts it.
        note->runAction(engine::Sequence::create(
            engine::DelayTime::create(m_noteList[i].perfectTime), engine::CallFunc::create([self, note]() {
                if (P011* scene = self.get())
                    scene->launchNote(note);
            })));
    }
}

void P011::launchNote(VKSprite* note)
{
    // Runs from the note's own delayed call, which the stop below removes; the action manager allows that.
    note->stopAllActions();
    // Taking the first point relies on a usable track, which playMusicNodeAction has checked
    // before planning this call.
    note->setPosition(m_trackPoints.front());
    // A note hit or stopped earlier may be hidden, faded out and scaled up to 1.5, so its whole
    // look is restored before it starts again.
    note->setVisible(true);
    note->setOpacity(255);
    note->setScale(1.0f);
    note->setTag(kTagNoteLive);
    engine::Action* pulse = engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(kPulseSeconds, 1.1f), engine::ScaleTo::create(kPulseSeconds, 0.9f)));
    // Pulse and travel carry separate tags so that a hit can end these two and leave the sprite's
    // other actions running.
    pulse->setTag(kActionNotePulse);
    note->runAction(pulse);
    std::vector<engine::FiniteTimeAction*> legs;
    for (const auto& leg : m_trackLegs)
        legs.push_back(engine::MoveTo::create(leg.second, leg.first));
    engine::Action* travel = engine::Sequence::create(legs);
    travel->setTag(kActionNoteTravel);
    note->runAction(travel);
}

// Waits out the lead time, then starts the song and its hold track together and zeroes the clock.
// A start still pending from before is dropped first, so two songs cannot begin one after the
// other.
void P011::changeBgmMusic(int song)
{
    stopActionByTag(kActionSongStart);
    later(kSongLeadSeconds, [this, song]() {
        musicSwitchResetStatus();
        stopId(m_songEffectId);
        const std::string key = m_musicFile->getMusicById(song, -1, ZRP011EnumClass::MusicKeyMusic);
        // A song without a key gives -1 and no sound, but the clock still starts, so the notes and
        // the sections go on.
        m_songEffectId = key.empty() ? -1 : Common::sound.play(key, 0.0f, 0.0f, false, nullptr, 1.0f);
        VKUtils::stopBackgroundMusic();
        stopId(m_holdTrackId);
        char hold[64];
        std::snprintf(hold, sizeof(hold), ZRP011ResCf::Music_GuitarHold, song);
        // The hold track starts at volume 0 alongside the song. A hold fades it up and a release
        // fades it down without stopping it, so it comes in at the song's current place instead of
        // at its own beginning.
        m_holdTrackId = Common::sound.play(hold, 0.0f, 0.0f, false, nullptr, 0.0f);
        m_gameData->setLongPressEffectID(m_holdTrackId);
        m_gameData->setBackmusicSoundEffect(m_songEffectId);
        // The frame callback may have been adding time during the lead, so the clock is zeroed
        // here, where the sound starts. Note windows and section ranges are compared with this
        // value.
        m_songClock = 0.0f;
    }, kActionSongStart);
}

// Advances the clock and moves the section number on when the clock enters the next section's
// range. While the game is paused or no song is chosen, the clock stands still.
void P011::updateBgm(float dt)
{
    const int song = m_gameData->getAutoMusicID();
    if (m_gameData->getIsPauseGame() || song <= 0)
        return;
    m_songClock += dt;
    int order = m_gameData->getCountAutoMusicOrder();
    const int n = m_musicFile->getMusicMaxOrder(song);
    const int end = m_musicFile->getMusicNoteById(song, 0, ZRP011EnumClass::NoteKeyEnd);
    const int prev = m_gameData->getPreBgmSoundTime();
    bool track = true;
    // Detects a jump from the end of the song to its start: last section reached, clock under 2
    // seconds, and the previous frame within 999 ms of the end. With an end of 60000, the previous
    // time must be at least 59001.
    if (order >= n - 1 && m_songClock < kWrapClockSeconds && prev >= end - kWrapEndMarginMs)
    {
        runHoldCallbackIfHeld();
        playSoundOrderClear();
        order = 1;
        m_gameData->setCountAutoMusicOrder(order);
        // After the wrap the section test still runs in this frame if a section beyond the first
        // can be reached; with n at 2 it is left for a later frame.
        track = n - 1 > 1;
    }
    if (track)
    {
        const std::vector<float> range = m_musicFile->getMusicTimeRange(song, order + 1);
        // The range is in milliseconds and the clock in seconds. For a range of 4000 to 8000, a
        // clock of 4.2 lies between 4.0 and 8.0, so the section number goes up by one. A range
        // without exactly two values changes nothing.
        if (range.size() == 2 && range[0] / 1000.0f <= m_songClock && m_songClock <= range[1] / 1000.0f)
        {
            playSoundOrderClear();
            runHoldCallbackIfHeld();
            m_gameData->setCountAutoMusicOrder(order + 1);
        }
    }
    // Stored last, so that the next frame can compare its own clock with the time of this one.
    m_gameData->setPreBgmSoundTime(static_cast<int>(m_songClock * 1000.0f));
}

// Runs the hold callback again for a finger that is already down. The flag is needed because the
// callback otherwise returns as soon as it sees a hold in progress.
void P011::runHoldCallbackIfHeld()
{
    if (!m_gameData->getIsLongPress())
        return;
    m_gameData->setLongPressOutBoundary(true);
    updatePlayerIsLongPress_ZRTimerCallBack(0.0f);
}

bool P011::isInStrip(const engine::Vec2& world) const
{
    VKSprite* strip = layoutSprite(ZRP011ResCf::Node_guitarline);
    return strip && strip->getContentRectInWorld().containsPoint(world);
}

// The handlers listen on the whole layout and each one checks the strip for itself, so a touch may
// begin beside the strip and slide onto it. With music touch disabled the touch is refused before
// any state changes.
void P011::initGuitarline()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    layout->noClickMoveEffect();
    layout->setTouchOneNodeOnce(false);
    layout->setOnTouchAble([this](engine::Node*, VKTouchEvent* event) {
        if (!m_musicTouchEnabled)
            return false;
        onStripTouchBegan(event);
        return true;
    });
    layout->setOnWillMoveTo([this](engine::Node*, VKTouchEvent* event) {
        onStripTouchMoved(event);
        return false;
    });
    layout->setOnTouchEnded([this](engine::Node*, VKTouchEvent* event) { onStripTouchEnded(event); });
}

// Starts a gesture with no slide and no hold, wherever the finger lands. Within the strip it also
// sounds a tap and arms the hold timer; outside it just marks the strip, so that lifting the
// finger does not start the idle countdown unless a strum follows.
void P011::onStripTouchBegan(VKTouchEvent* event)
{
    const engine::Vec2 location = event && event->touch ? event->touch->getLocation() : engine::Vec2::ZERO;
    m_guitarTouchPoint = location;
    m_gameData->setCountSlideModeType(ZRP011EnumClass::SlideNone);
    m_gameData->setIsLongPress(false);
    VKSprite* strip = layoutSprite(ZRP011ResCf::Node_guitarline);
    if (!isInStrip(location))
    {
        if (strip)
            strip->setTag(kStripTagOutside);
        return;
    }
    if (VKSkeletonAnimation* guitar = getSceneLayout()->getSubSkeleton(ZRP011ResCf::Node_SkeletonGtBtn))
    {
        guitar->playAnimation(std::string(ZRP011ResCf::Skeleton_BoneFirePlay) + "2", false);
        guitar->addAnimation(ZRP011ResCf::Skeleton_BonFireAniIdle, true, 0, 0.0f);
    }
    showNextButton();
    musicTouchEffect(ZRP011EnumClass::SlideTap);
    if (strip)
        strip->setTag(kStripTagHit);
    if (m_stopDoTimer)
        m_stopDoTimer->delay();
    if (m_longPressTimer)
    {
        m_longPressTimer->delay();
        m_longPressTimer->scheduleCallBack([this](float dt) { updatePlayerIsLongPress_ZRTimerCallBack(dt); });
        m_longPressTimer->start();
    }
}

// Turns sideways movement into strums. Once a hold has begun, moves are ignored, so a held note
// cannot become a strum.
void P011::onStripTouchMoved(VKTouchEvent* event)
{
    if (m_gameData->getIsLongPress() || !event || !event->touch)
        return;
    const engine::Vec2 location = event->touch->getLocation();
    if (m_longPressTimer)
        m_longPressTimer->delay();
    if (!isInStrip(location))
        return;
    // Each move within the strip arms the timer anew, so a hold needs a finger that rests. A move
    // off the strip leaves the timer unarmed.
    if (m_longPressTimer)
    {
        m_longPressTimer->scheduleCallBack([this](float dt) { updatePlayerIsLongPress_ZRTimerCallBack(dt); });
        m_longPressTimer->start();
    }
    // The distance runs from the last point seen inside the strip, since that point is renewed at
    // the end of each such move. A slow drag whose steps each stay within kStrumDistance therefore
    // makes no strum, however far it goes.
    const float dx = location.x - m_guitarTouchPoint.x;
    ZRP011EnumClass::SlideModeType slide = ZRP011EnumClass::SlideNone;
    if (dx > kStrumDistance)
        slide = ZRP011EnumClass::SlideRight;
    else if (dx < -kStrumDistance)
        slide = ZRP011EnumClass::SlideLeft;
    if (slide != ZRP011EnumClass::SlideNone)
    {
        event->setIsClick(false);
        // A direction sounds once until it changes: right, right, left, right gives three strums.
        // Small moves in between do not reset the stored direction; a new touch does.
        if (m_gameData->getCountSlideModeType() != slide)
        {
            showNextButton();
            musicTouchEffect(slide);
            if (VKSkeletonAnimation* guitar = getSceneLayout()->getSubSkeleton(ZRP011ResCf::Node_SkeletonGtBtn))
            {
                guitar->playAnimation(std::string(ZRP011ResCf::Skeleton_BoneFirePlay) + "1", false);
                guitar->addAnimation(ZRP011ResCf::Skeleton_BonFireAniIdle, true, 0, 0.0f);
            }
            if (m_stopDoTimer)
                m_stopDoTimer->delay();
            // A strum marks the strip as played, even when the touch began outside it.
            if (VKSprite* strip = layoutSprite(ZRP011ResCf::Node_guitarline))
                strip->setTag(kStripTagHit);
        }
        m_gameData->setCountSlideModeType(slide);
    }
    m_guitarTouchPoint = location;
}

// Ends the hold and, if the strip was played, starts the countdown to
// updatePlayerIsStopDo_ZRTimerCallBack.
void P011::onStripTouchEnded(VKTouchEvent*)
{
    if (m_npcDance)
        m_npcDance->velliPlayIdle();
    m_gameData->setClickSoundId(-1);
    m_gameData->setIsLongPress(false);
    const int hold = m_gameData->getLongPressEffectID();
    // In auto mode the hold track must keep running in step with the song, so it is just silenced
    // and its ID kept. In manual mode the hold sound belongs to this one touch, so it is stopped
    // and its ID forgotten.
    if (m_gameData->isAutoMode())
    {
        fadeId(hold, 0.0f, false);
    }
    else if (hold != -1)
    {
        fadeId(hold, 0.0f, true);
        m_gameData->setLongPressEffectID(-1);
    }
    if (m_longPressTimer)
        m_longPressTimer->delay();
    VKSprite* strip = layoutSprite(ZRP011ResCf::Node_guitarline);
    if (strip && strip->getTag() == kStripTagHit && m_stopDoTimer)
    {
        m_stopDoTimer->scheduleCallBack([this](float dt) { updatePlayerIsStopDo_ZRTimerCallBack(dt); });
        m_stopDoTimer->start();
    }
    m_guitarTouchPoint = engine::Vec2::ZERO;
}

// Plays and counts one tap or strum. Auto mode takes the sound from the song's position and grades
// the touch; manual mode takes it from the chosen set and grades nothing.
void P011::musicTouchEffect(ZRP011EnumClass::SlideModeType mode)
{
    const auto countClick = [this]() {
        ++m_totalClickCount;
        m_gameData->setPlayerClickNum(m_gameData->getPlayerClickNum() + 1);
        if (m_npcDance)
            m_npcDance->setPlayerClickNum(m_gameData->getPlayerClickNum());
    };
    if (m_gameData->isAutoMode())
    {
        const int song = m_gameData->getAutoMusicID();
        const int order = m_gameData->getCountAutoMusicOrder();
        std::string sound;
        if (mode == ZRP011EnumClass::SlideRight || mode == ZRP011EnumClass::SlideLeft)
            sound = m_musicFile->getSlideMusicID(song, order, mode);
        else
            sound = playEffectWithClick();
        // An empty key means there is nothing to play at this moment, so the touch earns no grade,
        // no count and no dance.
        if (sound.empty())
            return;
        playGradeEffect();
        if ((mode == ZRP011EnumClass::SlideRight || mode == ZRP011EnumClass::SlideLeft)
            && VKUtils::canClick(sound, kStrumDebounceMs))
            playKey(sound);
        countClick();
        if (m_npcDance)
        {
            ZRFilter dances;
            dances.addData(3);
            m_npcDance->velliPlayDanceAmn(dances.getFilerRandomData(), ZRP011EnumClass::VelliDance);
            m_npcDance->npcListPlayDanceAmn(ZRP011EnumClass::NpcDance);
        }
        return;
    }
    const int set = m_gameData->getCountManualMusicSound();
    std::string sound;
    if (mode == ZRP011EnumClass::SlideTap)
        sound = m_musicFile->getManualClickMusicID(set);
    else
        sound = m_musicFile->getManualSlideMusicID(set, mode);
    countClick();
    const int previous = m_gameData->getEffectID();
    m_gameData->setClickSoundId(mode == ZRP011EnumClass::SlideTap ? previous : -1);
    // The last sound is faded out and stopped before the new one starts, so that touches in quick
    // succession do not pile up.
    fadeId(previous, 0.0f, true);
    // If the strum is held back by the debounce or has no sound, the previous ID stays stored.
    int id = previous;
    if (mode == ZRP011EnumClass::SlideTap)
        id = playSoundOrderClick(sound);
    else if (!sound.empty() && VKUtils::canClick(sound, kStrumDebounceMs))
        id = playKey(sound);
    m_gameData->setEffectID(id);
    if (m_npcDance)
    {
        m_npcDance->velliPlayDanceAmn(mode, ZRP011EnumClass::VelliDance);
        m_npcDance->npcListPlayDanceAmn(ZRP011EnumClass::NpcDance);
    }
}

// Plays the first note whose window holds the clock, both ends included. With a window of 2.0 to
// 2.5, a tap at 2.3 plays that note. If windows overlap, the earlier entry in the list wins. A tap
// in a gap returns an empty string, which the caller takes as no hit.
std::string P011::playEffectWithClick()
{
    if (m_noteList.empty())
        return "";
    for (const NoteStruct& note : m_noteList)
    {
        if (note.startTime <= m_songClock && m_songClock <= note.endTime)
        {
            playKey(note.soundName);
            return note.soundName;
        }
    }
    // Past the last note's perfect time and outside every window, the tap gets the first note's
    // sound.
    if (m_songClock > m_noteList.back().perfectTime)
    {
        playKey(m_noteList.front().soundName);
        return m_noteList.front().soundName;
    }
    return "";
}

void P011::playGradeEffect()
{
    gradeEffect(judgetLength());
}

// Judges one tap against the live notes in list order and takes the first within reach, not the
// nearest. If two lie within kGoodDistance, the lower index is scored and the other stays live for
// the next tap.
ZRP011EnumClass::SoundGradeTpye P011::judgetLength()
{
    VKLayerJson* layout = getSceneLayout();
    const size_t count = std::min(m_noteList.size(), m_noteSprites.size());
    for (size_t i = 0; i < count && layout; ++i)
    {
        VKSprite* note = m_noteSprites[i];
        if (note->getTag() == kTagNoteDone)
            continue;
        const engine::Vec2 position = rootPoint(note);
        const float d = position.distance(m_judgePoint);
        ZRP011EnumClass::SoundGradeTpye grade = ZRP011EnumClass::GradeNone;
        if (d < kPerfectDistance)
            grade = ZRP011EnumClass::GradePerfect;
        else if (d < kGoodDistance)
            grade = ZRP011EnumClass::GradeGood;
        else
            continue;
        // Marking the note first keeps a second tap from scoring it again while it fades.
        note->setTag(kTagNoteDone);
        // The sprite may already carry the delayed launch for the next pass. Stopping everything
        // here would cancel that launch, so the travel and the pulse are stopped by tag.
        note->stopActionByTag(kActionNoteTravel);
        note->stopActionByTag(kActionNotePulse);
        // The particles get a sprite of their own, since the note is growing and fading. It
        // removes itself after 2 seconds, one more than the fade.
        if (VKSprite* spot = VKSprite::create())
        {
            spot->setPosition(position);
            layout->addChild(spot);
            VelliUtils::playParticleInNode(spot, ZRP011ResCf::Particle_Note, engine::Vec2::ZERO);
            spot->runActionDelayRemoveSelf(kNoteFadeSeconds + 1.0f);
        }
        note->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::ScaleTo::create(kNoteFadeSeconds, 1.5f),
                                  engine::FadeOut::create(kNoteFadeSeconds)),
            engine::Hide::create()));
        return grade;
    }
    return ZRP011EnumClass::GradeNone;
}

void P011::gradeEffect(ZRP011EnumClass::SoundGradeTpye grade)
{
    VKLayerJson* layout = getSceneLayout();
    if (grade == ZRP011EnumClass::GradeNone || !layout)
        return;
    const bool perfect = grade == ZRP011EnumClass::GradePerfect;
    engine::Node* place = layout->getSubNode(perfect ? ZRP011ResCf::Node_hitPerfect : ZRP011ResCf::Node_hitGood);
    // Without a marker node in the layout, the picture appears 150 units above the judge point.
    const engine::Vec2 position =
        place ? rootPoint(place) : engine::Vec2(m_judgePoint.x, m_judgePoint.y + kGradeOffsetY);
    VKSprite* picture = VKSprite::create(perfect ? ZRP011ResCf::Png_PerfectGrade : ZRP011ResCf::Png_GoodGrade);
    if (!picture)
        return;
    picture->setName(perfect ? "gradePerfect" : "gradeGood");
    picture->setPosition(position);
    layout->addChild(picture, kGradeZOrder);
    // The picture shrinks from 1.5 to its own scale in 0.2 seconds, then rises by 100 for 0.5
    // seconds. It fades between 0.5 and 0.6 seconds and is removed at 0.7.
    const float saved = picture->getScale();
    picture->setScale(kGradeStartScale);
    picture->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, saved),
        engine::Spawn::create(engine::MoveBy::create(0.5f, engine::Vec2(0.0f, 100.0f)),
                              engine::Sequence::create(engine::DelayTime::create(0.3f), engine::FadeOut::create(0.1f))),
        engine::RemoveSelf::create()));
}

// Steps through the files listed in the sound's row, one per click. For "snd/a.mp3:snd/b.mp3" the
// clicks play a, b and then a again. Each key has its own counter, and an unknown key returns -1
// without touching any counter.
int P011::playSoundOrderClick(const std::string& key)
{
    if (key.empty() || !QJAudioControllerT<SoundTemplate>::hasSoundKey(key))
        return -1;
    const SoundTemplate* row = SoundTemplate::Tem(key);
    if (!row)
        return -1;
    std::vector<std::string> files;
    VKUtils::split(row->Name, ":", files);
    auto found = m_clickOrderMap.find(key);
    int counter = found == m_clickOrderMap.end() ? -1 : found->second;
    ++counter;
    if (counter >= static_cast<int>(files.size()))
        counter = 0;
    m_clickOrderMap[key] = counter;
    std::string name = files[static_cast<size_t>(counter)];
    // Folder and extension are cut off before the name is played, so "snd/a.mp3" becomes "a".
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    m_lastOrderedFile = name;
    return VKUtils::playEffect(name, false, 1.0f);
}

// Counters go to -1, so the next click steps to 0 and plays the first file. The entries are kept,
// which lets getClickOrder tell a cleared key from an unused one.
void P011::playSoundOrderClear()
{
    for (auto& entry : m_clickOrderMap)
        entry.second = -1;
}

// Returns -2 for a key not yet clicked, -1 after a clear, and otherwise the index of the file
// played last.
int P011::getClickOrder(const std::string& key) const
{
    auto found = m_clickOrderMap.find(key);
    return found == m_clickOrderMap.end() ? -2 : found->second;
}

// Runs when the hold timer fires, and directly when the song, set or section changes under a held
// finger. A set out-of-boundary flag is used up here and lets the call through; without it, a hold
// in progress ends the call.
void P011::updatePlayerIsLongPress_ZRTimerCallBack(float)
{
    if (m_gameData->getLongPressOutBoundary())
        m_gameData->setLongPressOutBoundary(false);
    else if (m_gameData->getIsLongPress())
        return;
    m_gameData->setIsLongPress(true);
    if (m_longPressTimer)
        m_longPressTimer->delay();
    if (m_gameData->isAutoMode())
    {
        // The hold track is already playing silently, so an auto hold is a fade up to full volume.
        // The section is remembered, and a call for the same section changes no sound.
        if (m_gameData->getLongPressOrder() != m_gameData->getCountAutoMusicOrder())
        {
            m_gameData->setLongPressOrder(m_gameData->getCountAutoMusicOrder());
            m_gameData->setPreLongPressEffectID(m_gameData->getLongPressEffectID());
            fadeId(m_holdTrackId, 1.0f, false);
            m_gameData->setLongPressEffectID(m_holdTrackId);
        }
        return;
    }
    const std::string sound = m_musicFile->getManualHoldMusicID(m_gameData->getCountManualMusicSound());
    // Manual hold sounds are started fresh, so the one before is stopped first; otherwise changing
    // the set during a hold would leave both sounding.
    stopId(m_gameData->getLongPressEffectID());
    m_gameData->setPreLongPressEffectID(m_gameData->getLongPressEffectID());
    m_gameData->setLongPressEffectID(playKey(sound));
}

// Runs when the player has left the strip alone for the countdown. Outside the music step, without
// the dancers, or at mood level 1 it changes nothing.
void P011::updatePlayerIsStopDo_ZRTimerCallBack(float)
{
    if (m_gameData->getGameStep() != ZRP011EnumClass::GameStepMusic || !m_npcDance
        || m_npcDance->getMoodLevel() == 1)
        return;
    m_npcDance->setIsResetMood(true);
    // Both copies of the count must be cleared. musicTouchEffect adds to the one in the game data
    // and copies it to the dancers, so an old value left there would come back with the next
    // touch.
    m_gameData->setPlayerClickNum(0);
    m_npcDance->setPlayerClickNum(0);
    m_npcDance->velliMoveInScene();
    m_npcDance->npcListPlayDanceAmn(ZRP011EnumClass::NpcDance);
}
