// The tuner and equaliser panels inside the real window, against the
// simulated amplifier: a note that moves under the tuner's needle, and the
// equaliser's rows and writes.

#include "base/debug_log.h"
#include "base/numbers.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "ui/rules/tuner_rules.h"
#include "ui_world.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ferlo::testing {
namespace {

constexpr int kAnswerLimitMs = 5000;
constexpr char kTuner[] = "root\\app\\tools\\tuner";

// The visible items of that objectName below `root`.
int countInside(QQuickItem* root, const QString& objectName) {
    if (!root || !root->isVisible()) return 0;
    int n = root->objectName() == objectName ? 1 : 0;
    for (auto* child : root->childItems()) n += countInside(child, objectName);
    return n;
}

class TunerEqualiserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        ferlo::debugRows().clear();
        // The tuner's note moves every 400 ms: time enough for the needle's
        // 333 ms move to end between two readings.
        id = world.connectSimulator("amp", {}, {"--live-interval", "400"});
        ASSERT_FALSE(id.empty());
        world.settle(100);
    }
    void TearDown() override {
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    QQuickItem* create(const char* type, const std::string& path) {
        return world.createQml("import QtQuick\nimport Ferlo\n" + QByteArray(type) +
                                   " {\n  x: 24; y: 24; width: 320\n  physicalId: \"" + QByteArray::fromStdString(id) +
                                   "\"\n  path: \"" + QByteArray::fromStdString(path).replace("\\", "\\\\") + "\"\n}\n",
                               400);
    }

    template <typename T>
    T* node(const std::string& path) {
        return dynamic_cast<T*>(world.core().connectionSet().getNodeFromPath(id, path));
    }

    // Every message sent so far that begins with `prefix`.
    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> out;
        static const std::string marker = "SENDING: ";
        for (const auto& row : ferlo::debugRows().rows()) {
            const auto at = row.find(marker);
            if (at == std::string::npos) continue;
            const auto text = row.substr(at + marker.size());
            if (text.rfind(prefix, 0) == 0) out.push_back(text);
        }
        return out;
    }
    bool wasSent(const std::string& message) {
        return waitFor(
            [&] {
                for (const auto& text : sent(message))
                    if (text == message) return true;
                return false;
            },
            kAnswerLimitMs);
    }

    static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

    UiWorld world;
    std::string id;
};

// --- Tuner

TEST_F(TunerEqualiserTest, TheNeedleAndTheNoteNameFollowAMovingNote) {
    auto* tuner = create("TunerDrawer", kTuner);
    auto* dial = UiWorld::find(tuner, "tunerDial");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(textOf(UiWorld::find(tuner, "tunerReference")), "440 Hz");

    // What the panel must show for the frequency the application holds now:
    // the needle has ended its move and the hub names the note.
    double shownFrequency = 0;
    const auto showsTheHeldNote = [&] {
        const auto* frequency = node<NodeFloat>(std::string(kTuner) + "\\_freq");
        const auto* reference = node<NodeEnum>(std::string(kTuner) + "\\ref");
        if (!frequency || !reference) return false;
        const double f = frequency->getActualValue();
        const auto tone = getNearestTone(f, parseReal(reference->getActualValue()).value_or(0));
        if (!tone) return false;
        const auto geometry = tunerDialGeometry(dial->width(), true, getSemitoneCentError(f, tone->frequency), 0);
        auto* needle = UiWorld::find(tuner, "tunerNeedle");
        if (!needle || std::abs(needle->x() - geometry.needleX) > 0.5) return false;
        if (textOf(UiWorld::find(tuner, "tunerNoteName")).toStdString() != tone->EnglishName) return false;
        if (textOf(UiWorld::find(tuner, "tunerFrequency")).toStdString() != formatFixed(f, 1) + " Hz") return false;
        if (UiWorld::find(tuner, "tunerNoNote")) return false;
        shownFrequency = f;
        return true;
    };

    ASSERT_TRUE(waitFor(showsTheHeldNote, 20000));
    const double first = shownFrequency;
    // The player tunes: the next reading moves the needle, and the panel goes with it.
    ASSERT_TRUE(waitFor([&] { return showsTheHeldNote() && shownFrequency != first; }, 20000));

    // Between notes: the crossed-out note, no needle, an empty level bar.
    ASSERT_TRUE(waitFor(
        [&] {
            auto* level = UiWorld::find(tuner, "tunerLevel");
            return UiWorld::find(tuner, "tunerNoNote") && !UiWorld::find(tuner, "tunerNeedle") && level &&
                   level->width() == 0;
        },
        20000));
    EXPECT_EQ(UiWorld::find(tuner, "tunerNoteName"), nullptr);
}

TEST_F(TunerEqualiserTest, ReferenceStepsWriteTheNeighbouringOption) {
    auto* tuner = create("TunerDrawer", kTuner);
    const std::string refPath = std::string(kTuner) + "\\ref";
    auto* up = UiWorld::find(tuner, "tunerReferenceUp");
    auto* down = UiWorld::find(tuner, "tunerReferenceDown");
    ASSERT_TRUE(up && down);
    EXPECT_TRUE(up->isEnabled() && down->isEnabled());

    world.tap(up);
    ASSERT_TRUE(wasSent("write " + refPath + R"(:{"value":"442"})"));
    ASSERT_TRUE(waitFor([&] { return textOf(UiWorld::find(tuner, "tunerReference")) == "442 Hz"; }, kAnswerLimitMs));

    // At the last option the plus step is inactive and sends nothing.
    for (int i = 0; i < 2; ++i) {
        world.tap(up);
        world.settle(100);
    }
    ASSERT_TRUE(wasSent("write " + refPath + R"(:{"value":"446"})"));
    ASSERT_TRUE(waitFor([&] { return !up->isEnabled(); }, kAnswerLimitMs));
    const auto writes = sent("write " + refPath).size();
    world.tap(up);
    world.settle(300);
    EXPECT_EQ(sent("write " + refPath).size(), writes);
    EXPECT_TRUE(down->isEnabled());
}

// --- Equaliser

TEST_F(TunerEqualiserTest, MovingABandWritesItsValueAndTheMenuResetsIt) {
    auto* eq = create("EqNBandsDrawer", "root\\app\\chain\\eq\\geq");
    ASSERT_GT(eq->implicitHeight(), 0);
    EXPECT_EQ(textOf(UiWorld::find(eq, "eqTitle")), "Graphic EQ");
    for (const char* band : {"band1", "band2", "band3", "band4", "band5", "band6", "band7", "level"})
        EXPECT_NE(UiWorld::find(eq, QString("eqRow_") + band), nullptr) << band;

    // An arrow key moves the band by a hundredth of its 24 dB; the write goes out with six decimals.
    auto* band2 = UiWorld::find(eq, "eqRow_band2");
    auto* slider = UiWorld::find(band2, "eqSlider");
    ASSERT_NE(slider, nullptr);
    slider->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(world.window(), Qt::Key_Right);
    ASSERT_TRUE(wasSent(R"(write root\app\chain\eq\geq\band2:{"value":0.240000})"));
    ASSERT_TRUE(waitFor([&] { return textOf(UiWorld::find(band2, "eqRowValue")) == "0.2dB"; }, kAnswerLimitMs));
    EXPECT_NEAR(slider->property("value").toDouble(), 12.24 / 24, 1e-9);

    // A drag: what goes out is min plus the slider's share of the range.
    auto* band3 = UiWorld::find(eq, "eqRow_band3");
    auto* slider3 = UiWorld::find(band3, "eqSlider");
    const auto* band3Node = node<NodeFloat>("root\\app\\chain\\eq\\geq\\band3");
    ASSERT_TRUE(slider3 && band3Node);
    auto* handle = slider3->property("handle").value<QQuickItem*>();
    world.dragRight(handle, 4, 10);
    ASSERT_TRUE(waitFor([&] { return !sent(R"(write root\app\chain\eq\geq\band3:)").empty(); }, kAnswerLimitMs));
    world.settle(100);
    const double position = slider3->property("value").toDouble();
    EXPECT_GT(position, (12 - 1.5) / 24);
    EXPECT_EQ(sent(R"(write root\app\chain\eq\geq\band3:)").back(),
              R"(write root\app\chain\eq\geq\band3:{"value":)" + formatFixed(-12 + position * 24, 6) + "}");

    // The reset writes the default, 0 dB.
    auto* band1 = UiWorld::find(eq, "eqRow_band1");
    world.tap(UiWorld::find(band1, "parameterMenuButton"));
    world.settle(200);
    auto* reset = world.item("menuEntry_sdv");
    ASSERT_NE(reset, nullptr);
    world.tap(reset);
    ASSERT_TRUE(wasSent(R"(write root\app\chain\eq\geq\band1:{"value":0.000000})"));
}

TEST_F(TunerEqualiserTest, ZeroMarksOnlyOnSymmetricBandsAndNothingForAMissingModule) {
    auto* shelf = create("EqNBandsDrawer", "root\\app\\chain\\eq\\shelf");
    ASSERT_GT(shelf->implicitHeight(), 0);
    EXPECT_EQ(countInside(UiWorld::find(shelf, "eqRow_band1"), "eqZeroTick"), 0);  // -12..+6 dB
    EXPECT_EQ(countInside(UiWorld::find(shelf, "eqRow_band2"), "eqZeroTick"), 2);  // -12..+12 dB
    EXPECT_EQ(UiWorld::find(shelf, "eqRow_level"), nullptr);

    for (const char* path : {"root\\app\\chain\\eq\\gone", "root\\app\\chain\\eq"}) {
        auto* missing = create("EqNBandsDrawer", path);
        EXPECT_EQ(missing->implicitWidth(), 0) << path;
        EXPECT_EQ(missing->implicitHeight(), 0) << path;
    }
}

}  // namespace
}  // namespace ferlo::testing
