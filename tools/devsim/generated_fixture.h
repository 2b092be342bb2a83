#pragma once

#include <optional>
#include <string>

namespace ferlo {

// A large device for measuring the application: the system rows of the amp
// fixture (identifier, name, meters...) and one folder, root\app, with
// `sections` always-open sections of ten controls each (floats, enumerations
// and switches), as a browse response. None when the amp fixture cannot be read.
std::optional<std::string> sectionsFixture(int sections, const std::string& ampFixturePath);

// "sections:N" names that device (1 <= N <= 10000); none for other names.
std::optional<int> sectionsFixtureCount(const std::string& fixture);

}  // namespace ferlo
