// ferlo-screenshots OUT_DIR: saves the main screens at a phone, a tablet and a
// desktop width, against simulated devices, as PNG files named after the
// screen and the width (device-view-desktop-1280.png). For review, not a test.

#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "ui/secondary_screens.h"
#include "ui/ui_context.h"
#include "ui_world.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickStyle>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

Q_IMPORT_QML_PLUGIN(FerloPlugin)

namespace {

using ferlo::testing::UiWorld;
using ferlo::testing::waitFor;

struct Width {
    const char* name;
    int width;
    int height;
};

constexpr Width kWidths[] = {{"mobile", 412, 860}, {"tablet", 900, 720}, {"desktop", 1280, 800}};

bool save(UiWorld& world, const QDir& folder, const QString& screen, const Width& size, bool dark) {
    world.settle(900);  // let transitions and the meters' animation finish
    const QString name =
        QStringLiteral("%1%2-%3-%4.png").arg(screen, dark ? "-dark" : "", size.name).arg(size.width);
    const QImage frame = world.window()->grabWindow();
    if (frame.isNull() || !frame.save(folder.filePath(name))) {
        std::fprintf(stderr, "ferlo-screenshots: could not save %s\n", qPrintable(name));
        return false;
    }
    std::printf("%s\n", qPrintable(folder.filePath(name)));
    return true;
}

// --- Multi-control links and the program-change screen -----------------------
// The controller cards, the link editor in the drive gain's menu (a target
// already linked, and one offering the controllers) and the program-change
// map with its duplicate warning, at every width that is shot.
bool shootMultiControlAndProgramChange(UiWorld& world, const QDir& folder, const Width& size, bool dark,
                                       const std::string& amp) {
    auto& devices = world.core().connectionSet();
    world.core().connectionSupervisor().requestConnection(amp);
    bool ok = waitFor([&] { return devices.isBrowsed(amp); }, 20000);
    devices.setSelectedFolder(amp, "root\\app\\ctl");
    emit world.app().ui().folderSelectionChanged();
    ok = ok && waitFor([&] { return world.item("multiControlCard") != nullptr; }, 10000);
    ok = ok && save(world, folder, "multi-control-cards", size, dark);

    // A float control laid over the page with its menu open: the editor inside.
    const auto overlay = [&](const char* path) {
        return world.createQml(QByteArray("import QtQuick\nimport Ferlo\nNodeFloatDrawer {\n  x: 16; y: 96; width: 288\n"
                                          "  physicalId: \"") +
                               QByteArray::fromStdString(amp) + "\"\n  path: \"" + QByteArray(path) + "\"\n}\n");
    };
    const auto openMenu = [&](QQuickItem* control) {
        auto* button = control ? UiWorld::find(control, "parameterMenuButton") : nullptr;
        if (!button) return false;
        world.tap(button);
        return waitFor([&] { return world.item("linkPanel") != nullptr; }, 5000);
    };
    for (const auto& [path, name] : {std::pair{"root\\\\app\\\\chain\\\\drive\\\\gain", "multi-control-link-editor"},
                                     std::pair{"root\\\\app\\\\volume", "multi-control-link-range"}}) {
        auto* control = overlay(path);
        ok = ok && openMenu(control);
        ok = ok && save(world, folder, name, size, dark);
        QTest::keyClick(world.window(), Qt::Key_Escape);
        world.destroyCreated();
    }

    // The program-change map, one program mapped twice.
    emit ferlo::ScreenRequests::instance()->midiPcScreenRequested(QString::fromStdString(amp),
                                                                  QStringLiteral("root\\settings\\midi\\pc_map"));
    ok = ok && waitFor([&] { return world.item("midiPcRow_0") != nullptr; }, 5000);
    ok = ok && save(world, folder, "midi-pc-map", size, dark);
    if (ok) world.tap(UiWorld::find(world.item("midiPcRow_0"), "pcPlus"));
    ok = ok && waitFor([&] { return world.item("midiPcWarningText") != nullptr; }, 5000);
    ok = ok && save(world, folder, "midi-pc-duplicate-warning", size, dark);
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    world.settle();
    return ok;
}
// --- End of multi-control links and the program-change screen ----------------

bool shoot(const QDir& folder, const Width& size, bool dark) {
    UiWorld world;
    if (!world.loaded()) return false;
    world.app().ui().setDark(dark);
    world.resize(size.width, size.height);
    const auto amp = world.addSimulator("amp");
    const auto roaster = world.addSimulator("roaster", "ferlo");
    if (amp.empty() || roaster.empty()) {
        std::fprintf(stderr, "ferlo-screenshots: the simulators did not answer\n");
        return false;
    }
    auto& devices = world.core().connectionSet();
    auto& supervisor = world.core().connectionSupervisor();
    bool ok = waitFor([&] { return world.core().scanDevices().size() == 2; }, 15000);
    ok = ok && save(world, folder, "device-list", size, dark);

    supervisor.requestConnection(amp);
    ok = ok && waitFor([&] { return devices.isBrowsed(amp); }, 20000);
    ok = ok && save(world, folder, "device-view", size, dark);

    supervisor.requestConnection(roaster);
    ok = ok && waitFor([&] { return devices.isBrowsed(roaster) || devices.requiresPassword(roaster); }, 20000);
    ok = ok && waitFor([&] { return world.item("passwordPopup") != nullptr; }, 10000);
    ok = ok && save(world, folder, "password-prompt", size, dark);
    ok = ok && shootMultiControlAndProgramChange(world, folder, size, dark, amp);  // multi-control, program change
    if (!ok || size.width < 1000) return ok;

    // The amplifier's folders and controls, at the desktop width: each tab
    // below is one screen (file names say the tab, then what it shows).
    supervisor.requestConnection(amp);
    struct Screen {
        const char* folder;
        const char* name;
    };
    const Screen screens[] = {
        {"root\\app\\chain\\amp", "folder-icon-tabs-amp-section-closed"},
        {"root\\app\\chain\\cab", "folder-cab-parameter-lists"},
        {"root\\app\\chain\\mod", "folder-mod-tempo"},
        {"root\\app\\tools", "folder-standard-tabs-tools-section-open"},
        {"root\\app\\ctl", "folder-controllers"},
    };
    for (const auto& screen : screens) {
        devices.setSelectedFolder(amp, screen.folder);
        emit world.app().ui().folderSelectionChanged();
        ok = ok && save(world, folder, screen.name, size, dark);
    }
    // The power amp section opened by a tap on its header.
    devices.setSelectedFolder(amp, "root\\app\\chain\\amp");
    devices.setVFolderVisibility(amp, "root\\app\\chain\\amp\\pwramp", true);
    emit world.app().ui().folderSelectionChanged();
    emit world.app().ui().deviceSetChanged();
    ok = ok && save(world, folder, "folder-icon-tabs-amp-section-open", size, dark);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2 || arguments[1].startsWith('-')) {
        std::fprintf(stderr, "usage: ferlo-screenshots OUT_DIR [--dark]\n");
        return 2;
    }
    QDir folder(arguments[1]);
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "ferlo-screenshots: cannot make %s\n", qPrintable(arguments[1]));
        return 2;
    }
    const bool dark = arguments.contains("--dark");
    for (const auto& size : kWidths) {
        if (!shoot(folder, size, dark)) return 1;
    }
    return 0;
}
