#pragma once

#include "game/core/ConfigDataTemplateXml.h"

#include <string>

// A row of the barbecue game's food table "configXml/P003FoodTemplate.xml", keyed "%03d:%03d".
struct P003FoodTemplate : ConfigDataTemplateXml<P003FoodTemplate>
{
    std::string Key;
    int Count = 0;
    std::string FilePath;

    static std::string tableFile(const std::string& languageName);
    static P003FoodTemplate fromRow(const XmlTableAttributes& row);
};

extern template class ConfigDataTemplate<P003FoodTemplate>;
extern template class ConfigDataTemplateXml<P003FoodTemplate>;
