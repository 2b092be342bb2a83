#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// The first channel of a WAV file as real numbers (integer formats scaled to
// -1 … 1), the file's sampling rate and how many frames it holds in all.
struct WavChannel {
    std::vector<double> samples;
    int sampleRate = 0;
    std::uint64_t frames = 0;  // read or not
};

// How many frames of a file at `sourceRate` are of any use: reading stops
// there, so a long (or lying) file costs no more than a short one.
using FramesWanted = std::function<std::uint64_t(int sourceRate)>;

// The channel, or why the file gives none: a short clause the user reads
// after the file's name ("declares no sampling rate").
struct WavReading {
    std::optional<WavChannel> channel;
    std::string problem;
};

// Reads a RIFF WAVE file in any integer or floating-point sample format, up to
// the frames wanted. When the file cannot be used the reason is logged and
// given; a file that declares no positive rate is refused, never guessed at.
WavReading readWavFirstChannel(const std::string& path, const FramesWanted& wanted);
// The same for a file's bytes already in memory.
WavReading readWavFirstChannelFromBytes(std::string_view bytes, const FramesWanted& wanted);

// The bytes of a one-channel 32-bit floating-point WAV file; none (logged)
// when the writer refuses.
std::optional<std::string> monoFloatWavBytes(const std::vector<float>& samples, int rate);

}  // namespace ferlo
