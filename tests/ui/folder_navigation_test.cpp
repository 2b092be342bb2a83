// The device's tree laid out as tabs, sections and control sets, against the
// simulator's amplifier.

#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_float.h"
#include "ui_world.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace ferlo::testing {
namespace {

class FolderNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        id = world.connectSimulator("amp");
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(waitFor([&] { return control("root\\app\\volume") != nullptr; }, 5000));
    }
    void TearDown() override {
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    QQuickItem* control(const char* path) { return world.item(QStringLiteral("control_") + path); }
    QQuickItem* tab(const char* path) { return world.item(QStringLiteral("tab_") + path); }
    bool sent(const std::string& text) {
        const auto& rows = world.core().debugRows().rows();
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find("SENDING: ") != std::string::npos && row.find(text) != std::string::npos;
        });
    }

    UiWorld world;
    std::string id;
};

TEST_F(FolderNavigationTest, TappingATabShowsItsContentAndIsRemembered) {
    // The folder controller starts on the first tab and its first sub-tab.
    EXPECT_NE(control("root\\app\\chain\\gate\\thr"), nullptr);
    EXPECT_EQ(control("root\\app\\tools\\bright"), nullptr);

    QQuickItem* tools = nullptr;
    ASSERT_TRUE(waitFor([&] { return (tools = tab("root\\app\\tools")) != nullptr; }, 3000));
    world.tap(tools);
    EXPECT_TRUE(waitFor([&] { return control("root\\app\\tools\\bright") != nullptr; }, 3000));
    EXPECT_EQ(control("root\\app\\chain\\gate\\thr"), nullptr);
    EXPECT_EQ(tab("root\\app\\tools"), tools);  // the strip stays, its tabs too
    EXPECT_TRUE(tools->property("selected").toBool());
    const Node* selected = world.core().connectionSet().getSelectedFolder(id);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getPath(), "root\\app\\tools");
}

TEST_F(FolderNavigationTest, IconTabsSelectOnTheFirstTapAndSwitchPowerOnTheSecond) {
    auto box = [&](const char* path) -> QQuickItem* {
        QQuickItem* t = nullptr;
        waitFor([&] { return (t = tab(path)) != nullptr; }, 3000);
        if (!t) return nullptr;
        return t->findChild<QQuickItem*>("tabBox");
    };
    ASSERT_NE(box("root\\app\\chain\\drive"), nullptr);
    world.tap(box("root\\app\\chain\\drive"));
    EXPECT_TRUE(waitFor([&] { return control("root\\app\\chain\\drive\\gain") != nullptr; }, 3000));
    EXPECT_FALSE(sent("write root\\app\\chain\\drive\\on_off"));

    world.tap(box("root\\app\\chain\\drive"));  // selected now: the folder's power
    EXPECT_TRUE(waitFor([&] { return sent("write root\\app\\chain\\drive\\on_off"); }, 3000));
    // A long press on another tab switches its power and leaves the selection.
    world.longPress(box("root\\app\\chain\\gate"));
    EXPECT_TRUE(waitFor([&] { return sent("write root\\app\\chain\\gate\\on_off"); }, 3000));
    EXPECT_NE(control("root\\app\\chain\\drive\\gain"), nullptr);
}

TEST_F(FolderNavigationTest, SectionsOpenAndCloseAndKeepTheChoice) {
    ASSERT_TRUE(waitFor([&] { return tab("root\\app\\tools") != nullptr; }, 3000));
    world.tap(tab("root\\app\\tools"));
    // A plain section starts open; its header closes it and the device remembers.
    ASSERT_TRUE(waitFor([&] { return control("root\\app\\tools\\looper\\lvl") != nullptr; }, 3000));
    auto* header = world.item("section_root\\app\\tools\\looper")->findChild<QQuickItem*>("sectionHeader");
    ASSERT_NE(header, nullptr);
    world.tap(header);
    EXPECT_TRUE(waitFor([&] { return control("root\\app\\tools\\looper\\lvl") == nullptr; }, 3000));
    EXPECT_EQ(world.core().connectionSet().getVFolderVisibility(id, "root\\app\\tools\\looper"), false);
    world.tap(header);
    EXPECT_TRUE(waitFor([&] { return control("root\\app\\tools\\looper\\lvl") != nullptr; }, 3000));
}

// A power switch inside a tab or a section header switches the power only:
// the tab is not selected, the section neither opens nor closes.
TEST_F(FolderNavigationTest, APowerSwitchInAHeaderOnlySwitchesThePower) {
    // The amplifier with a power switch on its standard "Tools" tab too.
    QFile original(QStringLiteral(FERLO_FIXTURES_DIR "/amp.browse"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString browse = QString::fromUtf8(original.readAll());
    const QString toolsRow = R"(root\app\tools:{"type":"item","desc":"Tools","item_type":"hfolder"})";
    ASSERT_TRUE(browse.contains(toolsRow));
    browse.replace(
        toolsRow,
        toolsRow + "\r\n" +
            R"(root\app\tools\on_off:{"type":"enum","desc":"On/Off","value":"ON","def":"ON","options":["ON","OFF"]})");
    QTemporaryDir folder;
    QFile fixture(folder.filePath("amp-tools-power.browse"));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write(browse.toUtf8());
    fixture.close();
    // Shown once browsed: the connection request puts it on top.
    const auto other = world.connectSimulator(fixture.fileName(), {}, {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E20"});
    ASSERT_FALSE(other.empty());
    auto switchOf = [](QQuickItem* header) { return UiWorld::find(header, "onOffButton"); };
    ASSERT_TRUE(waitFor([&] { return switchOf(tab("root\\app\\tools")) != nullptr; }, 5000));
    world.settle();

    // The standard tab's switch: the chain stays selected.
    world.tap(switchOf(tab("root\\app\\tools")));
    EXPECT_TRUE(waitFor([&] { return sent("write root\\app\\tools\\on_off:{\"value\":\"OFF\"}"); }, 3000));
    world.settle();
    EXPECT_FALSE(tab("root\\app\\tools")->property("selected").toBool());
    EXPECT_NE(control("root\\app\\chain\\gate\\thr"), nullptr);

    // The section's switch: the looper stays open.
    world.tap(tab("root\\app\\tools")->findChild<QQuickItem*>("tabTitle"));
    ASSERT_TRUE(waitFor([&] { return control("root\\app\\tools\\looper\\lvl") != nullptr; }, 3000));
    auto* header = world.item("section_root\\app\\tools\\looper")->findChild<QQuickItem*>("sectionHeader");
    world.tap(switchOf(header));
    EXPECT_TRUE(waitFor([&] { return sent("write root\\app\\tools\\looper\\on_off:{\"value\":\"ON\"}"); }, 3000));
    world.settle();
    EXPECT_NE(control("root\\app\\tools\\looper\\lvl"), nullptr);
    EXPECT_FALSE(world.core().connectionSet().getVFolderVisibility(other, "root\\app\\tools\\looper").has_value());
}

// The strip of icon tabs is tall enough for the mark under the selected tab.
TEST_F(FolderNavigationTest, TheSelectedIconTabIsMarkedInsideItsStrip) {
    QQuickItem* gate = nullptr;
    ASSERT_TRUE(waitFor([&] { return (gate = tab("root\\app\\chain\\gate")) != nullptr; }, 3000));
    world.settle(500);                                 // the mark fades in
    ASSERT_TRUE(gate->property("selected").toBool());  // the first tab, where the device starts
    auto* mark = gate->findChild<QQuickItem*>("tabUnderline");
    QQuickItem* strip = gate;
    while (strip && strip->objectName() != "tabStrip") strip = strip->parentItem();
    ASSERT_TRUE(mark && strip);
    EXPECT_EQ(strip->height(), 66);

    const QRectF markArea = mark->mapRectToScene(QRectF(0, 0, mark->width(), mark->height()));
    const QRectF stripArea = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
    EXPECT_TRUE(stripArea.contains(markArea))
        << "mark at y " << markArea.y() << ", strip ends at " << stripArea.bottom();
    // And it is drawn: the pixel there is the mark's colour, once its fade is
    // over (on a loaded machine it takes longer than the fade's 333 ms).
    // The strip may still scroll into place, so the mark is looked up at each try.
    QColor wanted, drawn;
    QPoint where;
    const auto markShows = [&] {
        wanted = mark->property("color").value<QColor>();  // the device's colours may arrive late
        where = mark->mapRectToScene(QRectF(0, 0, mark->width(), mark->height())).center().toPoint();
        const QImage frame = world.window()->grabWindow();
        const qreal ratio = frame.devicePixelRatio();
        drawn = frame.pixelColor(QPoint(int(where.x() * ratio), int(where.y() * ratio)));
        return std::abs(drawn.red() - wanted.red()) + std::abs(drawn.green() - wanted.green()) +
                   std::abs(drawn.blue() - wanted.blue()) <=
               12;
    };
    EXPECT_TRUE(waitFor(markShows, 3000)) << drawn.name().toStdString() << " at " << where.x() << "," << where.y()
                                          << " where the mark is " << wanted.name().toStdString();
}

// A strip narrower than its tabs shows an arrow on each side that has more.
TEST_F(FolderNavigationTest, ANarrowTabStripPointsToItsHiddenTabs) {
    world.resize(800, 800);  // the chain's twelve icon tabs no longer fit
    world.settle(800);       // the panes settle into their new widths
    EXPECT_TRUE(waitFor([&] { return world.item("stripRight") != nullptr; }, 3000));
    EXPECT_EQ(world.item("stripLeft"), nullptr);
    world.tap(world.item("stripRight"));
    EXPECT_TRUE(
        waitFor([&] { return world.item("stripLeft") != nullptr && world.item("stripRight") == nullptr; }, 3000));
    world.tap(world.item("stripLeft"));
    EXPECT_TRUE(
        waitFor([&] { return world.item("stripLeft") == nullptr && world.item("stripRight") != nullptr; }, 3000));
}

// A value change of one node is read again by its own control set only.
TEST_F(FolderNavigationTest, AValueChangeTouchesOnlyItsOwnControlSet) {
    auto* gateSet = world.item("set_root\\app\\chain\\gate|");
    // The set after the tab strip: no node of it changes here. (The set above
    // the strip holds the preset selector, whose list the device re-sends, and
    // so notifies, with every poll.)
    auto* topSet = world.item("set_root\\app|root\\app\\chain");
    ASSERT_NE(gateSet, nullptr);
    ASSERT_NE(topSet, nullptr);
    world.settle(600);
    const int gateBefore = gateSet->property("rebuilds").toInt();
    const int topBefore = topSet->property("rebuilds").toInt();
    nodeFloatTransmitData(world.core().connectionSet(), id, "root\\app\\chain\\gate\\thr", -42.0);
    EXPECT_TRUE(waitFor([&] { return gateSet->property("rebuilds").toInt() > gateBefore; }, 3000));
    world.settle(300);
    EXPECT_EQ(topSet->property("rebuilds").toInt(), topBefore);
}

// A long folder (90 sections of ten controls) makes only the controls near
// what the view shows, makes the rest as they scroll into sight and lets go of
// those left far behind.
TEST(LongFolderTest, ControlsAreMadeAsTheyScrollIntoSightAndReleasedFarBehind) {
    UiWorld world;
    ASSERT_TRUE(world.loaded());
    world.resize(1280, 800);
    ASSERT_FALSE(world.connectSimulator("sections:90").empty());
    const auto control = [&](int section) {
        return world.item(QStringLiteral("control_root\\app\\s%1\\p1").arg(section));
    };
    ASSERT_TRUE(waitFor([&] { return control(1) != nullptr; }, 10000));
    world.settle(500);
    EXPECT_EQ(control(90), nullptr);
    EXPECT_EQ(control(30), nullptr);

    auto* view = world.item("folderView");
    ASSERT_NE(view, nullptr);
    // Down to the end in steps, as a wheel would go; the end moves while the
    // sections on the way are made with their real heights.
    for (int step = 0; step < 2000; ++step) {
        const double end = view->property("contentHeight").toDouble() - view->height();
        const double y = view->property("contentY").toDouble();
        if (y >= end && control(90) != nullptr) break;
        view->setProperty("contentY", std::min(y + 200.0, end));
        world.settle(5);
    }
    EXPECT_TRUE(waitFor([&] { return control(90) != nullptr; }, 3000));
    EXPECT_EQ(control(1), nullptr);

    view->setProperty("contentY", 0.0);
    EXPECT_TRUE(waitFor([&] { return control(1) != nullptr; }, 3000));
    EXPECT_TRUE(waitFor([&] { return control(90) == nullptr; }, 3000));
    EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
}

}  // namespace
}  // namespace ferlo::testing
