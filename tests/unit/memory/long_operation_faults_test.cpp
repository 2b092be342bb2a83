// Every long operation of the device's memory against every fault a device
// makes, and what each leaves behind: whether it is reported as failed and
// why, what the device's list holds once the device is back, the files in
// the downloads folder, the firmware the device keeps and the password the
// store keeps. All in virtual time over the in-memory link.
//
// A fault strikes one request of the operation (an upload's third chunk, a
// download's second, the second firmware packet...):
//   refuse   the device answers it as refused and does nothing;
//   fail     the device refuses every chunk from the third on;
//   drop     the device takes it, then the link drops before the answer;
//   stall    the device takes it and never answers (the exchange times out);
//   garbage  the device takes it and answers garbage;
//   restart  the link drops and the device comes back as it started.

#include "base/text.h"
#include "memory/element_format.h"
#include "memory/fw_update_handler.h"
#include "memory/incomplete_elements.h"
#include "memory/item_list_transfers.h"
#include "memory/password_change.h"
#include "simulated_device_test.h"
#include "tree/node_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::rows;

constexpr char kId[] = "AA:BB:CC:00:00:07";
constexpr char kList[] = R"(root\mem\raw)";

const std::string kBrowse = rows({
    R"(root:{"type":"item"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Faulty"})",
    R"(root\sys\_upd:{"type":"item","value":"bin"})",
    R"(root\sys\pwd:{"type":"item","value":""})",
    R"(root\mem:{"type":"item"})",
    R"(root\mem\raw:{"type":"list","item_type":"pst_raw","size":512,"chunk":128,"value":["Keep","Lead","",""]})",
});

enum class Fault { refuse, fail, drop, stall, garbage, restart };

const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::refuse:
            return "refuse";
        case Fault::fail:
            return "fail after 2 chunks";
        case Fault::drop:
            return "drop";
        case Fault::stall:
            return "stall";
        case Fault::garbage:
            return "garbage";
        case Fault::restart:
            return "restart";
    }
    return "";
}

// Whether `request` is the transfer message of `word` for that slot and chunk.
bool isChunk(const std::string& request, const std::string& word, int slot, int chunk) {
    const auto at = "{\"index\":" + std::to_string(slot) + ",\"chunk\":" + std::to_string(chunk);
    const auto found = request.find(at);
    if (!startsWith(request, word + " ") || found == std::string::npos) return false;
    const char next = request[found + at.size()];
    return next == ',' || next == '}';
}

const std::string kRefusal = std::string(kList) + R"(:{"index":-1})";

struct Outcome {
    bool failed = true;
    std::string says;                // part of the reason given
    std::vector<std::string> slots;  // the list once the device is back
    std::vector<std::string> files;  // in the downloads folder
    std::vector<int> broken;         // slots whose element is incomplete on the device
};

class FaultsTest : public testing::SimulatedDeviceTest {
protected:
    void start(Fault fault, bool locked) {
        fault_ = fault;
        options_ = {};
        if (fault == Fault::fail) {
            options_.elementKnobs.failAfterChunks = 2;
            options_.firmwareKnobs.refusePacket = 3;
        }
        if (fault == Fault::refuse) options_.refusedWrites.push_back(R"(root\sys\pwd)");
        if (locked) {
            options_.password = "old";
            store.cachePassword(kId, "old");
        }
        startDevice(kId, kBrowse, options_);
        if (locked) clock.advance(300);
    }

    // Arms the fault on the first request `target` matches.
    void strike(std::function<bool(const std::string&)> target, std::string refusal) {
        intercept = [this, target, refusal](const std::string& request) -> std::optional<std::string> {
            if (struck_ || !target(request)) return std::nullopt;
            struck_ = true;
            switch (fault_) {
                case Fault::refuse:
                    // A password write is refused by the simulator itself.
                    if (refusal.empty()) return std::nullopt;
                    return refusal;
                case Fault::fail:
                    return std::nullopt;
                case Fault::drop:
                    clock.callLater(0, [this] { end->dropLink(); });
                    return std::nullopt;
                case Fault::stall:
                    // Taken, and answered only long after the exchange gave up.
                    end->behaviour.answerDelay = 3'600'000;
                    return std::nullopt;
                case Fault::garbage:
                    simulator->handle(request);
                    return std::string("\x01\x02 garbage");
                case Fault::restart:
                    clock.callLater(0, [this] {
                        end->dropLink();
                        simulator = DeviceSimulator::fromBrowseResponse(kBrowse, clock, options_);
                    });
                    return std::nullopt;
            }
            return std::nullopt;
        };
    }

    // The device is reached again after whatever the fault did to the link,
    // and anything waiting for it has its turn.
    void bringBack() {
        end->behaviour.answerDelay = 0;
        intercept = nullptr;
        if (!devices.isBrowsed(kId)) devices.addConnection(kId);
        clock.advance(3000);
        ASSERT_TRUE(devices.isBrowsed(kId));
    }

    std::shared_ptr<ItemListTransfers> transfers() {
        return ItemListTransfers::create(devices, clock, kId, kList, {downloads.path().string(), {}, &leftovers});
    }

    // Runs one list operation under the fault armed and tells what it left.
    Outcome runTransfer(const std::string& operation);

    Outcome outcome(bool failed, std::string error) {
        bringBack();
        Outcome seen;
        seen.failed = failed;
        seen.says = std::move(error);
        seen.slots = dynamic_cast<NodeList*>(simulator->node(kList))->value;
        for (const auto& entry : std::filesystem::directory_iterator(downloads.path()))
            seen.files.push_back(entry.path().filename().string());
        for (std::size_t i = 0; i < seen.slots.size(); ++i)
            if (!simulator->elements().isComplete(kList, i)) seen.broken.push_back(static_cast<int>(i));
        return seen;
    }

    testing::TemporaryFolder downloads{"ferlo-fault-downloads"};
    IncompleteElements leftovers{devices, clock};
    Fault fault_ = Fault::refuse;
    SimulatorOptions options_;
    bool struck_ = false;
};

const std::string kElement(512, 'e');
const std::vector<std::string> kBefore{"Keep", "Lead", "", ""};

Outcome FaultsTest::runTransfer(const std::string& operation) {
    auto list = transfers();
    const auto content = toLowerHex(kElement);
    std::optional<bool> failed;
    if (operation == "upload") {
        strike([](const auto& r) { return isChunk(r, "dwrite", 2, 3); }, kRefusal);
        failed = runUntilDone<bool>([&](auto done) { list->uploadAtIdx(2, "Fresh", content, done); });
    } else if (operation == "replace") {
        strike([](const auto& r) { return isChunk(r, "dwrite", 1, 0); }, kRefusal);
        failed = runUntilDone<bool>([&](auto done) { list->uploadAtIdx(1, "Lead", content, done); });
    } else if (operation == "download") {
        strike([](const auto& r) { return isChunk(r, "dread", 1, 2); }, kRefusal);
        failed = runUntilDone<bool>([&](auto done) { list->downloadAtIdx(1, done); });
    } else if (operation == "batch") {
        strike([](const auto& r) { return isChunk(r, "dwrite", 3, 2); }, kRefusal);
        const auto result = runUntilDone<ItemListTransfers::BatchResult>([&](auto done) {
            list->uploadIntoFreeSlots({{"One", content}, {"Two", content}}, done);
        });
        if (result) failed = result->failed;
    } else if (operation == "move") {
        strike([](const auto& r) { return startsWith(r, "dmove "); }, kRefusal);
        failed = runUntilDone<bool>([&](auto done) { list->moveFromIdxToIdx(0, 3, done); });
    } else if (operation == "rename") {
        strike([](const auto& r) { return isChunk(r, "dwrite", 1, -1); }, kRefusal);
        failed = runUntilDone<bool>([&](auto done) { list->renameAtIdx(1, "Solo", done); });
    }
    EXPECT_TRUE(failed.has_value()) << operation << " never ended";
    return outcome(failed.value_or(true), list->lastError);
}

const std::vector<std::string> kUploadedOne{"Keep", "Lead", "One", ""};
const std::vector<std::string> kMoved{"Lead", "", "Keep", ""};
const std::vector<std::string> kRenamed{"Keep", "Solo", "", ""};
const std::vector<std::string> kReplacedGone{"Keep", "", "", ""};

struct TransferCase {
    const char* operation;
    Fault fault;
    Outcome expected;
};

const TransferCase kTransferCases[] = {
    // A new element into a free slot, struck at its third chunk: never left half there.
    {"upload", Fault::refuse, {true, "the device refused chunk 3; the slot was emptied", kBefore, {}, {}}},
    {"upload", Fault::fail, {true, "the device refused chunk 3; the slot was emptied", kBefore, {}, {}}},
    {"upload", Fault::drop, {true, "to be removed when the device is back", kBefore, {}, {}}},
    {"upload", Fault::stall, {true, "to be removed when the device is back", kBefore, {}, {}}},
    {"upload", Fault::garbage, {true, "answer to chunk 3 could not be read; the slot was emptied", kBefore, {}, {}}},
    {"upload", Fault::restart, {true, "to be removed when the device is back", kBefore, {}, {}}},
    // An element replacing one of the same name, struck at its header: the
    // slot may hold either (here the device took the header, and holds a
    // broken "Lead"), so nothing is removed unasked and the user is told.
    {"replace", Fault::refuse, {true, "refused the element's header", kBefore, {}, {}}},
    {"replace", Fault::fail, {true, "the device refused chunk 3; the slot was emptied", kReplacedGone, {}, {}}},
    {"replace", Fault::drop, {true, "slot 1 may now hold an incomplete element \"Lead\"", kBefore, {}, {1}}},
    {"replace", Fault::stall, {true, "slot 1 may now hold an incomplete element \"Lead\"", kBefore, {}, {1}}},
    {"replace", Fault::garbage, {true, "slot 1 may now hold an incomplete element \"Lead\"", kBefore, {}, {1}}},
    {"replace", Fault::restart, {true, "slot 1 may now hold an incomplete element \"Lead\"", kBefore, {}, {}}},
    // A download struck at its second chunk writes no file at all.
    {"download", Fault::refuse, {true, "chunk 2 carries no element data", kBefore, {}, {}}},
    {"download", Fault::fail, {true, "chunk 3 carries no element data", kBefore, {}, {}}},
    {"download", Fault::drop, {true, "", kBefore, {}, {}}},
    {"download", Fault::stall, {true, "", kBefore, {}, {}}},
    {"download", Fault::garbage, {true, "chunk 2 carries no element data", kBefore, {}, {}}},
    {"download", Fault::restart, {true, "", kBefore, {}, {}}},
    // Two files into the two free slots, struck at the second file's second
    // chunk: the first stays, the second never stays half.
    {"batch", Fault::refuse, {true, "", kUploadedOne, {}, {}}},
    {"batch", Fault::fail, {true, "", kBefore, {}, {}}},
    {"batch", Fault::drop, {true, "", kUploadedOne, {}, {}}},
    {"batch", Fault::stall, {true, "", kUploadedOne, {}, {}}},
    {"batch", Fault::garbage, {true, "", kUploadedOne, {}, {}}},
    {"batch", Fault::restart, {true, "", kBefore, {}, {}}},
    // A move: refused, it did nothing; otherwise the device may have done it
    // although its answer never came, and the list shows what it holds.
    {"move", Fault::refuse, {true, "the device refused the move", kBefore, {}, {}}},
    {"move", Fault::fail, {false, "", kMoved, {}, {}}},
    {"move", Fault::drop, {true, "", kMoved, {}, {}}},
    {"move", Fault::stall, {true, "", kMoved, {}, {}}},
    {"move", Fault::garbage, {false, "", kMoved, {}, {}}},
    {"move", Fault::restart, {true, "", kBefore, {}, {}}},
    // A rename, likewise.
    {"rename", Fault::refuse, {true, "the device refused the new name", kBefore, {}, {}}},
    {"rename", Fault::fail, {false, "", kRenamed, {}, {}}},
    {"rename", Fault::drop, {true, "", kRenamed, {}, {}}},
    {"rename", Fault::stall, {true, "", kRenamed, {}, {}}},
    {"rename", Fault::garbage, {true, "answer to the new name could not be read", kRenamed, {}, {}}},
    {"rename", Fault::restart, {true, "", kBefore, {}, {}}},
};

std::string caseName(const char* operation, Fault fault) {
    std::string name = std::string(operation) + "_" + faultName(fault);
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class ElementTransferFaults : public FaultsTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(ElementTransferFaults, EndAsTheTableSays) {
    const auto& c = GetParam();
    start(c.fault, false);
    const auto seen = runTransfer(c.operation);
    EXPECT_EQ(seen.failed, c.expected.failed) << seen.says;
    EXPECT_NE(seen.says.find(c.expected.says), std::string::npos) << seen.says;
    EXPECT_EQ(seen.slots, c.expected.slots);
    EXPECT_EQ(seen.files, c.expected.files);
    EXPECT_EQ(seen.broken, c.expected.broken);
    EXPECT_TRUE(leftovers.waiting().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ElementTransferFaults, ::testing::ValuesIn(kTransferCases),
                         [](const auto& info) { return caseName(info.param.operation, info.param.fault); });

const Fault kFaults[] = {Fault::refuse, Fault::fail, Fault::drop, Fault::stall, Fault::garbage, Fault::restart};

class FirmwareFaults : public FaultsTest, public ::testing::WithParamInterface<Fault> {};

// 1000 bytes in packets of 256, struck at the second packet ("fail": a wrong
// count from the third on): the update ends as an error and the device keeps
// the firmware it has (it takes an image only once it is whole).
TEST_P(FirmwareFaults, EndInAnErrorAndLeaveTheDevicesFirmware) {
    start(GetParam(), false);
    FirmwareUpdates updates{devices};
    auto* handler = updates.getFWUpdateHandler(kId);
    ASSERT_NE(handler, nullptr);
    int packets = 0;
    strike([&packets](const std::string& r) { return startsWith(r, "upd ") && ++packets == 2; }, "-1");
    const auto result = runUntilDone<FWUpdateResult>([&](auto done) {
        handler->startFWUpdate(
            kId, "fw.bin", std::string(1000, 'f'), [](double) {}, done);
    });
    EXPECT_EQ(result, FWUpdateResult::error);
    EXPECT_FALSE(handler->lastError.empty());
    EXPECT_FALSE(handler->isRunning());
    bringBack();
    EXPECT_FALSE(simulator->firmware().image().has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, FirmwareFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return caseName("firmware", info.param); });

struct PasswordCase {
    Fault fault;
    bool ok;
    const char* device;  // the password the device holds afterwards
    const char* kept;    // the one the store keeps
};

// "old" to "new" on a locked device, struck at the write. The store keeps
// the new password only once the device showed that it took it (garbage for
// the write's answer hides nothing: the next request tells). When the link
// went before any answer, the device may hold either: the old one stays
// kept, and where the device took the new one the password prompt asks.
const PasswordCase kPasswordCases[] = {
    {Fault::refuse, false, "old", "old"}, {Fault::fail, true, "new", "new"},    {Fault::drop, false, "new", "old"},
    {Fault::stall, false, "new", "old"},  {Fault::garbage, true, "new", "new"}, {Fault::restart, false, "old", "old"},
};

class PasswordFaults : public FaultsTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordFaults, KeepTheOldPasswordUnlessTheDeviceTookTheNew) {
    const auto& c = GetParam();
    start(c.fault, true);
    ASSERT_TRUE(devices.isSecure(kId));
    strike([](const std::string& r) { return r.find("write root\\sys\\pwd:") != std::string::npos; }, "");
    const auto ok = runUntilDone<bool>([&](auto done) { changeDevicePassword(devices, store, kId, "new", done); });
    EXPECT_EQ(ok, c.ok);
    bringBack();
    EXPECT_EQ(simulator->password(), c.device);
    EXPECT_EQ(store.getPassword(kId), c.kept);
    EXPECT_EQ(devices.isSecure(kId), std::string(c.device) == c.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordFaults, ::testing::ValuesIn(kPasswordCases),
                         [](const auto& info) { return caseName("password", info.param.fault); });

}  // namespace
}  // namespace ferlo
