#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ferlo {

// The items whose value is a secret: the lock password and the Wi-Fi
// password. Their values are kept out of the logs and out of the local store.
inline constexpr std::array<std::string_view, 2> kSecretPaths = {"root\\sys\\pwd", "root\\sys\\wifi\\password"};

// Text shown in place of a secret value in the logs.
inline constexpr std::string_view kMaskedValue = "***";

// True when the text (a node path, or a line that begins with one) starts
// with a secret item's path.
bool isSecretPath(std::string_view pathOrLine);

// A browse response with the values of the secret items blanked: their rows
// keep every field but "value", which becomes "". A secret row that is not a
// JSON object keeps only its path and an empty JSON text (the tree passes
// such a row over either way). Every other row is left as it was, byte for byte.
std::string blankSecretValues(std::string_view browseResponse);

}  // namespace ferlo
