#pragma once

#include "game/core/ConfigDataTemplate.h"

#include <string>
#include <vector>

// The per-store product settings, compiled in: keys "<store>:<setting>" for the stores "iOS", "Amazon"
// and "Google" and the settings THIS_APP_ID, THIS_APP_STORE_URL, THIS_APP_STORE_URL_LONG, GOOGLE_ADS_ID,
// GOOGLE_ADS_ID_INTERSTITIAL, EMAIL_FEEDBACK ("address|subject V", the caller appends the version) and
// EMAIL_SHARE ("|subject|body|"; the body has one "%s" for the link, on "iOS" it is HTML with three).
// One variant of the values applies while the language is "Chinese", the other for every other language.
struct CommonTemplate : ConfigDataTemplate<CommonTemplate>
{
    std::string Key;
    std::string Value;

    static std::vector<CommonTemplate> loadRows(const std::string& languageName);
};

extern template class ConfigDataTemplate<CommonTemplate>;
