// The names of downloaded files and the writer that never replaces a file.

#include "memory/download_files.h"

#include "memory/file_path.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

std::string readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every entry of the folder (hidden ones too) by its UTF-8 name, with the
// bytes of the regular files.
std::map<std::string, std::string> folderContent(const fs::path& folder) {
    std::map<std::string, std::string> content;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = pathToUtf8(entry.path().filename());
        content[name] = entry.is_regular_file() ? readBytes(entry.path()) : std::string("<not a file>");
    }
    return content;
}

// Windows opens a device for these names whatever follows the first dot, and
// drops the dots and spaces that end a name.
TEST(DownloadFiles, ReservedDeviceNamesAndNameEndsAreMadeSafe) {
    struct Case {
        std::string part;
        std::string safe;
    };
    const Case cases[] = {
        {"CON", "CON_"},
        {"con", "con_"},
        {"Con.txt", "Con_.txt"},
        {"nul.tar.gz", "nul_.tar.gz"},
        {"PRN", "PRN_"},
        {"aUx", "aUx_"},
        {"COM1", "COM1_"},
        {"com9.log", "com9_.log"},
        {"LPT1", "LPT1_"},
        {"lpt5.x", "lpt5_.x"},
        {"COM\xC2\xB9", "COM\xC2\xB9_"},  // COM with a superscript one
        {"prn .txt", "prn _.txt"},        // the spaces before the dot do not count
        {"CONIN$", "CONIN$_"},
        // Names that only look like one.
        {"COM10", "COM10"},
        {"console", "console"},
        {"icon.txt", "icon.txt"},
        {"LPT", "LPT"},
        {"com1x", "com1x"},
        {"Con-Lead", "Con-Lead"},
        // The ends Windows would drop.
        {"Room.", "Room_"},
        {"Room ", "Room_"},
        {"Room. .", "Room___"},
        {"...", "___"},
        {"aux.", "aux_"},
    };
    for (const auto& c : cases) EXPECT_EQ(safeFileNamePart(c.part), c.safe) << c.part;

    struct FileCase {
        std::string name, extension, file;
    };
    const FileCase files[] = {
        {"con", "txt", "con_.txt"},
        {"LPT1", "vfx", "LPT1_.vfx"},
        {"Room", "aux", "Room.aux"},  // an extension names no device
        {"Lead", "vfx.", "Lead.vfx_"},
    };
    for (const auto& f : files) {
        const auto path = downloadFilePath("/downloads", f.name, f.extension);
        ASSERT_TRUE(path) << f.name;
        EXPECT_EQ(pathToUtf8(path->filename()), f.file);
    }
}

// A download never replaces a file: it takes the first free name, and the
// files that were there keep every byte.
TEST(WriteNewFile, TakesTheFirstFreeNameAndLeavesExistingFilesAlone) {
    struct Case {
        std::string label;
        std::vector<std::string> existing;
        std::string name;
        std::string written;
    };
    const Case cases[] = {
        {"free", {}, "Lead", "Lead.vfx"},
        {"taken", {"Lead.vfx"}, "Lead", "Lead (2).vfx"},
        {"twice taken", {"Lead.vfx", "Lead (2).vfx"}, "Lead", "Lead (3).vfx"},
        {"first gap", {"Lead.vfx", "Lead (3).vfx"}, "Lead", "Lead (2).vfx"},
        {"device name", {}, "con", "con_.vfx"},
        {"taken device name", {"con_.vfx"}, "con", "con_ (2).vfx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolder folder;
        std::map<std::string, std::string> before;
        for (const auto& name : c.existing) {
            writeBytes(folder.path() / name, "the user's own " + name);
            before[name] = "the user's own " + name;
        }
        std::string error;

        const auto path = writeNewFile(folder.path().string(), c.name, "vfx", "new bytes", error);

        ASSERT_TRUE(path) << error;
        EXPECT_EQ(*path, folder.path() / c.written);
        auto expected = before;
        expected[c.written] = "new bytes";
        EXPECT_EQ(folderContent(folder.path()), expected);  // and no temporary file left
    }
}

TEST(WriteNewFile, RepeatedDownloadsOfOneNameEachKeepTheirFile) {
    TemporaryFolder folder;
    std::string error;
    for (const char* bytes : {"first", "second", "third"})
        ASSERT_TRUE(writeNewFile(folder.path().string(), "Lead", "vfx", bytes, error)) << error;
    const std::map<std::string, std::string> expected = {
        {"Lead.vfx", "first"}, {"Lead (2).vfx", "second"}, {"Lead (3).vfx", "third"}};
    EXPECT_EQ(folderContent(folder.path()), expected);
}

// Something that is not a plain file holds the name: it is a taken name, and
// nothing is written through it.
TEST(WriteNewFile, FolderAndDanglingLinkCountAsTakenNames) {
    TemporaryFolder folder;
    fs::create_directory(folder.path() / "Lead.vfx");
    const auto target = folder.path() / "elsewhere";
    fs::create_symlink(target, folder.path() / "Lead (2).vfx");
    std::string error;

    const auto path = writeNewFile(folder.path().string(), "Lead", "vfx", "new bytes", error);

    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->filename(), "Lead (3).vfx");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "Lead (2).vfx"));
}

TEST(WriteNewFile, NonAsciiNamesRoundTrip) {
    const std::string name =
        "Caf\xC3\xA9 \xC3\x9C"
        "ber \xE2\x80\x94 \xE9\x9B\xA8";  // Café Über — 雨
    TemporaryFolder folder;
    const auto sub = folder.path() / pathFromUtf8(
                                         "T\xC3\xA9l\xC3\xA9"
                                         "chargements");
    fs::create_directory(sub);
    std::string error;

    const auto path = writeNewFile(pathToUtf8(sub), name, "wav", "bytes", error);

    ASSERT_TRUE(path) << error;
    EXPECT_EQ(pathToUtf8(path->filename()), name + ".wav");
    EXPECT_EQ(folderContent(sub), (std::map<std::string, std::string>{{name + ".wav", "bytes"}}));
    ASSERT_TRUE(writeNewFile(pathToUtf8(sub), name, "wav", "again", error)) << error;
    EXPECT_EQ(readBytes(sub / pathFromUtf8(name + " (2).wav")), "again");
}

TEST(WriteNewFile, FailsWithoutLeavingAnything) {
    TemporaryFolder folder;
    struct Case {
        std::string label, folder, name, extension;
    };
    const Case cases[] = {
        {"no such folder", (folder.path() / "missing").string(), "Lead", "vfx"},
        {"name refused", folder.path().string(), "..", "vfx"},
        {"no extension", folder.path().string(), "Lead", ""},
        {"no folder", "", "Lead", "vfx"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writeNewFile(c.folder, c.name, c.extension, "bytes", error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_TRUE(fs::is_empty(folder.path())) << c.label;
    }
}

// A folder the user may not write into: the write fails, says why, and
// leaves the folder as it was.
bool writeIntoAReadOnlyFolderKeepsNothing() {
    TemporaryFolder folder;
    writeBytes(folder.path() / "Lead.vfx", "the user's own");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const auto path = writeNewFile(folder.path().string(), "Lead", "vfx", "new bytes", error);
    fs::permissions(folder.path(), fs::perms::owner_all);
    const bool ok = !path && error.find("Permission denied") != std::string::npos &&
                    folderContent(folder.path()) == std::map<std::string, std::string>{{"Lead.vfx", "the user's own"}};
    if (!ok) std::fprintf(stderr, "wrote %s; error: %s\n", path ? path->c_str() : "nothing", error.c_str());
    return ok;
}

TEST(WriteNewFile, FolderThatIsNotWritableKeepsNothing) {
    if (::geteuid() != 0) {
        EXPECT_TRUE(writeIntoAReadOnlyFolderKeepsNothing());
        return;
    }
    // Folder permissions bind everyone but root: as root the write runs in a
    // child process that gave its rights up first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && writeIntoAReadOnlyFolderKeepsNothing() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace ferlo
