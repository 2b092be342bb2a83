#pragma once

#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferlo::testing {

// A device set holding one simulated device over the in-memory link, in
// virtual time. A test may answer a request in the device's place through
// `intercept`.
class SimulatedDeviceTest : public ::testing::Test {
protected:
    SimulatedDeviceTest() {
        store.init();
        link.initScanEngine(scanDevices, {});
    }

    // Connects (again) to a fresh simulator of `browse`.
    void startDevice(const std::string& id, const std::string& browse, SimulatorOptions options = {}) {
        simulator = DeviceSimulator::fromBrowseResponse(browse, clock, std::move(options));
        ASSERT_TRUE(simulator);
        end = std::make_unique<InMemoryDeviceEnd>(
            clock, std::make_shared<FunctionDeviceEndpoint>([this](const std::string& request) {
                if (intercept)
                    if (auto answer = intercept(request)) return *answer;
                return simulator->handle(request);
            }));
        link.addReachableDevice(id, "Simulated", "sim:1", *end);
        devices.addConnection(id);
        clock.advance(300);
        ASSERT_TRUE(devices.isBrowsed(id));
    }

    // Starts an asynchronous operation with a `done(result)` and runs the
    // clock until it calls back; its result, none when it never did.
    template <typename Result, typename Start>
    std::optional<Result> runUntilDone(Start&& start, Millis limit = 60'000) {
        std::optional<Result> result;
        start([&](Result r) { result = r; });
        for (Millis waited = 0; !result && waited < limit; waited += 20) clock.advance(20);
        return result;
    }

    std::size_t requestsStartingWith(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& r : end->requests()) n += r.rfind(prefix, 0) == 0;
        return n;
    }

    CapturedLog log;
    VirtualClock clock{1'000'000};
    InMemoryCommunicationInterface link{clock, "Simulated", 2};
    ScanDevicesList scanDevices{clock};
    StorageEngine store{"", nullptr};
    ConnectionsSet devices{clock, scanDevices, store};
    std::shared_ptr<DeviceSimulator> simulator;
    std::unique_ptr<InMemoryDeviceEnd> end;
    std::function<std::optional<std::string>(const std::string& request)> intercept;
};

}  // namespace ferlo::testing
