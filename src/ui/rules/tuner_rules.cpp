/*
 * Turns the frequency a device measures into what a tuner shows. readTuner collects the nodes,
 * asks getNearestTone for the closest note, measures the distance from it in cents and works out
 * the two reference steps. tunerDialGeometry then places the dial's parts from plain numbers such
 * as the reading's cents and level fraction. Nothing is kept between calls.
 */
#include "ui/rules/tuner_rules.h"

#include "base/numbers.h"
#include "tree/device_directory.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "ui/rules/span_fraction.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferlo {

namespace {

// From C, as the octave numbers count.
constexpr std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// The reference A is the tenth note of its octave.
constexpr int kSemitonesFromCToA = 9;
constexpr int kReferenceOctave = 4;

template <typename T>
const T* childOf(const DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                 const char* name) {
    // Null both for a missing child and for one of another node class, so callers need a single
    // test.
    return dynamic_cast<const T*>(devices.getNodeFromPath(physicalID, path + "\\" + name));
}

}  // namespace

TargetTone::TargetTone(int n, double ref) : frequency(ref * std::pow(2.0, n / 12.0)) {
    const int fromC = n + kSemitonesFromCToA;
    // Floor division, so that the notes below the reference's C fall into lower octaves.
    const int octave = fromC >= 0 ? fromC / 12 : -((-fromC + 11) / 12);
    // Falls within 0 to 11, as kNoteNames needs. For n = -10, fromC is -1 and octave -1, giving
    // index 11 and the name B3.
    const int index = fromC - 12 * octave;
    EnglishName = std::string(kNoteNames[static_cast<std::size_t>(index)]) + std::to_string(octave + kReferenceOctave);
}

double getSemitoneCentError(double f, double fr) {
    // Written as a negated comparison so that NaN is caught too.
    if (!(f > 0) || !(fr > 0)) return 0.0;
    return 1200.0 * std::log(f / fr) / std::log(2.0);
}

std::optional<TargetTone> getNearestTone(double f, double ref) {
    if (!(f > 0) || !(ref > 0) || !std::isfinite(f) || !std::isfinite(ref)) return std::nullopt;
    // std::round takes halves away from zero.
    const double semitones = std::round(getSemitoneCentError(f, ref) / 100.0);
    // With ref 440, an f of 455 is 58 cents up, rounds to 1 semitone and yields A#4; 450 is 39
    // cents up and stays A4. Infinite input is refused above because its count could not be cast
    // to int.
    return TargetTone(static_cast<int>(semitones), ref);
}

std::optional<std::string> referenceStep(const std::vector<std::string>& options, const std::string& displayed,
                                         int direction) {
    if (options.empty()) return std::nullopt;
    const auto it = std::find(options.begin(), options.end(), displayed);
    if (it == options.end()) return options.front();
    const auto i = static_cast<std::size_t>(it - options.begin());
    // From 440 in the options 438, 440, 442 the steps are 438 and 442; from 438 there is no step
    // down.
    if (direction < 0) return i == 0 ? std::nullopt : std::optional(options[i - 1]);
    return i + 1 == options.size() ? std::nullopt : std::optional(options[i + 1]);
}

std::optional<TunerReading> readTuner(const DeviceDirectory& devices, const std::string& physicalID,
                                      const std::string& path) {
    const auto* module = dynamic_cast<const NodeItem*>(devices.getNodeFromPath(physicalID, path));
    const auto* frequency = childOf<NodeFloat>(devices, physicalID, path, "_freq");
    const auto* reference = childOf<NodeEnum>(devices, physicalID, path, "ref");
    if (!module || !frequency || !reference) return std::nullopt;
    const auto ref = parseReal(reference->getActualValue());
    if (!ref) return std::nullopt;

    TunerReading out;
    out.title = module->desc;
    out.referenceText = reference->getActualValue();
    out.reference = *ref;
    out.frequency = frequency->getActualValue();
    out.tone = getNearestTone(out.frequency, out.reference);
    out.cents = out.tone ? getSemitoneCentError(out.frequency, out.tone->frequency) : 0.0;
    // The level is optional: without it hasLevel stays false and the rest of the reading stands.
    if (const auto* level = childOf<NodeFloat>(devices, physicalID, path, "lvl")) {
        out.hasLevel = true;
        out.levelFraction = spanFraction(level->getActualValue(), level->min, level->max);
    }
    out.stepDown = referenceStep(reference->options, out.referenceText, -1);
    out.stepUp = referenceStep(reference->options, out.referenceText, +1);
    return out;
}

TunerDialGeometry tunerDialGeometry(double width, bool toneDetected, double cents, double levelFraction) {
    const double w = std::max(0.0, width);
    const double c = w / 2;
    TunerDialGeometry out;
    out.needleVisible = toneDetected;
    // At width 200, c is 100 and the needle's left edge runs from 8 at -50 cents through 96 at 0
    // to 184 at +50; larger errors stay at the ends.
    out.needleX = std::clamp(cents, -50.0, 50.0) / 50.0 * (c - 12) + c - 4;
    out.centreTickX = c - 1;
    out.toleranceTickLeftX = c - kTunerToleranceCents * w / 100 - 1;
    out.toleranceTickRightX = c + kTunerToleranceCents * w / 100 - 1;
    out.levelX = c - kTunerDialRadius + 4;
    // At width 200 a full level is 136 long and runs from 32 to 168, centred on the dial.
    out.levelLength = toneDetected ? (2 * kTunerDialRadius - 8) * std::clamp(levelFraction, 0.0, 1.0) : 0.0;
    // The tolerance test is strict: exactly 5 cents off is already OutOfTune.
    if (!toneDetected)
        out.background = TunerBackground::Silent;
    else
        out.background = std::abs(cents) < kTunerToleranceCents ? TunerBackground::InTune : TunerBackground::OutOfTune;
    return out;
}

}  // namespace ferlo
