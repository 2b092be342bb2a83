#include "ui/rules/app_localizations.h"
#include "ui/rules/text_entry_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace ferlo {
namespace {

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
    for (const auto& entry : std::filesystem::directory_iterator(FERLO_QML_DIR)) {
        std::ifstream file(entry.path());
        std::stringstream content;
        content << file.rdbuf();
        const std::string qml = content.str();
        for (std::sregex_iterator it(qml.begin(), qml.end(), use), end; it != end; ++it) {
            ++uses;
            EXPECT_TRUE(keys.count((*it)[1])) << entry.path().filename() << " uses " << (*it)[1];
        }
    }
    EXPECT_GT(uses, 0);
    EXPECT_EQ(catalogue->text("nearbyDevices"), "Nearby devices");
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
