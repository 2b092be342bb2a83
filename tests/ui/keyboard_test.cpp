// The window from the keyboard: Tab moves a visible focus through every
// control, the arrow keys step a slider or a selector, Space and Enter act.

#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node.h"
#include "tree/node_float.h"
#include "ui_world.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace ferlo::testing {
namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        id = world.connectSimulator("amp");
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(waitFor([&] { return world.item("control_root\\app\\volume") != nullptr; }, 5000));
        world.settle();
    }
    void TearDown() override { EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString(); }

    QQuickItem* focused() const { return world.window()->activeFocusItem(); }

    static bool within(const QQuickItem* item, const QString& ancestorName) {
        for (; item; item = item->parentItem()) {
            if (item->objectName() == ancestorName) return true;
        }
        return false;
    }

    static QQuickItem* visibleRingIn(QQuickItem* item) {
        if (!item || !item->isVisible()) return nullptr;
        if (item->objectName() == "focusRing") return item;
        for (auto* child : item->childItems()) {
            if (auto* ring = visibleRingIn(child)) return ring;
        }
        return nullptr;
    }

    void press(Qt::Key key) {
        QTest::keyClick(world.window(), key);
        world.settle(80);
    }

    // Presses Tab until the focused item is what `wanted` looks for.
    bool tabTo(const std::function<bool(QQuickItem*)>& wanted, int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            press(Qt::Key_Tab);
            if (focused() && wanted(focused())) return true;
        }
        return false;
    }

    bool sent(const std::string& text) const {
        const auto& rows = ferlo::debugRows().rows();
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find("SENDING: ") != std::string::npos && row.find(text) != std::string::npos;
        });
    }

    double volume() {
        auto* node = dynamic_cast<NodeFloat*>(world.core().connectionSet().getNodeFromPath(id, "root\\app\\volume"));
        return node ? node->getActualValue() : 0;
    }

    UiWorld world;
    std::string id;
};

// Every stop Tab makes is marked on screen: a ring, or a text field's own cursor and frame.
TEST_F(KeyboardTest, TabMovesAVisibleFocusThroughTheWindow) {
    world.tap(world.item("addDeviceAddress"));
    ASSERT_TRUE(focused() != nullptr);
    std::set<QString> kinds;
    QQuickItem* previous = focused();
    for (int i = 0; i < 45; ++i) {
        press(Qt::Key_Tab);
        QQuickItem* now = focused();
        ASSERT_NE(now, nullptr) << "Tab " << i << " left the focus nowhere";
        EXPECT_NE(now, previous) << "Tab " << i << " did not move from " << now->objectName().toStdString();
        const bool textField = now->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
        QQuickItem* ring = visibleRingIn(now);
        EXPECT_TRUE(textField || ring) << "Tab " << i << ": nothing shows the focus on " << now->metaObject()->className()
                                       << " " << now->objectName().toStdString();
        // In sight: the page scrolls to what has the focus.
        const QRectF area = now->mapRectToScene(QRectF(0, 0, now->width(), now->height()));
        EXPECT_GE(area.top(), 0) << "Tab " << i << " " << now->objectName().toStdString();
        EXPECT_LE(area.bottom(), world.window()->height()) << "Tab " << i << " " << now->objectName().toStdString();
        kinds.insert(now->objectName());
        previous = now;
    }
    // The walk went past the device list into the device's controls.
    EXPECT_TRUE(kinds.count("floatSlider"));
    EXPECT_TRUE(kinds.count("floatValueField"));
    EXPECT_TRUE(kinds.count("onOffButton") || kinds.count("focusStop"));
}

TEST_F(KeyboardTest, ArrowsStepAndSpaceOrEnterAct) {
    // A slider: one hundredth of its travel per arrow key.
    ASSERT_TRUE(tabTo([](QQuickItem* item) {
        return item->objectName() == "floatSlider" && within(item, "control_root\\app\\volume");
    }));
    const double before = volume();
    press(Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return sent("write root\\app\\volume"); }, 3000));
    EXPECT_GT(volume(), before);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_LT(volume(), before);

    // A standard tab: Enter selects it.
    ASSERT_TRUE(tabTo([](QQuickItem* item) {
        return item->objectName() == "focusStop" && within(item, "tab_root\\app\\tools");
    }));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return world.item("control_root\\app\\tools\\bright") != nullptr; }, 3000));
    const Node* selected = world.core().connectionSet().getSelectedFolder(id);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getPath(), "root\\app\\tools");

    // A section's header and its power switch: Space acts on each alone.
    const QString looper = "section_root\\app\\tools\\looper";
    ASSERT_TRUE(tabTo([&](QQuickItem* item) {
        return item->objectName() == "focusStop" && within(item, looper) && !within(item, "onOffButton");
    }));
    press(Qt::Key_Tab);
    ASSERT_TRUE(within(focused(), "onOffButton"));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return sent(R"(write root\app\tools\looper\on_off:{"value":"ON"})"); }, 3000));
    EXPECT_NE(world.item("control_root\\app\\tools\\looper\\lvl"), nullptr);
    QTest::keyClick(world.window(), Qt::Key_Backtab, Qt::ShiftModifier);
    world.settle(80);
    press(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return world.item("control_root\\app\\tools\\looper\\lvl") == nullptr; }, 3000));
    EXPECT_EQ(world.core().connectionSet().getVFolderVisibility(id, "root\\app\\tools\\looper"), false);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return world.item("control_root\\app\\tools\\looper\\lvl") != nullptr; }, 3000));

    // A selector: the arrows step through its options, Enter opens the list,
    // where the arrows move and Enter chooses.
    ASSERT_TRUE(tabTo([](QQuickItem* item) {
        return item->objectName() == "focusStop" && within(item, "control_root\\app\\tools\\looper\\place");
    }));
    QQuickItem* face = focused();
    press(Qt::Key_Right);  // Post, the last, wraps to Pre
    EXPECT_TRUE(waitFor([&] { return sent(R"(write root\app\tools\looper\place:{"value":"Pre"})"); }, 3000));
    press(Qt::Key_Return);
    ASSERT_NE(world.item("enumOption_0"), nullptr);  // the list is open
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return sent(R"(write root\app\tools\looper\place:{"value":"Post"})"); }, 3000));
    world.settle(300);
    EXPECT_EQ(world.item("enumOption_0"), nullptr);
    EXPECT_EQ(focused(), face);  // back where it was
}

}  // namespace
}  // namespace ferlo::testing
