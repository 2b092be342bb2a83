/*
 * Converts element names, data and list item types between the program's forms and the ones that
 * travel to and from device memory, keeping nothing between calls. A name is reduced to the
 * characters a header carries, then padded to a fixed size. Data is gzipped, then spelled as
 * digits with an end mark and padding. Failed zlib calls come back as an empty optional.
 */
#include "memory/element_format.h"

#include "base/numbers.h"
#include "base/text.h"
#include "tree/json.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ferlo {

std::string headerName(std::string_view name) {
    auto carried = toASCIIString(name);
    if (carried.size() > kNameMaxCharacters) carried.resize(kNameMaxCharacters);
    return carried;
}

std::string nameHeaderDigits(std::string_view name) {
    std::string header = headerName(name);
    header.resize(kNameHeaderBytes, '\0');
    return toLowerHex(header);
}

namespace {

// The first `n` characters (code points) of a UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t taken = 0;
    // Counts code points, not bytes, so a cut never splits a multi-byte character.
    for (const auto codePoint : utf8CodePoints(text)) {
        if (taken++ == n) break;
        appendUtf8(out, codePoint);
    }
    return out;
}

std::size_t characterCount(std::string_view text) { return utf8CodePoints(text).size(); }

}  // namespace

std::string shortenedUniqueName(std::string_view name, const std::vector<std::string>& takenNames) {
    const std::string base = firstCharacters(name, kNameMaxCharacters);
    const auto taken = [&](const std::string& candidate) {
        return std::find(takenNames.begin(), takenNames.end(), candidate) != takenNames.end();
    };
    if (!taken(base)) return base;
    for (std::size_t n = 1;; ++n) {
        const std::string suffix = " - " + std::to_string(n);
        // For n = 1 the suffix takes 4 characters and 27 of the name stay; from n = 10 it takes 5,
        // leaving 26.
        const auto room = kNameMaxCharacters > suffix.size() ? kNameMaxCharacters - suffix.size() : 0;
        std::string candidate = firstCharacters(base, std::min(room, characterCount(base))) + suffix;
        if (!taken(candidate)) return candidate;
    }
}

std::optional<std::string> gzipCompress(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits, +16: a gzip wrapper rather than a bare zlib stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // Sized for the worst case, so the single deflate call below can finish the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<std::string> gunzip(std::string_view compressed, std::size_t maxOutput) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[16 * 1024];
    int result = Z_OK;
    // Ends with the gzip stream itself, so padding after it never reaches `out`.
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        const std::size_t produced = sizeof buffer - stream.avail_out;
        if (out.size() + produced > maxOutput) {
            // The block that passes the limit may also be the last, with result already
            // Z_STREAM_END; overwriting it keeps the call from reporting success.
            result = Z_DATA_ERROR;
            break;
        }
        out.append(buffer, produced);
        // No input left and nothing produced: the stream is cut short.
        if (result == Z_OK && produced == 0 && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string compressedUploadDigits(std::string_view compressed, std::int64_t chunkSize) {
    std::string digits = toLowerHex(compressed) + "gz";
    // With chunkSize 128 a block is 256 digits: 100 bytes make 202 digits and get 54 zeros, 127
    // bytes make exactly 256 and get none. The minimum of 1 avoids a modulo by zero.
    const auto block = static_cast<std::size_t>(2 * std::max<std::int64_t>(chunkSize, 1));
    if (digits.size() % block != 0) digits.resize(digits.size() + block - digits.size() % block, '0');
    return digits;
}

std::string getPstFormat(std::string_view itemType) {
    // "pst_abc" gives "abc"; "pst" alone, or with only its separator, falls back to "pst".
    return itemType.size() > 4 ? std::string(itemType.substr(4)) : std::string("pst");
}

std::string fileExtensionOf(std::string_view itemType) {
    return startsWith(itemType, "pst") ? getPstFormat(itemType) : std::string(itemType);
}

int wavRateOf(std::string_view itemType) {
    if (itemType.size() <= 4) return kDefaultWavRate;
    const auto rate = parseWholeNumber(itemType.substr(4));
    // "wav_44100" gives 44100; zero and rates above 10,000,000 get the default, which also keeps
    // the cast within int.
    return rate && *rate > 0 && *rate <= 10'000'000 ? static_cast<int>(*rate) : kDefaultWavRate;
}

std::string getEscapedPath(std::string_view path) {
    std::string text(path);
    // Searching from the start after each erase shrinks a run of any length to one backslash.
    for (auto at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\")) text.erase(at, 1);
    // Full JSON string escaping: backslashes doubled, and quotes and control
    // characters escaped too, so no path can end the string it is put in.
    const auto quoted = jsonQuote(text);
    // Drops the surrounding quotes, since the caller's string has its own.
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace ferlo
