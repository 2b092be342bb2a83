// The window under a German locale, as a user in Germany runs it: the Qt
// application takes the user's locale for the C library, whose decimal comma
// would then go into every number formatted or read through it. Numbers sent
// to the device and numbers shown keep their point.
//
// Runs as its own program with LC_ALL=de_DE.UTF-8 (see CMakeLists.txt).

#include "base/debug_log.h"
#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "ui_world.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace ferlo::testing {
namespace {

const std::string kVolumeWrite = "write root\\app\\volume:";

std::vector<std::string> volumeWrites() {
    std::vector<std::string> writes;
    for (const auto& row : ferlo::debugRows().rows()) {
        const auto at = row.find("SENDING: " + kVolumeWrite);
        if (at != std::string::npos) writes.push_back(row.substr(at + 9 + kVolumeWrite.size()));
    }
    return writes;
}

TEST(GermanLocaleTest, TheVolumeIsWrittenAndShownWithADecimalPoint) {
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "this test must run under a German locale";
    UiWorld world;
    ASSERT_TRUE(world.loaded());
    ASSERT_FALSE(world.connectSimulator("amp").empty());
    QQuickItem* volume = nullptr;
    ASSERT_TRUE(waitFor([&] { return (volume = world.item("control_root\\app\\volume")) != nullptr; }, 5000));
    world.settle();
    auto* field = UiWorld::find(volume, "floatValueField");
    auto* handle = UiWorld::find(volume, "floatSliderHandle");
    ASSERT_TRUE(field && handle);
    EXPECT_EQ(field->property("text").toString().toStdString(), "-12.0dB");

    // A drag: every write has six decimals after a point, and so has the text.
    ferlo::debugRows().clear();
    world.dragRight(handle, 6, 7);
    ASSERT_TRUE(waitFor([] { return !volumeWrites().empty(); }, 5000));
    const QRegularExpression sixDecimals(R"(^\{"value":-?\d+\.\d{6}\}$)");
    for (const auto& write : volumeWrites()) {
        EXPECT_TRUE(sixDecimals.match(QString::fromStdString(write)).hasMatch()) << write;
    }
    world.settle(200);
    const QString shown = field->property("text").toString();
    EXPECT_TRUE(QRegularExpression(R"(^-?\d+\.\ddB$)").match(shown).hasMatch()) << shown.toStdString();

    // A typed value with a point is read as the number it is.
    world.tap(field);
    QTest::keyClick(world.window(), Qt::Key_A, Qt::ControlModifier);
    world.typeText("-7.5");
    QTest::keyClick(world.window(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return !volumeWrites().empty() && volumeWrites().back() == R"({"value":-7.500000})"; }, 5000))
        << (volumeWrites().empty() ? "nothing" : volumeWrites().back());
    world.tap(UiWorld::find(volume, "parameterTitle"));
    EXPECT_EQ(field->property("text").toString().toStdString(), "-7.5dB");
    EXPECT_TRUE(world.qmlWarnings().isEmpty()) << world.qmlWarnings().join("\n").toStdString();
}

}  // namespace
}  // namespace ferlo::testing
