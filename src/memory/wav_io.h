#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// The first channel of a WAV file as real numbers (integer formats scaled to
// -1 … 1) and the file's sampling rate.
struct WavChannel {
    std::vector<double> samples;
    int sampleRate = 0;
};

// How many frames of a file at `sourceRate` are of any use: reading stops
// there, so a long (or lying) file costs no more than a short one.
using FramesWanted = std::function<std::uint64_t(int sourceRate)>;

// A rate that is not a positive number is taken as this one.
inline constexpr int kDefaultWavRate = 48000;

// Reads a RIFF WAVE file in any integer or floating-point sample format, up to
// the frames wanted. When the file cannot be used the reason is logged and the
// result is none. A file that declares no usable rate is read at the default.
std::optional<WavChannel> readWavFirstChannel(const std::string& path, const FramesWanted& wanted);
// The same for a file's bytes already in memory.
std::optional<WavChannel> readWavFirstChannelFromBytes(std::string_view bytes, const FramesWanted& wanted);

// The bytes of a one-channel 32-bit floating-point WAV file; none (logged)
// when the writer refuses.
std::optional<std::string> monoFloatWavBytes(const std::vector<float>& samples, int rate);

}  // namespace ferlo
