#pragma once

#include "roast/roast_record.h"

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// A moment of the roast: when, and the bean temperature then.
struct RoastMoment {
    double seconds = 0.0;
    double bt = 0.0;
};

// The figures roasters compare roasts by. A figure is missing when its event
// is not in the log.
struct RoastSummary {
    double totalSeconds = 0.0;  // charge to drop (to the last sample without a drop)
    std::optional<RoastMoment> turningPoint;
    std::optional<RoastMoment> firstCrack;
    std::optional<RoastMoment> drop;
    // After first crack up to the drop, and its share of the whole roast (0 … 1).
    std::optional<double> developmentSeconds;
    std::optional<double> developmentShare;
    // Charge to dry end, dry end to first crack, first crack to drop.
    std::optional<double> dryingSeconds;
    std::optional<double> maillardSeconds;
    // The roaster went away during the roast and never came back.
    bool interrupted = false;
};

// Every figure comes from the log's event rows, at the times the roaster gave
// them. The turning point is the roaster's mark when it logged one, else the
// lowest bean temperature between the charge and the first crack (or the
// drop), where the beans stop taking heat from the drum.
RoastSummary summarizeRoast(const RoastRecord& record);

// "m:ss" (and "h:mm:ss" from an hour on), rounded to the second.
std::string formatRoastTime(double seconds);
// A temperature of the log (Celsius) as the user reads it: "196.0 °C", or in
// Fahrenheit "384.8 °F". Numbers have a point: the window puts its own text
// catalogue's numbers where it shows them.
std::string roastTemperatureText(double celsius, bool fahrenheit);

// One "name: value" line per figure that is there, for a terminal or a card,
// temperatures in the unit asked for.
std::vector<std::string> roastSummaryLines(const RoastSummary& summary, bool fahrenheit = false);

}  // namespace ferlo
