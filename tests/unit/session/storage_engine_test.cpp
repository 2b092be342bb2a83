#include "session/storage_engine.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "session/credential_store.h"
#include "test_support.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ferlo {
namespace {

namespace fs = std::filesystem;

constexpr char kA[] = "AA:BB:CC:DD:EE:01";
constexpr char kB[] = "AA:BB:CC:DD:EE:02";
const std::string kParseError = "storage_engine - _load: error in parsing JSON string. ";
const std::string kNoFile = "storage_engine - _load: storageEngineFile does not exists.";
const std::string kWriteError = "storage_engine - _store: error in writing the storage file. ";
const std::string kCredentialsFallback = "storage_engine - ERROR the credential store cannot be used";

// A fresh folder under the system's temporary folder for every test.
class StorageEngineTest : public ::testing::Test {
protected:
    // The real reads, unless a test makes them fail; file ages from the
    // test's table, never from the clock (unknown unless set).
    StoreFileAccess fileAccess() {
        StoreFileAccess files;
        files.readFile = [this](const std::string& path) {
            if (readFailure.empty()) return realFiles.readFile(path);
            return StoreFileAccess::ReadResult{StoreFileAccess::ReadStatus::failed, {}, readFailure};
        };
        files.fileAge = [this](const std::string& path) -> std::optional<Millis> {
            const auto it = ages.find(fs::path(path).filename().string());
            if (it == ages.end()) return std::nullopt;
            return it->second;
        };
        return files;
    }
    std::unique_ptr<StorageEngine> makeStore() {
        return std::make_unique<StorageEngine>(folder.string(), &keychain, fileAccess());
    }
    std::unique_ptr<StorageEngine> loadedStore() {
        auto store = makeStore();
        store->init();
        return store;
    }

    fs::path file() const { return folder / "storage_engine.json"; }
    void writeFile(const std::string& text, const fs::path& path = {}) const {
        std::ofstream(path.empty() ? file() : path, std::ios::binary) << text;
    }
    std::optional<std::string> readFile(const fs::path& path = {}) const {
        std::ifstream in(path.empty() ? file() : path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Json fileJson() const { return Json::parse(readFile().value_or(""), nullptr, false); }

    int linesStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const auto& line : printed) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    std::string readFailure;             // set: every read of the file fails with it
    std::map<std::string, Millis> ages;  // file name -> age
    StoreFileAccess realFiles = StoreFileAccess::onDisk();
    testing::TemporaryFolder temporary{"ferlo-store-test"};
    const fs::path& folder = temporary.path();
    InMemoryCredentialStore keychain;
    testing::CapturedLog log;
    std::vector<std::string>& printed = log.lines();
};

// ---- load and first write ----------------------------------------------------

TEST_F(StorageEngineTest, FirstStartWithoutAFileLogsAndTheFirstSetterCreatesIt) {
    auto store = loadedStore();
    EXPECT_EQ(printed, std::vector<std::string>{kNoFile});
    EXPECT_FALSE(readFile().has_value());
    EXPECT_EQ(store->getAlias(kA), "");

    store->setFavourite(kA, true);

    // Compact, one record, "physical_id" first.
    EXPECT_EQ(readFile(), R"([{"physical_id":"AA:BB:CC:DD:EE:01","favourite":true}])");
}

TEST_F(StorageEngineTest, WithoutAFolderEveryFileStepIsLoggedAndMemoryStillAnswers) {
    StorageEngine store("", &keychain);
    store.init();
    store.cacheAlias(kA, "Stage");

    EXPECT_EQ(printed,
              (std::vector<std::string>{"storage_engine - _load: error in getting applicationPrivateDirectory",
                                        "storage_engine - _store: error in getting applicationPrivateDirectory"}));
    EXPECT_EQ(store.getAlias(kA), "Stage");
    EXPECT_EQ(store.applicationPrivateDirectory(), "");
}

// A file the store cannot use is refused with the parsing message, the store
// starts empty, and the file is moved aside instead of being overwritten.
TEST_F(StorageEngineTest, UnreadableFileIsRefusedAndKeptAside) {
    struct Case {
        const char* name;
        std::string content;
        const char* reason;  // part of the logged error text
    };
    const Case cases[] = {
        {"object instead of array", R"({"physical_id":"AA:BB:CC:DD:EE:01","alias":"x"})", "not a JSON array"},
        {"truncated", R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"x)", "parse error"},
        {"empty", "", "parse error"},
        {"text", "hello", "parse error"},
        {"invalid UTF-8", "[{\"physical_id\":\"\xff\"}]", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // An earlier refusal already occupies the first name.
        writeFile("earlier", folder / "storage_engine.json.unreadable-1");
        writeFile(c.content);

        auto store = loadedStore();
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(printed[0].rfind(kParseError, 0), 0u) << printed[0];
        EXPECT_NE(printed[0].find(c.reason), std::string::npos) << printed[0];
        EXPECT_EQ(printed[1], "storage_engine - _load: the unreadable file was kept as " +
                                  (folder / "storage_engine.json.unreadable-2").string());
        EXPECT_EQ(store->getAlias(kA), "");

        store->cacheAlias(kB, "New");
        EXPECT_EQ(readFile(), R"([{"physical_id":"AA:BB:CC:DD:EE:02","alias":"New"}])");
        EXPECT_EQ(readFile(folder / "storage_engine.json.unreadable-2"), c.content);
        EXPECT_EQ(readFile(folder / "storage_engine.json.unreadable-1"), "earlier");
    }
}

// Keys keep their order, records and keys this version does not know are
// written back as they were, and numbers keep their integer or real form.
TEST_F(StorageEngineTest, WriteKeepsKeyOrderUnknownKeysAndOddRecords) {
    const std::string loaded = R"([{"physical_id":"AA:BB:CC:DD:EE:01","colour_hint":"red","browse_response":"root:{}",)"
                               R"("extra":{"z":1,"a":[2.0,3]}},)"
                               R"(42,"text",null,{"name":"no id"},{"physical_id":7,"alias":"numeric id"},)"
                               R"({"alias":"before id","physical_id":"AA:BB:CC:DD:EE:02"}])";
    writeFile(loaded);
    auto store = loadedStore();
    EXPECT_EQ(store->getBrowseResponse(kA), "root:{}");
    EXPECT_EQ(store->getAlias("7"), "");
    EXPECT_EQ(store->getAlias(kB), "before id");

    store->cacheAlias(kA, "Stage");
    store->cacheBrowseResponse(kB, "root:{\"type\":\"item\"}");

    EXPECT_EQ(
        readFile(),
        R"([{"physical_id":"AA:BB:CC:DD:EE:01","colour_hint":"red","browse_response":"root:{}",)"
        R"("extra":{"z":1,"a":[2.0,3]},"alias":"Stage"},)"
        R"(42,"text",null,{"name":"no id"},{"physical_id":7,"alias":"numeric id"},)"
        R"({"alias":"before id","physical_id":"AA:BB:CC:DD:EE:02","browse_response":"root:{\"type\":\"item\"}"}])");
}

// Values of the wrong type read as the neutral answer; setting the key
// replaces the value where it stands.
TEST_F(StorageEngineTest, WrongTypesReadNeutralAndAreReplacedInPlace) {
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":5,"favourite":"true","browse_response":["x"]},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:02","favourite":1,"alias":null}])");
    auto store = loadedStore();

    EXPECT_EQ(store->getAlias(kA), "");
    EXPECT_FALSE(store->isFavourite(kA));
    EXPECT_EQ(store->getBrowseResponse(kA), "");
    EXPECT_FALSE(store->isFavourite(kB));
    EXPECT_EQ(store->getAlias(kB), "");

    store->cacheAlias(kA, "Stage");
    store->setFavourite(kA, true);
    EXPECT_EQ(fileJson()[0].dump(),
              R"({"physical_id":"AA:BB:CC:DD:EE:01","alias":"Stage","favourite":true,"browse_response":["x"]})");
}

TEST_F(StorageEngineTest, LookupsAndSettersTakeTheFirstRecordOfAnIdentifier) {
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"first"},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:01","alias":"second","favourite":true}])");
    auto store = loadedStore();
    EXPECT_EQ(store->getAlias(kA), "first");
    EXPECT_FALSE(store->isFavourite(kA));

    store->cacheAlias(kA, "changed");
    EXPECT_EQ(fileJson()[0]["alias"], "changed");
    EXPECT_EQ(fileJson()[1]["alias"], "second");
}

// ---- setters -------------------------------------------------------------------

TEST_F(StorageEngineTest, OnlySetFavouriteNotifiesAndEverySetterWrites) {
    struct Case {
        const char* name;
        std::function<void(StorageEngine&)> set;
        std::string expectedRecord;
        int notifications;
    };
    const Case cases[] = {
        {"favourite", [](StorageEngine& s) { s.setFavourite(kA, true); },
         R"({"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}","favourite":true})", 1},
        {"favourite cleared", [](StorageEngine& s) { s.setFavourite(kA, false); },
         R"({"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}","favourite":false})", 1},
        {"alias", [](StorageEngine& s) { s.cacheAlias(kA, ""); },
         R"({"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}","alias":""})", 0},
        {"browse response", [](StorageEngine& s) { s.cacheBrowseResponse(kA, "root:{\"a\":1}"); },
         R"({"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{\"a\":1}"})", 0},
        {"tcp address", [](StorageEngine& s) { s.cacheTcpAddress(kA, "127.0.0.1:9000"); },
         R"({"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}","tcp_address":"127.0.0.1:9000"})", 0},
        {"password", [](StorageEngine& s) { s.cachePassword(kA, "pw"); },
         R"({"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}"})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A device known only by its cached browse response, and a second one.
        writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}"}])");
        auto store = loadedStore();
        int notified = 0;
        auto subscription = store->subscribe([&] { ++notified; });

        c.set(*store);
        EXPECT_EQ(notified, c.notifications);
        EXPECT_EQ(fileJson().dump(), "[" + c.expectedRecord + "]");

        // A device without a record gets one appended, in creation order.
        c.set(*store);
        store->cacheAlias(kB, "b");
        EXPECT_EQ(fileJson().size(), 2u);
        EXPECT_EQ(fileJson()[1].dump(), R"({"physical_id":"AA:BB:CC:DD:EE:02","alias":"b"})");
    }
}

// The network link puts these back into its history at start, so a device
// added by its address once is found again in the next run.
TEST_F(StorageEngineTest, TcpAddressesComeBackInTheNextRun) {
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","tcp_address":"10.0.0.5:80"},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:02","tcp_address":5},{"tcp_address":"10.0.0.9:80"},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:01","tcp_address":"10.0.0.6:80"},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:03","alias":"no address"}])");
    {
        auto store = loadedStore();
        EXPECT_EQ(store->getTcpAddress(kB), "");
        EXPECT_EQ(store->tcpAddresses(), (std::map<std::string, std::string>{{kA, "10.0.0.5:80"}}));
        store->cacheTcpAddress(kB, "127.0.0.1:9001");
    }
    auto next = loadedStore();
    EXPECT_EQ(next->tcpAddresses(),
              (std::map<std::string, std::string>{{kA, "10.0.0.5:80"}, {kB, "127.0.0.1:9001"}}));
}

// A text with a byte that is not UTF-8 must not stop the file from being
// written, or every later change of the session would be lost with it.
TEST_F(StorageEngineTest, InvalidUtf8InAValueDoesNotBlockWrites) {
    auto store = loadedStore();
    store->cacheAlias(kA, "Bad\xff");
    store->cacheAlias(kB, "Good");

    const auto written = fileJson();
    ASSERT_TRUE(written.is_array());
    EXPECT_EQ(written[0]["alias"], "Bad\xEF\xBF\xBD");
    EXPECT_EQ(written[1]["alias"], "Good");
    EXPECT_EQ(linesStartingWith("storage_engine - _store"), 0);
}

// The cached browse response serves the device's colour, name and alias while
// it is away: the passwords' values never reach the file, neither from a new
// browse nor from a file an earlier version wrote.
TEST_F(StorageEngineTest, SecretValuesAreBlankedInTheCachedBrowseResponse) {
    const std::string root = R"(root:{"type":"item"})";
    const std::string sys = R"(root\sys:{"type":"item"})";
    const std::string alias = R"(root\sys\alias:{"type":"item","value":"Stage"})";
    struct Case {
        const char* name;
        std::string response;
        std::string cached;
    };
    const Case cases[] = {
        {"both passwords",
         testing::rows({root, sys, R"(root\sys\pwd:{"type":"item","desc":"Password","value":"hunter2"})", alias,
                        R"(root\sys\wifi:{"type":"item"})", R"(root\sys\wifi\password:{"type":"item","value":"w1f1"})",
                        R"(root\sys\wifi\ssid:{"type":"item","value":"home"})"}),
         testing::rows({root, sys, R"(root\sys\pwd:{"type":"item","desc":"Password","value":""})", alias,
                        R"(root\sys\wifi:{"type":"item"})", R"(root\sys\wifi\password:{"type":"item","value":""})",
                        R"(root\sys\wifi\ssid:{"type":"item","value":"home"})"})},
        {"no secret, odd spacing kept",
         testing::rows({root, sys, R"(root\sys\gain:{"type": "float", "value": 1.000000})"}),
         testing::rows({root, sys, R"(root\sys\gain:{"type": "float", "value": 1.000000})"})},
        {"a number as password", testing::rows({root, sys, R"(root\sys\pwd:{"type":"item","value":1234})", alias}),
         testing::rows({root, sys, R"(root\sys\pwd:{"type":"item","value":""})", alias})},
        {"no value", testing::rows({root, sys, R"(root\sys\pwd:{"type":"item"})", alias}),
         testing::rows({root, sys, R"(root\sys\pwd:{"type":"item"})", alias})},
        {"row cut short", testing::rows({root, sys, R"(root\sys\pwd:{"type":"item","value":"hunt)", alias}),
         testing::rows({root, sys, R"(root\sys\pwd:"")", alias})},
    };
    VirtualClock clock;
    const auto treePaths = [&](const std::string& response) {
        NodesSystem tree(response, kA, clock);
        std::vector<std::string> paths;
        for (const auto& node : tree.allNodes) paths.push_back(node->getPath());
        return paths;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy still builds the tree it was taken from.
        EXPECT_EQ(treePaths(c.cached), treePaths(c.response));

        fs::remove(file());
        auto store = loadedStore();
        store->cacheBrowseResponse(kA, c.response);
        EXPECT_EQ(store->getBrowseResponse(kA), c.cached);
        EXPECT_EQ(fileJson()[0]["browse_response"], c.cached);

        // A file of an earlier version is cleaned at its next write.
        const Json earlier = Json::array({Json{{"physical_id", kA}, {"browse_response", c.response}}});
        writeFile(earlier.dump());
        auto next = loadedStore();
        EXPECT_EQ(next->getBrowseResponse(kA), c.cached);
        next->cacheAlias(kB, "b");
        EXPECT_EQ(fileJson()[0]["browse_response"], c.cached);
        for (const char* secret : {"hunter2", "w1f1", "1234", "hunt"})
            EXPECT_EQ(readFile()->find(secret), std::string::npos) << secret;
    }
}

// ---- atomic replacement --------------------------------------------------------

// A write that fails part-way (here: the disk is full) leaves the previous
// file whole and no temporary file behind.
TEST_F(StorageEngineTest, AFailedWriteLeavesThePreviousFileWhole) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    const std::string before = R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"kept"}])";
    writeFile(before);
    auto store = loadedStore();
    fs::create_symlink("/dev/full", store->temporaryFilePath());

    store->cacheAlias(kA, "lost");

    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(linesStartingWith(kWriteError), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(store->temporaryFilePath())));
    // The next write goes through and carries both changes.
    store->cacheBrowseResponse(kA, "root:{}");
    EXPECT_EQ(readFile(), R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"lost","browse_response":"root:{}"}])");
}

// A crash leaves its temporary file behind, and the next load removes it; a
// young one may be a second running copy's write in progress, and stays.
TEST_F(StorageEngineTest, OnlyOldLeftoversOfAnInterruptedWriteAreRemovedAtLoad) {
    struct Case {
        const char* file;
        std::optional<Millis> age;
        bool removed;
    };
    const Case cases[] = {
        {"storage_engine.json.tmp-99999", 2 * StorageEngine::kStaleTemporaryAge, true},
        {"storage_engine.json.tmp-99998", StorageEngine::kStaleTemporaryAge + 1, true},
        {"storage_engine.json.tmp-99997", StorageEngine::kStaleTemporaryAge, false},
        {"storage_engine.json.tmp-99996", 200, false},
        {"storage_engine.json.tmp-99995", std::nullopt, false},  // its age can not be told
        {"storage_engine.json.notes", 2 * StorageEngine::kStaleTemporaryAge, false},
    };
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"kept"}])");
    for (const auto& c : cases) {
        writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","al)", folder / c.file);
        if (c.age) ages[c.file] = *c.age;
    }

    auto store = loadedStore();
    EXPECT_EQ(store->getAlias(kA), "kept");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.file), !c.removed) << c.file;
}

// A file that is there but can not be read (locked by another program, a
// passing disk error) is not a corrupt one: the session starts empty, never
// writes over it, and the next start reads it again.
TEST_F(StorageEngineTest, AFileThatCanNotBeReadIsLeftAloneAndReadAgainAtTheNextStart) {
    const std::string onDisk = R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"Stage","favourite":true}])";
    writeFile(onDisk);
    readFailure = "could not open the file: Permission denied";
    {
        auto store = loadedStore();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0],
                  "storage_engine - _load: ERROR the storage file can not be read (could not open the file: Permission "
                  "denied); the store starts empty, and the file is left untouched and read again at the next start.");
        EXPECT_EQ(store->getAlias(kA), "");

        // The session's changes live in memory only.
        store->cacheAlias(kB, "New");
        store->setFavourite(kA, false);
        EXPECT_EQ(store->getAlias(kB), "New");
        EXPECT_EQ(linesStartingWith(kWriteError + "The file could not be read at start and is left as it was."), 2);
        EXPECT_EQ(readFile(), onDisk);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }

    readFailure.clear();
    auto next = loadedStore();
    EXPECT_EQ(next->getAlias(kA), "Stage");
    EXPECT_TRUE(next->isFavourite(kA));
}

// ---- setters before the load -------------------------------------------------------

// Whatever is set before init() survives the load, goes on top of the file's
// records, and nothing touches the file before it has been read.
TEST_F(StorageEngineTest, SettersBeforeTheLoadAreKeptAndDoNotOverwriteTheFile) {
    const std::string onDisk =
        R"([{"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}","alias":"Old"},{"physical_id":"X"}])";
    writeFile(onDisk);
    auto store = makeStore();
    store->setFavourite(kA, true);
    store->cacheAlias(kB, "Early");
    store->cachePassword(kB, "pw");

    EXPECT_EQ(readFile(), onDisk);
    EXPECT_EQ(store->getAlias(kB), "Early");  // answers from what it holds meanwhile
    EXPECT_TRUE(store->isFavourite(kA));

    store->init();
    EXPECT_EQ(store->getBrowseResponse(kA), "root:{}");
    EXPECT_EQ(store->getAlias(kA), "Old");
    EXPECT_TRUE(store->isFavourite(kA));
    EXPECT_EQ(store->getAlias(kB), "Early");
    EXPECT_EQ(store->getPassword(kB), "pw");
    EXPECT_EQ(readFile(),
              R"([{"physical_id":"AA:BB:CC:DD:EE:01","browse_response":"root:{}","alias":"Old","favourite":true},)"
              R"({"physical_id":"X"},{"physical_id":"AA:BB:CC:DD:EE:02","alias":"Early"}])");

    // A second init() does not load again over the session's changes.
    store->cacheAlias(kA, "New");
    writeFile(onDisk);
    store->init();
    EXPECT_EQ(store->getAlias(kA), "New");
}

// ---- passwords -------------------------------------------------------------------

TEST_F(StorageEngineTest, PasswordsGoToTheCredentialStoreNeverToTheFile) {
    {
        auto store = loadedStore();
        store->cachePassword(kA, "s3cret");
        EXPECT_EQ(store->getPassword(kA), "s3cret");
        EXPECT_EQ(store->getPassword(kB), "");
        EXPECT_EQ(keychain.secrets().at("ferlo-control/AA:BB:CC:DD:EE:01"), "s3cret");
        EXPECT_EQ(readFile(), R"([{"physical_id":"AA:BB:CC:DD:EE:01"}])");
    }
    // The next run finds it again through the device's record.
    auto store = loadedStore();
    EXPECT_EQ(store->getPassword(kA), "s3cret");

    // An empty password is kept as such, and nothing stays behind for it.
    store->cachePassword(kA, "");
    EXPECT_EQ(store->getPassword(kA), "");
    EXPECT_TRUE(keychain.secrets().empty());
    EXPECT_EQ(linesStartingWith(kCredentialsFallback), 0);
}

TEST_F(StorageEngineTest, APasswordInTheFileMovesToTheCredentialStoreAndLeavesTheFile) {
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","password":"old-pw","alias":"Amp"},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:02","password":""},{"password":"no id"},)"
              R"({"physical_id":"AA:BB:CC:DD:EE:01","password":"duplicate"}])");
    keychain.putSecret("ferlo-control/AA:BB:CC:DD:EE:02", "stale");

    auto store = loadedStore();

    EXPECT_EQ(store->getPassword(kA), "old-pw");
    EXPECT_EQ(store->getPassword(kB), "");
    EXPECT_EQ(keychain.secrets(), (std::map<std::string, std::string>{{"ferlo-control/AA:BB:CC:DD:EE:01", "old-pw"}}));
    // Rewritten at once, without any setter, once every password is safe.
    EXPECT_EQ(readFile(), R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"Amp"},{"physical_id":"AA:BB:CC:DD:EE:02"},)"
                          R"({},{"physical_id":"AA:BB:CC:DD:EE:01"}])");
}

// Without a usable credential store the passwords live in memory for the
// session: one log line, no further attempts, and never in the file.
TEST_F(StorageEngineTest, WithoutAUsableCredentialStorePasswordsStayInMemory) {
    struct Case {
        const char* name;
        bool noStore;
        bool available;
    };
    const Case cases[] = {{"no credential store", true, true}, {"store fails", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        InMemoryCredentialStore failing;
        failing.available = c.available;
        writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","password":"old-pw"},{"physical_id":"AA:BB:CC:DD:EE:02"}])");
        StorageEngine store(folder.string(), c.noStore ? nullptr : &failing);
        store.init();

        EXPECT_EQ(store.getPassword(kA), "old-pw");
        store.cachePassword(kB, "new-pw");
        store.cachePassword(kB, "newer-pw");
        EXPECT_EQ(store.getPassword(kB), "newer-pw");
        EXPECT_TRUE(store.passwordsInMemoryOnly());
        EXPECT_EQ(linesStartingWith(kCredentialsFallback), 1);
        // The first failure ends the attempts for the session.
        EXPECT_LE(failing.calls().size(), 1u);
        const auto text = readFile().value_or("");
        EXPECT_EQ(text.find("pw"), std::string::npos) << text;
        EXPECT_EQ(text.find("password"), std::string::npos) << text;
    }
}

// The credential store answers later than the user acts: a late answer does
// not replace a password typed meanwhile, and the order of the requests is
// the order of the changes.
TEST_F(StorageEngineTest, ALateCredentialAnswerDoesNotReplaceANewerPassword) {
    keychain.putSecret("ferlo-control/AA:BB:CC:DD:EE:01", "stored");
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01"},{"physical_id":"AA:BB:CC:DD:EE:02"}])");
    keychain.deferAnswers = true;
    auto store = loadedStore();
    EXPECT_EQ(store->getPassword(kA), "");  // not there yet
    EXPECT_TRUE(store->credentialWorkPending());

    store->cachePassword(kA, "typed");
    store->cachePassword(kB, "b1");
    store->cachePassword(kB, "");
    while (keychain.pendingCount() > 0) keychain.completePending();

    EXPECT_FALSE(store->credentialWorkPending());
    EXPECT_EQ(store->getPassword(kA), "typed");
    EXPECT_EQ(keychain.secrets(), (std::map<std::string, std::string>{{"ferlo-control/AA:BB:CC:DD:EE:01", "typed"}}));
}

TEST_F(StorageEngineTest, AnswersArrivingAfterTheStoreIsGoneAreDropped) {
    writeFile(R"([{"physical_id":"AA:BB:CC:DD:EE:01","password":"old-pw"},{"physical_id":"AA:BB:CC:DD:EE:02"}])");
    keychain.deferAnswers = true;
    auto store = loadedStore();
    store->cachePassword(kB, "pw");
    store.reset();

    keychain.completePending();
    keychain.completePending();
    EXPECT_EQ(keychain.secrets().count("ferlo-control/AA:BB:CC:DD:EE:01"), 1u);
}

}  // namespace
}  // namespace ferlo
