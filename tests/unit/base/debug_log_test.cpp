#include "base/debug_log.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        debugRows().clear();
        setDebugPrintSink([this](std::string_view piece) {
            printed += piece;
            ++pieces;
        });
    }
    void TearDown() override {
        resetDebugPrintSink();
        debugRows().clear();
    }
    std::string printed;
    int pieces = 0;
};

TEST_F(DebugLogTest, KeepsTheNewest512RowsOldestFirst) {
    for (int i = 0; i < 600; ++i) appDebugPrint("row " + std::to_string(i), true);
    const auto& rows = debugRows().rows();
    ASSERT_EQ(rows.size(), 512u);
    EXPECT_EQ(rows.front(), "row 88");
    EXPECT_EQ(rows.back(), "row 599");
    EXPECT_TRUE(printed.empty());
}

TEST_F(DebugLogTest, OptionsChooseTheDestinations) {
    int notified = 0;
    auto subscription = debugRows().subscribe([&] { ++notified; });

    appDebugPrint("nowhere");
    EXPECT_TRUE(debugRows().rows().empty());
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(notified, 0);

    appDebugPrint("printed only", false, true);
    EXPECT_EQ(printed, "printed only\n");
    EXPECT_TRUE(debugRows().rows().empty());

    appDebugPrint("both", true, true);
    EXPECT_EQ(debugRows().rows().back(), "both");
    EXPECT_EQ(notified, 1);
}

// A listener may read the rows as soon as it hears of one (a log view does):
// the row it finds is whole, a long one with its cut marked.
TEST_F(DebugLogTest, AListenerReadingTheRowsAtOnceFindsTheNewRowWhole) {
    std::vector<std::string> seen;
    auto subscription = debugRows().subscribe([&] { seen.push_back(debugRows().rows().back()); });
    const std::string longRow(DebugRows::kMaxRowBytes + 10, 'y');
    debugRows().append(std::string_view(longRow));
    debugRows().append(std::string("short"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].ends_with("(10 bytes more)")) << seen[0].substr(seen[0].size() - 40);
    EXPECT_EQ(seen[1], "short");
}

TEST_F(DebugLogTest, LongTextIsPrintedWholeInPieces) {
    const std::string longText(5000, 'x');
    appDebugPrint(longText, false, true);
    EXPECT_EQ(printed, longText + "\n");
    EXPECT_GT(pieces, 2);
}

// Texts from a device or the network reach the log: whatever they hold, they
// stay on their own line and cannot drive the terminal. The in-app rows keep
// the CR LF breaks between a device's rows; standard output keeps nothing.
TEST_F(DebugLogTest, ControlCharactersFromOutsideAreEscaped) {
    struct Case {
        const char* name;
        std::string text;
        std::string printed;  // without the line end the log adds
        std::string row;
    };
    const Case cases[] = {
        {"forged line", "Amp\nConnection (x): SENDING: fake", "Amp\\nConnection (x): SENDING: fake",
         "Amp\\nConnection (x): SENDING: fake"},
        {"row breaks", "RECEIVED:\r\nroot\\a:{}\r\nroot\\b:{}", "RECEIVED:\\r\\nroot\\a:{}\\r\\nroot\\b:{}",
         "RECEIVED:\r\nroot\\a:{}\r\nroot\\b:{}"},
        {"lone carriage return", "ok\rERROR", "ok\\rERROR", "ok\\rERROR"},
        {"terminal escapes", "Amp\x1b[2J\x1b]0;title\x07", "Amp\\x1B[2J\\x1B]0;title\\x07",
         "Amp\\x1B[2J\\x1B]0;title\\x07"},
        {"C1 control", std::string("Amp\xC2\x9B") + "2J", "Amp\\u009B2J", "Amp\\u009B2J"},
        {"byte that is not UTF-8", "Amp\xff\x9b", "Amp\\xFF\\x9B", "Amp\\xFF\\x9B"},
        {"tab, delete and zero", std::string("a\tb\x7f") + "c" + '\0' + "d", "a\\tb\\x7Fc\\x00d", "a\\tb\\x7Fc\\x00d"},
        {"plain UTF-8", "Caf\xC3\xA9 \xE2\x98\x95", "Caf\xC3\xA9 \xE2\x98\x95", "Caf\xC3\xA9 \xE2\x98\x95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        appDebugPrint(c.text, true, true);
        EXPECT_EQ(printed, c.printed + "\n");
        EXPECT_EQ(debugRows().rows().back(), c.row);
    }
}

// An answer may be 64 MiB and the store keeps 512 rows: each row keeps its
// first 64 KiB, cut between characters, and says how much it left out.
TEST_F(DebugLogTest, RowsAreBoundedWhateverTheyAreGiven) {
    const std::size_t limit = DebugRows::kMaxRowBytes;
    struct Case {
        const char* name;
        std::string text;
        std::size_t keptBytes;  // of the text
        std::size_t rowBytes;   // before the note
    };
    std::string wide;  // characters of two bytes
    for (std::size_t i = 0; i < limit; ++i) wide += "\xC3\xA9";
    const Case cases[] = {
        {"plain", std::string(limit + 10, 'x'), limit, limit},
        {"exactly the limit", std::string(limit, 'x'), limit, limit},
        // Characters of two bytes after one of one: the last would straddle the limit.
        {"two-byte characters", "x" + wide, limit - 1, limit - 1},
        // Escapes take four bytes for one: never cut in two.
        {"escapes", "x" + std::string(limit, '\x1b'), 1 + (limit - 1) / 4, 1 + 4 * ((limit - 1) / 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appDebugPrint(std::string(1024 * 1024, 'y'), true);  // a big row before does not matter
        appDebugPrint(c.text, true);
        const auto& row = debugRows().rows().back();
        const std::string note = c.keptBytes == c.text.size()
                                     ? ""
                                     : "\xE2\x80\xA6 (" + std::to_string(c.text.size() - c.keptBytes) + " bytes more)";
        ASSERT_EQ(row.size(), c.rowBytes + note.size());
        EXPECT_EQ(row.substr(c.rowBytes), note);
        EXPECT_TRUE(isValidUtf8(row));
        EXPECT_EQ(row.substr(0, 1), "x");
    }
}

}  // namespace
}  // namespace ferlo
