/*
 * Plain integer enumerations for the bonfire code: ZRP011GameData stores the step, fire status and
 * slide mode as these types, and ZRNpcAmnation takes a mood level and a dance type. They are
 * unscoped, so a value turns into an int without a cast, while the way back needs one.
 */
#pragma once

// The bonfire game's enumerations.
namespace ZRP011EnumClass
{

enum GameStepType : int
{
    GameStepStone = 1,
    GameStepStick = 2,
    GameStepMatch = 3,
    GameStepMusic = 4,
    GameStepFinished = 5,
};

enum FireStatusType : int
{
    FireUnlit = 0,
    FireBurning = 1,
    FireThrown = 2,
};

// ZRP011GameData keeps the mood as a plain int starting at 0, which equals MoodNone.
enum MoodLevelType : int
{
    MoodNone = 0,
    MoodLevel1 = 1,
    MoodLevel2 = 2,
    MoodLevel3 = 3,
    MoodLevel4 = 4,
    MoodLevel5 = 5,
};

enum SlideModeType : int
{
    SlideNone = 0,
    SlideRight = 1,
    SlideLeft = 2,
    SlideTap = 3,
};

enum DanceBtnType : int
{
    DanceBtnMode = 1,
    DanceBtnSong = 2,
    DanceBtnSoundSet = 3,
};

enum SoundGradeTpye : int
{
    GradeNone = 0,
    GradeGood = 1,
    GradePerfect = 2,
};

enum SoundMusicTypeKey : int
{
    MusicKeyMusic = 1,
    MusicKeyTime = 2,
    MusicKeyClick = 3,
    MusicKeySlide = 4,
    MusicKeyHold = 5,
};

enum MusicNoteTypeKey : int
{
    NoteKeyNum = 1,
    NoteKeyEntry = 2,
    NoteKeyEnd = 3,
};

enum NpcDanceType : int
{
    NpcDance = 1,
};

enum VelliDanceType : int
{
    VelliDance = 1,
};

} // namespace ZRP011EnumClass
