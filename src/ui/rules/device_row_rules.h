#pragma once

#include "session/communication_interface.h"

#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class StorageEngine;

// A device's state as the device list shows it, in the order it is tested.
enum class DeviceState { browsed, connected, loading, seenOnly };

// The standard colours that encode a state wherever a status is shown.
enum class StatusColor { success, warning, error };

DeviceState deviceStateOf(const ConnectionsSet& devices, const std::string& physicalID);
StatusColor statusColorOf(DeviceState state);
// The thin ring over the logo while a device is on its way to browsed.
bool showsProgressRing(DeviceState state);

enum class RowAction { nothing, highlight, connect, disconnect };
RowAction tapAction(DeviceState state);
RowAction longPressAction(DeviceState state);

// The alias node's text when the device has that item node (even empty),
// else the alias kept in the local store, else "".
std::string getAliasForPhysicalID(const ConnectionsSet& devices, const StorageEngine& store,
                                  const std::string& physicalID);
// The alias when there is one, else the name the device advertised.
std::string deviceDisplayName(const std::string& alias, const std::string& advertisedName);
// How questions and messages name a device: its alias, else the name its
// tree gives, else its identifier.
std::string deviceNameForMessages(const ConnectionsSet& devices, const StorageEngine& store,
                                  const std::string& physicalID);

// One place of the strip of link icons beside a device's name.
struct LinkIconPlace {
    LinkIcon icon = LinkIcon::none;  // none for the counter place
    bool connected = false;          // drawn in the primary colour
    std::string counter;             // "+2" in place of the third icon when more links than places
    friend bool operator==(const LinkIconPlace&, const LinkIconPlace&) = default;
};

struct DeviceLink {
    LinkIcon icon = LinkIcon::none;
    bool connected = false;
};

// At most three places: two icons, then the third icon or "+N" for the rest.
std::vector<LinkIconPlace> linkIconStrip(const std::vector<DeviceLink>& linksByPriority);

}  // namespace ferlo
