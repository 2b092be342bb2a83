// The local store on the real file system: a file that is there but can not
// be read is left alone, and only temporary files old by their real
// modification time are removed at load.

#include "session/storage_engine.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace ferlo {
namespace {

namespace fs = std::filesystem;

// What stands at the store's path and can not be read as a file: the store
// starts empty, writes nothing over it and moves nothing aside.
TEST(StoreFiles, WhatCanNotBeReadStaysAsItWas) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* error;  // part of the logged reason
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "could not read the file"},
        {"a link to itself", [](const fs::path& file) { fs::create_symlink(file.filename(), file); },
         "could not open the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder folder("ferlo-store-files");
        const auto file = folder.path() / "storage_engine.json";
        c.make(file);
        testing::CapturedLog log;

        StorageEngine store(folder.path().string(), nullptr);
        store.init();
        store.cacheAlias("AA:BB:CC:DD:EE:01", "Stage");

        const auto refused = log.startingWith("storage_engine - _load: ERROR the storage file can not be read (");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find(c.error), std::string::npos) << refused[0];
        EXPECT_EQ(store.getAlias("AA:BB:CC:DD:EE:01"), "Stage");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
        EXPECT_EQ(entries, 1u);
        const auto standing = fs::symlink_status(file);
        EXPECT_TRUE(fs::is_directory(standing) || fs::is_symlink(standing));
    }
}

// A leftover of a crash is old; a second running copy's write in progress is
// young and stays.
TEST(StoreFiles, OnlyTemporaryFilesOlderThanAMinuteAreRemovedAtLoad) {
    testing::TemporaryFolder folder("ferlo-store-files");
    const auto old = folder.path() / "storage_engine.json.tmp-1001";
    const auto young = folder.path() / "storage_engine.json.tmp-1002";
    std::ofstream(old) << "[";
    std::ofstream(young) << "[";
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    fs::last_write_time(young, fs::file_time_type::clock::now() - std::chrono::seconds(10));
    std::ofstream(folder.path() / "storage_engine.json") << R"([{"physical_id":"AA:BB:CC:DD:EE:01","alias":"Stage"}])";

    StorageEngine store(folder.path().string(), nullptr);
    store.init();

    EXPECT_EQ(store.getAlias("AA:BB:CC:DD:EE:01"), "Stage");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(young));
}

}  // namespace
}  // namespace ferlo
