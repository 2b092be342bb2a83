// libFuzzer target: a roast log file read back for the list of past roasts,
// its summary and its reference curve.
#include "roast/roast_record.h"
#include "roast/roast_summary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = ferlo::parseRoastCsv(text);
    if (parsed.record) (void)ferlo::roastSummaryLines(ferlo::summarizeRoast(*parsed.record));
    return 0;
}
