#include "ui/rules/recipe_writer.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

const std::string kBt = "M\\rc_fld\\arrays_fld\\bt";
const std::string kEt = "M\\rc_fld\\arrays_fld\\et";
const std::string kPwr = "M\\rc_fld\\arrays_fld\\pwr";
const std::vector<std::string> kMasterOptions = {"BT", "ET", "XT", "POWER"};

std::vector<double> ramp(std::size_t n, double from) {
    std::vector<double> values;
    for (std::size_t i = 0; i < n; ++i) values.push_back(from + static_cast<double>(i) / 10);
    return values;
}

std::vector<CurveSource> roasterCurves(std::size_t length = 600) {
    return {{kBt, "BT", ramp(length, 150), 0, 300},
            {kEt, "ET", ramp(length, 200), 0, 300},
            {kPwr, "Power", std::vector<double>(length, 60), 0, 100}};
}

BuilderItem builderWithBump(const std::string& on, bool temperature) {
    BuilderItem item;
    item.setBuilderData({kBt, kEt, kPwr}, kBt, true);
    item.setSelectedNode(on, temperature);
    item.startEditing();
    item.edit_x(0);
    item.edit_radius01(0);  // 10 s
    item.edit_y01(1);       // +30
    item.confirmEditing();
    return item;
}

TEST(RecipeSnapshotTest, EveryCurveIsWorkedOutBeforeAnythingIsWritten) {
    auto item = builderWithBump(kEt, true);
    item.addTime();
    const auto outcome = recipeSnapshot(item, roasterCurves(), kMasterOptions);
    ASSERT_TRUE(outcome.snapshot);
    const auto& s = *outcome.snapshot;
    ASSERT_EQ(s.curves.size(), 3u);
    EXPECT_EQ(s.curves[1].path, kEt);
    EXPECT_EQ(s.curves[1].values.size(), 610u);
    EXPECT_DOUBLE_EQ(s.curves[1].values[0], 230);  // the bump's top
    EXPECT_EQ(s.curves[0].values, [] {
        auto bt = ramp(600, 150);
        bt.insert(bt.end(), 10, bt.back());
        return bt;
    }());
    EXPECT_EQ(s.length, 610u);
    EXPECT_FALSE(s.lengthsDiffer);
    // The master is the last temperature curve chosen; its edited start heats.
    EXPECT_EQ(s.masterProbe, "ET");
    EXPECT_EQ(s.preheat, 230);

    // Curves of different lengths are still written, and said to differ.
    auto uneven = roasterCurves();
    uneven[2].raw.resize(500);
    EXPECT_TRUE(recipeSnapshot(item, uneven, kMasterOptions).snapshot->lengthsDiffer);

    // A master curve no option names: no master-probe write.
    EXPECT_FALSE(recipeSnapshot(item, roasterCurves(), {"BEAN", "AIR"}).snapshot->masterProbe);
}

TEST(RecipeSnapshotTest, ACurveThatWouldBeEmptyRefusesTheWholeRecipe) {
    auto item = builderWithBump(kBt, true);
    for (int i = 0; i < 3; ++i) item.removeTime();
    auto curves = roasterCurves();
    curves[2].raw.resize(25);  // a short power curve, cut to nothing
    const auto outcome = recipeSnapshot(item, curves, kMasterOptions);
    EXPECT_FALSE(outcome.snapshot);
    EXPECT_EQ(outcome.emptyCurve, "Power");

    // An array gone from the tree has no values either.
    curves = roasterCurves();
    curves[1].raw.clear();
    EXPECT_EQ(recipeSnapshot(item, curves, kMasterOptions).emptyCurve, "ET");
}

// The device takes the bean curve and refuses the environment curve; the user
// tries again and the device takes everything. Each curve must end with its
// bump added once, and the preview must show it once meanwhile.
TEST(RecipeSnapshotTest, ARetryAfterARefusedCurveAddsTheEditsOnce) {
    auto item = builderWithBump(kBt, true);
    item.setSelectedNode(kEt, true);
    item.startEditing();
    item.edit_x(300);
    item.edit_radius01(0);  // 10 s
    item.edit_y01(0);       // -30
    item.confirmEditing();

    const auto original = roasterCurves();
    std::map<std::string, std::vector<double>> device;
    for (const auto& curve : original) device[curve.path] = curve.raw;
    const auto deviceNow = [&] {
        auto curves = original;
        for (auto& curve : curves) curve.raw = device[curve.path];
        return curves;
    };
    const auto write = [&](const std::string& refused) {
        auto outcome = snapshotToWrite(item, deviceNow(), kMasterOptions);
        if (!outcome.snapshot) return RecipeWriter::Outcome::failed;
        VirtualClock clock;
        std::optional<RecipeWriter::Result> result;
        RecipeWriter::Steps steps;
        steps.writeCurve = [&](const CurveWrite& curve, std::function<void(bool)> done) {
            const bool taken = curve.path != refused;
            if (taken) device[curve.path] = curve.values;
            done(taken);
        };
        RecipeWriter writer(clock, std::move(*outcome.snapshot), steps,
                            [&](const RecipeWriter::Result& r) { result = r; });
        writer.start();
        return result ? result->outcome : RecipeWriter::Outcome::timedOut;
    };

    ASSERT_EQ(write(kEt), RecipeWriter::Outcome::failed);
    // Meanwhile the preview places the bump on the curve as it was, not on the one written.
    const auto& bt = original[0];
    const auto& shownBase = item.baseOf(deviceNow()[0]);
    EXPECT_DOUBLE_EQ(
        editedCurve(shownBase.raw, item.timeOffset, item.dataOf(kBt)->edits, shownBase.min, shownBase.max)[0],
        bt.raw[0] + 30);

    ASSERT_EQ(write(""), RecipeWriter::Outcome::written);
    for (const auto& curve : original) {
        EXPECT_EQ(device[curve.path], editedCurve(curve.raw, 0, item.dataOf(curve.path)->edits, curve.min, curve.max))
            << curve.desc;
    }
    EXPECT_DOUBLE_EQ(device[kBt][0], bt.raw[0] + 30);
    EXPECT_DOUBLE_EQ(device[kEt][300], original[1].raw[300] - 30);

    // Entering the builder again starts from the device's arrays as they are then.
    item.setBuilderData({kBt, kEt, kPwr}, kBt, true);
    EXPECT_EQ(item.baseOf(deviceNow()[0]).raw, device[kBt]);
}

// A device on the other end: each curve written waits for the test to say how it went.
class RecipeWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDebugPrintSink([this](std::string_view piece) { logged += std::string(piece); });
        const auto outcome = recipeSnapshot(builderWithBump(kBt, true), roasterCurves(), kMasterOptions);
        ASSERT_TRUE(outcome.snapshot);
        RecipeWriter::Steps steps;
        steps.writeCurve = [this](const CurveWrite& curve, std::function<void(bool)> done) {
            sent.push_back(curve.path);
            pending = std::move(done);
        };
        steps.writeRest = [this](const RecipeSnapshot& s) { restWritten.push_back(s.length); };
        writer = std::make_unique<RecipeWriter>(clock, *outcome.snapshot, steps,
                                                [this](const RecipeWriter::Result& r) { result = r; });
    }
    void TearDown() override { resetDebugPrintSink(); }

    // The device answers the write in flight.
    void answer(bool ok) {
        auto done = std::move(pending);
        pending = nullptr;
        ASSERT_TRUE(done);
        done(ok);
    }

    VirtualClock clock;
    std::unique_ptr<RecipeWriter> writer;
    std::vector<std::string> sent;
    std::vector<std::size_t> restWritten;
    std::function<void(bool)> pending;
    std::optional<RecipeWriter::Result> result;
    std::string logged;
};

TEST_F(RecipeWriterTest, CurvesGoOneAtATimeAndTheLengthOnceAllAreIn) {
    writer->start();
    EXPECT_TRUE(writer->running());
    EXPECT_EQ(sent, (std::vector<std::string>{kBt}));
    clock.advance(4000);  // no answer yet: the next curve waits
    EXPECT_EQ(sent.size(), 1u);
    answer(true);
    EXPECT_EQ(sent, (std::vector<std::string>{kBt, kEt}));
    answer(true);
    EXPECT_TRUE(restWritten.empty());
    answer(true);
    EXPECT_EQ(restWritten, (std::vector<std::size_t>{600}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, RecipeWriter::Outcome::written);
    EXPECT_EQ(result->curvesWritten, 3u);
    EXPECT_FALSE(writer->running());
    clock.advance(10000);  // no time-out goes off afterwards
    EXPECT_EQ(result->outcome, RecipeWriter::Outcome::written);
}

TEST_F(RecipeWriterTest, AFailedWriteStopsEverythingAfterIt) {
    writer->start();
    answer(true);
    answer(false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, RecipeWriter::Outcome::failed);
    EXPECT_EQ(result->curvesWritten, 1u);
    EXPECT_EQ(result->stoppedAt, "ET");
    EXPECT_EQ(sent, (std::vector<std::string>{kBt, kEt}));  // no power curve
    EXPECT_TRUE(restWritten.empty());                       // no length
    EXPECT_NE(logged.find("RecipeWriter: ERROR"), std::string::npos);
}

TEST_F(RecipeWriterTest, AWriteUnansweredForFiveSecondsTimesOut) {
    writer->start();
    answer(true);
    clock.advance(RecipeWriter::kWriteTimeout - 1);
    EXPECT_FALSE(result);
    clock.advance(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, RecipeWriter::Outcome::timedOut);
    EXPECT_EQ(result->stoppedAt, "ET");
    // The late answer changes nothing and sends nothing more.
    answer(true);
    EXPECT_EQ(result->outcome, RecipeWriter::Outcome::timedOut);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(restWritten.empty());
}

TEST_F(RecipeWriterTest, AnAnswerAfterTheWriterIsGoneIsIgnored) {
    writer->start();
    auto done = std::move(pending);
    writer.reset();
    done(true);
    clock.advance(RecipeWriter::kWriteTimeout * 2);
    EXPECT_FALSE(result);
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace ferlo
