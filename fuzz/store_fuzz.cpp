// libFuzzer target: the local store's file, as found on disk, then one write.
#include "base/debug_log.h"
#include "session/credential_store.h"
#include "session/storage_engine.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// Each run sets up the folder from scratch, plants the input as the store's file, then starts a
// store on it and queries one fixed device ID.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Set up once per process: the process ID in the name keeps fuzzers running side by side out
    // of each other's folder.
    static const std::filesystem::path folder = [] {
        ferlo::setDebugPrintSink([](std::string_view) {});
        auto made = std::filesystem::temp_directory_path() / ("ferlo-store-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    // Whatever the previous input's run left here must go, or a result would depend on more than
    // the current input.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, so the bytes are flushed to the file before the store
        // is started.
        std::ofstream file(folder / "storage_engine.json", std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ferlo::InMemoryCredentialStore credentials;
    ferlo::StorageEngine store(folder.string(), &credentials);
    store.init();
    (void)store.getAlias("AA:BB:CC:DD:EE:FF");
    (void)store.isFavourite("AA:BB:CC:DD:EE:FF");
    (void)store.getPassword("AA:BB:CC:DD:EE:FF");
    store.setFavourite("AA:BB:CC:DD:EE:FF", true);
    return 0;
}
