#pragma once

#include "test_support.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo::testing {

// The physical identifiers the device tests use.
inline constexpr char kAmp[] = "3C:71:BF:4A:2E:12";
inline constexpr char kRoaster[] = "84:F7:03:A1:B2:C5";


// A small device: system items and an app folder with nested tabs.
//   root\app: chain (gate, drive), tools (tuner, looper), ctl (no sub-tabs)
inline const std::string kSmallBrowse = rows({
    R"(root:{"type":"item","desc":"Amp"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Amp"})",
    R"(root\sys\alias:{"type":"item","value":"Stage"})",
    R"(root\app:{"type":"item"})",
    R"(root\app\vol:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
    R"(root\app\chain:{"type":"item","item_type":"hfolder"})",
    R"(root\app\chain\gate:{"type":"item","item_type":"hfolder"})",
    R"(root\app\chain\drive:{"type":"item","item_type":"hfolder"})",
    R"(root\app\tools:{"type":"item","item_type":"hfolder"})",
    R"(root\app\tools\tuner:{"type":"item","item_type":"hfolder"})",
    R"(root\app\tools\looper:{"type":"item","item_type":"hfolder"})",
    R"(root\app\ctl:{"type":"item","item_type":"hfolder"})",
    R"(root\app\ctl\tempo:{"type":"item"})",
});

inline const std::string kProbeAnswer = R"(root\sys\_name:{"value":"Amp"})";

// A device that answers from a script: the probe (scripted answers first,
// then a good one), the browse, and the poll.
class ScriptedDevice {
public:
    ScriptedDevice(Clock& clock, std::string browseAnswer = kSmallBrowse)
        : browse(std::move(browseAnswer)),
          end(clock, std::make_shared<FunctionDeviceEndpoint>(
                         [this](const std::string& request) { return answer(request); })) {}

    std::string answer(const std::string& request) {
        if (request == "read root\\sys\\_name") {
            if (probeAnswers.empty()) return kProbeAnswer;
            auto scripted = probeAnswers.front();
            probeAnswers.pop_front();
            return scripted;
        }
        if (request == "browse root") return browse;
        if (request == "read root") return pollAnswer;
        return "";
    }

    std::size_t count(const std::string& request) const {
        const auto& all = end.requests();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), request));
    }

    std::deque<std::string> probeAnswers;
    std::string browse;
    std::string pollAnswer;
    InMemoryDeviceEnd end;
};


// A device set with two in-memory links, one playing TCP/IP (priority 2) and
// one playing serial (priority 4), and a local store without a file.
struct DevicesWorld {
    CapturedLog log;
    VirtualClock clock{1'000'000};
    InMemoryCommunicationInterface tcp{clock, "TcpStandIn", 2};
    InMemoryCommunicationInterface serial{clock, "SerialStandIn", 4};
    ScanDevicesList scanDevices{clock};
    StorageEngine store{"", nullptr};
    ConnectionsSet set{clock, scanDevices, store};

    DevicesWorld() {
        store.init();
        tcp.initScanEngine(scanDevices, {});
        serial.initScanEngine(scanDevices, {});
    }

    // Long enough for a connect, two probes and a browse.
    void settle(Millis ms = 300) { clock.advance(ms); }

    DeviceConnections& connect(const std::string& id) {
        set.addConnection(id);
        settle();
        return *set.getDevice(id);
    }
};

}  // namespace ferlo::testing
