#pragma once

#include "game/core/ConfigDataTemplateXml.h"

#include <string>

// A text of the user interface in the current language, keyed "section:name" (such as "snapshot:share").
// The file depends on the language name: "Chinese", "French" and "Korean" read
// "configXml/MessageTemplate_<name>.xml", every other name "configXml/MessageTemplate.xml".
struct MessageTemplate : ConfigDataTemplateXml<MessageTemplate>
{
    std::string Key;
    std::string Text;

    static std::string tableFile(const std::string& languageName);
    static MessageTemplate fromRow(const XmlTableAttributes& row);
};

extern template class ConfigDataTemplate<MessageTemplate>;
extern template class ConfigDataTemplateXml<MessageTemplate>;
