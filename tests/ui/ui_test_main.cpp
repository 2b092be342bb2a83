// The UI tests need a display and the Basic style; the test list does not.

#include "ui/graphics_setup.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(FerloPlugin)

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ferlo::setUpGraphics();  // as the program draws on this machine
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
