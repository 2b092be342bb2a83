// The roast log as the roaster panel reads it: the application's own keeper
// folder, listed newest first, a roast's figures, its CSV and chart saved
// elsewhere, and a kept roast drawn behind the live chart.

#include "roast/roast_keeper.h"
#include "ui/chart_item.h"
#include "ui/roast_log_model.h"
#include "ui_world.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace ferlo::testing {
namespace {

// Writes a short roast into the keeper's folder under `stamp`.
std::string keepRoast(const RoastKeeper& keeper, const std::string& stamp, double firstBt) {
    RoastFolder folder(keeper.folder().folder(), [stamp] { return stamp; });
    std::string error;
    auto file = folder.open(error);
    EXPECT_TRUE(file) << error;
    for (int i = 0; i < 3; ++i) {
        RoastSample sample;
        sample.seconds = i * 0.5;
        sample.phase = i < 2 ? "ROASTING" : "COOLING";
        sample.event = i == 0 ? "charge" : i == 2 ? "drop" : "";
        sample[RoastChannel::bt] = firstBt - i;
        file->writeRow(roastCsvRow(sample));
    }
    return file->path();
}

TEST(RoastLogModelTest, KeptRoastsAreListedSummedUpSavedAndDrawn) {
    UiWorld world;
    ASSERT_TRUE(world.loaded());
    RoastKeeper* keeper = world.app().roastKeeper();
    ASSERT_NE(keeper, nullptr);
    const auto older = QString::fromStdString(keepRoast(*keeper, "2026-12-17-090500", 150.0));
    const auto newer = QString::fromStdString(keepRoast(*keeper, "2026-12-17-101500", 160.0));

    RoastLogModel model;
    ASSERT_EQ(model.roasts().size(), 2);
    EXPECT_EQ(model.roasts()[0].toMap()["path"].toString(), newer);
    EXPECT_EQ(model.roasts()[0].toMap()["title"].toString(), "2026-12-17 10:15:00");
    EXPECT_EQ(model.roasts()[1].toMap()["path"].toString(), older);
    EXPECT_EQ(model.roasts()[0].toMap()["detail"].toString(), "0:01");
    EXPECT_FALSE(model.roasts()[0].toMap()["recording"].toBool());
    EXPECT_EQ(RoastLogModel::titleOf("roast-2026-12-17-101500-2.csv"), "2026-12-17 10:15:00");
    EXPECT_EQ(RoastLogModel::titleOf("notes.csv"), "notes.csv");

    // Figures carry their unit, in the unit the roaster shows (the log keeps Celsius).
    EXPECT_EQ(model.summaryOf(newer, false).value(0), "Total time: 0:01");
    EXPECT_EQ(model.summaryOf(newer, false).value(1), "Drop: 0:01 at 158.0 \u00B0C");
    EXPECT_EQ(model.summaryOf(newer, true).value(1), "Drop: 0:01 at 316.4 \u00B0F");

    QTemporaryDir elsewhere;
    const QString message = model.exportCsv(newer, QUrl::fromLocalFile(elsewhere.path()));
    const QString copy = QDir(elsewhere.path()).filePath("roast-2026-12-17-101500.csv");
    EXPECT_EQ(message, "Saved " + copy);
    QFile original(newer), saved(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original.readAll());
    EXPECT_EQ(model.exportCsv(newer, QUrl::fromLocalFile(copy)), "Choose a folder to save the roast in");
    EXPECT_TRUE(model.summaryOf(copy + ".missing", false).value(0).startsWith("cannot read"));

    // The chart as a picture beside it, named like the roast.
    const QString picture = QDir(elsewhere.path()).filePath("roast-2026-12-17-101500.png");
    EXPECT_EQ(model.exportPng(newer, QUrl::fromLocalFile(elsewhere.path()), false), "Saved " + picture);
    const QImage image(picture);
    EXPECT_EQ(image.size(), QSize(1400, 700));
    EXPECT_TRUE(
        model.exportPng(copy + ".missing", QUrl::fromLocalFile(elsewhere.path()), false).startsWith("Could not read"));
    EXPECT_FALSE(QFile::exists(picture + ".part"));

    // Saved again into the same folder: the files there stay as they are.
    EXPECT_EQ(model.exportCsv(older, QUrl::fromLocalFile(elsewhere.path())),
              "Saved " + QDir(elsewhere.path()).filePath("roast-2026-12-17-090500.csv"));
    EXPECT_EQ(model.exportCsv(newer, QUrl::fromLocalFile(elsewhere.path())),
              "Saved " + QDir(elsewhere.path()).filePath("roast-2026-12-17-101500 (2).csv"));
    EXPECT_EQ(model.exportPng(newer, QUrl::fromLocalFile(elsewhere.path()), false),
              "Saved " + QDir(elsewhere.path()).filePath("roast-2026-12-17-101500 (2).png"));
    saved.seek(0);
    original.seek(0);
    EXPECT_EQ(saved.readAll(), original.readAll());
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files).size(), 5);

    // A roast whose roaster never came back says so in the list and its figures.
    RoastFolder folder(keeper->folder().folder(), [] { return std::string("2026-12-17-113000"); });
    std::string error;
    auto cut = folder.open(error);
    ASSERT_TRUE(cut) << error;
    RoastSample first;
    first.phase = "ROASTING";
    first.event = "charge";
    first[RoastChannel::bt] = 150;
    cut->writeRow(roastCsvRow(first));
    cut->writeRow(roastCsvRow(roastEventRow(95.0, "ROASTING", roast_event::interrupted)));
    model.refresh();
    EXPECT_EQ(model.roasts()[0].toMap()["detail"].toString(), "1:35, interrupted");
    EXPECT_TRUE(model.summaryOf(QString::fromStdString(cut->path()), false)
                    .contains("Interrupted: the roaster did not come back"));
}

// From the panel: a kept roast chosen in the list is drawn faded behind the
// live chart, stays there when the panel is made again, and goes on request.
TEST(RoastLogModelTest, AKeptRoastIsDrawnBehindTheLiveChart) {
    UiWorld world;
    ASSERT_TRUE(world.loaded());
    world.resize(1100, 900);
    RoastKeeper* keeper = world.app().roastKeeper();
    ASSERT_NE(keeper, nullptr);
    keepRoast(*keeper, "2026-12-17-090500", 150.0);
    const std::string id = world.connectSimulator("roaster");
    ASSERT_FALSE(id.empty());
    const auto makePanel = [&] {
        return world.createQml(
            QStringLiteral("import QtQuick\nimport Ferlo\nQorRoasterDrawer { x: 10; y: 10; width: 1000; "
                           "physicalId: \"%1\"; path: \"root\\\\app\\\\roaster\" }")
                .arg(QString::fromStdString(id))
                .toUtf8(),
            300);
    };
    const auto mainChart = [&](QQuickItem* panel) {
        auto* chart = qobject_cast<ChartItem*>(UiWorld::find(panel, "roasterMainChart"));
        return chart && chart->source() ? chart->source()->data() : ChartData{};
    };
    // The card sits low in the panel, maybe below the window's edge: its
    // controls are pressed from the keyboard, as a desktop user may.
    const auto press = [&](QQuickItem* control) { ASSERT_TRUE(world.pressFromKeyboard(control)); };
    const auto referenceShown = [&](QQuickItem* panel) {
        const auto data = mainChart(panel);
        return !data.primary.empty() && data.primary.front().faded;
    };

    auto* panel = makePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return UiWorld::find(panel, "roastLogHeader") != nullptr; }, 5000));
    EXPECT_FALSE(referenceShown(panel));
    press(UiWorld::find(panel, "roastLogHeader"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = UiWorld::find(panel, "roastLogRow_0")) != nullptr; }, 3000));
    press(row);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(waitFor([&] { return (button = UiWorld::find(panel, "roastReferenceButton")) != nullptr; }, 3000));
    EXPECT_TRUE(waitFor([&] { return UiWorld::find(panel, "roastSummaryLine") != nullptr; }, 3000));
    press(button);
    ASSERT_TRUE(waitFor([&] { return referenceShown(panel); }, 3000));
    EXPECT_EQ(mainChart(panel).primary.front().values, (std::vector<double>{150, 149, 148}));

    // The choice is the device's: a panel made again draws it too.
    world.destroyCreated();
    panel = makePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(waitFor([&] { return referenceShown(panel); }, 3000));
    ASSERT_TRUE(waitFor([&] { return UiWorld::find(panel, "roastLogHeader") != nullptr; }, 3000));
    press(UiWorld::find(panel, "roastLogHeader"));
    ASSERT_TRUE(waitFor([&] { return (row = UiWorld::find(panel, "roastLogRow_0")) != nullptr; }, 3000));
    press(row);
    ASSERT_TRUE(waitFor([&] { return (button = UiWorld::find(panel, "roastReferenceButton")) != nullptr; }, 3000));
    press(button);
    EXPECT_TRUE(waitFor([&] { return !referenceShown(panel); }, 3000));
    world.destroyCreated();
    world.settle(50);
    EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
}

}  // namespace
}  // namespace ferlo::testing
