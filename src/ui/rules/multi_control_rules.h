#pragma once

#include "tree/multi_control_data.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class DeviceDirectory;
class Node;
class NodeFloat;

// Where `value` lies between `min` and `max`, clamped to [0, 1]; 0 when the
// range is empty (max <= min), which a division would turn into a NaN.
double fractionOfRange(double value, double min, double max);

// The controller's position line, 0..1.
double controllerPosition(const MultiControlNodeData& data);

// The address menu holds one entry per whole number of the learn range; more
// than this (14-bit addresses) would freeze the window, so such a menu shows none.
inline constexpr long long kMaxAddressEntries = 16384;

struct MultiControlMenuEntry {
    std::string label;
    std::string key;
    std::string icon;
    bool highlighted = false;

    bool operator==(const MultiControlMenuEntry&) const = default;
};

struct MultiControlTexts {
    std::string removeAllLinks = "Remove all links";
    std::string startLearn = "Start Learn";
    std::string stopLearn = "Stop Learn";
};

// The controller card's "more" menu: remove all links, start or stop learn,
// then one entry per address of the learn range ("EXP 1: 11", key "add11").
std::vector<MultiControlMenuEntry> multiControlMenu(const MultiControlNodeData& data,
                                                    const MultiControlTexts& texts = {});

// The text of the learn box when not learning: the address, rounded.
std::string learnBoxAddress(const MultiControlNodeData& data);

// The source arrows step only among two options or more.
bool sourceArrowsActive(const MultiControlNodeData& data);

// What a menu entry, the learn box or a source arrow writes. Handles every
// key of multiControlMenu; false for a key it does not know.
bool chooseMultiControlEntry(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeData& data,
                             const std::string& key);
void toggleLearn(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeData& data);
void stepSource(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeData& data,
                bool forward);

// Frees a slot: no target, and its range back to the defaults.
void freeLinkSlot(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeLink& slot);

// --- The link editor of one target parameter

struct LinkPlace {
    std::size_t controller = 0;
    std::size_t slot = 0;
};

// The slot that drives `targetPath`, if any (targets compared collapsed).
std::optional<LinkPlace> findLinkOf(const std::vector<MultiControlNodeData>& controllers,
                                    const std::string& targetPath);

// The target value a slot's min or max stands for, in the target's own units
// (its decimals, timer and temperature formats); "" when the target is not a float.
std::string linkTrailingText(const Node* target, const NodeFloat& rangeNode);

enum class LinkResult { linked, alreadyLinked, noFreeSlot, noController };

// Links `targetPath` to the first free slot of controller `controller`. The
// slot gets the plain path: the item write escapes it for the wire once.
LinkResult linkTarget(DeviceDirectory& devices, const std::string& physicalID,
                      const std::vector<MultiControlNodeData>& controllers, std::size_t controller,
                      const std::string& targetPath);

// Frees every slot that drives `targetPath`.
void removeLinksOf(DeviceDirectory& devices, const std::string& physicalID,
                   const std::vector<MultiControlNodeData>& controllers, const std::string& targetPath);

}  // namespace ferlo
