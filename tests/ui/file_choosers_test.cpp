// Every file and folder chooser the window has, opened as a user opens it and
// cancelled, on the machine as the install script sets it up: the dialogs'
// own implementation needs QML modules of its own, and a missing one used to
// take the whole window down at the first upload.

#include "roast/roast_folder.h"
#include "roast/roast_keeper.h"
#include "roast/roast_record.h"
#include "ui/item_list_screen_model.h"
#include "ui_world.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ferlo::testing {
namespace {

constexpr int kLimitMs = 20000;

class FileChoosersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        world.resize(1200, 900);
        // The real dialogs, not the tests' stand-ins.
        services = ItemListServices::current();
        ASSERT_NE(services, nullptr);
        services->pickFiles = nullptr;
        services->pickFolder = nullptr;
    }
    void TearDown() override {
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    // Opens a chooser with `open`, sees it shown, and cancels it as the user
    // would. The chooser is looked for under `root` (the window when none).
    void openAndCancel(const QString& name, const std::function<void()>& open, QObject* root = nullptr) {
        SCOPED_TRACE(name.toStdString());
        open();
        QObject* chooser = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                chooser = (root ? root : world.window())->findChild<QObject*>(name, Qt::FindChildrenRecursively);
                return chooser && chooser->property("visible").toBool();
            },
            5000))
            << "the chooser did not open: " << (chooser ? "found" : "not found") << " "
            << (chooser ? chooser->metaObject()->className() : "");
        // Qt Quick's own dialog draws in the window: it is there to be seen.
        world.settle(300);
        ASSERT_TRUE(QMetaObject::invokeMethod(chooser, "reject"));
        EXPECT_TRUE(waitFor([&] { return !chooser->property("visible").toBool(); }, 3000));
        world.settle(100);
    }

    UiWorld world;
    ItemListServices* services = nullptr;
    std::string id;
};

TEST_F(FileChoosersTest, EveryChooserOpensAndCancels) {
    id = world.connectSimulator("amp");
    ASSERT_FALSE(id.empty());
    world.settle(200);

    // The item list of the presets: a row's upload, the batch upload and "download all".
    auto* card = world.createQml(QStringLiteral("import QtQuick\nimport Ferlo\nNodePresetDrawer { x: 20; y: 20; "
                                                "width: 320; physicalId: \"%1\"; path: \"root\\\\app\\\\preset\" }")
                                     .arg(QString::fromStdString(id))
                                     .toUtf8(),
                                 400);
    ASSERT_NE(card, nullptr);
    world.tap(UiWorld::find(card, "parameterMenuButton"));
    world.settle(200);
    world.tap(world.item("menuEntry_open_list"));
    ASSERT_TRUE(waitFor([&] { return world.item("inspectListScreen") != nullptr; }, 5000));
    world.settle(300);
    auto* freeRow = world.item("itemListRow_11");
    ASSERT_NE(freeRow, nullptr);
    openAndCancel("itemListFileDialog", [&] { world.tap(UiWorld::find(freeRow, "itemUpload")); });
    openAndCancel("itemListFileDialog", [&] { world.tap(world.item("itemListUploadSeveral")); });
    openAndCancel("itemListFolderDialog", [&] { world.tap(world.item("itemListDownloadAll")); });
    // Nothing chosen, nothing done: no operation runs and nothing is said.
    EXPECT_TRUE(world.item("itemListUploadSeveral")->isEnabled());
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    world.settle(400);

    // The firmware file, from the device's information panel.
    auto* row = world.item(QString::fromStdString("deviceRow_" + id));
    ASSERT_NE(row, nullptr);
    world.tap(row);
    QQuickItem* panel = nullptr;
    ASSERT_TRUE(waitFor([&] { return (panel = world.item("paneDeviceInfo")) != nullptr; }, kLimitMs));
    auto* firmware = UiWorld::find(panel, "firmwareButton");
    ASSERT_NE(firmware, nullptr);
    openAndCancel("firmwareFileDialog", [&] { ASSERT_TRUE(world.pressFromKeyboard(firmware)); });
    auto* update = panel->findChild<QObject*>("firmwareUpdateModel");
    ASSERT_NE(update, nullptr);
    EXPECT_FALSE(update->property("running").toBool());
}

TEST_F(FileChoosersTest, TheRoastExportFolderOpensAndCancels) {
    RoastKeeper* keeper = world.app().roastKeeper();
    ASSERT_NE(keeper, nullptr);
    {
        RoastFolder folder(keeper->folder().folder(), [] { return std::string("2026-12-17-090500"); });
        std::string error;
        auto file = folder.open(error);
        ASSERT_TRUE(file) << error;
        RoastSample sample;
        sample.phase = "ROASTING";
        sample.event = "charge";
        sample[RoastChannel::bt] = 150;
        file->writeRow(roastCsvRow(sample));
    }

    id = world.connectSimulator("roaster");
    ASSERT_FALSE(id.empty());
    auto* panel = world.createQml(QStringLiteral("import QtQuick\nimport Ferlo\nQorRoasterDrawer { x: 10; y: 10; "
                                                 "width: 1000; physicalId: \"%1\"; path: \"root\\\\app\\\\roaster\" }")
                                      .arg(QString::fromStdString(id))
                                      .toUtf8(),
                                  300);
    ASSERT_NE(panel, nullptr);
    QQuickItem* header = nullptr;
    ASSERT_TRUE(waitFor([&] { return (header = UiWorld::find(panel, "roastLogHeader")) != nullptr; }, 5000));
    ASSERT_TRUE(world.pressFromKeyboard(header));
    QQuickItem* roast = nullptr;
    ASSERT_TRUE(waitFor([&] { return (roast = UiWorld::find(panel, "roastLogRow_0")) != nullptr; }, 3000));
    ASSERT_TRUE(world.pressFromKeyboard(roast));
    QQuickItem* csv = nullptr;
    ASSERT_TRUE(waitFor([&] { return (csv = UiWorld::find(panel, "roastExportCsv")) != nullptr; }, 3000));
    openAndCancel(
        "roastExportFolderDialog", [&] { ASSERT_TRUE(world.pressFromKeyboard(csv)); }, panel);
    openAndCancel(
        "roastExportFolderDialog",
        [&] { ASSERT_TRUE(world.pressFromKeyboard(UiWorld::find(panel, "roastExportPng"))); }, panel);
}

}  // namespace
}  // namespace ferlo::testing
