/*
 * Turns a recorded roast into the figures roasters compare, then into text. summarizeRoast reads
 * the event times through momentOf and fills a RoastSummary, leaving a figure empty when what it
 * needs is absent. roastSummaryLines prints that summary and skips the empty figures, using
 * formatRoastTime and roastTemperatureText for the values. Nothing is kept between calls.
 */
#include "roast/roast_summary.h"

#include "base/numbers.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

// An event row may carry no reading: the bean temperature is read off the curve at its time.
std::optional<RoastMoment> momentOf(const RoastRecord& record, const char* event) {
    const auto at = record.eventTime(event);
    if (!at) return std::nullopt;
    // NaN stands for a temperature the curve cannot give, so the moment keeps its time.
    // roastSummaryLines tests for it and prints the time alone.
    return RoastMoment{*at, record.valueAt(*at, RoastChannel::bt).value_or(std::nan(""))};
}

}  // namespace

RoastSummary summarizeRoast(const RoastRecord& record) {
    RoastSummary summary;
    // The total time below reads the last sample, so a record without samples returns the defaults
    // even if it has events.
    if (record.samples.empty()) return summary;
    summary.firstCrack = momentOf(record, roast_event::firstCrack);
    summary.drop = momentOf(record, roast_event::drop);
    summary.totalSeconds = summary.drop ? summary.drop->seconds : record.samples.back().seconds;

    summary.interrupted = record.interrupted();
    summary.turningPoint = momentOf(record, roast_event::turningPoint);
    if (!summary.turningPoint) {
        // The search stops at first crack, or at the end of the roast without one. A lowest sample
        // right at that end is not taken, because the curve may still have been falling there.
        const double searchEnd = summary.firstCrack ? summary.firstCrack->seconds : summary.totalSeconds;
        const RoastSample* first = nullptr;
        const RoastSample* lowest = nullptr;
        for (const auto& sample : record.samples) {
            // Stopping here relies on the samples being in time order.
            if (sample.seconds > searchEnd) break;
            // A NaN taken as the lowest would stay there, since no comparison with it is true.
            if (!std::isfinite(sample[RoastChannel::bt])) continue;
            if (first == nullptr) first = &sample;
            // Strictly lower, so among equal lows the earliest one counts.
            if (lowest == nullptr || sample[RoastChannel::bt] < (*lowest)[RoastChannel::bt]) lowest = &sample;
        }
        // A curve that only rose never turned.
        if (lowest != nullptr && lowest != first && lowest->seconds < searchEnd)
            summary.turningPoint = RoastMoment{lowest->seconds, (*lowest)[RoastChannel::bt]};
    }

    const auto dryEnd = record.eventTime(roast_event::dryEnd);
    if (dryEnd) summary.dryingSeconds = *dryEnd;
    if (summary.firstCrack) {
        // A dry end logged after first crack leaves the figure empty rather than negative.
        if (dryEnd && *dryEnd <= summary.firstCrack->seconds)
            summary.maillardSeconds = summary.firstCrack->seconds - *dryEnd;
        if (summary.drop && summary.drop->seconds >= summary.firstCrack->seconds) {
            // With first crack at 480 s and the drop at 600 s, development is 120 s and its share
            // 120 / 600 = 0.2.
            summary.developmentSeconds = summary.drop->seconds - summary.firstCrack->seconds;
            if (summary.totalSeconds > 0.0)
                summary.developmentShare = *summary.developmentSeconds / summary.totalSeconds;
        }
    }
    return summary;
}

std::string formatRoastTime(double seconds) {
    // Rounded before it is split, so 59.6 s gives "1:00" and not "0:60". Negative times count as
    // 0.
    const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
    const long long hours = whole / 3600;
    // 3725 s splits into 1 h, 2 min and 5 s, shown as "1:02:05"; below an hour the minutes are not
    // padded.
    const long long minutes = whole / 60 % 60;
    const long long rest = whole % 60;
    const auto twoDigits = [](long long x) { return (x < 10 ? "0" : "") + std::to_string(x); };
    if (hours > 0) return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
    return std::to_string(minutes) + ":" + twoDigits(rest);
}

std::string roastTemperatureText(double celsius, bool fahrenheit) {
    return fahrenheit ? formatFixed(celsius * 1.8 + 32.0, 1) + " \u00B0F" : formatFixed(celsius, 1) + " \u00B0C";
}

std::vector<std::string> roastSummaryLines(const RoastSummary& summary, bool fahrenheit) {
    std::vector<std::string> lines;
    lines.push_back("Total time: " + formatRoastTime(summary.totalSeconds));
    if (summary.interrupted) lines.push_back("Interrupted: the roaster did not come back");
    const auto moment = [&](const char* name, const std::optional<RoastMoment>& at) {
        if (!at) return;
        std::string line = std::string(name) + ": " + formatRoastTime(at->seconds);
        if (std::isfinite(at->bt)) line += " at " + roastTemperatureText(at->bt, fahrenheit);
        lines.push_back(line);
    };
    moment("Turning point", summary.turningPoint);
    moment("First crack", summary.firstCrack);
    moment("Drop", summary.drop);
    if (summary.developmentSeconds) {
        std::string line = "Development: " + formatRoastTime(*summary.developmentSeconds);
        if (summary.developmentShare) line += " (" + formatFixed(*summary.developmentShare * 100.0, 1) + " %)";
        lines.push_back(line);
    }
    if (summary.dryingSeconds) lines.push_back("Drying: " + formatRoastTime(*summary.dryingSeconds));
    if (summary.maillardSeconds) lines.push_back("Maillard: " + formatRoastTime(*summary.maillardSeconds));
    return lines;
}

}  // namespace ferlo
