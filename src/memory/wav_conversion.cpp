#include "memory/wav_conversion.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/element_format.h"
#include "memory/wav_io.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ferlo {
namespace {

// A list whose rate does not parse as a positive number is taken at the
// default rate rather than divided by zero. A file's own rate is never
// guessed: one that declares none is refused by the reader.
int usableRate(int rate) { return rate > 0 ? rate : kDefaultWavRate; }

// Impulse responses run to thousands of samples; a list that claims more than
// this (64 MiB of element data) is refused before anything is allocated.
constexpr std::size_t kMaxSamples = std::size_t{1} << 24;

// The resampler reads up to two samples past the last position it needs;
// everything beyond the file counts as silence.
std::uint64_t framesNeeded(int sourceRate, int targetRate, std::size_t count) {
    if (sourceRate == targetRate) return count;
    const double span = static_cast<double>(count) * sourceRate / targetRate;
    return static_cast<std::uint64_t>(span) + 32;  // below 2^55: count and both rates are bounded
}

double sampleAt(const std::vector<double>& samples, long long index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= samples.size()) return 0.0;
    return samples[static_cast<std::size_t>(index)];
}

// Cubic (Catmull-Rom) interpolation between the samples around each position.
std::vector<double> resample(const std::vector<double>& source, int sourceRate, int targetRate, std::size_t count) {
    std::vector<double> out(count);
    if (sourceRate == targetRate) {
        for (std::size_t j = 0; j < count; ++j) out[j] = sampleAt(source, static_cast<long long>(j));
        return out;
    }
    for (std::size_t j = 0; j < count; ++j) {
        const double position = sourceRate * (static_cast<double>(j) / targetRate);
        const double whole = std::floor(position);
        const double x = position - whole;
        const auto t = static_cast<long long>(whole);
        const double p0 = sampleAt(source, t - 1), p1 = sampleAt(source, t), p2 = sampleAt(source, t + 1),
                     p3 = sampleAt(source, t + 2);
        out[j] = (-0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3) * x * x * x +
                 (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3) * x * x + (-0.5 * p0 + 0.5 * p2) * x + p1;
    }
    return out;
}

// Unit energy; why not (logged) when there is no energy to scale by.
std::optional<std::string> normalise(std::vector<double>& samples) {
    double energy = 0.0;
    for (double s : samples) energy += s * s;
    if (energy == 0.0 || std::isnan(energy)) {
        logLine("wavFile: found a full-zero file.");
        return "is only silence";
    }
    if (std::isinf(energy)) {
        // Dividing by an infinite norm would turn every sample into 0 or NaN.
        logLine("wavFile: the samples are too large to normalise.");
        return "has samples too large to use";
    }
    const double norm = std::sqrt(energy);
    for (double& s : samples) s /= norm;
    return std::nullopt;
}

// Whether `frames` at `sourceRate` last longer than `count` samples at
// `targetRate`: frames / sourceRate > count / targetRate, in whole numbers.
bool runsLonger(std::uint64_t frames, int sourceRate, int targetRate, std::size_t count) {
    const auto target = static_cast<std::uint64_t>(targetRate);
    const auto slot = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(sourceRate);  // below 2^55
    if (frames > std::numeric_limits<std::uint64_t>::max() / target) return true;
    return frames * target > slot;
}

// The slot's length, rounded to the millisecond: 2048 samples at 48 kHz are 43.
std::int64_t slotMilliseconds(int rate, std::size_t count) {
    const auto r = static_cast<std::uint64_t>(rate);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(count) * 1000 + r / 2) / r);
}

std::string encodeSamples(const std::vector<double>& samples) {
    std::string bytes(samples.size() * 4, '\0');
    for (std::size_t j = 0; j < samples.size(); ++j) {
        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(samples[j]));
        for (std::size_t k = 0; k < 4; ++k) bytes[4 * j + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
    return toLowerHex(bytes);
}

WavElement refused(std::string error) { return WavElement{"", std::move(error), std::nullopt}; }

template <typename Read>
WavElement convert(Read read, int targetRate, std::size_t count) {
    if (count > kMaxSamples) {
        logLine("wavFile: " + std::to_string(count) + " samples are more than an element can hold");
        return refused("cannot be converted: the list's slots are too large");
    }
    targetRate = usableRate(targetRate);
    auto reading = read([&](int sourceRate) { return framesNeeded(sourceRate, targetRate, count); });
    if (!reading.channel) return refused(std::move(reading.problem));
    const auto& channel = *reading.channel;
    auto samples = resample(channel.samples, channel.sampleRate, targetRate, count);
    if (auto problem = normalise(samples)) return refused(std::move(*problem));
    WavElement element{encodeSamples(samples), "", std::nullopt};
    if (runsLonger(channel.frames, channel.sampleRate, targetRate, count))
        element.trimmedToMs = slotMilliseconds(targetRate, count);
    return element;
}

}  // namespace

WavElement wavFileToElement(const std::string& path, int targetRate, std::size_t count) {
    if (!endsWith(toUpper(path), ".WAV")) return refused("does not end in .wav");
    return convert([&](const FramesWanted& wanted) { return readWavFirstChannel(path, wanted); }, targetRate, count);
}

WavElement wavBytesToElement(std::string_view bytes, int targetRate, std::size_t count) {
    return convert([&](const FramesWanted& wanted) { return readWavFirstChannelFromBytes(bytes, wanted); }, targetRate,
                   count);
}

std::optional<std::string> elementToWavBytes(std::string_view digits, int rate) {
    if (digits.size() % 8 != 0) return std::nullopt;
    const auto bytes = fromHex(digits);
    if (!bytes) return std::nullopt;
    std::vector<float> samples(bytes->size() / 4);
    for (std::size_t j = 0; j < samples.size(); ++j) {
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 4; ++k)
            bits |= static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[4 * j + k])) << (8 * k);
        samples[j] = std::bit_cast<float>(bits);
    }
    return monoFloatWavBytes(samples, usableRate(rate));
}

}  // namespace ferlo
