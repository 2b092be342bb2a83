#include "base/debug_log.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(DebugLogTest, LongTextIsPrintedWholeInPieces) {
    const std::string longText(5000, 'x');
    appDebugPrint(longText, false, true);
    EXPECT_EQ(printed, longText + "\n");
    EXPECT_GT(pieces, 2);
}

}  // namespace
}  // namespace ferlo
