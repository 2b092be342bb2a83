// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
#include "ui/theme/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferlo {

namespace {

constexpr double kPi = std::numbers::pi;

// The weighted sum returns exactly `stop` at amount 1; `amount` is not clamped here.
double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

// Works only from constants, so its result is the same on every call. The viewing parameters are
// built in dependency order: adaptation first, then the luminance factors, then the response of
// white that lightness is measured against.
ViewingConditions makeStandardConditions() {
    const Vec3& whitePoint = kWhitePointD65;
    // yFromLstar(50) is about 18.42, so this comes to 200 / pi * 0.1842, about 11.73.
    const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;
    const bool discountingIlluminant = false;
    const Vec3& xyz = whitePoint;
    const double rW = xyz[0] * 0.401288 + xyz[1] * 0.650173 + xyz[2] * -0.051461;
    const double gW = xyz[0] * -0.250268 + xyz[1] * 1.204414 + xyz[2] * 0.045854;
    const double bW = xyz[0] * -0.002079 + xyz[1] * 0.048952 + xyz[2] * 0.953127;
    // A surround of 2.0 gives f = 1.0, which takes the upper branch below with amount 1 and so c =
    // 0.69.
    const double f = 0.8 + surround / 10.0;
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    // With f = 1 and the luminance above, the exponential is about 0.558 and d about 0.845:
    // adaptation to the white point is incomplete. The clamp below keeps d a valid blend weight.
    double d = discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = d > 1.0 ? 1.0 : d < 0.0 ? 0.0 : d;
    const double nc = f;
    // Each factor blends full adaptation (100 / channel) with none (1) by weight d. Were d 1,
    // white would land on exactly 100 in all three channels.
    const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    // k4 is tiny at this luminance, so the cube root term dominates and fl is about 0.1 * 3.885 =
    // 0.388.
    const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    const double n = yFromLstar(backgroundLstar) / whitePoint[1];
    const double z = 1.48 + std::sqrt(n);
    const double nbb = 0.725 / std::pow(n, 0.2);
    const double ncb = nbb;
    const Vec3 rgbAFactors{std::pow((fl * rgbD[0] * rW) / 100.0, 0.42), std::pow((fl * rgbD[1] * gW) / 100.0, 0.42),
                           std::pow((fl * rgbD[2] * bW) / 100.0, 0.42)};
    const Vec3 rgbA{(400.0 * rgbAFactors[0]) / (rgbAFactors[0] + 27.13),
                    (400.0 * rgbAFactors[1]) / (rgbAFactors[1] + 27.13),
                    (400.0 * rgbAFactors[2]) / (rgbAFactors[2] + 27.13)};
    // Has to stay the same expression as p2 * nbb in fromArgb, where (40r + 20g + b) / 20 equals
    // 2r + g + 0.05b. That match is what puts white at j = 100.
    const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
    ViewingConditions vc;
    vc.n = n;
    vc.aw = aw;
    vc.nbb = nbb;
    vc.ncb = ncb;
    vc.c = c;
    vc.nc = nc;
    vc.rgbD = rgbD;
    vc.fl = fl;
    vc.fLRoot = std::pow(fl, 0.25);
    vc.z = z;
    return vc;
}

}  // namespace

// The function-local static is built once, on the first call, and that initialisation is
// thread-safe. The Cam16 default arguments come through here on each call and share the one
// object.
const ViewingConditions& ViewingConditions::standard() {
    static const ViewingConditions conditions = makeStandardConditions();
    return conditions;
}

// Goes from sRGB to XYZ, to cone-like channels, through adaptation and compression, and then to
// the correlates. Alpha is ignored. Black gives 0 in every field, since each response is 0 and
// atan2(0, 0) is 0.
Cam16 Cam16::fromArgb(std::uint32_t argb, const ViewingConditions& vc) {
    const double redL = linearized(redFromArgb(argb));
    const double greenL = linearized(greenFromArgb(argb));
    const double blueL = linearized(blueFromArgb(argb));
    // Same coefficients as kSrgbToXyz in color_math.cpp, written out; the two must change
    // together.
    const double x = 0.41233895 * redL + 0.35762064 * greenL + 0.18051042 * blueL;
    const double y = 0.2126 * redL + 0.7152 * greenL + 0.0722 * blueL;
    const double z = 0.01932141 * redL + 0.11916382 * greenL + 0.95034478 * blueL;

    // These weights must equal those used for rW, gW and bW, because rgbD was derived from white
    // in this same space.
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;

    const double rD = vc.rgbD[0] * rC;
    const double gD = vc.rgbD[1] * gC;
    const double bD = vc.rgbD[2] * bC;

    // pow with a negative base and a fractional exponent gives NaN, so the magnitude is compressed
    // here and signum restores the sign below.
    const double rAF = std::pow((vc.fl * std::abs(rD)) / 100.0, 0.42);
    const double gAF = std::pow((vc.fl * std::abs(gD)) / 100.0, 0.42);
    const double bAF = std::pow((vc.fl * std::abs(bD)) / 100.0, 0.42);
    const double rA = (signum(rD) * 400.0 * rAF) / (rAF + 27.13);
    const double gA = (signum(gD) * 400.0 * gAF) / (gAF + 27.13);
    const double bA = (signum(bD) * 400.0 * bAF) / (bAF + 27.13);

    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;  // redness-greenness
    const double b = (rA + gA - 2.0 * bA) / 9.0;            // yellowness-blueness
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    const double atanDegrees = (std::atan2(b, a) * 180.0) / kPi;
    // atan2 returns -180 to 180, so the negative half is moved up by a turn: -90 becomes 270.
    const double hue = atanDegrees < 0 ? atanDegrees + 360.0 : atanDegrees >= 360 ? atanDegrees - 360.0 : atanDegrees;
    const double hueRadians = (hue * kPi) / 180.0;

    const double ac = p2 * vc.nbb;
    // White has ac equal to aw and gets 100; the exponent c * z is about 0.69 * 1.909 = 1.32.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = (4.0 / vc.c) * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos((huePrime * kPi) / 180.0 + 2.0) + 3.8);
    const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where u is 0, so t becomes 0 and not NaN.
    const double t = (p1 * std::sqrt(a * a + b * b)) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double c = alpha * std::sqrt(j / 100.0);
    const double m = c * vc.fLRoot;
    const double s = 50.0 * std::sqrt((alpha * vc.c) / (vc.aw + 4.0));
    // Compresses lightness but keeps the ends fixed: 0 stays 0, 100 gives 170 / 1.7 = 100, and 50
    // gives 85 / 1.35, about 63.
    const double jstar = ((1.0 + 100.0 * 0.007) * j) / (1.0 + 0.007 * j);
    const double mstar = (1.0 / 0.0228) * std::log(1.0 + 0.0228 * m);
    // The values follow the field order of Cam16. All are doubles, so a swapped pair would still
    // compile.
    return {hue, c, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

// Fills in the remaining correlates with the formulas of fromArgb, without going through a colour.
// The parameters run j, c, h, while the struct starts with hue, chroma, j. `h` is stored
// unchanged.
Cam16 Cam16::fromJch(double j, double c, double h, const ViewingConditions& vc) {
    const double q = (4.0 / vc.c) * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;
    const double m = c * vc.fLRoot;
    // Inverts c = alpha * sqrt(j / 100) from fromArgb.
    const double alpha = c / std::sqrt(j / 100.0);
    const double s = 50.0 * std::sqrt((alpha * vc.c) / (vc.aw + 4.0));
    const double hueRadians = (h * kPi) / 180.0;
    const double jstar = ((1.0 + 100.0 * 0.007) * j) / (1.0 + 0.007 * j);
    const double mstar = (1.0 / 0.0228) * std::log(1.0 + 0.0228 * m);
    return {h, c, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

// Runs fromArgb backwards from hue, chroma and j alone; changing any other field has no effect on
// the result. `vc` must be the conditions the colour was computed under, or a different colour
// comes out.
std::uint32_t Cam16::toArgb(const ViewingConditions& vc) const {
    // Black would divide by zero here. With alpha 0, t and gamma are 0 too, and j alone decides
    // the grey.
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = (hue * kPi) / 180.0;
    // The cosine repeats every 360 degrees, so this agrees with huePrime in fromArgb without its
    // shift.
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Solves the equation for t for the length of the (a, b) vector, given that its direction is
    // the hue.
    const double gamma = (23.0 * (p2 + 0.305) * t) / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Solves the definitions of p2, a and b for the three responses. For a grey, a and b are 0 and
    // each is 460 / 1403 of p2, which is p2 / 3.05, matching (40 + 20 + 1) / 20.
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;

    // Inverts 400F / (F + 27.13). A response beyond 400 makes the quotient negative, and max stops
    // pow from turning that into NaN.
    const double rCBase = std::max(0.0, (27.13 * std::abs(rA)) / (400.0 - std::abs(rA)));
    const double rC = signum(rA) * (100.0 / vc.fl) * std::pow(rCBase, 1.0 / 0.42);
    const double gCBase = std::max(0.0, (27.13 * std::abs(gA)) / (400.0 - std::abs(gA)));
    const double gC = signum(gA) * (100.0 / vc.fl) * std::pow(gCBase, 1.0 / 0.42);
    const double bCBase = std::max(0.0, (27.13 * std::abs(bA)) / (400.0 - std::abs(bA)));
    const double bC = signum(bA) * (100.0 / vc.fl) * std::pow(bCBase, 1.0 / 0.42);
    const double rF = rC / vc.rgbD[0];
    const double gF = gC / vc.rgbD[1];
    const double bF = bC / vc.rgbD[2];

    const double x = 1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF;
    const double y = 0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF;
    const double z = -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF;
    return argbFromXyz(x, y, z);
}

}  // namespace ferlo
