/*
 * Gathers the strings by which the bonfire game finds its files, skeleton animations, sounds,
 * particles, layout animations and layout nodes. Each must match its asset letter for letter, odd
 * spellings included, since the compiler cannot check them; renaming a constant is harmless, while
 * changing its text breaks the link to the asset. Some values are complete names, some are stems
 * without a number or extension, and some are printf patterns that need an int. Several constants
 * share one text but keep separate names for separate uses.
 */
#pragma once

// The bonfire game's file, node, animation, sound and particle names.
namespace ZRP011ResCf
{

// Files.
constexpr const char* File_MusicNote = "game/p011_bonfire/music";
// The same text as File_MusicNote, so a change of folder has to be made in both.
constexpr const char* File_MusicAutoBgm = "game/p011_bonfire/music";
// A complete file name, unlike the auto counterpart above, which has no extension.
constexpr const char* File_MusicNoAutoBgm = "game/p011_bonfire/manual.plist";
constexpr const char* File_Beizer = "game/p011_bonfire/noteTrack.plist";
constexpr const char* File_MusicSong = "game/p011_bonfire/song";
// A printf pattern: formatting it with 2 gives "game/p011_bonfire/musicnote2.plist". The argument
// must be an int.
constexpr const char* File_NoteList = "game/p011_bonfire/musicnote%d.plist";
constexpr const char* P011_TENT_JSON_PATH = "game/json/p011_bonfire.json";

// Pictures.
constexpr const char* Png_NoAutoMode_BtnNormal = "game/p011_bonfire/ui/songbutton0";
// Equal to the normal-state stem above, so the constant alone does not tell the selected picture
// from the normal one.
constexpr const char* Png_NoAutoMode_BtnSelect = "game/p011_bonfire/ui/songbutton0";
constexpr const char* Png_AutoMode_BtnNormal = "game/p011_bonfire/ui/song0";
// As with the manual buttons, normal and selected share one stem.
constexpr const char* Png_AutoMode_BtnSelect = "game/p011_bonfire/ui/song0";
constexpr const char* Png_PerfectGrade = "game/p011_bonfire/ui/hitPerfect.png";
constexpr const char* Png_GoodGrade = "game/p011_bonfire/ui/hitGood.png";
// A stem without number or extension, not a picture that can be loaded as it stands.
constexpr const char* Png_MusicNote = "game/p011_bonfire/ui/note/note";
constexpr const char* Png_HandHint = "game/p000_general/hand03.png";
constexpr const char* Png_ArrowSmall = "game/p000_general/arrowSmall.png";
// Lies in another game's folder, p031_costume, so moving that game's pictures affects the bonfire
// too.
constexpr const char* Png_Shadow = "game/p031_costume/shadow.png";
// In these four names the suffix A marks the unselected picture and B the selected one, and the
// digit is the mode.
constexpr const char* Png_Model2_NoSelect = "game/p011_bonfire/ui/mode2A.png";
constexpr const char* Png_Model1_NoSelect = "game/p011_bonfire/ui/mode1A.png";
constexpr const char* Png_Model2_Select = "game/p011_bonfire/ui/mode2B.png";
constexpr const char* Png_Model1_Select = "game/p011_bonfire/ui/mode1B.png";

// Skeletons and their animations.
constexpr const char* Skeleton_BoneFirePlay = "aniPlay0";
constexpr const char* Skeleton_BonFireAniIdle = "aniIdle";
// The skeleton that ZRNpcAmnation documents for Velli; the aniGuitar names below are Velli's,
// while friends use the Npc names.
constexpr const char* Skeleton_File_Velli = "game/skeleton/velli/velliguitar";
constexpr const char* SkeletonPath_BonFire = "game/skeleton/p011/bonfire/fire0";
constexpr const char* Skeleton_NpcWalk = "aniWalk";
constexpr const char* Skeleton_VelliWalk = "aniGuitarwalk";
constexpr const char* Skeleton_VelliHappy = "aniGuitarhappy";
constexpr const char* Skeleton_VelliDanceType3 = "aniGuitar3";
constexpr const char* Skeleton_VelliDanceType2 = "aniGuitar2";
constexpr const char* Skeleton_VelliDanceType1 = "aniGuitar1";
constexpr const char* Skeleton_VelliAniIdle = "aniGuitaridle";
constexpr const char* Skeleton_NpcHappy = "aniHappy";
// Ends in 0 and is not a whole family name: type 2 dances start with "aniGet0", type 1 with
// "aniDance0".
constexpr const char* Skeleton_NpcDanceType2 = "aniGet0";
constexpr const char* Skeleton_NpcDanceType1 = "aniDance0";
// The same text as the fire's idle animation, but it is played on a friend's skeleton, so the two
// can change separately.
constexpr const char* Skeleton_NpcAniIdle = "aniIdle";

// Sounds and particles.
constexpr const char* Music_NoAutoGuitarSlide = "P011:guitar_";
constexpr const char* Music_GuitarKnock = "P011:guitar_knock";
// Needs an int before use: 3 gives "P011:guitar_hold3". The knock sound above is used without
// formatting.
constexpr const char* Music_GuitarHold = "P011:guitar_hold%d";
constexpr const char* Particle_Note = "particles/p011_note.plist";
constexpr const char* Particle_MatchFire = "particles/correct5.plist";
// Shares its particle file with the match fire, so editing that file changes both effects.
constexpr const char* Particle_BoneFire = "particles/correct5.plist";
constexpr const char* Particle_Finish = "particles/finish.plist";

// Layout animations.
constexpr const char* JsomAmn_tutorialOut2 = "tutorials2Out";
constexpr const char* JsomAmn_tutorialIn2 = "tutorials2In";
constexpr const char* JsomAmn_tutorialOut1 = "tutorials1Out";
constexpr const char* JsomAmn_tutorialIn1 = "tutorials1In";
constexpr const char* JsonAmn_effectIdle1 = "effect1Idle";
constexpr const char* JsonAmn_effectOut1 = "effect1Out";
constexpr const char* JsonAmn_effectIn1 = "effect1In";
constexpr const char* JsonAmn_musicbuttonIn = "musicbuttonIn";
// The mode panels have an In and an Out animation per mode, with the digit in the middle of the
// name: "mode2Out", not "modeOut2".
constexpr const char* JsonAmn_ModelOut2 = "mode2Out";
constexpr const char* JsonAmn_ModelOut1 = "mode1Out";
constexpr const char* JsonAmn_ModelIn2 = "mode2In";
constexpr const char* JsonAmn_ModelIn1 = "mode1In";
constexpr const char* JsonAmn_MatchOut = "matchOut";
constexpr const char* JsonAmn_fireUp = "fireUp";
constexpr const char* JsonAmn_MatchIn = "matchIn";
constexpr const char* JsonAmn_StickIn = "sticksIn";
constexpr const char* JsonAmn_StoneIn = "stonesIn";

// Layout nodes.
constexpr const char* Node_strack = "track";
constexpr const char* Node_hitPerfect = "hitPerfect";
constexpr const char* Node_hitGood = "hitGood";
// Spelled "guibar" in the text; correcting it here alone would make the lookup miss a node of that
// name.
constexpr const char* Node_SkeletonGtBtn = "guibarButton";
constexpr const char* Node_OkBtn = "ok";
constexpr const char* Node_tutorial2 = "tutorial2";
constexpr const char* Node_tutorial1 = "tutorial1";
constexpr const char* Node_fireArrow = "firepoint";
// Names the same node as Node_fireArrow, so moving or hiding it through one constant affects users
// of the other.
constexpr const char* Node_firePoint = "firepoint";
constexpr const char* Node_matchArrow = "matcharrow";
// Differs from Node_matchArrow only in the capital A. They are two separate names, so neither may
// be normalised to the other.
constexpr const char* Node_rootMatchArrow = "matchArrow";
constexpr const char* Node_matchHint = "matchHint";
constexpr const char* Node_stickHint = "stickHint";
constexpr const char* Node_stoneHint = "stoneHint";
constexpr const char* Node_guitarline = "guitarline";
constexpr const char* Node_musicButton = "musicButton";
constexpr const char* Node_noAutoBtnParent = "sound";
constexpr const char* Node_autoBtnParent = "music";
constexpr const char* Node_velli = "velli";
constexpr const char* Node_model2 = "mode2";
constexpr const char* Node_model1 = "mode1";
constexpr const char* Node_help = "help";
constexpr const char* Node_level = "level";
constexpr const char* Node_effect2 = "effect2";
constexpr const char* Node_effect1 = "effect1";
constexpr const char* Node_ui = "ui";
// The text is "npc", although the constant speaks of a point.
constexpr const char* Node_point = "npc";
constexpr const char* Node_boneFire = "bonefire";
constexpr const char* Node_fireAmn = "matchamn";
constexpr const char* Node_matchFire = "matchFire";
constexpr const char* Node_parentMatchLayer = "matchs";
constexpr const char* Node_matchHitLayer = "matchHitLayer";
constexpr const char* Node_match = "match";
constexpr const char* Node_stickPoint = "stickPosition";
constexpr const char* Node_stonePoint = "stonePosition";
constexpr const char* Node_Shadow = "shadow";
constexpr const char* Node_stickHitLayer = "stickHitLayer";
constexpr const char* Node_stoneHitLayer = "stoneHitLayer";
constexpr const char* Node_parentStickLayer = "sticks";
constexpr const char* Node_parentStoneLayer = "stones";
constexpr const char* Node_stick = "stick";
constexpr const char* Node_stone = "stone";

} // namespace ZRP011ResCf
