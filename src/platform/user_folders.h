#pragma once

#include <string>

namespace ferlo {

// The current user's documents folder as UTF-8, "" when the platform knows
// none. The local store keeps its file there.
std::string documentsFolder();

}  // namespace ferlo
