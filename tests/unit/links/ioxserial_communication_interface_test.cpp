/*
 * Tests the serial link against a fake port and a virtual clock, from the bare helpers up to
 * scanning and a full connection. FakeSerialPort collects written bytes into requests and answers
 * at once, either to the reader registered by startReading or into a buffer that is polled. The
 * scan tests let the interface's periodic task find ports in FakePortList, probe them and fill the
 * scan list and the history. The connection tests open a port by name and exchange requests over
 * it. Waits and time-outs pass on the virtual clock, so a test has to advance it far enough for
 * the limit it checks.
 */
#include "links/ioxserial_communication_interface.h"

#include "base/virtual_clock.h"
#include "links/ioxserial_connection.h"
#include "session/password_store.h"
#include "session/scan_devices_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace ferlo {
namespace {

using testing::CapturedLog;

// The 16 characters "FERLO-FX50-HW2-A" are skipped; the rest, 3C71BF4A2E10, gives kMac once 2 is
// added to the last byte (0x10 to 0x12).
const std::string kIdRow = "root\\sys\\_id:{\"value\":\"FERLO-FX50-HW2-A3C71BF4A2E10\"}";
const std::string kNameRow = "root\\sys\\_name:{\"value\":\"Ferlo FX50\"}";
const std::string kMac = "3C:71:BF:4A:2E:12";

// A port with a scripted device behind it: each request up to its zero byte
// is answered from `answers` (answer and zero byte), at once.
class FakeSerialPort final : public SerialPort {
public:
    SerialTransport transport() const override { return kind; }
    bool isOpen() const override { return open_; }
    // Attempts are counted before the outcome is known, so `opens` also tells how often a refusing
    // port was tried.
    bool open(std::string& error) override {
        ++opens;
        if (openFails) {
            error = "permission denied";
            return false;
        }
        open_ = true;
        return true;
    }
    // Gives the results a caller has to tell apart: -1 for an error, 0 for a port that takes
    // nothing now, else the count accepted, which may be less than offered. The caller must send
    // the rest again.
    std::int64_t write(std::string_view bytes) override {
        if (!open_ || writeFails) return -1;
        if (stalled) return 0;
        const auto n = acceptPerWrite == 0 ? bytes.size() : std::min(bytes.size(), acceptPerWrite);
        written.append(bytes.substr(0, n));
        writes.emplace_back(bytes.substr(0, n));
        // Only accepted bytes count towards a request, and `partial` lives across calls, so a
        // request sent in several packets is still recognised when its zero byte arrives.
        for (std::size_t i = 0; i < n; ++i) {
            if (bytes[i] != '\0') {
                partial.push_back(bytes[i]);
                continue;
            }
            requests.push_back(partial);
            // Looked up before `partial` is cleared, as that is the key; cleared before
            // delivering, so that a handler that writes again from inside `received` starts a
            // fresh request.
            const auto answer = answers.find(partial);
            partial.clear();
            if (answer != answers.end()) deliver(answer->second + std::string(1, '\0'));
        }
        return static_cast<std::int64_t>(n);
    }
    std::int64_t bytesAvailable() const override { return static_cast<std::int64_t>(input.size()); }
    // One byte that stays queued makes a write that was accepted in full look unfinished to code
    // waiting for the queue to drain.
    std::int64_t bytesToWrite() const override { return neverDrains ? 1 : 0; }
    bool read(std::int64_t maxBytes, std::string& bytes) override {
        if (!open_) return false;
        bytes = input.substr(0, static_cast<std::size_t>(maxBytes));
        input.erase(0, bytes.size());
        return true;
    }
    void close() override {
        open_ = false;
        // Closing also drops the handlers, so bytes delivered later are buffered in `input`
        // instead of reaching a connection that has ended.
        stopReading();
    }
    void startReading(Received r, Failed f) override {
        received = std::move(r);
        failed = std::move(f);
    }
    void stopReading() override {
        received = nullptr;
        failed = nullptr;
    }
    // Serves both ways of reading: a registered handler gets the bytes pushed to it, otherwise
    // they wait in `input` for bytesAvailable and read.
    void deliver(const std::string& bytes) {
        if (received) {
            received(bytes);
        } else {
            input += bytes;
        }
    }

    SerialTransport kind = SerialTransport::usb;
    std::map<std::string, std::string> answers{{"read root\\sys\\_id", kIdRow}, {"read root\\sys\\_name", kNameRow}};
    bool openFails = false;
    bool writeFails = false;
    bool neverDrains = false;
    bool stalled = false;            // takes no byte at all
    std::size_t acceptPerWrite = 0;  // 0: everything
    int opens = 0;
    std::string written;
    std::vector<std::string> writes;
    std::vector<std::string> requests;
    std::string partial;
    std::string input;
    Received received;
    Failed failed;

private:
    bool open_ = false;
};

// `names` is what a listing shows and `ports` what can be opened. They are separate so that a test
// can list a name that has no port behind it.
class FakePortList final : public SerialPortList {
public:
    std::vector<std::string> availablePorts() override { return names; }
    std::shared_ptr<SerialPort> portByName(const std::string& name) override {
        const auto it = ports.find(name);
        return it == ports.end() ? nullptr : it->second;
    }
    std::shared_ptr<FakeSerialPort> plug(const std::string& name) {
        auto port = std::make_shared<FakeSerialPort>();
        ports[name] = port;
        names.push_back(name);
        return port;
    }
    void unplug(const std::string& name) {
        ports.erase(name);
        std::erase(names, name);
    }

    std::vector<std::string> names;
    std::map<std::string, std::shared_ptr<FakeSerialPort>> ports;
};

// At least twelve digits must follow the prefix, and in pairs: 3C71BF4A2E101 fails for its odd
// length, while the two extra digits of 3C71BF4A2E10AB are ignored.
TEST(SerialIdentifier, PhysicalIdFromIdentifierValue) {
    struct Case {
        std::string value;
        std::string mac;
    };
    const std::string prefix = "FERLO-FX50-HW2-A";  // 16 characters the address follows
    const std::vector<Case> cases = {
        {prefix + "3C71BF4A2E10", "3C:71:BF:4A:2E:12"},
        {prefix + "3c71bf4a2efd", "3C:71:BF:4A:2E:FF"},
        // Past 255 the firmware counts on from 1, not from 0.
        {prefix + "3C71BF4A2EFE", "3C:71:BF:4A:2E:01"},
        {prefix + "3C71BF4A2EFF", "3C:71:BF:4A:2E:02"},
        // Only the first byte after the five counts.
        {prefix + "3C71BF4A2E10AB", "3C:71:BF:4A:2E:12"},
        {prefix, ""},
        {prefix + "3C71BF4A", ""},
        {prefix + "3C71BF4A2E", ""},
        {prefix + "3C71BF4A2E1", ""},
        {prefix + "3C71BF4A2E101", ""},
        {prefix + "3C71BFXX2E10", ""},
        {"short", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(serialMacFromIdentifier(c.value, error), c.mac) << c.value;
        // An error text is set exactly when no address comes out, so callers may test either.
        EXPECT_EQ(error.empty(), !c.mac.empty()) << c.value;
    }
}

TEST(SerialIdentifier, ProbeAnswerValue) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {kNameRow + std::string(1, '\0'), "Ferlo FX50"}, {"root\\sys\\_name:{\"value\":\"a:b\"}", ""},  // a colon in
                                                                                                        // the value
        {"root\\sys\\_name:{\"value\":5}", ""},          {"root\\sys\\_name:{\"value\":novalue}", ""}, {"", ""},
    };
    // In these rows a value that is unquoted, absent or holds a colon yields an empty string; a
    // trailing zero byte does no harm.
    for (const auto& [answer, value] : cases) EXPECT_EQ(serialProbeValue(answer), value) << answer;
}

TEST(SerialHelpers, WriteAppendsZeroAndWaitsForTheQueueToDrain) {
    VirtualClock clock;
    auto port = std::make_shared<FakeSerialPort>();
    std::string error;
    port->open(error);
    port->acceptPerWrite = 3;
    std::optional<bool> ok;
    serialWriteNonBlocking(clock, port, "abcdefg", false, [&](bool result) { ok = result; });
    // With three bytes taken per call, the seven letters and the added zero go out as 3 + 3 + 2,
    // hence three writes. No time has to pass for that.
    clock.runDue();
    EXPECT_EQ(port->written, std::string("abcdefg") + '\0');
    EXPECT_EQ(port->writes.size(), 3u);
    EXPECT_EQ(ok, true);

    port->written.clear();
    // With `true` the text goes out as it is, with no second zero byte after its own.
    serialWriteNonBlocking(clock, port, std::string("xy") + '\0', true, [&](bool result) { ok = result; });
    EXPECT_EQ(port->written, std::string("xy") + '\0');

    ok.reset();
    port->neverDrains = true;
    serialWriteNonBlocking(clock, port, "z", false, [&](bool result) { ok = result; });
    // The bytes are accepted but the queue keeps one, so the write goes on waiting: no result at
    // 1000 ms, a failure by 1040 ms.
    clock.advance(1000);
    EXPECT_FALSE(ok.has_value());
    clock.advance(40);
    EXPECT_EQ(ok, false);
}

TEST(SerialHelpers, AWriteThatCannotGoOutEnds) {
    VirtualClock clock;
    auto port = std::make_shared<FakeSerialPort>();
    std::string error;
    port->open(error);
    // A port that takes no byte at all: bounded by the drain time, not stuck.
    port->stalled = true;
    std::optional<SerialWriteOutcome> outcome;
    serialWrite(clock, port, "abc", false, [&](SerialWriteOutcome o) { outcome = o; });
    clock.advance(1040);
    EXPECT_EQ(outcome, SerialWriteOutcome::notDrained);

    // A closed port refuses every byte.
    outcome.reset();
    port->close();
    serialWrite(clock, port, "abc", false, [&](SerialWriteOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, SerialWriteOutcome::failed);
}

TEST(SerialHelpers, ReadWaitsForTheZeroAndCountsSilenceFromTheLastBytes) {
    VirtualClock clock;
    auto port = std::make_shared<FakeSerialPort>();
    std::string error;
    port->open(error);
    std::optional<std::string> text;
    serialReadNonBlocking(clock, port, [&](std::string t) { text = std::move(t); });
    // Pieces 250 ms apart: more than 300 ms in all, never 300 ms of silence.
    port->input = "ab";
    clock.advance(250);
    port->input += "cd";
    clock.advance(250);
    EXPECT_FALSE(text.has_value());
    port->input += std::string("e") + '\0' + "tail";
    // At 500 ms the zero byte ends the read. The whole buffer comes back, including what followed
    // the zero.
    clock.advance(40);
    EXPECT_EQ(text, std::string("abcde") + '\0' + "tail");

    text.reset();
    serialReadNonBlocking(clock, port, [&](std::string t) { text = std::move(t); });
    port->input = "no end";
    clock.advance(300);
    EXPECT_FALSE(text.has_value());
    clock.advance(40);
    // Silence for more than 300 ms gives up the read, and the bytes that did arrive are dropped:
    // the caller gets an empty text, not "no end".
    EXPECT_EQ(text, "");
}

TEST(SerialHelpers, EndlessBytesWithoutAZeroEndTheReadInsteadOfGrowing) {
    VirtualClock clock;
    auto port = std::make_shared<FakeSerialPort>();
    std::string error;
    port->open(error);
    std::optional<std::string> text;
    serialReadNonBlocking(clock, port, [&](std::string t) { text = std::move(t); });
    // 4 KiB every 20 ms, never a zero: the read gives up past its limit.
    for (int step = 0; step < 40 && !text; ++step) {
        // New bytes every 20 ms keep the silence limit from ending the read, so the size limit has
        // to. The loop allows 40 * 4096 = 163840 bytes before the test fails.
        port->input += std::string(4096, 'x');
        clock.advance(20);
    }
    EXPECT_EQ(text, "");
}

class SerialScanTest : public ::testing::Test {
protected:
    SerialScanTest() : ports(std::make_shared<FakePortList>()), link(clock, ports), scan(clock) {
        link.initScanEngine(scan, {});
    }
    // One periodic run and the probes it starts.
    void runOnce() {
        // Aims at an absolute time, 1000 ms after the tick, so a test that has already moved the
        // clock does not shift the later runs. From 4999 with a tick at 5000 it advances 1001 to
        // 6000.
        clock.advance(nextTick_ + 1000 - clock.now());
        nextTick_ += IoxSerialCommunicationInterface::kTaskInterval;
    }

    VirtualClock clock;
    CapturedLog log;
    std::shared_ptr<FakePortList> ports;
    IoxSerialCommunicationInterface link;
    ScanDevicesList scan;

private:
    Millis nextTick_ = IoxSerialCommunicationInterface::kTaskInterval;
};

TEST_F(SerialScanTest, ListsAUsbDeviceWithItsDerivedIdentifierAndClosesThePort) {
    auto port = ports->plug("ttyUSB0");
    clock.advance(4999);
    EXPECT_EQ(port->opens, 0);  // the first run comes after five seconds
    runOnce();
    ASSERT_EQ(scan.size(), 1u);
    const auto& entry = scan.entries()[0];
    EXPECT_EQ(entry.physicalID, kMac);
    EXPECT_EQ(entry.name, "Ferlo FX50");
    ASSERT_EQ(entry.protocols.size(), 1u);
    EXPECT_EQ(entry.protocols[0].remoteId, "ttyUSB0");
    EXPECT_EQ(entry.protocols[0].communicationInterface, &link);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(port->requests, (std::vector<std::string>{"read root\\sys\\_id", "read root\\sys\\_name"}));
    EXPECT_EQ(link.serialScanHistoryList, (std::vector<SerialDeviceDescriptor>{{kMac, "Ferlo FX50", "ttyUSB0"}}));

    // Listed once: not probed again while the port stays.
    runOnce();
    EXPECT_EQ(port->opens, 1);
}

TEST_F(SerialScanTest, OnlyFreeUsbPortsAreProbed) {
    auto native = ports->plug("ttyS0");
    native->kind = SerialTransport::native;
    auto bluetooth = ports->plug("rfcomm0");
    bluetooth->kind = SerialTransport::bluetooth;
    auto busy = ports->plug("ttyUSB1");
    std::string error;
    busy->open(error);
    auto refusing = ports->plug("ttyUSB2");
    refusing->openFails = true;
    ports->names.push_back("ttyGHOST");  // listed, but gone by the time it is asked for
    runOnce();
    EXPECT_EQ(scan.size(), 0u);
    EXPECT_EQ(native->opens + bluetooth->opens, 0);
    // The one opening is the test's own: a port already open belongs to someone else and gets no
    // request.
    EXPECT_EQ(busy->opens, 1);
    EXPECT_TRUE(busy->requests.empty());
    EXPECT_TRUE(log.contains("IoxSerialCommunicationInterface - ERROR: no serial port named ttyGHOST"));
}

TEST_F(SerialScanTest, APortWithoutBothAnswersIsProbedAgainEveryRun) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> answers;
    };
    const std::vector<Case> cases = {
        {"empty name",
         {{"read root\\sys\\_id", kIdRow}, {"read root\\sys\\_name", "root\\sys\\_name:{\"value\":\"\"}"}}},
        {"no name answer", {{"read root\\sys\\_id", kIdRow}}},
        {"identifier of 16 characters",
         {{"read root\\sys\\_id", "root\\sys\\_id:{\"value\":\"FERLO-FX50-HW2-A\"}"},
          {"read root\\sys\\_name", kNameRow}}},
        {"no identifier answer", {{"read root\\sys\\_name", kNameRow}}},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("tty-") + c.what;
        auto port = ports->plug(name);
        port->answers = c.answers;
        // Two runs without a listing must open the port twice: a port is left alone only once its
        // device is known.
        runOnce();
        runOnce();
        EXPECT_EQ(scan.size(), 0u) << c.what;
        EXPECT_EQ(port->opens, 2) << c.what;
        EXPECT_FALSE(port->isOpen()) << c.what;
        ports->unplug(name);
    }
    EXPECT_TRUE(link.serialScanHistoryList.empty());
}

TEST_F(SerialScanTest, AFailedWriteIsLoggedAndTheAnswerStillRead) {
    auto port = ports->plug("ttyUSB0");
    port->neverDrains = true;
    runOnce();
    // Each write waits a little over 1000 ms for the drain, so the first runOnce ends before the
    // first write gives up. The second supplies the time for both writes and their reads.
    runOnce();
    EXPECT_TRUE(log.contains("IoxSerialCommunicationInterface + readMAC: write ERROR."));
    EXPECT_TRUE(log.contains("IoxSerialCommunicationInterface + readName: write ERROR"));
    EXPECT_EQ(scan.size(), 1u);
}

TEST_F(SerialScanTest, UnpluggingRemovesTheDeviceAndPluggingInProbesItAnew) {
    auto port = ports->plug("ttyUSB0");
    runOnce();
    ASSERT_EQ(scan.size(), 1u);
    // A device that stops answering stays listed while its port is there.
    port->answers.clear();
    runOnce();
    EXPECT_EQ(scan.size(), 1u);

    ports->unplug("ttyUSB0");
    runOnce();
    EXPECT_EQ(scan.size(), 0u);
    EXPECT_TRUE(link.serialScanHistoryList.empty());

    ports->plug("ttyUSB0");
    runOnce();
    EXPECT_EQ(scan.size(), 1u);
}

TEST_F(SerialScanTest, RunsNeverOverlap) {
    auto port = ports->plug("ttyUSB0");
    // A device that trickles bytes without ever ending an answer keeps a run
    // going past the next tick.
    port->answers.clear();
    link.periodicTask();
    EXPECT_TRUE(link.scanRunning);
    // With no answer scripted, the first run is still waiting in a read. This second call must
    // return without opening the port again, since two runs would mix their requests on it.
    link.periodicTask();
    EXPECT_EQ(port->opens, 1);
    clock.advance(1000);
    EXPECT_FALSE(link.scanRunning);
}

// Builds connections through the interface without starting its scan, so no probe competes for the
// port. The three counters record the notifications.
class SerialConnectionTest : public ::testing::Test {
protected:
    SerialConnectionTest() : ports(std::make_shared<FakePortList>()), link(clock, ports) {
        port = ports->plug("ttyUSB0");
    }
    // The last three callbacks are change, disconnect and connect, in that order.
    std::unique_ptr<Connection> make(const std::string& id) {
        return link.createConnection(
            ConnectionContext{clock, passwords}, id, [] { return nullptr; }, [] { return kMac; }, "Ferlo FX50",
            [this] { ++changes; }, [this] { ++disconnects; }, [this] { ++connects; });
    }

    VirtualClock clock;
    CapturedLog log;
    InMemoryPasswordStore passwords;
    std::shared_ptr<FakePortList> ports;
    IoxSerialCommunicationInterface link;
    std::shared_ptr<FakeSerialPort> port;
    int changes = 0;
    int connects = 0;
    int disconnects = 0;
};

TEST_F(SerialConnectionTest, ExchangesInPacketsOfAHundredBytes) {
    auto connection = make("ttyUSB0");
    EXPECT_TRUE(log.contains("Connection id = ttyUSB0"));
    EXPECT_TRUE(log.contains("IoxSerialConnection: created connection with COM: ttyUSB0"));
    bool done = false;
    connection->connect([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connected);
    EXPECT_EQ(connects, 1);

    // 31 + 230 + 2 = 263 characters and the zero byte make 264, sent as 100 + 100 + 64.
    const std::string longRequest = "write root\\sys\\alias:{\"value\":\"" + std::string(230, 'x') + "\"}";
    port->answers[longRequest] = "root\\sys\\alias:{\"value\":\"ok\"}";
    std::optional<std::string> answer;
    connection->writeAndWaitForResponse(longRequest, {}, {}, [&](const std::string& a) { answer = a; });
    clock.advance(200);
    ASSERT_TRUE(answer.has_value());
    // The answer arrives without the zero byte that ended it on the wire.
    EXPECT_EQ(*answer, "root\\sys\\alias:{\"value\":\"ok\"}");
    EXPECT_EQ(port->written, longRequest + std::string(1, '\0'));
    ASSERT_EQ(port->writes.size(), 3u);
    for (const auto& packet : port->writes) EXPECT_LE(packet.size(), 100u);

    connection->closeConnection({});
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(SerialConnectionTest, FailuresCloseTheConnection) {
    // The port will not open.
    port->openFails = true;
    auto connection = make("ttyUSB0");
    bool done = false;
    connection->connect([&] { done = true; });
    // The callback runs after a failed attempt too, so callers must look at connectionState for
    // the outcome.
    EXPECT_TRUE(done);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_TRUE(log.contains("IoxSerialConnection - connect: error in serial connection"));

    // No port name at all.
    auto nameless = make("");
    nameless->connect({});
    EXPECT_EQ(nameless->connectionState, ConnectionCondition::idle);

    // The adapter is pulled out while connected.
    port->openFails = false;
    connection->connect({});
    ASSERT_EQ(connection->connectionState, ConnectionCondition::connected);
    // Calls the handler that the connection registered on the port. The connection must close the
    // port itself, since the fake stays open after reporting the error.
    port->failed("device removed");
    EXPECT_TRUE(log.contains("IoxSerialConnection - rxStream ERROR: device removed"));
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_FALSE(port->isOpen());

    // The port refuses a write.
    connection->connect({});
    port->writeFails = true;
    std::optional<std::string> answer;
    connection->writeAndWaitForResponse("read root\\sys\\_name", {}, {}, [&](const std::string& a) { answer = a; });
    clock.advance(200);
    // The waiting caller is told with an empty answer rather than left without one.
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(log.contains("IoxSerialConnection: ERROR in atomicWriteAndWaitForResponse"));
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
}

}  // namespace
}  // namespace ferlo
