#pragma once

#include "roast/roast_record.h"

#include <optional>
#include <string>

namespace ferlo {

// Writes a kept roast's chart (temperatures, rate of rise, events, phases) as
// a PNG picture at `path`, temperatures in Fahrenheit or Celsius; false with
// the reason when it could not be written.
// Needs a QGuiApplication (the labels need fonts).
bool saveRoastChartPng(const RoastRecord& record, bool fahrenheit, const std::string& path, std::string& error,
                       int width = 1400, int height = 700, bool dark = false);
// The same picture as the bytes of a PNG file; none with the reason.
std::optional<std::string> roastChartPngBytes(const RoastRecord& record, bool fahrenheit, std::string& error,
                                              int width = 1400, int height = 700, bool dark = false);

}  // namespace ferlo
