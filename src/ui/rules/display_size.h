#pragma once

namespace ferlo {

// The width classes the main page lays itself out by, smallest first.
enum class DisplaySize { mobile, tablet, desktop };

inline constexpr double kMobileMaxWidth = 768;
inline constexpr double kTabletMaxWidth = 980;

// A width that is not a number counts as the largest class: a window that has
// not been measured yet gets the full layout rather than a phone's.
DisplaySize displaySizeForWidth(double logicalWidth);

}  // namespace ferlo
