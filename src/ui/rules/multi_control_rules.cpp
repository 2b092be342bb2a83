/*
 * Holds the decisions behind a controller card and its link editor: menu entries, learn and source
 * switching, and the links between controller slots and target parameters. Functions that read
 * work on a MultiControlNodeData snapshot of nodes, and those that act send values through the
 * transmit calls by node path. The menu's keys are the contract between multiControlMenu, which
 * builds them, and chooseMultiControlEntry, which interprets them. Target paths are collapsed
 * before they are compared or sent, so both spellings of a path mean the same link.
 */
#include "ui/rules/multi_control_rules.h"

#include "base/debug_log.h"
#include "base/numbers.h"
#include "base/text.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "ui/rules/enum_control_rules.h"

#include <cmath>

namespace ferlo {

double fractionOfRange(double value, double min, double max) {
    // Written as a negated comparison so that a NaN bound also counts as an empty range. For a
    // usable range, 5 between 0 and 20 gives 0.25.
    if (!(max > min) || !std::isfinite(value)) return 0.0;
    const double fraction = (value - min) / (max - min);
    // Bounds can be infinite even when the value is not, and the division may then yield NaN,
    // which the comparisons below would let through.
    if (!std::isfinite(fraction)) return 0.0;
    return fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
}

double controllerPosition(const MultiControlNodeData& data) {
    return fractionOfRange(data.st->getActualValue(), data.st->min, data.st->max);
}

namespace {

constexpr char kDetachAll[] = "detach_all";
constexpr char kStartLearn[] = "start_learn";
constexpr char kStopLearn[] = "stop_learn";
// A prefix rather than a whole key: the address follows it directly, so address 11 has the key
// "add11".
constexpr char kAdd[] = "add";

// Whole numbers far beyond any address still round without overflow.
std::optional<long long> roundedWhole(double x) {
    // The limit keeps llround within its result type and leaves room for the difference of two
    // such numbers in multiControlMenu.
    if (!std::isfinite(x) || std::fabs(x) > 1e15) return std::nullopt;
    return std::llround(x);
}

}  // namespace

std::vector<MultiControlMenuEntry> multiControlMenu(const MultiControlNodeData& data, const MultiControlTexts& texts) {
    // Removing links needs no learn range, so this entry is there even when the returns below cut
    // the menu short.
    std::vector<MultiControlMenuEntry> entries{{texts.removeAllLinks, kDetachAll, "link_off"}};
    const NodeFloat* range = data.getLearnRange();
    if (!range) return entries;
    if (data.isLearning())
        entries.push_back({texts.stopLearn, kStopLearn, "stop"});
    else
        entries.push_back({texts.startLearn, kStartLearn, "play_arrow"});

    const auto first = roundedWhole(range->min);
    const auto last = roundedWhole(range->max);
    // Bounds that cannot be rounded, or that are reversed, leave a menu without addresses but with
    // its learn entry.
    if (!first || !last || *last < *first) return entries;
    // Both ends count: 0 to 16383 makes exactly 16384 entries and is still listed, while 0 to
    // 16384 is one too many.
    if (*last - *first + 1 > kMaxAddressEntries) {
        logLine("MultiControlDrawer. The address range of " + range->getPath() + " holds " +
                std::to_string(*last - *first + 1) + " addresses, more than the menu shows (" +
                std::to_string(kMaxAddressEntries) + "): no address entries.");
        return entries;
    }
    const std::string source = data.src->getActualValue();
    for (long long k = *first; k <= *last; ++k)
        entries.push_back({source + ": " + std::to_string(k), kAdd + std::to_string(k), "settings", true});
    return entries;
}

std::string learnBoxAddress(const MultiControlNodeData& data) {
    const NodeFloat* range = data.getLearnRange();
    if (!range) return "";
    const auto rounded = roundedWhole(range->getActualValue());
    // A value that cannot be rounded shows as an empty box, the same as a missing learn range.
    return rounded ? std::to_string(*rounded) : "";
}

bool sourceArrowsActive(const MultiControlNodeData& data) { return data.src->options.size() >= 2; }

void freeLinkSlot(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeLink& slot) {
    // The empty target is sent first, then each end of the range gets its own node's default.
    nodeItemTransmitData(devices, physicalID, slot.lnk->getPath(), "");
    nodeFloatTransmitData(devices, physicalID, slot.min->getPath(), slot.min->def);
    nodeFloatTransmitData(devices, physicalID, slot.max->getPath(), slot.max->def);
}

bool chooseMultiControlEntry(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeData& data,
                             const std::string& key) {
    if (key == kDetachAll) {
        for (const auto& slot : data.links) freeLinkSlot(devices, physicalID, slot);
        return true;
    }
    if (key == kStartLearn || key == kStopLearn) {
        nodeEnumTransmitData(devices, physicalID, data.lrn->getPath(), key == kStartLearn ? "ON" : "OFF");
        return true;
    }
    // The fixed keys were matched in full above, so what remains is either an address key or
    // unknown to this menu.
    if (!startsWith(key, kAdd)) return false;
    const auto address = parseWholeNumber(std::string_view(key).substr(std::string_view(kAdd).size()));
    // The text after the prefix must be a whole number: "add11" gives 11, while "addx" is logged.
    // The result is still true, because the key's kind was recognised even though nothing is
    // written.
    if (!address) {
        logLine("MultiControlDrawer. Failed to set a specific address from value: " + key);
        return true;
    }
    // Without a learn range there is no node to take the address, so the choice is accepted
    // without a write.
    if (const NodeFloat* range = data.getLearnRange())
        nodeFloatTransmitData(devices, physicalID, range->getPath(), static_cast<double>(*address));
    return true;
}

void toggleLearn(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeData& data) {
    // The direction comes from the learn state in data, so the caller needs data that reflects the
    // current nodes.
    nodeEnumTransmitData(devices, physicalID, data.lrn->getPath(), data.isLearning() ? "OFF" : "ON");
}

void stepSource(DeviceDirectory& devices, const std::string& physicalID, const MultiControlNodeData& data,
                bool forward) {
    if (!sourceArrowsActive(data)) return;
    const auto& options = data.src->options;
    const auto& shown = data.src->getActualValue();
    const auto option =
        forward ? nextOption(options, shown, EnumSelector::Full) : previousOption(options, shown, EnumSelector::Full);
    // No neighbouring option means no write.
    if (option) nodeEnumTransmitData(devices, physicalID, data.src->getPath(), *option);
}

std::optional<LinkPlace> findLinkOf(const std::vector<MultiControlNodeData>& controllers,
                                    const std::string& targetPath) {
    // Collapsed once here; targetText() is compared as it comes. The search runs in controller
    // order, then slot order, and the first match wins.
    const auto wanted = collapseDoubledBackslashes(targetPath);
    for (std::size_t c = 0; c < controllers.size(); ++c)
        for (std::size_t s = 0; s < controllers[c].links.size(); ++s)
            if (!controllers[c].links[s].isFree() && controllers[c].links[s].targetText() == wanted)
                return LinkPlace{c, s};
    return std::nullopt;
}

std::string linkTrailingText(const Node* target, const NodeFloat& rangeNode) {
    // The cast also gives null for a null target, so a target that does not exist yields the empty
    // text too.
    const auto* float_ = dynamic_cast<const NodeFloat*>(target);
    if (!float_) return "";
    // The range node's value becomes a position from 0 to 1 on its own scale, is bent by the
    // target's inv and shape, and is then spread over the target's range. If the shaped position
    // is 0.5 and the target runs from 20 to 120, the text is made from 70.
    const double p = fractionOfRange(rangeNode.getActualValue(), rangeNode.min, rangeNode.max);
    const double value = float_->min + (float_->max - float_->min) * shapeFunction(float_->inv, p, float_->shape);
    return float_->toValueString(value);
}

LinkResult linkTarget(DeviceDirectory& devices, const std::string& physicalID,
                      const std::vector<MultiControlNodeData>& controllers, std::size_t controller,
                      const std::string& targetPath) {
    if (controller >= controllers.size()) return LinkResult::noController;
    // The search covers all the given controllers, not just the chosen one, because a parameter
    // may be driven by one slot at most.
    if (findLinkOf(controllers, targetPath)) {
        logLine("MultiControlLinkWidget. ERROR. Trying to link twice a node. Error");
        return LinkResult::alreadyLinked;
    }
    for (const auto& slot : controllers[controller].links) {
        if (!slot.isFree()) continue;
        // Only the target is written; the slot's range keeps the values it has.
        nodeItemTransmitData(devices, physicalID, slot.lnk->getPath(), collapseDoubledBackslashes(targetPath));
        return LinkResult::linked;
    }
    logLine("MultiControlLinkWidget. No free link slot on " + controllers[controller].modulePath + ": nothing linked.");
    return LinkResult::noFreeSlot;
}

void removeLinksOf(DeviceDirectory& devices, const std::string& physicalID,
                   const std::vector<MultiControlNodeData>& controllers, const std::string& targetPath) {
    const auto wanted = collapseDoubledBackslashes(targetPath);
    // Unlike findLinkOf, this goes on after a match, so a target that occupies several slots is
    // released from each.
    for (const auto& controller : controllers)
        for (const auto& slot : controller.links)
            if (!slot.isFree() && slot.targetText() == wanted) freeLinkSlot(devices, physicalID, slot);
}

}  // namespace ferlo
