#include "roast/roast_recorder.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "roast/roast_summary.h"
#include "tree/node_item.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ferlo {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FERLO_DEVSIM_FIXTURES_DIR) + "/" + name + ".browse", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rows kept in memory, as a file would get them.
class RowsSink : public RoastSink {
public:
    explicit RowsSink(std::vector<std::string>& rows) : rows_(rows) { rows_.push_back(roastCsvHeader()); }
    bool writeRow(const std::string& row) override {
        rows_.push_back(row);
        return true;
    }
    std::string path() const override { return "memory"; }

private:
    std::vector<std::string>& rows_;
};

// A simulated roaster that runs twelve times faster, its live values moving
// with the virtual clock, and a recorder reading its tree.
class RoastRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDebugPrintSink([this](std::string_view piece) { logged += piece; });
        SimulatorOptions options;
        options.liveInterval = 500;
        options.roasterSpeed = 12;
        sim = DeviceSimulator::fromBrowseResponse(fixture("roaster"), clock, options);
        ASSERT_TRUE(sim);
    }
    void TearDown() override {
        // A recorder closed mid-roast marks its sink: before the rows it writes to go.
        recorder.reset();
        resetDebugPrintSink();
    }

    void startRecorder() {
        RoastRecorder::Callbacks callbacks;
        callbacks.finished = [this](const RoastRecord& record, const std::string&, const std::string& problem) {
            finished.push_back(record);
            problems.push_back(problem);
        };
        recorder = std::make_unique<RoastRecorder>(
            clock, [this] { return readRoastSnapshot(sim->tree(), moduleGone ? "root\\app\\gone" : module); },
            [this](std::string&) { return std::make_unique<RowsSink>(rows); }, callbacks);
    }
    void write(const std::string& relative, const std::string& json) {
        sim->handle("write " + module + relative + ":{\"value\":" + json + "}");
    }
    std::string phase() { return readRoastSnapshot(sim->tree(), module)->phase; }
    // Runs until the phase is `wanted`; false after `limit` ms.
    bool runUntil(const std::string& wanted, Millis limit) {
        for (Millis waited = 0; waited < limit; waited += 500) {
            clock.advance(500);
            if (phase() == wanted) return true;
        }
        return false;
    }

    VirtualClock clock;
    std::unique_ptr<DeviceSimulator> sim;
    std::unique_ptr<RoastRecorder> recorder;
    std::vector<std::string> rows;
    std::vector<RoastRecord> finished;
    std::vector<std::string> problems;
    std::string logged;
    bool moduleGone = false;  // as after a browse of a tree without it
    const std::string module = "root\\app\\roaster";
};

TEST_F(RoastRecorderTest, ARoastIsRecordedFromTheChargeToTheEndOfCoolingWithItsEvents) {
    EXPECT_EQ(findRoasterModule(sim->tree()), module);
    startRecorder();
    write("\\rc_fld\\ec_fld\\ecopt", "\"Roast time\"");  // the roast lasts its ten minutes
    write("\\phase", "\"HEATING\"");
    ASSERT_TRUE(runUntil("ROASTING", 120000));
    clock.advance(500);
    // Pre-heating and loading are not part of the roast: it begins at the charge.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].rfind("0.0,charge,ROASTING,", 0), 0u) << rows[1];

    runUntil("never", 15000);  // 180 s of roast
    sim->handle("write " + module + "\\mld:{\"value\":\"run\"}");
    runUntil("never", 10000);  // 120 s more
    sim->handle("write " + module + "\\crk:{\"value\":\"run\"}");
    ASSERT_TRUE(runUntil("OFF", 240000));
    clock.advance(500);

    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(problems.front(), "");
    const RoastRecord& record = finished.front();
    // Every row was written as it was taken; the file reads back as the record.
    std::string file;
    for (const auto& row : rows) file += row + "\n";
    const auto reread = parseRoastCsv(file);
    ASSERT_TRUE(reread.record) << reread.error;
    ASSERT_EQ(reread.record->samples.size(), record.samples.size());
    for (std::size_t i = 0; i < record.samples.size(); ++i)
        EXPECT_EQ(roastCsvRow(reread.record->samples[i]), roastCsvRow(record.samples[i]));
    // Times are the roast's own, not our clock's: the roaster runs twelve times
    // faster, so a sample every half second of ours is six seconds of roast,
    // the ten-minute recipe drops at 600 s and every mark is logged at the
    // time the roaster gave it.
    EXPECT_EQ(record.samples[2].seconds - record.samples[1].seconds, 6.0);
    EXPECT_NEAR(*record.eventTime(roast_event::drop), 600.0, 6.0);
    const auto marks = readRoastSnapshot(sim->tree(), module);
    EXPECT_EQ(record.eventTime(roast_event::firstCrack), marks->firstCrack);
    EXPECT_EQ(record.eventTime(roast_event::turningPoint), marks->turningPoint);
    EXPECT_EQ(record.eventTime(roast_event::dryEnd), marks->dryEnd);
    // Cooling goes on at the pace the roast kept.
    const auto& last = record.samples.back();
    const auto& before = record.samples[record.samples.size() - 2];
    EXPECT_NEAR(last.seconds - before.seconds, 6.0, 1e-9);

    // The events come in the order a roast has them, each once.
    std::vector<double> times;
    for (const char* event : {roast_event::charge, roast_event::turningPoint, roast_event::dryEnd,
                              roast_event::firstCrack, roast_event::drop}) {
        const auto at = record.eventTime(event);
        ASSERT_TRUE(at) << event;
        times.push_back(*at);
    }
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(record.samples.back().phase, "COOLING");
    EXPECT_EQ(record.eventSample(roast_event::drop)->phase, "COOLING");

    // The measured rate of rise is per minute, smoothed over the device's time
    // base (30 s of roast = 5 readings here).
    std::vector<RoastSample> readings;
    for (const auto& sample : record.samples)
        if (sample.measured()) readings.push_back(sample);
    const std::size_t late = readings.size() / 2;
    EXPECT_EQ(readings[late].seconds - readings[late - 5].seconds, 30.0);
    EXPECT_DOUBLE_EQ(readings[late][RoastChannel::ror],
                     (readings[late][RoastChannel::bt] - readings[late - 5][RoastChannel::bt]) * 2.0);

    // The figures come from the same marks: the turning point is the roaster's.
    const auto summary = summarizeRoast(record);
    ASSERT_TRUE(summary.turningPoint && summary.firstCrack && summary.developmentShare);
    EXPECT_EQ(summary.turningPoint->seconds, marks->turningPoint);
    EXPECT_LT(summary.turningPoint->bt, readings.front()[RoastChannel::bt]);
}

TEST_F(RoastRecorderTest, ARoastAlreadyRunningIsLeftAloneAndARoasterThatNeverComesBackIsInterrupted) {
    write("\\phase", "\"ROASTING\"");
    clock.advance(500);
    startRecorder();
    clock.advance(5000);
    EXPECT_TRUE(rows.empty());

    // The next charge is recorded; the module going away (another browse) ends it.
    write("\\phase", "\"OFF\"");
    clock.advance(500);
    write("\\phase", "\"ROASTING\"");
    clock.advance(1000);
    ASSERT_EQ(rows.size(), 3u);
    // The roaster going away (another browse without it) is waited for: one
    // row says so, then nothing until it gives up.
    moduleGone = true;
    clock.advance(500);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows.back().find(",link lost,"), std::string::npos) << rows.back();
    EXPECT_TRUE(recorder->away());
    clock.advance(RoastRecorder::kGiveUpAfter - 1000);
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_TRUE(problems.empty());
    clock.advance(1000);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front(), "the roaster did not come back: the roast is interrupted");
    EXPECT_NE(rows.back().find(",interrupted,"), std::string::npos) << rows.back();
    EXPECT_TRUE(finished.front().interrupted());
    EXPECT_NE(logged.find("the log keeps what came before"), std::string::npos);
    std::string file;
    for (const auto& row : rows) file += row + "\n";
    const auto summary = summarizeRoast(*parseRoastCsv(file).record);
    EXPECT_TRUE(summary.interrupted);
    EXPECT_EQ(roastSummaryLines(summary).at(1), "Interrupted: the roaster did not come back");

    // A recorder closed mid-roast (the application quits) marks the log too.
    moduleGone = false;
    write("\\phase", "\"OFF\"");
    clock.advance(500);
    write("\\phase", "\"ROASTING\"");
    clock.advance(1000);
    const std::size_t before = rows.size();
    recorder.reset();
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_NE(rows.back().find(",interrupted,"), std::string::npos) << rows.back();
}

// An alert the machine raises (here its bean safety limit, which also ends
// the roast) is in the log's event column with the reading that brought it.
TEST_F(RoastRecorderTest, AnAlertIsLoggedWithItsReading) {
    startRecorder();
    // By hand at full power, the beans pass a low limit within a few minutes of roast.
    write("\\mode", "\"MANUAL\"");
    write("\\manual_folder\\power", "100");
    sim->handle("write root\\settings\\safety_fld\\max_bt:{\"value\":180}");
    write("\\phase", "\"OFF\"");
    clock.advance(500);
    write("\\phase", "\"ROASTING\"");
    ASSERT_TRUE(runUntil("COOLING", 60'000));
    clock.advance(500);
    const RoastSample* alerted = nullptr;
    for (const auto& row : recorder->record().samples)
        if (row.event.find("alert: BT above its safety limit") != std::string::npos) alerted = &row;
    ASSERT_NE(alerted, nullptr);
    EXPECT_TRUE(alerted->measured());
    EXPECT_TRUE(recorder->record().eventTime(roast_event::drop));  // the machine cooled at once
}

}  // namespace
}  // namespace ferlo
