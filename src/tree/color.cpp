/*
 * Converts colours to and from hexadecimal text, one digit pair per channel.
 */
#include "tree/color.h"

#include "base/text.h"

namespace ferlo {

std::optional<Color> hexStringToColor(std::string_view text) {
    // Checked first, since the indexing below does no bounds check.
    if (text.size() != 6) return std::nullopt;
    const auto r = hexPairToByte(text[0], text[1]);
    const auto g = hexPairToByte(text[2], text[3]);
    const auto b = hexPairToByte(text[4], text[5]);
    if (!r || !g || !b) return std::nullopt;
    return Color{*r, *g, *b, 0xFF};
}

std::string colorToHexString(const Color& color) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto c : {color.red, color.green, color.blue}) {
        // High half first: 0xA2 gives "a", then "2".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0F]);
    }
    return out;
}

}  // namespace ferlo
