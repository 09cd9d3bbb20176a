/*
 * Names the event table's file, the same for every language, and turns one table row into a record
 * by reading each column under its field's name.
 */
#include "game/core/P003EventTemplate.h"

#include "game/core/XmlTableAttributes.h"

std::string P003EventTemplate::tableFile(const std::string&)
{
    return "configXml/P003EventTemplate.xml";
}

P003EventTemplate P003EventTemplate::fromRow(const XmlTableAttributes& row)
{
    P003EventTemplate event;
    event.Key = row.convertToString("Key");
    event.StratTime = row.convertToFloat("StratTime");
    event.EndTime = row.convertToFloat("EndTime");
    event.intValue = row.convertToInt("intValue");
    event.floatValue = row.convertToFloat("floatValue");
    return event;
}
