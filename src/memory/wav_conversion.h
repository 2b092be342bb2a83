#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// Impulse-response element data from a WAV file: the file's first channel,
// resampled to `targetRate`, cut or padded with zeros to `count` samples,
// normalised to unit energy, each sample 8 lower-case hexadecimal digits of a
// little-endian single-precision number. "" (and a log line) when the file
// cannot be used: a name without the ".wav" ending, not a WAV file, no
// channel, or only silence.
std::string wavToString(const std::string& path, int targetRate, std::size_t count);

// The same for the bytes of a WAV file held in memory (no name to check).
std::string wavBytesToString(std::string_view bytes, int targetRate, std::size_t count);

// Element data (8 digits per sample, least significant byte first) as the
// bytes of a one-channel 32-bit floating-point WAV file at `rate`; none when
// the digits do not make whole samples or a pair is not hexadecimal.
std::optional<std::string> elementToWavBytes(std::string_view digits, int rate);

}  // namespace ferlo
