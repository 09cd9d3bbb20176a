#pragma once

#include "game/core/ConfigDataTemplateXml.h"

#include <string>

// A row of the barbecue game's event table "configXml/P003EventTemplate.xml" (keys such as
// "ParamConfig:GridSize", "Inevitable:001", "Random:001"); the game gives the fields their meaning.
struct P003EventTemplate : ConfigDataTemplateXml<P003EventTemplate>
{
    std::string Key;
    // The column is spelled so in the table.
    float StratTime = 0.0f;
    float EndTime = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;

    static std::string tableFile(const std::string& languageName);
    static P003EventTemplate fromRow(const XmlTableAttributes& row);
};

extern template class ConfigDataTemplate<P003EventTemplate>;
extern template class ConfigDataTemplateXml<P003EventTemplate>;
