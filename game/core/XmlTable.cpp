#include "game/core/XmlTable.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <tinyxml2.h>

#include <utility>

namespace
{

const char* const kTag = "VKUtils";
const char* const kRootName = "XML_TABLE";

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
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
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
        // emplace keeps the first value of a repeated name.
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
