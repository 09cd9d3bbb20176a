#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// A table of rows of type T looked up by text key, with class-wide state shared by the whole program.
// A row type derives from this template (or from ConfigDataTemplateXml) with itself as T and supplies
// `static std::vector<T> loadRows(const std::string& languageName)`, the rows in the order they are
// entered; a row whose Key is already in the table is dropped, so the first row of a key wins. The
// compiled-in tables supply fixed rows this way. Main thread only.
//
// The table is loaded on its first lookup and loaded again by the first lookup after the name of the
// current language (ConfigLanguageSetting) has changed. Row pointers handed out are borrowed from the
// table and stay valid until it is loaded again; writes to a row are seen by later lookups until then.
template <typename T>
class ConfigDataTemplate
{
public:
    // Loads the table when it was never loaded or the language name has changed; otherwise nothing.
    static void InitData();
    // The row of a key, or null. A missing key is entered as a null placeholder, so it answers null
    // again and is never listed.
    static T* Tem(const std::string& key);

    // The int and float conversions of a column text (XmlTableAttributes::textToInt / textToFloat).
    static int convertToint(const std::string& text);
    static float convertTofloat(const std::string& text);

    // Frees every row and forgets the loaded language, as at program start; every row pointer handed out
    // becomes invalid. For tests, which load different tables in one run.
    static void reset();

protected:
    // Owns the rows; byte-wise key order.
    static std::map<std::string, std::unique_ptr<T>> mapdata;
    // What the last section listing found; borrowed rows.
    static std::vector<T*> arr;
    static bool isInstance;
    static std::string lastLoadLanguage;
};
