/*
 * Converts text between Latin-1 bytes, UTF-8, hexadecimal digits and log-ready escapes, and offers
 * small ASCII case, split and prefix helpers. The functions share no state. Everything that reads
 * UTF-8 goes through decodeOne, which never fails: a malformed byte comes back as its own value
 * and decoding resumes at the next byte. The functions that may meet long texts first skip or copy
 * plain ASCII runs, found eight bytes at a time, and treat only the remaining bytes singly.
 */
#include "base/text.h"

#include <algorithm>
#include <cstring>

namespace ferlo {

std::string toASCIIString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        if (c >= 1 && c <= 126) out.push_back(static_cast<char>(c));
    return out;
}

// Picks the shortest form by the size of the code point and spreads its bits over the bytes, six
// to each continuation byte. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// Length of the leading run of plain ASCII bytes: the common case on the wire,
// copied in one go instead of byte by byte.
std::size_t asciiPrefixLength(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t n = 0;
    // Eight bytes at a time while none has its top bit set.
    for (; n + 8 <= text.size(); n += 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes at any alignment; the mask is the same for each byte, so
        // byte order does not matter.
        std::memcpy(&word, text.data() + n, sizeof word);
        // The word only tells that some byte is high; the loop below finds which one, and also
        // handles the last bytes that do not fill a word.
        if (word & kHighBits) break;
    }
    while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
    return n;
}

}  // namespace

bool isAscii(std::string_view text) { return asciiPrefixLength(text) == text.size(); }

void appendLatin1AsUtf8(std::string& out, std::string_view bytes) {
    // Runs of plain ASCII are copied whole; only the bytes from 128 up are
    // encoded one by one (an answer holds a few, in units and names).
    while (!bytes.empty()) {
        // The run may be empty, as when the text starts with a high byte; the inner loop then
        // consumes at least one byte, so each round makes progress.
        const auto ascii = asciiPrefixLength(bytes);
        out.append(bytes.substr(0, ascii));
        bytes.remove_prefix(ascii);
        while (!bytes.empty() && static_cast<unsigned char>(bytes.front()) >= 0x80) {
            const auto c = static_cast<unsigned char>(bytes.front());
            // The two top bits go into the lead byte and the other six into the continuation: E9
            // becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            bytes.remove_prefix(1);
        }
    }
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    appendLatin1AsUtf8(out, bytes);
    return out;
}

namespace {

// Decodes one code point at `i`; on a malformed sequence takes the single
// byte as a Latin-1 character. Advances `i`.
std::uint32_t decodeOne(std::string_view s, std::size_t& i, bool* malformed = nullptr) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // The smallest code point that needs this length. Longer spellings of smaller ones are refused
    // below: C0 80 decodes to 0, under the minimum of 0x80.
    std::uint32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    }
    // A stray continuation byte (80 to BF) or a lead from F8 up matches no pattern above, leaves
    // `extra` at 0 and so counts as malformed.
    bool ok = extra > 0;
    for (int k = 1; ok && k <= extra; ++k) {
        // The length test must come first: a sequence cut off by the end of the text would
        // otherwise be read past it.
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            ok = false;
        } else {
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
    }
    // Overlong forms, values beyond U+10FFFF and the surrogates D800 to DFFF are well formed bit
    // by bit but are not valid UTF-8.
    if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
        if (malformed) *malformed = true;
        // Only the lead byte is consumed, even if some continuation bytes matched; those are
        // decoded again on their own, so nothing is skipped.
        ++i;
        return b0;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::vector<std::uint32_t> utf8CodePoints(std::string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(decodeOne(text, i));
    return out;
}

bool isValidUtf8(std::string_view text) {
    bool malformed = false;
    // Stops at the first malformed sequence; an empty text is valid.
    for (std::size_t i = 0; i < text.size() && !malformed;) decodeOne(text, i, &malformed);
    return !malformed;
}

namespace {

std::string hexEscape(char prefix, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = {'\\', prefix};
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0x0F]);
    return out;
}

bool isPlainPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// The end of the run of plain printable bytes that starts at `from`. Whole
// answers are logged: eight bytes are looked at a time while none is a
// control character, DEL or beyond ASCII.
std::size_t plainRunEnd(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t n = from;
    for (; n + 8 <= text.size(); n += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + n, sizeof word);
        // Taking 0x20 from a byte below it borrows and sets its top bit; `~word` leaves out bytes
        // whose top bit was set already. A borrow can also mark the byte above, but only when a
        // real control character caused it, so the answer for the whole word is right.
        const bool belowSpace = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
        // 0x7F and up: the top bit of the byte, or of the byte plus one (no
        // carry leaves a byte below 0x80).
        const bool delOrHigh = ((word | (word + kOnes)) & kHighBits) != 0;
        if (belowSpace || delOrHigh) break;
    }
    while (n < text.size() && isPlainPrintable(static_cast<unsigned char>(text[n]))) ++n;
    return n;
}

}  // namespace

// Walks the text one plain run, row break or character at a time and stops before the first item
// that does not fit. The output never exceeds `maxBytes`, so the subtraction in `room` cannot
// wrap. With "ab" and a line feed and a limit of 3, "ab" is written, the two-byte escape does not
// fit the one byte left, and `taken` is 2.
LogText escapeForLog(std::string_view text, bool keepRowBreaks, std::size_t maxBytes) {
    LogText out;
    out.text.reserve(std::min(text.size(), maxBytes));
    // An alias, not a copy: advancing `i` is what fills in `taken`, so it may move only after the
    // output for those bytes was written.
    std::size_t& i = out.taken;
    const auto room = [&] { return maxBytes - out.text.size(); };
    while (i < text.size() && room() > 0) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isPlainPrintable(c)) {
            // Most of a log is plain text: copied a run at a time.
            const std::size_t end = plainRunEnd(text, i + 1);
            const auto length = std::min(end - i, room());
            // A plain run may be cut anywhere, as each of its bytes is a whole character.
            out.text.append(text.substr(i, length));
            i += length;
            continue;
        }
        std::size_t next = i;
        std::string piece;
        if (keepRowBreaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Both bytes or neither: half a pair would leave a lone CR in the log.
            if (room() < 2) break;
            out.text += "\r\n";
            i += 2;
            continue;
        }
        if (c < 0x80) {
            piece = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : hexEscape('x', c, 2);
            next = i + 1;
        } else {
            bool malformed = false;
            const auto codePoint = decodeOne(text, next, &malformed);
            if (malformed) {
                // Only the offending byte is escaped; decodeOne has moved `next` just one byte on.
                piece = hexEscape('x', c, 2);
            } else if (codePoint <= 0x9F) {
                // What decodes to 0x80 to 0x9F is a C1 control character, which some terminals
                // obey, although its UTF-8 bytes are well formed.
                piece = hexEscape('u', codePoint, 4);
            } else {
                piece = std::string(text.substr(i, next - i));
            }
        }
        if (piece.size() > room()) break;
        out.text += piece;
        i = next;
    }
    return out;
}

std::string utf8ToLatin1(std::string_view text) {
    const auto ascii = asciiPrefixLength(text);
    std::string out(text.substr(0, ascii));
    // Pure ASCII is the same in both encodings, so the copied prefix is already the answer.
    if (ascii == text.size()) return out;
    out.reserve(text.size());
    for (std::size_t i = ascii; i < text.size();) {
        const auto cp = decodeOne(text, i);
        // Malformed bytes come back from decodeOne as values up to 0xFF and so pass through
        // unchanged; C3 A9 becomes the single byte E9.
        if (cp <= 0xFF) out.push_back(static_cast<char>(cp));
    }
    return out;
}

namespace {
std::string hexWithDigits(std::string_view bytes, const char* digits) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes must be unsigned: a negative char would index outside the digit table.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0F]);
    }
    return out;
}
}  // namespace

std::string toHex(std::string_view bytes) { return hexWithDigits(bytes, "0123456789ABCDEF"); }
std::string toLowerHex(std::string_view bytes) { return hexWithDigits(bytes, "0123456789abcdef"); }

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::uint8_t> hexPairToByte(char high, char low) {
    const int h = hexDigit(high), l = hexDigit(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<std::uint8_t>(h * 16 + l);
}

// An empty text gives an empty string, not none, so callers must test the optional rather than the
// length.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto b = hexPairToByte(hex[i], hex[i + 1]);
        if (!b) return std::nullopt;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = asciiToUpper(c);
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = asciiToLower(c);
    return out;
}

std::vector<std::string> splitString(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // find() with an empty separator would match at `start` each time without moving it, and the
    // loop would never end.
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest is added even when empty, so there is one part more than separators: "a,,b"
            // gives "a", "" and "b", and an empty text gives one empty part.
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// substr shortens itself to the text, so a text shorter than the prefix just compares unequal;
// endsWith checks the size first because its subtraction would wrap.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace ferlo
