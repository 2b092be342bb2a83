#pragma once

#include <string>

namespace ferlo {

// The current user's documents folder as UTF-8, "" when the platform knows
// none. The local store keeps its file there.
std::string documentsFolder();
// Where downloaded elements go: the user's downloads folder, the documents
// folder when the platform knows none.
std::string getSystemDownloadPath();

}  // namespace ferlo
