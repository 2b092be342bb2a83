// The device information panel in the window against the simulated amplifier:
// the alias round trip, the system folders, the factory reset, the firmware
// update (stopped, refused, completed) and the lock-password change, with no
// secret in any log.

#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "test_support.h"
#include "tree/node.h"
#include "tree/node_item.h"
#include "ui_world.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ferlo::testing {
namespace {

// Default ceiling in milliseconds for a wait that depends on the simulated amplifier's answers.
// Waits for popups and texts often pass a shorter limit, and the complete firmware transfer passes
// a longer one.
constexpr int kLimitMs = 20000;

// Each test gets a fresh fixture and so its own window and core. A test calls showAmp() first,
// because it fills `id`, `panel` and `info`, and the lookup helpers work through the first two.
// The checks then compare three sides: what the panel shows, what the node tree holds and what the
// log says was sent.
class DeviceInfoTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, but TearDown() still runs.
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        // What the program prints, kept to look for secrets in.
        setDebugPrintSink([this](std::string_view piece) { printed.append(piece); });
    }
    // The sink's lambda holds `this`, so it has to go while the fixture still exists. Members are
    // destroyed in reverse order, `printed` before `world`, so a sink left in place could append
    // to a dead string while the window shuts down. Any QML warning collected during the test
    // fails it here, even if its own checks passed.
    void TearDown() override {
        resetDebugPrintSink();
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    // The condition stores each lookup in `found`, so the item that ended the wait is the one
    // returned. On a timeout the result is null, which callers have to check before using it.
    QQuickItem* waitForItem(const QString& name, int limitMs = kLimitMs) {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = world.item(name)) != nullptr; }, limitMs);
        return found;
    }

    // Adds a simulated amplifier, taps it in the list and waits for its panel.
    void showAmp(const QStringList& options = {}) {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void and hands its results over in the fixture's members.
        id = world.addSimulator("amp", {}, options);
        ASSERT_FALSE(id.empty());
        auto* row = waitForItem(QString::fromStdString("deviceRow_" + id));
        ASSERT_NE(row, nullptr);
        world.tap(row);
        // The tap only starts the opening of the device. The panel and its model are looked up
        // after the connection set reports the device as browsed, each with its own check, so a
        // failure tells which stage was not reached.
        ASSERT_TRUE(waitFor([&] { return world.core().connectionSet().isBrowsed(id); }, kLimitMs));
        panel = waitForItem("paneDeviceInfo", 5000);
        ASSERT_NE(panel, nullptr);
        info = panel->findChild<QObject*>("deviceInfoModel");
        ASSERT_NE(info, nullptr);
        world.settle(200);
    }

    // Searches below `panel` only, so it finds nothing in popups or in the drawer, which tests
    // reach through `world` or a pointer of their own.
    QQuickItem* inPanel(const QString& name) const { return UiWorld::find(panel, name); }
    // Scrolls the panel so that the item is in sight, as a user would before tapping it.
    QQuickItem* reveal(QQuickItem* item) {
        auto* scroller = inPanel("deviceInfoScroller");
        // A null item is handed back untouched, so the caller's own check reports the missing
        // name.
        if (!item || !scroller) return item;
        auto* content = qvariant_cast<QQuickItem*>(scroller->property("contentItem"));
        // The position is taken relative to the scrolled content, so it does not depend on how far
        // the panel is scrolled already.
        const double top = item->mapToItem(content, QPointF(0, 0)).y();
        const double room = scroller->property("contentHeight").toDouble() - scroller->height();
        // Leaves 40 pixels above the item where the range allows. With content 1200 high in a view
        // of 700, `room` is 500: an item at 300 scrolls to 260, one at 900 would want 860 and gets
        // 500, and one at 20 gets 0. Content shorter than the view makes `room` negative, and the
        // max() keeps the upper bound from falling below the lower one, which std::clamp requires.
        scroller->setProperty("contentY", std::clamp(top - 40, 0.0, std::max(0.0, room)));
        world.settle(100);
        return item;
    }
    // Names such as "infoValue" and "infoTapArea" occur in several rows, so the row is found first
    // and the item only below it.
    QQuickItem* inRow(const QString& row, const QString& name) const {
        auto* r = inPanel(row);
        return r ? UiWorld::find(r, name) : nullptr;
    }

    std::string itemValue(const std::string& path) {
        auto* item = dynamic_cast<NodeItem*>(world.core().connectionSet().getNodeFromPath(id, path));
        return item ? item->value : "<none>";
    }

    // Counts log rows, not matches within a row. The text is a prefix: "write root\sys\alias"
    // matches whatever value follows it, so a caller can count writes to a path without naming the
    // value.
    long sent(const std::string& prefix) const {
        const auto& rows = debugRows().rows();
        return std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find("SENDING: " + prefix) != std::string::npos;
        });
    }

    // Neither the in-app log nor what the program printed holds `secret`.
    void expectNowhere(const std::string& secret) const {
        const auto& rows = debugRows().rows();
        for (const auto& row : rows) EXPECT_EQ(row.find(secret), std::string::npos) << row;
        // The sink appends every piece to one string, so a secret that was printed in two pieces
        // is still found.
        EXPECT_EQ(printed.find(secret), std::string::npos) << "printed: " << secret;
    }

    // A missing item and an empty text both give an empty string, so waiting for a non-empty
    // result covers a notification that has not appeared yet.
    QString notification() const {
        auto* text = world.item("notificationText");
        return text ? text->property("text").toString() : QString();
    }

    UiWorld world;
    std::string id;
    std::string printed;
    // Both pointers belong to the window's object tree and are only borrowed here. They are null
    // until showAmp() has found them.
    QQuickItem* panel = nullptr;
    QObject* info = nullptr;
};

// Every shown item of that objectName below `from`.
void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
    // An item in Qt Quick counts as visible only if its parents are too, so leaving at a hidden
    // item skips no visible one below it.
    if (!from->isVisible()) return;
    if (from->objectName() == name) out.append(from);
    // A parent is added before its children, and siblings follow in the order of childItems(). The
    // folder checks index the list by position and rely on that order.
    for (auto* child : from->childItems()) collect(child, name, out);
}

TEST_F(DeviceInfoTest, ThePanelShowsTheDeviceItsFoldersAndTheAliasRoundTrips) {
    showAmp();
    EXPECT_EQ(inRow("infoNameRow", "infoValue")->property("text").toString(), "Ferlo FX50");
    EXPECT_EQ(inRow("infoVersionRow", "infoValue")->property("text").toString(), "2.7.1");
    EXPECT_EQ(info->property("wifiDot").toString(), "success");
    EXPECT_EQ(info->property("securityDot").toString(), "success");
    EXPECT_EQ(inRow("infoLockRow", "infoTapValue")->property("text").toString(), "");  // no lock yet

    auto* alias = inRow("infoAliasRow", "infoField");
    ASSERT_NE(alias, nullptr);
    // The text is set as a property, which replaces what the field held, and the Return key then
    // commits it. The key goes to the window, so the field needs the focus first.
    alias->forceActiveFocus();
    alias->setProperty("text", "Stage right");
    QTest::keyClick(world.window(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return itemValue("root\\sys\\alias") == "Stage right"; }, kLimitMs));
    // Exactly one write: an edit sent on Return and once more on another signal would count 2.
    EXPECT_EQ(sent("write root\\sys\\alias"), 1);
    EXPECT_TRUE(waitFor([&] { return world.item("headerTitle")->property("text").toString() == "Stage right"; }, 5000));

    // The system folders, in the tree's order; choosing one makes it the folder view's root.
    QList<QQuickItem*> folders;
    collect(panel, "deviceInfoFolder", folders);
    ASSERT_EQ(folders.size(), 3);
    EXPECT_TRUE(folders[0]->property("highlighted_").toBool());  // root\app is shown
    EXPECT_EQ(folders[1]->property("path").toString(), "root\\settings");
    world.tap(folders[1]);
    world.settle(200);
    // One choice has to show in three places: the controller's root node, the highlight in the
    // panel and the path of the folder view.
    auto* root = world.core().connectionSet().getFolderControllerRootNode(id);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getPath(), "root\\settings");
    folders.clear();  // the rows are made again with the new highlight
    collect(panel, "deviceInfoFolder", folders);
    ASSERT_EQ(folders.size(), 3);
    EXPECT_FALSE(folders[0]->property("highlighted_").toBool());
    EXPECT_TRUE(folders[1]->property("highlighted_").toBool());
    EXPECT_EQ(world.item("folderContent")->property("folderPath").toString(), "root\\settings");
}

TEST_F(DeviceInfoTest, OnANarrowWindowThePanelIsInTheEndDrawer) {
    showAmp();
    world.resize(900, 800);
    world.settle();
    // At this width the side pane is gone, so the pointer kept in `panel` is no longer used. The
    // rest of the test searches from the drawer's own copy, which has the same row names.
    EXPECT_EQ(world.item("paneDeviceInfo"), nullptr);
    world.tap(world.item("headerMenuButton"));
    auto* drawerPanel = waitForItem("drawerDeviceInfo", 5000);
    ASSERT_NE(drawerPanel, nullptr);
    auto* name = UiWorld::find(drawerPanel, "infoNameRow");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(UiWorld::find(name, "infoValue")->property("text").toString(), "Ferlo FX50");

    // The password form opens over the page, and the drawer makes way for it.
    world.tap(UiWorld::find(UiWorld::find(drawerPanel, "infoLockRow"), "infoTapArea"));
    EXPECT_NE(waitForItem("changePasswordPopup", 3000), nullptr);
    EXPECT_TRUE(waitFor([&] { return world.item("drawerDeviceInfo") == nullptr; }, 3000));
}

TEST_F(DeviceInfoTest, TheFactoryResetAsksRunsAndShowsItsBusyState) {
    showAmp({"--latency", "400"});
    // The count before the first tap is the baseline, so the later checks concern only what this
    // test's taps caused.
    const long before = sent("write root\\sys\\factory");
    auto* button = reveal(inPanel("factoryResetButton"));
    ASSERT_NE(button, nullptr);

    // Backing out of the question runs nothing.
    world.tap(button);
    ASSERT_NE(waitForItem("zetDialogMessage", 3000), nullptr);
    EXPECT_EQ(world.item("zetDialogMessage")->property("text").toString(),
              "Are you sure you want to perform the selected action?");
    world.tap(world.item("zetDialogBack"));
    world.settle();
    EXPECT_EQ(sent("write root\\sys\\factory"), before);

    world.tap(button);
    ASSERT_NE(waitForItem("zetDialogMessage", 3000), nullptr);
    world.tap(world.item("zetDialogConfirm"));
    // Read right after the tap with no wait: the busy state has to begin with the confirmation,
    // not with the device's answer. The latency given to the simulator keeps the command running
    // long enough for this check and the extra press below.
    EXPECT_TRUE(info->property("factoryResetBusy").toBool());
    EXPECT_TRUE(button->property("busy").toBool());
    // A press while it runs neither asks nor sends again.
    world.tap(button);
    world.settle(100);
    EXPECT_EQ(world.item("zetDialogMessage"), nullptr);
    EXPECT_TRUE(waitFor([&] { return !info->property("factoryResetBusy").toBool(); }, kLimitMs));
    // Three taps on the button and one confirmation add up to a single write.
    EXPECT_EQ(sent("write root\\sys\\factory"), before + 1);
}

TEST_F(DeviceInfoTest, AFirmwareUpdateIsStoppedOnceAndCompletedOnce) {
    TemporaryFolder folder("ferlo-fw");
    const QString image = QString::fromStdString((folder.path() / "image.bin").string());
    showAmp({"--fw-image", image, "--latency", "2"});
    auto* card = inPanel("fwUpdateWidget");
    ASSERT_NE(card, nullptr);
    auto* update = card->findChild<QObject*>("firmwareUpdateModel");
    ASSERT_NE(update, nullptr);

    QByteArray firmware(60000, '\0');
    // Bytes that vary, so a changed one shows in the final comparison: index 1 gives 7919 >> 3 =
    // 989, stored as 221, and index 2 gives 1979, stored as 187. The sequence repeats every 2048
    // bytes. The largest product, 59999 * 7919, is about 475 million and fits a 32-bit int.
    for (int i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>((i * 7919) >> 3);
    const QString file = QString::fromStdString((folder.path() / "fx50-2.8.0.bin").string());
    {
        // The inner scope closes the file, so its bytes are written out before the model reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(firmware);
    }

    // Nothing goes before the user agreed to this device, this file and its size.
    QMetaObject::invokeMethod(update, "fileChosen", Q_ARG(QUrl, QUrl::fromLocalFile(file)));
    auto* question = waitForItem("zetDialogMessage", 3000);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->property("text").toString(),
              "Update Stage left with \"fx50-2.8.0.bin\" (" + QLocale().formattedDataSize(60000) +
                  ")? Keep the device on and connected until the update is complete.");
    // Gives a transfer that started too early time to reach the log before the zero is checked.
    world.settle(200);
    EXPECT_EQ(sent("supd "), 0);
    world.tap(world.item("zetDialogConfirm"));
    // Past 5 percent the transfer is surely under way, so the stop below interrupts real work.
    ASSERT_TRUE(waitFor([&] { return update->property("progress").toDouble() > 0.05; }, kLimitMs));
    EXPECT_TRUE(update->property("running").toBool());
    EXPECT_TRUE(inPanel("firmwareTitle")->property("text").toString().startsWith("Firmware update: "));
    EXPECT_TRUE(waitFor([&] { return inPanel("firmwareFileName") != nullptr; }, 2000));
    EXPECT_EQ(inPanel("firmwareFileName")->property("text").toString(), "fx50-2.8.0.bin");
    EXPECT_NE(inPanel("firmwareProgress"), nullptr);
    const int percent = qRound(update->property("progress").toDouble() * 100);
    world.tap(reveal(inPanel("firmwareButton")));  // stop
    EXPECT_FALSE(update->property("running").toBool());
    EXPECT_EQ(inPanel("firmwareTitle")->property("text").toString(), "Firmware update");
    // A stop says where it stopped, and that the device keeps its firmware.
    EXPECT_TRUE(waitFor([&] { return notification() != ""; }, 3000));
    EXPECT_TRUE(notification().startsWith("Update stopped at ")) << notification().toStdString();
    EXPECT_TRUE(notification().endsWith(" %: Stage left keeps the firmware it had.")) << notification().toStdString();
    // "Update stopped at " is 18 characters long, so mid(18) begins at the number: "Update stopped
    // at 7 %: ..." leaves "7 %: ...", whose first word is 7.
    const int shown = notification().mid(18).section(' ', 0, 0).toInt();
    EXPECT_GE(shown, percent);
    // `percent` was read before the panel was scrolled and the button tapped, and blocks kept
    // going out meanwhile. The reported figure may therefore be a little higher, but not lower.
    EXPECT_LE(shown, percent + 5);
    // A stopped transfer leaves no image file, so the file read at the end of the test can only
    // come from the second run.
    EXPECT_FALSE(QFile::exists(image));

    // The same file is chosen again, so the stop must have left the model ready for a new transfer
    // from the start.
    QMetaObject::invokeMethod(update, "fileChosen", Q_ARG(QUrl, QUrl::fromLocalFile(file)));
    ASSERT_NE(waitForItem("zetDialogConfirm", 3000), nullptr);
    world.tap(world.item("zetDialogConfirm"));
    EXPECT_TRUE(waitFor(
        [&] { return notification() == "Firmware update completed. Reboot the device to make it effective."; }, 60000));
    EXPECT_FALSE(update->property("running").toBool());
    QFile received(image);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two arrays of
    // 60000 bytes.
    EXPECT_TRUE(received.readAll() == firmware) << "the device's image differs from the file";
}

TEST_F(DeviceInfoTest, AFirmwareFileThatIsRefusedSendsNothing) {
    TemporaryFolder folder("ferlo-fw");
    showAmp();
    auto* update = inPanel("fwUpdateWidget")->findChild<QObject*>("firmwareUpdateModel");
    ASSERT_NE(update, nullptr);
    // Writes a file into the temporary folder and returns its full name. The file is closed when
    // `out` goes out of scope, before the model gets to see it.
    const auto write = [&](const std::string& name, const QByteArray& bytes) {
        QFile out(QString::fromStdString((folder.path() / name).string()));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {write("upper.BIN", "abc"), "Error. Select a valid firmware file. Format must be .bin"},
        {write("empty.bin", ""), "Error: can't parse the selected file."},
        {QString::fromStdString((folder.path() / "missing.bin").string()), "Error: can't read the selected file."},
    };
    for (const auto& c : cases) {
        QMetaObject::invokeMethod(update, "fileChosen", Q_ARG(QUrl, QUrl::fromLocalFile(c.file)));
        // The three messages differ, so one left over from the previous case cannot satisfy this
        // wait.
        EXPECT_TRUE(waitFor([&] { return notification() == c.message; }, 3000)) << c.file.toStdString();
        EXPECT_EQ(world.item("zetDialogMessage"), nullptr);  // nothing to ask
        EXPECT_FALSE(update->property("running").toBool());
    }
    world.settle(200);
    EXPECT_EQ(sent("supd "), 0);
}

TEST_F(DeviceInfoTest, ANewPasswordLocksTheDeviceAndThePromptOpensItAgain) {
    showAmp();
    // The quotation mark makes the password one that needs escaping wherever it is put between
    // quotes.
    const std::string secret = "n3w\"Pa55";
    world.tap(inRow("infoLockRow", "infoTapArea"));
    auto* form = waitForItem("changePasswordPopup", 3000);
    ASSERT_NE(form, nullptr);
    EXPECT_LE(form->width(), 304);
    auto* newField = world.item("newPasswordField");
    auto* repeated = world.item("repeatedPasswordField");
    auto* button = world.item("setPasswordButton");
    // The typing further down depends on this: typeText() sends keys to whichever field has the
    // focus, and the form opens with it in the first field.
    EXPECT_TRUE(newField->hasActiveFocus());
    EXPECT_FALSE(button->isEnabled());

    // A character outside 1 to 126 warns and keeps the button off until it goes.
    newField->setProperty("text", QString::fromUtf8("caf\xC3\xA9"));
    repeated->setProperty("text", QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_NE(waitForItem("passwordAsciiWarning", 2000), nullptr);
    EXPECT_FALSE(button->isEnabled());
    repeated->setProperty("text", QString());
    // Clearing the property leaves the focus where it was, so the next keys land in this field and
    // start from an empty text.
    newField->setProperty("text", QString());
    world.typeText(QString::fromStdString(secret));
    EXPECT_TRUE(waitFor([&] { return world.item("passwordAsciiWarning") == nullptr; }, 2000));
    EXPECT_FALSE(button->isEnabled());  // the two differ
    repeated->forceActiveFocus();
    // Only the beginning of the password, so the hint about differing entries shows while the
    // second one is still incomplete.
    world.typeText("n3w");
    EXPECT_NE(world.item("passwordsDiffer"), nullptr);  // and it says so
    repeated->setProperty("text", QString());
    world.typeText(QString::fromStdString(secret));
    EXPECT_EQ(world.item("passwordsDiffer"), nullptr);
    EXPECT_TRUE(button->isEnabled());
    world.tap(button);

    // The device takes it, the form closes saying so, and the session goes on.
    EXPECT_TRUE(waitFor([&] { return world.item("changePasswordPopup", false) == nullptr; }, kLimitMs));
    EXPECT_EQ(notification(), "Stage left now has the new lock password.");
    EXPECT_EQ(world.core().storageEngine().getPassword(id), secret);
    EXPECT_TRUE(waitFor([&] { return world.core().connectionSet().requiresPassword(id); }, kLimitMs));
    // requiresPassword() and isSecure() answer separate questions: the first turns true with the
    // new lock, while the second has to stay true, since the session already holds the right
    // password.
    EXPECT_TRUE(world.core().connectionSet().isSecure(id));
    EXPECT_TRUE(
        waitFor([&] { return inRow("infoLockRow", "infoTapValue")->property("text").toString() == "xxxxxxxx"; }, 5000));

    // Without the password the device is locked; the prompt opens it again.
    world.core().storageEngine().cachePassword(id, "forgotten");
    auto* prompt = waitForItem("passwordPopup", kLimitMs);
    ASSERT_NE(prompt, nullptr) << "the device did not lock";
    auto* field = world.item("passwordField");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    world.typeText(QString::fromStdString(secret));
    QTest::keyClick(world.window(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return world.core().connectionSet().isSecure(id); }, kLimitMs));
    EXPECT_TRUE(waitFor([&] { return world.item("passwordPopup") == nullptr; }, 5000));

    expectNowhere(secret);
    // The part after the quotation mark is searched as well. A row holding the password in escaped
    // form, with a backslash before the mark, would not contain the whole secret but would contain
    // this piece.
    expectNowhere("Pa55");
}

TEST_F(DeviceInfoTest, AnEmptyPasswordRemovesTheLockOnceTheUserAgreed) {
    showAmp();
    world.tap(inRow("infoLockRow", "infoTapArea"));
    ASSERT_NE(waitForItem("changePasswordPopup", 3000), nullptr);
    world.typeText("x1");
    world.item("repeatedPasswordField")->forceActiveFocus();
    world.typeText("x1");
    world.tap(world.item("setPasswordButton"));
    ASSERT_TRUE(waitFor([&] { return world.core().connectionSet().requiresPassword(id); }, kLimitMs));
    // The first form has to be gone before the row is tapped again, or the lookup below could find
    // the old one.
    ASSERT_TRUE(waitFor([&] { return world.item("changePasswordPopup", false) == nullptr; }, kLimitMs));

    world.tap(inRow("infoLockRow", "infoTapArea"));
    ASSERT_NE(waitForItem("changePasswordPopup", 3000), nullptr);
    auto* button = world.item("setPasswordButton");
    EXPECT_TRUE(button->isEnabled());  // both empty, and the stored one is not
    world.tap(button);
    // Asked first; "Back" keeps the lock.
    auto* question = waitForItem("zetDialogMessage", 3000);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->property("text").toString(),
              "With no password, anyone nearby can control Stage left. Remove its lock password?");
    world.tap(world.item("zetDialogBack"));
    // Time for a removal sent by mistake to take effect before the lock is checked.
    world.settle(300);
    EXPECT_TRUE(world.core().connectionSet().requiresPassword(id));
    // Backing out closed only the question. The form is still open behind it, so the same button
    // is pressed again.
    world.tap(button);
    ASSERT_NE(waitForItem("zetDialogConfirm", 3000), nullptr);
    world.tap(world.item("zetDialogConfirm"));
    EXPECT_TRUE(waitFor([&] { return world.item("changePasswordPopup", false) == nullptr; }, kLimitMs));
    // After the first change's words have had their time.
    EXPECT_TRUE(waitFor([&] { return notification() == "Stage left is no longer locked."; }, 5000));
    EXPECT_TRUE(waitFor([&] { return !world.core().connectionSet().requiresPassword(id); }, kLimitMs));
    EXPECT_TRUE(world.core().connectionSet().isSecure(id));
    EXPECT_EQ(world.core().storageEngine().getPassword(id), "");
}

// A device that will not take the new password: the form says so and stays,
// and the password kept is the one the device still has.
TEST_F(DeviceInfoTest, APasswordTheDeviceRefusesIsNotKept) {
    // The simulator is told to refuse writes to this one path, so connecting works as usual and
    // only the password change fails.
    showAmp({"--refuse-write", "root\\sys\\pwd"});
    world.tap(inRow("infoLockRow", "infoTapArea"));
    ASSERT_NE(waitForItem("changePasswordPopup", 3000), nullptr);
    world.typeText("s3cret");
    world.item("repeatedPasswordField")->forceActiveFocus();
    world.typeText("s3cret");
    world.tap(world.item("setPasswordButton"));
    EXPECT_TRUE(waitFor([&] { return notification() != ""; }, kLimitMs));
    // The wait above ends at the first notification that appears, so this also checks that no
    // other message came before it.
    EXPECT_EQ(notification(), "Stage left did not take the new password: it keeps the one it had.");
    EXPECT_NE(world.item("changePasswordPopup"), nullptr);
    EXPECT_EQ(world.core().storageEngine().getPassword(id), "");
    world.settle(500);
    // After the pause the session is still open and unlocked, so the refused password did not
    // disturb it.
    EXPECT_TRUE(world.core().connectionSet().isSecure(id));
    EXPECT_FALSE(world.core().connectionSet().requiresPassword(id));
}

TEST_F(DeviceInfoTest, TheWifiPasswordIsHiddenAndNeverLogged) {
    showAmp();
    auto* field = inRow("infoWifiPasswordRow", "infoField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("echoMode").toInt(), 2);  // TextInput.Password
    // Passing through the field writes nothing: the device may keep its password to itself.
    field->forceActiveFocus();
    // Tab takes the focus away without an edit. A field that wrote its text on every loss of focus
    // would overwrite the device's password with whatever it shows.
    QTest::keyClick(world.window(), Qt::Key_Tab);
    world.settle(300);
    EXPECT_EQ(sent("write root\\sys\\wifi\\password"), 0);

    field->forceActiveFocus();
    field->setProperty("text", "W1fiSecret");
    QTest::keyClick(world.window(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return itemValue("root\\sys\\wifi\\password") == "W1fiSecret"; }, kLimitMs));
    // The count covers the whole test, so it also shows that the earlier pass added nothing. The
    // row with the path is in the log, and the check below shows that the value is not.
    EXPECT_EQ(sent("write root\\sys\\wifi\\password"), 1);
    expectNowhere("W1fiSecret");
}

}  // namespace
}  // namespace ferlo::testing
