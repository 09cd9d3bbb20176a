/*
 * Converts between XML property lists and Value trees. Reading parses the text, steps inside the
 * plist element, checks that the root matches the wanted container and then descends through
 * readContainer and readElement, which call each other. Writing mirrors this with writeDict and
 * writeElement, then prints through a printer that keeps white space and carriage returns intact.
 * Problems are logged; the file readers answer them with an empty container, the parse functions
 * with false.
 */
#include "platform/value/PropertyList.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <tinyxml2.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace engine
{

namespace
{

using tinyxml2::XMLElement;

// The library prints the opening and closing marks of an unknown node itself, so the text here
// leaves them out.
const char* const kDoctype = "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

bool isNamed(const XMLElement& element, const char* name)
{
    return std::strcmp(element.Name(), name) == 0;
}

std::string textOf(const XMLElement& element)
{
    // GetText gives null for an element without text; an empty string element thus reads as an
    // empty string.
    const char* text = element.GetText();
    return text ? std::string(text) : std::string();
}

Value readElement(const XMLElement& element);

void readContainer(const XMLElement& dict, ValueMap& map)
{
    // Children come in pairs, a key and then its value; anything out of step is skipped.
    for (const XMLElement* key = dict.FirstChildElement(); key; key = key->NextSiblingElement())
    {
        if (!isNamed(*key, "key"))
            continue;
        const XMLElement* valueElement = key->NextSiblingElement();
        // A key directly followed by another key has no value; only the first is dropped, and the
        // loop goes on with the second.
        if (valueElement == nullptr || isNamed(*valueElement, "key"))
            continue;
        Value value = readElement(*valueElement);
        // A repeated key keeps its last value. Null marks an unknown element, whose key is dropped
        // with it.
        if (!value.isNull())
            map.insert_or_assign(textOf(*key), std::move(value));
        key = valueElement;
    }
}

void readContainer(const XMLElement& array, ValueVector& vector)
{
    for (const XMLElement* child = array.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        Value value = readElement(*child);
        // Unknown items leave no gap: the items after them move up by one index.
        if (!value.isNull())
            vector.push_back(std::move(value));
    }
}

// An integer too large for int is kept as a double instead of being cut: 3000000000 exceeds
// 2147483647, so it takes the last return.
Value readInteger(const std::string& text)
{
    Value number(text);
    double exact = number.asDouble();
    if (exact >= static_cast<double>(INT_MIN) && exact <= static_cast<double>(INT_MAX))
        return Value(number.asInt());
    return Value(exact);
}

Value readElement(const XMLElement& element)
{
    if (isNamed(element, "dict"))
    {
        ValueMap map;
        readContainer(element, map);
        return Value(std::move(map));
    }
    if (isNamed(element, "array"))
    {
        ValueVector vector;
        readContainer(element, vector);
        return Value(std::move(vector));
    }
    // Dates and data keep their raw text, undecoded, and would be written back as string elements.
    if (isNamed(element, "string") || isNamed(element, "date") || isNamed(element, "data"))
        return Value(textOf(element));
    if (isNamed(element, "integer"))
        return readInteger(textOf(element));
    if (isNamed(element, "real"))
        return Value(Value(textOf(element)).asDouble());
    if (isNamed(element, "true"))
        return Value(true);
    if (isNamed(element, "false"))
        return Value(false);
    ENGINE_LOG("%s: unknown element <%s> skipped", __func__, element.Name());
    return Value();
}

// The argument only selects the overload, letting the parse template ask for the root element that
// fits its container type.
const char* rootName(const ValueMap&)
{
    return "dict";
}

const char* rootName(const ValueVector&)
{
    return "array";
}

// On failure out is left untouched.
template <typename Container>
bool parseDocument(const void* data, size_t size, const std::string& source, Container& out)
{
    tinyxml2::XMLDocument document;
    if (data == nullptr || size == 0 || document.Parse(static_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS)
    {
        ENGINE_LOG("%s: broken property list %s: %s", __func__, source.c_str(),
            size == 0 ? "empty" : document.ErrorStr());
        return false;
    }
    const XMLElement* root = document.RootElement();
    // The plist wrapper is optional: a document whose root is directly the wanted container is
    // accepted too.
    if (root != nullptr && isNamed(*root, "plist"))
        root = root->FirstChildElement();
    if (root == nullptr || !isNamed(*root, rootName(out)))
    {
        ENGINE_LOG("%s: property list %s has no <%s> at its root", __func__, source.c_str(), rootName(out));
        return false;
    }
    // Filling a fresh container means that old entries of out are replaced, not merged with the
    // new ones.
    Container container;
    readContainer(*root, container);
    out = std::move(container);
    return true;
}

// A missing or broken file gives the same empty container as an empty list; only the log tells
// them apart.
template <typename Container>
Container readFile(const std::string& filename)
{
    Container container;
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(filename))
    {
        ENGINE_LOG("%s: property list not found: %s", __func__, filename.c_str());
        return container;
    }
    std::vector<uint8_t> data = files.getDataFromFile(filename);
    if (!parseDocument(data.data(), data.size(), filename, container))
        container.clear();
    return container;
}

void writeElement(XMLElement& parent, const Value& value);

void writeDict(XMLElement& parent, const ValueMap& map)
{
    XMLElement* dict = parent.InsertNewChildElement("dict");
    for (const auto& [key, item] : map)
    {
        // The key must go together with its null value, or the reader would find a key without a
        // partner.
        if (item.isNull())
            continue;
        dict->InsertNewChildElement("key")->SetText(key.c_str());
        writeElement(*dict, item);
    }
}

void writeElement(XMLElement& parent, const Value& value)
{
    switch (value.getType())
    {
    case Value::Type::Null:
        break;
    case Value::Type::Bool:
        parent.InsertNewChildElement(value.asBool() ? "true" : "false");
        break;
    case Value::Type::Int:
        parent.InsertNewChildElement("integer")->SetText(value.asString().c_str());
        break;
    // Both widths share one element, so a float reads back as a double.
    case Value::Type::Float:
    case Value::Type::Double:
        parent.InsertNewChildElement("real")->SetText(value.asString().c_str());
        break;
    case Value::Type::String:
        parent.InsertNewChildElement("string")->SetText(value.asString().c_str());
        break;
    case Value::Type::Vector:
    {
        XMLElement* array = parent.InsertNewChildElement("array");
        // A null item writes nothing, so 1, null, 2 comes back as two items.
        for (const Value& item : value.asValueVector())
            writeElement(*array, item);
        break;
    }
    case Value::Type::Map:
        writeDict(parent, value.asValueMap());
        break;
    }
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The reader turns a raw carriage return into a newline and drops a text made only of white space, so both are
// written as character references, which come back as written. The rest is escaped as the printer would.
std::string exactText(const char* text)
{
    // Empty text does not count as blank, having no first character to turn into a reference.
    bool isBlank = *text != '\0';
    for (const char* p = text; *p != '\0' && isBlank; ++p)
        isBlank = isXmlSpace(*p);
    std::string out;
    for (const char* p = text; *p != '\0'; ++p)
    {
        switch (*p)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // One reference is enough: two spaces become a reference to 32 and a plain space, and
            // the reader keeps both because the text no longer starts with white space.
            if (isBlank && p == text)
                out += "&#" + std::to_string(static_cast<int>(*p)) + ";";
            else
                out += *p;
        }
    }
    return out;
}

class ExactTextPrinter : public tinyxml2::XMLPrinter
{
public:
    bool Visit(const tinyxml2::XMLText& text) override
    {
        // An empty push lets the printer close the open tag and keep the end tag on the text's line.
        PushText("");
        // Write puts out the text as it is; PushText would escape the ampersands of the finished
        // references a second time.
        Write(exactText(text.Value()).c_str());
        return true;
    }
};

} // namespace

ValueMap PropertyList::readValueMap(const std::string& filename)
{
    return readFile<ValueMap>(filename);
}

ValueVector PropertyList::readValueVector(const std::string& filename)
{
    return readFile<ValueVector>(filename);
}

bool PropertyList::parseValueMap(const void* data, size_t size, ValueMap& out)
{
    return parseDocument(data, size, "in memory", out);
}

bool PropertyList::parseValueVector(const void* data, size_t size, ValueVector& out)
{
    return parseDocument(data, size, "in memory", out);
}

bool PropertyList::writeValueMap(const ValueMap& map, const std::string& fullPath)
{
    tinyxml2::XMLDocument document;
    // Insertion order is output order, and XML wants the declaration first and the document type
    // before the root element.
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(document.NewUnknown(kDoctype));
    XMLElement* plist = document.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    document.InsertEndChild(plist);
    writeDict(*plist, map);

    ExactTextPrinter printer;
    document.Print(&printer);
    // The printer's size counts the terminating NUL.
    std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return FileUtils::getInstance().writeStringToFile(text, fullPath);
}

} // namespace engine
