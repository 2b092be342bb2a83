// An impulse response prepared for upload: a 10-second 44.1 kHz stereo file
// turned into the 4096 samples of a 48 kHz list. Only the frames the list
// needs are read, so the file's length should not show.
#include "memory/wav_conversion.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TenSecondFile {
public:
    TenSecondFile() {
        folder_ = fs::temp_directory_path() / ("ferlo-wav-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        path_ = (folder_ / "ten_seconds.wav").string();
        constexpr int kRate = 44100;
        constexpr sf_count_t kFrames = 10 * kRate;
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(path_.c_str(), SFM_WRITE, &info);
        std::vector<double> frames(2 * kFrames);
        for (sf_count_t i = 0; i < kFrames; ++i) {
            // A decaying tone, as an impulse response roughly looks.
            const double t = static_cast<double>(i) / kRate;
            frames[2 * i] = std::exp(-8 * t) * std::sin(2 * std::numbers::pi * 440 * t);
            frames[2 * i + 1] = std::exp(-6 * t) * std::sin(2 * std::numbers::pi * 660 * t);
        }
        sf_writef_double(file, frames.data(), kFrames);
        sf_close(file);
    }
    ~TenSecondFile() { fs::remove_all(folder_); }
    const std::string& path() const { return path_; }

private:
    fs::path folder_;
    std::string path_;
};

void BM_WavToString(benchmark::State& state) {
    static const TenSecondFile file;
    for (auto _ : state) benchmark::DoNotOptimize(ferlo::wavFileToElement(file.path(), 48000, 4096).digits);
}
BENCHMARK(BM_WavToString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
