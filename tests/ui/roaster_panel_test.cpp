// The roaster panel against the simulated roaster, whose clock advances one
// second at every "read root" (--live-interval 0), so a ten-minute recipe runs
// in seconds: every wait below is for a state, never for a time.

#include "base/debug_log.h"
#include "roast/roast_keeper.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "ui/chart_item.h"
#include "ui/chart_painter.h"
#include "ui/theme/color_scheme.h"
#include "ui/ui_context.h"
#include "ui_world.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace ferlo::testing {
namespace {

constexpr int kPhaseLimitMs = 60000;
const std::string kModule = "root\\app\\roaster";

QQuickItem* findInside(QQuickItem* from, const QString& objectName) {
    if (!from || !from->isVisible()) return nullptr;
    if (from->objectName() == objectName) return from;
    for (auto* child : from->childItems())
        if (auto* found = findInside(child, objectName)) return found;
    return nullptr;
}

class RoasterPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        world.resize(1100, 900);
        id = world.connectSimulator("roaster", {}, {"--live-interval", "0"});
        ASSERT_FALSE(id.empty());
        // The device view behind shows the settings, not a second panel: the
        // simulator's clock moves with the polls, which a busy window slows.
        world.core().connectionSet().setSelectedFolder(id, "root\\settings");
        emit world.app().ui().folderSelectionChanged();
    }
    void TearDown() override {
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    QQuickItem* create(const QString& type, const QString& path) {
        const QString qml = QStringLiteral(
                                "import QtQuick\nimport Ferlo\n%1 { x: 10; y: 10; width: 1000; "
                                "physicalId: \"%2\"; path: \"%3\" }")
                                .arg(type, QString::fromStdString(id), QString(path).replace("\\", "\\\\"));
        return world.createQml(qml.toUtf8(), 300);
    }

    Node* node(const std::string& relative) {
        return world.core().connectionSet().getNodeFromPath(id, kModule + relative);
    }
    std::string phase() {
        auto* n = dynamic_cast<NodeEnum*>(node("\\phase"));
        return n ? n->value : "";
    }
    double number(const std::string& path) {
        auto* n = dynamic_cast<NodeFloat*>(world.core().connectionSet().getNodeFromPath(id, path));
        return n ? n->value : -1;
    }
    bool sent(const std::string& message) {
        return waitFor(
            [&] {
                const auto& rows = debugRows().rows();
                return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
                    return row.find("SENDING: " + message) != std::string::npos;
                });
            },
            5000);
    }
    bool shown(QQuickItem* panel, const QString& objectName) {
        return waitFor([&] { return findInside(panel, objectName) != nullptr; }, kPhaseLimitMs);
    }

    UiWorld world;
    std::string id;
};

TEST_F(RoasterPanelTest, TheItemDispatchOpensThePanelOnlyForACompleteRoaster) {
    auto* item = create("NodeItemDrawer", QString::fromStdString(kModule));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(waitFor([&] { return findInside(item, "qorRoasterDrawer") != nullptr; }, 5000));
    EXPECT_GT(item->implicitHeight(), 280);
    EXPECT_NE(findInside(item, "roasterMainChart"), nullptr);
    EXPECT_NE(findInside(item, "roasterSubChart_2"), nullptr);

    // The same module path on a tree without its nodes: no panel, no room taken.
    auto* elsewhere = create("QorRoasterDrawer", "root\\app\\maint");
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_FALSE(elsewhere->isVisible());
    EXPECT_EQ(elsewhere->implicitHeight(), 0);
}

TEST_F(RoasterPanelTest, OneRoastFromPreHeatingToAnAlert) {
    auto* panel = create("QorRoasterDrawer", QString::fromStdString(kModule));
    ASSERT_NE(panel, nullptr);
    auto* model = panel->findChild<QObject*>("qorRoasterModel");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->property("complete").toBool());
    auto* mainChart = qobject_cast<ChartItem*>(findInside(panel, "roasterMainChart"));
    ASSERT_NE(mainChart, nullptr);
    ASSERT_NE(mainChart->source(), nullptr);
    EXPECT_FALSE(findInside(panel, "roasterCrackButton")->isEnabled());

    // Manual control at full power: the beans heat from the start, so the
    // safety limit below is passed at once.
    world.tap(findInside(panel, "roasterModeButton"));
    EXPECT_TRUE(sent(R"(write root\app\roaster\mode:{"value":"MANUAL"})"));
    ASSERT_TRUE(waitFor([&] { return model->property("manual").toBool(); }, 5000));
    nodeFloatTransmitData(world.core().connectionSet(), id, kModule + "\\manual_folder\\power", 100);

    // Start: the machine pre-heats, then waits for beans, then roasts.
    world.tap(findInside(panel, "roasterStartStop"));
    EXPECT_TRUE(sent(R"(write root\app\roaster\phase:{"value":"HEATING"})"));
    EXPECT_TRUE(shown(panel, "roasterPreheatPanel"));
    ASSERT_TRUE(waitFor([&] { return phase() == "ROASTING"; }, kPhaseLimitMs)) << phase();
    EXPECT_TRUE(shown(panel, "roasterTimerBadge"));
    ASSERT_TRUE(waitFor([&] { return findInside(panel, "roasterCrackButton")->isEnabled(); }, 5000));
    // Roasting by hand: the set points show and the switch is locked.
    EXPECT_TRUE(shown(panel, "roasterManualSetPoints"));
    EXPECT_NE(findInside(panel, "roasterModeLock"), nullptr);
    EXPECT_FALSE(findInside(panel, "roasterModeButton")->isEnabled());

    // First crack marked: the machine keeps its time and the chart draws its line.
    world.tap(findInside(panel, "roasterCrackButton"));
    EXPECT_TRUE(sent(R"(write root\app\roaster\crk:{"value":"run"})"));
    ASSERT_TRUE(waitFor([&] { return number(kModule + "\\rc_fld\\stats_fld\\fc") > 0; }, kPhaseLimitMs));
    const auto hasCrackLine = [&] {
        const auto& lines = mainChart->source()->data().verticalLines;
        return std::any_of(lines.begin(), lines.end(), [](const ChartMarker& m) { return m.label == "FC"; });
    };
    EXPECT_TRUE(waitFor(hasCrackLine, 5000));

    // The measured probes and their rise are drawn beside the recipe's curves.
    ASSERT_TRUE(waitFor([&] { return model->property("sampleCount").toInt() >= 4; }, kPhaseLimitMs));
    const auto& data = mainChart->source()->data();
    EXPECT_EQ(data.primary.size(), 6u + 5u);
    EXPECT_EQ(data.primary[6].times.size(), data.primary[6].values.size());
    ASSERT_EQ(data.secondary.size(), 2u);
    EXPECT_EQ(data.secondary[1].label, "ROR");
    EXPECT_EQ(data.xAxisMax, 629);  // the fixture's 600-value power curve

    // A safety limit the beans have passed: the machine alerts and cools.
    nodeFloatTransmitData(world.core().connectionSet(), id, "root\\settings\\safety_fld\\max_bt", 180);
    ASSERT_TRUE(shown(panel, "roasterAlertBox"));
    auto* line = findInside(panel, "roasterAlertLine");
    ASSERT_NE(line, nullptr);
    // With the reading that raised it and the limit.
    const QString alertLine = line->property("text").toString();
    EXPECT_TRUE(alertLine.startsWith("BT above its safety limit: ") && alertLine.contains(", limit 180"))
        << alertLine.toStdString();
    EXPECT_NE(findInside(panel, "roasterAlertBorder"), nullptr);
    const bool blink = model->property("blink").toBool();
    EXPECT_TRUE(waitFor([&] { return model->property("blink").toBool() != blink; }, 2000));
    // The machine cools (at this pace it may be off again already); start is offered again.
    EXPECT_TRUE(waitFor([&] { return phase() == "COOLING" || phase() == "OFF"; }, kPhaseLimitMs)) << phase();
    EXPECT_TRUE(waitFor([&] { return model->property("startShowsPlay").toBool(); }, 5000));
}

// The roaster's link drops mid-roast (the simulator drops it at the crack
// button): the window stays on the roaster and says it is reconnecting, the
// roast still on its chart; the same roast goes on when the link is back, and
// the chart shows it whole, from before the gap to after.
TEST(RoasterLinkTest, TheRoastStaysOnScreenAndGoesOnInTheSameLogAfterTheLinkIsBack) {
    UiWorld world;
    ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
    world.resize(1100, 900);
    const std::string id = world.connectSimulator("roaster", {}, {"--live-interval", "0", "--drop-on", "crk"});
    ASSERT_FALSE(id.empty());
    auto& devices = world.core().connectionSet();
    const RoastKeeper& keeper = *world.app().roastKeeper();
    // Started as the start button does: pre-heating, loading, then the charge.
    nodeEnumTransmitData(devices, id, kModule + "\\phase", "HEATING");
    const auto measuredRows = [&] {
        const RoastRecord* roast = keeper.currentRoast(id);
        return roast ? std::count_if(roast->samples.begin(), roast->samples.end(),
                                     [](const RoastSample& s) { return s.measured(); })
                     : 0;
    };
    ASSERT_TRUE(waitFor([&] { return measuredRows() >= 4; }, kPhaseLimitMs));

    ASSERT_TRUE(waitFor([&] { return world.item("roasterMainChart") != nullptr; }, 10000));
    nodeActionTrigger(devices, id, kModule + "\\crk");
    ASSERT_TRUE(waitFor([&] { return keeper.roasterAway(id); }, 10000));
    ASSERT_NE(keeper.currentRoast(id), nullptr);
    // The page is the roaster's still, its roast on the chart, under the banner.
    ASSERT_TRUE(waitFor([&] { return world.item("deviceAwayBanner") != nullptr; }, 5000));
    const QString awayText = world.item("deviceAwayText")->property("text").toString();
    EXPECT_TRUE(awayText.startsWith("Reconnecting to ") && awayText.endsWith(QChar(0x2026)) && awayText.size() > 17)
        << awayText.toStdString();
    EXPECT_EQ(world.item("welcomeView"), nullptr);
    world.settle(600);
    auto* chart = qobject_cast<ChartItem*>(world.item("roasterMainChart"));
    ASSERT_NE(chart, nullptr);
    const auto measuredCurves = [&] {
        const auto& curves = chart->source()->data().primary;
        return std::count_if(curves.begin(), curves.end(), [](const ChartSeries& s) { return !s.times.empty(); });
    };
    EXPECT_GE(measuredCurves(), 1);

    // Back: the same roast goes on, the gap marked once, in one file.
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(id) && !keeper.roasterAway(id); }, 30000));
    const auto before = measuredRows();
    ASSERT_TRUE(waitFor([&] { return measuredRows() > before + 2; }, kPhaseLimitMs));
    const RoastRecord* roast = keeper.currentRoast(id);
    ASSERT_NE(roast, nullptr);
    EXPECT_TRUE(roast->eventTime(roast_event::charge));
    const auto lost = roast->eventTime(roast_event::linkLost);
    const auto back = roast->eventTime(roast_event::linkBack);
    ASSERT_TRUE(lost && back);
    EXPECT_EQ(keeper.folder().list().size(), 1u);

    // The panel draws that roast: its bean curve spans the gap.
    ASSERT_TRUE(waitFor([&] { return world.item("deviceAwayBanner") == nullptr; }, 5000));
    chart = qobject_cast<ChartItem*>(world.item("roasterMainChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(waitFor(
        [&] {
            for (const auto& series : chart->source()->data().primary)
                if (!series.times.empty() && series.times.front() < *lost && series.times.back() > *back) return true;
            return false;
        },
        5000));
}

// The drawing routine off screen, as an export uses it: a band, a curve and
// its fill land where the axes put them.
TEST(ChartImageTest, RendersSeriesIntoAnImage) {
    ChartData d;
    d.unit = "C";
    d.xAxisUnit = kNoUnit;
    d.xAxisMax = 100;
    d.yAxisMarginPre = d.yAxisMarginPost = 0;
    ChartSeries s;
    s.colour = 0xFFC62828;
    s.highlighted = true;
    for (int j = 0; j <= 90; ++j) s.values.push_back(j);
    d.primary = {s};
    d.horizontalRanges = {{0xFF4CAF50, 60, 90}, {0xFF4CAF50, 30, 30}};
    const auto palette = ChartPalette::fromScheme(colorSchemeFromSeed(0xFFA2574F, false), false);
    const QImage image = renderChartImage(d, QSize(440, 200), palette);
    ASSERT_FALSE(image.isNull());
    // The plot: x from 40 (labels) to 440 over 0..100 s, y over 0..90 from 200 to 0.
    const auto at = [&](double t, double v) {
        return image.pixelColor(static_cast<int>(40 + t * 4), static_cast<int>(200 - v * 200 / 90.0));
    };
    const QColor background = palette.background;
    const QColor onCurve = at(45, 45);
    EXPECT_GT(onCurve.red(), onCurve.green() + 40) << onCurve.name().toStdString();
    EXPECT_EQ(at(20, 80), background);  // above the curve, before the band
    EXPECT_NE(at(75, 85), background);  // above the curve, inside the band
    EXPECT_EQ(at(95, 35), background);  // past the curve's end, outside the band
    ChartSource source;
    source.setData(d);
    const QString file = QDir::temp().filePath("ferlo-chart-test.png");
    ASSERT_TRUE(source.savePng(file, 440, 200));
    EXPECT_EQ(QImage(file).size(), QSize(440, 200));
    QFile::remove(file);
}

}  // namespace
}  // namespace ferlo::testing
