// The item list screen against the simulated amplifier: opened from the list
// controls' "Open list", a batch upload into the free slots, a move by drag,
// and a rename the device refuses.

#include "memory/model_conversion.h"
#include "platform/converter_library_loader.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "session/highlighted_devices.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/nodes_utils.h"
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
            ++picks;
            done(chosenFiles);
        };
    }
    void TearDown() override {
        if (services) {
            services->pickFiles = nullptr;
            services->pickFolder = nullptr;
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
    int picks = 0;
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
    EXPECT_EQ(notification(), "Saved \"F01 4x12 Brit.wav\" in \"downloads\"");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(services->downloadFolder) / "F01 4x12 Brit.wav"));

    // Escape closes the screen.
    QTest::keyClick(world.window(), Qt::Key_Escape);
    world.settle(400);
    EXPECT_EQ(world.item("inspectListScreen"), nullptr);
}

// Two amplifiers of one model: the list opened for the second stays the
// second's. The keyboard cannot leave its screen for the first's page behind
// it, and every question names the device it is about.
TEST_F(ItemListTest, TheListStaysWithItsDeviceAndTheKeyboardStaysInIt) {
    const auto first = world.connectSimulator("amp");
    id = world.connectSimulator("amp", {}, {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E20"});
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(id.empty());
    auto& devices = world.core().connectionSet();
    nodeItemTransmitData(devices, id, "root\\sys\\alias", "Stage right");
    ASSERT_TRUE(waitFor([&] { return getAlias(devices, id) == std::optional<std::string>("Stage right"); }, 5000));
    world.core().highlightedDevices().setDeviceAtTop(id);
    world.settle(300);

    auto* screen = openFrom("NodePresetDrawer", "root\\app\\preset");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(world.item("itemListDeviceName")->property("text").toString(), "Stage right");
    auto* card = world.item("secondaryScreenCard");
    ASSERT_NE(card, nullptr);
    const auto insideCard = [&](QQuickItem* item) {
        for (auto* at = item; at; at = at->parentItem())
            if (at == card) return true;
        return false;
    };
    // Round and round with Tab and Shift+Tab: the focus never leaves the screen.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(world.window(), Qt::Key_Tab, i % 4 == 3 ? Qt::ShiftModifier : Qt::NoModifier);
        auto* focused = world.window()->activeFocusItem();
        ASSERT_TRUE(insideCard(focused)) << "Tab " << i << " reached "
                                         << (focused ? focused->objectName().toStdString() : "nothing");
    }
    QTest::keyClick(world.window(), Qt::Key_Return);
    world.settle(300);
    EXPECT_EQ(world.core().highlightedDevices().getHighlightedPhysicalID(), id);

    // The questions name the element and this device.
    QMetaObject::invokeMethod(world.window(), "goBack");  // whatever Enter opened
    world.settle(300);
    ASSERT_NE(world.item("inspectListScreen"), nullptr);
    world.tap(UiWorld::find(row(3), "itemDelete"));
    auto* question = world.item("zetDialogMessage");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->property("text").toString(),
              "Are you sure you want to delete \"Rhythm Crunch\" from Stage right?");
    // A dialog keeps the keyboard too.
    auto* back = world.item("zetDialogBack");
    auto* confirm = world.item("zetDialogConfirm");
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(world.window(), Qt::Key_Tab);
        auto* focused = world.window()->activeFocusItem();
        EXPECT_TRUE(focused == back || focused == confirm)
            << "Tab " << i << " reached " << (focused ? focused->objectName().toStdString() : "nothing");
    }
    world.tap(back);
    world.settle(300);
    EXPECT_EQ(names("root\\mem\\pst_lst")[3], "Rhythm Crunch");
}

// An occupied slot is replaced only when the user says so.
TEST_F(ItemListTest, AnOccupiedSlotIsReplacedOnlyWhenTheUserSaysSo) {
    connect();
    const std::string listPath = "root\\mem\\pst_lst";
    ASSERT_NE(openFrom("NodePresetDrawer", "root\\app\\preset"), nullptr);
    chosenFiles = {file("Fresh.vfx", 100, 'f')};

    world.tap(UiWorld::find(row(3), "itemUpload"));
    auto* question = world.item("zetDialogMessage");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->property("text").toString(), "Replace \"Rhythm Crunch\" on Stage left?");
    world.tap(world.item("zetDialogBack"));
    world.settle(300);
    EXPECT_EQ(picks, 0);  // no file chosen, nothing sent
    EXPECT_EQ(names(listPath)[3], "Rhythm Crunch");

    world.tap(UiWorld::find(row(3), "itemUpload"));
    ASSERT_NE(world.item("zetDialogConfirm"), nullptr);
    world.tap(world.item("zetDialogConfirm"));
    EXPECT_TRUE(waitFor([&] { return names(listPath)[3] == "Fresh"; }, kTransferLimitMs));
    EXPECT_EQ(picks, 1);

    // A free slot asks nothing.
    world.settle(2200);
    chosenFiles = {file("Other.vfx", 100, 'o')};
    world.tap(UiWorld::find(row(11), "itemUpload"));
    EXPECT_EQ(world.item("zetDialogMessage"), nullptr);
    EXPECT_TRUE(waitFor([&] { return names(listPath)[11] == "Other"; }, kTransferLimitMs));
}

// An upload that the link cuts off leaves an incomplete element: the window
// says so, and removes it as soon as the device is back.
TEST_F(ItemListTest, AnUploadCutOffIsRemovedWhenTheDeviceIsBack) {
    connect({"--drop-on", R"("chunk":2,)"});
    const std::string listPath = "root\\mem\\pst_lst";
    ASSERT_NE(openFrom("NodePresetDrawer", "root\\app\\preset"), nullptr);
    // Random bytes do not compress: several chunks.
    std::string noise(2000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    chosenFiles = {file("Noise.vfx", 0, ' ')};
    std::ofstream(chosenFiles[0], std::ios::binary) << noise;

    // Every notification shown, in order.
    QStringList shown;
    const auto seen = [&](const QString& text) {
        if (notification() == text && (shown.isEmpty() || shown.back() != text)) shown.push_back(text);
        return shown.contains(text);
    };

    world.tap(UiWorld::find(row(11), "itemUpload"));
    ASSERT_EQ(picks, 1);
    // The screen goes with the link; the words stay, each long enough to be read.
    const QString brokeOff =
        "The upload broke off: slot 4C of Stage left holds an incomplete \"Noise\". It will be removed as soon as "
        "Stage left is back.";
    EXPECT_TRUE(waitFor([&] { return seen(brokeOff); }, kTransferLimitMs)) << notification().toStdString();
    EXPECT_TRUE(waitFor([&] { return seen("Lost connection to Stage left"); }, kTransferLimitMs));
    const QString removed = "Removed the incomplete \"Noise\" from slot 4C of Stage left.";
    EXPECT_TRUE(waitFor([&] { return seen(removed); }, 30000)) << notification().toStdString();
    EXPECT_TRUE(waitFor([&] { return names(listPath)[11].empty(); }, 5000));
}

// The rename field shows, as the user types, what the device will store.
TEST_F(ItemListTest, TheRenameFieldShowsTheNameAsItWillBeStored) {
    connect();
    ASSERT_NE(openFrom("NodePresetDrawer", "root\\app\\preset"), nullptr);
    world.tap(UiWorld::find(row(3), "itemRename"));
    world.settle(200);
    auto* title = world.item("popupWithInputFieldTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), "Rename \"Rhythm Crunch\" on Stage left");
    auto* hint = world.item("popupWithInputFieldHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->property("text").toString(), "13 of 31 characters");
    // A German keyboard types what the test keyboard cannot.
    world.item("popupInputField")->setProperty("text", QString::fromUtf8("B\xC3\xBChne Crunch"));
    EXPECT_EQ(hint->property("text").toString(), "Stored as \"Bhne Crunch\" \u00B7 11 of 31 characters");
    QTest::keyClick(world.window(), Qt::Key_A, Qt::ControlModifier);
    world.typeText("Slapback");
    EXPECT_EQ(hint->property("text").toString(),
              "Another item has this name: stored as \"_Slapback\" \u00B7 9 of 31 characters");
    QTest::keyClick(world.window(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return names("root\\mem\\pst_lst")[3] == "_Slapback"; }, kTransferLimitMs));
}

// Downloads name the file they wrote, never replace one, and "download all"
// goes into the folder the user chose.
TEST_F(ItemListTest, DownloadsSayWhereTheyWentAndReplaceNothing) {
    connect();
    ASSERT_NE(openFrom("NodePresetDrawer", "root\\app\\preset"), nullptr);
    const auto downloads = std::filesystem::path(services->downloadFolder);
    for (const char* expected :
         {"Saved \"Rhythm Crunch.vfx\" in \"downloads\"", "Saved \"Rhythm Crunch (2).vfx\" in \"downloads\""}) {
        world.tap(UiWorld::find(row(3), "itemDownload"));
        EXPECT_TRUE(waitFor([&] { return notification() == expected; }, kTransferLimitMs))
            << notification().toStdString();
        world.settle(2200);
    }
    const auto chosen = folder.path() / "Presets";
    std::filesystem::create_directories(chosen);
    services->pickFolder = [&](std::function<void(std::string)> done) { done(chosen.string()); };
    world.tap(world.item("itemListDownloadAll"));
    EXPECT_TRUE(waitFor([&] { return notification() == "12 item(s) saved in \"Presets\""; }, 60000))
        << notification().toStdString();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(chosen), std::filesystem::directory_iterator()), 12);
    EXPECT_TRUE(std::filesystem::exists(downloads / "Rhythm Crunch.vfx"));
}

// Closing the screen while a batch of model files converts stops the whole
// batch: no further file is converted, and the next screen's upload works.
TEST_F(ItemListTest, ClosingTheScreenStopsAWholeBatchOfConversions) {
    ConverterLibraryLoader loader(QStringLiteral(FERLO_CONVERTER_DIR));
    ModelConversion conversion(world.app().clock(), loader);
    services->conversion = &conversion;
    connect();
    const std::string listPath = "root\\mem\\amp_lst";
    ASSERT_NE(openFrom("NodeParListDrawer", "root\\app\\chain\\amp\\model"), nullptr);
    chosenFiles = {file("One.nam", 0, ' '), file("Two.nam", 0, ' ')};
    for (const auto& path : chosenFiles) std::ofstream(path) << R"({"version": "0.5", "weights": [1, 2, 3]})";
    world.tap(world.item("itemListUploadSeveral"));
    ASSERT_TRUE(conversion.isBusy());
    // While files are prepared the rows hold still: nothing can move under them.
    EXPECT_FALSE(UiWorld::find(row(1), "itemUpload")->isEnabled());
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waitFor([&] { return !conversion.isBusy(); }, 3000));
    // Long enough for a second conversion to have started and ended.
    world.settle(3000);
    EXPECT_FALSE(conversion.isBusy());
    EXPECT_EQ(names(listPath)[7], "");
    EXPECT_EQ(names(listPath)[8], "");

    ASSERT_NE(openFrom("NodeParListDrawer", "root\\app\\chain\\amp\\model"), nullptr);
    chosenFiles = {file("Three.nam", 0, ' ')};
    std::ofstream(chosenFiles[0]) << R"({"version": "0.5", "weights": [7, 8, 9]})";
    world.tap(UiWorld::find(row(7), "itemUpload"));
    EXPECT_TRUE(waitFor([&] { return names(listPath)[7] == "Three"; }, kTransferLimitMs))
        << notification().toStdString();
}

}  // namespace
}  // namespace ferlo::testing
