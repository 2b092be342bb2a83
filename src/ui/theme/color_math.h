#pragma once

// Colour arithmetic under the theme: ARGB words, linear RGB, XYZ and L*.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
//
// Every expression keeps the operand order of the reference so that the
// doubles, and with them the rounded channels, come out bit for bit the same.

#include <array>
#include <cstdint>

namespace ferlo {

using Vec3 = std::array<double, 3>;
using Matrix3 = std::array<Vec3, 3>;

// Nearest integer, halves towards +infinity (what the reference's rounding does;
// std::round would send -2.5 to -3).
double roundHalfUp(double x);
// -1, 0 or 1.
double signum(double x);
// Degrees into [0, 360).
double sanitizeDegrees(double degrees);
// matrix × column `row`.
Vec3 matrixMultiply(const Vec3& row, const Matrix3& matrix);

constexpr std::uint32_t argbFromRgb(int red, int green, int blue) {
    return 0xFF000000u | (static_cast<std::uint32_t>(red & 0xFF) << 16) |
           (static_cast<std::uint32_t>(green & 0xFF) << 8) | static_cast<std::uint32_t>(blue & 0xFF);
}
constexpr int redFromArgb(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
constexpr int greenFromArgb(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
constexpr int blueFromArgb(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// An sRGB channel 0..255 as linear light 0..100.
double linearized(int component);
// Linear light 0..100 as an sRGB channel, rounded and clamped to 0..255.
int delinearized(double component);

std::uint32_t argbFromLinrgb(const Vec3& linrgb);
std::uint32_t argbFromXyz(double x, double y, double z);
Vec3 xyzFromArgb(std::uint32_t argb);

// L* (0..100) and relative luminance Y (0..100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(std::uint32_t argb);
// The grey of lightness `lstar`.
std::uint32_t argbFromLstar(double lstar);

// D65, Y = 100.
inline constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

}  // namespace ferlo
