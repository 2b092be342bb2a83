#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ferlo {

// The screens' fixed texts. One catalogue per language, all with the same keys;
// log messages are not in it.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    virtual std::string localeName() const = 0;
    // Every text by its key, in a stable order.
    virtual const std::vector<std::pair<std::string, std::string>>& texts() const = 0;
    // "" for a key the catalogue does not have.
    std::string text(const std::string& key) const;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    std::string localeName() const override { return "en"; }
    const std::vector<std::pair<std::string, std::string>>& texts() const override;
};

// The catalogue for a language code ("en", "en-GB", "en_US"); none for any
// other language. Deprecated codes are read as their current ones first.
const AppLocalizations* lookupAppLocalizations(const std::string& localeName);
std::vector<std::string> supportedAppLocales();

// The English text of `key` with its {placeholders} filled in, each with its
// value ("{device}" by the device's name...).
std::string filledText(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace ferlo
