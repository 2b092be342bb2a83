#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class DeviceDirectory;

// A note of the equal-tempered scale, n semitones from the reference A.
// Named in scientific pitch notation: the octave number changes between B and
// C, so the reference is "A4", middle C "C4" and a guitar's low E "E2".
struct TargetTone {
    TargetTone(int n, double ref);

    double frequency = 0;
    std::string EnglishName;
};

// The distance from `fr` to `f` in cents; 0 when either is not positive.
double getSemitoneCentError(double f, double fr);
// The note nearest to `f` on the scale of reference `ref` (Hz for the A);
// none when either is not positive (no note is being played).
std::optional<TargetTone> getNearestTone(double f, double ref);

// Dial constants, in pixels and cents.
inline constexpr double kTunerDialRadius = 72;
inline constexpr double kTunerDialHeight = 128;
inline constexpr double kTunerTickHeight = 32;
inline constexpr double kTunerToleranceCents = 5;

enum class TunerBackground { Silent, InTune, OutOfTune };

// What the tuner panel shows, read from the device's nodes.
struct TunerReading {
    std::string title;
    std::string referenceText;  // the displayed reference option
    double reference = 0;
    std::optional<TargetTone> tone;
    double frequency = 0;  // the displayed measured frequency
    double cents = 0;      // from the nearest tone, within +-50; 0 without one
    bool hasLevel = false;
    double levelFraction = 0;  // of the level bar's full length, in [0, 1]
    // The reference's steps: what each one writes, none when it is inactive.
    std::optional<std::string> stepDown;
    std::optional<std::string> stepUp;
};

// The module item at `path` with its children _freq (float), ref (enumeration)
// and, optionally, lvl (float); none when one of the two required children is
// missing or the displayed reference is not a number (the panel hides).
std::optional<TunerReading> readTuner(const DeviceDirectory& devices, const std::string& physicalID,
                                      const std::string& path);

// The option a reference step writes (`direction` -1 or +1), none when the
// step is inactive: at either end, and always without options. From a
// reference that is not among the options both steps go to the first one.
std::optional<std::string> referenceStep(const std::vector<std::string>& options, const std::string& displayed,
                                         int direction);

// Where the parts of the dial go on a dial `width` wide.
struct TunerDialGeometry {
    double needleX = 0;  // left edge of the needle
    bool needleVisible = false;
    double centreTickX = 0;
    double toleranceTickLeftX = 0;
    double toleranceTickRightX = 0;
    double levelX = 0;       // where the level line starts
    double levelLength = 0;  // 0 without a tone
    TunerBackground background = TunerBackground::Silent;
};

TunerDialGeometry tunerDialGeometry(double width, bool toneDetected, double cents, double levelFraction);

}  // namespace ferlo
