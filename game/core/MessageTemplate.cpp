/*
 * Chooses the message table's path by an exact, case-sensitive match on the language name, so
 * "french" gets the common table, and turns one table row into a message.
 */
#include "game/core/MessageTemplate.h"

#include "game/core/XmlTableAttributes.h"

std::string MessageTemplate::tableFile(const std::string& languageName)
{
    if (languageName == "Chinese" || languageName == "French" || languageName == "Korean")
        return "configXml/MessageTemplate_" + languageName + ".xml";
    return "configXml/MessageTemplate.xml";
}

MessageTemplate MessageTemplate::fromRow(const XmlTableAttributes& row)
{
    MessageTemplate message;
    message.Key = row.convertToString("Key");
    message.Text = row.convertToString("Text");
    return message;
}
