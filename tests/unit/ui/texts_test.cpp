#include "ui/rules/app_localizations.h"
#include "ui/rules/text_entry_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ferlo {
namespace {

std::vector<std::pair<std::string, std::string>> qmlFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(FERLO_QML_DIR)) {
        std::ifstream file(entry.path());
        std::stringstream content;
        content << file.rdbuf();
        files.emplace_back(entry.path().filename().string(), content.str());
    }
    return files;
}

TEST(AppLocalizationsTest, EnglishIsTheOnlyLanguage) {
    for (const char* locale : {"en", "en_GB", "en-US", "EN", "en_US.UTF-8"}) {
        const auto* catalogue = lookupAppLocalizations(locale);
        ASSERT_NE(catalogue, nullptr) << locale;
        EXPECT_EQ(catalogue->localeName(), "en");
    }
    for (const char* locale : {"de", "", "fr_FR", "eng", "iw"}) EXPECT_EQ(lookupAppLocalizations(locale), nullptr) << locale;
    EXPECT_EQ(supportedAppLocales(), std::vector<std::string>{"en"});
}

// A text the views ask for that the catalogue lacks would show as nothing.
TEST(AppLocalizationsTest, EveryTextTheViewsUseIsInTheCatalogue) {
    const auto* catalogue = lookupAppLocalizations("en");
    std::set<std::string> keys;
    for (const auto& [key, text] : catalogue->texts()) {
        EXPECT_TRUE(keys.insert(key).second) << "twice: " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    const std::regex use(R"(Screens\.texts\.([A-Za-z0-9_]+))");
    int uses = 0;
    for (const auto& [name, qml] : qmlFiles()) {
        for (std::sregex_iterator it(qml.begin(), qml.end(), use), end; it != end; ++it) {
            ++uses;
            EXPECT_TRUE(keys.count((*it)[1])) << name << " uses " << (*it)[1];
        }
    }
    EXPECT_GT(uses, 0);
    EXPECT_EQ(catalogue->text("nearbyDevices"), "Nearby devices");
}

// Words and marks the user reads come from the catalogue, so that a further
// language has them all: none is written into a view's text, label, title,
// placeholder or accessible name.
TEST(AppLocalizationsTest, NoViewWritesATextOfItsOwn) {
    const std::regex textProperty(R"(^\s*(text|label|title|placeholderText|Accessible\.name)\s*:(.*)$)");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    int properties = 0;
    for (const auto& [name, qml] : qmlFiles()) {
        std::istringstream lines(qml);
        for (std::string line; std::getline(lines, line);) {
            std::smatch property;
            if (!std::regex_match(line, property, textProperty)) continue;
            ++properties;
            const std::string expression = property[2];
            for (std::sregex_iterator it(expression.begin(), expression.end(), literal), end; it != end; ++it) {
                EXPECT_TRUE((*it)[1].str().empty()) << name << ": " << line;
            }
        }
    }
    EXPECT_GT(properties, 0);
}

// A Qt program on Linux runs under the user's locale: a number a view formats
// through it shows a decimal comma under a German one. Views show the texts
// the models make instead.
TEST(AppLocalizationsTest, NoViewFormatsANumberThroughTheLocale) {
    const std::regex localeUse(R"(toLocale[A-Za-z]*String|Qt\.locale|Number\.fromLocaleString|Date\.fromLocale[A-Za-z]*String)");
    for (const auto& [name, qml] : qmlFiles()) {
        std::smatch found;
        EXPECT_FALSE(std::regex_search(qml, found, localeUse)) << name << " uses " << found.str();
    }
}

TEST(TextEntryRulesTest, SubmittedTextKeepsPrintableAsciiOnly) {
    struct Case {
        std::string typed, submitted;
    };
    const Case cases[] = {{"é12", "12"}, {"3.5", "3.5"}, {std::string("a\0b", 3), "ab"}, {"x\x7fy", "xy"},
                          {"Ω日本", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(filterSubmittedText(c.typed), c.submitted) << c.typed;
}

TEST(TextEntryRulesTest, TheUnitComesOffWhileEditing) {
    EXPECT_EQ(textWithoutUnit("3.5dB", "dB"), "3.5");
    EXPECT_EQ(textWithoutUnit("3.5", "dB"), "3.5");
    EXPECT_EQ(textWithoutUnit("3.5dB", ""), "3.5dB");
    EXPECT_EQ(textWithoutUnit("dB", "dB"), "");
}

}  // namespace
}  // namespace ferlo
