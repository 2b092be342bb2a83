#pragma once

#include <optional>
#include <string>

namespace ferlo {

class DeviceDirectory;

// The two lines beside the device logo in the header.
struct HeaderLines {
    std::string title;
    std::string subtitle;
    friend bool operator==(const HeaderLines&, const HeaderLines&) = default;
};

// An empty alias counts as none; so do an empty name and author.
HeaderLines headerLines(const std::optional<std::string>& alias, const std::optional<std::string>& applicationName,
                        const std::optional<std::string>& authorName);
HeaderLines headerLinesOf(const DeviceDirectory& devices, const std::string& physicalID);

}  // namespace ferlo
