#pragma once

#include <string>
#include <string_view>

namespace ferlo {

// Makes a request or an answer fit for the logs: a line that writes the lock
// password or the Wi-Fi password keeps only its command and path, and a value
// row of those items (as a "read root" answer carries them) keeps its path with
// the value replaced. Every other line is left as it is, line breaks included.
std::string maskSecretsForLog(std::string_view text);

}  // namespace ferlo
