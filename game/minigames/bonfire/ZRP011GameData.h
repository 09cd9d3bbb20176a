/*
 * Keeps the bonfire scene's progress as plain values behind setters and getters. A setter stores
 * what it is given with no range check and no side effect, so the caller keeps values in range and
 * related fields in agreement. Choosing another song, for instance, leaves the segment and the
 * note id as they were. Sound ids start at -1, while the segment, note id, song and sound set
 * start at 1.
 */
#pragma once

#include "game/minigames/bonfire/ZRP011EnumClass.h"

// The bonfire game's state: the step, the fire building counts and the music play's mode, song, segment,
// hold and click state. A plain record owned by the scene; the start values are those a new game begins with.
class ZRP011GameData
{
public:
    // Any step is accepted in any order, and the stone and stick counts are not reset by the
    // change.
    void setGameStep(ZRP011EnumClass::GameStepType step) { m_gameStep = step; }
    ZRP011EnumClass::GameStepType getGameStep() const { return m_gameStep; }
    // Stores a total rather than adding to it: to count one more stone the caller passes
    // getPutStoneNum() + 1.
    void setPutStoneNum(int n) { m_putStoneNum = n; }
    int getPutStoneNum() const { return m_putStoneNum; }
    void setPutStickNum(int n) { m_putStickNum = n; }
    int getPutStickNum() const { return m_putStickNum; }
    void setFireStatus(ZRP011EnumClass::FireStatusType status) { m_fireStatus = status; }
    ZRP011EnumClass::FireStatusType getFireStatus() const { return m_fireStatus; }
    void setAutoMode(bool on) { m_autoMode = on; }
    bool isAutoMode() const { return m_autoMode; }
    // The current song segment, from 1.
    void setCountAutoMusicOrder(int order) { m_autoMusicOrder = order; }
    int getCountAutoMusicOrder() const { return m_autoMusicOrder; }
    // Kept apart from the segment number, so a caller that moves to another segment has to set
    // this one too.
    void setCountAutoMusicNoteKeyID(int id) { m_noteKeyId = id; }
    int getCountAutoMusicNoteKeyID() const { return m_noteKeyId; }
    // The song, 1 to 3.
    void setAutoMusicID(int id) { m_autoMusicId = id; }
    int getAutoMusicID() const { return m_autoMusicId; }
    // The free-play sound set, 1 to 6.
    void setCountManualMusicSound(int set) { m_manualSet = set; }
    int getCountManualMusicSound() const { return m_manualSet; }
    void setCountSlideModeType(ZRP011EnumClass::SlideModeType type) { m_slideType = type; }
    ZRP011EnumClass::SlideModeType getCountSlideModeType() const { return m_slideType; }
    // Audio id of the last free-play sound; -1 when none.
    void setEffectID(int id) { m_effectId = id; }
    int getEffectID() const { return m_effectId; }
    void setPlayerClickNum(int n) { m_playerClickNum = n; }
    int getPlayerClickNum() const { return m_playerClickNum; }
    // Despite the name, this records that the tutorial for auto mode was shown; it does not switch
    // the mode, which setAutoMode does.
    void setIsChangeAutonModel(bool shown) { m_autoTutorialShown = shown; }
    bool getIsChangAutonModel() const { return m_autoTutorialShown; }
    // The counterpart for manual mode, held in its own flag so that one tutorial does not mark the
    // other as shown.
    void setIsChangeNoAutonModel(bool shown) { m_manualTutorialShown = shown; }
    bool getIsChangNoAutonModel() const { return m_manualTutorialShown; }
    void setBackmusicSoundEffect(int id) { m_backMusicId = id; }
    int getBackmusicSoundEffect() const { return m_backMusicId; }
    // Milliseconds.
    void setPreBgmSoundTime(int ms) { m_preBgmTimeMs = ms; }
    int getPreBgmSoundTime() const { return m_preBgmTimeMs; }
    void setIsNewTurn(bool on) { m_newTurn = on; }
    bool getIsNewTurn() const { return m_newTurn; }
    // Clearing the flag leaves the order, the ids and the out-of-boundary flag of the hold
    // untouched; each has its own setter.
    void setIsLongPress(bool on) { m_longPress = on; }
    bool getIsLongPress() const { return m_longPress; }
    void setLongPressOrder(int order) { m_longPressOrder = order; }
    int getLongPressOrder() const { return m_longPressOrder; }
    void setLongPressEffectID(int id) { m_longPressId = id; }
    int getLongPressEffectID() const { return m_longPressId; }
    void setLongPressOutBoundary(bool on) { m_longPressOut = on; }
    bool getLongPressOutBoundary() const { return m_longPressOut; }
    void setPreLongPressEffectID(int id) { m_preLongPressId = id; }
    int getPreLongPressEffectID() const { return m_preLongPressId; }
    void setIsPauseGame(bool on) { m_pause = on; }
    bool getIsPauseGame() const { return m_pause; }
    void setSelectFireIndex(int index) { m_selectFire = index; }
    int getSelectFireIndex() const { return m_selectFire; }
    void setClickSoundId(int id) { m_clickSoundId = id; }
    int getClickSoundId() const { return m_clickSoundId; }
    // Takes a plain int, so a value outside MoodLevelType is stored as it comes.
    void setMoodLevel(int level) { m_moodLevel = level; }
    int getMoodLevel() const { return m_moodLevel; }

private:
    ZRP011EnumClass::GameStepType m_gameStep = ZRP011EnumClass::GameStepStone;
    int m_putStoneNum = 0;
    int m_putStickNum = 0;
    ZRP011EnumClass::FireStatusType m_fireStatus = ZRP011EnumClass::FireUnlit;
    // A new game starts in auto mode, on segment 1 of song 1.
    bool m_autoMode = true;
    int m_autoMusicOrder = 1;
    int m_noteKeyId = 1;
    int m_autoMusicId = 1;
    int m_manualSet = 1;
    ZRP011EnumClass::SlideModeType m_slideType = ZRP011EnumClass::SlideNone;
    int m_effectId = -1;
    int m_playerClickNum = 0;
    bool m_autoTutorialShown = false;
    bool m_manualTutorialShown = false;
    int m_backMusicId = -1;
    int m_preBgmTimeMs = 0;
    bool m_newTurn = false;
    bool m_longPress = false;
    // Starts at -1 so that an order of 0 can be told from no hold at all.
    int m_longPressOrder = -1;
    int m_longPressId = -1;
    bool m_longPressOut = false;
    int m_preLongPressId = -1;
    bool m_pause = false;
    int m_selectFire = 0;
    int m_clickSoundId = -1;
    int m_moodLevel = 0;
};
