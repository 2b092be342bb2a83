#pragma once

#include <optional>
#include <string>

namespace ferlo {

// The physical identifier named by a device's "root\sys\_id" value, the same
// on every link: after a 16-character prefix come the first five bytes of the
// hardware address and then the last byte, as hexadecimal digits; the
// identifier takes the last byte plus 2 (less 255 past 255), the way the
// device firmware derives it. Upper case, pairs joined by ":". None, with the
// reason in `error` when given, for a value that does not follow that form.
std::optional<std::string> physicalIdFromDeviceId(const std::string& value, std::string* error = nullptr);

}  // namespace ferlo
