#pragma once

#include "game/core/ConfigDataTemplate.h"

#include <string>
#include <vector>

// The hearts needed to reach each player level, compiled in: keys "1" to "5", the same in every language.
struct CarLevelupTemplate : ConfigDataTemplate<CarLevelupTemplate>
{
    std::string Key;
    int NeedHeartNum = 0;

    static std::vector<CarLevelupTemplate> loadRows(const std::string& languageName);
};

extern template class ConfigDataTemplate<CarLevelupTemplate>;
