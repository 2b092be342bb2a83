/*
 * Checks how a byte stream is cut into zero-terminated requests, handed to a device endpoint and
 * answered in timed pieces. The fixture's endpoint logs each request and returns it with "A:" in
 * front, so one text shows both what reached the device and what came back. Outgoing bytes land in
 * `sent` with their virtual time, and nothing goes out until the test moves the clock. The knobs
 * then add latency, splitting, garbage and link drops, and the last tests cover restart, oversized
 * input and handlers that destroy the stream.
 */
#include "devsim/simulator_stream.h"
#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "session/in_memory_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ferlo {
namespace {

using namespace std::string_literals;

class SimulatorStreamTest : public ::testing::Test {
protected:
    // The lambda writes to `requests`, which is declared after `device` and so not yet constructed
    // here. That works because the endpoint is first called once a test feeds the stream.
    SimulatorStreamTest()
        : device([this](const std::string& request) {
              requests.push_back(request);
              return "A:" + request;
          }) {}

    void SetUp() override {
        setDebugPrintSink([](std::string_view) {});
    }
    void TearDown() override { resetDebugPrintSink(); }

    // Replaces the stream but leaves `sent`, `requests` and `drops` as they are, so a test that
    // opens twice must clear what it compares.
    void open(StreamKnobs knobs = {}) {
        stream = std::make_unique<SimulatorStream>(
            clock, device, knobs,
            [this](std::string_view bytes) { sent.emplace_back(clock.now(), std::string(bytes)); },
            [this] { ++drops; });
    }
    // Joins the pieces and drops their times, for tests that care about content and not about
    // splitting.
    std::string wire() const {
        std::string all;
        for (const auto& piece : sent) all += piece.second;
        return all;
    }

    VirtualClock clock;
    FunctionDeviceEndpoint device;
    std::unique_ptr<SimulatorStream> stream;
    std::vector<std::string> requests;
    std::vector<std::pair<Millis, std::string>> sent;
    int drops = 0;
};

TEST_F(SimulatorStreamTest, RequestsAreAssembledFromAnyPiecesAndAnsweredInOrderThroughTheClock) {
    open();
    stream->receive("rea");
    // The s suffix keeps the embedded zeros; a plain literal converted to a string would stop at
    // the first one.
    stream->receive("d x\0read y\0wri"s);
    // The first complete request reaches the device inside receive, but "read y" waits until the
    // answer to "read x" has gone out.
    EXPECT_EQ(requests, (std::vector<std::string>{"read x"}));
    EXPECT_TRUE(sent.empty()) << "a device never answers from inside the write that carried the request";
    clock.runDue();
    stream->receive("te z\0"s);
    clock.runDue();
    EXPECT_EQ(requests, (std::vector<std::string>{"read x", "read y", "write z"}));
    EXPECT_EQ(wire(), "A:read x\0A:read y\0A:write z\0"s);
    EXPECT_TRUE(stream->isIdle());
    EXPECT_EQ(stream->answersSent(), 3u);
}

TEST_F(SimulatorStreamTest, OneByteIsOneCharacterOnTheWire) {
    // Latin-1 0xE9 in, é for the device; é and a character beyond 255 out.
    FunctionDeviceEndpoint latin([](const std::string& request) { return request + "|\xC3\xA9\xE2\x82\xAC"; });
    stream = std::make_unique<SimulatorStream>(clock, latin, StreamKnobs{}, [this](std::string_view bytes) {
        sent.emplace_back(clock.now(), std::string(bytes));
    });
    stream->receive("caf\xE9\0"s);
    clock.runDue();
    // The é echoed by the device shrinks from two UTF-8 bytes to the single byte 0xE9 again, and
    // the euro sign, U+20AC, leaves nothing on the wire.
    EXPECT_EQ(wire(), "caf\xE9|\xE9\0"s);
}

TEST_F(SimulatorStreamTest, LatencyAndSplitShapeWhenTheBytesGo) {
    StreamKnobs knobs;
    knobs.latency = 100;
    knobs.splitSize = 4;
    knobs.splitInterval = 10;
    open(knobs);
    stream->receive("read x\0read y\0"s);
    // One millisecond short of the latency, so not even the first piece may be out.
    clock.advance(99);
    EXPECT_TRUE(sent.empty());
    clock.advance(1000);
    // "A:read x" + 0 is nine bytes: three pieces. The second answer waits
    // for the first one's last piece, then its own latency.
    const std::vector<std::pair<Millis, std::string>> expected = {{100, "A:re"}, {110, "ad x"}, {120, "\0"s},
                                                                  {220, "A:re"}, {230, "ad y"}, {240, "\0"s}};
    EXPECT_EQ(sent, expected);
}

TEST_F(SimulatorStreamTest, NeverEndingAnswersLackOnlyTheirZero) {
    StreamKnobs knobs;
    knobs.neverEnd = true;
    open(knobs);
    stream->receive("read x\0read y\0"s);
    clock.runDue();
    // The second request is still answered, although the first answer never got its end mark.
    EXPECT_EQ(wire(), "A:read xA:read y");
}

TEST_F(SimulatorStreamTest, GarbageComesBeforeOrInsteadOfTheAnswerAndNeverHoldsAZero) {
    for (auto mode : {GarbageMode::before, GarbageMode::instead}) {
        StreamKnobs knobs;
        knobs.garbage = mode;
        knobs.garbageSize = 64;
        knobs.seed = 5;
        sent.clear();
        open(knobs);
        stream->receive("read x\0"s);
        clock.runDue();
        const std::string bytes = wire();
        const std::string answer = mode == GarbageMode::before ? "A:read x\0"s : "\0"s;
        // With garbage before the answer the total is 64 + 9 = 73 bytes; with garbage instead of
        // it only the closing zero follows, giving 65.
        ASSERT_EQ(bytes.size(), 64 + answer.size());
        EXPECT_EQ(bytes.substr(64), answer);
        // A zero among the random bytes would end the answer early for a reader.
        EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 64, '\0'), 0);

        // The same seed sends the same garbage.
        const std::string first = bytes.substr(0, 64);
        sent.clear();
        // A new stream starts its random sequence from the seed again; carrying on with the old
        // one would not show that the bytes repeat.
        open(knobs);
        stream->receive("read x\0"s);
        clock.runDue();
        EXPECT_EQ(wire().substr(0, 64), first);
    }
}

TEST_F(SimulatorStreamTest, LinkDropsAfterNAnswersUntilRestarted) {
    StreamKnobs knobs;
    knobs.dropAfter = 2;
    open(knobs);
    stream->receive("read a\0read b\0read c\0"s);
    clock.advance(10);
    EXPECT_EQ(wire(), "A:read a\0A:read b\0"s);
    EXPECT_EQ(drops, 1);
    EXPECT_TRUE(stream->isDropped());
    // What arrives while the link is down is lost: "read d" reaches the device neither now nor
    // after the restart. "read c" was lost in the same way, which leaves two requests.
    stream->receive("read d\0"s);
    clock.advance(10);
    EXPECT_EQ(requests.size(), 2u);

    stream->restart();
    stream->receive("read e\0"s);
    clock.advance(10);
    EXPECT_EQ(requests.back(), "read e");
    EXPECT_EQ(drops, 1);
}

TEST_F(SimulatorStreamTest, LinkDropsUnansweredAtARequestHoldingTheText) {
    StreamKnobs knobs;
    knobs.dropOn = "pwd";
    open(knobs);
    // The text is looked for before the device sees the request, so the write is not carried out,
    // and "read b" behind it is lost with the link.
    stream->receive("read a\0write root\\sys\\pwd:{}\0read b\0"s);
    clock.advance(10);
    EXPECT_EQ(wire(), "A:read a\0"s);
    EXPECT_EQ(requests, (std::vector<std::string>{"read a"}));
    EXPECT_EQ(drops, 1);
}

// The device carries the request out; only its answer is garbage.
TEST_F(SimulatorStreamTest, GarbageAnswersARequestHoldingTheText) {
    StreamKnobs knobs;
    knobs.garbageOn = "dwrite";
    knobs.garbageSize = 4;
    open(knobs);
    stream->receive("read a\0dwrite x\0read b\0"s);
    clock.advance(10);
    EXPECT_EQ(requests, (std::vector<std::string>{"read a", "dwrite x", "read b"}));
    // This local string hides the fixture's `sent` for the rest of the test.
    const auto sent = wire();
    EXPECT_TRUE(sent.starts_with("A:read a\0"s));
    EXPECT_TRUE(sent.ends_with("A:read b\0"s));
    // "A:read a" and "A:read b" take nine bytes each with their zeros, so cutting 9 in front and
    // 18 in total leaves the middle answer.
    const auto middle = sent.substr(9, sent.size() - 18);
    EXPECT_EQ(middle.size(), 5u);  // four random bytes and the 0
    EXPECT_EQ(middle.find("dwrite"), std::string::npos);
    EXPECT_EQ(drops, 0);
}

TEST_F(SimulatorStreamTest, RestartForgetsHalfRequestsAndAnswersOnTheirWay) {
    StreamKnobs knobs;
    knobs.latency = 50;
    open(knobs);
    stream->receive("read a\0read b\0half"s);
    clock.advance(10);
    // At 10 ms both answers are still held back by the 50 ms latency. The unfinished "half" must
    // go too, or the next request would read "half read c".
    stream->restart();
    stream->receive(" read c\0"s);
    clock.advance(200);
    EXPECT_EQ(wire(), "A: read c\0"s);
}

TEST_F(SimulatorStreamTest, OversizedRequestIsThrownAwayUpToItsZero) {
    open();
    // The limit is passed before a zero has arrived. "tail" still belongs to the oversized
    // request, so reading resumes only behind its zero, at "read a".
    stream->receive(std::string(SimulatorStream::kMaxRequestSize + 10, 'x'));
    stream->receive("tail\0read a\0"s);
    clock.runDue();
    EXPECT_EQ(requests, (std::vector<std::string>{"read a"}));
}

TEST_F(SimulatorStreamTest, HandlersMayDestroyTheStream) {
    StreamKnobs knobs;
    knobs.splitSize = 2;
    knobs.dropOn = "bye";
    // The answer "A:read a" plus zero would go out in five pieces of at most two bytes, and the
    // first one destroys the stream from inside its own callback. The rest of the clock run must
    // not touch the dead object.
    stream = std::make_unique<SimulatorStream>(
        clock, device, knobs, [this](std::string_view) { stream.reset(); }, [this] { stream.reset(); });
    stream->receive("read a\0"s);
    clock.advance(100);
    EXPECT_FALSE(stream);

    stream = std::make_unique<SimulatorStream>(
        clock, device, knobs, [](std::string_view) {}, [this] { stream.reset(); });
    // Here the drop handler runs inside receive, so the stream is gone before that call returns,
    // with "read a" still unread in the same bytes.
    stream->receive("bye\0read a\0"s);
    EXPECT_FALSE(stream);
    clock.advance(100);
}

}  // namespace
}  // namespace ferlo
