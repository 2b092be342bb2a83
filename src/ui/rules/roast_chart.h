#pragma once

#include "roast/roast_record.h"
#include "ui/rules/chart_rules.h"

#include <string>

namespace ferlo {

// A kept roast as a chart, for an exported picture: the bean and environment
// temperatures (and any other probe that measured something) over the roast,
// the rate of rise on the second axis, a line at each event and the three
// phases (drying, Maillard, development) as bands. `unit` is the unit the
// temperatures were logged in.
ChartData roastChartData(const RoastRecord& record, const std::string& unit);

// A kept roast's bean curve drawn faded behind the live chart.
ChartSeries roastReferenceSeries(const RoastRecord& record, const std::string& label);

}  // namespace ferlo
