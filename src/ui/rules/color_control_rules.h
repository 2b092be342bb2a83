#pragma once

#include "tree/color.h"

#include <optional>
#include <string>

namespace ferlo {

// Hue in degrees (0..360), saturation and value 0..1.
struct Hsv {
    double hue = 0;
    double saturation = 0;
    double value = 0;
};

Hsv hsvOf(const Color& colour);
// Opaque; each channel rounded to the nearest 8-bit step.
Color colorFromHsv(const Hsv& hsv);

// Where the hue slider stands for a colour text: hue / 360, 0 without a colour.
double hueSliderPosition(const std::string& colourText);

// The colour text the hue slider writes at position x (none outside 0..1): hue
// x · 359, the saturation of the current colour (1 without one), full value.
std::optional<std::string> colourTextForHue(const std::string& colourText, double x);

enum class SaturationStep { up, down };
// "More"/"Less" saturation: one of the steps 0.01, 1/3, 2/3, 1 from the nearest
// third; hue and value stay. None without a colour.
std::optional<std::string> colourTextForSaturationStep(const std::string& colourText, SaturationStep step);
// Whether the step can change anything (saturation below 1 / above 0).
bool saturationStepActive(const std::string& colourText, SaturationStep step);

}  // namespace ferlo
