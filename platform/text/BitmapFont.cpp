// The text .fnt form: one record per line, a tag followed by key=value pairs, values either bare numbers
// or quoted text ("info face=\"Num\" size=32", "common lineHeight=36 base=29 ...", "page id=0 file=\"a.png\"",
// "char id=48 x=0 y=0 width=20 height=30 xoffset=1 yoffset=3 xadvance=22 page=0", "kerning first=1 ...").
// Unknown tags and keys are skipped, so newer exporters still load.
#include "platform/text/BitmapFont.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <cstdlib>
#include <sstream>

namespace engine
{

namespace
{

using Fields = std::map<std::string, std::string>;

// Splits "tag key=value key="quoted value"" into the tag and its fields.
std::string readRecord(const std::string& line, Fields& fields)
{
    // A single cursor runs through the line. "char id=48 x=0" returns "char" and fills id with
    // "48" and x with "0".
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
    };
    skipSpaces();
    const size_t tagStart = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
    const std::string tag = line.substr(tagStart, i - tagStart);
    while (i < line.size())
    {
        skipSpaces();
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ')
            ++i;
        const std::string key = line.substr(keyStart, i - keyStart);
        // A word with no "=" is dropped. The cursor stands on a space or at the end, so the next
        // round moves on.
        if (i >= line.size() || line[i] != '=')
            continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"')
        {
            const size_t close = line.find('"', i + 1);
            // Without a closing quote the value runs to the end of the line. The cursor then ends
            // one past the size, which is why the loops compare with < and not with !=.
            const size_t end = close == std::string::npos ? line.size() : close;
            value = line.substr(i + 1, end - i - 1);
            // Steps over the closing quote. Spaces inside the quotes stay in the value, so a file
            // name may hold them.
            i = end + 1;
        }
        else
        {
            const size_t valueStart = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        // When a key appears twice in a line, the later value wins.
        fields[key] = value;
    }
    return tag;
}

// For measures, where a wrong value does no harm to the parse: an absent field or one that does
// not start with a number reads 0, and text after the number is ignored.
float number(const Fields& fields, const char* key)
{
    const auto found = fields.find(key);
    return found == fields.end() ? 0.0f : std::strtof(found->second.c_str(), nullptr);
}

// An integer field (an absent one reads 0). False with a log line when it is not a finite number in
// [minimum, maximum]: converting such a value would be undefined.
bool integer(const Fields& fields, const char* key, double minimum, double maximum, const std::string& name,
    long long& out)
{
    const auto found = fields.find(key);
    const double value = found == fields.end() ? 0.0 : std::strtod(found->second.c_str(), nullptr);
    // Written as a negated "inside" test because comparisons with NaN are false: NaN fails here,
    // whereas "below or above" would let it through.
    if (!(value >= minimum && value <= maximum))
    {
        ENGINE_LOG("BitmapFont: %s: %s=%s is out of range, record skipped", name.c_str(), key,
            found == fields.end() ? "" : found->second.c_str());
        return false;
    }
    out = static_cast<long long>(value);
    return true;
}

// The last Unicode code point, 1114111. Both limits are doubles because integer() compares before
// it converts, and a double holds them exactly.
constexpr double kMaxCodepoint = 0x10FFFF;
constexpr double kMaxPage = 65535;

// Keeps the slash so that a file name can be appended directly: "fonts/num.fnt" gives "fonts/",
// and a bare name gives an empty folder.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

bool BitmapFont::parseFile(const std::string& filename)
{
    const FileUtils& files = FileUtils::getInstance();
    const std::string text = files.getStringFromFile(filename);
    if (text.empty())
    {
        ENGINE_LOG("BitmapFont::parseFile: %s: missing or empty", filename.c_str());
        return false;
    }
    // The folder comes from the resolved path, not from the name asked for, so pages are looked
    // for beside the file that the search paths really found.
    return parseText(text, folderOf(files.fullPathForFilename(filename)), filename);
}

bool BitmapFont::parseText(const std::string& text, const std::string& folder, const std::string& name)
{
    // Everything is gathered in locals and moved into the members only after the final check. That
    // is what leaves the font as it was when parsing fails.
    bool hasCommon = false;
    float lineHeight = 0.0f;
    float base = 0.0f;
    // Sorted by id, so the pages come out in id order even when their lines do not.
    std::map<int, std::string> pagesById;
    std::map<char32_t, Char> chars;
    std::map<std::pair<char32_t, char32_t>, float> kernings;

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        Fields fields;
        const std::string tag = readRecord(line, fields);
        if (tag == "common")
        {
            hasCommon = true;
            lineHeight = number(fields, "lineHeight");
            base = number(fields, "base");
        }
        else if (tag == "page")
        {
            long long id = 0;
            // A bad id drops only this page; the file is still refused below if no other page is
            // left.
            if (integer(fields, "id", 0, kMaxPage, name, id))
                pagesById[static_cast<int>(id)] = folder + fields["file"];
        }
        else if (tag == "char")
        {
            long long id = 0;
            long long page = 0;
            // Both fields are checked before anything is stored, so a bad record leaves no
            // half-filled glyph. If the id fails, the page is not looked at, and the record logs
            // one line.
            if (!integer(fields, "id", 0, kMaxCodepoint, name, id) || !integer(fields, "page", 0, kMaxPage, name, page))
                continue;
            Char c;
            c.rect = Rect(number(fields, "x"), number(fields, "y"), number(fields, "width"), number(fields, "height"));
            c.xOffset = number(fields, "xoffset");
            c.yOffset = number(fields, "yoffset");
            c.xAdvance = number(fields, "xadvance");
            c.page = static_cast<int>(page);
            // A second record for the same code point replaces the first.
            chars[static_cast<char32_t>(id)] = c;
        }
        else if (tag == "kerning")
        {
            long long first = 0;
            long long second = 0;
            // The pair is ordered, left glyph first, as kerning() looks it up: an entry for 65
            // then 86 says nothing about 86 then 65.
            if (integer(fields, "first", 0, kMaxCodepoint, name, first)
                && integer(fields, "second", 0, kMaxCodepoint, name, second))
                kernings[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = number(fields, "amount");
        }
    }
    // Glyphs are not required: a file with a common line and a page but no char lines is accepted,
    // and findChar() then answers null.
    if (!hasCommon || pagesById.empty())
    {
        ENGINE_LOG("BitmapFont: %s: no common line or no page", name.c_str());
        return false;
    }
    m_lineHeight = lineHeight;
    m_base = base;
    // The font may have been parsed before; its old pages must not stay in front of the new ones.
    m_pages.clear();
    for (const auto& page : pagesById)
        m_pages.push_back(page.second);
    m_chars = std::move(chars);
    m_kernings = std::move(kernings);
    return true;
}

// The pointer leads into m_chars, so it must not be kept across another successful parse, which
// replaces the map.
const BitmapFont::Char* BitmapFont::findChar(char32_t codepoint) const
{
    const auto found = m_chars.find(codepoint);
    return found == m_chars.end() ? nullptr : &found->second;
}

// A pair without a record needs no adjustment and answers 0.
float BitmapFont::kerning(char32_t left, char32_t right) const
{
    const auto found = m_kernings.find({left, right});
    return found == m_kernings.end() ? 0.0f : found->second;
}

} // namespace engine
