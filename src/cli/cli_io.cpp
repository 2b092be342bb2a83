#include "cli/cli_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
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

}  // namespace ferlo
