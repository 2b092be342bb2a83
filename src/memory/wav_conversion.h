#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// An impulse response made from a WAV file, or why none could be.
struct WavElement {
    std::string digits;  // "" when the file cannot be used
    // Why it cannot, a short clause the user reads after the file's name:
    // "is not a WAV file", "is empty", "declares no sampling rate", "has no
    // audio channel", "is only silence", "cannot be read (…)", "does not end
    // in .wav".
    std::string error;
    // The slot's length in whole milliseconds when the file ran longer and
    // was cut to it.
    std::optional<std::int64_t> trimmedToMs;
};

// Impulse-response element data from a WAV file: the file's first channel,
// resampled to `targetRate`, cut or padded with zeros to `count` samples,
// normalised to unit energy, each sample 8 lower-case hexadecimal digits of a
// little-endian single-precision number. What the reader refuses is logged
// as well.
WavElement wavFileToElement(const std::string& path, int targetRate, std::size_t count);
// The same for the bytes of a WAV file held in memory (no name to check).
WavElement wavBytesToElement(std::string_view bytes, int targetRate, std::size_t count);

// Element data (8 digits per sample, least significant byte first) as the
// bytes of a one-channel 32-bit floating-point WAV file at `rate`; none when
// the digits do not make whole samples or a pair is not hexadecimal.
std::optional<std::string> elementToWavBytes(std::string_view digits, int rate);

}  // namespace ferlo
