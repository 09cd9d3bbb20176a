/*
 * Loads XML-backed tables and lists their rows by section. loadRows parses the file that the row
 * type names and has the type build a record from each row. Lis calls InitData before it reads the
 * sorted map, then gathers pointers to the matching rows into the list shared through the base
 * class.
 */
#include "game/core/ConfigDataTemplateXml.h"

#include "game/core/MessageTemplate.h"
#include "game/core/P003EventTemplate.h"
#include "game/core/P003FoodTemplate.h"
#include "game/core/P006Template.h"
#include "game/core/SoundTemplate.h"
#include "game/core/XmlTable.h"

template <typename T>
std::vector<T*>& ConfigDataTemplateXml<T>::Lis(const std::string& prefix)
{
    T::InitData();
    std::vector<T*>& arr = ConfigDataTemplate<T>::arr;
    arr.clear();

    std::string section = prefix;
    if (section.empty() || section.back() != ':')
        section += ':';
    // Every match begins with the section name without its colon, and such keys sort together; the bare
    // section name sorts first among them.
    const std::string name = section.substr(0, section.size() - 1);
    const auto& rows = ConfigDataTemplate<T>::mapdata;
    // For "Common:" the walk starts at "Common". It steps over "Common2:x", which sorts before
    // "Common:x" because '2' is below ':', and ends at the first key without the name in front.
    for (auto it = rows.lower_bound(name); it != rows.end() && it->first.compare(0, name.size(), name) == 0; ++it)
    {
        const bool isInSection = it->first == name || it->first.compare(0, section.size(), section) == 0;
        if (isInSection && it->second != nullptr)
            arr.push_back(it->second.get());
    }
    return arr;
}

template <typename T>
std::vector<T> ConfigDataTemplateXml<T>::loadRows(const std::string& languageName)
{
    XmlTable table;
    table.parse(T::tableFile(languageName));
    std::vector<T> rows;
    rows.reserve(table.queryAttributes().size());
    for (const auto& entry : table.queryAttributes())
    {
        if (entry.second != nullptr)
            rows.push_back(T::fromRow(*entry.second));
    }
    return rows;
}

// The template bodies are in this .cpp, so a new row type needs its own line here or its users
// fail to link.
template class ConfigDataTemplateXml<SoundTemplate>;
template class ConfigDataTemplateXml<MessageTemplate>;
template class ConfigDataTemplateXml<P003EventTemplate>;
template class ConfigDataTemplateXml<P003FoodTemplate>;
template class ConfigDataTemplateXml<P006Template>;
