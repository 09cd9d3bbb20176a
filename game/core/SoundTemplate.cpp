/*
 * Binds the sound table to one XML file, whatever language is asked for, and copies a row's
 * attributes by column name into a SoundTemplate, leaving joined lists such as Name unsplit.
 */
#include "game/core/SoundTemplate.h"

#include "game/core/XmlTableAttributes.h"

std::string SoundTemplate::tableFile(const std::string&)
{
    return "configXml/SoundTemplate.xml";
}

SoundTemplate SoundTemplate::fromRow(const XmlTableAttributes& row)
{
    SoundTemplate sound;
    sound.Key = row.convertToString("Key");
    sound.Name = row.convertToString("Name");
    sound.PlayMode = row.convertToString("PlayMode");
    sound.Duration = row.convertToFloat("Duration");
    sound.Delay = row.convertToFloat("Delay");
    sound.IsLoop = row.convertToBool("IsLoop");
    sound.Mutex = row.convertToString("Mutex");
    sound.Volume = row.convertToFloat("Volume");
    return sound;
}
