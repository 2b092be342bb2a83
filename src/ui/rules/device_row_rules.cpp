/*
 * Turns what the session knows about a device into what its list row shows and does. deviceStateOf
 * reduces the connection tests to one DeviceState, and the colour, the progress ring and both
 * gestures are pure functions of that state, so they agree when given the same one. Naming works
 * separately: it asks the device's tree first and the local store second. Nothing is kept between
 * calls.
 */
#include "ui/rules/device_row_rules.h"

#include "session/connections_set.h"
#include "session/storage_engine.h"
#include "tree/nodes_utils.h"

namespace ferlo {

DeviceState deviceStateOf(const ConnectionsSet& devices, const std::string& physicalID) {
    // The first test that holds wins, so a device that is both browsed and connected counts as
    // browsed.
    if (devices.isBrowsed(physicalID)) return DeviceState::browsed;
    if (devices.isConnected(physicalID)) return DeviceState::connected;
    if (devices.isLoading(physicalID)) return DeviceState::loading;
    return DeviceState::seenOnly;
}

StatusColor statusColorOf(DeviceState state) {
    switch (state) {
        case DeviceState::browsed:
            return StatusColor::success;
        case DeviceState::connected:
        case DeviceState::loading:
            return StatusColor::warning;
        case DeviceState::seenOnly:
            break;
    }
    return StatusColor::error;
}

bool showsProgressRing(DeviceState state) { return state == DeviceState::connected || state == DeviceState::loading; }

RowAction tapAction(DeviceState state) {
    switch (state) {
        case DeviceState::browsed:
            return RowAction::highlight;
        case DeviceState::seenOnly:
            return RowAction::connect;
        case DeviceState::connected:
        case DeviceState::loading:
            break;
    }
    return RowAction::nothing;
}

RowAction longPressAction(DeviceState state) {
    // Browsed counts as connected: a long press disconnects it too.
    return state == DeviceState::seenOnly ? RowAction::nothing : RowAction::disconnect;
}

std::string getAliasForPhysicalID(const ConnectionsSet& devices, const StorageEngine& store,
                                  const std::string& physicalID) {
    if (auto alias = getAlias(devices, physicalID)) return *alias;
    return store.getAlias(physicalID);
}

std::string deviceDisplayName(const std::string& alias, const std::string& advertisedName) {
    return alias.empty() ? advertisedName : alias;
}

std::string deviceNameForMessages(const ConnectionsSet& devices, const StorageEngine& store,
                                  const std::string& physicalID) {
    const auto alias = getAliasForPhysicalID(devices, store, physicalID);
    // An alias item that exists but is empty ends the alias lookup, so an alias in the local store
    // is not used then and the name from the tree comes next.
    if (!alias.empty()) return alias;
    const auto name = getApplicationName(devices, physicalID);
    return name && !name->empty() ? *name : physicalID;
}

std::vector<LinkIconPlace> linkIconStrip(const std::vector<DeviceLink>& linksByPriority) {
    std::vector<LinkIconPlace> places;
    const std::size_t count = linksByPriority.size();
    for (std::size_t i = 0; i < count && i < 2; ++i) {
        places.push_back({linksByPriority[i].icon, linksByPriority[i].connected, ""});
    }
    if (count == 3) {
        places.push_back({linksByPriority[2].icon, linksByPriority[2].connected, ""});
    } else if (count > 3) {
        // The counter takes the third place itself, so it counts that link too: 5 links give two
        // icons and "+3". With exactly 3 links the icon is drawn instead, as "+1" would save no
        // room.
        places.push_back({LinkIcon::none, false, "+" + std::to_string(count - 2)});
    }
    return places;
}

}  // namespace ferlo
