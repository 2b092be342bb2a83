// A firmware update against the simulated device over the in-memory link, in
// virtual time.

#include "memory/fw_update_handler.h"

#include "base/text.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "simulated_device_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace ferlo {
namespace {

using testing::rows;

// Runs firmware updates from the start request to the result. The handler sends "supd " and reads
// the batch size from the answer, then sends the firmware as hex in "upd " packets, checking the
// answer to a packet before it goes on. The fixture starts the device, fetches its handler and
// drives the virtual clock until the result callback fires. start() has to come before update(),
// and again after a disconnect, because a handler belongs to one run of the device.
constexpr char kId[] = "AA:BB:CC:00:00:02";

const std::string kBrowse = rows({
    R"(root:{"type":"item"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Fw"})",
    R"(root\sys\_upd:{"type":"item","value":"bin"})",
});

// Gives 3, 10, 17 and so on. As 7 and 256 share no factor, 256 bytes in a row take every byte
// value, zero and those above 127 included.
std::string firmwareOf(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

class FWUpdateTest : public testing::SimulatedDeviceTest {
protected:
    // Fetches the handler anew, as a test may start the device several times. A failed assertion
    // here leaves this function but not the calling test.
    void start(FirmwareKnobs knobs = {}) {
        SimulatorOptions options;
        options.firmwareKnobs = std::move(knobs);
        startDevice(kId, kBrowse, std::move(options));
        handler = updates.getFWUpdateHandler(kId);
        ASSERT_NE(handler, nullptr);
    }

    // Starts an update; its result once it ends within the limit.
    std::optional<FWUpdateResult> update(const std::string& firmware) {
        return runUntilDone<FWUpdateResult>([&](auto done) {
            handler->startFWUpdate(kId, "fw.bin", firmware, [this](double p) { progress.push_back(p); }, done);
        });
    }
    // The prefix does not match the start request, which begins with "supd ".
    std::size_t packetsSent() const { return requestsStartingWith("upd "); }

    FirmwareUpdates updates{devices};
    // Borrowed from updates, not owned here.
    FWUpdateHandler* handler = nullptr;
    std::vector<double> progress;
};

TEST_F(FWUpdateTest, ASmallFirmwareGoesInPacketsAndArrivesWhole) {
    start();
    const auto firmware = firmwareOf(1000);
    EXPECT_EQ(update(firmware), FWUpdateResult::success);
    // 1000 bytes are three packets of 256 and one of 232.
    EXPECT_EQ(packetsSent(), 4u);
    // The last packet: the firmware's last 232 bytes and 24 zero bytes.
    const auto& last = end->requests().back();
    // The command takes 4 characters and 256 bytes take 512 digits: the last packet is as long as
    // the others.
    EXPECT_EQ(last.size(), 4 + 512u);
    EXPECT_EQ(last.substr(4 + 2 * 232), std::string(48, '0'));
    // The padding must not end up in the image: 1000 bytes, not 1024.
    EXPECT_EQ(simulator->firmware().image(), firmware);
    // Reported once at the start and once after each packet, as a share of the real size: 256 /
    // 1000 = 0.256, and 1.0 at the end in spite of the padding.
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.256, 0.512, 0.768, 1.0}));
    EXPECT_FALSE(handler->isRunning());
    EXPECT_TRUE(log.contains("FWUpdate: procedure completed."));
}

TEST_F(FWUpdateTest, BadAnswersEndWithError) {
    struct Case {
        const char* name;
        std::function<std::optional<std::string>(const std::string&)> answer;
        FirmwareKnobs knobs;
        std::size_t packets;  // sent before it ended
    };
    // Builds an answer for requests that start with the command. For the others it returns
    // nothing, which leaves them to the simulator.
    const auto on = [](const char* command, std::string answer) {
        return [command, answer](const std::string& request) -> std::optional<std::string> {
            if (startsWith(request, command)) return answer;
            return std::nullopt;
        };
    };
    // A refused start answer means that no packet goes out. 1048577 is one byte more than 1 MiB. A
    // bad count ends the update at the packet it answers, so the number sent shows where it
    // stopped.
    const Case cases[] = {
        {"a start answer that is no number", on("supd ", "abc"), {}, 0},
        {"a batch size of 0", {}, {0, 0, ""}, 0},
        {"a batch size beyond 1 MiB", on("supd ", "1048577"), {}, 0},
        {"a negative batch size", on("supd ", " -5 "), {}, 0},
        {"a wrong count for the second packet", {}, {256, 2, ""}, 2},
        {"a count that is no number", on("upd ", "lots"), {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.knobs);
        // Set after the start, so that connecting and browsing get the simulator's own answers.
        intercept = c.answer;
        const auto before = packetsSent();
        EXPECT_EQ(update(firmwareOf(1000)), FWUpdateResult::error);
        EXPECT_EQ(packetsSent() - before, c.packets);
        EXPECT_FALSE(handler->lastError.empty());
        EXPECT_FALSE(handler->isRunning());
        intercept = nullptr;
        // Ends this run of the device, so that the next row can start it again under the same id
        // with other knobs.
        devices.getDevice(kId)->disconnect();
        clock.advance(100);
    }
    EXPECT_TRUE(log.contains("FWUpdateHandler, error in SUPD START. Rx: abc"));
}

TEST_F(FWUpdateTest, AStopEndsAtOnceAndALateAnswerReachesNoOtherUpdate) {
    start();
    end->behaviour.answerDelay = 500;
    std::optional<FWUpdateResult> first;
    handler->startFWUpdate(kId, "fw.bin", firmwareOf(1000), {}, [&](FWUpdateResult r) { first = r; });
    clock.advance(100);  // the start answer is on its way
    handler->stopFWUpdate();
    // The clock has not moved since the stop, so the result is delivered from within stopFWUpdate.
    EXPECT_EQ(first, FWUpdateResult::stoppedByUser);
    EXPECT_FALSE(handler->isRunning());

    // A second update starts while the first one's answer is still coming:
    // that answer must not count as the second one's.
    end->behaviour.answerDelay = 0;
    clock.advance(1000);
    EXPECT_EQ(update(firmwareOf(600)), FWUpdateResult::success);
    EXPECT_EQ(simulator->firmware().image(), firmwareOf(600));
}

TEST_F(FWUpdateTest, AnUpdateEndsWhenTheDeviceGoes) {
    start();
    end->behaviour.answerDelay = 300;
    std::optional<FWUpdateResult> result;
    handler->startFWUpdate(kId, "fw.bin", firmwareOf(5000), {}, [&](FWUpdateResult r) { result = r; });
    clock.advance(1000);
    // 5000 bytes need 20 packets, and at 300 an answer the update can not be over after 1000.
    ASSERT_FALSE(result);
    devices.getDevice(kId)->disconnect();
    clock.advance(50);
    EXPECT_EQ(result, FWUpdateResult::error);
}

TEST_F(FWUpdateTest, NothingIsSentForAnUnusableFirmware) {
    start();
    struct Case {
        const char* name;
        std::string physicalID, fileName, firmware;
    };
    const Case cases[] = {
        {"empty firmware", kId, "fw.bin", ""},
        {"no file name", kId, "", "x"},
        {"no device", "", "fw.bin", "x"},
        {"an unknown device", "00:00:00:00:00:00", "fw.bin", "x"},
        {"larger than 64 MiB", kId, "fw.bin", std::string(FWUpdateHandler::kMaxFirmwareBytes + 1, 'x')},
    };
    for (const auto& c : cases) {
        std::optional<FWUpdateResult> result;
        // These are refused before the call returns: the result is read without moving the clock.
        // The empty progress callback is allowed.
        handler->startFWUpdate(c.physicalID, c.fileName, c.firmware, {}, [&](FWUpdateResult r) { result = r; });
        EXPECT_EQ(result, FWUpdateResult::error) << c.name;
    }
    for (const auto& r : end->requests()) EXPECT_FALSE(startsWith(r, "supd ")) << r;
}

TEST_F(FWUpdateTest, EachRunOfTheDeviceHasAHandlerOfItsOwn) {
    start();
    EXPECT_EQ(update(firmwareOf(300)), FWUpdateResult::success);
    // The file name in the stats tells the handlers apart: one that has run an update still knows
    // "fw.bin", a new one has an empty name.
    EXPECT_EQ(updates.getFWUpdateHandler(kId)->stats.name, "fw.bin");  // the same run: the same handler
    devices.getDevice(kId)->disconnect();
    clock.advance(100);
    devices.addConnection(kId);
    clock.advance(300);
    ASSERT_TRUE(devices.isBrowsed(kId));
    // The fixture's handler still points to that of the first run, so the new one is fetched
    // separately, once the device has been browsed again.
    auto* fresh = updates.getFWUpdateHandler(kId);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->stats.name, "");
    EXPECT_EQ(updates.getFWUpdateHandler("00:00:00:00:00:00"), nullptr);
}

}  // namespace
}  // namespace ferlo
