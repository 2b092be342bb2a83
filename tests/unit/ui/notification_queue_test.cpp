// The notification bar's queue in virtual time: when each message shows and
// for how long.

#include "ui/rules/notification_queue.h"
#include "base/virtual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

class NotificationQueueTest : public ::testing::Test {
protected:
    // What is shown at that moment ("" for nothing).
    std::string shown() const { return queue.current() ? queue.current()->text : ""; }

    VirtualClock clock{0};
    int changes = 0;
    NotificationQueue queue{clock, [this] { ++changes; }};
};

TEST_F(NotificationQueueTest, AMessageShowsForFiveSeconds) {
    queue.show({"Saved", "folder"});
    EXPECT_EQ(shown(), "Saved");
    EXPECT_EQ(queue.current()->icon, "folder");
    clock.advance(4999);
    EXPECT_EQ(shown(), "Saved");
    clock.advance(1);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(changes, 2);
}

// The second message waits until the first has been shown 2 s, then has its
// own 5 s; a third waits 2 s more.
TEST_F(NotificationQueueTest, AMessageThatComesWhileAnotherShowsWaitsItsTurn) {
    queue.show({"The upload broke off", "warning"});
    clock.advance(500);
    queue.show({"Lost connection", "warning"});
    queue.show({"Removed", "check"});
    EXPECT_EQ(shown(), "The upload broke off");
    clock.advance(1499);
    EXPECT_EQ(shown(), "The upload broke off");
    clock.advance(1);
    EXPECT_EQ(shown(), "Lost connection");
    clock.advance(2000);
    EXPECT_EQ(shown(), "Removed");
    clock.advance(4999);
    EXPECT_EQ(shown(), "Removed");
    clock.advance(1);
    EXPECT_EQ(shown(), "");

    // One shown longer than 2 s gives way at once.
    queue.show({"First", ""});
    clock.advance(3000);
    queue.show({"Second", ""});
    clock.advance(0);
    EXPECT_EQ(shown(), "Second");
}

TEST_F(NotificationQueueTest, TheSameWordsAreNotShownTwice) {
    queue.show({"Saved", "folder"});
    clock.advance(4000);
    queue.show({"Saved", "folder"});  // shown: it stays 5 s more
    clock.advance(4000);
    EXPECT_EQ(shown(), "Saved");
    queue.show({"Failed", "warning"});
    queue.show({"Failed", "warning"});  // waiting: once is enough
    EXPECT_EQ(queue.waiting(), 1u);
    clock.advance(0);
    EXPECT_EQ(shown(), "Failed");
    clock.advance(5000);
    EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace ferlo
