/*
 * Keeps a roast's samples in time order, works out readings between them and the rate of rise, and
 * turns them into CSV rows and back. The parser puts each row in through RoastRecord::add, so a
 * row logged late still lands at its time. Only then is the rise of a unitless log worked out,
 * because that looks back over sorted samples. NaN marks a value that was not read: it becomes an
 * empty field in the file, an empty field becomes NaN again, and the lookups skip it.
 */
#include "roast/roast_record.h"

#include "base/numbers.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferlo {

// The order must be that of RoastChannel, since names and values are matched by index alone.
// Changing a name changes the header, and parseRoastCsv then refuses the logs already written with
// the old one.
const std::array<const char*, kRoastChannelCount> kRoastChannelNames = {
    "bt_c",  "et_c",    "ht_c", "xt_c",      "at_c",        "ror_c_per_min",
    "power", "airflow", "drum", "power_set", "airflow_set", "drum_set"};

bool isTemperatureChannel(RoastChannel channel) {
    return channel == RoastChannel::bt || channel == RoastChannel::et || channel == RoastChannel::ht ||
           channel == RoastChannel::xt || channel == RoastChannel::at;
}

namespace {

constexpr std::size_t kLeadingColumns = 3;  // time, event, phase
// 3 + 12 = 15 fields in a row, quoted or empty ones included.
constexpr std::size_t kColumns = kLeadingColumns + kRoastChannelCount;
// The header of the logs written before the columns named their units.
constexpr char kUnitlessHeader[] =
    "time_s,event,phase,bt,et,ht,xt,at,ror,power,airflow,drum,power_set,airflow_set,drum_set";
// The smoothing the application used then.
constexpr double kUnitlessRiseWindow = 30.0;

constexpr double kNotRead = std::numeric_limits<double>::quiet_NaN();

// Quotes inside a quoted text are doubled, so `a "b"` is written as `"a ""b"""`; csvFields undoes
// this.
std::string csvText(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The fields of one row; none when a quote is left open.
std::optional<std::vector<std::string>> csvFields(std::string_view row) {
    // Starts with one field because n commas part n + 1 fields: "1.0,," gives three, the last two
    // empty.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < row.size() && row[i + 1] == '"') {
                fields.back() += '"';
                // Skips the second quote of the pair, which would otherwise end the quoted part.
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted) return std::nullopt;
    return fields;
}

}  // namespace

// One finite channel is enough, so a row with a single probe read still counts as a reading.
bool RoastSample::measured() const {
    return std::any_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Compares whole names between the separators: "dry end; link back" names "dry end" but not "dry".
bool RoastSample::names(std::string_view wanted) const {
    for (const auto& named : splitString(event, "; "))
        if (named == wanted) return true;
    return false;
}

RoastSample roastEventRow(double seconds, std::string phase, std::string event) {
    RoastSample row;
    row.seconds = seconds;
    row.phase = std::move(phase);
    row.event = std::move(event);
    // The array starts as zeros, which would pass for real readings and make measured() true.
    row.values.fill(kNotRead);
    return row;
}

std::size_t RoastRecord::add(RoastSample sample) {
    // Needs the samples already sorted. Equal times keep their order of arrival: adding 2.0 to
    // 1.0, 2.0, 3.0 returns index 2. The insertion may move the other samples, so pointers from
    // eventSample do not outlive it.
    const auto later = std::upper_bound(samples.begin(), samples.end(), sample.seconds,
                                        [](double seconds, const RoastSample& s) { return seconds < s.seconds; });
    const auto placed = samples.insert(later, std::move(sample));
    return static_cast<std::size_t>(placed - samples.begin());
}

// Interpolates linearly: with 200 at 10 s and 210 at 20 s, 14 s gives a share of 0.4 and so 204.
// Rows without this channel are passed over, so an event row does not break the line between two
// readings.
std::optional<double> RoastRecord::valueAt(double seconds, RoastChannel channel) const {
    const RoastSample* before = nullptr;
    for (const auto& sample : samples) {
        if (!std::isfinite(sample[channel])) continue;
        if (sample.seconds <= seconds) {
            before = &sample;
            continue;
        }
        if (before == nullptr) return std::nullopt;
        const double span = sample.seconds - before->seconds;
        const double share = span > 0.0 ? (seconds - before->seconds) / span : 0.0;
        return (*before)[channel] + ((sample[channel] - (*before)[channel]) * share);
    }
    // No reading is later than the time asked for, so only the exact time of the last one has an
    // answer.
    if (before != nullptr && before->seconds == seconds) return (*before)[channel];
    return std::nullopt;
}

// Walks back to the nearest reading at least a window old and scales to a minute: 150 at 60 s and
// 155 at 90 s give 5 * 60 / 30 = 10.
double roastRateOfRise(const std::vector<RoastSample>& samples, std::size_t index, double windowSeconds,
                       RoastChannel probe) {
    if (index >= samples.size()) return kNotRead;
    const RoastSample& now = samples[index];
    const double value = now[probe];
    if (!std::isfinite(value)) return kNotRead;
    const RoastSample* earlier = nullptr;
    for (std::size_t i = index; i-- > 0;) {
        const RoastSample& candidate = samples[i];
        // A reading at the same time is skipped too, which keeps the divisor below above 0.
        if (!std::isfinite(candidate[probe]) || candidate.seconds >= now.seconds) continue;
        earlier = &candidate;
        // The small tolerance lets a reading exactly one window back count even when rounding puts
        // it a hair too late.
        if (candidate.seconds <= now.seconds - windowSeconds + 1e-9) break;
    }
    // Until a whole window has passed there is nothing to smooth over: two
    // readings half a second apart would make a degree's noise 120 a minute.
    if (earlier == nullptr || earlier->seconds > now.seconds - windowSeconds + 1e-9) return kNotRead;
    return (value - (*earlier)[probe]) * 60.0 / (now.seconds - earlier->seconds);
}

std::optional<double> RoastRecord::eventTime(std::string_view event) const {
    const RoastSample* sample = eventSample(event);
    return sample ? std::optional<double>(sample->seconds) : std::nullopt;
}

// The pointer is into `samples` and holds only until they change.
const RoastSample* RoastRecord::eventSample(std::string_view event) const {
    for (const auto& sample : samples)
        if (sample.names(event)) return &sample;
    return nullptr;
}

std::string roastCsvHeader() {
    std::string header = "time_s,event,phase";
    for (const char* name : kRoastChannelNames) header += std::string(",") + name;
    return header;
}

// The field order must match the header's. The row break is left to whoever writes the row.
std::string roastCsvRow(const RoastSample& sample) {
    std::string row = formatFixed(sample.seconds, 1) + "," + csvText(sample.event) + "," + csvText(sample.phase);
    for (double value : sample.values) row += "," + (std::isfinite(value) ? formatFixed(value, 1) : std::string());
    return row;
}

// Sets either `record` or `error`, never both.
RoastCsvParse parseRoastCsv(std::string_view text) {
    RoastCsvParse result;
    const auto rows = splitString(text, "\n");
    // A file cut short by a crash ends in a row without its row break: kept
    // when it reads, dropped when it was cut mid-row.
    const bool lastRowCut = !text.empty() && text.back() != '\n';
    if (text.empty()) {
        result.error = "the file is empty";
        return result;
    }
    const auto trimmed = [](std::string row) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        return row;
    };
    const std::string header = trimmed(rows.front());
    const bool unitless = header == kUnitlessHeader;
    if (header != roastCsvHeader() && !unitless) {
        result.error = "the first line is not the header of a roast log";
        return result;
    }
    RoastRecord record;
    for (std::size_t line = 1; line < rows.size(); ++line) {
        const std::string row = trimmed(rows[line]);
        // Blank lines are passed over but still counted, so an error names the line as the file
        // has it.
        if (row.empty()) continue;
        const auto fields = csvFields(row);
        const bool cutShort = lastRowCut && line + 1 == rows.size();
        if (!fields || fields->size() != kColumns) {
            if (cutShort) break;
            result.error = "line " + std::to_string(line + 1) + " does not have the log's " + std::to_string(kColumns) +
                           " columns";
            return result;
        }
        RoastSample sample;
        const auto seconds = parseReal((*fields)[0]);
        // Rows are put in time order: a time must be a number.
        bool numbersRead = seconds.has_value() && std::isfinite(*seconds);
        sample.seconds = seconds.value_or(0.0);
        sample.event = (*fields)[1];
        sample.phase = (*fields)[2];
        for (std::size_t i = 0; i < kRoastChannelCount && numbersRead; ++i) {
            const std::string& field = (*fields)[kLeadingColumns + i];
            const auto value = field.empty() ? std::optional<double>(kNotRead) : parseReal(field);
            numbersRead = value.has_value();
            // The 0.0 is only a filler: a row with an unreadable number is not added.
            sample.values[i] = value.value_or(0.0);
        }
        if (!numbersRead) {
            if (cutShort) break;
            result.error = "line " + std::to_string(line + 1) + " holds a value that is not a number";
            return result;
        }
        record.add(std::move(sample));
    }
    // Replaces the logged rise in place. Later turns are not disturbed, as they read the bean
    // temperature and not the rise; rows without one get NaN.
    if (unitless)
        for (std::size_t i = 0; i < record.samples.size(); ++i)
            record.samples[i][RoastChannel::ror] = roastRateOfRise(record.samples, i, kUnitlessRiseWindow);
    result.record = std::move(record);
    return result;
}

}  // namespace ferlo
