// The credential store against the desktop's real keyring. Run twice by
// CTest: once with a private session bus and an unlocked keyring
// (SecretService.*), once with no session bus at all (NoSecretService.*).

#include "base/debug_log.h"
#include "platform/keychain_credential_store.h"
#include "session/storage_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ferlo {
namespace {

namespace fs = std::filesystem;

constexpr char kDevice[] = "AA:BB:CC:DD:EE:42";

// Runs the event loop until `done` holds; a keyring answers within
// milliseconds, the limit only keeps a broken run from hanging.
bool runUntil(const std::function<bool()>& done, int limitMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is looked at before the clock, so one that already holds returns true without
    // running an event. The limit is checked between passes and does not cut short a handler that
    // is running.
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One call to the store, waited for.
CredentialResult call(const std::function<void(CredentialStore::Done)>& operation) {
    std::optional<CredentialResult> result;
    operation([&](const CredentialResult& r) { result = r; });
    // EXPECT and not ASSERT, as gtest's fatal macros can not be used in a function that returns a
    // value. After a time-out the caller gets a default result and goes on.
    EXPECT_TRUE(runUntil([&] { return result.has_value(); })) << "the credential store never answered";
    return result.value_or(CredentialResult{});
}

class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // One random tag names both the folder and the keyring service, so entries that a broken
        // run left in the keyring are not met by the next.
        const auto tag = std::to_string(random());
        folder = fs::temp_directory_path() / ("ferlo-keyring-test-" + tag);
        fs::create_directories(folder);
        service = QStringLiteral("Ferlo-Control test ") + QString::fromStdString(tag);
        setDebugPrintSink([this](std::string_view piece) {
            // A piece that is just the line break ends a message; the pieces before it are joined
            // in `line` until then.
            if (piece == "\n") {
                printed.push_back(line);
                line.clear();
            } else {
                line += piece;
            }
        });
    }
    void TearDown() override {
        // The sink points into this fixture, so it has to go before the object does.
        resetDebugPrintSink();
        fs::remove_all(folder);
    }

    std::string fileText() const {
        std::ifstream in(folder / "storage_engine.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int fallbackLines() const {
        int count = 0;
        for (const auto& l : printed) count += l.find("credential store cannot be used") != std::string::npos ? 1 : 0;
        return count;
    }

    fs::path folder;
    QString service;
    std::vector<std::string> printed;
    std::string line;
};

using SecretService = KeyringTest;
using NoSecretService = KeyringTest;

TEST_F(SecretService, StoresReadsAndRemovesASecret) {
    KeychainCredentialStore keyring(service);
    const std::string name = StorageEngine::credentialName(kDevice);
    // A space, a colon, a backslash and a quote: text that would come back changed if a layer on
    // the way escaped or split it.
    const std::string secret = "pa ss:w0rd\\\"!";

    EXPECT_EQ(call([&](auto done) { keyring.readSecret(name, done); }).status, CredentialStatus::notFound);
    const auto stored = call([&](auto done) { keyring.storeSecret(name, secret, done); });
    ASSERT_EQ(stored.status, CredentialStatus::ok) << stored.error;

    const auto read = call([&](auto done) { keyring.readSecret(name, done); });
    EXPECT_EQ(read.status, CredentialStatus::ok) << read.error;
    EXPECT_EQ(read.secret, secret);

    EXPECT_EQ(call([&](auto done) { keyring.removeSecret(name, done); }).status, CredentialStatus::ok);
    EXPECT_EQ(call([&](auto done) { keyring.readSecret(name, done); }).status, CredentialStatus::notFound);
}

// A password given in one run is there in the next, and neither it nor one
// found in an old file is left in the file.
TEST_F(SecretService, TheStoreKeepsPasswordsInTheKeyringAcrossRuns) {
    KeychainCredentialStore keyring(service);
    {
        // The stream is a temporary, closed at the end of the statement and so before the store
        // loads the file.
        std::ofstream(folder / "storage_engine.json")
            << R"([{"physical_id":"AA:BB:CC:DD:EE:01","password":"from-the-file","alias":"Old"}])";
        StorageEngine store(folder.string(), &keyring);
        store.init();
        store.cachePassword(kDevice, "typed-pw");
        // The keyring answers through the event loop, so the results are looked at once no work is
        // pending.
        ASSERT_TRUE(runUntil([&] { return !store.credentialWorkPending(); }));
        EXPECT_FALSE(store.passwordsInMemoryOnly());
        EXPECT_EQ(fallbackLines(), 0);
    }
    // The old record loses its password and keeps its alias; the new device gets a record with
    // nothing but its id.
    EXPECT_EQ(fileText(), R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"Old"},{"physical_id":"AA:BB:CC:DD:EE:42"}])");

    // A second store on the same folder stands for the next run. The file was just seen to hold no
    // password, so what this store returns must come from the keyring.
    StorageEngine next(folder.string(), &keyring);
    next.init();
    ASSERT_TRUE(runUntil([&] { return !next.credentialWorkPending(); }));
    EXPECT_EQ(next.getPassword(kDevice), "typed-pw");
    EXPECT_EQ(next.getPassword("AA:BB:CC:DD:EE:01"), "from-the-file");

    // Removing the folder does not reach the keyring, so the two entries are taken out here.
    for (const auto* id : {kDevice, "AA:BB:CC:DD:EE:01"}) {
        call([&](auto done) { keyring.removeSecret(StorageEngine::credentialName(id), done); });
    }
}

TEST_F(NoSecretService, TheKeyringFailsAndPasswordsStayInMemory) {
    KeychainCredentialStore keyring(service);
    const auto stored = call([&](auto done) { keyring.storeSecret("ferlo-control/x", "pw", done); });
    EXPECT_EQ(stored.status, CredentialStatus::failed);
    std::cout << "without a keyring: " << stored.error << "\n";

    StorageEngine store(folder.string(), &keyring);
    store.init();
    store.cachePassword(kDevice, "typed-pw");
    ASSERT_TRUE(runUntil([&] { return !store.credentialWorkPending(); }));
    // The second password comes when the keyring has already failed: the newer one must win, and
    // the fallback must still be logged just once.
    store.cachePassword(kDevice, "second-pw");
    ASSERT_TRUE(runUntil([&] { return !store.credentialWorkPending(); }));

    EXPECT_TRUE(store.passwordsInMemoryOnly());
    EXPECT_EQ(store.getPassword(kDevice), "second-pw");
    EXPECT_EQ(fallbackLines(), 1);
    EXPECT_EQ(fileText(), R"([{"physical_id":"AA:BB:CC:DD:EE:42"}])");
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    // runUntil processes events through the application object, so it has to exist before the
    // first test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
