// Reads the text atlas format: a page starts with its file name on a line of its own (the first line or
// after an empty line), followed by "key: value" lines for the page; a line without a colon names a
// region, whose own "key: value" lines follow. An empty line ends the page. Both forms of region lines are
// read: the older "xy", "size", "orig", "offset" and "rotate: true", and the newer "bounds" (x, y, width,
// height), "offsets" (x, y, original width, original height) and "rotate" in degrees. Values are comma-separated and
// numbers may carry decimals or a sign. Numbers are read with from_chars, which always takes "." as the
// decimal point: strtof would follow the process locale and misread "0.5" under a decimal-comma one.
#include "platform/skeleton/Atlas.h"

#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/skeleton/CheckedCast.h"

#include <charconv>
#include <system_error>

namespace engine
{

namespace
{

std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> splitValues(const std::string& text)
{
    std::vector<std::string> values;
    size_t start = 0;
    while (true)
    {
        size_t comma = text.find(',', start);
        values.push_back(trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

bool parseNumber(const std::string& text, float& out)
{
    // from_chars takes no leading "+", which atlas writers may put before a number ("+-1" stays refused).
    const char* first = text.data();
    const char* last = first + text.size();
    if (last - first > 1 && first[0] == '+' && first[1] != '-')
        ++first;
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (first == last || result.ec != std::errc() || result.ptr != last)
        return false;
    out = value;
    return true;
}

// Reads exactly `count` numbers into `out`; logs and leaves `out` unchanged otherwise.
bool readNumbers(const std::string& key, const std::vector<std::string>& values, float* out, size_t count)
{
    float parsed[4] = {0, 0, 0, 0};
    bool isGood = values.size() == count && count <= 4;
    for (size_t i = 0; isGood && i < count; ++i)
        isGood = parseNumber(values[i], parsed[i]);
    if (!isGood)
    {
        ENGINE_LOG("Atlas: bad value for %s", key.c_str());
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = parsed[i];
    return true;
}

// Converts `count` numbers to integers; logs and leaves `out` unchanged when one is beyond int's range.
bool readIntegers(const std::string& key, const float* numbers, int* out, size_t count)
{
    int converted[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < count && i < 4; ++i)
    {
        if (!toInt(numbers[i], converted[i]))
        {
            ENGINE_LOG("Atlas: bad value for %s", key.c_str());
            return false;
        }
    }
    for (size_t i = 0; i < count && i < 4; ++i)
        out[i] = converted[i];
    return true;
}

// A filter name as a GL filter; a mipmap filter as the filter within one level, since pages have no
// mipmaps and a mipmap filter would leave the texture incomplete (drawn black).
bool filterFor(const std::string& name, unsigned int& out)
{
    if (name == "Nearest" || name == "MipMapNearestNearest" || name == "MipMapNearestLinear")
        out = AtlasPage::kGLNearest;
    else if (name == "Linear" || name == "MipMap" || name == "MipMapLinearNearest" || name == "MipMapLinearLinear")
        out = AtlasPage::kGLLinear;
    else
        return false;
    return true;
}

void readPageLine(AtlasPage& page, const std::string& key, const std::vector<std::string>& values)
{
    if (key == "size")
    {
        float size[2];
        if (readNumbers(key, values, size, 2))
        {
            page.width = size[0];
            page.height = size[1];
        }
    }
    else if (key == "format")
        page.format = values[0];
    else if (key == "filter" && values.size() == 2)
    {
        page.minFilter = values[0];
        page.magFilter = values[1];
        unsigned int minFilter = 0, magFilter = 0;
        if (filterFor(values[0], minFilter) && filterFor(values[1], magFilter))
        {
            page.hasFilter = true;
            page.glMinFilter = minFilter;
            page.glMagFilter = magFilter;
        }
        else
            ENGINE_LOG("Atlas: page %s: filter %s,%s unknown, the texture keeps its own", page.name.c_str(),
                       values[0].c_str(), values[1].c_str());
    }
    else if (key == "repeat")
    {
        page.repeat = values[0];
        if (values[0] == "x" || values[0] == "y" || values[0] == "xy" || values[0] == "none")
        {
            page.hasRepeat = true;
            page.glWrapS = values[0].find('x') != std::string::npos ? AtlasPage::kGLRepeat : AtlasPage::kGLClampToEdge;
            page.glWrapT = values[0].find('y') != std::string::npos ? AtlasPage::kGLRepeat : AtlasPage::kGLClampToEdge;
        }
        else
            ENGINE_LOG("Atlas: page %s: repeat %s unknown, not repeated", page.name.c_str(), values[0].c_str());
    }
    else if (key == "pma")
        page.isPremultipliedFile = values[0] == "true";
    else
        ENGINE_LOG("Atlas: page %s: unknown line %s", page.name.c_str(), key.c_str());
}

void readRegionLine(AtlasRegion& region, bool& hasOriginal, const std::string& key,
                    const std::vector<std::string>& values)
{
    float numbers[4];
    if (key == "rotate")
    {
        if (values[0] == "true")
            region.degrees = 90;
        else if (values[0] == "false" || values[0] == "0")
            region.degrees = 0;
        else if (values[0] == "90" || values[0] == "180" || values[0] == "270")
            region.degrees = values[0] == "90" ? 90 : values[0] == "180" ? 180 : 270;
        else
        {
            ENGINE_LOG("Atlas: region %s: rotate %s unknown, read as upright", region.name.c_str(), values[0].c_str());
            region.degrees = 0;
        }
        region.isRotated = region.degrees == 90 || region.degrees == 270;
    }
    else if (key == "bounds")
    {
        if (readNumbers(key, values, numbers, 4))
        {
            region.x = numbers[0];
            region.y = numbers[1];
            region.width = numbers[2];
            region.height = numbers[3];
        }
    }
    else if (key == "offsets")
    {
        if (readNumbers(key, values, numbers, 4))
        {
            region.offsetX = numbers[0];
            region.offsetY = numbers[1];
            region.originalWidth = numbers[2];
            region.originalHeight = numbers[3];
            hasOriginal = true;
        }
    }
    else if (key == "xy")
    {
        if (readNumbers(key, values, numbers, 2))
        {
            region.x = numbers[0];
            region.y = numbers[1];
        }
    }
    else if (key == "size")
    {
        if (readNumbers(key, values, numbers, 2))
        {
            region.width = numbers[0];
            region.height = numbers[1];
        }
    }
    else if (key == "orig")
    {
        if (readNumbers(key, values, numbers, 2))
        {
            region.originalWidth = numbers[0];
            region.originalHeight = numbers[1];
            hasOriginal = true;
        }
    }
    else if (key == "offset")
    {
        if (readNumbers(key, values, numbers, 2))
        {
            region.offsetX = numbers[0];
            region.offsetY = numbers[1];
        }
    }
    else if (key == "index")
    {
        if (readNumbers(key, values, numbers, 1))
            readIntegers(key, numbers, &region.index, 1);
    }
    else if (key == "split" || key == "pad")
    {
        const bool isSplit = key == "split";
        int* target = isSplit ? region.splits : region.pads;
        if (readNumbers(key, values, numbers, 4) && readIntegers(key, numbers, target, 4))
            (isSplit ? region.hasSplits : region.hasPads) = true;
    }
    else
        ENGINE_LOG("Atlas: region %s: unknown line %s", region.name.c_str(), key.c_str());
}

} // namespace

std::unique_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& folder)
{
    std::unique_ptr<Atlas> atlas(new Atlas());
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    std::vector<bool> hasOriginal;
    // Regions refer to pages by pointer; pages live in unique_ptrs so the pointers stay valid.
    size_t start = 0;
    while (start <= text.size())
    {
        size_t newline = text.find('\n', start);
        std::string line = trim(text.substr(start, newline == std::string::npos ? std::string::npos : newline - start));
        start = newline == std::string::npos ? text.size() + 1 : newline + 1;
        if (line.empty())
        {
            page = nullptr;
            region = nullptr;
            continue;
        }
        if (!page)
        {
            atlas->m_pages.push_back(std::make_unique<AtlasPage>());
            page = atlas->m_pages.back().get();
            page->name = line;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos)
        {
            atlas->m_regions.emplace_back();
            hasOriginal.push_back(false);
            region = &atlas->m_regions.back();
            region->name = line;
            region->page = page;
            continue;
        }
        std::string key = trim(line.substr(0, colon));
        std::vector<std::string> values = splitValues(line.substr(colon + 1));
        if (!region)
            readPageLine(*page, key, values);
        else
        {
            bool original = hasOriginal.back();
            readRegionLine(*region, original, key, values);
            hasOriginal.back() = original;
        }
    }
    if (atlas->m_pages.empty())
    {
        ENGINE_LOG("Atlas::createFromText: no page in atlas text (folder \"%s\")", folder.c_str());
        return nullptr;
    }
    for (auto& each : atlas->m_pages)
    {
        each->texture = AtlasTextures::resolve(each->name, folder + each->name);
        if (!each->texture.texture)
            ENGINE_LOG("Atlas::createFromText: no texture for page %s", each->name.c_str());
        if (each->width <= 0.0f || each->height <= 0.0f)
        {
            each->width = static_cast<float>(each->texture.pixelWidth);
            each->height = static_cast<float>(each->texture.pixelHeight);
        }
    }
    for (size_t i = 0; i < atlas->m_regions.size(); ++i)
    {
        AtlasRegion& each = atlas->m_regions[i];
        if (!hasOriginal[i])
        {
            each.originalWidth = each.width;
            each.originalHeight = each.height;
        }
        const float pageWidth = each.page->width;
        const float pageHeight = each.page->height;
        if (pageWidth > 0.0f && pageHeight > 0.0f)
        {
            each.u = each.x / pageWidth;
            each.v = each.y / pageHeight;
            each.u2 = (each.x + each.packedWidth()) / pageWidth;
            each.v2 = (each.y + each.packedHeight()) / pageHeight;
        }
    }
    return atlas;
}

std::string Atlas::folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Atlas::~Atlas()
{
    for (auto& page : m_pages)
    {
        if (page->texture.texture)
            page->texture.texture->release();
    }
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const
{
    for (const AtlasRegion& region : m_regions)
    {
        if (region.name == name)
            return &region;
    }
    return nullptr;
}

} // namespace engine
