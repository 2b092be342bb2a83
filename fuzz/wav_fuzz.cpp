// libFuzzer target: a WAV file chosen for an impulse-response list, read
// through the same code as a file on disk; and element data downloaded from a
// device, saved as a WAV file.
#include "base/debug_log.h"
#include "memory/wav_conversion.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ferlo::setDebugPrintSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)ferlo::wavBytesToElement(bytes, 48000, 512).digits;
    (void)ferlo::elementToWavBytes(bytes.substr(0, 4096), 48000);
    return 0;
}
