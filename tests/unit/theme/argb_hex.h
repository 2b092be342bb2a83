#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ferlo::testing {

// "0xAARRGGBB", as the reference package's values are printed.
inline std::string argbHex(std::uint32_t argb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

}  // namespace ferlo::testing
