// The Avahi pieces that need no daemon: the poll adapter that puts Avahi's
// watches and timeouts on Qt's loop, and what the browser and the announcing
// simulator do when there is no daemon at all (the normal case outside the
// namespace test): a log line and a failure, at once.

#include "links/avahi_service_browser.h"
#include "links/qt_avahi_poll.h"
#include "links/qt_network_platform.h"
#include "qt_test_support.h"
#include "test_support.h"

#include <avahi-common/timeval.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace ferlo {
namespace {

using testing::waitFor;

void runLoopFor(int ms) {
    waitFor([] { return false; }, ms);
}

struct timeval fromNow(AvahiUsec usec) {
    struct timeval when {};
    gettimeofday(&when, nullptr);
    avahi_timeval_add(&when, usec);
    return when;
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

// What a callback saw, and what it does to the object calling it.
struct Seen {
    const AvahiPoll* api = nullptr;
    std::vector<AvahiWatchEvent> events;       // as delivered
    std::vector<AvahiWatchEvent> askedEvents;  // watch_get_events from inside
    int timeouts = 0;
    bool freeInCallback = false;
    bool disarmInCallback = false;
};

TEST(QtAvahiPoll, WatchesReportReadinessAndMayBeFreedOrDisarmedFromTheirCallback) {
    QtAvahiPoll poll;
    const AvahiPoll* api = poll.poll();
    Pipe pipe;

    // Readable: reported as IN; freed from inside, it is silent afterwards.
    Seen reader;
    reader.api = api;
    reader.freeInCallback = true;
    api->watch_new(
        api, pipe.fds[0], AVAHI_WATCH_IN,
        [](AvahiWatch* watch, int fd, AvahiWatchEvent event, void* userdata) {
            auto& seen = *static_cast<Seen*>(userdata);
            seen.events.push_back(event);
            seen.askedEvents.push_back(seen.api->watch_get_events(watch));
            char byte = 0;
            EXPECT_EQ(read(fd, &byte, 1), 1);
            if (seen.freeInCallback) seen.api->watch_free(watch);
        },
        &reader);
    runLoopFor(50);
    EXPECT_TRUE(reader.events.empty()) << "nothing to read yet";
    ASSERT_EQ(write(pipe.fds[1], "ab", 2), 2);
    ASSERT_TRUE(waitFor([&] { return !reader.events.empty(); }, 2000));
    runLoopFor(100);  // the second byte is still there: a live watch would fire again
    EXPECT_EQ(reader.events, std::vector<AvahiWatchEvent>{AVAHI_WATCH_IN});
    EXPECT_EQ(reader.askedEvents, std::vector<AvahiWatchEvent>{AVAHI_WATCH_IN});

    // Writable: reported as OUT; once no longer asked for, it must not spin.
    Seen writer;
    writer.api = api;
    AvahiWatch* watch = api->watch_new(
        api, pipe.fds[1], AVAHI_WATCH_OUT,
        [](AvahiWatch* w, int, AvahiWatchEvent event, void* userdata) {
            auto& seen = *static_cast<Seen*>(userdata);
            seen.events.push_back(event);
            seen.api->watch_update(w, static_cast<AvahiWatchEvent>(0));
        },
        &writer);
    ASSERT_TRUE(waitFor([&] { return !writer.events.empty(); }, 2000));
    runLoopFor(100);
    EXPECT_EQ(writer.events, std::vector<AvahiWatchEvent>{AVAHI_WATCH_OUT});
    // Asked for again, it reports again.
    api->watch_update(watch, AVAHI_WATCH_OUT);
    EXPECT_TRUE(waitFor([&] { return writer.events.size() == 2; }, 2000));
    api->watch_free(watch);
}

TEST(QtAvahiPoll, TimeoutsFireOnceAtTheirTimeAndFollowUpdates) {
    QtAvahiPoll poll;
    const AvahiPoll* api = poll.poll();
    const auto count = [](AvahiTimeout*, void* userdata) { ++static_cast<Seen*>(userdata)->timeouts; };

    // An absolute time 80 ms ahead: not before, and once.
    Seen soon;
    soon.api = api;
    const auto at = fromNow(80000);
    AvahiTimeout* timeout = api->timeout_new(api, &at, count, &soon);
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(waitFor([&] { return soon.timeouts == 1; }, 2000));
    EXPECT_GE(elapsed.elapsed(), 70);
    runLoopFor(150);
    EXPECT_EQ(soon.timeouts, 1);

    // Re-armed with a time already past: at once. Disarmed: never.
    const auto past = fromNow(-1000000);
    api->timeout_update(timeout, &past);
    EXPECT_TRUE(waitFor([&] { return soon.timeouts == 2; }, 500));
    const auto later = fromNow(50000);
    api->timeout_update(timeout, &later);
    api->timeout_update(timeout, nullptr);
    runLoopFor(150);
    EXPECT_EQ(soon.timeouts, 2);
    api->timeout_free(timeout);

    // Made without a time it waits to be armed; it may free itself when it fires.
    Seen freed;
    freed.api = api;
    AvahiTimeout* unarmed = api->timeout_new(
        api, nullptr,
        [](AvahiTimeout* t, void* userdata) {
            auto& seen = *static_cast<Seen*>(userdata);
            ++seen.timeouts;
            seen.api->timeout_free(t);
        },
        &freed);
    runLoopFor(100);
    EXPECT_EQ(freed.timeouts, 0);
    const auto now = fromNow(0);
    api->timeout_update(unarmed, &now);
    EXPECT_TRUE(waitFor([&] { return freed.timeouts == 1; }, 500));
    runLoopFor(50);
    EXPECT_EQ(freed.timeouts, 1);
}

// No system bus, hence no daemon: the browser is not made and says why, the
// link gets the browser that finds nothing, and an announcing simulator ends
// with code 1 instead of serving unannounced. All at once, never a hang.
TEST(AvahiDiscovery, WithoutADaemonEverythingFailsAtOnceWithAReason) {
    testing::TemporaryFolder folder("ferlo-no-bus");
    const QByteArray noBus = "unix:path=" + QByteArray::fromStdString((folder.path() / "no-bus").string());
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", noBus);

    testing::CapturedLog log;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(ferlo::AvahiServiceBrowser::create(), nullptr);
    EXPECT_EQ(log.startingWith("AvahiServiceBrowser: no service discovery: ").size(), 1u);

    auto platform = makeQtNetworkPlatform();
    ASSERT_NE(platform.browser, nullptr);
    EXPECT_TRUE(platform.browser->startDiscovery("_http._tcp."));
    bool stopped = false;
    platform.browser->stopDiscovery([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_LT(elapsed.elapsed(), 5000);

    QProcess simulator;
    simulator.setProgram(FERLO_DEVSIM_PROGRAM);
    simulator.setArguments({"--tcp", "127.0.0.1:0", "--announce"});
    simulator.start();
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(simulator.exitCode(), 1);
    EXPECT_TRUE(simulator.readAllStandardError().contains("ferlo-devsim: can't announce: "));

    if (saved.isNull()) {
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
    }
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
