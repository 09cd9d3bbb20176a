#include "game/core/XmlTable.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <tinyxml2.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

// The XML reader refuses a start tag that repeats an attribute name, which would lose the whole table for
// one slip in one row. So the text goes through a small scanner first: it walks the markup, skipping
// comments, CDATA sections, processing instructions, declarations and end tags whole, and within each start
// tag drops every attribute whose name the tag already had, with the white space before it. Attribute
// values are stepped over by their quotes, so a ">" or a name inside a value is never read as markup, and
// entities are copied as written for the reader to process. Anything the scanner cannot follow (an
// unquoted value, an unclosed quote) ends the scan with the rest copied unchanged, so the reader reports
// the fault as it would have. A text without repeats is handed on as it is, without a copy.

namespace
{

const char* const kTag = "VKUtils";
const char* const kRootName = "XML_TABLE";

// Markup without attributes, stepped over whole. Declarations and end tags end at their first ">", as the
// reader ends them.
struct Skipped
{
    const char* start;
    const char* end;
};
const Skipped kSkipped[] = {
    {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}, {"</", ">"}};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class RepeatedAttributeFilter
{
public:
    explicit RepeatedAttributeFilter(std::string_view text) : m_text(text) {}

    // The text without repeated attributes, or empty when it has none.
    std::string run()
    {
        while (m_pos < m_text.size())
        {
            const size_t open = m_text.find('<', m_pos);
            if (open == std::string_view::npos)
                break;
            m_pos = open;
            if (!step())
                break;
        }
        if (!m_hasDropped)
            return std::string();
        m_out.append(m_text.substr(m_copied));
        return std::move(m_out);
    }

private:
    // Steps over the markup at m_pos (a "<"); false when the rest cannot be followed.
    bool step()
    {
        const std::string_view rest = m_text.substr(m_pos);
        for (const Skipped& skipped : kSkipped)
        {
            if (rest.compare(0, std::strlen(skipped.start), skipped.start) == 0)
                return skipPast(std::strlen(skipped.start), skipped.end);
        }
        return startTag();
    }

    bool startTag()
    {
        size_t pos = m_pos + 1;
        pos = skipName(pos);
        if (pos == m_pos + 1)
            return false;
        m_names.clear();
        while (true)
        {
            const size_t spaceStart = pos;
            while (pos < m_text.size() && isSpace(m_text[pos]))
                ++pos;
            if (pos >= m_text.size())
                return false;
            if (m_text[pos] == '>' || m_text[pos] == '/')
            {
                m_pos = pos + 1;
                return true;
            }
            const size_t nameStart = pos;
            pos = skipName(pos);
            if (pos == nameStart)
                return false;
            const std::string_view name = m_text.substr(nameStart, pos - nameStart);
            while (pos < m_text.size() && isSpace(m_text[pos]))
                ++pos;
            if (pos >= m_text.size() || m_text[pos] != '=')
                return false;
            ++pos;
            while (pos < m_text.size() && isSpace(m_text[pos]))
                ++pos;
            if (pos >= m_text.size() || (m_text[pos] != '"' && m_text[pos] != '\''))
                return false;
            const size_t close = m_text.find(m_text[pos], pos + 1);
            if (close == std::string_view::npos)
                return false;
            pos = close + 1;
            if (isRepeat(name))
                drop(spaceStart, pos);
            else
                m_names.push_back(name);
        }
    }

    // Past the name at pos: everything up to white space, "=", "/", ">" or a quote.
    size_t skipName(size_t pos) const
    {
        while (pos < m_text.size())
        {
            const char c = m_text[pos];
            if (isSpace(c) || c == '=' || c == '/' || c == '>' || c == '"' || c == '\'' || c == '<')
                break;
            ++pos;
        }
        return pos;
    }

    bool isRepeat(std::string_view name) const
    {
        for (std::string_view seen : m_names)
        {
            if (seen == name)
                return true;
        }
        return false;
    }

    void drop(size_t from, size_t to)
    {
        m_out.append(m_text.substr(m_copied, from - m_copied));
        m_copied = to;
        m_hasDropped = true;
    }

    // The end is looked for after the opening, so "<!-->" does not close itself.
    bool skipPast(size_t startLength, const char* end)
    {
        const size_t found = m_text.find(end, m_pos + startLength);
        if (found == std::string_view::npos)
            return false;
        m_pos = found + std::strlen(end);
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    // Text up to m_copied is either in m_out or dropped.
    size_t m_copied = 0;
    std::string m_out;
    bool m_hasDropped = false;
    std::vector<std::string_view> m_names;
};

} // namespace

bool XmlTable::parse(const std::string& path)
{
    return parseText(engine::FileUtils::getInstance().getStringFromFile(path), path);
}

bool XmlTable::parseText(const std::string& text, const std::string& sourceName)
{
    if (text.empty())
    {
        engine::Log::print(engine::LogPriority::Debug, kTag, "%s: %s", __func__,
            ("empty or missing table " + sourceName).c_str());
        return false;
    }
    const std::string filtered = RepeatedAttributeFilter(text).run();
    const std::string& source = filtered.empty() ? text : filtered;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(source.data(), source.size()) != tinyxml2::XML_SUCCESS)
    {
        engine::Log::print(engine::LogPriority::Debug, kTag, "%s: %s", __func__,
            ("broken table " + sourceName + ": " + document.ErrorStr()).c_str());
        return false;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement(kRootName);
    if (root == nullptr)
    {
        engine::Log::print(engine::LogPriority::Debug, kTag, "%s: %s", __func__,
            ("no XML_TABLE in " + sourceName).c_str());
        return false;
    }

    for (const tinyxml2::XMLElement* row = root->FirstChildElement(); row != nullptr;
         row = row->NextSiblingElement())
    {
        const tinyxml2::XMLAttribute* first = row->FirstAttribute();
        if (first == nullptr)
            continue;
        // In document order, and emplace keeps the first value of a name.
        std::map<std::string, std::string> columns;
        for (const tinyxml2::XMLAttribute* column = first; column != nullptr; column = column->Next())
            columns.emplace(column->Name(), column->Value());
        std::unique_ptr<XmlTableAttributes>& slot = m_rows[first->Value()];
        if (slot == nullptr)
            slot = std::make_unique<XmlTableAttributes>(std::move(columns));
    }
    return true;
}

XmlTableAttributes* XmlTable::queryAttribute(const std::string& key)
{
    return m_rows[key].get();
}
