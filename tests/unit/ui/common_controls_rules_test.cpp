#include "base/virtual_clock.h"
#include "ui/rules/focused_text_entry.h"
#include "ui/rules/hold_repeater.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// What a value field submits for a run of keys and focus changes: leaving
// submits (also untouched, as before), Enter submits at once, Escape drops
// the edit, and neither Enter nor Escape is followed by a second submission
// when the field is left without further typing.
TEST(FocusedTextEntryTest, EnterSubmitsEscapeDropsAndLeavingSubmitsWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // "type:TEXT", "enter", "escape", "leave"
        std::vector<std::string> submitted;
    };
    const std::vector<Case> cases = {
        {"typed, then left", {"type:é12", "leave"}, {"12"}},
        {"left untouched", {"leave"}, {"4.5"}},
        {"enter", {"type:7.3", "enter", "leave"}, {"7.3"}},
        {"enter, typed again, left", {"type:7.3", "enter", "type:8", "leave"}, {"7.3", "8"}},
        {"escape", {"type:7.3", "escape", "leave"}, {}},
        {"escape, typed again, left", {"type:7.3", "escape", "type:8", "leave"}, {"8"}},
        {"enter twice", {"type:1", "enter", "enter"}, {"1", "1"}},
    };
    for (const auto& c : cases) {
        FocusedTextEntry entry;
        std::string text = entry.enter("4.5dB", "dB");
        ASSERT_EQ(text, "4.5");
        std::vector<std::string> submitted;
        for (const auto& step : c.steps) {
            if (step.rfind("type:", 0) == 0) {
                text = step.substr(5);
                entry.edited();
            } else if (step == "enter") {
                submitted.push_back(entry.commit(text));
            } else if (step == "escape") {
                entry.revert();
            } else if (auto left = entry.leave(text)) {
                submitted.push_back(*left);
            }
        }
        EXPECT_EQ(submitted, c.submitted) << c.name;
    }
}

}  // namespace
}  // namespace ferlo
