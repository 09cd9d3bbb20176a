#pragma once

// The tent game's numbers: counts, scales and distances (points).
namespace ZRP005DataCf
{
constexpr int SelectTent_num = 5;
constexpr int Flag_num = 6;
constexpr int NailType_Num = 4;
constexpr int Hammer_Beat_Num = 2;
constexpr int PumpUpTent_Num = 3;
constexpr int BubbleType_num = 3;
constexpr float FarCamera_Scale = 0.8f;
constexpr float Hammer_OutScene_Offset_Width = 400.0f;
constexpr float Hammer_Offset_NailHeight = 50.0f;
constexpr float Hand_offset_Y = 400.0f;
constexpr float Vampire_Scale = 0.5f;
} // namespace ZRP005DataCf
