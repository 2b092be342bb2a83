// ferlo-screenshots OUT_DIR: saves the main screens at a phone, a tablet and a
// desktop width, against simulated devices, as PNG files named after the
// screen and the width (device-view-desktop-1280.png). For review, not a test.

#include "session/application_core.h"
#include "tree/node_float.h"
#include "ui/ui_context.h"
#include "ui_world.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>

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

// --- The tuner and equaliser panels, at the phone and the desktop width ---
bool shootTunerAndEqualiser(UiWorld& world, const QDir& folder, const std::string& amp, const Width& size,
                            bool dark) {
    if (size.width > 412 && size.width < 1000) return true;
    auto& devices = world.core().connectionSet();
    world.core().connectionSupervisor().requestConnection(amp);
    devices.setSelectedFolder(amp, "root\\app\\chain\\eq");
    emit world.app().ui().folderSelectionChanged();
    if (!save(world, folder, "equaliser", size, dark)) return false;

    // The tuner while a note rings: the simulator plays a note, then rests.
    devices.setSelectedFolder(amp, "root\\app\\tools");
    emit world.app().ui().folderSelectionChanged();
    const auto ringing = [&] {
        const auto* frequency =
            dynamic_cast<const ferlo::NodeFloat*>(devices.getNodeFromPath(amp, "root\\app\\tools\\tuner\\_freq"));
        return frequency && frequency->value > 0;
    };
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!waitFor(ringing, 20000)) break;
        if (!save(world, folder, "tuner", size, dark)) return false;
        if (ringing()) return true;
    }
    std::fprintf(stderr, "ferlo-screenshots: the tuner heard no note\n");
    return false;
}
// --- end of the tuner and equaliser panels ---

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
    ok = ok && shootTunerAndEqualiser(world, folder, amp, size, dark);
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
