/*
 * Points the table loader at the food table, whatever the language, and copies one row's key,
 * count and file path into a record.
 */
#include "game/core/P003FoodTemplate.h"

#include "game/core/XmlTableAttributes.h"

std::string P003FoodTemplate::tableFile(const std::string&)
{
    return "configXml/P003FoodTemplate.xml";
}

P003FoodTemplate P003FoodTemplate::fromRow(const XmlTableAttributes& row)
{
    P003FoodTemplate food;
    food.Key = row.convertToString("Key");
    food.Count = row.convertToInt("Count");
    food.FilePath = row.convertToString("FilePath");
    return food;
}
