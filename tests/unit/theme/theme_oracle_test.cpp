// Our schemes against the reference package itself: tools/color_oracle runs
// @material/material-color-utilities 0.3.0 under node for a table of seeds,
// and every role, light and dark, must match to the bit.
#include "ui/theme/color_scheme.h"

#include "argb_hex.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// POSIX leaves declaring this to the program. runOracle passes it on so that node starts with the
// environment of the test process.
extern char** environ;

namespace ferlo {
namespace {

using testing::argbHex;

struct Seed {
    const char* name;
    std::uint32_t argb;
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const Seed& seed, std::ostream* out) { *out << argbHex(seed.argb); }

const Seed kSeeds[] = {
    {"base", 0xFFA2574F},      {"green500", 0xFF4CAF50},   {"orange500", 0xFFFF9800}, {"blue500", 0xFF2196F3},
    {"brown500", 0xFF795548},  {"yellow500", 0xFFFFEB3B},  {"pureGreen", 0xFF00FF00}, {"pureBlue", 0xFF0000FF},
    {"white", 0xFFFFFFFF},     {"black", 0xFF000000},      {"grey", 0xFF808080},      {"deviceBlue", 0xFF3C71BF},
    {"deviceRed", 0xFFFF0000}, {"deviceCyan", 0xFF00E5FF},
};

const std::filesystem::path kSourceDir = FERLO_SOURCE_DIR;
const char* const kInstallHint =
    "; run scripts/install-deps.sh from the repository root to install node and the package";

// Runs `node oracle.mjs SEEDS...` without a shell; its standard output, or an error.
bool runOracle(const std::vector<std::string>& seeds, std::string& output, std::string& error) {
    const std::filesystem::path script = kSourceDir / "tools/color_oracle/oracle.mjs";
    // Checked before the start, so a missing package gives a message with its remedy instead of a
    // module error from node.
    if (!std::filesystem::exists(kSourceDir / "tools/color_oracle/node_modules/@material/material-color-utilities")) {
        error = "the reference package is missing under tools/color_oracle/node_modules" + std::string(kInstallHint);
        return false;
    }
    std::vector<std::string> args{"node", script.string()};
    args.insert(args.end(), seeds.begin(), seeds.end());
    // argv holds pointers into args, so args must not grow or go away from here until the spawn is
    // done. The null pointer ends the list, as exec expects.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in order: its standard output becomes the pipe, then both
    // original ends are closed. Standard error is left alone, so node's messages reach the test
    // log.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end first: while a copy is open, read would wait forever
    // instead of reporting the end of the output.
    close(pipeFds[1]);
    // posix_spawnp returns the error number itself and need not set errno, hence
    // strerror(spawned). No child exists here, so only the read end is left to close.
    if (spawned != 0) {
        close(pipeFds[0]);
        error = std::string("cannot start node: ") + std::strerror(spawned) + kInstallHint;
        return false;
    }
    char buffer[4096];
    // Drains the pipe before waitpid. The other way round, a child with more output than the pipe
    // holds would block in write while the parent waits for it.
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "node oracle.mjs failed (its error output is above)" + std::string(kInstallHint);
        return false;
    }
    return true;
}

// googletest makes a new fixture for each seed, so the answers are static. A failure is kept in
// error_ and fails each case with the same text rather than ending the set-up.
class ThemeOracle : public ::testing::TestWithParam<Seed> {
protected:
    // One node run for the whole table.
    static void SetUpTestSuite() {
        std::vector<std::string> seeds;
        for (const Seed& seed : kSeeds) seeds.push_back(argbHex(seed.argb));
        std::string output;
        if (!runOracle(seeds, output, error_)) return;
        // Exceptions are off, so broken JSON comes back as a discarded value and is reported
        // through error_.
        reference_ = nlohmann::ordered_json::parse(output, nullptr, false);
        if (reference_.is_discarded() || !reference_.is_object()) error_ = "the oracle's output is not a JSON object";
    }

    static std::string error_;
    static nlohmann::ordered_json reference_;
};

std::string ThemeOracle::error_;
nlohmann::ordered_json ThemeOracle::reference_;

TEST_P(ThemeOracle, EveryRoleMatchesThePackage) {
    ASSERT_TRUE(error_.empty()) << error_;
    const Seed& seed = GetParam();
    const auto entry = reference_.find(argbHex(seed.argb));
    ASSERT_NE(entry, reference_.end()) << "the oracle did not answer for " << argbHex(seed.argb);
    for (const bool dark : {false, true}) {
        const char* mode = dark ? "dark" : "light";
        ASSERT_TRUE(entry->contains(mode)) << mode;
        const nlohmann::ordered_json& expected = (*entry)[mode];
        const ColorScheme ours = colorSchemeFromSeed(seed.argb, dark);
        for (const ColorRole& role : colorSchemeRoles()) {
            const std::string name(role.name);
            if (!expected.contains(name) || !expected[name].is_string()) {
                ADD_FAILURE() << mode << " " << name << ": not in the oracle's output";
                continue;
            }
            EXPECT_EQ(argbHex(ours.*role.member), expected[name].get<std::string>()) << mode << " " << name;
        }
        // The loop finds roles the oracle lacks; the equal count then shows that it has none of
        // its own that the scheme lacks.
        EXPECT_EQ(expected.size(), colorSchemeRoles().size()) << mode << ": the oracle lists other roles";
    }
}

// The seed's name ends the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Seeds, ThemeOracle, ::testing::ValuesIn(kSeeds),
                         [](const ::testing::TestParamInfo<Seed>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ferlo
