// The item list screen's decisions: which buttons of a row work, the names a
// rename sends, and the messages of batches and refused files.

#include "ui/rules/item_list_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

namespace ferlo {
namespace {

// Passed to itemListRows to name the slots: slot 1 gives "g1", which the row's label puts before
// the item's name.
std::string groupOf(std::size_t i) { return "g" + std::to_string(i); }

// Buttons as a word: D download, U upload, R rename, X delete, ^ up, v down.
std::string buttonsOf(const ItemRow& row) {
    // The letters are added in a fixed order, and the expected words must keep to it: a row with
    // all its buttons reads "DURX^v".
    std::string word;
    if (row.download) word += 'D';
    if (row.upload) word += 'U';
    if (row.rename) word += 'R';
    if (row.remove) word += 'X';
    if (row.moveUp) word += '^';
    if (row.moveDown) word += 'v';
    return word;
}

TEST(ItemListRulesTest, RowsOfferWhatTheirSlotAndTheScreenAllow) {
    struct Case {
        const char* what;
        ItemListView view;
        std::vector<std::string> buttons;
        std::vector<double> progress;
    };
    const std::vector<std::string> names{"Lead", "", "Clean"};
    // Where arrows are offered, the first slot has no ^ and the last no v. A progress of -1 means
    // no bar. In the third case the view's progress is 1 but its slot is -1, so no row shows a bar
    // although the screen is still held.
    const Case cases[] = {
        {"idle: a free slot takes uploads only", {names, -1, 0, false, false}, {"DURXv", "U^v", "DURX^"}, {-1, -1, -1}},
        {"an upload into slot 1 runs: nothing but its bar", {names, 1, 0.5, true, false}, {"", "", ""}, {-1, 0.5, -1}},
        {"in the 2 s after an operation only the arrows work",
         {names, -1, 1, true, false},
         {"v", "^v", "^"},
         {-1, -1, -1}},
        {"a read-only list offers downloads only", {names, -1, 0, false, true}, {"D", "", "D"}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = itemListRows(c.view, groupOf);
        // The loop uses the row index on the expected words and bars, so a longer result would
        // read past their ends.
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(buttonsOf(rows[i]), c.buttons[i]) << i;
            EXPECT_EQ(rows[i].progress, c.progress[i]) << i;
        }
    }
    const auto rows = itemListRows({names, -1, 0, false, false}, groupOf);
    EXPECT_EQ(rows[0].label, "g0 - Lead");
    // "Empty" is only in the label; the row's name stays "", so a free slot is not mistaken for an
    // item called Empty.
    EXPECT_EQ(rows[1].label, "g1 - Empty");
    EXPECT_TRUE(rows[1].empty);
    EXPECT_EQ(rows[1].name, "");
}

TEST(ItemListRulesTest, BatchesAndRefusedFilesEndInOneMessage) {
    // The first flag stands for failed uploads, the second for too many items. With both set, the
    // texts are joined by one line break in that order.
    EXPECT_EQ(batchUploadMessage(false, false), "");
    EXPECT_EQ(batchUploadMessage(true, false), "Failed to upload some of the items!");
    EXPECT_EQ(batchUploadMessage(false, true), "You have exceeded the maximum number of loadable items!");
    EXPECT_EQ(batchUploadMessage(true, true),
              "Failed to upload some of the items!\r\nYou have exceeded the maximum number of loadable items!");
}

// Each refused file says why, so nobody reads "Unknown error" again.
TEST(ItemListRulesTest, RefusedFilesAreListedWithTheirReasons) {
    struct Case {
        bool wav;
        std::vector<RefusedFile> files;
        std::string message;
    };
    // Without files there is no message, not even the heading. A file without a reason is listed
    // by name alone, with no colon after it.
    const Case cases[] = {
        {true, {}, ""},
        {true,
         {{"Room.wav", "declares no sampling rate"}, {"notes.wav", "is not a WAV file"}},
         "Wav file(s) not parsed correctly.\r\n- Room.wav: declares no sampling rate\r\n- notes.wav: is not a WAV "
         "file"},
        {true, {{"Hall.wav", ""}}, "Wav file(s) not parsed correctly.\r\n- Hall.wav"},
        {false,
         {{"Lead.vfx", "does not make an element of 4096 bytes"}},
         "File(s) have not parsed correctly. File format must be .vfx\r\n- Lead.vfx: does not make an element of 4096 "
         "bytes"},
    };
    // The extension is passed in each case but appears only in the heading for files that are not
    // WAV.
    for (const auto& c : cases) EXPECT_EQ(refusedFilesMessage(c.wav, "vfx", c.files), c.message);
}

}  // namespace
}  // namespace ferlo
