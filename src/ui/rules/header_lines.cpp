/*
 * Builds the header's title and subtitle from a device's alias, application name and author; the
 * directory variant just looks the three up.
 */
#include "ui/rules/header_lines.h"

#include "tree/nodes_utils.h"

namespace ferlo {

namespace {

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    if (text && !text->empty()) return text;
    return std::nullopt;
}

}  // namespace

HeaderLines headerLines(const std::optional<std::string>& alias, const std::optional<std::string>& applicationName,
                        const std::optional<std::string>& authorName) {
    const auto shownAlias = nonEmpty(alias);
    const std::string name = nonEmpty(applicationName).value_or("--");
    const std::string author = nonEmpty(authorName).value_or("--");
    // An alias pushes both other texts into the subtitle: alias "Stage", no name and author "Ann"
    // give "Stage" over "-- - Ann", without the alias "--" over "Ann".
    if (shownAlias) return {*shownAlias, name + " - " + author};
    return {name, author};
}

HeaderLines headerLinesOf(const DeviceDirectory& devices, const std::string& physicalID) {
    return headerLines(getAlias(devices, physicalID), getApplicationName(devices, physicalID),
                       getAuthorName(devices, physicalID));
}

}  // namespace ferlo
