#include "session/log_masking.h"

#include "base/text.h"

#include <array>

namespace ferlo {

namespace {

constexpr std::array<std::string_view, 2> kSecretPaths = {"root\\sys\\pwd", "root\\sys\\wifi\\password"};
constexpr std::string_view kWriteCommand = "write ";

bool isSecretPath(std::string_view path) {
    for (auto secret : kSecretPaths)
        if (startsWith(path, secret)) return true;
    return false;
}

void appendMaskedLine(std::string& out, std::string_view line) {
    if (startsWith(line, kWriteCommand)) {
        const auto target = line.substr(kWriteCommand.size());
        if (isSecretPath(target)) {
            out += kWriteCommand;
            out += target.substr(0, target.find(':'));
            return;
        }
    } else if (isSecretPath(line)) {
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            out += line.substr(0, colon + 1);
            out += kMaskedValue;
            return;
        }
    }
    out += line;
}

}  // namespace

std::string maskSecretsForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Rows end with CR LF; the CR stays with its line break.
        const bool hasCr = !line.empty() && line.back() == '\r';
        if (hasCr) line.remove_suffix(1);
        appendMaskedLine(out, line);
        if (hasCr) out += '\r';
        if (end == std::string_view::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

}  // namespace ferlo
