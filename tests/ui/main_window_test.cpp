// The window against simulated devices: the real QML, the real network link
// on loopback, ferlo-devsim processes as the devices.

#include "base/debug_log.h"
#include "session/application_core.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"
#include "ui/rules/meters_layout.h"
#include "ui_world.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ferlo::testing {
namespace {

constexpr int kConnectLimitMs = 20000;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString(); }
    void TearDown() override {
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    QQuickItem* waitForItem(const QString& name, int limitMs = kConnectLimitMs) {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = world.item(name)) != nullptr; }, limitMs);
        return found;
    }

    QString text(const QString& name) {
        auto* item = world.item(name);
        return item ? item->property("text").toString() : QString();
    }

    // Taps the device's row and waits until its tree is built.
    void connectByTap(const std::string& id) {
        auto* row = waitForItem(QString::fromStdString("deviceRow_" + id));
        ASSERT_NE(row, nullptr) << "the device never appeared in the list";
        world.tap(row);
        ASSERT_TRUE(waitFor([&] { return world.core().connectionSet().isBrowsed(id); }, kConnectLimitMs));
        world.settle();
    }

    // How many messages beginning with `prefix` went out over the device's links
    // (of those the log still holds).
    long sentTo(const std::string& id, const std::string& prefix) {
        const auto* device = world.core().connectionSet().getDevice(id);
        if (!device) return 0;
        long count = 0;
        for (const auto& connection : device->connections) {
            const std::string marker = "Connection (" + connection->connectionId + "): SENDING: " + prefix;
            const auto& rows = ferlo::debugRows().rows();
            count += std::count_if(rows.begin(), rows.end(),
                                   [&](const std::string& row) { return row.find(marker) != std::string::npos; });
        }
        return count;
    }

    UiWorld world;
};

TEST_F(MainWindowTest, TappingADeviceConnectsItAndShowsItsHeader) {
    const auto id = world.addSimulator("amp");
    ASSERT_FALSE(id.empty());
    EXPECT_NE(world.item("welcomeView"), nullptr);  // nothing chosen yet

    connectByTap(id);

    auto* row = world.item(QString::fromStdString("deviceRow_" + id));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(waitFor([&] { return world.item("deviceView") != nullptr; }, 5000));
    EXPECT_EQ(text("headerTitle"), "Stage left");  // the alias
    EXPECT_EQ(text("headerSubtitle"), "Ferlo FX50 - Ferlo Audio");
    EXPECT_EQ(text("deviceName"), "Stage left");
    // Browsed and shown: the selection bar is out, no ring turns.
    EXPECT_TRUE(waitFor([&] { return world.number("selectionBar", "width") > 0; }, 2000));
    EXPECT_EQ(world.item("connectingRing"), nullptr);
    // Its meters: two inputs and two outputs of the fixture.
    EXPECT_NE(world.item("inputMeters"), nullptr);
    EXPECT_NE(world.item("outputMeters"), nullptr);
    EXPECT_EQ(world.item("passwordPopup"), nullptr);
}

// A new level moves its bar from where it was to the new length over a third
// of a second: not at once, and not left behind.
TEST_F(MainWindowTest, AMeterBarMovesToANewLevelInAThirdOfASecond) {
    // The simulator's levels stay still: only the test moves one.
    const auto id = world.connectSimulator("amp", {}, {"--live-interval", "3600000"});
    ASSERT_FALSE(id.empty());
    QQuickItem* inputs = nullptr;
    ASSERT_TRUE(waitFor([&] { return (inputs = world.item("inputMeters")) != nullptr; }, 10000));
    world.settle(600);
    auto* bar = UiWorld::find(inputs, "meterBar");  // the first input, "In L"
    ASSERT_NE(bar, nullptr);
    const double area = bar->parentItem()->width();
    const double before = bar->width();
    EXPECT_NEAR(before, meterBarLength(meterFraction(-24.3, -60, 0), area), 0.5);  // the fixture's level

    // A new level as a poll brings it; the poll itself is held for two seconds
    // (once the one in flight, if any, is in), or it would bring the
    // simulator's level back.
    auto& devices = world.core().connectionSet();
    devices.requestPriority(id);
    world.settle(200);
    devices.getDevice(id)->nodesSystem->interpretMessage(R"(root\sys\_meters\_inL:{"value":-6.0})");
    const double after = meterBarLength(meterFraction(-6.0, -60, 0), area);
    ASSERT_GT(after - before, 50);
    QElapsedTimer moving;
    moving.start();
    EXPECT_NEAR(bar->width(), before, 0.5);  // it starts from where it was
    ASSERT_TRUE(waitFor([&] { return std::abs(bar->width() - after) < 0.5; }, 3000)) << bar->width();
    EXPECT_GE(moving.elapsed(), 250);
    EXPECT_LE(moving.elapsed(), 1500);
    devices.releasePriority(id);
}

// Two devices of one model: the page's controls follow the device shown, not
// the one shown first.
TEST_F(MainWindowTest, SwitchingBetweenTwoDevicesOfOneModelMovesEveryControlToTheShownOne) {
    const auto first = world.addSimulator("amp");
    const auto second = world.addSimulator("amp", {}, {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E20"});
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(second, "3C:71:BF:4A:2E:22");
    connectByTap(first);
    connectByTap(second);  // the second one is shown now
    auto& devices = world.core().connectionSet();
    // Only the second device's volume differs from the fixture's.
    nodeFloatTransmitData(devices, second, "root\\app\\volume", -30.0);
    world.settle(300);
    ASSERT_EQ(world.core().highlightedDevices().getHighlightedPhysicalID(), second);

    world.tap(world.item(QString::fromStdString("deviceRow_" + first)));
    world.settle();
    world.tap(world.item(QString::fromStdString("deviceRow_" + second)));
    world.settle();
    ASSERT_EQ(world.core().highlightedDevices().getHighlightedPhysicalID(), second);

    auto* volume = waitForItem("control_root\\app\\volume", 5000);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(UiWorld::find(volume, "floatValueField")->property("text").toString().toStdString(),
              "-30.0dB");  // the shown device's value

    ferlo::debugRows().clear();
    world.dragRight(UiWorld::find(volume, "floatSliderHandle"), 6, 8);
    EXPECT_TRUE(waitFor([&] { return sentTo(second, "write root\\app\\volume") > 0; }, 5000));
    EXPECT_EQ(sentTo(first, "write root\\app\\volume"), 0);
    // The first device's own value stays where its simulator has it.
    world.settle(600);
    const auto* untouched = dynamic_cast<NodeFloat*>(devices.getNodeFromPath(first, "root\\app\\volume"));
    ASSERT_NE(untouched, nullptr);
    EXPECT_FALSE(untouched->candidateValue.has_value());
    EXPECT_EQ(untouched->value, -12.0);

    // The device shown first goes: the page of the second keeps its cards.
    world.core().connectionSupervisor().requestDisconnection(first);
    ASSERT_TRUE(waitFor([&] { return !devices.isConnected(first); }, kConnectLimitMs));
    world.settle();
    volume = world.item("control_root\\app\\volume");
    auto* preset = world.item("control_root\\app\\preset");
    ASSERT_TRUE(volume && preset);
    EXPECT_NE(UiWorld::find(volume, "floatCard"), nullptr);
    EXPECT_NE(UiWorld::find(preset, "presetCard"), nullptr);
}

TEST_F(MainWindowTest, ADeviceAddedByItsAddressIsListed) {
    const int port = world.startSimulator("amp");
    ASSERT_GT(port, 0);
    world.tap(world.item("addDeviceAddress"));
    world.typeText(QStringLiteral("127.0.0.1:%1").arg(port));
    world.tap(world.item("addDeviceButton"));
    EXPECT_NE(waitForItem("deviceRow_3C:71:BF:4A:2E:12"), nullptr);
    EXPECT_NE(waitForItem("notificationBar", 5000), nullptr);
    EXPECT_EQ(world.core().storageEngine().getTcpAddress("3C:71:BF:4A:2E:12"), "127.0.0.1:" + std::to_string(port));
}

// On a desktop a right-click does what a long press does. A device the user
// disconnects is no lost connection.
TEST_F(MainWindowTest, LongPressOrRightClickDisconnectsAndTheWelcomeViewReturns) {
    for (const bool rightClick : {false, true}) {
        SCOPED_TRACE(rightClick ? "right-click" : "long press");
        // A device of its own each time.
        const auto id = world.addSimulator(
            "amp", {}, {"--device-id", rightClick ? "FERLO-FX50-HW2-A3C71BF4A2E30" : "FERLO-FX50-HW2-A3C71BF4A2E20"});
        connectByTap(id);
        auto* row = world.item(QString::fromStdString("deviceRow_" + id));
        ASSERT_NE(row, nullptr);
        if (rightClick) {
            const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
            QTest::mouseClick(world.window(), Qt::RightButton, Qt::NoModifier, centre);
        } else {
            world.longPress(row);
        }
        EXPECT_TRUE(waitFor([&] { return !world.core().connectionSet().isConnected(id); }, kConnectLimitMs));
        EXPECT_TRUE(waitFor([&] { return world.item("welcomeView") != nullptr; }, 5000));
        world.settle();
        EXPECT_EQ(world.item("notificationBar"), nullptr);
    }
}

// A device lost while shown does not just vanish: the page stays with it,
// inactive, and says it is reconnecting; once the user looks elsewhere (here:
// asks to disconnect it) the welcome view returns.
TEST_F(MainWindowTest, ADeviceLostWhileShownStaysShownAsReconnecting) {
    const auto id = world.addSimulator("amp");
    connectByTap(id);
    ASSERT_NE(world.item("deviceView"), nullptr);
    world.killSimulator(0);
    EXPECT_TRUE(waitFor([&] { return !world.core().connectionSet().isBrowsed(id); }, kConnectLimitMs));
    ASSERT_TRUE(waitFor([&] { return world.item("deviceAwayBanner") != nullptr; }, 5000));
    EXPECT_EQ(text("deviceAwayText"), "Reconnecting to Stage left\u2026");
    EXPECT_TRUE(waitFor([&] { return world.item("notificationText") != nullptr; }, 5000));
    EXPECT_EQ(text("notificationText"), "Lost connection to Stage left");
    EXPECT_NE(world.item("deviceView"), nullptr);
    EXPECT_EQ(world.item("welcomeView"), nullptr);
    auto* row = world.item(QString::fromStdString("deviceRow_" + id));
    ASSERT_NE(row, nullptr);
    world.longPress(row);
    EXPECT_TRUE(waitFor([&] { return world.item("welcomeView") != nullptr; }, 5000));
}

// The prompt takes the keys at once, and says when the device refused what was sent.
TEST_F(MainWindowTest, AProtectedDeviceIsCoveredUntilTheRightPasswordIsGiven) {
    const auto id = world.addSimulator("roaster", "s3cret");
    ASSERT_FALSE(id.empty());
    connectByTap(id);

    auto* prompt = waitForItem("passwordPopup", 5000);
    ASSERT_NE(prompt, nullptr) << "the prompt never showed";
    EXPECT_EQ(text("passwordDeviceId"), QString::fromStdString(id));  // never the alias
    EXPECT_GT(world.number("passwordOverlay", "opacity"), 0);
    EXPECT_EQ(world.item("passwordWrong"), nullptr);
    // The device's controls are out of the keyboard's reach too.
    EXPECT_FALSE(world.item("folderView", false)->isEnabled());

    // A wrong password, typed without a click and sent with Enter.
    world.typeText("wrong");
    QTest::keyClick(world.window(), Qt::Key_Return);
    EXPECT_EQ(world.core().storageEngine().getPassword(id), "wrong");
    EXPECT_TRUE(waitFor([&] { return world.item("passwordWrong") != nullptr; }, kConnectLimitMs));
    EXPECT_EQ(text("passwordWrong"), "Wrong password");
    EXPECT_FALSE(world.core().connectionSet().isSecure(id));
    EXPECT_NE(world.item("passwordPopup"), nullptr);

    auto* field = world.item("passwordField");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus());
    field->setProperty("text", QString());
    world.typeText("s3cret");
    world.tap(world.item("passwordSend"));
    EXPECT_EQ(world.item("passwordWrong"), nullptr);  // a new try starts without the word
    EXPECT_TRUE(waitFor([&] { return world.core().connectionSet().isSecure(id); }, kConnectLimitMs));
    EXPECT_TRUE(waitFor([&] { return world.item("passwordPopup") == nullptr; }, 5000));
    EXPECT_TRUE(waitFor([&] { return world.item("passwordOverlay") == nullptr; }, 5000));
    EXPECT_EQ(text("headerTitle"), "Lab roaster");
}

TEST_F(MainWindowTest, ASecondaryScreenClosesWhenItsDeviceIsLost) {
    const auto id = world.addSimulator("amp");
    connectByTap(id);

    QQmlComponent content(world.window() ? qmlEngine(world.window()) : nullptr);
    content.setData("import QtQuick\nRectangle { implicitHeight: 200; color: \"transparent\" }", QUrl());
    QVariant page;
    ASSERT_TRUE(QMetaObject::invokeMethod(world.window(), "openSecondaryScreen", Q_RETURN_ARG(QVariant, page),
                                          Q_ARG(QVariant, QString::fromStdString(id)),
                                          Q_ARG(QVariant, QVariant::fromValue(&content)), Q_ARG(QVariant, false)));
    world.settle();
    ASSERT_NE(world.item("secondaryScreen"), nullptr);

    world.killSimulator(0);
    EXPECT_TRUE(waitFor([&] { return world.item("secondaryScreen", false) == nullptr; }, kConnectLimitMs));
    EXPECT_EQ(world.window()->property("pageCount").toInt(), 0);
}

TEST_F(MainWindowTest, ASecondaryScreenOfADeviceWithoutPasswordIsRefused) {
    const auto id = world.addSimulator("roaster", "s3cret");
    connectByTap(id);
    QQmlComponent content(qmlEngine(world.window()));
    content.setData("import QtQuick\nItem {}", QUrl());
    QVariant page;
    QMetaObject::invokeMethod(world.window(), "openSecondaryScreen", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, QString::fromStdString(id)),
                              Q_ARG(QVariant, QVariant::fromValue(&content)), Q_ARG(QVariant, false));
    EXPECT_TRUE(page.isNull() || page.value<QObject*>() == nullptr);
    EXPECT_EQ(world.window()->property("pageCount").toInt(), 0);
    EXPECT_EQ(world.core().debugRows().rows().back(),
              "SecondaryScreenContainer: will not open secondaryScreen because communication is not secure.");
}

TEST_F(MainWindowTest, ANewDeviceColourReThemesTheViewWithoutReconnecting) {
    const auto id = world.addSimulator("amp");
    connectByTap(id);
    auto primary = [&] {
        auto* bar = world.item("selectionBar");
        return bar ? bar->property("color").value<QColor>() : QColor();
    };
    const QColor before = primary();
    nodeItemTransmitData(world.core().connectionSet(), id, "root\\sys\\color", "1e88e5");
    EXPECT_TRUE(waitFor([&] { return primary() != before; }, 10000));
    EXPECT_GT(primary().blueF(), primary().redF());  // now a blue device
    EXPECT_TRUE(world.core().connectionSet().isBrowsed(id));
}

TEST_F(MainWindowTest, TheInterfaceMenuPointsToTheSystemSettingsWhenNoLinkHasASwitch) {
    world.tap(world.item("interfaceIcons"));
    EXPECT_NE(waitForItem("interfaceMenuHint", 3000), nullptr);
}

// Names and addresses come from the device: nothing in them may break a view,
// and a logo that cannot be fetched leaves the packaged one without delay.
// (Right-to-left letters do not survive the simulator's Latin-1 wire; the
// alias keeps its control characters and markup.)
TEST_F(MainWindowTest, StrangeNamesAndAnUnreachableLogoBreakNothing) {
    QFile original(QStringLiteral(FERLO_FIXTURES_DIR "/amp.browse"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString browse = QString::fromUtf8(original.readAll());
    const QString longName = QString::fromUtf8("Überlange Gerätebezeichnung ").repeated(12);
    browse.replace(R"(root\sys\_name:{"type":"item","desc":"Name","value":"Ferlo FX50"})",
                   QStringLiteral(R"(root\sys\_name:{"type":"item","desc":"Name","value":"%1"})").arg(longName));
    browse.replace(
        R"(root\sys\alias:{"type":"item","desc":"Alias","value":"Stage left"})",
        R"(root\sys\alias:{"type":"item","desc":"Alias","value":"\u05e9\u05dc\u05d5\u05dd\u0007\t<b>x</b>"})");
    browse.replace(R"(root\sys\_logo:{"type":"item","desc":"Logo","value":""})",
                   R"(root\sys\_logo:{"type":"item","desc":"Logo","value":"http://127.0.0.1:9/logo.png"})");
    QTemporaryDir folder;
    QFile fixture(folder.filePath("strange.browse"));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write(browse.toUtf8());
    fixture.close();

    world.resize(412, 800);
    const auto id = world.connectSimulator(fixture.fileName());
    ASSERT_FALSE(id.empty());
    world.settle(800);

    auto* title = world.item("headerTitle");
    ASSERT_NE(title, nullptr);
    // Shown as plain text, markup and control characters included.
    EXPECT_TRUE(title->property("text").toString().endsWith("\t<b>x</b>"))
        << title->property("text").toString().toStdString();
    EXPECT_EQ(title->property("textFormat").toInt(), Qt::PlainText);
    // Scaled into the header, never wider than the window.
    const QRectF shown = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    EXPECT_LE(shown.right(), world.window()->width());
    auto* subtitle = world.item("headerSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_LE(subtitle->mapRectToScene(QRectF(0, 0, subtitle->width(), subtitle->height())).right(),
              world.window()->width());
    EXPECT_EQ(world.number("appHeader", "height"), 64);
    // The logo stays the packaged one: the address answers nothing.
    EXPECT_EQ(world.number("deviceLogo", "opacity", false), 0);
}

// The width classes: a phone gets the drawer and the floating button, a
// tablet the side pane and the header's menu, a desktop the information pane.
TEST_F(MainWindowTest, TheLayoutFollowsTheWindowWidth) {
    const auto id = world.addSimulator("amp");
    connectByTap(id);
    struct Case {
        int width;
        bool sidePane, floatingButton, menuButton;
    };
    const Case cases[] = {
        {768, false, true, true}, {769, true, false, true}, {980, true, false, true}, {981, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        world.resize(c.width, 800);
        world.settle();
        EXPECT_EQ(world.item("sidePane") != nullptr, c.sidePane);
        EXPECT_EQ(world.item("openDeviceListButton") != nullptr, c.floatingButton);
        EXPECT_EQ(world.item("headerMenuButton") != nullptr, c.menuButton);
        EXPECT_EQ(world.number("infoPane", "width", false) > 0, !c.menuButton);
    }
}

}  // namespace
}  // namespace ferlo::testing
