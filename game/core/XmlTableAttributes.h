#pragma once

#include <map>
#include <string>

// One row of an XML table: column name to column text, as read from the row's attributes. Owned by its
// XmlTable; the conversions never fail (a missing or unreadable column reads "", 0 or false).
class XmlTableAttributes
{
public:
    // Name to text; a name that appears twice in a row should already keep its first value here.
    explicit XmlTableAttributes(std::map<std::string, std::string> columns);

    // The column's text, or "" when the row has no such column.
    const std::string& convertToString(const std::string& name) const;
    int convertToInt(const std::string& name) const;
    float convertToFloat(const std::string& name) const;
    bool convertToBool(const std::string& name) const;

    // The column conversions on a text. Int: 0 for "", otherwise the leading decimal number as atoi reads
    // it, clamped to the int range. Float: 0 for "", otherwise what strtod reads in the C locale, whatever
    // the program's locale, narrowed to float (infinite when out of float's range). Bool: true when the
    // int value is non-zero or the text is exactly "true".
    static int textToInt(const std::string& text);
    static float textToFloat(const std::string& text);
    static bool textToBool(const std::string& text);

private:
    std::map<std::string, std::string> m_columns;
};
