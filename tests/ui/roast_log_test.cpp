// The roast log as the roaster panel reads it: the application's own keeper
// folder, listed newest first, a roast's figures, its CSV saved elsewhere and
// its bean curve.

#include "roast/roast_keeper.h"
#include "ui/roast_log_model.h"
#include "ui_world.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
    EXPECT_EQ(RoastLogModel::titleOf("roast-2026-12-17-101500-2.csv"), "2026-12-17 10:15:00");
    EXPECT_EQ(RoastLogModel::titleOf("notes.csv"), "notes.csv");

    EXPECT_EQ(model.summaryOf(newer).value(0), "Total time: 0:01");
    EXPECT_EQ(model.summaryOf(newer).value(1), "Drop: 0:01 at 158.0");
    const auto curve = model.beanCurve(newer);
    ASSERT_EQ(curve.size(), 3);
    EXPECT_EQ(curve[1].toMap()["x"].toDouble(), 0.5);
    EXPECT_EQ(curve[1].toMap()["y"].toDouble(), 159.0);

    QTemporaryDir elsewhere;
    const QString message = model.exportCsv(newer, QUrl::fromLocalFile(elsewhere.path()));
    const QString copy = QDir(elsewhere.path()).filePath("roast-2026-12-17-101500.csv");
    EXPECT_EQ(message, "Saved " + copy);
    QFile original(newer), saved(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original.readAll());
    EXPECT_EQ(model.exportCsv(newer, QUrl::fromLocalFile(copy)), "Choose a folder to save the roast in");
    EXPECT_TRUE(model.summaryOf(copy + ".missing").value(0).startsWith("cannot read"));
}

}  // namespace
}  // namespace ferlo::testing
