#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// What one sample of a roast holds besides its time, phase and event, in the
// order of the log's columns. Temperatures are in the device's own unit.
enum class RoastChannel { bt, et, ht, xt, at, ror, power, airflow, drum, powerSet, airflowSet, drumSet, count };
constexpr std::size_t kRoastChannelCount = static_cast<std::size_t>(RoastChannel::count);
// The column names of the channels.
extern const std::array<const char*, kRoastChannelCount> kRoastChannelNames;

// The events a roast log names, in the order they happen.
namespace roast_event {
inline constexpr char charge[] = "charge";
inline constexpr char turningPoint[] = "turning point";
inline constexpr char dryEnd[] = "dry end";
inline constexpr char firstCrack[] = "first crack";
inline constexpr char secondCrack[] = "second crack";
inline constexpr char drop[] = "drop";
}  // namespace roast_event

struct RoastSample {
    double seconds = 0.0;  // from the charge
    std::string phase;     // the machine's phase ("ROASTING", "COOLING")
    std::string event;     // "" or the events at this sample, parted by "; "
    std::array<double, kRoastChannelCount> values{};

    double operator[](RoastChannel channel) const { return values[static_cast<std::size_t>(channel)]; }
    double& operator[](RoastChannel channel) { return values[static_cast<std::size_t>(channel)]; }
};

struct RoastRecord {
    std::vector<RoastSample> samples;
    // The seconds of the first sample naming `event`; none when no sample does.
    std::optional<double> eventTime(std::string_view event) const;
    const RoastSample* eventSample(std::string_view event) const;
};

// The log's CSV: a header row, then one row per sample with the time in
// seconds first and the event column second. Numbers have a point for decimals
// whatever the locale; texts are quoted when they hold a comma or a quote.
std::string roastCsvHeader();
std::string roastCsvRow(const RoastSample& sample);

struct RoastCsvParse {
    std::optional<RoastRecord> record;
    std::string error;  // why the text is not a roast log, for the user
};
// Reads a roast log back. A file cut short by a crash keeps every complete
// row; a row that cannot be read is an error naming its line.
RoastCsvParse parseRoastCsv(std::string_view text);

}  // namespace ferlo
