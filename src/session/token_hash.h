#pragma once

#include <string>
#include <string_view>

namespace ferlo {

// The device firmware checks our tokens with the same hash, so everything that
// shapes it lives here once: the application and the device simulator both
// compute tokens through these functions.
struct TokenHashSettings {
    // Appended to every hashed text. Twelve characters, fixed in the firmware;
    // a setting only so that a test or a simulator can stand in for another
    // firmware generation.
    static constexpr std::string_view kBuiltInConstantText = "Ferlo-Token+";

    std::string constantText{kBuiltInConstantText};
};

// 16 lower-case hexadecimal digits. The text is hashed by its character codes
// as they travel on the wire (one byte per character; characters above 255 have
// no byte and are left out, just as the link leaves them out).
std::string hashString(std::string_view text, const TokenHashSettings& settings = {});

// The token a request carries: the hash of password followed by challenge, in
// upper case; "" when either is empty (the request then goes without a token).
std::string tokenFor(std::string_view password, std::string_view challenge, const TokenHashSettings& settings = {});

}  // namespace ferlo
