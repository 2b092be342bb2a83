/*
 * Checks how a notifier behaves when listeners come and go, or the notifier itself dies, between
 * or during notifications. A listener lasts as long as the Subscription that subscribe() returns;
 * where calls are logged as characters in a string, one comparison checks both order and count.
 */
#include "base/change_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ferlo {
namespace {

TEST(ChangeNotifier, CallsListenersInOrderUntilTheirSubscriptionEnds) {
    ChangeNotifier notifier;
    std::string calls;
    auto a = notifier.subscribe([&] { calls += "a"; });
    {
        auto b = notifier.subscribe([&] { calls += "b"; });
        notifier.notifyListeners();
    }
    // The inner scope ended b's subscription, so this round adds only "a" to the earlier "ab".
    notifier.notifyListeners();
    EXPECT_EQ(calls, "aba");
    EXPECT_EQ(notifier.listenerCount(), 1u);
}

TEST(ChangeNotifier, ListenerMayRemoveItselfAndOthersDuringANotification) {
    ChangeNotifier notifier;
    std::string calls;
    Subscription first, second, third;
    first = notifier.subscribe([&] {
        calls += "1";
        first.reset();
        // The third listener is still waiting its turn in this round, yet must be skipped: round
        // one logs "12", round two "2".
        third.reset();
    });
    second = notifier.subscribe([&] { calls += "2"; });
    third = notifier.subscribe([&] { calls += "3"; });
    notifier.notifyListeners();
    notifier.notifyListeners();
    EXPECT_EQ(calls, "122");
}

TEST(ChangeNotifier, ListenerAddedDuringANotificationWaitsForTheNextOne) {
    ChangeNotifier notifier;
    std::string calls;
    Subscription late;
    auto adder = notifier.subscribe([&] {
        calls += "a";
        // The guard keeps round two from subscribing again; "L" first sounds there, after the
        // second "a".
        if (!late.isActive()) late = notifier.subscribe([&] { calls += "L"; });
    });
    notifier.notifyListeners();
    notifier.notifyListeners();
    EXPECT_EQ(calls, "aaL");
}

TEST(ChangeNotifier, SubscriptionOutlivingItsNotifierIsHarmless) {
    Subscription subscription;
    {
        ChangeNotifier notifier;
        subscription = notifier.subscribe([] {});
        EXPECT_TRUE(subscription.isActive());
    }
    EXPECT_FALSE(subscription.isActive());
    subscription.reset();
}

TEST(ChangeNotifier, ListenerMayDestroyTheNotifier) {
    auto notifier = std::make_unique<ChangeNotifier>();
    int calls = 0;
    auto s1 = notifier->subscribe([&] {
        ++calls;
        notifier.reset();
    });
    auto s2 = notifier->subscribe([&] { ++calls; });
    notifier->notifyListeners();
    // The second listener still runs in the round whose first listener destroyed the notifier.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace ferlo
