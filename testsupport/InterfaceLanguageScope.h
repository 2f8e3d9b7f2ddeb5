#pragma once

// The interface language for a part of a case; English again when the scope ends, as the next
// case expects. For test programs of the packages that use the core package.

#include <QuorlinCore/Localization/AppLanguage.h>

class InterfaceLanguageScope {
public:
    explicit InterfaceLanguageScope(AppLanguage language) { setPreferredAppLanguage(language); }
    ~InterfaceLanguageScope() { setPreferredAppLanguage(AppLanguage::english); }
    InterfaceLanguageScope(const InterfaceLanguageScope&) = delete;
    InterfaceLanguageScope& operator=(const InterfaceLanguageScope&) = delete;
};
