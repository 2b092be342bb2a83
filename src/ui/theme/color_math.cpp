// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
#include "ui/theme/color_math.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

// Rows give X, Y and Z. The Y row sums to 1, so linear white (100, 100, 100) has Y = 100.
constexpr Matrix3 kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// Must remain the inverse of kSrgbToXyz, or colours drift on a round trip.
constexpr Matrix3 kXyzToSrgb{{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

// The two branches meet at t = e: the cube root is 6/29, and kappa * e is 8, so the line gives
// 24/116, the same value.
double labF(double t) {
    const double e = 216.0 / 24389.0;
    const double kappa = 24389.0 / 27.0;
    if (t > e) return std::pow(t, 1.0 / 3.0);
    return (kappa * t + 16) / 116;
}

double labInvf(double ft) {
    const double e = 216.0 / 24389.0;
    const double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    // Testing the cube against e switches branches at the same point as labF, which keeps the two
    // functions inverse to each other.
    if (ft3 > e) return ft3;
    return (116 * ft - 16) / kappa;
}

}  // namespace

double roundHalfUp(double x) {
    // floor(x + 0.5) would be wrong just below a half (0.49999999999999994 + 0.5
    // rounds up to 1); the fraction x - floor(x) is exact.
    const double whole = std::floor(x);
    // For -2.5 the floor is -3 and the fraction 0.5, so the result is -2.
    return x - whole >= 0.5 ? whole + 1.0 : whole;
}

// NaN fails both tests and yields 1.
double signum(double x) {
    if (x < 0) return -1.0;
    if (x == 0) return 0.0;
    return 1.0;
}

double sanitizeDegrees(double degrees) {
    // fmod keeps the sign of its input, hence the correction below: 750 gives 30, while -30 stays
    // -30 and then becomes 330.
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees = degrees + 360.0;
    return degrees;
}

Vec3 matrixMultiply(const Vec3& row, const Matrix3& matrix) {
    const double a = row[0] * matrix[0][0] + row[1] * matrix[0][1] + row[2] * matrix[0][2];
    const double b = row[0] * matrix[1][0] + row[1] * matrix[1][1] + row[2] * matrix[1][2];
    const double c = row[0] * matrix[2][0] + row[1] * matrix[2][1] + row[2] * matrix[2][2];
    return {a, b, c};
}

double linearized(int component) {
    const double normalized = component / 255.0;
    // The line ends between channel values 10 (0.0392) and 11 (0.0431); from 11 up the power curve
    // applies.
    if (normalized <= 0.040449936) return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double component) {
    const double normalized = component / 100.0;
    double value = 0.0;
    if (normalized <= 0.0031308) {
        value = normalized * 12.92;
    } else {
        value = 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    }
    // NaN (from a degenerate input) must not reach the integer conversion.
    const double rounded = roundHalfUp(value * 255.0);
    // Written as a negation so that NaN, which fails every comparison, returns 0 along with the
    // negatives.
    if (!(rounded >= 0.0)) return 0;
    // The cap comes before the cast because converting a double too large for int is undefined.
    return static_cast<int>(std::min(rounded, 255.0));
}

std::uint32_t argbFromLinrgb(const Vec3& linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

std::uint32_t argbFromXyz(double x, double y, double z) {
    const Matrix3& m = kXyzToSrgb;
    const double linearR = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    const double linearG = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    const double linearB = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    return argbFromRgb(delinearized(linearR), delinearized(linearG), delinearized(linearB));
}

Vec3 xyzFromArgb(std::uint32_t argb) {
    const Vec3 linear{linearized(redFromArgb(argb)), linearized(greenFromArgb(argb)), linearized(blueFromArgb(argb))};
    return matrixMultiply(linear, kSrgbToXyz);
}

// For lstar 50, (66 / 116) cubed is about 0.184, so Y is about 18.4.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

double lstarFromArgb(std::uint32_t argb) {
    const double y = xyzFromArgb(argb)[1];
    return 116.0 * labF(y / 100.0) - 16.0;
}

// Equal channels make a neutral grey. The channel is rounded to 8 bits, so lstarFromArgb gives
// back a nearby lightness and not always the exact one.
std::uint32_t argbFromLstar(double lstar) {
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

}  // namespace ferlo
