/*
 * Holds what the command line tool needs around its commands: usage messages, file reading and the
 * search for the command word. The file readers report their own failures on standard error, so a
 * caller that gets none needs no message of its own. splitCommandLine prints nothing and hands its
 * error back as text.
 */
#include "cli/cli_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace ferlo {

int usageError(const std::string& message) {
    std::cerr << "ferloctl: " << message << "\nTry 'ferloctl --help'.\n";
    return kExitUsage;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "ferloctl: cannot read " << path << ": " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        std::cerr << "ferloctl: cannot read " << path << '\n';
        return std::nullopt;
    }
    return content.str();
}

std::optional<std::string> readPasswordFile(const std::string& path) {
    auto content = readWholeFile(path);
    if (!content) return std::nullopt;
    // Cuts at the first CR or LF, so both line end styles work; without one the whole content is
    // the password.
    const auto end = content->find_first_of("\r\n");
    if (end != std::string::npos) content->resize(end);
    return content;
}

namespace {

// These must be known here, or an option's value would be taken for the command.
const std::set<std::string> kOptionsWithValue = {"--sim",      "--tcp",       "--serial",  "--sim-password",
                                                 "--password", "--password-file", "--store-dir", "--timeout",
                                                 "--seconds",  "--apply",   "--out", "--new-password-file"};
const std::set<std::string> kFlags = {"--verbose", "--ask-password"};

}  // namespace

SplitCommandLine splitCommandLine(const std::vector<std::string>& words) {
    SplitCommandLine split;
    std::size_t i = 0;
    for (; i < words.size(); ++i) {
        const auto& word = words[i];
        if (word.rfind("--", 0) != 0) break;
        if (kFlags.count(word)) {
            split.arguments.push_back(word);
        } else if (kOptionsWithValue.count(word)) {
            split.arguments.push_back(word);
            // The next word is taken whatever it looks like. "--timeout 5 list x" gives the
            // command list with the arguments --timeout, 5 and x.
            if (i + 1 < words.size()) split.arguments.push_back(words[++i]);
        } else {
            split.error = "unknown option: " + word;
            return split;
        }
    }
    if (i == words.size()) {
        split.error = "a command is needed";
        return split;
    }
    split.command = words[i];
    // Words after the command are copied unchecked, options included.
    split.arguments.insert(split.arguments.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
    return split;
}

}  // namespace ferlo
