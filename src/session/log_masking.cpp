#include "session/log_masking.h"

#include "base/text.h"
#include "tree/secret_nodes.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace ferlo {

namespace {

constexpr std::string_view kWriteCommand = "write ";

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
    // Every poll answer is logged: most hold no secret at all, and one search
    // per secret path is far cheaper than walking them line by line.
    // Every row begins with "root\\", so a plain search stops at each of them;
    // a skipping search does not.
    static const auto searchers = [] {
        std::vector<std::boyer_moore_horspool_searcher<std::string_view::const_iterator>> made;
        for (auto secret : kSecretPaths) made.emplace_back(secret.begin(), secret.end());
        return made;
    }();
    bool mentionsSecret = false;
    for (const auto& searcher : searchers)
        mentionsSecret = mentionsSecret || std::search(text.begin(), text.end(), searcher) != text.end();
    if (!mentionsSecret) return std::string(text);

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
