// The list controls (preset, parameter list, colour, tempo), each made from a
// line of QML inside the real window, against the simulated amplifier.

#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "tree/color.h"
#include "tree/node_enum.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"
#include "ui/rules/color_control_rules.h"
#include "ui_world.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ferlo::testing {
namespace {

// Upper limit for the waits on a sent message or a changed node value. The plain settle calls are
// for pauses that have no such condition to watch.
constexpr int kAnswerLimitMs = 5000;

// An item of a control itself (not of the pages under it), when shown.
QQuickItem* findInside(QQuickItem* from, const QString& objectName) {
    // An invisible item ends the search of its whole branch, so null means either absent or not
    // shown. The tempo test relies on this to tell its two lock items apart.
    if (!from || !from->isVisible()) return nullptr;
    if (from->objectName() == objectName) return from;
    // Depth first in child order, so the first visible match wins when several items share a name.
    for (auto* child : from->childItems())
        if (auto* found = findInside(child, objectName)) return found;
    return nullptr;
}

// Every test starts with its own window and a fresh connection to the simulated amplifier. Tests
// act through taps on the created control, then compare three things: the message sent, the node
// in the application's tree and what the control shows.
class ListControlsTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test body be skipped, so tests can use the window and id
    // without checking them again.
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        id = world.connectSimulator("amp");
        ASSERT_FALSE(id.empty());
        world.settle(100);
    }
    // The created controls go first and the window settles before the warnings are read, so a
    // warning raised while a control is being destroyed also fails the test.
    void TearDown() override {
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    // A control for a node of the amplifier, laid over the window's pages.
    QQuickItem* create(const QString& type, const QString& path, const QString& extra = {}) {
        // QML would read a single backslash in a string literal as an escape, so root\app is
        // written as root\\app in the source. The extra text lands unquoted after the path, so it
        // can hold whole property bindings such as selectEnabled: false.
        const QString qml = QStringLiteral("import QtQuick\nimport Ferlo\n%1 { x: 20; y: 20; width: 320; "
                                           "physicalId: \"%2\"; path: \"%3\"; %4 }")
                                .arg(type, QString::fromStdString(id), QString(path).replace("\\", "\\\\"), extra);
        return world.createQml(qml.toUtf8(), 400);  // the card comes in before it takes taps
    }

    static QQuickItem* inside(QQuickItem* from, const QString& objectName) { return findInside(from, objectName); }

    Node* node(const std::string& path) { return world.core().connectionSet().getNodeFromPath(id, path); }
    // Reads the application's tree, not the screen. A missing node or one of another type gives an
    // empty string, which matches none of the names the tests expect.
    std::string selected(const std::string& path) {
        auto* selector = dynamic_cast<NodeParList*>(node(path));
        return selector ? selector->value : "";
    }

    // Waits for a message the application sent.
    bool sent(const std::string& message) {
        // The message must follow "SENDING: " directly, but the row may go on after it. All the
        // rows held are searched, so a message equal to an earlier one is satisfied by that
        // earlier row.
        return waitFor(
            [&] {
                const auto& rows = debugRows().rows();
                return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
                    return row.find("SENDING: " + message) != std::string::npos;
                });
            },
            kAnswerLimitMs);
    }

    // The ASSERTs leave only this helper, not the calling test, which carries on after a failure.
    // The pause before the lookup gives the menu time to open, as its entries are searched for by
    // name.
    void chooseMenuEntry(QQuickItem* menuButton, const QString& key) {
        ASSERT_NE(menuButton, nullptr);
        world.tap(menuButton);
        world.settle(200);
        auto* entry = world.item("menuEntry_" + key);
        ASSERT_NE(entry, nullptr) << key.toStdString();
        world.tap(entry);
        world.settle(200);
    }

    UiWorld world;
    std::string id;
};

// Gives an empty string when the control shows no selector text.
QString faceOf(QQuickItem* control) {
    auto* text = findInside(control, "listSelectorText");
    return text ? text->property("text").toString() : QString();
}

TEST_F(ListControlsTest, ParameterListChoosesFromThePopUpAndSteps) {
    const std::string path = "root\\app\\chain\\amp\\model";
    auto* control = create("NodeParListDrawer", QString::fromStdString(path));
    ASSERT_NE(control, nullptr);
    EXPECT_GT(control->implicitWidth(), 0);
    EXPECT_EQ(faceOf(control), "Brit Crunch");

    world.tap(inside(control, "listSelectorFace"));
    world.settle(200);
    ASSERT_NE(world.item("listSelectorList"), nullptr);
    auto* row = world.item("listSelectorRow_3");
    ASSERT_NE(row, nullptr);
    // Rows count from 0 and labels from 1, so row 3 carries the number 4.
    EXPECT_EQ(row->property("label").toString(), "4 - Tweed Deluxe");  // a list without groups
    EXPECT_TRUE(world.item("listSelectorRow_1")->property("selected").toBool());
    world.tap(row);
    EXPECT_TRUE(sent(R"(write root\app\chain\amp\model:{"value":"Tweed Deluxe"})"));
    EXPECT_TRUE(waitFor([&] { return selected(path) == "Tweed Deluxe"; }, kAnswerLimitMs));
    EXPECT_EQ(faceOf(control), "Tweed Deluxe");

    // The steps go on from Tweed Deluxe in row 3: next gives rows 4, 5 and 6, then wraps to row 0.
    // The last step, previous from row 0, wraps the other way back to row 6.
    struct Step {
        const char* button;
        const char* expected;
    };
    // Seven named models: from the last one, next wraps around to the first.
    const Step steps[] = {{"listSelectorNext", "Hot Rod Lead"}, {"listSelectorNext", "Modern Hi-Gain"},
                          {"listSelectorNext", "Bass 300"},     {"listSelectorNext", "US Clean 65"},
                          {"listSelectorPrevious", "Bass 300"}};
    // Each choice must reach the tree before the next tap, because a step is relative to the
    // current selection.
    for (const auto& step : steps) {
        world.tap(inside(control, step.button));
        EXPECT_TRUE(waitFor([&] { return selected(path) == step.expected; }, kAnswerLimitMs)) << step.expected;
    }

    // For a path without a usable node the control is still created, but takes up no space.
    auto* missing = create("NodeParListDrawer", "root\\app\\chain\\amp\\nothing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->implicitWidth(), 0);
    EXPECT_EQ(missing->implicitHeight(), 0);
}

TEST_F(ListControlsTest, PresetSelectsAndSavesUnderANewName) {
    const std::string path = "root\\app\\preset";
    auto* control = create("NodePresetDrawer", QString::fromStdString(path));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(faceOf(control), "1C - Blues Lead");

    world.tap(inside(control, "listSelectorFace"));
    world.settle(200);
    auto* row = world.item("listSelectorRow_8");
    ASSERT_NE(row, nullptr);
    // Slots are labelled in banks of three: 8 / 3 = 2 gives bank 3, and remainder 2 gives the
    // letter C. By the same count slot 11, used below, is 4C.
    EXPECT_EQ(row->property("label").toString(), "3C - Slapback");
    world.tap(row);
    EXPECT_TRUE(sent(R"(write root\app\preset:{"value":"Slapback"})"));
    EXPECT_TRUE(waitFor([&] { return selected(path) == "Slapback"; }, kAnswerLimitMs));

    world.tap(inside(control, "listSelectorNext"));
    EXPECT_TRUE(waitFor([&] { return selected(path) == "Shimmer Pad"; }, kAnswerLimitMs));
    world.tap(inside(control, "listSelectorPrevious"));
    EXPECT_TRUE(waitFor([&] { return selected(path) == "Slapback"; }, kAnswerLimitMs));

    // Save as: the prompt comes pre-filled; a quote in the name stays inside the JSON.
    chooseMenuEntry(inside(control, "presetSaveButton"), "save_as");
    auto* field = world.item("popupInputField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), "Slapback");
    // The last two bytes are an accented e in UTF-8. It is dropped before sending, while the space
    // in front of it stays, hence the trailing space in every expected name below.
    field->setProperty("text", QString::fromUtf8("Stage \"A\" \xC3\xA9"));
    world.tap(world.item("popupWithInputFieldOk"));
    EXPECT_TRUE(sent(R"(write root\app\preset:{"value":"Stage \"A\" ","save":"save"})"));
    // The backslashes belong to the JSON only; the tree holds the name with plain quotes.
    EXPECT_TRUE(waitFor([&] { return selected(path) == "Stage \"A\" "; }, kAnswerLimitMs));
    const auto* list = dynamic_cast<NodeList*>(node("root\\mem\\pst_lst"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->value.at(11), "Stage \"A\" ");  // the first free slot
    // The face follows once the earlier choice's candidate has given way to the device's value.
    EXPECT_TRUE(waitFor([&] { return faceOf(control) == "4C - Stage \"A\" "; }, kAnswerLimitMs))
        << faceOf(control).toStdString();

    // Overwrite: no name, no prompt.
    chooseMenuEntry(inside(control, "presetSaveButton"), "save");
    // An empty value together with the save key stands for the current preset, so no name is sent.
    EXPECT_TRUE(sent(R"(write root\app\preset:{"value":"","save":"save"})"));
    EXPECT_EQ(world.item("popupInputField"), nullptr);
}

TEST_F(ListControlsTest, PresetWithSelectingOffStillSaves) {
    auto* control = create("NodePresetDrawer", "root\\app\\preset", "selectEnabled: false");
    ASSERT_NE(control, nullptr);
    world.tap(inside(control, "listSelectorFace"));
    world.settle(200);
    EXPECT_EQ(world.item("listSelectorList"), nullptr);
    world.tap(inside(control, "listSelectorNext"));
    // A fixed pause instead of waitFor, since no change is expected: it gives an unwanted
    // selection time to show up before the check.
    world.settle(300);
    EXPECT_EQ(selected("root\\app\\preset"), "Blues Lead");

    chooseMenuEntry(inside(control, "presetSaveButton"), "save");
    EXPECT_TRUE(sent(R"(write root\app\preset:{"value":"","save":"save"})"));

    // A parameter list that is no preset selector gets no preset control.
    auto* other = create("NodePresetDrawer", "root\\app\\chain\\amp\\model");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->implicitWidth(), 0);
}

// The card must not be null. A scheme that is not a property map gives an invalid colour.
QColor primaryOf(QQuickItem* card) {
    auto* scheme = qobject_cast<QQmlPropertyMap*>(card->property("scheme").value<QObject*>());
    return scheme ? scheme->value("primary").value<QColor>() : QColor();
}

std::string colourText(Node* node) {
    auto* item = dynamic_cast<NodeItem*>(node);
    return item ? item->value : "";
}

TEST_F(ListControlsTest, ColourSliderWritesLowerCaseColoursAndTheCardFollows) {
    const std::string path = "root\\app\\tools\\led";
    auto* control = create("ParameterColorDrawer", QString::fromStdString(path));
    ASSERT_NE(control, nullptr);
    auto* card = inside(control, "colorCard");
    ASSERT_NE(card, nullptr);
    const QColor orangePrimary = primaryOf(card);

    // A press in the middle of the track moves the slider there: hue about 180.
    auto* slider = inside(control, "colorHueSlider");
    ASSERT_NE(slider, nullptr);
    const QPointF middle = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    QTest::mouseClick(world.window(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    // The starting colour ff6a00 is an orange with a hue of about 25 (60 * 106 / 255), far from
    // the 180 aimed at.
    ASSERT_TRUE(waitFor([&] { return colourText(node(path)) != "ff6a00"; }, kAnswerLimitMs));
    const std::string written = colourText(node(path));
    const auto colour = hexStringToColor(written);
    ASSERT_TRUE(colour) << written;
    // Turning the parsed colour back into text must give the same string, which pins down the
    // written form.
    EXPECT_EQ(written, colorToHexString(*colour));  // lower case
    EXPECT_NEAR(hsvOf(*colour).hue, 180, 12) << written;
    EXPECT_NEAR(hsvOf(*colour).saturation, 1, 0.01) << written;
    // The expected message is built from the value found in the tree, as the exact hue depends on
    // the pixel hit.
    EXPECT_TRUE(sent("write root\\app\\tools\\led:{\"value\":\"" + written + "\"}"));
    world.settle(100);
    const QColor cyanPrimary = primaryOf(inside(control, "colorCard"));
    EXPECT_NE(cyanPrimary, orangePrimary);
    EXPECT_GT(cyanPrimary.blue(), cyanPrimary.red());

    // One step less saturation: 2/3, same hue.
    chooseMenuEntry(inside(control, "parameterMenuButton"), "sat_down");
    ASSERT_TRUE(waitFor([&] { return colourText(node(path)) != written; }, kAnswerLimitMs));
    const auto paler = hexStringToColor(colourText(node(path)));
    ASSERT_TRUE(paler);
    EXPECT_NEAR(hsvOf(*paler).saturation, 2.0 / 3, 0.01);
    // Channels are whole numbers, so the hue may shift a little. At full brightness and saturation
    // 2/3 the lowest channel is 85, leaving 170 steps for 60 degrees, or about 0.35 degrees a
    // step.
    EXPECT_NEAR(hsvOf(*paler).hue, hsvOf(*colour).hue, 1.5);
}

TEST_F(ListControlsTest, TempoSwitchesBetweenTheFreeValueAndTheSubdivision) {
    const std::string path = "root\\app\\chain\\delay\\time";
    const auto lock = [&] {
        // The local variable hides the fixture's method of the same name, hence this->. The lock
        // is a child node of the tempo value.
        auto* node = dynamic_cast<NodeEnum*>(this->node(path + "\\lock"));
        return node ? node->value : "";
    };
    auto* control = create("ParameterTempoDrawer", QString::fromStdString(path));
    ASSERT_NE(control, nullptr);
    EXPECT_GT(control->implicitHeight(), 0);
    EXPECT_NE(inside(control, "tempoOpenLock"), nullptr);
    EXPECT_EQ(inside(control, "tempoLocked"), nullptr);

    chooseMenuEntry(inside(control, "parameterMenuButton"), "tempo_lock:1");
    EXPECT_TRUE(sent(R"(write root\app\chain\delay\time\lock:{"value":"Global tempo"})"));
    // Waits for the tree and the screen together, since the lines after it look at the control at
    // once.
    ASSERT_TRUE(waitFor([&] { return lock() == "Global tempo" && inside(control, "tempoLocked"); }, kAnswerLimitMs));
    EXPECT_EQ(inside(control, "tempoOpenLock"), nullptr);

    // Locked: unlock and the other source, not the source in use.
    world.tap(inside(control, "parameterMenuButton"));
    // The menu is opened by hand here because its entries are inspected before one is tapped.
    world.settle(200);
    EXPECT_NE(world.item("menuEntry_tempo_lock:0"), nullptr);
    EXPECT_NE(world.item("menuEntry_tempo_lock:2"), nullptr);
    EXPECT_EQ(world.item("menuEntry_tempo_lock:1"), nullptr);
    world.tap(world.item("menuEntry_tempo_lock:0"));
    ASSERT_TRUE(waitFor([&] { return lock() == "Free" && inside(control, "tempoOpenLock"); }, kAnswerLimitMs));

    // The path one level up is not a tempo value, so the control stays without width.
    auto* missing = create("ParameterTempoDrawer", "root\\app\\chain\\delay");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->implicitWidth(), 0);
}

}  // namespace
}  // namespace ferlo::testing
