/*
 * Gathers the strings by which the tent game finds its files, nodes and animations. Each constant
 * points to a literal fixed at compile time, so nothing is allocated or freed, and the header can
 * be included in several source files without clashing definitions. The compiler checks a
 * constant's name but not its text: the text has to match the asset or layout letter for letter,
 * and a mismatch shows only at run time.
 */
#pragma once

// The tent game's asset paths, layout node names and layout animation names. A path ending in a prefix takes a
// number (ZRTools::stringAddInt) and, for pictures, ".png".
namespace ZRP005ResCf
{
constexpr const char* P005_TENT_JSON_PATH = "game/json/p005_tent.json";
constexpr const char* Box2d_Path = "game/box2d/p005Tent.plist";
// The prefix ends in a 0 that stays in the finished name: appending 3 gives tent03, while
// appending 12 gives tent012, not tent12.
constexpr const char* SkeletonPath_Tent = "game/skeleton/p005/tent/tent0";
constexpr const char* SkeletonPath_Flag = "game/skeleton/p005/flag/flag0";
constexpr const char* SkeletonAmn_Finger = "game/skeleton/finger/finger";
// There is no 0 at the end here, so 3 gives tent_roll3 and then tent_roll3.png.
constexpr const char* Roll_tentType_PngPath = "game/p005_tent/tent/tent_roll";
constexpr const char* Roll_bubbleType_PngPath = "game/p005_tent/bubble";
constexpr const char* pipe_Path = "game/p005_tent/inflatorPipe.png";
constexpr const char* Hammer_Path = "game/p005_tent/hammer.png";
constexpr const char* Hand_Path = "game/p000_general/hand03.png";
constexpr const char* Arrow_Path = "game/p000_general/arrowSmall.png";
// Same file as nailPutOk_Particle, so an edit to that plist changes both effects; to change one
// alone, point its constant at another file.
constexpr const char* SelectTent_Particle = "particles/correctsmall.plist";
constexpr const char* nailPutOk_Particle = "particles/correctsmall.plist";
constexpr const char* Extend_Tent_Particle = "particles/correct02.plist";
constexpr const char* flagItem_Particle = "particles/changeItem.plist";
constexpr const char* HitNail_Particle = "particles/hitnail.plist";
constexpr const char* Finish_Particle = "particles/finish.plist";

// Node names are whole strings: "tent", "tent_All" and "tent_roll" are three different names
// although they start alike.
constexpr const char* TentSelect_List = "tentselect";
constexpr const char* Tent_Icon = "tenticon";
constexpr const char* Tent_corret = "correct";
constexpr const char* Tent_IconName = "name";
constexpr const char* Tent_Layer = "tent";
constexpr const char* Tent_Name = "tent_All";
constexpr const char* Tent_roll = "tent_roll";
constexpr const char* RollTentBubble1 = "bubble1";
constexpr const char* RollTentBubble2 = "bubble2";
constexpr const char* Tent_shadow = "tent_shadow";
// Same text as NailType_List, so a search by name alone cannot tell the two apart.
constexpr const char* Nail_Layer = "nail";
constexpr const char* NailType_List = "nail";
constexpr const char* Nail_Shadow = "nail_shadow";
constexpr const char* NailPosition_Layer = "tent_nail_position";
constexpr const char* SoilInNail_Front = "soil_f";
constexpr const char* SoilInNail_Back = "soil_b";
constexpr const char* Tent_flag_position_Layer = "tent_flag_position";
constexpr const char* flaghint = "flaghint";
constexpr const char* hintLayer = "hitLayer";
constexpr const char* inflator = "inflator";
constexpr const char* inflatorMouse = "inflatorMouse";
constexpr const char* inflatorTouchLayer = "inflatorTouchLayer";
constexpr const char* inflatorEndPos = "inflatorEndPos";
constexpr const char* inflatorPosition = "tent_inflator_position";
constexpr const char* Node_inflatorAmn = "inflatorAmn";
constexpr const char* vampirePos = "vampirePos";
constexpr const char* flagboard = "flagboard";
constexpr const char* ScrollView = "ScrollView";
constexpr const char* ScrollLayer = "ZRScrollLayer";
constexpr const char* bodyStart = "bodyStart";
constexpr const char* bodyEnd = "bodyEnd";
constexpr const char* velliStart = "velliStart";
constexpr const char* velliEnd = "velliEnd";
constexpr const char* layerColor = "layerColor";
constexpr const char* Touch_HammerLayer = "touchHammerLayer";

constexpr const char* JsonAmn_TentSelectIn = "tentSelectIn";
constexpr const char* JsonAmn_TentSelectIdle = "tentSelectIdle";
constexpr const char* JsonAmn_TentSelectOut = "tentSelectOut";
constexpr const char* JsonAmn_TentFlyIn = "tentIn";
constexpr const char* JsonAnm_NailIn = "nailIn";
constexpr const char* JsonAmn_PipeIn = "pumpIn";
constexpr const char* JsonAmn_flagIn = "flagIn";
constexpr const char* JsonAmn_flagOut = "flagOut";
constexpr const char* SkeletonAmn_aniTentup = "aniTentup0";

// An event name, neither asset nor node: sender and listener have to use the same text for the
// event to arrive.
constexpr const char* PumpUpTentEvent = "User_Msg_GameSet_PumpUpTent";
} // namespace ZRP005ResCf
