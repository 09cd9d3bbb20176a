#pragma once

#include "game/core/ConfigDataTemplate.h"

#include <string>
#include <vector>

class XmlTableAttributes;

// A ConfigDataTemplate whose rows come from an XML table file (see XmlTable for the format). The row type
// supplies `static std::string tableFile(const std::string& languageName)`, the file to read, and
// `static T fromRow(const XmlTableAttributes& row)`, which builds a record from the named columns. A
// missing or broken file gives an empty table (logged by XmlTable). Main thread only.
template <typename T>
class ConfigDataTemplateXml : public ConfigDataTemplate<T>
{
public:
    // Every row whose key followed by ":" begins with the section, in key order; ":" is appended to the
    // prefix unless it ends with one, so "Common" and "Common:" both list the rows "Common:x" and the
    // bare row "Common", and not "Common2:x". The list is one shared object, overwritten by the next
    // listing or reload of this table: copy it before calling anything that may list again.
    static std::vector<T*>& Lis(const std::string& prefix);

    // The file's rows in the table's key order; used by InitData.
    static std::vector<T> loadRows(const std::string& languageName);
};
