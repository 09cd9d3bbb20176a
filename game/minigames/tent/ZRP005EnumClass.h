#pragma once

// The tent game's enumerations; the game works with their numbers.
namespace ZRP005EnumClass
{
enum GameStepType : int
{
    GameStepNone = 0,
    GameStepSelectTent = 1,
    GameStepRollTent = 2,
    GameStepNail = 3,
    GameStepHose = 4,
    GameStepPump = 5,
    GameStepFlag = 6,
    GameStepEnd = 7,
};

// 0 none yet, 1 to 5 the chosen tent.
using TENTTYPE = int;
// 0 none yet, 1 to 6 the chosen flag.
using FLAGTYPE = int;
} // namespace ZRP005EnumClass
