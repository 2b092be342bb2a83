#pragma once

// Contrast ratios between tones (L*), 1 to 21, and the tones that reach a ratio.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

namespace ferlo::contrast {

// Tones are clamped to 0..100.
double ratioOfTones(double toneA, double toneB);
// From relative luminances (0..100).
double ratioOfYs(double y1, double y2);

// The darkest tone lighter than `tone` with at least `ratio` against it (a
// little beyond, so that gamut mapping keeps the ratio); -1 when there is none.
double lighter(double tone, double ratio);
// The lightest tone darker than `tone` with at least `ratio`; -1 when there is none.
double darker(double tone, double ratio);
// As above, but white (100) or black (0) when the ratio is out of reach.
double lighterUnsafe(double tone, double ratio);
double darkerUnsafe(double tone, double ratio);

}  // namespace ferlo::contrast
