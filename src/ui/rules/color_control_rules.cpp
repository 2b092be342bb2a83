/*
 * Converts colours between RGB and hue, saturation and value, and works out the colour texts
 * written by a hue slider and by saturation steps. Each change parses the current text, alters its
 * HSV form and formats a new text, so nothing is stored here. A text that does not parse still
 * lets the hue be chosen, at full saturation, but the saturation steps then give none.
 */
#include "ui/rules/color_control_rules.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

Hsv hsvOf(const Color& colour) {
    const double r = colour.red / 255.0, g = colour.green / 255.0, b = colour.blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    Hsv hsv;
    hsv.value = max;
    // Black has no largest channel to divide by and gets saturation 0. Greys keep the default hue
    // of 0.
    hsv.saturation = max > 0 ? delta / max : 0;
    if (delta > 0) {
        double hue;
        if (max == r) {
            hue = std::fmod((g - b) / delta, 6.0);
        } else if (max == g) {
            hue = (b - r) / delta + 2;
        } else {
            hue = (r - g) / delta + 4;
        }
        hue *= 60;
        // Reds leaning to blue come out negative: 255, 0, 128 gives about -30, stored as 330.
        hsv.hue = hue < 0 ? hue + 360 : hue;
    }
    return hsv;
}

Color colorFromHsv(const Hsv& hsv) {
    // The second fmod brings negative hues into range: -30 becomes 330, and 360 becomes 0.
    const double hue = std::fmod(std::fmod(hsv.hue, 360.0) + 360.0, 360.0);
    const double s = std::clamp(hsv.saturation, 0.0, 1.0);
    const double v = std::clamp(hsv.value, 0.0, 1.0);
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60, 2.0) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    // One case per 60-degree sector. Hue 90 at full saturation and value has c = 1, x = 0.5 and m
    // = 0, giving 128, 255, 0.
    switch (static_cast<int>(hue / 60)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    const auto channel = [m](double part) { return static_cast<std::uint8_t>(std::lround((part + m) * 255)); };
    return {channel(r), channel(g), channel(b), 0xFF};
}

double hueSliderPosition(const std::string& colourText) {
    const auto colour = hexStringToColor(colourText);
    return colour ? hsvOf(*colour).hue / 360 : 0;
}

std::optional<std::string> colourTextForHue(const std::string& colourText, double x) {
    // Written so that NaN is refused too.
    if (!(x >= 0 && x <= 1)) return std::nullopt;
    const auto colour = hexStringToColor(colourText);
    const double saturation = colour ? hsvOf(*colour).saturation : 1;
    // 359, not 360: the right end stays a hue of its own instead of the left end's red.
    return colorToHexString(colorFromHsv({x * 359, saturation, 1}));
}

std::optional<std::string> colourTextForSaturationStep(const std::string& colourText, SaturationStep step) {
    const auto colour = hexStringToColor(colourText);
    if (!colour) return std::nullopt;
    Hsv hsv = hsvOf(*colour);
    // A saturation of 0.5 is 1.5 thirds, which rounds to 2: up goes to 1, down to 1/3.
    const long third = std::lround(3 * hsv.saturation) + (step == SaturationStep::up ? 1 : -1);
    // Never fully grey: a saturation of 0 would lose the hue for good.
    hsv.saturation = std::clamp(static_cast<double>(std::clamp(third, 0L, 3L)) / 3, 0.01, 1.0);
    return colorToHexString(colorFromHsv(hsv));
}

bool saturationStepActive(const std::string& colourText, SaturationStep step) {
    const auto colour = hexStringToColor(colourText);
    if (!colour) return false;
    const double saturation = hsvOf(*colour).saturation;
    return step == SaturationStep::up ? saturation < 1 : saturation > 0;
}

}  // namespace ferlo
