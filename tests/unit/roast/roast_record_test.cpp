/*
 * Exercises a roast log from rows in memory to CSV text, back into a record, and on to summary
 * figures and files on disk. The CSV tests write samples with the same row and header functions
 * the application uses, then parse the text and compare values, gaps and error messages. The
 * summary tests build records directly, without CSV, so their expected figures depend only on the
 * curve and the event names. The folder test joins both ends: it writes a row through an opened
 * log and loads that file again.
 */
#include "roast/roast_record.h"
#include "roast/roast_folder.h"
#include "roast/roast_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ferlo {
namespace {

// Environment temperature is kept 20 degrees above the bean temperature and the power setting is
// fixed, so a value that lands in the wrong column shows up in a comparison.
RoastSample sampleAt(double seconds, double bt, std::string event = "", std::string phase = "ROASTING") {
    RoastSample sample;
    sample.seconds = seconds;
    sample.phase = std::move(phase);
    sample.event = std::move(event);
    sample[RoastChannel::bt] = bt;
    sample[RoastChannel::et] = bt + 20.0;
    sample[RoastChannel::powerSet] = 55.5;
    return sample;
}

// Ends each row with a line break, the last one included. The cut-file cases depend on this: they
// append to the text or remove exactly that final break.
std::string csvOf(const std::vector<RoastSample>& samples) {
    std::string text = roastCsvHeader() + "\n";
    for (const auto& sample : samples) text += roastCsvRow(sample) + "\n";
    return text;
}

// The third sample carries the hard cases: two events joined by "; " in one field, and a phase
// holding both a comma and quotes, which must be quoted to stay one column.
TEST(RoastCsv, RowsReadBackAsTheyWereWritten) {
    const std::vector<RoastSample> samples = {sampleAt(0.0, 120.0, "charge"), sampleAt(0.5, 118.26),
                                              sampleAt(1.0, 117.0, "dry end; first crack", "RO,\"AST\"")};
    const auto parsed = parseRoastCsv(csvOf(samples));
    ASSERT_TRUE(parsed.record) << parsed.error;
    ASSERT_EQ(parsed.record->samples.size(), 3u);
    EXPECT_EQ(parsed.record->samples[1].seconds, 0.5);
    EXPECT_EQ(parsed.record->samples[1][RoastChannel::bt], 118.3);  // one decimal is kept
    EXPECT_EQ(parsed.record->samples[2].phase, "RO,\"AST\"");
    EXPECT_EQ(parsed.record->samples[2][RoastChannel::powerSet], 55.5);
    // Looks up one event by name although its field holds "dry end; first crack", so the joined
    // names have to be matched separately.
    EXPECT_EQ(parsed.record->eventTime("first crack"), 1.0);
    EXPECT_EQ(parsed.record->eventTime("drop"), std::nullopt);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // check.
    EXPECT_EQ(roastCsvHeader().rfind("time_s,event,", 0), 0u);
}

// Temperatures and the rise name their units; a row that only marks an event
// has no readings (empty fields, not zeros) and may come after later
// readings: it reads back in its place in time.
TEST(RoastCsv, UnitsInTheHeaderAndEventRowsWithoutReadings) {
    EXPECT_EQ(roastCsvHeader(),
              "time_s,event,phase,bt_c,et_c,ht_c,xt_c,at_c,ror_c_per_min,power,airflow,drum,"
              "power_set,airflow_set,drum_set");
    const RoastSample mark = roastEventRow(96.0, "ROASTING", "turning point");
    EXPECT_EQ(roastCsvRow(mark), "96.0,turning point,ROASTING,,,,,,,,,,,,");
    // The mark for 96 s is deliberately written after the 100 s row. Once parsed it must sit at
    // index 1, between 90 s and 100 s. Its temperature is then interpolated from the measured
    // neighbours: 100 + 4 × 6/10 = 102.4.
    const auto parsed =
        parseRoastCsv(csvOf({sampleAt(90.0, 100.0), sampleAt(100.0, 104.0), mark, sampleAt(110.0, 110.0)}));
    ASSERT_TRUE(parsed.record) << parsed.error;
    const auto& rows = parsed.record->samples;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].event, "turning point");
    EXPECT_FALSE(rows[1].measured());
    EXPECT_TRUE(std::isnan(rows[1][RoastChannel::bt]));
    // Its bean temperature is read off the curve.
    EXPECT_DOUBLE_EQ(*parsed.record->valueAt(96.0, RoastChannel::bt), 102.4);
    // Before the first reading there is nothing to interpolate from, so the result is empty rather
    // than the nearest value.
    EXPECT_EQ(parsed.record->valueAt(80.0, RoastChannel::bt), std::nullopt);
    EXPECT_EQ(summarizeRoast(*parsed.record).turningPoint->seconds, 96.0);
}

// Logs written before the header named units read on: the rise they kept
// (over the window, not per minute) is worked out again per minute.
TEST(RoastCsv, LogsWithoutUnitsReadWithTheirRisePerMinute) {
    // The stored rise of 9.9 is a decoy that must not survive loading. Bean temperatures are 100,
    // 115 and 130 at 0, 30 and 60 s, so the last row gives 15 degrees over 30 s, or 30 per minute.
    // The first row has no earlier reading to compare with and stays without a rise.
    std::string text = "time_s,event,phase,bt,et,ht,xt,at,ror,power,airflow,drum,power_set,airflow_set,drum_set\n";
    for (int t = 0; t <= 60; t += 30)
        text += std::to_string(t) + ".0,,ROASTING," + std::to_string(100 + t / 2) + ".0,0,0,0,0,9.9,0,0,0,0,0,0\n";
    const auto parsed = parseRoastCsv(text);
    ASSERT_TRUE(parsed.record) << parsed.error;
    ASSERT_EQ(parsed.record->samples.size(), 3u);
    EXPECT_TRUE(std::isnan(parsed.record->samples[0][RoastChannel::ror]));
    EXPECT_DOUBLE_EQ(parsed.record->samples[2][RoastChannel::ror], 30.0);  // half a degree a second
}

TEST(RoastCsv, AFileCutShortKeepsItsCompleteRowsAndBadFilesSayWhy) {
    const std::string good = csvOf({sampleAt(0.0, 120.0, "charge"), sampleAt(0.5, 119.0)});
    struct Case {
        std::string text;
        int rows;  // -1: refused
        std::string error;
    };
    // The closing line break decides how a short last row is treated: without it the row counts as
    // cut off and is dropped, with it the whole file is refused. The "x" case replaces only the
    // time "1.0", keeping 15 columns so that the number check is reached. In the last case the
    // unclosed quote swallows the commas after it, leaving too few columns.
    const std::vector<Case> cases = {
        {good, 2, ""},
        {good + "1.0,,ROASTING,11", 2, ""},        // cut mid-row by a crash
        {good.substr(0, good.size() - 1), 2, ""},  // the last row whole, its row break missing
        {"", -1, "the file is empty"},
        {"time,bt\n1,2\n", -1, "the first line is not the header of a roast log"},
        {good + "1.0,,ROASTING,11\n", -1, "line 4 does not have the log's 15 columns"},
        {good + "x" + roastCsvRow(sampleAt(1.0, 1.0)).substr(3) + "\n", -1,
         "line 4 holds a value that is not a number"},
        {good + "1.0,\"open,ROASTING,1,2,3,4,5,6,7,8,9,10,11,12\n", -1, "line 4 does not have the log's 15 columns"},
    };
    for (const auto& test : cases) {
        const auto parsed = parseRoastCsv(test.text);
        if (test.rows < 0) {
            EXPECT_FALSE(parsed.record) << test.text;
            EXPECT_EQ(parsed.error, test.error) << test.text;
        } else {
            ASSERT_TRUE(parsed.record) << parsed.error;
            EXPECT_EQ(parsed.record->samples.size(), static_cast<std::size_t>(test.rows)) << test.text;
        }
    }
}

TEST(RoastSummary, TheFiguresRoastersCompare) {
    RoastRecord record;
    // Beans cool the probe to 90 at 60 s, then rise a degree every 3 s.
    for (int tenth = 0; tenth <= 6000; tenth += 5) {
        // Half-second steps are exact in binary floating point, so the equality tests that place
        // the events below do match.
        const double t = tenth / 10.0;
        const double bt = t <= 60.0 ? 200.0 - 110.0 * t / 60.0 : 90.0 + (t - 60.0) / 3.0;
        std::string event = t == 0.0     ? "charge"
                            : t == 60.0  ? "turning point"
                            : t == 240.0 ? "dry end"
                            : t == 480.0 ? "first crack"
                            : t == 600.0 ? "drop"
                                         : "";
        record.samples.push_back(sampleAt(t, bt, event, t < 600.0 ? "ROASTING" : "COOLING"));
    }
    const auto summary = summarizeRoast(record);
    EXPECT_EQ(summary.totalSeconds, 600.0);
    ASSERT_TRUE(summary.turningPoint && summary.firstCrack && summary.drop);
    EXPECT_EQ(summary.turningPoint->seconds, 60.0);
    EXPECT_EQ(summary.turningPoint->bt, 90.0);
    EXPECT_EQ(summary.firstCrack->bt, 230.0);
    EXPECT_EQ(summary.drop->seconds, 600.0);
    // First crack at 480 s to drop at 600 s gives 120 s, a fifth of the 600 s total. Drying runs
    // from charge to dry end (0 to 240 s) and Maillard from there to first crack (240 to 480 s).
    EXPECT_EQ(summary.developmentSeconds, 120.0);
    EXPECT_EQ(summary.developmentShare, 0.2);
    EXPECT_EQ(summary.dryingSeconds, 240.0);
    EXPECT_EQ(summary.maillardSeconds, 240.0);
    EXPECT_EQ(roastSummaryLines(summary),
              (std::vector<std::string>{"Total time: 10:00", "Turning point: 1:00 at 90.0 \u00B0C",
                                        "First crack: 8:00 at 230.0 \u00B0C", "Drop: 10:00 at 270.0 \u00B0C",
                                        "Development: 2:00 (20.0 %)", "Drying: 4:00", "Maillard: 4:00"}));
    EXPECT_EQ(roastSummaryLines(summary, true).at(2), "First crack: 8:00 at 446.0 \u00B0F");
    // Without the roaster's mark, the lowest bean temperature before the crack.
    for (auto& sample : record.samples)
        if (sample.event == "turning point") sample.event.clear();
    // Samples are half a second apart, so index 150 is 75 s. Its 80 degrees undercuts the 90 at 60
    // s and becomes the new minimum.
    record.samples[150][RoastChannel::bt] = 80.0;
    EXPECT_EQ(summarizeRoast(record).turningPoint->seconds, 75.0);

    // A roast stopped before its crack has no development, and a curve that only rose never turned.
    RoastRecord early;
    // The lowest reading is the very first one, which must not be taken for a turning point. With
    // no drop marked, the total runs to the last sample at 100 s.
    for (int t = 0; t <= 100; ++t) early.samples.push_back(sampleAt(t, 150.0 + t, t == 0 ? "charge" : ""));
    const auto partial = summarizeRoast(early);
    EXPECT_EQ(partial.totalSeconds, 100.0);
    EXPECT_FALSE(partial.turningPoint || partial.firstCrack || partial.drop || partial.developmentSeconds);
    EXPECT_EQ(summarizeRoast(RoastRecord{}).totalSeconds, 0.0);
}

// Rounding comes before the split into minutes, so 59.6 gives "1:00" and not "0:60". Hours appear
// from 3600 s on, and negative times are shown as zero.
TEST(RoastSummary, TimesReadAsMinutesAndSeconds) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0:00"}, {59.6, "1:00"}, {3599.0, "59:59"}, {3600.0, "1:00:00"}, {-3.0, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatRoastTime(seconds), text) << seconds;
}

TEST(RoastFolder, EachRoastGetsItsOwnFileAndTheNewestIsListedFirst) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "roasts-folder-test";
    // Logs left by an earlier run would appear in the list and break the exact comparison below.
    std::filesystem::remove_all(folder);
    std::string stamp = "2026-12-17-130000";
    // The clock function captures the stamp by reference, so assigning a new stamp changes the
    // name of the next log opened.
    RoastFolder roasts(folder.string(), [&] { return stamp; });
    std::string error;
    auto first = roasts.open(error);
    // Opened under an unchanged stamp: it needs a path of its own, and it must still be listed as
    // newer than the first.
    auto sameSecond = roasts.open(error);
    stamp = "2026-12-17-140000";
    auto later = roasts.open(error);
    ASSERT_TRUE(first && sameSecond && later) << error;
    EXPECT_NE(first->path(), sameSecond->path());
    EXPECT_TRUE(first->writeRow(roastCsvRow(sampleAt(0.0, 120.0, "charge"))));
    EXPECT_EQ(roasts.list(), (std::vector<std::string>{later->path(), sameSecond->path(), first->path()}));

    // Only a sample row was written by the test, so loading also shows that opening the log put
    // the header in place. The log object is still open here, so the row has to be readable in the
    // file already.
    const auto loaded = loadRoastFile(first->path());
    ASSERT_TRUE(loaded.record) << loaded.error;
    EXPECT_EQ(loaded.record->eventTime("charge"), 0.0);
    EXPECT_EQ(loaded.record->samples.size(), 1u);
    EXPECT_FALSE(loadRoastFile((folder / "missing.csv").string()).record);

    // A folder that cannot be made is named in the error.
    std::ofstream((folder / "plain-file").string()) << "x";
    // The parent is a regular file, so no directory can be created beneath it, whatever rights the
    // test runs with.
    RoastFolder blocked((folder / "plain-file" / "roasts").string(), [] { return std::string("x"); });
    EXPECT_FALSE(blocked.open(error));
    EXPECT_NE(error.find("plain-file"), std::string::npos) << error;
}

}  // namespace
}  // namespace ferlo
