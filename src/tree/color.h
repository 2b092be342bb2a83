#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0xFF;
    friend bool operator==(const Color&, const Color&) = default;
};

// Exactly six hexadecimal digits (either case) read as red, green, blue; opaque.
std::optional<Color> hexStringToColor(std::string_view text);
// Six lower-case hexadecimal digits; alpha is dropped.
std::string colorToHexString(const Color& color);

// The application's seed colour, used wherever a device gives none.
inline constexpr Color kDefaultDeviceColor{0xA2, 0x57, 0x4F, 0xFF};

}  // namespace ferlo
