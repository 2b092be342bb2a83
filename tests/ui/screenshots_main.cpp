// ferlo-screenshots OUT_DIR: saves the main screens at a phone, a tablet and a
// desktop width, against simulated devices, as PNG files named after the
// screen and the width (device-view-desktop-1280.png). For review, not a test.

#include "session/application_core.h"
#include "ui/item_list_screen_model.h"
#include "ui/ui_context.h"
#include "ui_world.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <QGuiApplication>
#include <QImage>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <fstream>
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

// ---- The item list screen (item-list-*.png) -------------------------------------------
// The amplifier's model list in normal and in edit mode, and with a batch
// upload under way; the uploads go to a second amplifier that answers
// slowly, so the shot finds a row in the middle of its transfer.
bool shootItemList(UiWorld& world, const QDir& folder, const Width& size, bool dark) {
    auto* services = ferlo::ItemListServices::current();
    if (!services) return false;
    const auto slow = world.connectSimulator("amp", {}, {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E20", "--latency", "25"});
    if (slow.empty()) return false;
    ferlo::testing::TemporaryFolder files("ferlo-shots");
    services->downloadFolder = files.path().string();
    services->pickFiles = [&files](const std::string&, bool, std::function<void(std::vector<std::string>)> done) {
        std::vector<std::string> paths;
        for (const char* name : {"Plexi 1968", "Bright Lead", "Jazz Clean", "Bass Drive", "Spare"}) {
            const auto path = files.path() / (std::string(name) + ".flamp");
            std::ofstream(path, std::ios::binary) << std::string(16384, 'm');
            paths.push_back(path.string());
        }
        done(paths);
    };
    const auto open = [&](const std::string& id) {
        QVariant page;
        QMetaObject::invokeMethod(world.window(), "openItemList", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QVariant(QString::fromStdString(id))),
                                  Q_ARG(QVariant, QVariant(QStringLiteral("root\\mem\\amp_lst"))));
        return page.value<QObject*>() != nullptr;
    };
    bool ok = open(slow);
    ok = ok && save(world, folder, "item-list", size, dark);
    if (auto* edit = world.item("itemListEditMode")) world.tap(edit);
    ok = ok && save(world, folder, "item-list-edit-mode", size, dark);
    world.tap(world.item("itemListBack"));  // leaves edit mode
    world.tap(world.item("itemListUploadSeveral"));
    ok = ok && waitFor([&] { return world.item("itemProgress") != nullptr; }, 10000);
    ok = ok && save(world, folder, "item-list-transfer", size, dark);
    // The batch ends before the next screen.
    waitFor([&] { auto* all = world.item("itemListUploadSeveral"); return all && all->isEnabled(); }, 30000);
    services->pickFiles = nullptr;
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    return ok;
}
// ---- End of the item list screen ---------------------------------------------------------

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
    ok = ok && shootItemList(world, folder, size, dark);
    return ok;
}


// --- The device information panel (device-info-*.png): in the desktop pane,
// in the end drawer of a tablet-wide window, and with a firmware update running.
bool shootDeviceInfo(const QDir& folder, const Width& size, bool dark) {
    UiWorld world;
    if (!world.loaded()) return false;
    world.app().ui().setDark(dark);
    world.resize(size.width, size.height);
    // Slow answers keep the update on screen while the frame is taken.
    const auto amp = world.addSimulator("amp", {}, {"--latency", "20"});
    if (amp.empty()) return false;
    auto& devices = world.core().connectionSet();
    world.core().connectionSupervisor().requestConnection(amp);
    bool ok = waitFor([&] { return devices.isBrowsed(amp); }, 20000);
    QQuickItem* panel = nullptr;
    if (ok && size.width > 980) {
        ok = waitFor([&] { return (panel = world.item("paneDeviceInfo")) != nullptr; }, 5000);
        ok = ok && save(world, folder, "device-info-pane", size, dark);
    } else if (ok) {
        world.tap(world.item("headerMenuButton"));
        ok = waitFor([&] { return (panel = world.item("drawerDeviceInfo")) != nullptr; }, 5000);
        ok = ok && save(world, folder, "device-info-drawer", size, dark);
    }
    if (!ok) return false;

    QTemporaryDir files;
    const QString file = files.filePath("fx50-2.8.0.bin");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(QByteArray(16 * 1024, '\x5a'));
    out.close();
    auto* update = panel->findChild<QObject*>("firmwareUpdateModel");
    if (!update) return false;
    auto* scroller = UiWorld::find(panel, "deviceInfoScroller");
    if (scroller) scroller->setProperty("contentY", 10000);  // the card is at the end
    QMetaObject::invokeMethod(update, "startWithFile", Q_ARG(QUrl, QUrl::fromLocalFile(file)));
    ok = waitFor([&] { return update->property("progress").toDouble() > 0.4; }, 60000);
    ok = ok && save(world, folder, size.width > 980 ? "device-info-update-pane" : "device-info-update-drawer", size, dark);
    QMetaObject::invokeMethod(update, "stop");
    return ok;
}
// --- End of the device information panel.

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
    // The device information panel.
    for (const auto& size : {kWidths[2], kWidths[1]}) {
        if (!shootDeviceInfo(folder, size, dark)) return 1;
    }
    return 0;
}
