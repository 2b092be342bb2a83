/*
 * Writes small sound files, through libsndfile or byte by byte, and checks the hexadecimal element
 * digits, trim notes, errors and log lines that the WAV conversion makes of them. The expected
 * samples come from a second calculation in the helpers: resample, then scale so that the squares
 * sum to 1. decode() turns digits back into floats so that both sides can be compared with a
 * tolerance. Later tests go the other way, from digits to a WAV file, and through the file
 * preparation that adds names and messages. Each file lives in a temporary folder and has to be
 * closed before it is read.
 */
#include "memory/wav_conversion.h"

#include "base/text.h"
#include "memory/file_preparation.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using testing::CapturedLog;
using testing::TemporaryFolder;

using Channels = std::vector<std::vector<double>>;

// A WAV (or other) file written by libsndfile: `major` and `subtype` as its
// SF_FORMAT_ constants, one vector of samples per channel.
void writeSound(const fs::path& path, int major, int subtype, int rate, const Channels& channels) {
    // Zeroed first; when writing, libsndfile takes the rate, the channels and the format from
    // here.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = major | subtype;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // An ASSERT leaves just this helper, not the test that called it, and it needs a function that
    // returns void.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The first channel sets the length, so there must be at least one channel and none may be
    // shorter than the first.
    const std::size_t frames = channels.front().size();
    std::vector<double> interleaved;
    // One sample of each channel per frame: left {1, 2} and right {3, 4} become 1, 3, 2, 4.
    for (std::size_t f = 0; f < frames; ++f)
        for (const auto& channel : channels) interleaved.push_back(channel[f]);
    // Both the argument and the result count frames, not single samples.
    EXPECT_EQ(sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(frames)),
              static_cast<sf_count_t>(frames));
    // Closing completes the lengths in the header; a file read before that could look shorter than
    // it is.
    sf_close(file);
}

void writeWav(const fs::path& path, int rate, const Channels& channels, int subtype = SF_FORMAT_FLOAT) {
    writeSound(path, SF_FORMAT_WAV, subtype, rate, channels);
}

std::string readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Eight digits make one sample. Digits that are not hexadecimal record a failure and give an empty
// list; the loop tests `bytes` so that it never reads a missing value.
std::vector<float> decode(const std::string& digits) {
    const auto bytes = fromHex(digits);
    EXPECT_TRUE(bytes.has_value());
    std::vector<float> samples;
    for (std::size_t i = 0; bytes && i + 4 <= bytes->size(); i += 4) {
        std::uint32_t bits = 0;
        // The lowest byte comes first: 00 00 80 3f becomes 0x3f800000, which is 1.0. The cast to
        // unsigned char keeps a byte such as 0x80 from being widened as a negative number.
        for (std::size_t k = 0; k < 4; ++k)
            bits |= std::uint32_t{static_cast<unsigned char>((*bytes)[i + k])} << (8 * k);
        samples.push_back(std::bit_cast<float>(bits));
    }
    return samples;
}

// A signal that is not silent anywhere, stored as floats exactly.
std::vector<double> tone(std::size_t frames, double frequency, double amplitude) {
    std::vector<double> samples(frames);
    // Rounded to float so that a float file stores it without loss. The offset 0.3 keeps the first
    // sample from being zero.
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(frequency * static_cast<double>(i) + 0.3));
    return samples;
}

// Scales by the root of the summed squares, not by the peak: {3, 4} becomes {0.6, 0.8}. Silence
// would divide by zero, so callers pass a signal that has some energy.
std::vector<double> normalised(std::vector<double> samples) {
    double energy = 0;
    for (double s : samples) energy += s * s;
    for (double& s : samples) s /= std::sqrt(energy);
    return samples;
}

// The resampling rule written out once more, with the zero padding spelt out.
std::vector<double> expectedResampled(const std::vector<double>& source, int sourceRate, int targetRate,
                                      std::size_t count) {
    std::vector<double> padded = source;
    // The stretch of source that `count` outputs cover, plus a margin: 256 outputs from 44100 to
    // 48000 Hz need 235 + 32 = 267 samples. A longer source is left as it is.
    const auto needed = static_cast<std::size_t>(static_cast<double>(count) * sourceRate / targetRate) + 32;
    if (padded.size() < needed) padded.resize(needed, 0.0);
    // Positions outside the source read as zero, which the first output needs: it asks for the
    // sample at index -1.
    auto at = [&](long long i) { return i < 0 || i >= static_cast<long long>(padded.size()) ? 0.0 : padded[i]; };
    std::vector<double> out(count);
    for (std::size_t j = 0; j < count; ++j) {
        // The output's place counted in source samples. From 44100 to 48000 Hz, output 100 lies at
        // 91.875, so t is 91 and x is 0.875.
        const double position = sourceRate * (static_cast<double>(j) / targetRate);
        const auto t = static_cast<long long>(std::floor(position));
        const double x = position - static_cast<double>(t);
        const double p0 = at(t - 1), p1 = at(t), p2 = at(t + 1), p3 = at(t + 2);
        // A cubic through four neighbours. At x = 0 it gives p1 exactly, and as x nears 1 it
        // approaches p2, so neighbouring pieces join without a jump.
        out[j] = (-0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3) * std::pow(x, 3) +
                 (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3) * std::pow(x, 2) + (-0.5 * p0 + 0.5 * p2) * x + p1;
    }
    // Scaled after resampling, over the samples the list receives, so source that was cut off has
    // no influence on the level.
    return normalised(out);
}

void expectSamplesNear(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance) {
    // Must stop here on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

// `frames` is the length of the file, `count` the number of samples the list wants at targetRate.
struct ResampleCase {
    int sourceRate;
    int targetRate;
    std::size_t frames;
    std::size_t count;
};

class WavResampling : public ::testing::TestWithParam<ResampleCase> {};

// The left channel alone is taken (the right one is loud and different), and
// the file is cut or padded around what the list needs.
TEST_P(WavResampling, FirstChannelFollowsTheCubicRule) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto path = folder.path() / "ir.wav";
    const auto left = tone(c.frames, 0.05, 0.5);
    writeWav(path, c.sourceRate, {left, tone(c.frames, 0.9, 0.99)});

    const std::string digits = wavFileToElement(path.string(), c.targetRate, c.count).digits;

    // Each sample is 4 bytes, written as two digits per byte.
    ASSERT_EQ(digits.size(), 8 * c.count);
    expectSamplesNear(decode(digits), expectedResampled(left, c.sourceRate, c.targetRate, c.count), 1e-6);
    // Converting from memory has to give the same digits as converting from the path.
    EXPECT_EQ(wavBytesToElement(readBytes(path), c.targetRate, c.count).digits, digits);
}

// 256 outputs at 48000 Hz cover about 235 source samples at 44100, so 400 frames are more than
// enough and 100 are too few. The last two cases step by 2 and by one half of a source sample.
INSTANTIATE_TEST_SUITE_P(Rates, WavResampling,
                         ::testing::Values(ResampleCase{44100, 48000, 400, 256},  // cut
                                           ResampleCase{44100, 48000, 100, 256},  // padded
                                           ResampleCase{96000, 48000, 300, 128}, ResampleCase{22050, 44100, 200, 300}));

TEST(WavConversion, SameRateCopiesSampleForSampleThenNormalises) {
    struct Case {
        std::size_t frames, count;
    };
    for (const auto c : {Case{100, 64}, Case{10, 32}}) {
        TemporaryFolder folder;
        const auto path = folder.path() / "ir.wav";
        const auto samples = tone(c.frames, 0.2, 0.7);
        writeWav(path, 48000, {samples});

        const auto decoded = decode(wavFileToElement(path.string(), 48000, c.count).digits);

        // The file is cut before scaling: of 100 frames the first 64 set the level. With 10 frames
        // and a count of 32, the 10 are scaled and zeros fill the rest, adding no energy.
        std::vector<double> expected(samples.begin(), samples.begin() + std::min(c.frames, c.count));
        expected = normalised(expected);
        expected.resize(c.count, 0.0);
        ASSERT_EQ(decoded.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_FLOAT_EQ(decoded[i], expected[i]) << c.frames << " " << i;
    }
}

TEST(WavConversion, SamplesAreLittleEndianFloatsInLowerCaseHex) {
    TemporaryFolder folder;
    const auto path = folder.path() / "ir.wav";
    // A lone 0.5 is scaled to 1.0, which is 0x3f800000 and is written lowest byte first. In the
    // second file -0.25 becomes -1.0, so the sign bit turns 3f into bf.
    writeWav(path, 48000, {{0.5}});
    EXPECT_EQ(wavFileToElement(path.string(), 48000, 1).digits, "0000803f");
    writeWav(path, 48000, {{-0.25, 0.0}});
    EXPECT_EQ(wavFileToElement(path.string(), 48000, 2).digits, "000080bf00000000");
}

TEST(WavConversion, ReadsIntegerAndFloatingPointFormats) {
    struct Case {
        const char* name;
        int subtype;
        double tolerance;
    };
    // The tolerance follows the coarseness of the format: 8-bit samples move in steps of 1/128 and
    // 16-bit ones in steps of 1/32768. From 24 bits up, 1e-6 is enough.
    const Case cases[] = {
        {"8-bit", SF_FORMAT_PCM_U8, 5e-3},  {"16-bit", SF_FORMAT_PCM_16, 5e-5}, {"24-bit", SF_FORMAT_PCM_24, 1e-6},
        {"32-bit", SF_FORMAT_PCM_32, 1e-6}, {"float", SF_FORMAT_FLOAT, 1e-6},   {"double", SF_FORMAT_DOUBLE, 1e-6},
    };
    const auto samples = tone(64, 0.3, 0.9);
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto path = folder.path() / "ir.wav";
        writeWav(path, 48000, {samples}, c.subtype);
        // Names the format in failures that are reported from inside the helper.
        SCOPED_TRACE(c.name);
        expectSamplesNear(decode(wavFileToElement(path.string(), 48000, 64).digits), normalised(samples), c.tolerance);
    }
}

TEST(WavConversion, NameMustEndInWavInAnyCase) {
    const std::pair<const char*, bool> cases[] = {
        {"a.wav", true}, {"b.WAV", true}, {"c.Wav", true}, {"d.wave", false}, {"e.wav.txt", false}, {"fwav", false},
    };
    TemporaryFolder folder;
    for (const auto& [name, accepted] : cases) {
        const auto path = folder.path() / name;
        // Real WAV content goes under each name, so the name alone decides whether the file is
        // taken.
        writeWav(path, 48000, {tone(16, 0.3, 0.5)});
        EXPECT_EQ(wavFileToElement(path.string(), 48000, 16).digits.empty(), !accepted) << name;
    }
}

// A 16-bit PCM file whose format chunk declares `rate` and `channels` (as the
// raw fields), its samples in one block after it.
std::string pcm16WithFields(std::uint32_t rate, std::uint16_t channels, const std::vector<std::int16_t>& samples) {
    std::string bytes;
    // Writes the lowest byte first, as RIFF wants it: 16 in four bytes is 10 00 00 00.
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header make 36.
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(rate, 4);
    // Follows the declared rate. With the huge rates used below the product wraps around, which is
    // well defined for unsigned numbers.
    put(rate * 2 * channels, 4);
    put(2 * channels, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    // A negative sample is stored as its two's complement: -2000 is 0xF830, written as 30 F8.
    for (auto s : samples) put(static_cast<std::uint16_t>(s), 2);
    return bytes;
}

// Each refusal is logged for us and says why in the user's words.
TEST(WavConversion, RefusesWhatIsNotAReadableWavFileAndSaysWhy) {
    TemporaryFolder folder;
    const auto aiff = folder.path() / "aiff.wav";
    // AIFF content under a .wav name gets past the check of the name, so the refusal has to come
    // from the content.
    writeSound(aiff, SF_FORMAT_AIFF, SF_FORMAT_PCM_16, 48000, {tone(16, 0.3, 0.5)});
    const auto text = folder.path() / "text.wav";
    writeBytes(text, "RIFF? no, just a text file\n");
    const auto broken = folder.path() / "broken.wav";
    // The length is given because the literal contains zero bytes, at which the string would
    // otherwise end. The result has a RIFF WAVE start but no format chunk.
    writeBytes(broken, std::string("RIFF\x04\0\0\0WAVEdata", 16));
    const auto missing = folder.path() / "missing.wav";
    const auto empty = folder.path() / "empty.wav";
    writeBytes(empty, "");
    const auto headerOnly = folder.path() / "header.wav";
    writeBytes(headerOnly, pcm16WithFields(48000, 1, {}));
    const auto noChannel = folder.path() / "nochannel.wav";
    writeBytes(noChannel, pcm16WithFields(48000, 0, {1000, 2000}));
    const auto wrongName = folder.path() / "ir.wave";
    writeWav(wrongName, 48000, {tone(16, 0.3, 0.5)});

    const std::string notWav = "wavFile: error in reading wav: not a RIFF WAVE file";
    struct Case {
        fs::path path;
        std::string logged;  // the start of the one line logged; "" for none
        std::string error;   // the start of what the user reads
    };
    const Case cases[] = {
        {aiff, notWav, "is not a WAV file"},
        {text, notWav, "is not a WAV file"},
        {broken, "wavFile: error in reading wav: ", "cannot be read ("},  // then the reader's own words
        {missing, "wavFile: error in reading wav: cannot open " + missing.string(),
         "cannot be read (No such file or directory)"},
        {empty, "wavFile: error in reading wav: the file is empty", "is empty"},
        {headerOnly, "wavFile: the file holds no audio frames", "is empty"},
        {noChannel, "wavFile: zero audio channels", "has no audio channel"},
        {wrongName, "", "does not end in .wav"},
    };
    for (const auto& c : cases) {
        // A new capture for each file, so that the first line belongs to the case at hand.
        CapturedLog log;
        const auto element = wavFileToElement(c.path.string(), 48000, 16);
        EXPECT_EQ(element.digits, "") << c.path;
        // Just the start is compared, since the broken file's message goes on with the reader's
        // text.
        EXPECT_EQ(element.error.rfind(c.error, 0), 0u) << c.path << ": " << element.error;
        EXPECT_EQ(element.trimmedToMs, std::nullopt);
        EXPECT_EQ(wavFileToElement(c.path.string(), 48000, 16).digits, "") << c.path;
        // A wrong name is reported to the user but leaves the log empty.
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines().empty()) << c.path;
            continue;
        }
        ASSERT_FALSE(log.lines().empty()) << c.path;
        EXPECT_EQ(log.lines()[0].rfind(c.logged, 0), 0u) << log.lines()[0];
    }
}

TEST(WavConversion, RefusesSilenceAndSamplesItCannotScale) {
    const double nan = std::nan("");
    struct Case {
        std::vector<double> samples;
        std::string logged, error;
    };
    // A NaN among good samples is answered like silence. The value 1e200 is a valid double, but
    // its square is beyond the range of a double, so no scale can be found. Short files like these
    // are padded to the 32 samples asked for.
    const Case cases[] = {
        {std::vector<double>(32, 0.0), "wavFile: found a full-zero file.", "is only silence"},
        {{0.5, nan, 0.5}, "wavFile: found a full-zero file.", "is only silence"},
        {{0.5, 1e200, 0.5}, "wavFile: the samples are too large to normalise.", "has samples too large to use"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto path = folder.path() / "ir.wav";
        // Stored as doubles because 1e200 does not fit into a float.
        writeWav(path, 48000, {c.samples}, SF_FORMAT_DOUBLE);
        CapturedLog log;
        const auto element = wavFileToElement(path.string(), 48000, 32);
        EXPECT_EQ(element.digits, "") << c.logged;
        EXPECT_EQ(element.error, c.error);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logged});
    }
}

TEST(WavConversion, ListSizeBeyondAnyImpulseResponseIsRefusedBeforeReading) {
    TemporaryFolder folder;
    const auto path = folder.path() / "ir.wav";
    writeWav(path, 48000, {tone(16, 0.3, 0.5)});
    CapturedLog log;
    // The file is a good one, so the count alone causes the refusal. The shift starts from a
    // std::size_t because 40 places would be too many for a 32-bit int.
    EXPECT_EQ(wavFileToElement(path.string(), 48000, std::size_t{1} << 40).digits, "");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"wavFile: 1099511627776 samples are more than an element can hold"});
}

// A rate of 0 (or one past the signed range) is no rate at all: guessing one
// would give an impulse response at the wrong pitch.
TEST(WavConversion, FileThatDeclaresNoRateIsRefused) {
    const std::vector<std::int16_t> pcm = {1000, -2000, 3000, 4000, -5000, 6000, 7000, -8000};
    // No rate, the first value past the signed 32-bit range, and the largest value the field can
    // hold.
    for (std::uint32_t field : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        TemporaryFolder folder;
        const auto path = folder.path() / "norate.wav";
        writeBytes(path, pcm16WithFields(field, 1, pcm));
        CapturedLog log;

        const auto element = wavFileToElement(path.string(), 48000, 8);

        EXPECT_EQ(element.digits, "") << field;
        EXPECT_EQ(element.error, "declares no sampling rate") << field;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"wavFile: no sampling frequency declared"}) << field;
        // Comes after the log check, which expects exactly one line. The other list rate shows
        // that the refusal does not depend on it.
        EXPECT_EQ(wavBytesToElement(readBytes(path), 44100, 8).error, "declares no sampling rate") << field;
    }
}

// The slot holds `count` samples at the list's rate; a file that lasts longer
// is cut to it and says so, in whole milliseconds.
TEST(WavConversion, FileLongerThanTheSlotReportsTheSlotsLength) {
    struct Case {
        int fileRate;
        std::size_t frames;
        int listRate;
        std::size_t count;
        std::optional<std::int64_t> trimmedToMs;
    };
    // The reported time is the length of the slot, not of the file: 4800 frames at 48 kHz last 100
    // ms, yet the note says 43. At 44.1 kHz the slot's 42.67 ms equal 1881.6 frames, so 1882 is
    // the first length that is cut.
    const Case cases[] = {
        {48000, 2049, 48000, 2048, 43},  // 42.67 ms, rounded
        {48000, 2048, 48000, 2048, std::nullopt},
        {48000, 100, 48000, 2048, std::nullopt},  // padded, not cut
        // 1882 frames at 44.1 kHz last 42.68 ms, 1881 last 42.65 ms.
        {44100, 1882, 48000, 2048, 43},
        {44100, 1881, 48000, 2048, std::nullopt},
        {96000, 4800, 48000, 1000, 21},  // 20.83 ms
        {48000, 4800, 0, 2048, 43},      // a list without a rate holds 48 kHz
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto path = folder.path() / "ir.wav";
        writeWav(path, c.fileRate, {tone(c.frames, 0.05, 0.5)});
        const auto element = wavFileToElement(path.string(), c.listRate, c.count);
        // The element has its full size whether the file was cut or padded.
        ASSERT_EQ(element.digits.size(), 8 * c.count) << element.error;
        EXPECT_EQ(element.trimmedToMs, c.trimmedToMs) << c.fileRate << " Hz, " << c.frames << " frames";
    }
}

TEST(WavConversion, ListRateThatIsNotAPositiveNumberIsTheDefault) {
    TemporaryFolder folder;
    const auto path = folder.path() / "ir.wav";
    // Recorded at 44100 Hz so that the list's rate changes the samples. Had -44100 been read as
    // 44100, the digits would differ from those at the default.
    writeWav(path, 44100, {tone(100, 0.1, 0.5)});
    const auto atDefault = wavFileToElement(path.string(), 48000, 64).digits;
    EXPECT_FALSE(atDefault.empty());
    EXPECT_EQ(wavFileToElement(path.string(), 0, 64).digits, atDefault);
    EXPECT_EQ(wavFileToElement(path.string(), -44100, 64).digits, atDefault);
}

// What a download saves reads back as the samples that were uploaded.
TEST(WavConversion, ElementDataRoundTripsThroughAFloatWavFile) {
    TemporaryFolder folder;
    const auto source = folder.path() / "source.wav";
    // Two channels, 24 bits and another rate, so the upload goes through decoding, channel choice
    // and resampling, while the download has to return the result of it.
    writeWav(source, 44100, {tone(600, 0.07, 0.6), tone(600, 0.5, 0.2)}, SF_FORMAT_PCM_24);
    const std::string digits = wavFileToElement(source.string(), 48000, 512).digits;
    ASSERT_EQ(digits.size(), 8u * 512);

    const auto bytes = elementToWavBytes(digits, 48000);
    ASSERT_TRUE(bytes.has_value());
    const auto saved = folder.path() / "saved.wav";
    writeBytes(saved, *bytes);

    // libsndfile expects the format to be 0 when it opens a file for reading; it fills in the
    // rest.
    SF_INFO info{};
    SNDFILE* file = sf_open(saved.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    // The read below fills a buffer of exactly 512 samples.
    ASSERT_EQ(info.frames, 512);
    std::vector<float> readBack(512);
    EXPECT_EQ(sf_readf_float(file, readBack.data(), 512), 512);
    sf_close(file);
    // Compared without a tolerance: a float file keeps each sample bit for bit.
    EXPECT_EQ(readBack, decode(digits));
    // And the saved file is itself an element source at the list's rate.
    EXPECT_EQ(decode(wavFileToElement(saved.string(), 48000, 512).digits), decode(digits));
}

// What the item list screen and the command line get of a WAV file: its
// element, a note when it was cut, or why it was refused, after its name.
TEST(WavPreparation, CarriesTheReasonAndTheNote) {
    TemporaryFolder folder;
    const auto longer = folder.path() / "Room.wav";
    writeWav(longer, 48000, {tone(4800, 0.05, 0.5)});
    const auto exact = folder.path() / "Hall.WAV";
    writeWav(exact, 48000, {tone(2048, 0.05, 0.5)});
    const auto slower = folder.path() / "Salle \xC3\xA0 manger.wav";
    // 3000 frames at 44.1 kHz last about 68 ms, more than the 42.67 ms of the slot.
    writeWav(slower, 44100, {tone(3000, 0.05, 0.5)});
    const auto noRate = folder.path() / "Cave.wav";
    writeBytes(noRate, pcm16WithFields(0, 1, {1000, -2000, 3000}));
    const auto text = folder.path() / "notes.wav";
    writeBytes(text, "not audio\n");
    const auto aiff = folder.path() / "Plate.aiff";
    writeSound(aiff, SF_FORMAT_AIFF, SF_FORMAT_PCM_16, 48000, {tone(16, 0.3, 0.5)});

    struct Case {
        fs::path path;
        std::string itemType;
        std::string name, note, error, reason;
    };
    // The list's rate comes from its item type, and "wav_0" falls back to 48 kHz. A file that is
    // taken loses its extension in either case of letters; a refused one has the reason alone and
    // the same reason after its full name.
    const Case cases[] = {
        {longer, "wav_48000", "Room", "trimmed to 43 ms", "", ""},
        {exact, "wav_48000", "Hall", "", "", ""},
        {slower, "wav_0", "Salle \xC3\xA0 manger", "trimmed to 43 ms", "", ""},  // read at 48 kHz
        {noRate, "wav_48000", "", "", "Cave.wav: declares no sampling rate", "declares no sampling rate"},
        {text, "wav_48000", "", "", "notes.wav: is not a WAV file", "is not a WAV file"},
        {aiff, "wav_48000", "", "", "Plate.aiff: does not end in .wav", "does not end in .wav"},
    };
    const auto converters = standardFileConverters(nullptr);
    for (const auto& c : cases) {
        ListShape list;
        list.itemType = c.itemType;
        // The list's size is in bytes: 2048 samples of 4 bytes.
        list.size = 4 * 2048;
        // No clock runs here, so the callback has to be made before prepareFile returns.
        std::optional<PreparedFile> result;
        prepareFile(list, c.path.string(), converters, [&](PreparedFile prepared) { result = std::move(prepared); });
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->error, c.error) << c.path;
        EXPECT_EQ(result->reason, c.reason) << c.path;
        EXPECT_EQ(result->note, c.note) << c.path;
        // An empty name in the table marks a refusal, which must not carry a file.
        if (c.name.empty()) {
            EXPECT_FALSE(result->file) << c.path;
            continue;
        }
        ASSERT_TRUE(result->file) << c.path;
        EXPECT_EQ(result->file->name, c.name);
        EXPECT_EQ(result->file->content, wavFileToElement(c.path.string(), 48000, 2048).digits) << c.path;
    }
}

TEST(WavConversion, ElementDigitsMustMakeWholeHexadecimalSamples) {
    // Seven digits, then five bytes where a sample takes four. The others have a proper length and
    // fail for a character that is no hexadecimal digit, the last one for the blank within its
    // second sample.
    for (const char* digits : {"0000803", "0000803f00", "zz00803f", "0000803g", "0000803f000080 f"})
        EXPECT_FALSE(elementToWavBytes(digits, 48000).has_value()) << digits;
}

TEST(WavConversion, ElementWavAtARateThatIsNotPositiveIsAtTheDefault) {
    TemporaryFolder folder;
    // One sample of 1.0 at rate 0, which must be written as 48000 in the header rather than passed
    // on.
    const auto bytes = elementToWavBytes("0000803f", 0);
    ASSERT_TRUE(bytes.has_value());
    const auto saved = folder.path() / "saved.wav";
    writeBytes(saved, *bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open(saved.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.frames, 1);
    sf_close(file);
}

}  // namespace
}  // namespace ferlo
