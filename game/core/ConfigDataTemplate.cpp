/*
 * Implements the lazily loaded tables. Each row type has its own copy of the static state; Tem()
 * calls InitData(), which refills the map through T::loadRows() when the language has changed, and
 * then looks up the key.
 */
#include "game/core/ConfigDataTemplate.h"

#include "game/core/CarLevelupTemplate.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/MessageTemplate.h"
#include "game/core/P003EventTemplate.h"
#include "game/core/P003FoodTemplate.h"
#include "game/core/P006Template.h"
#include "game/core/SoundTemplate.h"
#include "game/core/XmlTableAttributes.h"

#include <utility>

template <typename T>
std::map<std::string, std::unique_ptr<T>> ConfigDataTemplate<T>::mapdata;
template <typename T>
std::vector<T*> ConfigDataTemplate<T>::arr;
template <typename T>
bool ConfigDataTemplate<T>::isInstance = false;
template <typename T>
std::string ConfigDataTemplate<T>::lastLoadLanguage = "None";

template <typename T>
void ConfigDataTemplate<T>::InitData()
{
    const std::string& languageName = ConfigLanguageSetting::instance()->getCurLanguageName();
    if (languageName != lastLoadLanguage)
        isInstance = false;
    if (isInstance)
        return;

    // Both go together, because arr borrows pointers to rows that mapdata owns.
    mapdata.clear();
    arr.clear();
    // Set before loadRows() runs, so a lookup in this table from inside it returns at once instead
    // of recursing.
    isInstance = true;
    lastLoadLanguage = languageName;
    for (T& row : T::loadRows(languageName))
    {
        // Indexing creates an empty slot for a new key; a filled slot means a repeated key. The
        // key is read here, before the row is moved from.
        std::unique_ptr<T>& slot = mapdata[row.Key];
        if (slot == nullptr)
            slot = std::make_unique<T>(std::move(row));
    }
}

template <typename T>
T* ConfigDataTemplate<T>::Tem(const std::string& key)
{
    // Called through T, so a row type that declares its own InitData() gets that one.
    T::InitData();
    return mapdata[key].get();
}

template <typename T>
int ConfigDataTemplate<T>::convertToint(const std::string& text)
{
    return XmlTableAttributes::textToInt(text);
}

template <typename T>
float ConfigDataTemplate<T>::convertTofloat(const std::string& text)
{
    return XmlTableAttributes::textToFloat(text);
}

template <typename T>
void ConfigDataTemplate<T>::reset()
{
    mapdata.clear();
    arr.clear();
    isInstance = false;
    lastLoadLanguage = "None";
}

// Every table of the game is instantiated here, so that the header stays a declaration.
template class ConfigDataTemplate<SoundTemplate>;
// A new row type needs a line here too, or its members will not link.
template class ConfigDataTemplate<MessageTemplate>;
template class ConfigDataTemplate<P003EventTemplate>;
template class ConfigDataTemplate<P003FoodTemplate>;
template class ConfigDataTemplate<P006Template>;
template class ConfigDataTemplate<CommonTemplate>;
template class ConfigDataTemplate<CarLevelupTemplate>;
