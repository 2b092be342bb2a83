// The local store is killed in the middle of its writes, again and again:
// whatever moment the kill hits, the file left behind must be one whole
// version, the one before the interrupted write or the one it was writing.

#include "base/debug_log.h"
#include "session/storage_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ferlo {
namespace {

namespace fs = std::filesystem;

constexpr int kDevices = 4;
constexpr std::size_t kFillerSize = 64 * 1024;  // a quarter of a megabyte per file: a write takes a while
constexpr int kMaxRounds = 100;
constexpr int kWantedMidWriteKills = 5;

std::string deviceID(int k) { return "AA:BB:CC:DD:EE:0" + std::to_string(k); }

// A browse response that shows whether it arrived whole: its version at both
// ends and a known length in between.
std::string payload(long version, int device) {
    const std::string tag = "v" + std::to_string(version) + "-d" + std::to_string(device);
    return tag + "|" + std::string(kFillerSize, static_cast<char>('a' + device)) + "|" + tag;
}

// The version a payload carries, or -1 when it is not a whole payload.
long versionOf(const std::string& text, int device) {
    const auto bar = text.find('|');
    if (bar == std::string::npos) return -1;
    const std::string tag = text.substr(0, bar);
    if (text != tag + "|" + std::string(kFillerSize, static_cast<char>('a' + device)) + "|" + tag) return -1;
    const auto dash = tag.find("-d");
    if (tag.size() < 2 || tag[0] != 'v' || dash == std::string::npos) return -1;
    if (tag.substr(dash + 2) != std::to_string(device)) return -1;
    return std::stol(tag.substr(1, dash - 1));
}

// The child: rewrites every device's browse response with ever newer
// versions, continuing from what the last run left, until it is killed.
[[noreturn]] void writeForever(const std::string& folder, pid_t parent, int progress) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(3);
    setDebugPrintSink([](std::string_view) {});
    StorageEngine store(folder, nullptr);
    store.init();
    // Tells the parent how far it got, so that the kill can be timed to land
    // among the writes whatever the speed of this build and machine.
    if (write(progress, "L", 1) != 1) _exit(4);
    long version = 0;
    for (int k = 0; k < kDevices; ++k) version = std::max(version, versionOf(store.getBrowseResponse(deviceID(k)), k));
    // Bounded, in case nobody is left to kill it.
    for (int i = 0; i < 100000; ++i) {
        ++version;
        for (int k = 0; k < kDevices; ++k) {
            store.cacheBrowseResponse(deviceID(k), payload(version, k));
            if (write(progress, "W", 1) != 1) _exit(4);
        }
    }
    _exit(0);
}

// Kills and reaps the writer when a failed assertion leaves the round early.
struct ChildGuard {
    pid_t pid = 0;
    ~ChildGuard() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

struct FolderGuard {
    fs::path path;
    ~FolderGuard() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StoreUnderKill, TheFileIsAlwaysAWholeVersion) {
    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    const fs::path folder = fs::temp_directory_path() / ("ferlo-store-kill-" + std::to_string(seed));
    fs::create_directories(folder);
    const FolderGuard removeAtEnd{folder};
    const fs::path file = folder / "storage_engine.json";

    std::array<long, kDevices> lastVersions{};
    int midWriteKills = 0;
    int rounds = 0;
    for (; rounds < kMaxRounds && midWriteKills < kWantedMidWriteKills; ++rounds) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t parent = getpid();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            writeForever(folder.string(), parent, progress[1]);
        }
        ChildGuard writer{child};
        close(progress[1]);
        // The first write after the load shows how long one takes; the kill
        // then comes at a random moment within the next two.
        char mark = 0;
        ASSERT_EQ(read(progress[0], &mark, 1), 1) << "the writer died while loading in round " << rounds;
        const auto loadedAt = std::chrono::steady_clock::now();
        ASSERT_EQ(read(progress[0], &mark, 1), 1) << "the writer died in its first write in round " << rounds;
        const auto oneWrite = std::chrono::steady_clock::now() - loadedAt;
        std::uniform_int_distribution<long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(oneWrite).count() * 2);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        close(progress[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        writer.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << rounds;

        // The interrupted write's temporary file tells that the kill hit one.
        if (fs::exists(folder / ("storage_engine.json.tmp-" + std::to_string(child)))) ++midWriteKills;
        ASSERT_TRUE(fs::exists(file)) << "the file vanished in round " << rounds;

        const auto records = Json::parse(readAll(file), nullptr, false);
        ASSERT_TRUE(records.is_array()) << "round " << rounds << ": not a whole JSON array";
        ASSERT_GE(records.size(), 1u);
        // Every value is whole, and none went back to an older version.
        for (std::size_t k = 0; k < records.size(); ++k) {
            ASSERT_EQ(records[k]["physical_id"], deviceID(static_cast<int>(k)));
            const long version = versionOf(records[k]["browse_response"].get<std::string>(), static_cast<int>(k));
            ASSERT_GT(version, 0) << "round " << rounds << ": device " << k << " holds a broken value";
            ASSERT_GE(version, lastVersions[k]) << "round " << rounds << ": device " << k << " went back";
            lastVersions[k] = version;
        }
        for (std::size_t k = records.size(); k < lastVersions.size(); ++k) {
            ASSERT_EQ(lastVersions[k], 0) << "round " << rounds << ": device " << k << " was lost";
        }
    }
    const long lastVersion = lastVersions[0];
    std::cout << rounds << " kills, " << midWriteKills << " in the middle of a write, last version " << lastVersion
              << "\n";
    EXPECT_GT(midWriteKills, 0) << "no kill hit a write: the test proved nothing";
    EXPECT_GT(lastVersion, 0) << "no write ever finished";

    // The next start, once they are a few minutes old, clears what the
    // interrupted writes left (a young one may be another copy's write).
    for (const auto& entry : fs::directory_iterator(folder))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    {
        setDebugPrintSink([](std::string_view) {});
        StorageEngine store(folder.string(), nullptr);
        store.init();
        resetDebugPrintSink();
        EXPECT_EQ(versionOf(store.getBrowseResponse(deviceID(0)), 0), lastVersion);
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "storage_engine.json");
    }
}

}  // namespace
}  // namespace ferlo
