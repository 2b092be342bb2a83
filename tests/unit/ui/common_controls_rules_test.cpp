#include "base/virtual_clock.h"
#include "ui/rules/focused_text_entry.h"
#include "ui/rules/hold_repeater.h"

#include <gtest/gtest.h>

#include <memory>

namespace ferlo {
namespace {

// A hold counts only between its start and its end, on the button's own tick;
// a second of holding gives about fifteen repeats.
TEST(HoldRepeaterTest, RepeatsEvery67MsWhileHeldAndStopsWithTheButton) {
    VirtualClock clock;
    int repeats = 0;
    auto repeater = std::make_unique<HoldRepeater>(clock, [&] { ++repeats; });

    clock.advance(500);
    EXPECT_EQ(repeats, 0);  // ticking, but nobody holds

    repeater->setHolding(true);  // at 500: ticks at 536, 603, ... 1474
    clock.advance(1000);
    EXPECT_EQ(repeats, 15);

    repeater->setHolding(false);
    clock.advance(1000);
    EXPECT_EQ(repeats, 15);

    repeater->setHolding(true);
    repeater.reset();  // the button went while held
    clock.advance(1000);
    EXPECT_EQ(repeats, 15);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

class FocusedTextEntryTest : public ::testing::Test {
protected:
    VirtualClock clock{10000};
    int redraws = 0;
    FocusedTextEntry entry{clock, [this] { ++redraws; }};
};

TEST_F(FocusedTextEntryTest, ShowsTheOutsideValueUntilTheFirstEdit) {
    EXPECT_TRUE(entry.showsOutsideValue());
    clock.advance(60000);
    EXPECT_TRUE(entry.showsOutsideValue());
    EXPECT_EQ(redraws, 0);
}

// The field holds its own text back from the device's echo for more than 5
// whole seconds, and is told to redraw at the very moment that ends, so a
// value the device corrected meanwhile does show.
TEST_F(FocusedTextEntryTest, AfterAnEditTheRedrawComesWhenTheOutsideValueMayShowAgain) {
    EXPECT_EQ(entry.leave("é12"), "12");
    clock.advance(FocusedTextEntry::kOutsideValueDelay - 1);
    EXPECT_FALSE(entry.showsOutsideValue());
    EXPECT_EQ(redraws, 0);
    clock.advance(1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(entry.showsOutsideValue());
    clock.advance(60000);
    EXPECT_EQ(redraws, 1);
}

TEST_F(FocusedTextEntryTest, ASecondEditStartsTheWaitAgain) {
    entry.leave("1");
    clock.advance(4000);
    entry.leave("2");
    clock.advance(FocusedTextEntry::kOutsideValueDelay - 1);
    EXPECT_FALSE(entry.showsOutsideValue());
    EXPECT_EQ(redraws, 0);  // the first wait's redraw went with it
    clock.advance(1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(entry.showsOutsideValue());
}

}  // namespace
}  // namespace ferlo
