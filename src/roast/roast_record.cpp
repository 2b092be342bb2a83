#include "roast/roast_record.h"

#include "base/numbers.h"
#include "base/text.h"

namespace ferlo {

const std::array<const char*, kRoastChannelCount> kRoastChannelNames = {
    "bt", "et", "ht", "xt", "at", "ror", "power", "airflow", "drum", "power_set", "airflow_set", "drum_set"};

namespace {

constexpr std::size_t kLeadingColumns = 3;  // time, event, phase
constexpr std::size_t kColumns = kLeadingColumns + kRoastChannelCount;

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
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < row.size() && row[i + 1] == '"') {
                fields.back() += '"';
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

std::optional<double> RoastRecord::eventTime(std::string_view event) const {
    const RoastSample* sample = eventSample(event);
    return sample ? std::optional<double>(sample->seconds) : std::nullopt;
}

const RoastSample* RoastRecord::eventSample(std::string_view event) const {
    for (const auto& sample : samples) {
        for (const auto& named : splitString(sample.event, "; "))
            if (named == event) return &sample;
    }
    return nullptr;
}

std::string roastCsvHeader() {
    std::string header = "time_s,event,phase";
    for (const char* name : kRoastChannelNames) header += std::string(",") + name;
    return header;
}

std::string roastCsvRow(const RoastSample& sample) {
    std::string row = formatFixed(sample.seconds, 1) + "," + csvText(sample.event) + "," + csvText(sample.phase);
    for (double value : sample.values) row += "," + formatFixed(value, 1);
    return row;
}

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
    if (trimmed(rows.front()) != roastCsvHeader()) {
        result.error = "the first line is not the header of a roast log";
        return result;
    }
    RoastRecord record;
    for (std::size_t line = 1; line < rows.size(); ++line) {
        const std::string row = trimmed(rows[line]);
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
        bool numbersRead = seconds.has_value();
        sample.seconds = seconds.value_or(0.0);
        sample.event = (*fields)[1];
        sample.phase = (*fields)[2];
        for (std::size_t i = 0; i < kRoastChannelCount && numbersRead; ++i) {
            const auto value = parseReal((*fields)[kLeadingColumns + i]);
            numbersRead = value.has_value();
            sample.values[i] = value.value_or(0.0);
        }
        if (!numbersRead) {
            if (cutShort) break;
            result.error = "line " + std::to_string(line + 1) + " holds a value that is not a number";
            return result;
        }
        record.samples.push_back(std::move(sample));
    }
    result.record = std::move(record);
    return result;
}

}  // namespace ferlo
