// The recipe builder in the roaster panel against the simulated roaster: one
// bump placed on the bean curve with the pointer and the keyboard, the recipe
// written and read back from the device; and a device that refuses a curve,
// which must leave the user's work where it was and say so. Every wait is for
// a state, never for a time.

#include "ui/rules/recipe_builder.h"
#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_array.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "ui/chart_item.h"
#include "ui/ui_context.h"
#include "ui_world.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ferlo::testing {
namespace {

const std::string kModule = "root\\app\\roaster";
const std::string kBt = kModule + "\\rc_fld\\arrays_fld\\bt";
const std::string kEt = kModule + "\\rc_fld\\arrays_fld\\et";

class RecipeBuilderTest : public ::testing::Test {
protected:
    void TearDown() override {
        world.destroyCreated();
        world.settle(50);
        EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
    }

    // The roaster (with `options` for the simulator) and its panel.
    void open(const QStringList& options = {}) {
        ASSERT_TRUE(world.loaded()) << world.qmlWarnings().join("\n").toStdString();
        world.resize(1100, 900);
        // The log store is the process's, and must not be read from inside
        // its own notification: count the rows, and read them right after.
        logWatch = debugRows().subscribe([this] {
            ++unread;
            if (readQueued) return;
            readQueued = true;
            QTimer::singleShot(0, &timerContext, [this] { readLog(); });
        });
        id = world.connectSimulator("roaster", {}, QStringList{"--live-interval", "0"} + options);
        ASSERT_FALSE(id.empty());
        // Behind the panel the device view shows the settings, not a second panel.
        devices().setSelectedFolder(id, "root\\settings");
        emit world.app().ui().folderSelectionChanged();
        const QString qml = QStringLiteral(
                                "import QtQuick\nimport Ferlo\nQorRoasterDrawer { x: 10; y: 10; width: 1000; "
                                "physicalId: \"%1\"; path: \"root\\\\app\\\\roaster\" }")
                                .arg(QString::fromStdString(id));
        panel = world.createQml(qml.toUtf8(), 300);
        ASSERT_NE(panel, nullptr);
        builder = panel->findChild<QObject*>("recipeBuilderModel");
        ASSERT_NE(builder, nullptr);
    }

    ConnectionsSet& devices() { return world.core().connectionSet(); }
    NodeArray* array(const std::string& path) { return dynamic_cast<NodeArray*>(devices().getNodeFromPath(id, path)); }
    bool flag(const char* name) { return builder->property(name).toBool(); }
    QQuickItem* shown(const QString& objectName) {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = UiWorld::find(panel, objectName)) != nullptr; }, 5000);
        return found;
    }
    void readLog() {
        readQueued = false;
        const auto& rows = debugRows().rows();
        for (auto it = rows.end() - static_cast<std::ptrdiff_t>(std::min(unread, rows.size())); it != rows.end(); ++it)
            if (it->find("SENDING: ") != std::string::npos) sentRows.push_back(*it);
        unread = 0;
    }
    // Among the messages sent since this test connected.
    bool sentAlready(const std::string& message) {
        readLog();
        return std::any_of(sentRows.begin(), sentRows.end(), [&](const std::string& row) {
            return row.find("SENDING: " + message) != std::string::npos;
        });
    }
    bool sent(const std::string& message) {
        return waitFor([&] { return sentAlready(message); }, 5000);
    }

    // Into the builder with the edit button, to the curve `desc` with the
    // selector's next button, a tap on the middle of the chart, the height
    // raised from the keyboard, and the bump kept: the bump placed.
    ArrayEdit placeOneBump(const QString& desc) {
        EXPECT_TRUE(waitFor([&] { return flag("canEnter"); }, 10000));
        world.tap(shown("builderEnter"));
        EXPECT_TRUE(waitFor([&] { return flag("active"); }, 5000));
        for (int i = 0; i < 6 && builder->property("selectorValue").toString() != desc; ++i)
            world.tap(shown("builderProbeNext"));
        EXPECT_EQ(builder->property("selectorValue").toString(), desc);
        EXPECT_EQ(UiWorld::find(panel, "roasterRoastView"), nullptr);
        EXPECT_EQ(UiWorld::find(panel, "roasterControlCard"), nullptr);
        auto* chart = shown("builderChart");
        EXPECT_NE(chart, nullptr);
        if (!chart) return {};
        EXPECT_EQ(UiWorld::find(panel, "builderKeepEdit"), nullptr);

        world.tap(chart);
        EXPECT_TRUE(waitFor([&] { return flag("editing"); }, 5000));
        EXPECT_EQ(UiWorld::find(panel, "builderCurveLabel")->property("text").toString(), "Editing: " + desc);
        auto* height = shown("builderHeightSlider");
        EXPECT_NE(height, nullptr);
        EXPECT_NE(shown("builderRadiusSlider"), nullptr);
        EXPECT_DOUBLE_EQ(builder->property("heightPosition").toDouble(), 0.5);  // a new bump starts flat
        if (height) {
            height->forceActiveFocus();
            for (int i = 0; i < 20; ++i) QTest::keyClick(world.window(), Qt::Key_Up);
            world.settle(50);
        }
        const double x = builder->property("editX").toDouble();
        const double radius = radiusFromSlider(builder->property("radiusPosition").toDouble());
        const double y = heightFromSlider(builder->property("heightPosition").toDouble());
        EXPECT_NEAR(y, 12, 1e-6);
        world.tap(shown("builderKeepEdit"));
        EXPECT_TRUE(waitFor([&] { return !flag("editing") && flag("canCreate"); }, 5000));
        return ArrayEdit{x, radius, y};
    }

    UiWorld world;
    QObject timerContext;
    Subscription logWatch;
    std::size_t unread = 0;
    bool readQueued = false;
    std::vector<std::string> sentRows;
    std::string id;
    QQuickItem* panel = nullptr;
    QObject* builder = nullptr;
};

// On a roaster showing Fahrenheit: the builder shows °F and writes the
// device's own unit, with no round trip through the one shown.
TEST_F(RecipeBuilderTest, ABumpIsWrittenToTheDeviceAndReadBack) {
    open();
    if (HasFatalFailure()) return;
    nodeEnumTransmitData(devices(), id, "root\\sys\\temp_unit", "F");
    const auto before = array(kBt)->getFloatData(false);
    ASSERT_EQ(before.size(), 600u);
    const auto edit = placeOneBump("BT");
    ASSERT_GT(edit.x, 100);
    const auto expected = editedCurve(before, 0, {edit}, 0, 300);
    auto* chart = qobject_cast<ChartItem*>(shown("builderChart"));
    ASSERT_TRUE(chart && chart->source());
    const auto& shownData = chart->source()->data();
    EXPECT_EQ(shownData.unit, "°F");
    ASSERT_EQ(shownData.primary.size(), 2u);
    EXPECT_DOUBLE_EQ(shownData.primary[0].values[300], expected[300] * 1.8 + 32);

    world.tap(shown("builderCreateRecipe"));
    // Written, the builder closes itself and says so.
    ASSERT_TRUE(waitFor([&] { return !flag("active") && !flag("sending"); }, 20000));
    EXPECT_EQ(builder->property("message").toString(), "The recipe was written to the roaster.");
    EXPECT_NE(shown("roasterRoastView"), nullptr);
    EXPECT_TRUE(sent(R"(write root\app\roaster\rc_fld\stats_fld\time:{"value":600.000000})"));
    EXPECT_TRUE(sent(R"(write root\app\roaster\rc_fld\master_probe:{"value":"BT"})"));
    EXPECT_TRUE(sent("write " + kModule + "\\rc_fld\\arrays_fld\\drum:"));

    // What the device holds now comes back with the polls: the bump is in it.
    auto* bt = array(kBt);
    ASSERT_TRUE(waitFor([&] { return !bt->candidateValue && bt->value == bt->encode(expected); }, 10000));
    const auto after = bt->getFloatData(false);
    const auto centre = static_cast<std::size_t>(std::lround(edit.x));
    EXPECT_NEAR(after[centre] - before[centre], edit.y, 0.2);
    EXPECT_EQ(after[static_cast<std::size_t>(edit.x + edit.radius) + 2],
              before[static_cast<std::size_t>(edit.x + edit.radius) + 2]);
    // The pre-heat target is where the edited master curve starts.
    auto* preheat = dynamic_cast<NodeFloat*>(devices().getNodeFromPath(id, kModule + "\\rc_fld\\pre_set"));
    EXPECT_TRUE(
        waitFor([&] { return std::abs(preheat->value - std::clamp(expected.front(), 100.0, 260.0)) < 1e-6; }, 5000));
}

// The second curve written is refused: the first is in, nothing after it goes.
TEST_F(RecipeBuilderTest, ARefusedCurveKeepsTheEditsAndSaysSo) {
    open({"--refuse-write", QString::fromStdString(kEt)});
    if (HasFatalFailure()) return;
    placeOneBump("ET");

    world.tap(shown("builderCreateRecipe"));
    ASSERT_TRUE(waitFor([&] { return !builder->property("message").toString().isEmpty(); }, 20000));
    const QString words = builder->property("message").toString();
    EXPECT_TRUE(words.contains("\"ET\"")) << words.toStdString();
    EXPECT_TRUE(words.contains("kept")) << words.toStdString();
    // Still in the builder with the bump, ready to try again.
    EXPECT_TRUE(flag("active"));
    EXPECT_FALSE(flag("sending"));
    EXPECT_TRUE(flag("canCreate"));
    EXPECT_TRUE(flag("canUndo"));
    EXPECT_NE(shown("builderCard"), nullptr);
    // Nothing after the refused curve, and no length.
    EXPECT_TRUE(sent("write " + kBt + ":"));
    EXPECT_TRUE(sent("write " + kEt + ":"));
    EXPECT_FALSE(sentAlready("write " + kModule + "\\rc_fld\\arrays_fld\\xt:"));
    EXPECT_FALSE(sentAlready("write " + kModule + "\\rc_fld\\stats_fld\\time:"));
    EXPECT_FALSE(sentAlready("write " + kModule + "\\rc_fld\\master_probe:"));
    // The notification bar tells the user.
    auto* bar = world.item("notificationText");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("text").toString(), words);
}

// The roaster's fixture with a master probe that offers HT, whose curve the
// roaster does not have.
std::string fixtureWithoutHtCurve(const std::filesystem::path& folder) {
    std::ifstream in(FERLO_FIXTURES_DIR "/roaster.browse", std::ios::binary);
    std::string browse{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string options = R"("options":["BT","ET","XT","POWER"])";
    browse.replace(browse.find(options), options.size(), R"("options":["BT","ET","HT","XT","POWER"])");
    const auto row = browse.find("root\\app\\roaster\\rc_fld\\arrays_fld\\ht:");
    browse.erase(row, browse.find("\r\n", row) + 2 - row);
    const auto path = folder / "roaster-without-ht.browse";
    std::ofstream(path, std::ios::binary) << browse;
    return path.string();
}

TEST_F(RecipeBuilderTest, EscapeDropsTheOpenBumpAndTheSelectorWraps) {
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return flag("canEnter"); }, 10000));
    world.tap(shown("builderEnter"));
    ASSERT_TRUE(waitFor([&] { return flag("active"); }, 5000));
    // Previous wraps from the first curve to the last.
    EXPECT_EQ(builder->property("selectorOptions").toStringList(),
              (QStringList{"BT", "ET", "XT", "Power", "Airflow", "Drum"}));
    world.tap(shown("builderProbePrevious"));
    EXPECT_EQ(builder->property("selectorValue").toString(), "Drum");
    EXPECT_EQ(builder->property("selectedPath").toString(),
              QString::fromStdString(kModule + "\\rc_fld\\arrays_fld\\drum"));
    EXPECT_EQ(UiWorld::find(panel, "builderCurveLabel")->property("text").toString(), "Master Probe: BT");

    world.tap(shown("builderChart"));
    ASSERT_TRUE(waitFor([&] { return flag("editing"); }, 5000));
    shown("builderRadiusSlider")->forceActiveFocus();
    QTest::keyClick(world.window(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !flag("editing"); }, 5000));
    EXPECT_FALSE(flag("canUndo"));
    EXPECT_FALSE(flag("canCreate"));

    // Close: the roast view is back, and the edit button with it.
    world.tap(shown("builderClose"));
    EXPECT_TRUE(waitFor([&] { return !flag("active"); }, 5000));
    EXPECT_NE(shown("builderEnter"), nullptr);
}

// A roaster whose master probe offers HT without an HT curve (the panel needs
// that curve, so only the builder's model is made): each option selects the
// curve of its name, not the one at its place among the probes offered.
TEST_F(RecipeBuilderTest, TheSelectorNamesTheCurvesThatExist) {
    TemporaryFolder folder("ferlo-builder");
    ASSERT_TRUE(world.loaded());
    id = world.connectSimulator(QString::fromStdString(fixtureWithoutHtCurve(folder.path())), {},
                                {"--live-interval", "0"});
    ASSERT_FALSE(id.empty());
    const QString qml = QStringLiteral(
                            "import QtQuick\nimport Ferlo\nItem { RecipeBuilderModel { objectName: \"model\"; "
                            "physicalId: \"%1\"; path: \"root\\\\app\\\\roaster\" } }")
                            .arg(QString::fromStdString(id));
    auto* holder = world.createQml(qml.toUtf8(), 100);
    ASSERT_NE(holder, nullptr);
    builder = holder->findChild<QObject*>("model");
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(waitFor([&] { return flag("canEnter"); }, 10000));
    QMetaObject::invokeMethod(builder, "enter");
    ASSERT_TRUE(flag("active"));
    EXPECT_EQ(builder->property("selectorOptions").toStringList(),
              (QStringList{"BT", "ET", "XT", "Power", "Airflow", "Drum"}));
    QMetaObject::invokeMethod(builder, "select", Q_ARG(QString, "Power"));
    EXPECT_EQ(builder->property("selectedPath").toString(),
              QString::fromStdString(kModule + "\\rc_fld\\arrays_fld\\pwr"));
    QMetaObject::invokeMethod(builder, "step", Q_ARG(int, -1));
    EXPECT_EQ(builder->property("selectorValue").toString(), "XT");
    EXPECT_EQ(builder->property("selectedPath").toString(),
              QString::fromStdString(kModule + "\\rc_fld\\arrays_fld\\xt"));
    // A step through a probe curve leaves the master; choosing it makes it one.
    EXPECT_EQ(builder->property("selectedLabel").toString(), "Master Probe: BT");
    QMetaObject::invokeMethod(builder, "select", Q_ARG(QString, "XT"));
    EXPECT_EQ(builder->property("selectedLabel").toString(), "Master Probe: XT");
}

}  // namespace
}  // namespace ferlo::testing
