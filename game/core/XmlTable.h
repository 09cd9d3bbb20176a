#pragma once

#include "game/core/XmlTableAttributes.h"

#include <map>
#include <memory>
#include <string>

// A configuration table read from XML: rows by key in byte-wise key order. The table owns its rows.
//
// File format: the first top-level element named "XML_TABLE"; each of its child elements, whatever its
// name, is a row; each attribute of a row is a column, and the text of the row's first attribute is its
// key. A row without attributes is skipped and a repeated key keeps its first row. A repeated attribute
// name keeps its first value (such a row is not well-formed XML, but only the repeat is dropped, not the
// file). Entities are processed and white space is kept as written. Main thread only.
class XmlTable
{
public:
    // Null values are placeholders left by lookups of missing keys.
    using Rows = std::map<std::string, std::unique_ptr<XmlTableAttributes>>;

    XmlTable() = default;
    XmlTable(const XmlTable&) = delete;
    XmlTable& operator=(const XmlTable&) = delete;

    // Reads the file whole through the engine's file utilities (the first search path holding it wins)
    // and adds its rows; keys the table already has keep their rows. False and one log line when the file
    // is missing, empty, not well-formed or has no "XML_TABLE"; the table is then unchanged.
    bool parse(const std::string& path);
    // The same on a text in memory; sourceName only names it in the log line.
    bool parseText(const std::string& text, const std::string& sourceName);

    // The row of a key, borrowed from the table, or null. A missing key is entered as a null placeholder,
    // which a later parse fills when the file has that key.
    XmlTableAttributes* queryAttribute(const std::string& key);
    const Rows& queryAttributes() const { return m_rows; }

private:
    Rows m_rows;
};
