#pragma once

#include "roast/roast_record.h"
#include "ui/rules/chart_rules.h"

#include <string>

namespace ferlo {

// A kept roast as a chart, for an exported picture: the bean and environment
// temperatures (and any other probe that measured something) over the roast,
// the rate of rise on the second axis, a line at each event and the three
// phases (drying, Maillard, development) as bands; a lost link's gap is
// marked. Temperatures in the unit the user reads (the log keeps Celsius),
// the rate of rise in degrees per minute.
ChartData roastChartData(const RoastRecord& record, bool fahrenheit);

// One channel of a roast's readings as a curve in the unit the user reads
// (the log keeps Celsius): temperatures converted, a rise scaled.
ChartSeries roastChannelSeries(const RoastRecord& record, RoastChannel channel, bool fahrenheit);

// A kept roast's bean curve drawn faded behind the live chart.
ChartSeries roastReferenceSeries(const RoastRecord& record, const std::string& label);

}  // namespace ferlo
