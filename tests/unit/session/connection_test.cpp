/*
 * Drives a Connection through an in-memory link to a scripted device, on a virtual clock, so
 * cadence, time-outs and closes are checked to the millisecond without real waiting. Requests take
 * one of two paths: transmitMessage() queues them for connectionTask(), which also polls with
 * "read root", while writeAndWaitForResponse() runs one exchange directly. The tests observe the
 * outcome in four places: the callbacks, the bytes the device got, the node tree and the two logs.
 * Tests on the queue path need a link that is connected and marked browsed, a tree, and the 20 ms
 * task running. The last group uses a smaller transport that reports its own close.
 */
#include "session/connection.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "session/token_hash.h"
#include "test_support.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {
namespace {

// The link hands this ID out and the tree is built with it. The password tests store their secret
// under the same ID, which is how a token comes to be made.
constexpr char kPhysicalID[] = "AA:BB:CC:DD:EE:FF";
// Log lines name the link by this ID, hence the "Connection (mem-1)" in the expected texts.
constexpr char kLinkId[] = "mem-1";

using testing::rows;

// The alias starts empty, so finding "Stage" there later proves that an answer was applied to the
// tree.
const std::string kBrowse = rows({
    R"(root:{"type":"item"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Amp"})",
    R"(root\sys\alias:{"type":"item","value":""})",
    R"(root\sys\wifi:{"type":"item"})",
    R"(root\sys\wifi\password:{"type":"item","value":""})",
});
// The device's default answer: 32 characters, 33 bytes on the wire with the closing 0. Tests that
// count pieces or intervals rely on this length.
const std::string kAliasRow = R"(root\sys\alias:{"value":"Stage"})";
// Exactly 16 characters, the length a token row must have; the case with 15 is a syntax error.
const std::string kChallenge = "Q7h2K9xPzR4mN1vB";
// The partial answer follows directly, then " - Sent: " with the request and " - Nrx: " with the
// number of pieces received. With nothing received, the space that ends this prefix is followed by
// the one that starts " - Sent".
const std::string kTimeoutPrefix = "Connection: Timeout in receiving message. Message: ";

// Records what an exchange reported through its callbacks.
struct Outcome {
    // Lists rather than flags, so a callback that runs twice fails the comparison.
    std::vector<std::string> completed;
    std::vector<std::string> failed;
    // Unset means the exchange has not ended. An exchange that failed or was refused ends with an
    // empty string, which is a different thing.
    std::optional<std::string> done;

    // The callbacks keep a pointer to this Outcome, so it must stay where it is, alive, until the
    // exchange can no longer call them.
    AnswerCallback onComplete() {
        return [this](const std::string& text) { completed.push_back(text); };
    }
    AnswerCallback onFail() {
        return [this](const std::string& text) { failed.push_back(text); };
    }
    Connection::ExchangeDone onDone() {
        return [this](const std::string& answer) { done = answer; };
    }
};

// Members are built in the order they are declared and destroyed in reverse: the link comes after
// the clock, passwords, interface, device and tree it works with, and so goes before them. Keep
// that order when adding a member.
class ConnectionTest : public ::testing::Test {
protected:
    // The endpoint looks up `respond` at each request, so a test can replace it at any time, even
    // after connecting. An empty function answers with an empty string.
    ConnectionTest()
        : device(clock, std::make_shared<FunctionDeviceEndpoint>(
                            [this](const std::string& request) { return respond ? respond(request) : std::string(); })),
          tree(std::make_unique<NodesSystem>(kBrowse, kPhysicalID, clock)),
          link(makeLink(context())) {}

    // The console rows are shared by the whole process, so they are cleared before and after each
    // test; otherwise a row from one test could satisfy or break another.
    void SetUp() override { debugRows().clear(); }
    void TearDown() override { debugRows().clear(); }

    // Gives the default settings. A test that needs another cadence or answer cap changes its own
    // copy and builds a new link from it.
    ConnectionContext context() { return ConnectionContext{clock, passwords}; }

    // The tree is fetched through a function rather than passed as a pointer, so a test that
    // resets `tree` makes the link see none.
    std::unique_ptr<InMemoryLink> makeLink(ConnectionContext ctx) {
        return std::make_unique<InMemoryLink>(
            ctx, device, kLinkId, [this] { return tree.get(); }, [] { return std::string(kPhysicalID); },
            &communicationInterface, [this] { ++changes; },
            [this] {
                ++disconnects;
                // Runs after the count because it may destroy the very link that is making this
                // call.
                if (onDisconnectAction) onDisconnectAction();
            },
            [this] { ++connects; });
    }

    // The ASSERT leaves only this helper when it fails; the calling test goes on.
    void connect() {
        link->connect({});
        // Runs what connecting scheduled for now, without moving the time, so tests still start at
        // 0 on the clock.
        clock.runDue();
        ASSERT_EQ(link->connectionState, ConnectionCondition::connected);
        // Connecting may report changes of its own; tests count only those that come after.
        changes = 0;
    }
    void connectAndBrowse() {
        connect();
        // Set by hand, as no browse is run here. Until it is true the task empties the queue
        // without sending.
        link->browsed = true;
    }
    // The device set's 20 ms tick.
    std::unique_ptr<Timer> runTask() {
        // The caller keeps the returned timer for as long as it wants ticks. The link is looked up
        // at each tick, as a test may replace or destroy it meanwhile.
        return clock.startPeriodic(20, [this] {
            if (link) link->connectionTask();
        });
    }
    // One direct exchange, waited for in virtual time.
    Outcome exchange(const std::string& text, Millis limit = 60'000) {
        // The callbacks point at this local, so the exchange has to end before it is returned. The
        // default limit of 60 s is far beyond the 5 s answer time-out, which ends a silent
        // exchange first.
        Outcome outcome;
        link->writeAndWaitForResponse(text, outcome.onComplete(), outcome.onFail(), outcome.onDone());
        // No time passes when the exchange ends within the call. Otherwise the clock moves in 20
        // ms steps, so the caller resumes up to one step after the end.
        for (Millis waited = 0; !outcome.done && waited < limit; waited += 20) clock.advance(20);
        return outcome;
    }

    // Compares whole lines of the captured output, while consoleHas() and consoleMentions() look
    // at the debug console's rows.
    bool printedLine(const std::string& line) const {
        return std::find(printed.begin(), printed.end(), line) != printed.end();
    }
    static bool consoleHas(const std::string& row) {
        const auto& all = debugRows().rows();
        return std::find(all.begin(), all.end(), row) != all.end();
    }
    // Finds a part anywhere in a row, which suits proving that a secret is absent: a whole-row
    // comparison would miss it inside a longer row.
    static bool consoleMentions(const std::string& part) {
        const auto& all = debugRows().rows();
        return std::any_of(all.begin(), all.end(), [&](const auto& row) { return row.find(part) != row.npos; });
    }
    // The bytes of the n-th request as they went on the wire, its 0 included.
    std::string wireBytesOfRequest(std::size_t n) const {
        // Joins the chunks first, since one request may be spread over several. With "a", 0, "b",
        // 0 and n = 1, the start moves to 2, the next 0 is at 3, and the two bytes "b", 0 are
        // returned. The n-th request must have arrived complete.
        std::string all;
        for (const auto& chunk : device.receivedChunks()) all += chunk;
        std::size_t start = 0;
        for (std::size_t i = 0; i < n; ++i) start = all.find('\0', start) + 1;
        return all.substr(start, all.find('\0', start) - start + 1);
    }
    // The path must lead to a NodeItem, as it does in kBrowse; the cast is not checked.
    std::string aliasValue() const { return dynamic_cast<NodeItem*>(tree->getNodeFromPath("root\\sys\\alias"))->value; }

    VirtualClock clock;
    InMemoryPasswordStore passwords;
    InMemoryCommunicationInterface communicationInterface;
    // Every request gets the alias row unless a test sets something else.
    std::function<std::string(const std::string&)> respond = [](const std::string&) { return kAliasRow; };
    InMemoryDeviceEnd device;
    std::unique_ptr<NodesSystem> tree;
    std::unique_ptr<InMemoryLink> link;
    // The three counters are raised by the callbacks given in makeLink(); connect() sets only this
    // one back to 0.
    int changes = 0;
    int disconnects = 0;
    int connects = 0;
    std::function<void()> onDisconnectAction;
    testing::CapturedLog log;
    // Refers to the log's own list, so it shows new lines as they are printed.
    std::vector<std::string>& printed = log.lines();
};

// Front of the queue first, which is the order of sending.
std::vector<std::string> queuedTexts(const Connection& connection) {
    std::vector<std::string> texts;
    for (const auto& message : connection.messageQueue) texts.push_back(message.text);
    return texts;
}

// --- Queue -----------------------------------------------------------------

TEST_F(ConnectionTest, ReplacingWriteTakesThePlaceOfTheFirstAndOnlyItsCallbacksRun) {
    connectAndBrowse();
    Outcome first, second;
    // The last argument is what a later message is matched by: the second write carries the same
    // text, finds this one still waiting and takes its slot, ahead of the read queued in between.
    link->transmitMessage(R"(write root\sys\alias:{"value":"A"})", true, first.onComplete(), first.onFail(),
                          R"(write root\sys\alias)");
    link->transmitMessage(R"(read root\sys\_name)");
    link->transmitMessage(R"(write root\sys\alias:{"value":"B"})", true, second.onComplete(), second.onFail(),
                          R"(write root\sys\alias)");
    EXPECT_EQ(queuedTexts(*link),
              (std::vector<std::string>{R"(write root\sys\alias:{"value":"B"})", R"(read root\sys\_name)"}));

    auto task = runTask();
    clock.advance(200);
    // Both queued requests go before the poll's "read root", which has to wait for an empty queue.
    ASSERT_GE(device.requests().size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(device.requests().begin(), device.requests().begin() + 3),
        (std::vector<std::string>{R"(write root\sys\alias:{"value":"B"})", R"(read root\sys\_name)", "read root"}));
    // A replaced message ends in silence: neither of its callbacks runs, so a caller can't count
    // on hearing back from each message it queues.
    EXPECT_TRUE(first.completed.empty());
    EXPECT_TRUE(first.failed.empty());
    EXPECT_EQ(second.completed, std::vector<std::string>{kAliasRow});
}

TEST_F(ConnectionTest, QueueHolds128AndDropsThe129thWithoutCallback) {
    connectAndBrowse();
    // Sized once and never grown, because the callbacks hold the addresses of the elements.
    std::vector<Outcome> outcomes(129);
    for (int i = 0; i < 129; ++i)
        link->transmitMessage("write root\\n" + std::to_string(i) + ":{}", true, outcomes[i].onComplete(),
                              outcomes[i].onFail());
    // The message numbered 128 is the 129th and finds no room. It is dropped without onFail, as
    // the checks at the end show.
    EXPECT_EQ(link->messageQueue.size(), 128u);
    // A full queue still takes a replacement: it needs no room.
    Outcome replacement;
    // The queued n5 message was given no key of its own, so the match is made on its text. The
    // colon keeps n50 to n59 from matching as well.
    link->transmitMessage(R"(write root\n5:{"value":1})", true, replacement.onComplete(), replacement.onFail(),
                          "write root\\n5:");
    EXPECT_EQ(link->messageQueue[5].text, R"(write root\n5:{"value":1})");

    auto task = runTask();
    clock.advance(20'000);
    // Number 5 is the exception because the replacement took over its slot along with its
    // callbacks.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(outcomes[i].completed.size(), i == 5 ? 0u : 1u) << i;
    EXPECT_EQ(replacement.completed.size(), 1u);
    EXPECT_TRUE(outcomes[128].completed.empty());
    EXPECT_TRUE(outcomes[128].failed.empty());
    EXPECT_EQ(std::count(device.requests().begin(), device.requests().end(), "write root\\n128:{}"), 0);
}

// Each case takes away one of the three things the task needs before it sends: a connection, a
// browse, a tree.
struct IdleCase {
    const char* name;
    bool connected;
    bool browsed;
    bool withTree;
};
// GoogleTest finds this overload by the argument's namespace and prints the case's name in its
// messages; without it the struct would show as raw bytes. The other case types have one for the
// same reason.
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class TaskWhileNotReady : public ConnectionTest, public ::testing::WithParamInterface<IdleCase> {};

// The queue is thrown away rather than kept for later, so a request made too early is not sent
// once the link becomes ready.
TEST_P(TaskWhileNotReady, EmptiesTheQueueWithoutSendingOrCallingBack) {
    if (GetParam().connected) connect();
    link->browsed = GetParam().browsed;
    if (!GetParam().withTree) tree.reset();
    Outcome outcome;
    link->transmitMessage(R"(read root\sys\_name)", true, outcome.onComplete(), outcome.onFail());

    link->connectionTask();
    // Shows that nothing was merely postponed: one call to the task empties the queue and no timer
    // sends the message afterwards.
    clock.advance(1000);
    EXPECT_TRUE(link->messageQueue.empty());
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(outcome.completed.empty());
    EXPECT_TRUE(outcome.failed.empty());
}

// The name becomes the suffix of the test's name, so it must be unique in the suite and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TaskWhileNotReady,
                         ::testing::Values(IdleCase{"notConnected", false, true, true},
                                           IdleCase{"notBrowsed", true, false, true},
                                           IdleCase{"noTree", true, true, false}),
                         [](const auto& info) { return info.param.name; });

// --- Poll and priority -----------------------------------------------------

TEST_F(ConnectionTest, PollIsSentAgainRightAfterEachAnswer) {
    connectAndBrowse();
    auto task = runTask();
    clock.advance(1000);
    // A loose lower bound, since this test is about the poll repeating by itself. The exact pace,
    // 25 in a second, has a test of its own.
    EXPECT_GE(device.requests().size(), 20u);
    EXPECT_TRUE(std::all_of(device.requests().begin(), device.requests().end(),
                            [](const auto& r) { return r == "read root"; }));
    // The answer to a poll goes into the tree although no caller asked for it.
    EXPECT_EQ(aliasValue(), "Stage");
}

TEST_F(ConnectionTest, PriorityPausesOnlyThePollForThreeWholeSeconds) {
    connectAndBrowse();
    // Priority is a time stamp rather than a flag: nobody has to release it, it runs out by itself
    // three seconds later.
    link->priorityRequestedAt = clock.now();
    auto task = runTask();

    clock.advance(1000);
    EXPECT_TRUE(device.requests().empty());
    // Queued requests still go: priority is taken for them.
    link->transmitMessage(R"(write root\sys\alias:{"value":"X"})");
    clock.advance(1999);  // 2.999 s after the request
    EXPECT_EQ(device.requests(), std::vector<std::string>{R"(write root\sys\alias:{"value":"X"})"});

    // Brings the clock to 3000, which is both a 20 ms tick and exactly three seconds after the
    // request: the poll is allowed again at the limit itself, not one tick later.
    clock.advance(1);
    EXPECT_EQ(device.requests().back(), "read root");
}

struct CadenceCase {
    const char* name;
    ExchangeCadence cadence;
    Millis secondSentAt;  // the first is sent at the task's tick at 20 and answered 300 ms later
};
void PrintTo(const CadenceCase& c, std::ostream* os) { *os << c.name; }

class Cadence : public ConnectionTest, public ::testing::WithParamInterface<CadenceCase> {};

// The first request goes at 20 and is answered at 320. The event-driven link sends the second in
// that same moment; the ticking one waits for its next tick, at 340. In both, the second must not
// leave while the first is unanswered.
TEST_P(Cadence, OnlyOneExchangeIsInFlightAndTheNextFollowsItsAnswer) {
    auto ctx = context();
    // The cadence comes in with the context, so the fixture's link is replaced by one built from
    // the changed copy before connecting.
    ctx.cadence = GetParam().cadence;
    link = makeLink(ctx);
    connectAndBrowse();
    device.behaviour.answerDelay = 300;
    std::vector<Millis> sentAt;
    // Called when a request reaches the device, before the answer delay, so the time noted is that
    // of sending and not of answering.
    respond = [&](const std::string&) {
        sentAt.push_back(clock.now());
        return kAliasRow;
    };
    // Both writes go to the same path but carry no replacement key, so the second queues behind
    // the first instead of taking its place.
    link->transmitMessage(R"(write root\sys\alias:{"value":"A"})");
    link->transmitMessage(R"(write root\sys\alias:{"value":"B"})");
    auto task = runTask();

    clock.advance(300);
    // At 300 the answer is still 20 ms away, so the second write has to be waiting in the queue.
    EXPECT_EQ(device.requests().size(), 1u);
    EXPECT_TRUE(link->busy);
    clock.advance(200);
    ASSERT_GE(device.requests().size(), 2u);
    EXPECT_EQ(device.requests()[1], R"(write root\sys\alias:{"value":"B"})");
    EXPECT_EQ(sentAt[1], GetParam().secondSentAt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cadence,
    ::testing::Values(CadenceCase{"eventDriven", ExchangeCadence::eventDriven, 320},
                      // answered at 320, seen by the answer check at 340 and sent by the task's tick then
                      CadenceCase{"ticks", ExchangeCadence::ticks, 340}),
    [](const auto& info) { return info.param.name; });

// On a link that answers at once, a chain of exchanges (each queued by the
// completion of the one before, as transfers do) runs without waiting for a
// tick, and without the call stack growing per exchange.
TEST_F(ConnectionTest, AChainOfExchangesRunsAtTheLinksSpeed) {
    connectAndBrowse();
    link->priorityRequestedAt = clock.now();  // a transfer holds priority: no poll in between
    constexpr int kExchanges = 20'000;
    int completed = 0;
    // The function refers to itself and to the counter by reference, so both must live until the
    // chain has ended. A new message is queued only when one completes, so the queue stays far
    // below its limit of 128.
    std::function<void()> next = [&] {
        link->transmitMessage(R"(read root\sys\_name)", true, [&](const std::string&) {
            if (++completed < kExchanges) next();
        });
    };
    next();
    auto task = runTask();
    clock.advance(20);  // the first goes at the task's first tick, every other one at once
    EXPECT_EQ(completed, kExchanges);
}

TEST_F(ConnectionTest, ThePollKeepsItsPaceOnAFastLink) {
    connectAndBrowse();
    auto task = runTask();
    // One second holds 50 ticks of 20 ms, and a poll at every second one makes exactly 25.
    clock.advance(1000);
    // An instant link answers every poll at once; the next one still waits
    // for every other task, as with the former cadence.
    EXPECT_EQ(device.requests().size(), 25u);
}

// --- Framing ---------------------------------------------------------------

struct ChunkCase {
    const char* name;
    int packetSize;
    // The expected sizes add up to 20 in each case, as the closing 0 is split along with the text
    // and may end up in a chunk alone.
    std::vector<std::size_t> chunkSizes;
};
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class Chunking : public ConnectionTest, public ::testing::WithParamInterface<ChunkCase> {};

// For a packet size of 7 the 20 bytes go as 7, 7 and 6. Sizes of 0 and -4 are taken as 1, giving
// twenty chunks of one byte; otherwise the message could never advance.
TEST_P(Chunking, SplitsTheMessageAndItsZeroIntoPacketSizedChunks) {
    link->setAtomicPacketSize(GetParam().packetSize);
    connect();
    const auto outcome = exchange(R"(read root\sys\_name)");  // 19 characters and the 0

    std::vector<std::size_t> sizes;
    std::string all;
    for (const auto& chunk : device.receivedChunks()) {
        sizes.push_back(chunk.size());
        all += chunk;
    }
    EXPECT_EQ(sizes, GetParam().chunkSizes);
    EXPECT_EQ(all, std::string("read root\\sys\\_name") + '\0');
    EXPECT_EQ(outcome.done, kAliasRow);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Chunking,
                         ::testing::Values(ChunkCase{"whole", 1024, {20}}, ChunkCase{"exact", 20, {20}},
                                           ChunkCase{"zeroAlone", 19, {19, 1}}, ChunkCase{"seven", 7, {7, 7, 6}},
                                           ChunkCase{"one", 1, std::vector<std::size_t>(20, 1)},
                                           ChunkCase{"zeroSize", 0, std::vector<std::size_t>(20, 1)},
                                           ChunkCase{"negative", -4, std::vector<std::size_t>(20, 1)}),
                         [](const auto& info) { return info.param.name; });

// With packets of 8 the 20 bytes make chunks of 8, 8 and 4. One has arrived after 100 ms and two
// after 200; the third and the answer are there by 400. Sending them all together would show three
// at the first check.
TEST_F(ConnectionTest, EachChunkWaitsForTheWriteBefore) {
    link->setAtomicPacketSize(8);
    link->writeDelay = 100;
    connect();
    Outcome outcome;
    link->writeAndWaitForResponse(R"(read root\sys\_name)", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    clock.advance(100);
    EXPECT_EQ(device.receivedChunks().size(), 1u);
    clock.advance(100);
    EXPECT_EQ(device.receivedChunks().size(), 2u);
    clock.advance(200);
    EXPECT_EQ(device.receivedChunks().size(), 3u);
    EXPECT_EQ(outcome.done, kAliasRow);
}

TEST_F(ConnectionTest, ZeroCharactersAreRemovedFromTheTextWithALineEach) {
    connect();
    // The length is given because a plain literal would end at its first 0: 4 characters, a 0, 5
    // characters and a 0 make 11. On the wire a 0 ends a request, so one left inside would cut it
    // in two.
    exchange(std::string("read\0 root\0", 11));
    EXPECT_EQ(device.requests(), std::vector<std::string>{"read root"});
    EXPECT_EQ(std::count(printed.begin(), printed.end(),
                         "Connection - ERROR in writeAndWaitForResponse - original message contains zeros!."),
              2);
}

struct AsciiCase {
    const char* name;
    // Handed to transmitMessage(). True keeps only plain ASCII, false lets through whatever fits
    // in one byte.
    bool forceAsciiCheck;
    std::string text;   // UTF-8
    std::string bytes;  // on the wire, with the 0
    // True only where the filter took something out. Characters lost for being above 255 are not
    // logged.
    bool removalLogged;
};
void PrintTo(const AsciiCase& c, std::ostream* os) { *os << c.name; }

class AsciiFilter : public ConnectionTest, public ::testing::WithParamInterface<AsciiCase> {};

// With the filter, the two UTF-8 bytes C3 A9 disappear and so does the control character 7F.
// Without it, C3 A9 becomes the single byte E9 and C3 BF becomes FF, while E2 82 AC stands for a
// character above 255, which has no single byte and is left out.
TEST_P(AsciiFilter, DecidesWhatGoesOnTheWire) {
    connectAndBrowse();
    link->transmitMessage(GetParam().text, GetParam().forceAsciiCheck);
    auto task = runTask();
    clock.advance(100);

    // Request 0 is the queued write; the polls that follow it within the 100 ms are of no interest
    // here.
    EXPECT_EQ(wireBytesOfRequest(0), GetParam().bytes);
    const std::string removal = "Connection (mem-1): removed NON-ASCII characters from message.";
    EXPECT_EQ(consoleHas(removal), GetParam().removalLogged);
    EXPECT_EQ(printedLine(removal), GetParam().removalLogged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiFilter,
    ::testing::Values(AsciiCase{"plainAscii", true, R"(write root\sys\alias:{"value":"Cafe"})",
                                std::string(R"(write root\sys\alias:{"value":"Cafe"})") + '\0', false},
                      AsciiCase{"filterRemovesAccent", true, "write root\\sys\\alias:{\"value\":\"Caf\xC3\xA9\"}",
                                std::string(R"(write root\sys\alias:{"value":"Caf"})") + '\0', true},
                      AsciiCase{"filterRemovesControl", true, "write root\\sys\\alias:{\"value\":\"A\x7F\"}",
                                std::string(R"(write root\sys\alias:{"value":"A"})") + '\0', true},
                      AsciiCase{"noFilterSendsOneByte", false,
                                "write root\\sys\\alias:{\"value\":\"Caf\xC3\xA9\xC3\xBF\"}",
                                std::string("write root\\sys\\alias:{\"value\":\"Caf\xE9\xFF\"}") + '\0', false},
                      AsciiCase{"noFilterDropsAbove255", false, "write root\\sys\\alias:{\"value\":\"1\xE2\x82\xAC\"}",
                                std::string(R"(write root\sys\alias:{"value":"1"})") + '\0', false}),
    [](const auto& info) { return info.param.name; });

// --- Receiving -------------------------------------------------------------

TEST_F(ConnectionTest, AnswerInSeveralChunksIsWholeAndBytesAfterItsZeroAreDropped) {
    connect();
    // The 36 bytes arrive as 10, 10, 10 and 6. The last piece holds the final two characters, the
    // 0 and "xyz", so the end of the answer and the surplus have to be told apart within one
    // piece.
    device.behaviour.answerPieceSize = 10;  // 32 characters, the 0 and "xyz": the 0 is in the fourth piece
    device.behaviour.trailingBytes = "xyz";
    const auto outcome = exchange("read root");

    EXPECT_EQ(outcome.done, kAliasRow);
    EXPECT_EQ(outcome.completed, std::vector<std::string>{kAliasRow});
    // Counts pieces received, not bytes.
    EXPECT_EQ(link->nRx, 4);
    // The line quotes the answer that was already complete, not the surplus bytes.
    const std::string late =
        "Connection (mem-1) - onNewReceivedData: received something when messageIsComplete - 1. " + kAliasRow;
    EXPECT_EQ(printed, std::vector<std::string>{late});

    // Between exchanges nobody waits: bytes without a 0 go silently, with a 0 they are logged.
    device.sendRaw("abc");
    EXPECT_EQ(printed.size(), 1u);
    device.sendRaw(std::string("de\0", 3));
    EXPECT_EQ(printed, (std::vector<std::string>{late, late}));
    // The last answer stays in the buffer between exchanges, which is why the second line quotes
    // it again.
    EXPECT_EQ(link->pendingMessage, kAliasRow);
}

TEST_F(ConnectionTest, TricklingAnswerKeepsTheExchangeAlive) {
    connect();
    device.behaviour.answerPieceSize = 1;
    // Each gap is shorter than the 5 s time-out, but the whole answer takes 32 gaps, or 128 s. It
    // succeeds only because every piece received starts the wait anew.
    device.behaviour.pieceInterval = 4000;
    std::optional<Millis> doneAt;
    Outcome outcome;
    link->writeAndWaitForResponse("read root", outcome.onComplete(), outcome.onFail(), [&](const std::string& answer) {
        outcome.done = answer;
        doneAt = clock.now();
    });
    clock.advance(200'000);

    EXPECT_EQ(outcome.done, kAliasRow);
    EXPECT_TRUE(outcome.failed.empty());
    // The 0 comes after the last character, one interval per byte.
    ASSERT_TRUE(doneAt);
    EXPECT_GE(*doneAt, static_cast<Millis>(kAliasRow.size()) * 4000);
    EXPECT_EQ(link->connectionState, ConnectionCondition::connected);
    EXPECT_TRUE(printed.empty());
}

struct FailureCase {
    const char* name;
    // Applied after connecting, so only the exchange meets the fault.
    std::function<void(DeviceEndBehaviour&)> misbehave;
    Millis stillWaitingAt;  // -1: fails at once
    // A time on the test's clock, not a duration. The clock is still at 0 when the exchange
    // starts, so both come to the same here.
    Millis failedBy;
    std::vector<std::string> lines;
    // A chunk that can't be written calls onFail twice, once for the write and once for the
    // exchange it ends; the other failures call it once.
    std::size_t failCalls;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ExchangeFailure : public ConnectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExchangeFailure, CallsOnFailClosesAndReturnsNothing) {
    connect();
    GetParam().misbehave(device.behaviour);
    Outcome outcome;
    link->writeAndWaitForResponse(R"(read root\sys\_name)", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    // The check at 4999 pins the time-out from below and the one at 5000 from above, so a change
    // of a single millisecond shows.
    if (GetParam().stillWaitingAt >= 0) {
        clock.advance(GetParam().stillWaitingAt);
        EXPECT_FALSE(outcome.done);
        EXPECT_TRUE(outcome.failed.empty());
    }
    // Only the remaining time is added: 1 ms after the check at 4999, or 0 when the write failed
    // at once.
    clock.advance(GetParam().failedBy - clock.now());

    EXPECT_EQ(outcome.done, "");
    EXPECT_EQ(outcome.failed, std::vector<std::string>(GetParam().failCalls, ""));
    EXPECT_TRUE(outcome.completed.empty());
    EXPECT_EQ(printed, GetParam().lines);
    EXPECT_EQ(link->connectionState, ConnectionCondition::idle);
    EXPECT_EQ(disconnects, 1);
    // The exchange counts as over even though no answer came, so bytes that arrive later find
    // nobody waiting.
    EXPECT_TRUE(link->messageIsComplete);
    EXPECT_EQ(link->pendingMessage, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeFailure,
                         ::testing::Values(FailureCase{"silentDevice",
                                                       [](DeviceEndBehaviour& b) { b.answers = false; },
                                                       4999,
                                                       5000,
                                                       {kTimeoutPrefix + R"( - Sent: read root\sys\_name - Nrx: 0)"},
                                                       1},
                                           // Five bytes arrive at once, then nothing for five seconds.
                                           FailureCase{
                                               "answerStops",
                                               [](DeviceEndBehaviour& b) {
                                                   // The first five bytes, root\, arrive at once and
                                                   // the rest is put far beyond the time-out. The log
                                                   // line then quotes those five and counts one piece.
                                                   b.answerPieceSize = 5;
                                                   b.pieceInterval = 1'000'000;
                                               },
                                               4999,
                                               5000,
                                               {kTimeoutPrefix + R"(root\ - Sent: read root\sys\_name - Nrx: 1)"},
                                               1},
                                           FailureCase{"writeFails",
                                                       [](DeviceEndBehaviour& b) { b.acceptsWrites = false; },
                                                       -1,
                                                       0,
                                                       {"Connection - writeAndWaitForResponse - atomicWrite ERROR.",
                                                        kTimeoutPrefix + R"( - Sent: read root\sys\_name - Nrx: 0)"},
                                                       2}),
                         [](const auto& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    bool supported;
    bool connected;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ExchangeRefused : public ConnectionTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal is not a failure: onDone gets an empty string but onFail stays silent, and the answer
// has to be there before the clock moves.
TEST_P(ExchangeRefused, ReturnsNothingAtOnceAndCallsNothing) {
    communicationInterface.supported = GetParam().supported;
    if (GetParam().connected) connect();
    Outcome outcome;
    link->writeAndWaitForResponse("read root", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    EXPECT_EQ(outcome.done, "");
    // Twice the answer time-out, so a timer started in spite of the refusal would have fired.
    clock.advance(10'000);
    EXPECT_TRUE(outcome.completed.empty());
    EXPECT_TRUE(outcome.failed.empty());
    EXPECT_TRUE(device.receivedChunks().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeRefused,
                         ::testing::Values(RefusedCase{"unsupportedInterface", false, true},
                                           RefusedCase{"notConnected", true, false}),
                         [](const auto& info) { return info.param.name; });

// --- Lifetime --------------------------------------------------------------

TEST_F(ConnectionTest, DestroyedWhileWaitingCallsNothingLater) {
    connect();
    // The answer is due at 1000 and the time-out would come after it; the link is destroyed at
    // 100, before either. Not even onDone may run then, since the callbacks' owner may be gone
    // too.
    device.behaviour.answerDelay = 1000;
    Outcome outcome;
    link->writeAndWaitForResponse("read root", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    clock.advance(100);
    link.reset();
    clock.advance(10'000);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.completed.empty());
    EXPECT_TRUE(outcome.failed.empty());
    // Destroying the link also detaches it from the device, so the delayed answer has nowhere to
    // go.
    EXPECT_FALSE(device.isAttached());
}

TEST_F(ConnectionTest, DeviceThatDropsTheConnectionOnDisconnectEndsTheFailureCleanly) {
    connect();
    device.behaviour.answers = false;
    // What the device set does: a closed link is removed, and so destroyed.
    onDisconnectAction = [this] { link.reset(); };
    // A failure calls onFail, then reports the disconnect, then calls onDone. The link dies at the
    // second step here, so the failure is heard and onDone never comes. The code must not touch
    // the link after reporting.
    Outcome outcome;
    link->writeAndWaitForResponse("read root", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    clock.advance(6000);
    EXPECT_FALSE(link);
    EXPECT_EQ(outcome.failed, std::vector<std::string>{""});
    EXPECT_FALSE(outcome.done);
}

TEST_F(ConnectionTest, ResetDuringAnExchangeFailsItWithoutClosing) {
    connect();
    device.behaviour.answers = false;
    Outcome outcome;
    link->writeAndWaitForResponse("read root", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    clock.advance(100);
    // Ends the wait much as a time-out would, but leaves the link open: no disconnect is counted
    // and the log line has its own wording.
    link->resetConnection();
    clock.advance(20);

    EXPECT_EQ(outcome.done, "");
    EXPECT_EQ(outcome.failed, std::vector<std::string>{""});
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(printed,
              std::vector<std::string>{
                  "Connection (mem-1): ERROR - exchange dropped, a newer one took over the link. Sent: read root"});
}

// Answers carry nothing that ties them to a request, so only one exchange can wait at a time. The
// newer one takes over, the older fails at once with an empty result, and the link stays
// connected.
TEST_F(ConnectionTest, NewerExchangeTakesTheAnswerAndTheOlderOneFails) {
    connect();
    device.behaviour.answers = false;
    Outcome older;
    link->writeAndWaitForResponse("read root", older.onComplete(), older.onFail(), older.onDone());
    clock.advance(100);
    device.behaviour.answers = true;
    const auto newer = exchange(R"(read root\sys\_name)");

    EXPECT_EQ(newer.done, kAliasRow);
    EXPECT_EQ(older.done, "");
    EXPECT_EQ(older.failed, std::vector<std::string>{""});
    EXPECT_TRUE(older.completed.empty());
    EXPECT_EQ(link->connectionState, ConnectionCondition::connected);
}

// --- Secure session --------------------------------------------------------

struct TokenRowCase {
    const char* name;
    std::string answer;
    // Whether the link counts as secure after the answer, which is also when onChange is expected.
    bool isSecure;
    std::string challenge;
    // What the caller gets: the answer without its token row, even when that row was malformed.
    std::string handedOn;
    bool syntaxError;
};
void PrintTo(const TokenRowCase& c, std::ostream* os) { *os << c.name; }

class TokenRow : public ConnectionTest, public ::testing::WithParamInterface<TokenRowCase> {};

// A good row has three words with single spaces between them and a 16-character challenge. Y or y
// makes the link secure; N and YES are valid but do not. A malformed row clears the challenge and
// leaves the link not secure. An answer with no token row at all makes it secure with no
// challenge.
TEST_P(TokenRow, SetsTheSessionAndIsCutFromTheAnswer) {
    connect();
    // Begins with a challenge already stored, so the cases that expect an empty one show that it
    // was cleared, not just never set.
    link->tokenChallenge = "PreviousChalleng";
    respond = [answer = GetParam().answer](const std::string&) { return answer; };
    const auto outcome = exchange("read root");

    EXPECT_EQ(link->isSecure, GetParam().isSecure);
    EXPECT_EQ(link->tokenChallenge, GetParam().challenge);
    EXPECT_EQ(outcome.done, GetParam().handedOn);
    EXPECT_EQ(outcome.completed, std::vector<std::string>{GetParam().handedOn});
    // Not secure before: onChange only when the answer makes it secure.
    EXPECT_EQ(changes, GetParam().isSecure ? 1 : 0);
    // Without a row break, as in the case of the row alone, the search finds nothing and the whole
    // answer is taken.
    const auto firstRow = GetParam().answer.substr(0, GetParam().answer.find("\r\n"));
    EXPECT_EQ(printedLine("Connection: syntax error in token row: " + firstRow), GetParam().syntaxError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenRow,
    ::testing::Values(
        TokenRowCase{"authenticated", "token " + kChallenge + " Y\r\n" + kAliasRow, true, kChallenge, kAliasRow, false},
        TokenRowCase{"lowerCaseFlag", "token " + kChallenge + " y\r\n" + kAliasRow, true, kChallenge, kAliasRow, false},
        TokenRowCase{"otherFlag", "token " + kChallenge + " N\r\n" + kAliasRow, false, kChallenge, kAliasRow, false},
        TokenRowCase{"longerFlag", "token " + kChallenge + " YES\r\n" + kAliasRow, false, kChallenge, kAliasRow, false},
        TokenRowCase{"challengeOf15", "token Q7h2K9xPzR4mN1v Y\r\n" + kAliasRow, false, "", kAliasRow, true},
        TokenRowCase{"fourWords", "token " + kChallenge + " Y x\r\n" + kAliasRow, false, "", kAliasRow, true},
        TokenRowCase{"doubleSpace", "token  " + kChallenge + " Y\r\n" + kAliasRow, false, "", kAliasRow, true},
        TokenRowCase{"rowAlone", "token " + kChallenge + " Y", true, kChallenge, "", false},
        TokenRowCase{"noTokenRow", kAliasRow, true, "", kAliasRow, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConnectionTest, EachRequestCarriesTheTokenOfTheLatestChallenge) {
    // Stored under the ID that the link's own function returns; under another ID no token would be
    // sent.
    passwords.setPassword(kPhysicalID, "secret");
    std::vector<std::string> answers = {"token " + kChallenge + " N\r\n" + kAliasRow,
                                        "token BBBBBBBBBBBBBBBB Y\r\n" + kAliasRow, kAliasRow, kAliasRow};
    std::size_t next = 0;
    // There are four answers for four requests. The task is not started, so no poll can take one
    // of them or run past the end of the list.
    respond = [&](const std::string&) { return answers[next++]; };
    connect();
    for (std::size_t i = 0; i < answers.size(); ++i) exchange("read root");

    // The first request has no challenge yet and goes bare. The second answers the first
    // challenge, with the token written out so the hash itself is checked, and the third answers
    // the new one.
    EXPECT_EQ(device.requests(), (std::vector<std::string>{
                                     "read root", "token C03CA647DC475E82\r\nread root",
                                     "token " + tokenFor("secret", "BBBBBBBBBBBBBBBB") + "\r\nread root",
                                     "read root",  // an answer without a token row clears the challenge
                                 }));
}

// A challenge alone is not enough: without a stored password the second request goes out as bare
// as the first.
TEST_F(ConnectionTest, NoPasswordNoToken) {
    respond = [](const std::string&) { return "token " + kChallenge + " N\r\n" + kAliasRow; };
    connect();
    exchange("read root");
    exchange("read root");
    EXPECT_EQ(device.requests(), (std::vector<std::string>{"read root", "read root"}));
    EXPECT_FALSE(link->isSecure);
}

TEST_F(ConnectionTest, TokenRowNeverReachesTheTree) {
    respond = [](const std::string&) { return "token " + kChallenge + " Y\r\n" + kAliasRow; };
    connectAndBrowse();
    Outcome outcome;
    link->transmitMessage("read root", true, outcome.onComplete(), outcome.onFail());
    auto task = runTask();
    clock.advance(60);

    EXPECT_EQ(outcome.completed, std::vector<std::string>{kAliasRow});
    EXPECT_TRUE(consoleHas("Connection (mem-1): RECEIVED:\r\n" + kAliasRow));
    // The row is cut before the answer is logged, so the challenge does not show in the console
    // either.
    EXPECT_FALSE(consoleMentions(kChallenge));
    EXPECT_EQ(aliasValue(), "Stage");
    EXPECT_TRUE(link->isSecure);
}

// --- Answer size cap -------------------------------------------------------

struct CapCase {
    const char* name;
    std::size_t answerSize;
    bool fails;
};
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class AnswerCap : public ConnectionTest, public ::testing::WithParamInterface<CapCase> {};

// With a cap of 64 and pieces of 10, six pieces make 60 and still fit; the seventh makes 70 and
// ends the exchange, hence "Nrx: 7". An answer of exactly 64 passes, as its closing 0 is not
// counted.
TEST_P(AnswerCap, AnswerPastTheCapFailsLikeATimeOut) {
    auto ctx = context();
    ctx.maxAnswerSize = 64;
    link = makeLink(ctx);
    connect();
    const std::string answer(GetParam().answerSize, 'a');
    respond = [&](const std::string&) { return answer; };
    device.behaviour.answerPieceSize = 10;
    device.behaviour.pieceInterval = 100;
    const auto outcome = exchange("read root");

    if (!GetParam().fails) {
        EXPECT_EQ(outcome.done, answer);
        EXPECT_TRUE(printed.empty());
        return;
    }
    EXPECT_EQ(outcome.done, "");
    EXPECT_EQ(outcome.failed, std::vector<std::string>{""});
    // Two lines come out: the reason first, then the usual time-out line, which here quotes none
    // of the partial answer.
    EXPECT_EQ(printed,
              (std::vector<std::string>{"Connection (mem-1): ERROR - answer longer than 64 bytes, giving it up.",
                                        kTimeoutPrefix + " - Sent: read root - Nrx: 7"}));
    EXPECT_EQ(link->connectionState, ConnectionCondition::idle);
    // The rest of the answer and its 0 find nobody waiting.
    clock.advance(10'000);
    EXPECT_EQ(link->pendingMessage, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnswerCap,
                         ::testing::Values(CapCase{"atTheCap", 64, false}, CapCase{"pastTheCap", 100, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConnectionTest, AnswerPast64MiBFailsByDefault) {
    connect();
    device.behaviour.answers = false;
    Outcome outcome;
    link->writeAndWaitForResponse("read root", outcome.onComplete(), outcome.onFail(), outcome.onDone());
    // 64 times 2^20 is 67108864, the number in the log line, and one more byte goes over it. The
    // bytes are sent directly because the device was told not to answer.
    device.sendRaw(std::string((std::size_t{64} << 20) + 1, 'a'));
    clock.advance(20);
    EXPECT_EQ(outcome.done, "");
    EXPECT_EQ(outcome.failed, std::vector<std::string>{""});
    EXPECT_TRUE(printedLine("Connection (mem-1): ERROR - answer longer than 67108864 bytes, giving it up."));
}

// --- Secrets stay out of the logs ------------------------------------------

TEST_F(ConnectionTest, PasswordWritesAreLoggedAsCommandAndPath) {
    // Two differently named nodes are written, since both pwd and password have to be recognised
    // as secret.
    connectAndBrowse();
    link->transmitMessage(R"(write root\sys\pwd:{"value":"hunter2"})");
    link->transmitMessage(R"(write root\sys\wifi\password:{"value":"hunter2"})");
    auto task = runTask();
    clock.advance(200);

    EXPECT_TRUE(consoleHas(R"(Connection (mem-1): SENDING: write root\sys\pwd)"));
    EXPECT_TRUE(consoleHas(R"(Connection (mem-1): SENDING: write root\sys\wifi\password)"));
    // The value is cut off entirely in the request line rather than replaced by stars, as it is in
    // answers.
    EXPECT_FALSE(consoleMentions("hunter2"));
    // The device still gets the value.
    EXPECT_EQ(device.requests()[0], R"(write root\sys\pwd:{"value":"hunter2"})");
}

TEST_F(ConnectionTest, PasswordValuesInAnswersAreMaskedInEveryLogRow) {
    const std::string answer = rows({kAliasRow, R"(root\sys\wifi\password:{"value":"hunter2"})"});
    // Only the password row changes; the alias row beside it stays readable.
    const std::string masked = rows({kAliasRow, R"(root\sys\wifi\password:***)"});
    respond = [&](const std::string&) { return answer; };
    // The surplus bytes provoke the line about data after a complete answer. That line quotes the
    // answer, so it has to be masked too.
    device.behaviour.trailingBytes = "late";
    connectAndBrowse();
    auto task = runTask();
    clock.advance(40);

    EXPECT_TRUE(consoleHas("Connection (mem-1): RECEIVED:\r\n" + masked));
    // Standard output keeps the answer on the line: its row breaks show escaped.
    EXPECT_TRUE(printedLine("Connection (mem-1) - onNewReceivedData: received something when messageIsComplete - 1. " +
                            kAliasRow + "\\r\\n" + R"(root\sys\wifi\password:***)"));
    EXPECT_FALSE(consoleMentions("hunter2"));
    // The exact lines are checked above; this catches the secret in any other line that was
    // printed.
    for (const auto& line : printed) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    // Only the logs are masked: the tree gets the value.
    EXPECT_EQ(dynamic_cast<NodeItem*>(tree->getNodeFromPath("root\\sys\\wifi\\password"))->value, "hunter2");
}

TEST_F(ConnectionTest, TimeOutLineMasksBothTheRequestAndThePartialAnswer) {
    const std::string partial = R"(root\sys\wifi\password:{"value":"hunter2"})";
    respond = [&](const std::string&) { return partial; };
    // The whole row is in but its 0 is not, so the answer never completes and the time-out line
    // has a full password row to quote.
    device.behaviour.answerPieceSize = partial.size();  // everything but the 0
    device.behaviour.pieceInterval = 1'000'000;
    connect();
    exchange(R"(write root\sys\pwd:{"value":"hunter2"})");

    EXPECT_EQ(printed, std::vector<std::string>{kTimeoutPrefix +
                                                R"(root\sys\wifi\password:*** - Sent: write root\sys\pwd - Nrx: 1)"});
}

// --- A link that closes under an exchange ------------------------------------

// A transport that reports its own close, as a socket whose peer hung up or a
// port that failed does: through reportClosed(), and a chunk still on its way
// fails after it.
class ClosingLink final : public Connection {
public:
    using Connection::Connection;

    // Connects within the call, so these tests need no clock step before the exchange.
    void connect(Notification done) override {
        connectionState = ConnectionCondition::connected;
        if (done) done();
    }
    void closeConnection(Notification done) override {
        // A false result means the close was already reported. Leaving then keeps a second close,
        // such as one made by the failing exchange itself, from reporting again or calling the
        // writes twice.
        if (!reportClosed()) return;
        // Taken out of the member before the callbacks run, so each is called once and a write
        // started from one of them would not disturb the loop.
        auto held = std::move(heldWrites_);
        for (auto& write : held) write(false);
        if (done) done();
    }
    void peerHangsUp() { closeConnection({}); }
    // Lets a test deliver bytes as the transport would, at a moment of its choosing.
    void receive(std::string_view bytes) { onNewReceivedData(bytes); }

    bool holdWrites = false;  // chunks stay on their way until the link closes

protected:
    // The text is ignored, as these tests look at how the exchange ends and not at the wire. A
    // chunk succeeds within the call unless it is being held.
    void atomicWriteAndWaitForResponse(std::string, WriteDone done) override {
        if (holdWrites)
            heldWrites_.push_back(std::move(done));
        else
            done(true);
    }

private:
    // Each entry is owed one call; closeConnection() pays it with false.
    std::vector<WriteDone> heldWrites_;
};

struct ClosedCase {
    const char* name;
    ExchangeCadence cadence;
    bool holdWrites;
    std::string arrived;  // answer bytes in before the close
    Millis closedAt;      // -1: nobody closes; the answer time-out does
    // All callbacks in the order they ran, so the order itself is tested and not only the counts.
    std::vector<std::string> events;
    std::vector<std::string> lines;
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

// Stands apart from ConnectionTest because it needs a ClosingLink and no device: the test itself
// plays the other end.
class LinkClosed : public ::testing::TestWithParam<ClosedCase> {};

// The exchange in flight ends the moment its link reports the close, in the
// order and with the outcome its time-out would give, and only once.
TEST_P(LinkClosed, EndsTheExchangeInFlightAtOnce) {
    const auto& c = GetParam();
    VirtualClock clock;
    InMemoryPasswordStore passwords;
    InMemoryCommunicationInterface owner;
    testing::CapturedLog log;
    std::vector<std::string> events;
    ConnectionContext context{clock, passwords};
    context.cadence = c.cadence;
    // There is no tree and no physical ID here; a direct exchange gets by without them.
    ClosingLink link(
        context, "link-1", [] { return nullptr; }, [] { return std::string(); }, &owner, {},
        [&] { events.push_back("disconnect"); });
    link.holdWrites = c.holdWrites;
    link.connect({});

    link.writeAndWaitForResponse(R"(write root\sys\alias:{"value":"A"})",
                                 [&](const std::string& answer) { events.push_back("complete " + answer); },
                                 [&](const std::string& text) { events.push_back("fail " + text); },
                                 [&](const std::string& answer) { events.push_back("done " + answer); });
    // An empty delivery does not count as a piece, which is why the cases with nothing arrived
    // expect "Nrx: 0".
    link.receive(c.arrived);
    if (c.closedAt >= 0) {
        // 0: in the same turn as the bytes, before anything settled them.
        if (c.closedAt > 0) clock.advance(c.closedAt);
        link.peerHangsUp();
        // Checked before the clock moves again: the exchange must end with the close and not wait
        // for the time-out.
        EXPECT_EQ(events, c.events) << "at the close";
    }
    // Long enough for a leftover answer timer to fire. The events are then compared again, so a
    // second failure would show. In the case that nobody closes, this is where the time-out
    // happens.
    clock.advance(2 * Connection::kAnswerTimeout);

    EXPECT_EQ(events, c.events);
    EXPECT_EQ(log.lines(), c.lines);
    EXPECT_EQ(link.connectionState, ConnectionCondition::idle);
    // This also tells whether a new exchange would start clean: nothing is left waiting for an
    // answer on the closed link.
    EXPECT_TRUE(link.messageIsComplete);
    // A failure leaves the answer buffer as the time-out does: empty.
    if (c.events.front() == "fail ") {
        EXPECT_EQ(link.pendingMessage, "");
    }
}

// Must stay equal to the request the test sends, since the expected log lines quote it.
const std::string kSentAlias = R"(write root\sys\alias:{"value":"A"})";

// A failure gives fail, disconnect, done, whoever closed the link. A whole answer that came in
// before the close gives complete, done and only then disconnect, and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkClosed,
    ::testing::Values(ClosedCase{"awaitingTheAnswer",
                                 ExchangeCadence::eventDriven,
                                 false,
                                 "",
                                 300,
                                 {"fail ", "disconnect", "done "},
                                 {"Connection (link-1): the link closed during the exchange. Message:  - Sent: " +
                                  kSentAlias + " - Nrx: 0"}},
                      ClosedCase{"awaitingTheAnswerOnTicks",
                                 ExchangeCadence::ticks,
                                 false,
                                 "",
                                 300,
                                 {"fail ", "disconnect", "done "},
                                 {"Connection (link-1): the link closed during the exchange. Message:  - Sent: " +
                                  kSentAlias + " - Nrx: 0"}},
                      ClosedCase{"halfAnAnswerIn",
                                 ExchangeCadence::eventDriven,
                                 false,
                                 "root\\",
                                 300,
                                 {"fail ", "disconnect", "done "},
                                 {"Connection (link-1): the link closed during the exchange. Message: root\\ - Sent: " +
                                  kSentAlias + " - Nrx: 1"}},
                      // The chunk that was on its way fails after the close: no second failure.
                      ClosedCase{"requestStillGoingOut",
                                 ExchangeCadence::eventDriven,
                                 true,
                                 "",
                                 300,
                                 {"fail ", "disconnect", "done "},
                                 {"Connection (link-1): the link closed during the exchange. Message:  - Sent: " +
                                  kSentAlias + " - Nrx: 0"}},
                      // A device that answers and hangs up at once: the answer counts.
                      ClosedCase{"wholeAnswerIn",
                                 ExchangeCadence::eventDriven,
                                 false,
                                 kAliasRow + std::string(1, '\0'),
                                 0,
                                 {"complete " + kAliasRow, "done " + kAliasRow, "disconnect"},
                                 {}},
                      // The time-out closes the link itself: the exchange it failed fails once.
                      ClosedCase{"silentDeviceTimesOut",
                                 ExchangeCadence::eventDriven,
                                 false,
                                 "",
                                 -1,
                                 {"fail ", "disconnect", "done "},
                                 {kTimeoutPrefix + " - Sent: " + kSentAlias + " - Nrx: 0"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ferlo
