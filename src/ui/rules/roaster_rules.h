#pragma once

// The roaster panel's decisions: which tree it needs, the rate of rise, the
// time axis, bands and event lines, the buttons' effects, the alerts, and the
// measured curves it samples while a roast runs.

#include "ui/rules/chart_rules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class Node;

// Every path below is relative to the module item M (absolute when it begins with "root").
inline constexpr char kRorTimeBasePath[] = "root\\settings\\ror_fld\\rorTb";

// True when every node the panel needs exists with its type; the panel draws
// nothing otherwise. `lookup` answers the node at an absolute path.
bool roasterTreeComplete(const std::function<Node*(const std::string&)>& lookup, const std::string& modulePath);

// The probe a recipe or pre-heat probe name stands for.
struct RoasterProbe {
    std::string temperatureNode;  // relative to M
    std::string recipeArray;      // relative to M; "" when the probe follows no curve
};
RoasterProbe roasterProbe(const std::string& probeName, bool masterProbe);

// The rate of rise of a curve of one value per second, in degrees per minute:
// the rise over the last `timeBase` values (from the first value while the
// curve is younger) divided by the time it took, so the time base smooths
// and does not scale it. Never below 0; nothing for a time base below 1.
std::vector<double> rateOfRise(const std::vector<double>& curve, long long timeBase);

// Where the charts' time axis ends, from the lengths of the recipe's and the
// target's power curves: 30 s after the longer one, never before 600 s.
double roasterTimeAxisEnd(std::size_t recipePowerLength, std::size_t targetPowerLength);

// The shaded phases of the roast.
std::vector<ChartBand> roasterPhaseBands(double firstCrack, double maillard, std::size_t recipeLength,
                                         const std::string& phase);

struct RoastStatistics {
    double turningPoint = 0, firstCrack = 0, secondCrack = 0, maillard = 0;
};
struct EventColours {
    std::uint32_t outline = 0, brown = 0, yellow = 0;
};
// One line per statistic above 0: TP, FC, SC, Y.
std::vector<ChartMarker> roasterEventLines(const RoastStatistics& stats, const EventColours& colours);

// What the start/stop button writes to the phase (none: nothing) and whether it shows "play".
struct StartStop {
    std::optional<std::string> write;
    bool showsPlay = false;
};
StartStop roasterStartStop(const std::string& phase);

// Manual control: no usable mode enumeration, or its last option shown.
bool roasterIsManual(const std::vector<std::string>* modeOptions, const std::string& shownMode);
// The option the switch writes; none unless the mode has exactly two options.
std::optional<std::string> roasterModeSwitch(const std::vector<std::string>& options, bool manual);
// The switch is locked while the machine roasts under manual control.
bool roasterModeSwitchEnabled(const std::string& phase, bool manual);

// The alert lines: the text split at double spaces, blank pieces dropped.
std::vector<std::string> roasterAlertLines(const std::string& text);
// The probe an alert line is about ("ET above its safety limit": "ET"), "" for none.
std::string roasterAlertProbe(const std::string& line);
// The line with the probe's reading and its limit, as the user reads them:
// "ET above its safety limit: 291 °C, limit 290 °C"; the line alone without a reading.
std::string roasterAlertWithReading(const std::string& line, const std::string& reading, const std::string& limit);

// Whether the roast shown can be saved as a recipe (and its timer shown).
bool roasterSequenceValid(bool automatic, std::size_t recipeBtRawValues, bool builderMode, double roastTimer);
bool roasterTimerBadgeShown(const std::string& phase, bool sequenceValid, double roastTimer);

// Room above and below the temperature curves.
double roasterTemperatureMargin(bool hasUnitNode, bool fahrenheit);

}  // namespace ferlo
