/*
 * Turns a device's identifier string into colon-separated byte pairs, checking length and digits
 * before any conversion and reporting each refusal through one helper. The leading 16 characters
 * are skipped without being checked.
 */
#include "session/physical_id.h"

#include "base/text.h"

#include <algorithm>
#include <cctype>

namespace ferlo {

namespace {

constexpr std::size_t kPrefixLength = 16;
constexpr std::size_t kLeadingDigits = 10;  // the first five bytes

bool allHex(const std::string& digits) {
    // The cast matters: isxdigit is undefined for a negative char.
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::nullopt_t refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> physicalIdFromDeviceId(const std::string& value, std::string* error) {
    if (value.size() < kPrefixLength) return refuse(error, "identifier shorter than 16 characters");
    const std::string rest = value.substr(kPrefixLength);
    if (rest.size() < kLeadingDigits + 2) return refuse(error, "no 12-digit base address in " + toASCIIString(value));
    const std::string head = rest.substr(0, kLeadingDigits);
    const std::string tail = rest.substr(kLeadingDigits);
    // A digit that is no hexadecimal digit would go into the identifier as it
    // is and name a device that does not exist.
    if (!allHex(head) || !allHex(tail) || tail.size() % 2 != 0)
        return refuse(error, "not hexadecimal bytes: " + toASCIIString(rest));

    // Only the first pair of the tail counts, and the checks above guarantee stoi two hexadecimal
    // digits. The result stays within 1 to 255, so two digits hold it: FD gives FF, FE gives 256
    // and wraps to 01, FF gives 02.
    int last = std::stoi(tail.substr(0, 2), nullptr, 16) + 2;
    if (last > 255) last -= 255;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string digits = toUpper(head) + kDigits[last >> 4] + kDigits[last & 0xF];
    std::string id;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (!id.empty()) id += ':';
        id += digits.substr(i, 2);
    }
    return id;
}

}  // namespace ferlo
