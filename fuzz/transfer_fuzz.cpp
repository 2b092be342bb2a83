// libFuzzer target: what a device answers to element transfers and firmware
// updates. The input is cut into answers (each one's first two bytes give its
// length) that a device gives, in turn, to the dread requests of a download
// from a compressed and an uncompressed list, to the dwrite requests of an
// upload, and to the supd/upd commands of a firmware update; the answer
// readers see every piece too. Nothing may crash or write outside the
// downloads folder, whatever comes back.
#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "memory/fw_update_handler.h"
#include "memory/item_list_transfers.h"
#include "memory/transfer_answers.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

const std::string kBrowse =
    "root:{\"type\":\"item\"}\r\nroot\\sys:{\"type\":\"item\"}\r\n"
    "root\\sys\\_name:{\"type\":\"item\",\"value\":\"Fuzz\"}\r\nroot\\mem:{\"type\":\"item\"}\r\n"
    "root\\mem\\gz:{\"type\":\"list\",\"item_type\":\"pst_x\",\"size\":1024,\"chunk\":64,\"gzip\":true,"
    "\"value\":[\"A\",\"\"]}\r\n"
    "root\\mem\\raw:{\"type\":\"list\",\"item_type\":\"pst_y\",\"size\":200,\"chunk\":64,\"value\":[\"B\",\"\"]}\r\n";

const std::filesystem::path& downloads() {
    static const auto folder = [] {
        auto path = std::filesystem::temp_directory_path() / "ferlo-transfer-fuzz";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        ferlo::setDebugPrintSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;

    std::deque<std::string> answers;
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length = std::min<std::size_t>(data[at] * 256u + data[at + 1], size - at - 2);
        answers.emplace_back(reinterpret_cast<const char*>(data) + at + 2, length);
        at += 2 + length;
    }
    for (const auto& answer : answers) {
        (void)ferlo::getDwriteRxIndex(answer);
        (void)ferlo::getDreadPayload(answer);
        (void)ferlo::getDreadDataSize(answer);
        (void)ferlo::parseDeviceCount(answer);
    }

    ferlo::VirtualClock clock;
    ferlo::InMemoryCommunicationInterface link{clock, "Fuzz", 2};
    ferlo::ScanDevicesList scanDevices{clock};
    ferlo::StorageEngine store{"", nullptr};
    store.init();
    link.initScanEngine(scanDevices, {});
    ferlo::ConnectionsSet devices{clock, scanDevices, store};
    ferlo::InMemoryDeviceEnd device(clock, std::make_shared<ferlo::FunctionDeviceEndpoint>([&](const std::string& r) {
        if (r == "browse root") return kBrowse;
        if (r == "read root\\sys\\_name") return std::string("root\\sys\\_name:{\"value\":\"Fuzz\"}");
        if (r.rfind("dread ", 0) == 0 || r.rfind("dwrite ", 0) == 0 || r.rfind("supd ", 0) == 0 ||
            r.rfind("upd ", 0) == 0) {
            if (answers.empty()) return std::string();
            auto next = answers.front();
            answers.pop_front();
            return next;
        }
        return std::string();
    }));
    link.addReachableDevice("AA:BB:CC:DD:EE:FF", "Fuzz", "fuzz:1", device);
    devices.addConnection("AA:BB:CC:DD:EE:FF");
    clock.advance(300);

    for (const char* path : {"root\\mem\\gz", "root\\mem\\raw"}) {
        auto transfers = ferlo::ItemListTransfers::create(devices, clock, "AA:BB:CC:DD:EE:FF", path,
                                                          {downloads().string(), nullptr});
        bool ended = false;
        transfers->downloadAtIdx(0, [&](bool) { ended = true; });
        for (int i = 0; i < 400 && !ended; ++i) clock.advance(20);
        ended = false;
        transfers->uploadAtIdx(1, "Up", std::string(256, '0'), [&](bool) { ended = true; });
        for (int i = 0; i < 400 && !ended; ++i) clock.advance(20);
    }
    ferlo::FirmwareUpdates updates(devices);
    if (auto* handler = updates.getFWUpdateHandler("AA:BB:CC:DD:EE:FF")) {
        bool ended = false;
        handler->startFWUpdate("AA:BB:CC:DD:EE:FF", "fw.bin", std::string(3000, 'f'), {},
                               [&](ferlo::FWUpdateResult) { ended = true; });
        for (int i = 0; i < 400 && !ended; ++i) clock.advance(20);
    }
    clock.advance(6000);
    ferlo::debugRows().clear();
    return 0;
}
