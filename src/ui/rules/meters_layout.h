#pragma once

#include <string>
#include <vector>

namespace ferlo {

class DeviceDirectory;

// One level meter as the device reports it (a float in dB).
struct MeterReading {
    std::string path;
    std::string name;
    double min = 0;
    double max = 0;
    double value = 0;  // the displayed value: a pending candidate, else the value
};

// Inputs or outputs: the bars and the marks of one half of the strip.
struct MeterGroup {
    std::vector<MeterReading> meters;
    std::vector<double> barFractions;  // of the bar area's width, before the 4-pixel minimum
    double markMinus12 = 0;            // where -12 dB sits, as a fraction of the width
    double markMinus3 = 0;
    bool clipping = false;  // some meter at -3 dB or above
};

struct MetersLayout {
    MeterGroup inputs;
    MeterGroup outputs;
    bool empty() const { return inputs.meters.empty() && outputs.meters.empty(); }
};

inline constexpr double kMinimumBarLength = 4;

// The cube compresses the quiet end of the scale where nobody reads levels;
// a level outside the scale counts as its nearer end.
double meterFraction(double value, double min, double max);
// Groups the readings (in the device's order) into inputs and outputs; a meter
// whose scale differs from its group's first one is left out.
MetersLayout metersLayout(const std::vector<MeterReading>& readings);
MetersLayout metersLayoutOf(const DeviceDirectory& devices, const std::string& physicalID);
// Bar length on an area of `width`: never shorter than the minimum, never
// longer than the area.
double meterBarLength(double fraction, double width);

}  // namespace ferlo
