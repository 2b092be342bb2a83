#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// What one sample of a roast holds besides its time, phase and event, in the
// order of the log's columns. Temperatures are in degrees Celsius, as the
// roaster reports them, and the rate of rise in degrees Celsius per minute.
// A value that was not read (a row that only marks an event, or the link
// being away) is NaN, an empty field in the file.
enum class RoastChannel { bt, et, ht, xt, at, ror, power, airflow, drum, powerSet, airflowSet, drumSet, count };
constexpr std::size_t kRoastChannelCount = static_cast<std::size_t>(RoastChannel::count);
// The column names of the channels, with their units.
extern const std::array<const char*, kRoastChannelCount> kRoastChannelNames;
// Whether the channel is a temperature (a rise is not).
bool isTemperatureChannel(RoastChannel channel);

// The events a roast log names, in the order they happen.
namespace roast_event {
inline constexpr char charge[] = "charge";
inline constexpr char turningPoint[] = "turning point";
inline constexpr char dryEnd[] = "dry end";
inline constexpr char firstCrack[] = "first crack";
inline constexpr char secondCrack[] = "second crack";
inline constexpr char drop[] = "drop";
// The link to the roaster was lost, came back, or never came back.
inline constexpr char linkLost[] = "link lost";
inline constexpr char linkBack[] = "link back";
inline constexpr char interrupted[] = "interrupted";
// Followed by the machine's alert text: "alert: ET above its safety limit".
inline constexpr char alertPrefix[] = "alert: ";
}  // namespace roast_event

struct RoastSample {
    double seconds = 0.0;  // from the charge
    std::string phase;     // the machine's phase ("ROASTING", "COOLING")
    std::string event;     // "" or the events at this sample, parted by "; "
    std::array<double, kRoastChannelCount> values{};

    double operator[](RoastChannel channel) const { return values[static_cast<std::size_t>(channel)]; }
    double& operator[](RoastChannel channel) { return values[static_cast<std::size_t>(channel)]; }
    // A row that holds readings (not one that only marks an event).
    bool measured() const;
    bool names(std::string_view event) const;
};

// A row that only marks an event at its time: no readings.
RoastSample roastEventRow(double seconds, std::string phase, std::string event);

// The samples of one roast in time order. An event the roaster marks is
// logged at the time the roaster gives it, which may be before the readings
// taken while the mark was on its way: `add` keeps the order.
struct RoastRecord {
    std::vector<RoastSample> samples;
    // Puts the sample after every one not later than it; where it went.
    std::size_t add(RoastSample sample);
    // The seconds of the first sample naming `event`; none when no sample does.
    std::optional<double> eventTime(std::string_view event) const;
    const RoastSample* eventSample(std::string_view event) const;
    // The channel's reading at `seconds`, between the two measured rows
    // around it; none outside the readings.
    std::optional<double> valueAt(double seconds, RoastChannel channel) const;
    // The roaster went away during the roast and did not come back.
    bool interrupted() const { return eventSample(roast_event::interrupted) != nullptr; }
};

// The log's CSV: a header row, then one row per sample with the time in
// seconds first and the event column second. Numbers have a point for decimals
// whatever the locale; texts are quoted when they hold a comma or a quote.
// Rows are written as they are taken, so an event row may come after readings
// later than it; a reader sorts by time.
std::string roastCsvHeader();
std::string roastCsvRow(const RoastSample& sample);

struct RoastCsvParse {
    std::optional<RoastRecord> record;
    std::string error;  // why the text is not a roast log, for the user
};
// Reads a roast log back, in time order. A file cut short by a crash keeps
// every complete row; a row that cannot be read is an error naming its line.
// Logs written before the columns named their units read as well: their
// temperatures were Celsius too, and their rate of rise (then a rise over the
// smoothing window) is worked out again per minute.
RoastCsvParse parseRoastCsv(std::string_view text);

// The rate of rise at the sample `index` of `samples` (time order), in degrees
// per minute: the bean temperature's (or another probe's) rise since the
// measured row at least `windowSeconds` before it, divided by the time between
// them; NaN until a whole window has passed. The window only smooths; the result is
// per minute whatever its length. Before the turning point it is below 0, as
// the beans are; NaN without two readings.
double roastRateOfRise(const std::vector<RoastSample>& samples, std::size_t index, double windowSeconds,
                       RoastChannel probe = RoastChannel::bt);

}  // namespace ferlo
