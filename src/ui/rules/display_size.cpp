#include "ui/rules/display_size.h"

namespace ferlo {

DisplaySize displaySizeForWidth(double logicalWidth) {
    if (logicalWidth <= kMobileMaxWidth) return DisplaySize::mobile;
    if (logicalWidth <= kTabletMaxWidth) return DisplaySize::tablet;
    return DisplaySize::desktop;  // NaN fails both comparisons and lands here
}

}  // namespace ferlo
