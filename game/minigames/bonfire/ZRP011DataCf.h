#pragma once

// The bonfire game's counts.
namespace ZRP011DataCf
{

constexpr int musicNoteNum = 7;
constexpr int moodLevel = 5;
constexpr int danceBtnNum = 7;
constexpr int matchNum = 3;
constexpr int stickNum = 3;
constexpr int stoneNum = 8;

} // namespace ZRP011DataCf
