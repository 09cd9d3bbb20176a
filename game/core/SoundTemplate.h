#pragma once

#include "game/core/ConfigDataTemplateXml.h"

#include <string>

// A row of the sound table "configXml/SoundTemplate.xml", keyed "section:name". How a row is played is
// the sound controller's business.
struct SoundTemplate : ConfigDataTemplateXml<SoundTemplate>
{
    std::string Key;
    // One or more sound file paths joined by ":".
    std::string Name;
    // "Order", "NoRepetitionRandom"; anything else plays at random.
    std::string PlayMode;
    float Duration = 0.0f;
    float Delay = 0.0f;
    bool IsLoop = false;
    // Sound keys joined by ",".
    std::string Mutex;
    float Volume = 0.0f;

    static std::string tableFile(const std::string& languageName);
    static SoundTemplate fromRow(const XmlTableAttributes& row);
};

extern template class ConfigDataTemplate<SoundTemplate>;
extern template class ConfigDataTemplateXml<SoundTemplate>;
