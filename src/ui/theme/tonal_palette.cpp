/*
 * Each call solves the palette's hue and chroma afresh for the given tone.
 */
#include "ui/theme/tonal_palette.h"

#include "ui/theme/hct_solver.h"

namespace ferlo {

std::uint32_t TonalPalette::tone(double tone) const { return solveHctToArgb(hue_, chroma_, tone); }

}  // namespace ferlo
