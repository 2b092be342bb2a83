// Names as the device stores them: what an upload or a rename stores, and
// that no two slots end up with one stored name.

#include "memory/element_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

// Checks how a typed name becomes the stored one: characters the device does not keep are dropped,
// the rest is cut to 31, and the result is then made different from the names in the other slots.
// Uploads get a number at the end, renames an underscore in front, and the preview tells what a
// rename would do. The constant is a name of exactly the greatest length, used where adding a
// character forces another one out.
const std::string k31(31, 'a');

TEST(ElementNamesTest, UploadsAreUniqueAsStored) {
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> names;
        int slot;
        std::string stored;
    };
    // The slot is an index into the names, and an empty name is a free slot. The names in the list
    // are reduced to their stored form too before they are compared. An upload always needs a
    // name, so one that loses all its characters becomes "Untitled".
    const Case cases[] = {
        {"a free name", "Blues Lead", {"Rhythm", "", ""}, 1, "Blues Lead"},
        // The accent is dropped on the wire: "Blues Leadé" would sit beside "Blues Lead" as its twin.
        {"taken once dropped characters are gone", "Blues Lead\xC3\xA9", {"Blues Lead", "", ""}, 1, "Blues Lead - 1"},
        {"taken once cut to 31", k31 + "bc", {k31, ""}, 1, std::string(27, 'a') + " - 1"},
        {"taken by a name kept in typed form", "Bhne", {"B\xC3\xBChne", ""}, 1, "Bhne - 1"},
        {"the suffixes taken too", "One", {"One", "One - 1", ""}, 2, "One - 2"},
        {"the replaced element's own name is free", "Rhythm", {"Rhythm", ""}, 0, "Rhythm"},
        {"nothing the device keeps", "\xC3\xA9\xC3\xA9", {"", ""}, 0, "Untitled"},
    };
    for (const auto& c : cases) EXPECT_EQ(storedUploadName(c.name, c.names, c.slot), c.stored) << c.what;
}

TEST(ElementNamesTest, RenamesPutAnUnderscoreInFrontUntilUnique) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<std::string> names;
        int slot;
        std::optional<std::string> stored;
    };
    // Unlike an upload, a rename with nothing left to store gives no name.
    const Case cases[] = {
        {"a free name", "Lead", {"One", "Two"}, 1, "Lead"},
        {"taken", "One", {"One", "Two"}, 1, "_One"},
        {"taken twice", "One", {"One", "_One", "Two"}, 2, "__One"},
        {"taken as stored", "B\xC3\xBChne Crunch", {"Bhne Crunch", "Two"}, 1, "_Bhne Crunch"},
        {"its own name", "Two", {"One", "Two"}, 1, "Two"},
        {"at 31 characters the last one goes", k31, {k31, "x"}, 1, "_" + std::string(30, 'a')},
        {"nothing the device keeps", "\xC3\xA9", {"One", "Two"}, 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(storedRenameName(c.typed, c.names, c.slot), c.stored) << c.what;

    // Every form with underscores in front taken: no name is left.
    std::vector<std::string> names;
    std::string form = k31;
    // Gives 32 forms, from no underscore to 31 of them. The last is underscores throughout, so one
    // more in front would change nothing.
    for (int i = 0; i <= 31; ++i) {
        names.push_back(form);
        form = ("_" + form).substr(0, 31);
    }
    // The renamed slot needs a name outside the series: its own name counts as free and would
    // otherwise be a way out.
    names.push_back("mine");
    EXPECT_EQ(storedRenameName(k31, names, static_cast<int>(names.size()) - 1), std::nullopt);
}

TEST(ElementNamesTest, ThePreviewSaysWhatIsStored) {
    const std::vector<std::string> names{"Bhne Crunch", "Two"};
    // Two things happen here: the umlaut is dropped, and the "Bhne Crunch" that remains is taken
    // by slot 0.
    const auto preview = renamePreview("B\xC3\xBChne Crunch", names, 1);
    EXPECT_EQ(preview.stored, "_Bhne Crunch");
    EXPECT_TRUE(preview.changed);
    EXPECT_TRUE(preview.madeUnique);

    const auto plain = renamePreview("Lead", names, 1);
    EXPECT_EQ(plain.stored, "Lead");
    EXPECT_FALSE(plain.changed);
    EXPECT_FALSE(plain.madeUnique);
}

}  // namespace
}  // namespace ferlo
