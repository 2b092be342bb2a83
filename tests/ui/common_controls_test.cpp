// The shared controls and dialogs, each made from a few lines of QML inside
// the real window, on the virtual display; devices are ferlo-devsim processes.

#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "tree/nodes_system.h"
#include "ui_world.h"

#include <cmath>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace ferlo::testing {
namespace {

// A ceiling and not a delay: waitFor returns as soon as its condition holds.
constexpr int kConnectLimitMs = 20000;

// Gives a test its own window and world. Pieces of QML are created in the window, found again by
// their objectName and driven with real mouse and key events, and their properties tell the
// outcome. TearDown turns a QML warning from anywhere in the test into a failure.
class CommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString(); }
    void TearDown() override {
        // The created pieces go first and the event loop runs a little, so that warnings raised by
        // their destruction are in the list when it is checked.
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    // A piece of QML laid over the window's pages; it goes at the end of the test.
    QQuickItem* create(const QByteArray& qml) {
        return world.createQml("import QtQuick\nimport QtQuick.Controls\nimport Ferlo\n" + qml);
    }

    // A QML function of one or two arguments.
    QVariant call(QObject* target, const char* function, const QVariant& a) {
        // Functions written in QML without types take and return QVariant in the meta-object
        // system, so the arguments are passed as QVariant whatever they hold; another type would
        // not match the function.
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a)))
            << function;
        return result;
    }
    QVariant call(QObject* target, const char* function, const QVariant& a, const QVariant& b) {
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                              Q_ARG(QVariant, b)))
            << function;
        return result;
    }

    // Like the world's typing, for any character: test keys exist only for ASCII.
    void typeText(const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(world.window(), c.toLatin1());
            } else {
                // The character travels in the event's text and the key itself stays unknown,
                // which is enough for a text field, as it inserts the text.
                QTest::sendKeyEvent(QTest::Click, world.window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        world.settle(50);
    }

    // Cast to QObject* first, the pointer type that QML takes as an object from a QVariant.
    QVariant windowObject() const { return QVariant::fromValue(static_cast<QObject*>(world.window())); }

    // The pixel under the centre of an item, as the window draws it now.
    QColor pixelAtCentre(QQuickItem* item) {
        const QImage frame = world.window()->grabWindow();
        // The centre is in scene units and is used directly as a pixel of the grabbed image, which
        // fits at a device pixel ratio of 1.
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        return frame.pixelColor(centre);
    }

    std::string connectAmp() {
        // An id that stays empty is reported here but does not stop the test, as a function with a
        // return value can not use ASSERT.
        const auto id = world.connectSimulator("amp");
        EXPECT_FALSE(id.empty());
        world.settle();
        return id;
    }

    UiWorld world;
};

// The tolerance holds for each channel by itself and includes its limit: with 3, a red of 211
// still passes for 208, and 212 does not.
bool near(const QColor& colour, int red, int green, int blue, int tolerance) {
    return std::abs(colour.red() - red) <= tolerance && std::abs(colour.green() - green) <= tolerance &&
           std::abs(colour.blue() - blue) <= tolerance;
}

std::string describe(const QColor& colour) {
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).toStdString();
}

// --- SquaredPushButton

TEST_F(CommonControlsTest, SquaredPushButtonTapsHoldsAndBusy) {
    struct Case {
        const char* name;
        bool busy;
        int holdMs;  // 0: a plain tap
        // A hold counts as repeats and not as a press, so the row with repeats expects 0 presses.
        int presses, minRepeats, maxRepeats;
    };
    // A long press is recognised after half a second; the second after that
    // repeats about fifteen times (every 67 ms), in real time.
    const Case cases[] = {
        {"tap", false, 0, 1, 0, 0},
        {"tap while busy", true, 0, 0, 0, 0},
        {"hold", false, 1500, 0, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = create(R"(
            Item {
                id: root
                property int presses: 0
                property int repeats: 0
                width: 100; height: 100
                SquaredPushButton {
                    objectName: "squaredButton"
                    icon: "add"
                    onPress: root.presses++
                    onRepeat: root.repeats++
                }
            })");
        ASSERT_NE(root, nullptr);
        auto* button = world.item("squaredButton");
        ASSERT_NE(button, nullptr);
        // Set on the finished button, so the case also covers a control that turns busy after it
        // was made.
        button->setProperty("busy", c.busy);
        world.settle(50);

        if (c.holdMs == 0) {
            world.tap(button);
        } else {
            const QPoint centre = button->mapToScene(QPointF(20, 20)).toPoint();
            QTest::mousePress(world.window(), Qt::LeftButton, Qt::NoModifier, centre);
            // qWait keeps the event loop running while the button is held; a plain sleep would
            // also stop the timers that make the repeats.
            QTest::qWait(c.holdMs);
            QTest::mouseRelease(world.window(), Qt::LeftButton, Qt::NoModifier, centre);
        }
        world.settle(300);  // nothing more comes after the release

        EXPECT_EQ(root->property("presses").toInt(), c.presses);
        // Half a second of the 1500 ms goes to recognising the hold, and 1000 / 67 gives about 15
        // repeats. The range of 10 to 20 leaves room for timers that fire late.
        const int repeats = root->property("repeats").toInt();
        EXPECT_GE(repeats, c.minRepeats);
        EXPECT_LE(repeats, c.maxRepeats);
        // The next case uses the same object names, so this case's items have to be gone before it
        // looks its own up.
        world.destroyCreated();
    }
}

// --- FocusedTextField

TEST_F(CommonControlsTest, FocusedTextFieldSubmitsOnLeavingAndKeepsWhatIsTyped) {
    struct Case {
        const char* name;
        QString value, unit;
        bool accepts;
        QString typed;
        QString outsideWhileFocused;  // a new value from the device while typing, "" for none
        // In the case of the device's new value, the field starts at "7", the typed "1" makes it
        // "71", and the "8" from outside does not show yet. Leaving submits "71", and then the
        // field shows "8".
        QString whileFocused, submitted, afterwards;
    };
    // Without focus the field shows the value from outside at once: here the
    // submit action does not change it.
    const Case cases[] = {
        {"characters outside ASCII are dropped", "", "", true, QString::fromUtf8("é12"), "", QString::fromUtf8("é12"),
         "12", ""},
        {"a refused value shows the outside value again", "7", "", false, "9", "", "79", "79", "7"},
        {"the device does not overwrite what is typed", "7", "", true, "1", "8", "71", "71", "8"},
        {"the unit comes off while editing", "3.5dB", "dB", true, "", "", "3.5", "3.5", "3.5dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = create(R"(
            Column {
                id: root
                property bool accepts: true
                property string submitted: "<none>"
                property int submits: 0
                property alias value: field.value
                property alias unit: field.unit
                FocusedTextField {
                    id: field
                    objectName: "focusedField"
                    width: 200
                    submitAction: text => { root.submitted = text; root.submits++; return root.accepts }
                }
                TextField { objectName: "otherField"; width: 200 }
            })");
        ASSERT_NE(root, nullptr);
        // The snippet is the same for all cases; what differs between them is set through the
        // root's properties and aliases.
        root->setProperty("accepts", c.accepts);
        root->setProperty("unit", c.unit);
        root->setProperty("value", c.value);
        world.settle(50);
        auto* field = world.item("focusedField");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("text").toString(), c.value);

        world.tap(field);
        // The tap puts the cursor behind the text, so what is typed is added to it: "7" and "9"
        // give "79".
        typeText(c.typed);
        if (!c.outsideWhileFocused.isEmpty()) root->setProperty("value", c.outsideWhileFocused);
        world.settle(50);
        EXPECT_EQ(field->property("text").toString(), c.whileFocused);
        // Typing alone submits nothing, and neither does a new value from outside.
        EXPECT_EQ(root->property("submits").toInt(), 0);

        // The other field takes the focus, and losing it is what makes the first one submit, even
        // in the case where nothing was typed.
        world.tap(world.item("otherField"));
        EXPECT_EQ(root->property("submits").toInt(), 1);
        EXPECT_EQ(root->property("submitted").toString(), c.submitted);
        // The action here leaves `value` alone, so the text goes back to the outside value with
        // its unit, whether the action accepted or refused: "3.5" becomes "3.5dB" again.
        EXPECT_EQ(field->property("text").toString(), c.afterwards);
        world.destroyCreated();
    }
}

// A desktop user ends an entry with Enter (either key), Escape or Tab, or by
// clicking somewhere else, also where nothing takes the focus.
TEST_F(CommonControlsTest, FocusedTextFieldAnswersTheKeysAndAClickElsewhere) {
    enum class Way { Return, KeypadEnter, Escape, Tab, PressOnPlainArea };
    struct Case {
        const char* name;
        Way way;
        // Counted apart from the total below, to show that an entry sent with Enter is not sent a
        // second time when the field is left.
        int submits;  // right after the way
        bool keepsFocus;
        // A field that keeps the focus shows the bare number, one that lost it the value with its
        // unit. After Return `value` is "12 V" and the text "12"; after Tab the text is "12 V".
        QString shown;       // right after the way; the device echoes what it took
        int submitsInTotal;  // once the field is left afterwards
    };
    const Case cases[] = {
        {"return", Way::Return, 1, true, "12", 1},
        {"keypad enter", Way::KeypadEnter, 1, true, "12", 1},
        {"escape", Way::Escape, 0, true, "7", 0},
        {"tab", Way::Tab, 1, false, "12 V", 1},
        {"press where nothing takes the focus", Way::PressOnPlainArea, 1, false, "12 V", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = create(R"(
            Column {
                id: root
                property string submitted: "<none>"
                property int submits: 0
                property string value: "7 V"
                FocusedTextField {
                    objectName: "focusedField"
                    width: 200
                    value: root.value
                    unit: " V"
                    submitAction: text => { root.submitted = text; root.submits++; root.value = text + " V"; return true }
                }
                TextField { objectName: "otherField"; width: 200 }
                Rectangle { objectName: "plainArea"; width: 200; height: 40; color: "grey" }
            })");
        ASSERT_NE(root, nullptr);
        auto* field = world.item("focusedField");
        ASSERT_NE(field, nullptr);

        world.tap(field);
        // Taking the focus has already cut the unit off "7 V".
        EXPECT_EQ(field->property("text").toString(), "7");
        // Selects the old text so that "12" replaces it; without this the field would hold "712".
        QTest::keyClick(world.window(), Qt::Key_A, Qt::ControlModifier);
        typeText("12");
        switch (c.way) {
            case Way::Return:
                QTest::keyClick(world.window(), Qt::Key_Return);
                break;
            case Way::KeypadEnter:
                // Qt reports the Enter key of the keypad as a key of its own, apart from
                // Key_Return, so the field has to know both.
                QTest::keyClick(world.window(), Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Way::Escape:
                QTest::keyClick(world.window(), Qt::Key_Escape);
                break;
            case Way::Tab:
                QTest::keyClick(world.window(), Qt::Key_Tab);
                break;
            case Way::PressOnPlainArea:
                world.tap(world.item("plainArea"));
                break;
        }
        world.settle(50);
        EXPECT_EQ(root->property("submits").toInt(), c.submits);
        // After Escape the action has not run and `submitted` still holds its starting mark, so
        // there is no text to compare.
        if (c.submits > 0) {
            EXPECT_EQ(root->property("submitted").toString(), "12");
        }
        EXPECT_EQ(field->hasActiveFocus(), c.keepsFocus);
        EXPECT_EQ(field->property("text").toString(), c.shown);

        // For Return, keypad Enter and Escape this is the moment the field is left; in the other
        // two cases it already was, and the press must change nothing.
        world.tap(world.item("plainArea"));
        EXPECT_FALSE(field->hasActiveFocus());
        EXPECT_EQ(root->property("submits").toInt(), c.submitsInTotal);
        // Without focus the field follows the value again: "7 V" after Escape, as the typed "12"
        // was dropped, and "12 V" after the other ways.
        EXPECT_EQ(field->property("text").toString(), root->property("value").toString());
        world.destroyCreated();
    }
}

// --- Dialogs

// Opens dialogs through the window and records what their actions receive.
constexpr const char* kDialogProbe = R"(
    Item {
        id: probe
        property int runs: 0
        property bool listedWhenRun: false
        property string value: "<none>"
        property var dialog: null
        function confirmation(win, physicalId) {
            dialog = win.showZetDialog("Item deletion", "Are you sure you want to delete the selected item?",
                                       () => { probe.runs++; probe.listedWhenRun = win.dialogs.length > 0 || dialog.visible },
                                       physicalId)
            return dialog
        }
        function textInput(win) {
            dialog = win.showPopupWithInputField("Preset", "Name of the new preset:",
                                                 text => { probe.runs++; probe.value = text })
            return dialog
        }
    })";

// All three ways must close the dialog and take it off the window's list; what sets confirming
// apart is that the action runs, and runs once.
TEST_F(CommonControlsTest, WarningDialogRunsItsActionOnlyOnConfirmAndAfterClosing) {
    enum class Way { Confirm, Back, WindowBack };
    struct Case {
        const char* name;
        Way way;
        int runs;
    };
    const Case cases[] = {
        {"confirm", Way::Confirm, 1}, {"back", Way::Back, 0}, {"the window's back", Way::WindowBack, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* probe = create(kDialogProbe);
        ASSERT_NE(probe, nullptr);
        // The empty id ties the dialog to no device; the test of a lost device passes a real one
        // in its place.
        call(probe, "confirmation", windowObject(), QString());
        world.settle(200);
        ASSERT_NE(world.item("zetDialogConfirm"), nullptr);
        EXPECT_EQ(world.window()->property("dialogs").toList().size(), 1);

        if (c.way == Way::Confirm) world.tap(world.item("zetDialogConfirm"));
        if (c.way == Way::Back) world.tap(world.item("zetDialogBack"));
        if (c.way == Way::WindowBack) {
            QVariant wentBack;
            QMetaObject::invokeMethod(world.window(), "goBack", Q_RETURN_ARG(QVariant, wentBack));
            // goBack has to report that it did something, since there was a dialog for it to
            // close.
            EXPECT_TRUE(wentBack.toBool());
        }
        world.settle(200);

        EXPECT_EQ(probe->property("runs").toInt(), c.runs);
        // The probe's action sets this when the dialog is still visible or the window still lists
        // one while it runs. False after a confirm thus means that closing came first; in the
        // other cases it is just the starting value.
        EXPECT_FALSE(probe->property("listedWhenRun").toBool());
        // The second argument is false in the lookups of this suite where the item may be missing
        // or hidden.
        EXPECT_EQ(world.item("zetDialogConfirm", false), nullptr);
        EXPECT_TRUE(world.window()->property("dialogs").toList().isEmpty());
        world.destroyCreated();
    }
}

TEST_F(CommonControlsTest, WarningDialogOfADeviceClosesWithoutItsActionWhenTheDeviceIsLost) {
    const auto id = connectAmp();
    auto* probe = create(kDialogProbe);
    ASSERT_NE(probe, nullptr);
    call(probe, "confirmation", windowObject(), QString::fromStdString(id));
    world.settle(200);
    ASSERT_NE(world.item("zetDialogConfirm"), nullptr);

    // The process is killed outright, so the device says no goodbye and the application has to
    // notice the loss by itself.
    world.killSimulator(0);
    // Polled and not slept for, as the time until the loss is noticed is not fixed.
    EXPECT_TRUE(waitFor([&] { return world.item("zetDialogConfirm", false) == nullptr; }, kConnectLimitMs));
    world.settle(200);
    // A loss must count as going back and not as a confirmation: the action was meant for a device
    // that is no longer there.
    EXPECT_EQ(probe->property("runs").toInt(), 0);
    EXPECT_TRUE(world.window()->property("dialogs").toList().isEmpty());
}

TEST_F(CommonControlsTest, TextInputDialogDeliversTheTypedText) {
    enum class Way { Ok, Enter, Back };
    struct Case {
        const char* name;
        Way way;
        int runs;
        QString value;
    };
    const Case cases[] = {
        {"ok", Way::Ok, 1, "Preset 2"}, {"enter", Way::Enter, 1, "Preset 2"}, {"back", Way::Back, 0, "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* probe = create(kDialogProbe);
        ASSERT_NE(probe, nullptr);
        call(probe, "textInput", windowObject());
        world.settle(200);
        ASSERT_NE(world.item("popupInputField"), nullptr);
        EXPECT_EQ(world.window()->property("dialogs").toList().size(), 1);

        // The field has the keyboard without a tap.
        world.typeText(" 2");
        if (c.way == Way::Ok) world.tap(world.item("popupWithInputFieldOk"));
        if (c.way == Way::Back) world.tap(world.item("popupWithInputFieldBack"));
        // The key goes to the window and not to the field, so it arrives just because the field
        // has the focus.
        if (c.way == Way::Enter) QTest::keyClick(world.window(), Qt::Key_Return);
        world.settle(200);

        EXPECT_EQ(probe->property("runs").toInt(), c.runs);
        EXPECT_EQ(probe->property("value").toString(), c.value);
        EXPECT_EQ(world.item("popupInputField", false), nullptr);
        // The window's list has to be empty as well, or its back function would still find a
        // dialog to close.
        EXPECT_TRUE(world.window()->property("dialogs").toList().isEmpty());
        world.destroyCreated();
    }
}

// --- Labels, rows and reveals

TEST_F(CommonControlsTest, ConditionalMarqueeScrollsOnlyALabelThatDoesNotFit) {
    auto* root = create(R"(
        Column {
            width: 150
            ConditionalMarquee {
                objectName: "longMarquee"
                width: 150
                Label { text: "A label far too long for a strip of one hundred and fifty pixels" }
            }
            ConditionalMarquee {
                objectName: "shortMarquee"
                width: 150
                Label { text: "Short" }
            }
            MenuListItemElement { width: 150; label: "Selected row with a long label"; selected: true }
            MenuListItemElement { width: 150; label: "Plain row" }
        })");
    // The two menu rows are not looked at further: creating them is their test, as TearDown fails
    // on a QML warning.
    ASSERT_NE(root, nullptr);
    auto* longMarquee = world.item("longMarquee");
    auto* shortMarquee = world.item("shortMarquee");
    ASSERT_NE(longMarquee, nullptr);
    ASSERT_NE(shortMarquee, nullptr);
    EXPECT_EQ(longMarquee->property("offset").toDouble(), 0);  // still for the first 400 ms

    // 1400 ms less the 400 ms of standing still puts the label 1000 ms into its run of 2000 ms.
    // Both comparisons are strict, so a label that has not started or has already arrived fails.
    world.settle(1400);  // in the middle of the 2-second run to the end
    const double overflow = longMarquee->property("overflow").toDouble();
    const double offset = longMarquee->property("offset").toDouble();
    EXPECT_GT(overflow, 0);
    EXPECT_GT(offset, 0);
    EXPECT_LT(offset, overflow);
    EXPECT_EQ(shortMarquee->property("overflow").toDouble(), 0);
    EXPECT_EQ(shortMarquee->property("offset").toDouble(), 0);

    // It goes on through its pauses: reaches the end, comes back to the start
    // and sets off again.
    bool reachedEnd = false, cameBack = false, setOffAgain = false;
    // At most 60 looks 100 ms apart, so about six seconds; the loop ends early once the label has
    // set off again. The chain below takes at most one stage per look and takes them in order, so
    // a start at 0 is not mistaken for a return.
    for (int step = 0; step < 60 && !setOffAgain; ++step) {
        world.settle(100);
        const double now = longMarquee->property("offset").toDouble();
        // The run ends on a whole pixel, so the overflow is rounded before comparing. The exact
        // match can be caught at this slow pace because the label rests at the end.
        if (now == std::round(overflow)) reachedEnd = true;
        else if (reachedEnd && now == 0) cameBack = true;
        else if (cameBack && now > 0) setOffAgain = true;
    }
    EXPECT_TRUE(reachedEnd);
    EXPECT_TRUE(cameBack);
    EXPECT_TRUE(setOffAgain);
    EXPECT_EQ(shortMarquee->property("offset").toDouble(), 0);
}

TEST_F(CommonControlsTest, ZetOpenAnimationStartsWhereItsFlagIsAndThenMovesLinearly) {
    // Both starting states are tried, and each is then switched to the other, so opening and
    // closing are both covered.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        QByteArray qml = R"(
            ZetOpenAnimation {
                objectName: "reveal"
                width: 100
                open: OPEN
                Rectangle { implicitWidth: 100; implicitHeight: 40; color: "black" }
            })";
        // The replacement is case-sensitive: it hits the placeholder in capitals and leaves the
        // property name `open` and the type's name alone.
        qml.replace("OPEN", open ? "true" : "false");
        auto* reveal = create(qml);
        ASSERT_NE(reveal, nullptr);
        // 100 ms after creation: no animation ran.
        EXPECT_EQ(reveal->height(), open ? 40 : 0);
        EXPECT_EQ(reveal->opacity(), open ? 1 : 0);

        reveal->setProperty("open", !open);
        // This look falls inside the movement. The height just has to lie between 0 and the
        // content's 40, so a late timer does no harm.
        world.settle(130);
        EXPECT_GT(reveal->height(), 0);
        EXPECT_LT(reveal->height(), 40);
        world.settle(500);
        EXPECT_EQ(reveal->height(), open ? 0 : 40);
        // A closed reveal must be invisible as well and not merely 0 high.
        EXPECT_EQ(reveal->isVisible(), !open);
        world.destroyCreated();
    }
}

// The ring must be hidden at rest, fully opaque while active and hidden again afterwards, and as
// wide as the content it surrounds.
TEST_F(CommonControlsTest, OperationIndicatorRingFollowsActivity) {
    auto* root = create(R"(
        OperationIndicator {
            objectName: "indicator"
            Rectangle { implicitWidth: 48; implicitHeight: 48; radius: 24; color: "white" }
        })");
    ASSERT_NE(root, nullptr);
    // The ring exists from the start and is just hidden, so its absence here would be an error and
    // not the resting state.
    auto* ring = world.item("operationRing", false);
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible());
    // The ring fades in and out; a loaded machine takes longer than the fade.
    root->setProperty("active", true);
    EXPECT_TRUE(waitFor([&] { return ring->isVisible() && ring->opacity() == 1; }, 3000)) << ring->opacity();
    EXPECT_EQ(ring->width(), 48);
    // The ring has to become invisible in the end and not merely transparent, hence the wait for
    // isVisible to turn false.
    root->setProperty("active", false);
    EXPECT_TRUE(waitFor([&] { return !ring->isVisible(); }, 3000));
}

// --- Node helpers

// A red card over white: greyed, it shows 0.75 x luminance + 0.25 x white;
// under the software renderer, which runs no shaders, half red and half white.
constexpr int kRed = 208, kGreen = 48, kBlue = 32;

// Works with the enablers a connected device reports. The control under one that is off must look
// grey and the one under an enabler that is on must keep its colours, and both must still take a
// tap.
TEST_F(CommonControlsTest, WidgetDisablerGreysAControlWhoseOnOffEnablerIsOffAndLetsInputThrough) {
    const auto id = connectAmp();
    auto* device = world.core().connectionSet().getDevice(id);
    ASSERT_NE(device, nullptr);
    // The constants are the card's #d03020 in decimal (208, 48, 32), so the two have to change
    // together. They give a luminance of about 80.9.
    const double luminance = 0.2126 * kRed + 0.7152 * kGreen + 0.0722 * kBlue;
    // 0.75 * 80.86 + 0.25 * 255 is about 124.4, and the added 0.5 makes the cast round instead of
    // cut: 124 for all three channels.
    const int greyed = static_cast<int>(0.75 * luminance + 0.25 * 255 + 0.5);
    // Half the channel and half white, rounded the same way: 208, 48 and 32 become 232, 152 and
    // 144.
    const auto faded = [](int channel) { return static_cast<int>(0.5 * channel + 0.5 * 255 + 0.5); };
    // The expected colour depends on the renderer the window really got, so it is asked here and
    // not assumed.
    const bool shaders = world.window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;

    struct Case {
        const char* path;  // the compressor is off in the fixture, the gate on
        bool grey;
    };
    for (const Case c : {Case{R"(root\app\chain\comp\thr)", true}, Case{R"(root\app\chain\gate\thr)", false}}) {
        SCOPED_TRACE(c.path);
        QStringList enablers;
        for (const auto& path : device->getEnablersOf(c.path)) enablers << QString::fromStdString(path);
        // Without an enabler nothing could switch the look, and the case that expects plain
        // colours would pass without testing anything.
        ASSERT_FALSE(enablers.isEmpty());

        auto* root = create(R"(
            Rectangle {
                id: root
                property int taps: 0
                property alias physicalId: disabler.physicalId
                property alias enablerPaths: disabler.enablerPaths
                width: 200; height: 100
                color: "white"
                WidgetDisabler {
                    id: disabler
                    x: 40; y: 20
                    content: Component {
                        Rectangle {
                            objectName: "disabledCard"
                            implicitWidth: 120; implicitHeight: 60
                            color: "#d03020"
                            TapHandler { onTapped: root.taps++ }
                        }
                    }
                }
            })");
        ASSERT_NE(root, nullptr);
        root->setProperty("physicalId", QString::fromStdString(id));
        // Set as a property and not written into the QML text, where the backslashes of the paths
        // would be read as escapes.
        root->setProperty("enablerPaths", enablers);
        world.settle(600);  // past the 333 ms cross-fade

        auto* card = world.item("disabledCard");
        ASSERT_NE(card, nullptr);
        const QColor pixel = pixelAtCentre(card);
        // Grey is expected where shaders run, and the mix with white under the software renderer.
        // These blends get a tolerance of 3, the card's unchanged colour one of 2.
        if (c.grey && shaders) {
            EXPECT_TRUE(near(pixel, greyed, greyed, greyed, 3)) << describe(pixel) << " wanted grey " << greyed;
        } else if (c.grey) {
            EXPECT_TRUE(near(pixel, faded(kRed), faded(kGreen), faded(kBlue), 3)) << describe(pixel) << " wanted faded";
        } else {
            EXPECT_TRUE(near(pixel, kRed, kGreen, kBlue, 2)) << describe(pixel);
        }
        world.tap(card);
        // One tap must arrive in both cases: the grey look tells the user something but does not
        // lock the control.
        EXPECT_EQ(root->property("taps").toInt(), 1);
        world.destroyCreated();
    }
}

// Follows one entry through its life: no height while its node is invisible, then full size in the
// theme's primary colour, then the content's own colours. The change is set off by a message given
// straight to the device's node system, as if the device had sent it.
TEST_F(CommonControlsTest, AnimatedNodeEntryAppearsAsAPrimarySilhouetteThenInItsOwnColours) {
    const auto id = connectAmp();
    const std::string path = R"(root\app\chain\amp\pwramp\bias)";  // invisible in the fixture
    auto* root = create(R"(
        Rectangle {
            property alias physicalId: entry.physicalId
            property alias path: entry.path
            readonly property color primary: Theme.scheme.primary
            width: 200; height: 100
            color: "white"
            AnimatedNodeEntry {
                id: entry
                objectName: "nodeEntry"
                content: Component {
                    Rectangle {
                        objectName: "entryCard"
                        implicitWidth: 120; implicitHeight: 60
                        color: "#d03020"
                    }
                }
            }
        })");
    ASSERT_NE(root, nullptr);
    root->setProperty("physicalId", QString::fromStdString(id));
    root->setProperty("path", QString::fromStdString(path));
    // Time enough for an entry that wrongly opened to have grown, so the height of 0 below means
    // something.
    world.settle(300);
    auto* entry = world.item("nodeEntry", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->height(), 0);  // an invisible node takes no space

    // The device turns the node visible.
    world.core().connectionSet().getDevice(id)->nodesSystem->interpretMessage(path + R"(:{"style":"visible:true"})");
    // Grown to full size (167 ms) well inside the 667 ms of the flash.
    ASSERT_TRUE(waitFor([&] { return entry->height() == 60 && entry->opacity() == 1; }, 2000));
    // Growing takes 167 ms of the 667 ms flash, which leaves about 500 ms to take the picture; a
    // longer wait put in here would miss the silhouette.
    auto* card = world.item("entryCard");
    ASSERT_NE(card, nullptr);
    // Read from the theme through the root's property, so the test holds whatever the primary
    // colour is.
    const QColor primary = root->property("primary").value<QColor>();
    QColor pixel = pixelAtCentre(card);
    EXPECT_TRUE(near(pixel, primary.red(), primary.green(), primary.blue(), 2))
        << describe(pixel) << " wanted primary " << describe(primary);

    // 1200 ms is well past the 667 ms flash, even though part of that had already gone by.
    world.settle(1200);  // the flash is over and faded
    pixel = pixelAtCentre(card);
    EXPECT_TRUE(near(pixel, kRed, kGreen, kBlue, 2)) << describe(pixel);
}

}  // namespace
}  // namespace ferlo::testing
