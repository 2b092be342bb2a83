// The value controls (float, enumeration, power switch, action, item
// dispatcher), each made from a few lines of QML inside the real window and
// bound to a node of a simulated amplifier.

#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "ui_world.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ferlo::testing {
namespace {

constexpr int kAnswerLimitMs = 5000;

class ValueControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        // Writes of earlier tests to the same nodes must not count here.
        ferlo::debugRows().clear();
        id = world.connectSimulator("amp");
        ASSERT_FALSE(id.empty());
        world.settle();
    }
    void TearDown() override {
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    // A control of the amplifier laid over the window's pages, bound to `path`.
    QQuickItem* create(const char* type, const std::string& path, const QByteArray& extra = {}) {
        return createQml(QByteArray(type) + " {\n  x: 24; y: 24; width: 288\n" + "  physicalId: \"" +
                         QByteArray::fromStdString(id) + "\"\n  path: \"" +
                         QByteArray::fromStdString(path).replace("\\", "\\\\") + "\"\n" + extra + "\n}\n");
    }

    // A piece of QML laid over the window's pages; it goes at the end of the test.
    QQuickItem* createQml(const QByteArray& qml) {
        return world.createQml("import QtQuick\nimport QtQuick.Controls\nimport Ferlo\n" + qml);
    }

    // An item of the control's own tree (pop-ups excluded), by objectName.
    static QQuickItem* find(QQuickItem* root, const QString& name) { return UiWorld::find(root, name); }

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

    static std::string writePrefix(const std::string& path) { return "write " + path + ":"; }

    QString textOf(QQuickItem* item) const { return item ? item->property("text").toString() : QString(); }

    UiWorld world;
    std::string id;
};

// --- Float control

TEST_F(ValueControlsTest, DraggingTheSliderWritesSixDecimalsAndShowsTheAnswer) {
    const std::string path = "root\\app\\chain\\filter\\pos";  // 0..100 %, linear, value 50
    auto* control = create("NodeFloatDrawer", path);
    auto* handle = find(control, "floatSliderHandle");
    auto* slider = find(control, "floatSlider");
    ASSERT_TRUE(handle && slider);
    EXPECT_NEAR(slider->property("value").toDouble(), 0.5, 1e-9);

    world.dragRight(handle, 8, 8);
    ASSERT_TRUE(waitFor([&] { return !sent(writePrefix(path)).empty(); }, kAnswerLimitMs));
    world.settle(100);

    const QRegularExpression sixDecimals(R"(^\{"value":-?\d+\.\d{6}\}$)");
    const auto writes = sent(writePrefix(path));
    for (const auto& write : writes)
        EXPECT_TRUE(sixDecimals.match(QString::fromStdString(write.substr(writePrefix(path).size()))).hasMatch())
            << write;
    const auto last = writes.back().substr(writePrefix(path).size());
    const double written = QString::fromStdString(last.substr(9, last.size() - 10)).toDouble();
    EXPECT_GT(written, 50);
    // The slider stays where it was let go: the newest position is what went out.
    EXPECT_NEAR(slider->property("value").toDouble(), written / 100, 1e-6);

    // The device's answer takes over once the pending value expires.
    auto* pos = node<NodeFloat>(path);
    ASSERT_TRUE(waitFor([&] { return !pos->candidateValue && std::abs(pos->value - written) < 1e-6; }, kAnswerLimitMs));
    world.settle(50);
    EXPECT_EQ(textOf(find(control, "floatValueField")).toStdString(), pos->toValueString());
    EXPECT_NEAR(slider->property("value").toDouble(), written / 100, 1e-6);
}

// Typed values go out on Enter or when the user clicks elsewhere on the page
// (the card's title takes no focus); the field then shows the node's value,
// and goes on following it: a slider drag right after an edit shows at once.
TEST_F(ValueControlsTest, TypedValueIsWrittenOnEnterOrAClickElsewhereAndTheFieldFollowsTheNode) {
    const std::string path = "root\\app\\chain\\drive\\gain";  // 0..10, one decimal
    auto* control = create("NodeFloatDrawer", path);
    auto* field = find(control, "floatValueField");
    auto* title = find(control, "parameterTitle");
    ASSERT_TRUE(field && title);
    EXPECT_EQ(textOf(field), "4.5");

    struct Case {
        const char* typed;
        bool enter;           // else a click on the card's title
        const char* written;  // "" when nothing may be sent
        const char* shown;    // the node's value text once the field is left
    };
    const Case cases[] = {
        {"7.3", true, R"({"value":7.300000})", "7.3"},
        {"12", false, R"({"value":10.000000})", "10.0"},  // clamped to the range
        {"loud", true, "", "10.0"},
        {"2", false, R"({"value":2.000000})", "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto before = sent(writePrefix(path)).size();
        world.tap(field);
        QTest::keyClick(world.window(), Qt::Key_A, Qt::ControlModifier);
        for (const char* k = c.typed; *k; ++k) QTest::keyClick(world.window(), *k);
        if (c.enter)
            QTest::keyClick(world.window(), Qt::Key_Return);
        else
            world.tap(title);
        if (std::string(c.written).empty()) {
            world.settle(200);
            EXPECT_EQ(sent(writePrefix(path)).size(), before);
        } else {
            ASSERT_TRUE(waitFor([&] { return sent(writePrefix(path)).size() > before; }, kAnswerLimitMs));
            EXPECT_EQ(sent(writePrefix(path)).back(), writePrefix(path) + c.written);
        }
        world.tap(title);
        EXPECT_FALSE(field->hasActiveFocus());
        EXPECT_EQ(textOf(field), c.shown);
    }

    // Right after an edit the field follows the slider.
    world.dragRight(find(control, "floatSliderHandle"), 6, 10);
    auto* gain = node<NodeFloat>(path);
    EXPECT_GT(gain->getActualValue(), 2.0);
    EXPECT_EQ(textOf(field).toStdString(), gain->toValueString());
}

TEST_F(ValueControlsTest, StepButtonsAndMenuDefault) {
    const std::string path = "root\\app\\chain\\drive\\tone";  // 0..10 linear, value 6, default 5
    auto* control = create("NodeFloatDrawer", path, "stepButtons: true");
    auto* up = find(control, "floatStepUp");
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(find(control, "parameterMenuDot"));

    world.tap(up);
    ASSERT_TRUE(waitFor([&] { return !sent(writePrefix(path)).empty(); }, kAnswerLimitMs));
    EXPECT_EQ(sent(writePrefix(path)).back(), writePrefix(path) + R"({"value":6.100000})");

    world.tap(find(control, "parameterMenuButton"));
    auto* reset = world.item("menuEntry_set_default_value");
    ASSERT_NE(reset, nullptr);
    world.tap(reset);
    ASSERT_TRUE(waitFor([&] { return sent(writePrefix(path)).back() == writePrefix(path) + R"({"value":5.000000})"; },
                        kAnswerLimitMs));
    // The dot goes with the pending default, before the device confirms it.
    EXPECT_EQ(find(control, "parameterMenuDot"), nullptr);
    EXPECT_EQ(textOf(find(control, "floatValueField")), "5.0");
}

TEST_F(ValueControlsTest, ReadOnlyParametersShowAsText) {
    struct Case {
        const char* type;
        const char* path;
        const char* card;
        const char* value;
    };
    const Case cases[] = {
        {"NodeFloatDrawer", "root\\app\\tools\\looper\\_len", "floatReadOnlyCard", "--"},  // mm:ss, 0 s
        {"NodeEnumDrawer", "root\\app\\tools\\looper\\_state", "enumReadOnlyCard", "EMPTY"},
    };
    for (const auto& c : cases) {
        auto* control = create(c.type, c.path);
        auto* card = find(control, c.card);
        ASSERT_NE(card, nullptr) << c.path;
        EXPECT_EQ(textOf(find(card, "readOnlyValue")), c.value) << c.path;
        EXPECT_EQ(find(control, "floatSlider"), nullptr) << c.path;
        EXPECT_EQ(find(control, "enumValueFace"), nullptr) << c.path;
        // Only a float has a fill; at the bottom of the range it still covers 2 % of the card.
        auto* fill = find(card, "readOnlyFill");
        EXPECT_EQ(fill != nullptr, std::string(c.type) == "NodeFloatDrawer") << c.path;
        if (fill) {
            EXPECT_NEAR(fill->width(), (card->width() - 8) * 0.02, 0.5);
        }
    }
    // A read-only action is not shown at all; neither is a path without a node of the type.
    for (const auto& [type, path] : std::vector<std::pair<const char*, const char*>>{
             {"NodeFloatDrawer", "root\\app\\chain\\drive\\type"},
             {"NodeEnumDrawer", "root\\app\\nothing"},
             {"NodeActionDrawer", "root\\app\\volume"},
         }) {
        auto* control = create(type, path);
        EXPECT_EQ(control->implicitWidth(), 0) << path;
        EXPECT_EQ(control->implicitHeight(), 0) << path;
    }
}

// --- Enumerations and the switch

TEST_F(ValueControlsTest, ChoosingFromThePopupWritesTheOption) {
    const std::string path = "root\\app\\chain\\drive\\type";  // Overdrive, Distortion, Fuzz, Clean boost
    auto* control = create("NodeEnumDrawer", path);
    EXPECT_EQ(textOf(find(control, "enumValue")), "Overdrive");

    world.tap(find(control, "enumValueFace"));
    auto* fuzz = world.item("enumOption_2");
    ASSERT_NE(fuzz, nullptr);
    world.tap(fuzz);
    ASSERT_TRUE(waitFor([&] { return !sent(writePrefix(path)).empty(); }, kAnswerLimitMs));
    EXPECT_EQ(sent(writePrefix(path)).back(), writePrefix(path) + R"({"value":"Fuzz"})");
    EXPECT_EQ(textOf(find(control, "enumValue")), "Fuzz");
    EXPECT_EQ(world.item("enumOption_0"), nullptr);  // the list closed
}

TEST_F(ValueControlsTest, PreviousAndNextWrapAround) {
    // Wah, Auto-wah, Envelope; shown: Wah.
    const std::string path = "root\\app\\chain\\filter\\type";
    for (const char* type : {"NodeEnumDrawer", "EnumRestrictedDrawer"}) {
        auto* control = create(type, path);
        struct Step {
            const char* button;
            const char* written;
        };
        for (const auto& step : {Step{"enumPrevious", "Envelope"}, Step{"enumNext", "Wah"},
                                 Step{"enumNext", "Auto-wah"}, Step{"enumPrevious", "Wah"}}) {
            world.tap(find(control, step.button));
            const auto expected = writePrefix(path) + R"({"value":")" + step.written + R"("})";
            EXPECT_TRUE(
                waitFor([&] { return !sent(writePrefix(path)).empty() && sent(writePrefix(path)).back() == expected; },
                        kAnswerLimitMs))
                << type << " " << step.button << " " << step.written;
            EXPECT_EQ(textOf(find(control, "enumValue")), step.written) << type;
        }
        world.destroyCreated();
    }
}

TEST_F(ValueControlsTest, PowerSwitchTurnsItsNodeOver) {
    const std::string path = "root\\app\\chain\\comp\\on_off";  // OFF
    auto* control = create("OnOffSwitch", path);
    auto* button = find(control, "onOffButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(control->property("on").toBool());

    world.tap(button);
    ASSERT_TRUE(waitFor([&] { return !sent(writePrefix(path)).empty(); }, kAnswerLimitMs));
    EXPECT_EQ(sent(writePrefix(path)).back(), writePrefix(path) + R"({"value":"ON"})");
    EXPECT_TRUE(control->property("on").toBool());
    // The pending "ON" counts: the next press turns it off.
    world.tap(button);
    EXPECT_TRUE(waitFor([&] { return sent(writePrefix(path)).back() == writePrefix(path) + R"({"value":"OFF"})"; },
                        kAnswerLimitMs));

    // A folder's switch, as the header gives it; none for a path without an enumeration.
    auto* header = create("OnOffSwitch", "", "folderPath: \"root\\\\app\"");
    EXPECT_EQ(header->property("nodePath").toString(), "root\\app\\on_off");
    EXPECT_TRUE(header->property("on").toBool());
    auto* none = create("OnOffSwitch", "root\\app\\volume");
    EXPECT_EQ(none->implicitWidth(), 0);
}

// --- Actions and items

TEST_F(ValueControlsTest, ConfirmedActionRunsOnlyAfterConfirm) {
    const std::string path = "root\\app\\tools\\looper\\clear";  // smp_cfm
    auto* control = create("NodeActionDrawer", path);
    auto* run = find(control, "actionRunButton");
    ASSERT_NE(run, nullptr);
    EXPECT_NE(find(control, "actionConfirmBadge"), nullptr);

    world.tap(run);
    ASSERT_NE(world.item("zetDialogBack"), nullptr);
    EXPECT_EQ(textOf(world.item("zetDialogTitle")), "Clear loop");
    EXPECT_EQ(textOf(world.item("zetDialogMessage")), "Are you sure you want to perform the selected action?");
    world.tap(world.item("zetDialogBack"));
    world.settle(300);
    EXPECT_TRUE(sent(writePrefix(path)).empty());
    EXPECT_FALSE(node<NodeAction>(path)->locked);

    world.tap(run);
    ASSERT_NE(world.item("zetDialogConfirm"), nullptr);
    world.tap(world.item("zetDialogConfirm"));
    ASSERT_TRUE(waitFor([&] { return !sent(writePrefix(path)).empty(); }, kAnswerLimitMs));
    EXPECT_EQ(sent(writePrefix(path)).back(), writePrefix(path) + "{\"value\":\"run\"}\r\nread " + path);
}

TEST_F(ValueControlsTest, BusyActionIgnoresTaps) {
    const std::string path = "root\\app\\tools\\looper\\rec";
    auto* control = create("NodeActionDrawer", path);
    auto* run = find(control, "actionRunButton");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(find(control, "actionConfirmBadge"), nullptr);

    // Locked from the first tap until a moment after the answer: the second tap goes nowhere.
    world.tap(run);
    EXPECT_TRUE(run->property("busy").toBool());
    world.tap(run);
    ASSERT_TRUE(waitFor([&] { return !node<NodeAction>(path)->locked; }, kAnswerLimitMs));
    EXPECT_EQ(sent(writePrefix(path)).size(), 1u);
}

TEST_F(ValueControlsTest, ItemsWithoutAPanelDrawNothing) {
    for (const char* path : {"root\\app\\chain", "root\\app\\tools\\looper", "root\\app\\volume", "root\\nothing"}) {
        auto* control = create("NodeItemDrawer", path);
        EXPECT_EQ(control->implicitWidth(), 0) << path;
        EXPECT_EQ(control->implicitHeight(), 0) << path;
    }
}

TEST_F(ValueControlsTest, ColourAndTempoItemsGetTheirDrawers) {
    for (const char* path : {"root\\app\\tools\\led", "root\\sys\\color", "root\\app\\chain\\mod\\rate",
                             "root\\app\\tools\\tuner", "root\\app\\chain\\eq\\geq"}) {
        auto* control = create("NodeItemDrawer", path);
        // The drawer is chosen once the item's kind is known: give it a moment on a loaded machine.
        EXPECT_TRUE(waitFor([&] { return control->implicitWidth() > 0 && control->implicitHeight() > 0; }, 3000))
            << path;
    }
}

}  // namespace
}  // namespace ferlo::testing
