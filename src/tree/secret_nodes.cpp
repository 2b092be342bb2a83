#include "tree/secret_nodes.h"

#include "tree/json.h"

namespace ferlo {

bool isSecretPath(std::string_view pathOrLine) {
    for (auto secret : kSecretPaths)
        if (pathOrLine.substr(0, secret.size()) == secret) return true;
    return false;
}

namespace {

std::string blankedRow(std::string_view path, std::string_view description) {
    // A row that ends at its colon holds nothing, and ends the tree's build.
    if (description.empty()) return std::string(path) + ":";
    auto json = parseJson(description);
    // An empty JSON text: still not an object, so the tree passes it over as
    // it did the row it replaces.
    if (!json.is_object()) return std::string(path) + ":\"\"";
    if (json.contains("value")) json["value"] = "";
    return std::string(path) + ":" + jsonDump(json);
}

}  // namespace

std::string blankSecretValues(std::string_view browseResponse) {
    bool mentionsSecret = false;
    for (auto secret : kSecretPaths)
        mentionsSecret = mentionsSecret || browseResponse.find(secret) != std::string_view::npos;
    if (!mentionsSecret) return std::string(browseResponse);

    constexpr std::string_view kRowEnd = "\r\n";
    std::string out;
    out.reserve(browseResponse.size());
    std::size_t start = 0;
    while (true) {
        const auto end = browseResponse.find(kRowEnd, start);
        const auto row =
            browseResponse.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto colon = row.find(':');
        if (colon != std::string_view::npos && isSecretPath(row.substr(0, colon))) {
            out += blankedRow(row.substr(0, colon), row.substr(colon + 1));
        } else {
            out += row;
        }
        if (end == std::string_view::npos) return out;
        out += kRowEnd;
        start = end + kRowEnd.size();
    }
}

}  // namespace ferlo
