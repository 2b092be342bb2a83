/*
 * Sorts level-meter readings into input and output groups by name prefix and works out the bar
 * fractions and marks of each. metersLayoutOf collects the readings of a device and hands them to
 * metersLayout, which fills both groups first and then finishes them. Bars and marks go through
 * the same meterFraction, so they share one scale and can be compared by eye.
 */
#include "ui/rules/meters_layout.h"

#include "tree/node_float.h"
#include "tree/nodes_utils.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void addToGroup(MeterGroup& group, const MeterReading& reading) {
    // Only scales that end exactly at 0 and reach down to -12 or lower pass, so both marks fall
    // inside the scale.
    if (reading.max != 0 || reading.min > -12) return;
    if (!group.meters.empty() && group.meters.front().min != reading.min) return;
    group.meters.push_back(reading);
}

void finishGroup(MeterGroup& group) {
    if (group.meters.empty()) return;
    // The first meter's scale can stand for the group because addToGroup let in no other minimum.
    const double min = group.meters.front().min;
    const double max = group.meters.front().max;
    group.markMinus12 = meterFraction(-12, min, max);
    group.markMinus3 = meterFraction(-3, min, max);
    for (const auto& meter : group.meters) {
        group.barFractions.push_back(meterFraction(meter.value, meter.min, meter.max));
        if (meter.value >= -3) group.clipping = true;
    }
}

}  // namespace

double meterFraction(double value, double min, double max) {
    if (!(max > min)) return 0;  // accepted meters have max 0 and min <= -12; guard anyway
    const double linear = (value - min) / (max - min);
    // A NaN value would pass through the clamp, so it becomes an empty bar here.
    if (!std::isfinite(linear)) return 0;
    // A level above the scale's top (a device reports what it measures) fills the strip, no more.
    const double inScale = std::clamp(linear, 0.0, 1.0);
    // On a scale of -60 to 0, a value of -12 is 0.8 linearly and 0.512 after the cube.
    return inScale * inScale * inScale;
}

double meterBarLength(double fraction, double width) {
    // The outer min wins on a narrow area: with a width of 3 the bar is 3 long, not 4.
    return std::min(width, std::max(kMinimumBarLength, width * fraction));
}

MetersLayout metersLayout(const std::vector<MeterReading>& readings) {
    MetersLayout layout;
    for (const auto& reading : readings) {
        if (startsWith(reading.name, "_in")) addToGroup(layout.inputs, reading);
        else if (startsWith(reading.name, "_out")) addToGroup(layout.outputs, reading);
    }
    finishGroup(layout.inputs);
    finishGroup(layout.outputs);
    return layout;
}

MetersLayout metersLayoutOf(const DeviceDirectory& devices, const std::string& physicalID) {
    std::vector<MeterReading> readings;
    for (const NodeFloat* meter : getSystemMeters(devices, physicalID)) {
        readings.push_back({meter->getPath(), meter->name, meter->min, meter->max, meter->getActualValue()});
    }
    return metersLayout(readings);
}

}  // namespace ferlo
