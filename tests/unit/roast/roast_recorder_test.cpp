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
    void TearDown() override { resetDebugPrintSink(); }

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
    ASSERT_EQ(rows.size(), record.samples.size() + 1);  // every sample was written as it was taken
    for (std::size_t i = 0; i < record.samples.size(); ++i) EXPECT_EQ(rows[i + 1], roastCsvRow(record.samples[i]));
    // Times are the roast's own, not our clock's: the roaster runs twelve times
    // faster, so a sample every half second of ours is six seconds of roast,
    // the ten-minute recipe drops at 600 s and the crack is logged where the
    // roaster marked it.
    EXPECT_EQ(record.samples[2].seconds - record.samples[1].seconds, 6.0);
    EXPECT_NEAR(*record.eventTime(roast_event::drop), 600.0, 6.0);
    const double crackMarked = readRoastSnapshot(sim->tree(), module)->firstCrack;
    EXPECT_NEAR(*record.eventTime(roast_event::firstCrack), crackMarked, 6.0);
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

    // The measured rate of rise is the rise over the device's time base (30 s of roast = 5 samples here).
    const auto& samples = record.samples;
    const std::size_t late = samples.size() / 2;
    EXPECT_EQ(samples[late].seconds - samples[late - 5].seconds, 30.0);
    EXPECT_DOUBLE_EQ(samples[late][RoastChannel::ror],
                     std::max(0.0, samples[late][RoastChannel::bt] - samples[late - 5][RoastChannel::bt]));

    const auto summary = summarizeRoast(record);
    ASSERT_TRUE(summary.turningPoint && summary.firstCrack && summary.developmentShare);
    EXPECT_LT(summary.turningPoint->bt, samples.front()[RoastChannel::bt]);
}

TEST_F(RoastRecorderTest, ARoastAlreadyRunningIsLeftAloneAndALostRoasterEndsTheLog) {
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
    moduleGone = true;
    clock.advance(500);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front(), "the roaster went away during the roast");
    EXPECT_NE(logged.find("the log keeps what came before"), std::string::npos);
}

}  // namespace
}  // namespace ferlo
