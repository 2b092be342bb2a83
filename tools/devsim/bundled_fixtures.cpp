/*
 * Maps the names "amp" and "roaster" to .browse files, preferring the program folder's copy, and
 * returns other strings unchanged.
 */
#include "devsim/bundled_fixtures.h"

#include <filesystem>

namespace ferlo {

std::string bundledFixturePath(const std::string& fixture, const std::string& programFolder) {
    if (fixture != "amp" && fixture != "roaster") return fixture;
    const auto file = fixture + ".browse";
    const std::filesystem::path installed = std::filesystem::path(programFolder) / "fixtures" / file;
    std::error_code error;
    // With the error_code overload, a failed lookup counts as absent instead of throwing.
    if (!programFolder.empty() && std::filesystem::exists(installed, error)) return installed.string();
    return (std::filesystem::path(FERLO_DEVSIM_FIXTURES_DIR) / file).string();
}

}  // namespace ferlo
