#pragma once

#include <string>

namespace ferlo {

// "amp" and "roaster" name the bundled devices: found in `programFolder`/fixtures
// first (an installed copy), then in the source tree (a build tree run). Any
// other text is a file path and comes back as given.
std::string bundledFixturePath(const std::string& fixture, const std::string& programFolder);

}  // namespace ferlo
