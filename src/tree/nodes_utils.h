#pragma once

#include "tree/color.h"
#include "tree/device_directory.h"
#include "tree/multi_control_data.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class NodeAction;
class NodeEnum;
class NodeFloat;
class NodeItem;

// The questions views keep asking of a device's tree. Every query looks nodes
// up through the device set and answers a neutral value when a node is missing
// or of another type.

struct CSSKeyValuePair {
    std::string key;
    std::string value;
    friend bool operator==(const CSSKeyValuePair&, const CSSKeyValuePair&) = default;
};

enum class WiFiState { undefined, disconnected, connecting, connected };

std::vector<CSSKeyValuePair> getCSSItems(const std::string& style);

std::optional<std::string> getApplicationName(const DeviceDirectory& devices, const std::string& id);
std::optional<std::string> getApplicationVersion(const DeviceDirectory& devices, const std::string& id);
std::optional<std::string> getAuthorName(const DeviceDirectory& devices, const std::string& id);
std::optional<std::string> getAlias(const DeviceDirectory& devices, const std::string& id);
std::optional<std::string> getLogoURL(const DeviceDirectory& devices, const std::string& id);
NodeItem* getColorNode(const DeviceDirectory& devices, const std::string& id);
NodeAction* getFactoryResetNode(const DeviceDirectory& devices, const std::string& id);
NodeItem* getUPDNode(const DeviceDirectory& devices, const std::string& id);
WiFiState getWifiState(const DeviceDirectory& devices, const std::string& id);
NodeItem* getWifiSSIDNode(const DeviceDirectory& devices, const std::string& id);
NodeItem* getWifiPWNode(const DeviceDirectory& devices, const std::string& id);
std::vector<NodeFloat*> getSystemMeters(const DeviceDirectory& devices, const std::string& id);
std::optional<MultiControlNodeData> getMCtrlData(const DeviceDirectory& devices, const std::string& id,
                                                 const std::string& path);

bool getNodeVisibility(const DeviceDirectory& devices, const std::string& id, const std::string& path);
std::string getNodeStyleMode(const DeviceDirectory& devices, const std::string& id, const std::string& path);
std::string getNodeStyleImg(const DeviceDirectory& devices, const std::string& id, const std::string& path);
// The icon asset of a tab keyword; "misc" for anything unknown.
std::string styleImgAsset(const std::string& keyword);
Color getConnectionColor(const DeviceDirectory& devices, const std::string& id,
                         const std::optional<std::string>& path = std::nullopt);

bool isOnOffNode(const DeviceDirectory& devices, const std::string& id, const std::string& path);
NodeEnum* getOnOffNode(const DeviceDirectory& devices, const std::string& id, const std::string& folderPath);
bool onOffNodeIsActive(const DeviceDirectory& devices, const std::string& id, const std::string& path);
bool isPresetNode(const DeviceDirectory& devices, const std::string& id, const std::string& path);
bool isAncestorOf(const DeviceDirectory& devices, const std::string& id, const std::string& path,
                  const std::string& otherPath);

// Opens the MIDI program-change screen; the user interface supplies it.
using MidiPcScreenOpener = std::function<void(const std::string& id, const std::string& path)>;
// True (and the screen opened) when the node is a control whose source is "midipc".
bool reactToControlNodeSelection(const DeviceDirectory& devices, const MidiPcScreenOpener& openScreen,
                                 const std::string& id, const std::string& path);

std::string extractStringValueFromBrowseResponse(const std::string& response, const std::string& prefix);

}  // namespace ferlo
