// A stand-in for the native model-converter library, built so that model
// conversion can be tested and shown without the real one. It offers the
// eight exports with their meaning and "converts" by a fixed, documented rule:
//
//   itfGetExportLength()      16384, always (the amplifier fixture's model list size).
//   itfLoadModel(path)        reads the file (1 byte to 64 MiB) and keeps
//                             h = FNV-1a 64 of its bytes; 0 when it cannot.
//                             A file holding the text "fail": true (one blank
//                             after the colon) loads, but its conversion fails.
//   itfStartCaptureProcess()  with a model loaded: progress 0, running.
//   itfCaptureIsRunning()     each call while running adds 20 to the progress
//                             and answers 1; the call that reaches 100 ends the
//                             conversion and answers 0. A conversion so takes
//                             four "running" answers, whoever polls.
//   itfGetProcessProgress()   the progress in percent.
//   itfStopProcess()          ends a running conversion at once, without result.
//   itfGetResults()           1 after a conversion that reached 100 and had no
//                             fail mark, else 0.
//   itfGetExportByte(i)       after a successful conversion, for 0 <= i < 16384,
//                             the top 8 bits of splitmix64(h + i); else 0.
//
// It keeps no thread and reads no clock: the same calls give the same answers.
#include "memory/converter_exports.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#if defined(_WIN32)
#define STANDIN_EXPORT __declspec(dllexport)
#else
#define STANDIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

constexpr int kExportLength = 16384;
constexpr int kProgressStep = 20;
constexpr std::streamoff kMaxModelBytes = std::streamoff{64} * 1024 * 1024;

struct Converter {
    bool modelLoaded = false;
    bool failMarked = false;
    std::uint64_t modelHash = 0;
    bool running = false;
    int progress = 0;
    bool succeeded = false;
};

Converter converter;

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t splitmix64(std::uint64_t x) {
    std::uint64_t z = x + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

extern "C" {

STANDIN_EXPORT int FERLO_CONVERTER_CALL itfLoadModel(const char* path) {
    converter = {};
    if (!path) return 0;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return 0;
    const auto size = static_cast<std::streamoff>(file.tellg());
    if (size <= 0 || size > kMaxModelBytes) return 0;
    file.seekg(0);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    converter.modelLoaded = true;
    converter.failMarked = bytes.find("\"fail\": true") != std::string::npos;
    converter.modelHash = fnv1a64(bytes);
    return 1;
}

STANDIN_EXPORT int FERLO_CONVERTER_CALL itfStartCaptureProcess() {
    if (!converter.modelLoaded) return 0;
    converter.running = true;
    converter.progress = 0;
    converter.succeeded = false;
    return 1;
}

STANDIN_EXPORT int FERLO_CONVERTER_CALL itfCaptureIsRunning() {
    if (!converter.running) return 0;
    converter.progress += kProgressStep;
    if (converter.progress < 100) return 1;
    converter.progress = 100;
    converter.running = false;
    converter.succeeded = !converter.failMarked;
    return 0;
}

STANDIN_EXPORT int FERLO_CONVERTER_CALL itfGetProcessProgress() { return converter.progress; }

STANDIN_EXPORT int FERLO_CONVERTER_CALL itfGetResults() { return converter.succeeded ? 1 : 0; }

STANDIN_EXPORT int FERLO_CONVERTER_CALL itfGetExportLength() { return kExportLength; }

STANDIN_EXPORT unsigned int FERLO_CONVERTER_CALL itfGetExportByte(int index) {
    if (!converter.succeeded || index < 0 || index >= kExportLength) return 0;
    return static_cast<unsigned int>(splitmix64(converter.modelHash + static_cast<std::uint64_t>(index)) >> 56);
}

STANDIN_EXPORT void FERLO_CONVERTER_CALL itfStopProcess() {
    converter.running = false;
    converter.succeeded = false;
}

}  // extern "C"

// The exports have exactly the types the loader resolves them as.
static_assert(std::is_same_v<decltype(&itfLoadModel), ItfLoadModel>);
static_assert(std::is_same_v<decltype(&itfStartCaptureProcess), ItfStartCaptureProcess>);
static_assert(std::is_same_v<decltype(&itfCaptureIsRunning), ItfCaptureIsRunning>);
static_assert(std::is_same_v<decltype(&itfGetProcessProgress), ItfGetProcessProgress>);
static_assert(std::is_same_v<decltype(&itfGetResults), ItfGetResults>);
static_assert(std::is_same_v<decltype(&itfGetExportLength), ItfGetExportLength>);
static_assert(std::is_same_v<decltype(&itfGetExportByte), ItfGetExportByte>);
static_assert(std::is_same_v<decltype(&itfStopProcess), ItfStopProcess>);
