#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class DeviceDirectory;

// The colour of a status dot beside a heading's icon.
enum class StatusDot { none, success, warning, error };

// A system folder's row in the information panel.
struct SystemFolderRow {
    std::string path;
    std::string icon;  // "" for the row's own default
    bool highlighted = false;
    friend bool operator==(const SystemFolderRow&, const SystemFolderRow&) = default;
};

// What the device information panel shows, worked out from the tree at each
// drawing; the panel keeps nothing of its own.
struct DeviceInfoContent {
    // Empty unless the device has at least two system folders.
    std::vector<SystemFolderRow> folders;
    std::string name, author, version;  // "--" when the device does not say
    std::optional<std::string> alias;   // none when the device has no alias item
    // Both Wi-Fi items present; the values are the pending candidates, if any.
    bool hasWifi = false;
    std::string wifiSsid;
    std::string wifiPassword;  // a secret: only for a field that hides it
    StatusDot wifiDot = StatusDot::none;
    StatusDot securityDot = StatusDot::error;
    std::string lockText;                          // "xxxxxxxx" when the device asks for a password
    std::string tempUnitPath;                      // "" unless root\sys\temp_unit is an enumeration
    std::string factoryResetPath;                  // "" when the device offers no factory reset
    std::optional<std::string> firmwareExtension;  // none without a firmware-update item
};

// `folderRootPath` is the root of the device's folder controller ("" for none).
DeviceInfoContent deviceInfoContent(const DeviceDirectory& devices, const std::string& physicalID,
                                    const std::string& folderRootPath, bool secure, bool requiresPassword);

// The firmware card's heading: "Firmware update", and while an update runs
// ": " and its progress in whole percent.
std::string firmwareUpdateTitle(std::optional<double> progress);

// The password form's state for what is typed in its two fields and the
// password the local store holds for the device.
struct PasswordFormState {
    bool newBreaksRule = false;
    bool repeatedBreaksRule = false;
    bool showWarning = false;
    bool canSet = false;
    // The second entry is there and differs from the first.
    bool mismatch = false;
    friend bool operator==(const PasswordFormState&, const PasswordFormState&) = default;
};
PasswordFormState passwordFormState(const std::string& newPassword, const std::string& repeatedPassword,
                                    const std::string& storedPassword);

}  // namespace ferlo
