// Hide and seek's names, for its own folder only.
#pragma once

namespace ZRP007ResCf
{

// By ModelName 0 to 6: layout nodes, head buttons and picture names use the lower-case form, sound sections
// the capitalised one.
inline constexpr const char* kFriendNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"};
inline constexpr const char* kUpperNames[] = {"Boy", "Dragon", "Alien", "Primitive", "Vampire", "Wolf", "Zombie"};

inline constexpr const char* kLayoutFile = "game/json/p007_hide.json";
inline constexpr const char* kMapFile = "game/p007_hide/hide.tmx";
inline constexpr const char* kCircleFile = "game/skeleton/p101/circle";
inline constexpr const char* kFinishParticles = "particles/finish.plist";

} // namespace ZRP007ResCf
