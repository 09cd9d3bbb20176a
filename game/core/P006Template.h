#pragma once

#include "game/core/ConfigDataTemplateXml.h"

#include <string>

// A row of the butterfly game's table "configXml/P006Template.xml" (keys "B_%02d", "B_%02d:L_%02d",
// "B_%02d:L_%02d:M"). The game writes the counters of the table's own records while it runs.
struct P006Template : ConfigDataTemplateXml<P006Template>
{
    std::string Key;
    int Num = 0;
    std::string List;
    float Interval = 0.0f;
    float Delay = 0.0f;
    int Pos = 0;
    int Dir = 0;
    int ActionType = 0;
    float Duration = 0.0f;
    float LinearVelocity = 0.0f;
    float AngularVelocity = 0.0f;
    int RepeatCount = 0;
    int nIndex = 0;
    int nCount = 0;
    int curCount = 0;
    int curIndex = 0;

    static std::string tableFile(const std::string& languageName);
    static P006Template fromRow(const XmlTableAttributes& row);
};

extern template class ConfigDataTemplate<P006Template>;
extern template class ConfigDataTemplateXml<P006Template>;
