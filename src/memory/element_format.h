#pragma once

#include "base/text.h"  // toLowerHex and fromHex, with the element digits

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// How an element of a list in device memory travels: a 128-byte name header,
// then its data in chunks, all as lower-case hexadecimal digits; the data of a
// compressed list is a gzip stream ended by "gz" and "0" padding.

inline constexpr std::size_t kNameHeaderBytes = 128;
inline constexpr std::size_t kNameMaxCharacters = 31;
inline constexpr std::int64_t kDefaultChunkSize = 128;
// Beyond these a list node describes no element we can hold or move.
inline constexpr std::int64_t kMaxChunkSize = 64 * 1024;
inline constexpr std::int64_t kMaxElementSize = 16 * 1024 * 1024;
// The rate of an impulse-response list that names none (or garbage).
inline constexpr int kDefaultWavRate = 48000;

// The name as a header carries it: characters 1 to 126 only, at most 31.
std::string headerName(std::string_view name);
// The header of `name` (zero-padded to 128 bytes) as 256 digits; an all-zero
// header ("" or a name of no carried character) marks a free slot.
std::string nameHeaderDigits(std::string_view name);

// The name an upload gets: cut to 31 characters, then made unique among
// `takenNames` by " - 1", " - 2"... (the suffix kept whole, the name cut).
std::string shortenedUniqueName(std::string_view name, const std::vector<std::string>& takenNames);

std::optional<std::string> gzipCompress(std::string_view bytes);
// None for a stream that is not gzip, is cut short, or would inflate past
// `maxOutput` bytes.
std::optional<std::string> gunzip(std::string_view compressed, std::size_t maxOutput);
// The upload digits of a compressed element: its digits, "gz", then "0" up to
// a multiple of 2 x chunk digits.
std::string compressedUploadDigits(std::string_view compressed, std::int64_t chunkSize);

// The file extension of a "pst..." list: what follows "pst" and its separator.
std::string getPstFormat(std::string_view itemType);
// The extension files of a list carry: getPstFormat for presets, else the
// item type itself ("" for none).
std::string fileExtensionOf(std::string_view itemType);
// The sampling rate of a "wav..." list: the number after "wav" and its
// separator, 48000 when there is none or it is not a positive number.
int wavRateOf(std::string_view itemType);

// A node path ready to stand inside a JSON string: doubled backslashes made
// single, then escaped as JSON does (every backslash doubled).
std::string getEscapedPath(std::string_view path);

}  // namespace ferlo
