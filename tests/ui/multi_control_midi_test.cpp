// Multi-control links and the program-change map, driven from the window
// against a simulated amplifier: learn an address, link the drive gain to an
// expression pedal and set the link's range; map a program change and meet
// the duplicate warning.

#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "ui_world.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo::testing {
namespace {

constexpr int kAnswerLimitMs = 5000;

class MultiControlMidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        ferlo::debugRows().clear();
        id = world.connectSimulator("amp");
        ASSERT_FALSE(id.empty());
        world.settle();
    }
    void TearDown() override {
        while (world.window()->property("pageCount").toInt() > 0) QMetaObject::invokeMethod(world.window(), "goBack");
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    QQuickItem* create(const char* type, const std::string& path) {
        return world.createQml("import QtQuick\nimport Ferlo\n" + QByteArray(type) +
                               " {\n  x: 24; y: 24; width: 288\n  physicalId: \"" + QByteArray::fromStdString(id) +
                               "\"\n  path: \"" + QByteArray::fromStdString(path).replace("\\", "\\\\") + "\"\n}\n");
    }

    template <typename T>
    T* node(const std::string& path) {
        return dynamic_cast<T*>(world.core().connectionSet().getNodeFromPath(id, path));
    }

    // Every message sent to the device so far that begins with `prefix`.
    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> out;
        static const std::string marker = "SENDING: ";
        for (const auto& row : ferlo::debugRows().rows()) {
            const auto at = row.find(marker);
            if (at == std::string::npos) continue;
            const auto text = row.substr(at + marker.size());
            if (text.rfind(prefix, 0) == 0) out.push_back(text);
        }
        return out;
    }
    bool wasSent(const std::string& text) const {
        const auto all = sent(text);
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

    UiWorld world;
    std::string id;
};

TEST_F(MultiControlMidiTest, LearnAControllerThenLinkItToTheDriveGainAndSetTheRange) {
    // Controller 2 listens to MIDI CC 4: its learn box shows the address.
    const std::string ctl2 = "root\\app\\ctl\\ctl2";
    auto* card = create("MultiControlDrawer", ctl2);
    auto* learn = UiWorld::find(card, "multiControlLearn");
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(textOf(UiWorld::find(card, "multiControlAddress")), "4");

    world.tap(learn);
    ASSERT_TRUE(waitFor([&] { return wasSent(R"(write root\app\ctl\ctl2\lrn:{"value":"ON"})"); }, kAnswerLimitMs));
    // The device hears a controller move and takes its number as the address.
    auto* address = node<NodeFloat>(ctl2 + "\\opt0_cc");
    ASSERT_TRUE(waitFor([&] { return address->value != 4.0; }, 3 * kAnswerLimitMs));
    EXPECT_NE(UiWorld::find(card, "multiControlLearning"), nullptr);
    world.tap(learn);
    ASSERT_TRUE(waitFor([&] { return wasSent(R"(write root\app\ctl\ctl2\lrn:{"value":"OFF"})"); }, kAnswerLimitMs));
    world.settle(300);
    const auto learnt = QString::number(static_cast<int>(address->value));
    ASSERT_TRUE(waitFor([&] { return textOf(UiWorld::find(card, "multiControlAddress")) == learnt; }, kAnswerLimitMs));

    // The position line follows the moving controller.
    auto* fill = UiWorld::find(card, "multiControlPositionFill");
    ASSERT_NE(fill, nullptr);
    const double before = fill->width();
    ASSERT_TRUE(waitFor([&] { return fill->width() != before; }, kAnswerLimitMs));

    // The drive gain's menu offers every controller; the footswitch has no free slot.
    const std::string gain = "root\\app\\chain\\drive\\gain";
    auto* control = create("NodeFloatDrawer", gain);
    world.tap(UiWorld::find(control, "parameterMenuButton"));
    world.settle();
    ASSERT_NE(world.item("linkPanel"), nullptr);
    EXPECT_EQ(textOf(world.item("linkWidgetHeader")), "Controllers");
    ASSERT_NE(world.item("linkButton_0"), nullptr);
    EXPECT_TRUE(world.item("linkButton_0")->isEnabled());
    EXPECT_FALSE(world.item("linkButton_2")->isEnabled());

    world.tap(world.item("linkButton_0"));
    // The path goes out escaped once.
    ASSERT_TRUE(waitFor(
        [&] { return wasSent(R"(write root\app\ctl\exp1\lnk2\lnk:{"value":"root\\app\\chain\\drive\\gain"})"); },
        kAnswerLimitMs));
    ASSERT_TRUE(waitFor([&] { return textOf(world.item("linkWidgetHeader")) == "Expression 1"; }, kAnswerLimitMs));
    // The editor follows the pending write; the device confirms it at a later poll.
    EXPECT_TRUE(
        waitFor([&] { return node<NodeItem>("root\\app\\ctl\\exp1\\lnk2\\lnk")->value == gain; }, kAnswerLimitMs));

    // The range, in the pedal's percent, reads in the gain's own numbers.
    EXPECT_EQ(textOf(world.item("linkMinText")), "0.0");
    EXPECT_EQ(textOf(world.item("linkMaxText")), "10.0");
    // Sixty steps down the max control's slider, a hundredth of its travel each.
    auto* maxSlider = UiWorld::find(world.item("linkMaxControl"), "floatSlider");
    ASSERT_NE(maxSlider, nullptr);
    maxSlider->forceActiveFocus();
    for (int i = 0; i < 60; ++i) QTest::keyClick(world.window(), Qt::Key_Left);
    ASSERT_TRUE(
        waitFor([&] { return wasSent(R"(write root\app\ctl\exp1\lnk2\max:{"value":40.000000})"); }, kAnswerLimitMs));
    EXPECT_TRUE(waitFor([&] { return textOf(world.item("linkMaxText")) == "4.0"; }, kAnswerLimitMs));
    // Both range texts are in sight inside the 280-wide editor, not cut at its edge.
    const auto sceneRect = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF panel = sceneRect(world.item("linkPanel"));
    for (const char* name : {"linkMinText", "linkMaxText"})
        EXPECT_TRUE(panel.contains(sceneRect(world.item(name)))) << name << " lies outside the link editor";

    // The link mark of the gain's card follows.
    EXPECT_NE(UiWorld::find(control, "linkedMark"), nullptr);
}

TEST_F(MultiControlMidiTest, MapProgramOneAndSeeTheDuplicateWarning) {
    // The preset control's menu names its program-change map.
    auto* preset = create("NodePresetDrawer", "root\\app\\preset");
    world.tap(UiWorld::find(preset, "parameterMenuButton"));
    world.settle();
    auto* entry = world.item("menuEntry_root\\settings\\midi\\pc_map");
    ASSERT_NE(entry, nullptr);
    world.tap(entry);
    world.settle();

    auto* screen = world.item("midiPcScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(textOf(UiWorld::find(screen, "midiPcTitle")), "Program change - Preset");
    EXPECT_FALSE(world.item("midiPcWarning", false)->property("open").toBool());
    // The rows are made again whenever the list changes: look the first one up each time.
    const auto first = [&] { return world.item("midiPcRow_0"); };
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(textOf(UiWorld::find(first(), "pcRowLabel")), "#1:");
    EXPECT_EQ(textOf(UiWorld::find(first(), "pcNumber")), "PC 0");

    // Program 1 now selects the first preset too: the warning opens.
    world.tap(UiWorld::find(first(), "pcPlus"));
    ASSERT_TRUE(waitFor(
        [&] {
            return wasSent(
                R"(write root\settings\midi\pc_map:{"value":[1,1,2,3,4,5,6,7,8,9,10,-1,12,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]})");
        },
        kAnswerLimitMs));
    ASSERT_TRUE(waitFor([&] { return textOf(UiWorld::find(first(), "pcNumber")) == "PC 1"; }, kAnswerLimitMs));
    EXPECT_TRUE(world.item("midiPcWarning", false)->property("open").toBool());

    // Taking the association away closes it again; the row offers to bring it back.
    world.tap(UiWorld::find(first(), "pcToggle"));
    ASSERT_TRUE(waitFor(
        [&] {
            return wasSent(
                R"(write root\settings\midi\pc_map:{"value":[-1,1,2,3,4,5,6,7,8,9,10,-1,12,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]})");
        },
        kAnswerLimitMs));
    ASSERT_TRUE(waitFor([&] { return textOf(UiWorld::find(first(), "pcNumber")).isEmpty(); }, kAnswerLimitMs));
    EXPECT_FALSE(world.item("midiPcWarning", false)->property("open").toBool());
    EXPECT_FALSE(UiWorld::find(first(), "pcPlus")->isEnabled());
}

// On a desktop a right-click on a parameter's card opens the card's menu, as
// its menu button does.
TEST_F(MultiControlMidiTest, ARightClickOnACardOpensItsMenu) {
    struct Case {
        const char* type;
        const char* path;
        const char* menuButton;
    };
    for (const Case& c : {Case{"NodeFloatDrawer", "root\\app\\volume", "parameterMenuButton"},
                          Case{"MultiControlDrawer", "root\\app\\ctl\\exp1", "multiControlMenuButton"}}) {
        SCOPED_TRACE(c.type);
        auto* control = create(c.type, c.path);
        auto* button = UiWorld::find(control, c.menuButton);
        ASSERT_NE(button, nullptr);
        // The menu is made when it first opens.
        EXPECT_EQ(button->findChild<QObject*>("parameterMenu"), nullptr);
        auto* title = UiWorld::find(control, "parameterTitle");
        ASSERT_NE(title, nullptr);
        const QPointF at = title->mapToScene(QPointF(4, title->height() / 2));
        QTest::mouseClick(world.window(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        QObject* menu = nullptr;
        EXPECT_TRUE(waitFor(
            [&] {
                menu = button->findChild<QObject*>("parameterMenu");
                return menu && menu->property("opened").toBool();
            },
            3000));
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(world.window(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !menu->property("visible").toBool(); }, 3000));
        world.destroyCreated();
    }
}

}  // namespace
}  // namespace ferlo::testing
