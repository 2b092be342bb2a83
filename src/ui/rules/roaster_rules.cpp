/*
 * Turns values read from the roaster's nodes into what its panel draws and writes.
 * roasterTreeComplete is the gate: it checks the nodes under the module against kRequired, so that
 * later code can count on their types. The other functions keep no state, yet some feed each
 * other: roasterIsManual yields the flag both mode switch functions take, roasterSequenceValid the
 * one for roasterTimerBadgeShown, and roasterAlertLines the lines that roasterAlertProbe and
 * roasterAlertWithReading work on.
 */
#include "ui/rules/roaster_rules.h"

#include "base/numbers.h"
#include "base/text.h"
#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferlo {

namespace {

enum class Kind { item, parList, enumeration, floatValue, array, action };

struct Required {
    // Starts with a backslash because it is appended to the module's path as it stands.
    const char* path;
    Kind kind;
};

// The nodes the panel reads or writes; a roaster without any of them gets no panel.
constexpr Required kRequired[] = {
    {"\\rc_fld\\preset", Kind::parList},
    {"\\mode", Kind::enumeration},
    {"\\phase", Kind::enumeration},
    {"\\_roastingTimer", Kind::floatValue},
    {"\\rc_fld\\ec_fld", Kind::item},
    {"\\rc_fld\\ec_fld\\ecopt", Kind::enumeration},
    {"\\rc_fld\\ec_fld\\ecbt", Kind::floatValue},
    {"\\rc_fld\\ec_fld\\ectime", Kind::floatValue},
    {"\\rc_fld\\ec_fld\\ecdevtime", Kind::floatValue},
    {"\\rc_fld\\stats_fld", Kind::item},
    {"\\probes_folder", Kind::item},
    {"\\rc_fld\\master_probe", Kind::enumeration},
    {"\\rc_fld\\pre_probe", Kind::enumeration},
    {"\\rc_fld\\pre_set", Kind::floatValue},
    {"\\manual_folder\\power", Kind::floatValue},
    {"\\manual_folder\\airflow", Kind::floatValue},
    {"\\manual_folder\\drum", Kind::floatValue},
    {"\\status_folder\\_heatPower", Kind::floatValue},
    {"\\status_folder\\_flowPower", Kind::floatValue},
    {"\\status_folder\\_drumSpeed", Kind::floatValue},
    {"\\status_folder\\_door", Kind::enumeration},
    {"\\alt", Kind::item},
    {"\\status_folder\\_tc1", Kind::floatValue},
    {"\\status_folder\\_tc2", Kind::floatValue},
    {"\\status_folder\\_tc3", Kind::floatValue},
    {"\\status_folder\\_tc4", Kind::floatValue},
    {"\\status_folder\\_tc5", Kind::floatValue},
    {"\\rc_fld\\arrays_fld\\ht", Kind::array},
    {"\\rc_fld\\arrays_fld\\et", Kind::array},
    {"\\rc_fld\\arrays_fld\\bt", Kind::array},
    {"\\rc_fld\\arrays_fld\\xt", Kind::array},
    {"\\rc_fld\\arrays_fld\\pwr", Kind::array},
    {"\\rc_fld\\arrays_fld\\air", Kind::array},
    {"\\rc_fld\\arrays_fld\\drum", Kind::array},
    {"\\status_folder\\target_folder\\ht", Kind::array},
    {"\\status_folder\\target_folder\\et", Kind::array},
    {"\\status_folder\\target_folder\\bt", Kind::array},
    {"\\status_folder\\target_folder\\xt", Kind::array},
    {"\\status_folder\\target_folder\\pwr", Kind::array},
    {"\\status_folder\\target_folder\\air", Kind::array},
    {"\\status_folder\\target_folder\\drum", Kind::array},
    {"\\rc_fld\\stats_fld\\tp", Kind::floatValue},
    {"\\rc_fld\\stats_fld\\fc", Kind::floatValue},
    {"\\rc_fld\\stats_fld\\sc", Kind::floatValue},
    {"\\rc_fld\\stats_fld\\maill", Kind::floatValue},
    {"\\rc_fld\\stats_fld\\time", Kind::floatValue},
    {"\\crk", Kind::action},
    {"\\mld", Kind::action},
};

// A missing node is refused too: dynamic_cast on a null pointer gives null, whatever the kind.
bool isKind(const Node* node, Kind kind) {
    switch (kind) {
        case Kind::item:
            return dynamic_cast<const NodeItem*>(node) != nullptr;
        case Kind::parList:
            return dynamic_cast<const NodeParList*>(node) != nullptr;
        case Kind::enumeration:
            return dynamic_cast<const NodeEnum*>(node) != nullptr;
        case Kind::floatValue:
            return dynamic_cast<const NodeFloat*>(node) != nullptr;
        case Kind::array:
            return dynamic_cast<const NodeArray*>(node) != nullptr;
        case Kind::action:
            return dynamic_cast<const NodeAction*>(node) != nullptr;
    }
    return false;
}

constexpr std::uint32_t kGreen = 0xFF4CAF50;
constexpr std::uint32_t kYellow = 0xFFFFEB3B;
constexpr std::uint32_t kDarkBrown = 0xFF4A2C2A;

// (d[i] - d[i - N]) per minute, from d[0] during the first N values, never below 0.
std::vector<double> risePerMinute(const std::vector<double>& d, std::size_t back) {
    // r[0] keeps its 0, having no earlier value to rise from. With back = 30, d[10] - d[0] = 5
    // gives 5 * 60 / 10 = 30 per minute; from i = 30 on the divisor stays 30.
    std::vector<double> r(d.size());
    for (std::size_t i = 1; i < d.size(); ++i) {
        const std::size_t from = i < back ? 0 : i - back;
        const double rise = (d[i] - d[from]) * 60.0 / static_cast<double>(i - from);
        // A NaN or infinite difference becomes 0; std::max alone would let positive infinity
        // through.
        r[i] = std::isfinite(rise) ? std::max(0.0, rise) : 0.0;
    }
    return r;
}

}  // namespace

bool roasterTreeComplete(const std::function<Node*(const std::string&)>& lookup, const std::string& modulePath) {
    const auto* module = dynamic_cast<const NodeItem*>(lookup(modulePath));
    if (!module || module->item_type != "module" || module->getActualValue() != "qorroaster") return false;
    for (const auto& r : kRequired)
        if (!isKind(lookup(modulePath + r.path), r.kind)) return false;
    // The recipe selector is a preset selector: it refers to a list of presets.
    const auto* preset = dynamic_cast<const NodeParList*>(lookup(modulePath + "\\rc_fld\\preset"));
    // preset needs no null check, as kRequired lists this path as a parList. Its ref goes to
    // lookup without modulePath, so it has to be an absolute path.
    const auto* recipes = dynamic_cast<const NodeList*>(lookup(preset->ref));
    if (!recipes || !startsWith(recipes->item_type, "pst")) return false;
    const auto* timeBase = dynamic_cast<const NodeEnum*>(lookup(kRorTimeBasePath));
    return timeBase && parseWholeNumber(timeBase->getActualValue()).has_value();
}

// Names match in either letter case. POWER follows the bean curve only as the master probe; as a
// pre-heat probe it drops to the last line, like an unknown name, and gets the same temperature
// node without a curve.
RoasterProbe roasterProbe(const std::string& probeName, bool masterProbe) {
    const std::string name = toUpper(probeName);
    if (name == "BT" || (masterProbe && name == "POWER")) return {"\\status_folder\\_tc1", "\\rc_fld\\arrays_fld\\bt"};
    if (name == "ET") return {"\\status_folder\\_tc2", "\\rc_fld\\arrays_fld\\et"};
    if (name == "HT") return {"\\status_folder\\_tc3", ""};
    if (name == "XT") return {"\\status_folder\\_tc4", "\\rc_fld\\arrays_fld\\xt"};
    return {"\\status_folder\\_tc1", ""};
}

std::vector<double> rateOfRise(const std::vector<double>& curve, long long timeBase) {
    // Must precede the cast: a negative time base would turn into a huge unsigned one.
    if (timeBase < 1) return {};
    return risePerMinute(curve, static_cast<std::size_t>(timeBase));
}

double roasterTimeAxisEnd(std::size_t recipePowerLength, std::size_t targetPowerLength) {
    // The last of n values sits at second n - 1, so 901 values end at 900 and the axis at 930; 400
    // values give 429, raised to 600. The cast comes before the - 1, since an unsigned 0 would
    // wrap.
    const double longest =
        static_cast<double>(std::max(recipePowerLength, targetPowerLength)) - 1.0;  // -1 for two empty curves
    return std::max(longest + 30.0, 600.0);
}

std::vector<ChartBand> roasterPhaseBands(double firstCrack, double maillard, std::size_t recipeLength,
                                         const std::string& phase) {
    const double b = static_cast<double>(recipeLength);
    // With maillard 300, firstCrack 500 and 700 recipe values the bands are 0 to 300, 300 to 500
    // and 500 to 700. If both times are set but out of order, or the first crack is not before the
    // recipe's end, no case matches and there are no bands.
    if (firstCrack > 0 && maillard > 0 && firstCrack > maillard && firstCrack < b)
        return {{kGreen, 0, maillard}, {kYellow, maillard, firstCrack}, {kDarkBrown, firstCrack, b}};
    if (maillard > 0 && firstCrack <= 0 && maillard < b) return {{kGreen, 0, maillard}, {kYellow, maillard, b}};
    if (maillard <= 0 && b > 0 && phase == "ROASTING") return {{kGreen, 0, b}};
    return {};
}

std::vector<ChartMarker> roasterEventLines(const RoastStatistics& stats, const EventColours& colours) {
    std::vector<ChartMarker> lines;
    if (stats.turningPoint > 0) lines.push_back({stats.turningPoint, "TP", colours.outline, true});
    if (stats.firstCrack > 0) lines.push_back({stats.firstCrack, "FC", colours.brown, false});
    if (stats.secondCrack > 0) lines.push_back({stats.secondCrack, "SC", colours.brown, true});
    if (stats.maillard > 0) lines.push_back({stats.maillard, "Y", colours.yellow, false});
    return lines;
}

StartStop roasterStartStop(const std::string& phase) {
    if (phase == "OFF" || phase == "COOLING") return {"HEATING", true};
    if (phase == "ROASTING" || phase == "LOADING" || phase == "HEATING") return {"OFF", false};
    // A phase outside the five named above gives the button nothing to write.
    return {std::nullopt, false};
}

bool roasterIsManual(const std::vector<std::string>* modeOptions, const std::string& shownMode) {
    // An empty option list does not count as manual, and the test for it must stand before back(),
    // which is undefined on an empty vector.
    return modeOptions == nullptr || (!modeOptions->empty() && shownMode == modeOptions->back());
}

std::optional<std::string> roasterModeSwitch(const std::vector<std::string>& options, bool manual) {
    if (options.size() != 2) return std::nullopt;
    // The last option is the manual one, as in roasterIsManual, so the switch leaves manual for
    // the first option.
    return manual ? options.front() : options.back();
}

// A roast running in automatic can still be taken over by hand, but not handed back until the
// phase changes.
bool roasterModeSwitchEnabled(const std::string& phase, bool manual) { return !(phase == "ROASTING" && manual); }

std::vector<std::string> roasterAlertLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // from equals text.size() after a trailing double space; substr allows that and yields an
    // empty piece, which is dropped.
    while (from <= text.size()) {
        const std::size_t at = text.find("  ", from);
        const std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        // A piece of blanks says nothing and must not flash the border.
        if (piece.find_first_not_of(" \t\r\n") != std::string::npos) lines.push_back(piece);
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return lines;
}

std::string roasterAlertProbe(const std::string& line) {
    // The space belongs to the match, so a longer word beginning with BT does not count. rfind
    // from position 0 tests the start of the line only.
    for (const char* probe : {"BT", "ET", "HT", "XT"})
        if (line.rfind(std::string(probe) + " ", 0) == 0) return probe;
    return "";
}

std::string roasterAlertWithReading(const std::string& line, const std::string& reading, const std::string& limit) {
    if (reading.empty()) return line;
    return line + ": " + reading + (limit.empty() ? std::string() : ", limit " + limit);
}

bool roasterSequenceValid(bool automatic, std::size_t recipeBtRawValues, bool builderMode, double roastTimer) {
    // In automatic, a recipe with bean values is enough by itself, even with the timer at 0.
    if (automatic && recipeBtRawValues > 0 && !builderMode) return true;
    return roastTimer > 0;
}

bool roasterTimerBadgeShown(const std::string& phase, bool sequenceValid, double roastTimer) {
    if (phase == "ROASTING") return true;
    // The timer is tested again because sequenceValid can be true from the recipe alone. HEATING
    // and LOADING show no badge.
    return (phase == "OFF" || phase == "COOLING") && sequenceValid && roastTimer > 0;
}

double roasterTemperatureMargin(bool hasUnitNode, bool fahrenheit) {
    if (!hasUnitNode) return 0;
    // A temperature difference converts by 9/5 without the offset of 32, so both values are the
    // same room: 5 * 9 / 5 = 9.
    return fahrenheit ? 9 : 5;
}

}  // namespace ferlo
