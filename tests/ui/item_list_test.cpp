// The item list screen against the simulated amplifier: opened from the list
// controls' "Open list", a batch upload into the free slots, a move by drag,
// and a rename the device refuses.

#include "memory/model_conversion.h"
#include "platform/converter_library_loader.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_list.h"
#include "ui/item_list_screen_model.h"
#include "ui_world.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ferlo::testing {
namespace {

constexpr int kTransferLimitMs = 20000;

class ItemListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        services = ItemListServices::current();
        ASSERT_NE(services, nullptr);
        applicationConversion = services->conversion;
        // Nothing of a test reaches the user's own folders or a file dialog.
        services->downloadFolder = (folder.path() / "downloads").string();
        std::filesystem::create_directories(services->downloadFolder);
        services->pickFiles = [this](const std::string&, bool, std::function<void(std::vector<std::string>)> done) {
            done(chosenFiles);
        };
    }
    void TearDown() override {
        if (services) {
            services->pickFiles = nullptr;
            services->conversion = applicationConversion;
        }
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    void connect(const QStringList& options = {}) {
        id = world.connectSimulator("amp", {}, options);
        ASSERT_FALSE(id.empty());
        world.settle(100);
    }

    // A control for a node of the amplifier, laid over the window's pages.
    QQuickItem* create(const QString& type, const std::string& path) {
        const QString qml =
            QStringLiteral(
                "import QtQuick\nimport Ferlo\n%1 { x: 20; y: 20; width: 320; "
                "physicalId: \"%2\"; path: \"%3\" }")
                .arg(type, QString::fromStdString(id), QString::fromStdString(path).replace("\\", "\\\\"));
        return world.createQml(qml.toUtf8(), 400);
    }

    // Opens the list's screen from the control's menu entry "Open list".
    QQuickItem* openFrom(const QString& control, const std::string& path) {
        auto* card = create(control, path);
        if (!card) return nullptr;
        world.tap(UiWorld::find(card, "parameterMenuButton"));
        world.settle(200);
        world.tap(world.item("menuEntry_open_list"));
        world.settle(500);
        return world.item("inspectListScreen");
    }

    std::vector<std::string> names(const std::string& listPath) {
        auto* list = dynamic_cast<NodeList*>(world.core().connectionSet().getNodeFromPath(id, listPath));
        return list ? list->value : std::vector<std::string>{};
    }

    QQuickItem* row(int slot) { return world.item(QStringLiteral("itemListRow_%1").arg(slot)); }

    QString notification() {
        auto* text = world.item("notificationText");
        return text ? text->property("text").toString() : QString();
    }

    std::string file(const std::string& relative, std::size_t size, char fill) {
        const auto path = folder.path() / "files" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, fill);
        return path.string();
    }

    UiWorld world;
    TemporaryFolder folder{"ferlo-item-list"};
    ItemListServices* services = nullptr;
    ModelConversion* applicationConversion = nullptr;
    std::vector<std::string> chosenFiles;
    std::string id;
};

TEST_F(ItemListTest, BatchUploadFillsTheFreeSlotsInOrderAndReportsTheExcess) {
    connect();
    const std::string listPath = "root\\mem\\amp_lst";  // 7 models, 5 free slots of 16384 bytes
    auto* screen = openFrom("NodeParListDrawer", "root\\app\\chain\\amp\\model");
    ASSERT_NE(screen, nullptr);
    // A list that does not move by dragging: an edit-mode button, no drag handles.
    EXPECT_NE(world.item("itemListEditMode"), nullptr);
    EXPECT_EQ(UiWorld::find(row(0), "itemDragHandle"), nullptr);

    // Two files of one name: the second is told apart from the first, which
    // the batch has just uploaded. Six files for five slots: one too many.
    chosenFiles = {file("a/Lead.flamp", 16384, 'a'), file("b/Lead.flamp", 16384, 'b'), file("Crunch.flamp", 16384, 'c'),
                   file("Clean.flamp", 16384, 'd'),  file("Bass.flamp", 16384, 'e'),   file("Spare.flamp", 16384, 'f')};
    world.tap(world.item("itemListUploadSeveral"));
    // The screen shows the running upload on its row and holds every button.
    EXPECT_TRUE(waitFor([&] { return world.item("itemProgress") != nullptr; }, 5000));
    EXPECT_FALSE(world.item("itemListUploadSeveral")->isEnabled());

    EXPECT_TRUE(waitFor([&] { return !notification().isEmpty(); }, kTransferLimitMs));
    EXPECT_EQ(notification(), "You have exceeded the maximum number of loadable items!");
    EXPECT_TRUE(waitFor([&] { return names(listPath)[11] == "Bass"; }, 5000));
    const std::vector<std::string> expected{"US Clean 65",  "Brit Crunch",    "Class A Chime", "Tweed Deluxe",
                                            "Hot Rod Lead", "Modern Hi-Gain", "Bass 300",      "Lead",
                                            "Lead - 1",     "Crunch",         "Clean",         "Bass"};
    EXPECT_EQ(names(listPath), expected);
}

TEST_F(ItemListTest, ClosingTheScreenLetsARunningBatchFinish) {
    connect();
    const std::string listPath = "root\\mem\\amp_lst";
    ASSERT_NE(openFrom("NodeParListDrawer", "root\\app\\chain\\amp\\model"), nullptr);
    chosenFiles = {file("Early.flamp", 16384, 'x'), file("Late.flamp", 16384, 'y')};
    world.tap(world.item("itemListUploadSeveral"));
    ASSERT_TRUE(waitFor([&] { return world.item("itemProgress") != nullptr; }, 5000));

    QMetaObject::invokeMethod(world.window(), "closeEverything");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(world.item("inspectListScreen"), nullptr);
    EXPECT_TRUE(waitFor(
        [&] {
            const auto now = names(listPath);
            return now[7] == "Early" && now[8] == "Late";
        },
        kTransferLimitMs));
}

TEST_F(ItemListTest, DraggingARowMovesTheElementThere) {
    connect();
    const std::string listPath = "root\\mem\\ir_lst";
    auto* screen = openFrom("NodeParListDrawer", "root\\app\\chain\\cab\\uir");
    ASSERT_NE(screen, nullptr);
    // A list that moves by dragging: handles on the rows, no edit mode.
    EXPECT_NE(UiWorld::find(row(0), "itemDragHandle"), nullptr);
    EXPECT_EQ(world.item("itemListEditMode"), nullptr);

    // A long press lifts the first row; it is dropped over the third.
    auto* text = UiWorld::find(row(0), "itemTextArea");
    ASSERT_NE(text, nullptr);
    QPoint at = text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint();
    const int target = static_cast<int>(row(2)->mapToScene(QPointF(0, row(2)->height() / 2)).y());
    QTest::mousePress(world.window(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(1100);
    EXPECT_TRUE(row(0)->property("raised").toBool());
    while (at.y() < target) {
        at.setY(std::min(target, at.y() + 10));
        QTest::mouseMove(world.window(), at, 16);
    }
    QTest::mouseRelease(world.window(), Qt::LeftButton, Qt::NoModifier, at);
    world.settle(100);

    // The rows show the new order at once; the device's list follows.
    EXPECT_EQ(UiWorld::find(row(2), "itemName")->property("text").toString(), "3 - 4x12 V30 SM57");
    const std::vector<std::string> moved{"2x12 Alnico R121", "1x12 Open Back", "4x12 V30 SM57", "4x10 Bass Cab"};
    EXPECT_TRUE(waitFor(
        [&] {
            const auto now = names(listPath);
            return now.size() >= 4 && std::vector<std::string>(now.begin(), now.begin() + 4) == moved;
        },
        kTransferLimitMs));
    EXPECT_TRUE(notification().isEmpty()) << notification().toStdString();
}

TEST_F(ItemListTest, ARenameTheDeviceRefusesSaysSoAndKeepsTheName) {
    connect({"--refuse", "dwrite"});
    const std::string listPath = "root\\mem\\pst_lst";
    auto* screen = openFrom("NodePresetDrawer", "root\\app\\preset");
    ASSERT_NE(screen, nullptr);

    // A tap on the row's text asks for the new name, with the current one in the field.
    world.tap(UiWorld::find(row(2), "itemTextArea"));
    world.settle(200);
    ASSERT_NE(world.item("popupInputField"), nullptr);
    QTest::keyClick(world.window(), Qt::Key_A, Qt::ControlModifier);
    world.typeText("Big Lead");
    world.tap(world.item("popupWithInputFieldOk"));

    EXPECT_TRUE(waitFor([&] { return !notification().isEmpty(); }, kTransferLimitMs));
    EXPECT_EQ(notification(), "Failed to rename the item!");
    EXPECT_EQ(names(listPath)[2], "Blues Lead");
    // Once the cached names' 2 s are over, the row shows the device's name again.
    EXPECT_TRUE(waitFor(
        [&] { return UiWorld::find(row(2), "itemName")->property("text").toString() == "1C - Blues Lead"; }, 5000));
}

TEST_F(ItemListTest, ARenameToATakenNameGetsALeadingUnderscore) {
    connect();
    const std::string listPath = "root\\mem\\pst_lst";
    ASSERT_NE(openFrom("NodePresetDrawer", "root\\app\\preset"), nullptr);
    auto* current = row(2);
    ASSERT_NE(current, nullptr);
    current->forceActiveFocus();
    QTest::keyClick(world.window(), Qt::Key_Return);  // Enter renames, as a tap on the text
    world.settle(200);
    ASSERT_NE(world.item("popupInputField"), nullptr);
    QTest::keyClick(world.window(), Qt::Key_A, Qt::ControlModifier);
    world.typeText("Slapback");
    QTest::keyClick(world.window(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return names(listPath)[2] == "_Slapback"; }, kTransferLimitMs));
    EXPECT_TRUE(notification().isEmpty()) << notification().toStdString();
}

TEST_F(ItemListTest, AModelFileGoesThroughTheConverterAndAConversionStopsWithItsScreen) {
    ConverterLibraryLoader loader(QStringLiteral(FERLO_CONVERTER_DIR));
    ModelConversion conversion(world.app().clock(), loader);
    services->conversion = &conversion;
    connect();
    const std::string listPath = "root\\mem\\amp_lst";
    ASSERT_NE(openFrom("NodeParListDrawer", "root\\app\\chain\\amp\\model"), nullptr);

    // The card shows the conversion; its result goes into the slot.
    chosenFiles = {file("Plexi.nam", 0, ' ')};
    std::ofstream(chosenFiles[0]) << R"({"version": "0.5", "weights": [1, 2, 3]})";
    world.tap(UiWorld::find(row(7), "itemUpload"));
    EXPECT_TRUE(waitFor([&] { return world.item("itemListConversionCard") != nullptr; }, 3000));
    EXPECT_TRUE(waitFor([&] { return names(listPath)[7] == "Plexi"; }, kTransferLimitMs));
    EXPECT_TRUE(waitFor([&] { return world.item("itemListConversionCard") == nullptr; }, 3000));

    // Closing the screen while the next file converts stops the converter and uploads nothing.
    world.settle(2200);  // the buttons are back after the cached names' 2 s
    chosenFiles = {file("Tweed.nam", 0, ' ')};
    std::ofstream(chosenFiles[0]) << R"({"version": "0.5", "weights": [4, 5, 6]})";
    world.tap(UiWorld::find(row(8), "itemUpload"));
    ASSERT_TRUE(conversion.isBusy());
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    // The screen goes as the application's event loop would let it go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waitFor([&] { return !conversion.isBusy(); }, 3000));
    world.settle(1500);
    EXPECT_EQ(names(listPath)[8], "");
    EXPECT_EQ(world.item("inspectListScreen"), nullptr);
}

TEST_F(ItemListTest, AReadOnlyListOffersDownloadsOnly) {
    connect();
    auto* screen = openFrom("NodeParListDrawer", "root\\app\\chain\\cab\\fir");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(world.item("itemListDownloadAll"), nullptr);
    for (const char* name : {"itemListUploadSeveral", "itemListDeleteAll", "itemListEditMode"})
        EXPECT_EQ(world.item(name), nullptr) << name;
    for (const char* name : {"itemUpload", "itemRename", "itemDelete", "itemDragHandle"})
        EXPECT_EQ(UiWorld::find(row(0), name), nullptr) << name;

    EXPECT_NE(UiWorld::find(row(0), "itemDownload"), nullptr);

    // A right click on the row offers its actions: here the download alone.
    auto* text = UiWorld::find(row(0), "itemTextArea");
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(world.window(), Qt::RightButton, Qt::NoModifier,
                      text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint());
    world.settle(300);
    EXPECT_EQ(world.item("itemAction_upload"), nullptr);
    world.tap(world.item("itemAction_download"));
    EXPECT_TRUE(waitFor([&] { return !notification().isEmpty(); }, kTransferLimitMs));
    EXPECT_EQ(notification(), "Item(s) saved in \"Downloads\"");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(services->downloadFolder) / "F01 4x12 Brit.wav"));

    // Escape closes the screen.
    QTest::keyClick(world.window(), Qt::Key_Escape);
    world.settle(400);
    EXPECT_EQ(world.item("inspectListScreen"), nullptr);
}

}  // namespace
}  // namespace ferlo::testing
