#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// Keeps only the characters with codes 1 to 126 (bytes of a UTF-8 text that
// are not plain ASCII go as well).
std::string toASCIIString(std::string_view text);

// The wire carries one character per byte (Latin-1); the program keeps UTF-8.
std::string latin1ToUtf8(std::string_view bytes);
void appendLatin1AsUtf8(std::string& out, std::string_view bytes);
// Characters above 255 have no byte and are dropped; malformed UTF-8 bytes are
// taken as Latin-1 characters so nothing the device sent is lost.
std::string utf8ToLatin1(std::string_view text);
// The code points of a UTF-8 text (malformed bytes taken as Latin-1).
std::vector<std::uint32_t> utf8CodePoints(std::string_view text);
void appendUtf8(std::string& out, std::uint32_t codePoint);
bool isValidUtf8(std::string_view text);
// No byte with its top bit set.
bool isAscii(std::string_view text);

// A text made fit for a log line. Texts from outside (a device's answer, a
// network announcement) may hold line breaks and escape sequences that would
// forge log lines or drive the terminal showing the log: every control
// character (C0, DEL, C1) and every byte that is not UTF-8 becomes a visible
// escape ("\n", "\x1B", "\u009B"). With `keepRowBreaks`, CR LF pairs stay
// as they are. At most `maxBytes` bytes are produced, never cutting a
// character or an escape in two; `taken` is how much of the text they cover.
struct LogText {
    std::string text;
    std::size_t taken = 0;
};
LogText escapeForLog(std::string_view text, bool keepRowBreaks, std::size_t maxBytes = std::string_view::npos);

// Upper-case hexadecimal, two digits per byte, no separators.
std::string toHex(std::string_view bytes);
// The same in lower-case digits: how element data travels to device memory.
std::string toLowerHex(std::string_view bytes);
// Reads pairs of hexadecimal digits (either case); none when the length is odd
// or a character is not a digit.
std::optional<std::string> fromHex(std::string_view hex);
std::optional<std::uint8_t> hexPairToByte(char high, char low);

// Case mapping of the 26 ASCII letters only: the C library's would follow the
// user's locale (under a Turkish one "i" does not become "I"), and these texts
// are keywords, units and identifiers, never prose. Other bytes stay as they are.
constexpr char asciiToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
std::vector<std::string> splitString(std::string_view text, std::string_view separator);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

}  // namespace ferlo
