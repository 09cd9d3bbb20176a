/*
 * Hands five fixed rows to the loader in ConfigDataTemplate; the language name is ignored, so a
 * language change loads the same rows again.
 */
#include "game/core/CarLevelupTemplate.h"

#include <utility>

std::vector<CarLevelupTemplate> CarLevelupTemplate::loadRows(const std::string&)
{
    std::vector<CarLevelupTemplate> rows;
    const std::pair<const char*, int> levels[] = {{"1", 0}, {"2", 15}, {"3", 30}, {"4", 50}, {"5", 70}};
    for (const auto& level : levels)
    {
        CarLevelupTemplate row;
        row.Key = level.first;
        row.NeedHeartNum = level.second;
        rows.push_back(row);
    }
    return rows;
}
