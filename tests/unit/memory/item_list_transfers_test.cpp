// The list operations against the simulated device over the in-memory link,
// in virtual time: what reaches the device, what it keeps, what lands in the
// downloads folder, and how every failure ends.

#include "memory/item_list_transfers.h"

#include "base/text.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "memory/element_format.h"
#include "memory/incomplete_elements.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "simulated_device_test.h"
#include "test_support.h"
#include "tree/node_list.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace ferlo {
namespace {

using testing::rows;

constexpr char kId[] = "AA:BB:CC:00:00:01";

const std::string kBrowse = rows({
    R"(root:{"type":"item","desc":"Memory"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Mem"})",
    R"(root\mem:{"type":"item"})",
    R"(root\mem\raw:{"type":"list","item_type":"pst_raw","size":256,"chunk":128,"value":["One","","",""]})",
    R"(root\mem\gz:{"type":"list","item_type":"pst_vfx","size":2048,"chunk":128,"gzip":true,"value":["Clean","",""]})",
    R"(root\mem\odd:{"type":"list","item_type":"pst_odd","size":300,"chunk":128,"value":["Made"]})",
    R"(root\mem\ir:{"type":"list","item_type":"wav_48000","size":64,"value":["Room",""]})",
    R"(root\mem\huge:{"type":"list","item_type":"pst","size":17000000,"chunk":128,"value":["Big"]})",
});

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ItemListTransfersTest : public testing::SimulatedDeviceTest {
protected:
    // Every test starts the device first, with the knobs it needs.
    void start(ElementStoreKnobs knobs = {}) {
        SimulatorOptions options;
        options.elementKnobs = std::move(knobs);
        startDevice(kId, kBrowse, std::move(options));
    }

    std::shared_ptr<ItemListTransfers> list(const std::string& path) {
        transfers = ItemListTransfers::create(
            devices, clock, kId, path,
            ItemListTransfers::Settings{downloads.path().string(),
                                        [this](std::string_view digits, int rate) -> std::optional<std::string> {
                                            wavRates.push_back(rate);
                                            return std::string(digits);
                                        }});
        return transfers;
    }

    // Runs an operation to its end; its failure flag, none when it never ended.
    template <typename Start>
    std::optional<bool> run(Start&& startOperation) {
        return runUntilDone<bool>(std::forward<Start>(startOperation));
    }

    std::vector<std::string> deviceNames(const std::string& path) {
        return dynamic_cast<NodeList*>(simulator->node(path))->value;
    }
    std::vector<std::string> downloadedFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(downloads.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testing::TemporaryFolder downloads{"ferlo-downloads"};
    std::shared_ptr<ItemListTransfers> transfers;
    std::vector<int> wavRates;
};

TEST_F(ItemListTransfersTest, UploadThenDownloadGivesTheFileBack) {
    start();
    struct Case {
        const char* path;
        std::string element;  // the file's bytes
        std::string extension;
    };
    std::string raw(256, '\0');
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(i);
    std::string preset(2048, '\0');
    std::memcpy(preset.data(), "{\"gain\":3}", 10);
    const Case cases[] = {
        {R"(root\mem\raw)", raw, "raw"},
        {R"(root\mem\gz)", preset, "vfx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto transfers = list(c.path);
        const bool gzip = std::string(c.path).ends_with("gz");
        const auto content = gzip ? compressedUploadDigits(*gzipCompress(c.element), 128) : toLowerHex(c.element);
        EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(1, "Fresh", content, done); }), false)
            << transfers->lastError;
        EXPECT_EQ(deviceNames(c.path)[1], "Fresh");
        EXPECT_EQ(transfers->cachedNames[1], "Fresh");
        EXPECT_DOUBLE_EQ(transfers->progress, 1.0);

        clock.advance(3000);  // the poll brings the device's list
        EXPECT_EQ(run([&](auto done) { transfers->downloadAtIdx(1, done); }), false) << transfers->lastError;
        // Trailing zeros of a compressed element are the padding to its size.
        std::string expected = c.element;
        if (gzip) expected.resize(10);
        EXPECT_EQ(readFile(downloads.path() / ("Fresh." + c.extension)), expected);
        EXPECT_EQ(transfers->lastSavedPath, (downloads.path() / ("Fresh." + c.extension)).string());
    }
}

TEST_F(ItemListTransfersTest, DownloadsAskForEveryChunkOnce) {
    start();
    struct Case {
        const char* path;
        std::size_t chunks;
    };
    // 300 bytes in chunks of 128: three chunks, the last one partly padding.
    // The compressed fixture element is far below one chunk.
    const Case cases[] = {{R"(root\mem\odd)", 3}, {R"(root\mem\gz)", 1}, {R"(root\mem\ir)", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto before = requestsStartingWith("dread ");
        auto transfers = list(c.path);
        EXPECT_EQ(run([&](auto done) { transfers->downloadAtIdx(0, done); }), false) << transfers->lastError;
        EXPECT_EQ(requestsStartingWith("dread ") - before, c.chunks);
        EXPECT_DOUBLE_EQ(transfers->progress, 1.0);
    }
    EXPECT_EQ(readFile(downloads.path() / "Made.odd").size(), 300u);
    // An impulse response goes through the WAV encoder, at the list's rate.
    EXPECT_EQ(wavRates, std::vector<int>{48000});
    EXPECT_EQ(readFile(downloads.path() / "Room.wav").size(), 128u);  // the 64 bytes' digits, from the fake encoder
}

TEST_F(ItemListTransfersTest, RenameDeleteMoveAndSwapChangeTheDevicesList) {
    start();
    auto transfers = list(R"(root\mem\raw)");
    const auto step = [&](auto&& operation, std::vector<std::string> expected) {
        EXPECT_EQ(run(operation), false) << transfers->lastError;
        EXPECT_EQ(deviceNames(R"(root\mem\raw)"), expected);
        EXPECT_EQ(transfers->cachedNames, expected);
        clock.advance(3000);
    };
    step([&](auto done) { transfers->renameAtIdx(0, "Uno", done); }, {"Uno", "", "", ""});
    step([&](auto done) { transfers->moveFromIdxToIdx(0, 3, done); }, {"", "", "Uno", ""});  // the gap after row 2
    step([&](auto done) { transfers->moveFromIdxToIdx(2, 4, done); }, {"", "", "", "Uno"});  // to the end
    step([&](auto done) { transfers->swapFromIdxToIdx(3, 0, done); }, {"Uno", "", "", ""});
    step([&](auto done) { transfers->deleteAtIdx(0, done); }, {"", "", "", ""});
}

TEST_F(ItemListTransfersTest, RefusalsFailAndPutTheRowsBack) {
    start({{"dmove", "dswap", "dwrite"}, 0});
    auto transfers = list(R"(root\mem\raw)");
    const std::vector<std::string> names{"One", "", "", ""};
    struct Case {
        const char* name;
        std::function<void(ItemListTransfers::Done)> operation;
    };
    const Case cases[] = {
        {"move", [&](auto done) { transfers->moveFromIdxToIdx(0, 2, done); }},
        {"swap", [&](auto done) { transfers->swapFromIdxToIdx(0, 1, done); }},
        {"delete", [&](auto done) { transfers->deleteAtIdx(0, done); }},
        {"rename", [&](auto done) { transfers->renameAtIdx(0, "Other", done); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.operation), true) << c.name;
        EXPECT_EQ(transfers->cachedNames, names) << c.name;
        EXPECT_FALSE(transfers->lastError.empty()) << c.name;
        EXPECT_EQ(deviceNames(R"(root\mem\raw)"), names) << c.name;
    }
}

TEST_F(ItemListTransfersTest, AnUploadThatBreaksOffLeavesNoHalfElement) {
    start({{}, 1});  // the second data chunk is refused
    auto transfers = list(R"(root\mem\gz)");
    std::string big(2048, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
    const auto content = compressedUploadDigits(*gzipCompress(big), 128);
    ASSERT_GT(content.size(), 2u * 256);
    EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(1, "Broken", content, done); }), true);
    EXPECT_NE(transfers->lastError.find("the slot was emptied"), std::string::npos) << transfers->lastError;
    EXPECT_EQ(deviceNames(R"(root\mem\gz)")[1], "");
    EXPECT_EQ(transfers->cachedNames[1], "");
}

TEST_F(ItemListTransfersTest, AnOperationEndsWhenTheDeviceGoes) {
    start();
    auto transfers = list(R"(root\mem\odd)");
    end->behaviour.answerDelay = 1000;
    std::optional<bool> failed;
    transfers->downloadAtIdx(0, [&](bool f) { failed = f; });
    clock.advance(1500);
    ASSERT_FALSE(failed);
    devices.getDevice(kId)->disconnect();
    clock.advance(100);
    EXPECT_EQ(failed, true);
    EXPECT_TRUE(downloadedFiles().empty());
    EXPECT_FALSE(transfers->isRunning());

    // No connection at all: the message can not be queued, and says so at once.
    failed.reset();
    transfers->downloadAtIdx(0, [&](bool f) { failed = f; });
    EXPECT_EQ(failed, true);
}

TEST_F(ItemListTransfersTest, BadRequestsFailBeforeAnythingIsSent) {
    start();
    auto transfers = list(R"(root\mem\raw)");
    const auto transferRequests = [&] { return requestsStartingWith("dwrite ") + requestsStartingWith("dread "); };
    struct Case {
        const char* name;
        std::function<void(ItemListTransfers::Done)> operation;
    };
    const Case cases[] = {
        {"a name the wire can not carry", [&](auto done) { transfers->renameAtIdx(0, "\xC3\xA9\xC3\xA9", done); }},
        {"a slot beyond the list", [&](auto done) { transfers->deleteAtIdx(4, done); }},
        {"a move out of the list", [&](auto done) { transfers->moveFromIdxToIdx(0, 5, done); }},
        {"an empty slot to download", [&](auto done) { transfers->downloadAtIdx(1, done); }},
        {"content that is no whole chunk",
         [&](auto done) { transfers->uploadAtIdx(1, "X", std::string(255, '0'), done); }},
        {"an empty content", [&](auto done) { transfers->uploadAtIdx(1, "X", "", done); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.operation), true) << c.name;
        EXPECT_FALSE(transfers->lastError.empty()) << c.name;
    }
    EXPECT_EQ(transferRequests(), 0u);
    auto huge = list(R"(root\mem\huge)");
    EXPECT_EQ(run([&](auto done) { huge->downloadAtIdx(0, done); }), true);
    EXPECT_NE(huge->lastError.find("element size 17000000"), std::string::npos) << huge->lastError;
}

// A device that answers downloads with what it likes.
TEST_F(ItemListTransfersTest, BadDownloadAnswersFailAndWriteNothing) {
    start();
    struct Case {
        const char* name;
        const char* path;
        std::string answer;
    };
    const std::string chunk(256, 'a');
    const Case cases[] = {
        {"no payload", R"(root\mem\raw)", R"(root\mem\raw:{"index":0,"chunk":1})"},
        {"odd payload", R"(root\mem\raw)", R"(root\mem\raw:{"index":0,"chunk":1,"value":"abc"})"},
        {"not hexadecimal", R"(root\mem\raw)", R"(root\mem\raw:{"index":0,"chunk":1,"value":"zz"})"},
        {"too few digits", R"(root\mem\raw)", R"(root\mem\raw:{"index":0,"chunk":1,"value":"00"})"},
        {"compressed size zero", R"(root\mem\gz)", R"(root\mem\gz:{"index":0,"value":")" + chunk + R"(","size":0})"},
        {"compressed size as big as the element", R"(root\mem\gz)",
         R"(root\mem\gz:{"index":0,"value":")" + chunk + R"(","size":2048})"},
        {"compressed data that is no gzip", R"(root\mem\gz)",
         R"(root\mem\gz:{"index":0,"value":")" + chunk + R"(","size":100})"},
        {"garbage", R"(root\mem\raw)", "\x01\x02 garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        intercept = [&](const std::string& request) -> std::optional<std::string> {
            if (startsWith(request, "dread ")) return c.answer;
            return std::nullopt;
        };
        auto transfers = list(c.path);
        EXPECT_EQ(run([&](auto done) { transfers->downloadAtIdx(0, done); }), true);
        EXPECT_FALSE(transfers->lastError.empty());
        EXPECT_TRUE(downloadedFiles().empty());
        EXPECT_TRUE(devices.isBrowsed(kId));  // a bad answer is no broken link
    }
}

TEST_F(ItemListTransfersTest, UploadIntoFreeSlotsTakesThemInOrderAndNamesStayUnique) {
    start();
    auto transfers = list(R"(root\mem\raw)");
    const auto content = toLowerHex(std::string(256, 'x'));
    std::vector<FilesMetadata> files{{"One", content}, {"One", content}, {"", content}, {"Four", content}};
    std::optional<ItemListTransfers::BatchResult> result;
    transfers->uploadIntoFreeSlots(files, [&](ItemListTransfers::BatchResult r) { result = r; });
    for (int i = 0; i < 500 && !result; ++i) clock.advance(20);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failed);  // the file without a name
    EXPECT_TRUE(result->excess);  // four files, three free slots
    // "One" was taken, then the batch's own "One - 1" was too.
    EXPECT_EQ(deviceNames(R"(root\mem\raw)"), (std::vector<std::string>{"One", "One - 1", "One - 2", ""}));
}

// A list whose element is no whole number of chunks: 300 bytes in chunks of
// 128 go up as they come down, in three chunks, the last one short.
TEST_F(ItemListTransfersTest, OddSizedElementsGoUpInTheChunksTheyComeDownIn) {
    start();
    auto transfers = list(R"(root\mem\odd)");
    std::string element(300, '\0');
    for (std::size_t i = 0; i < element.size(); ++i) element[i] = static_cast<char>(i * 13);
    const auto before = requestsStartingWith("dwrite ");
    EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(0, "Odd", toLowerHex(element), done); }), false)
        << transfers->lastError;
    EXPECT_EQ(requestsStartingWith("dwrite ") - before, 4u);  // the header and three chunks
    EXPECT_NE(end->requests().back().find(R"("chunk":3,"value":")" + toLowerHex(element.substr(256)) + "\"}"),
              std::string::npos);
    clock.advance(3000);
    EXPECT_EQ(run([&](auto done) { transfers->downloadAtIdx(0, done); }), false) << transfers->lastError;
    EXPECT_EQ(readFile(downloads.path() / "Odd.odd"), element);
    // A content that is not the element's size is still refused before anything goes.
    EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(0, "Short", toLowerHex(element.substr(1)), done); }), true);
    EXPECT_NE(transfers->lastError.find("dimension"), std::string::npos) << transfers->lastError;
}

// A compressed element comes back as the file that went up, its own zeros at
// the end included; only an element compressed with the padding to the
// list's size (as earlier uploads made them) loses that padding.
TEST_F(ItemListTransfersTest, CompressedElementsKeepTheirOwnTrailingZeros) {
    start();
    struct Case {
        const char* what;
        std::string compressed;  // what went up
        std::string file;        // what comes down
    };
    const std::string own = "abc" + std::string(100, '\0');
    std::string padded = "abc";
    padded.resize(2048, '\0');
    const Case cases[] = {
        {"the file's own zeros", own, own},
        {"padded to the list's size", padded, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto transfers = list(R"(root\mem\gz)");
        const auto content = compressedUploadDigits(*gzipCompress(c.compressed), 128);
        ASSERT_EQ(run([&](auto done) { transfers->uploadAtIdx(1, "Zeros", content, done); }), false);
        clock.advance(3000);
        ASSERT_EQ(run([&](auto done) { transfers->downloadAtIdx(1, done); }), false) << transfers->lastError;
        EXPECT_EQ(readFile(transfers->lastSavedPath), c.file);
        std::filesystem::remove(transfers->lastSavedPath);
    }
}

// A download never replaces a file: a taken name gets " (2)", " (3)"...,
// into the downloads folder or the one the user chose.
TEST_F(ItemListTransfersTest, DownloadsNeverReplaceAFile) {
    start();
    auto transfers = list(R"(root\mem\odd)");
    {
        std::ofstream mine(downloads.path() / "Made.odd", std::ios::binary);
        mine << "the user's own file";
    }
    for (const char* expected : {"Made (2).odd", "Made (3).odd"}) {
        EXPECT_EQ(run([&](auto done) { transfers->downloadAtIdx(0, done); }), false) << transfers->lastError;
        EXPECT_EQ(transfers->lastSavedPath, (downloads.path() / expected).string());
        EXPECT_EQ(readFile(transfers->lastSavedPath).size(), 300u);
    }
    EXPECT_EQ(readFile(downloads.path() / "Made.odd"), "the user's own file");

    testing::TemporaryFolder chosen{"ferlo-chosen"};
    std::optional<ItemListTransfers::BatchResult> result;
    transfers->downloadAll([&](ItemListTransfers::BatchResult r) { result = r; }, chosen.path().string());
    for (int i = 0; i < 500 && !result; ++i) clock.advance(20);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->failed);
    EXPECT_EQ(result->saved, std::vector<std::string>{(chosen.path() / "Made.odd").string()});
}

// Names are compared as the device stores them: no two slots end up with one name.
TEST_F(ItemListTransfersTest, NamesAreUniqueAsTheDeviceStoresThem) {
    start();
    auto transfers = list(R"(root\mem\raw)");
    const auto content = toLowerHex(std::string(256, 'x'));
    // "Oneé" would be stored as "One", beside the "One" in slot 0.
    EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(1, "One\xC3\xA9", content, done); }), false);
    EXPECT_EQ(deviceNames(R"(root\mem\raw)")[1], "One - 1");
    clock.advance(3000);
    EXPECT_EQ(run([&](auto done) { transfers->renameAtIdx(1, "\xC3\x89One", done); }), false);
    EXPECT_EQ(deviceNames(R"(root\mem\raw)")[1], "_One");
    EXPECT_EQ(transfers->cachedNames[1], "_One");  // the stored form, not the typed one
}

// An upload cut off by a dropped link leaves its element for the device's
// return: it is removed then, if its slot still holds it.
TEST_F(ItemListTransfersTest, AnElementLeftIncompleteGoesWhenTheDeviceIsBack) {
    start();
    std::vector<IncompleteElements::Outcome> reported;
    IncompleteElements leftovers{
        devices, clock, [&](const IncompleteElements::Element&, auto outcome) { reported.push_back(outcome); }};
    transfers =
        ItemListTransfers::create(devices, clock, kId, R"(root\mem\raw)", {downloads.path().string(), {}, &leftovers});
    intercept = [this](const std::string& request) -> std::optional<std::string> {
        if (request.find(R"("chunk":2,)") != std::string::npos) clock.callLater(0, [this] { end->dropLink(); });
        return std::nullopt;
    };
    // 512 bytes in chunks of 128 would be 4; 256 in 2: the second chunk never gets its answer.
    EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(2, "Half", toLowerHex(std::string(256, 'h')), done); }),
              true);
    ASSERT_TRUE(transfers->incomplete);
    EXPECT_EQ(transfers->incomplete->slot, 2);
    EXPECT_EQ(transfers->incomplete->name, "Half");
    EXPECT_TRUE(transfers->incomplete->removalPending);
    EXPECT_FALSE(transfers->incomplete->uncertain);
    EXPECT_EQ(deviceNames(R"(root\mem\raw)")[2], "Half");
    EXPECT_EQ(leftovers.waiting().size(), 1u);

    intercept = nullptr;
    devices.addConnection(kId);
    clock.advance(1000);
    EXPECT_EQ(deviceNames(R"(root\mem\raw)")[2], "");
    EXPECT_EQ(reported, std::vector<IncompleteElements::Outcome>{IncompleteElements::Outcome::removed});
    EXPECT_TRUE(leftovers.waiting().empty());

    // Left again, but by the time the device is back its slot holds another
    // element: that one is left alone.
    intercept = [this](const std::string& request) -> std::optional<std::string> {
        if (request.find(R"("chunk":2,)") != std::string::npos) clock.callLater(0, [this] { end->dropLink(); });
        return std::nullopt;
    };
    EXPECT_EQ(run([&](auto done) { transfers->uploadAtIdx(2, "Half", toLowerHex(std::string(256, 'h')), done); }),
              true);
    intercept = nullptr;
    dynamic_cast<NodeList*>(simulator->node(R"(root\mem\raw)"))->value[2] = "Theirs";
    devices.addConnection(kId);
    clock.advance(1000);
    EXPECT_EQ(deviceNames(R"(root\mem\raw)")[2], "Theirs");
    EXPECT_EQ(reported.back(), IncompleteElements::Outcome::gone);
}

}  // namespace
}  // namespace ferlo
