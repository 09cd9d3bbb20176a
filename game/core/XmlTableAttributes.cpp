#include "game/core/XmlTableAttributes.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <utility>

namespace
{

const std::string kEmptyText;

// The tables write "0.5"; a comma locale would make strtod stop at the dot, so read in a fixed C locale.
double strtodInCLocale(const char* text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0))
        return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, cLocale);
}

} // namespace

XmlTableAttributes::XmlTableAttributes(std::map<std::string, std::string> columns)
    : m_columns(std::move(columns))
{
}

const std::string& XmlTableAttributes::convertToString(const std::string& name) const
{
    auto found = m_columns.find(name);
    return found == m_columns.end() ? kEmptyText : found->second;
}

int XmlTableAttributes::convertToInt(const std::string& name) const
{
    return textToInt(convertToString(name));
}

float XmlTableAttributes::convertToFloat(const std::string& name) const
{
    return textToFloat(convertToString(name));
}

bool XmlTableAttributes::convertToBool(const std::string& name) const
{
    return textToBool(convertToString(name));
}

int XmlTableAttributes::textToInt(const std::string& text)
{
    if (text.empty())
        return 0;
    // strtol saturates where atoi is undefined; long is wider than int here, so clamping covers overflow.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float XmlTableAttributes::textToFloat(const std::string& text)
{
    if (text.empty())
        return 0.0f;
    const double value = strtodInCLocale(text.c_str());
    // Narrowing an out-of-range double is undefined; give what an IEEE narrowing would.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool XmlTableAttributes::textToBool(const std::string& text)
{
    return text == "true" || textToInt(text) != 0;
}
