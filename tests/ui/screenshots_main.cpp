// ferlo-screenshots OUT_DIR: saves the main screens at a phone, a tablet and a
// desktop width, against simulated devices, as PNG files named after the
// screen and the width (device-view-desktop-1280.png). For review, not a test.

#include "roast/roast_folder.h"
#include "roast/roast_keeper.h"
#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "session/highlighted_devices.h"
#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/item_list_screen_model.h"
#include "ui/roast_chart_image.h"
#include "ui/secondary_screens.h"
#include "ui/ui_context.h"
#include "ui_world.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <fstream>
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
    const QString name = QStringLiteral("%1%2-%3-%4.png").arg(screen, dark ? "-dark" : "", size.name).arg(size.width);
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
    const auto slow =
        world.connectSimulator("amp", {}, {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E20", "--latency", "25"});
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
    waitFor(
        [&] {
            auto* all = world.item("itemListUploadSeveral");
            return all && all->isEnabled();
        },
        30000);
    services->pickFiles = nullptr;
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    return ok;
}

// The questions and messages where an element or a file is at stake: the
// replace confirmation, the rename field's stored-name preview, and what the
// window says of an upload that a dropped link cut off.
bool shootItemListQuestions(const QDir& folder, const Width& size, bool dark) {
    UiWorld world;
    if (!world.loaded()) return false;
    world.app().ui().setDark(dark);
    world.resize(size.width, size.height);
    auto* services = ferlo::ItemListServices::current();
    if (!services) return false;
    ferlo::testing::TemporaryFolder files("ferlo-shots");
    const auto noise = files.path() / "Bright Lead.vfx";
    {
        std::ofstream out(noise, std::ios::binary);
        for (int i = 0; i < 2000; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
    }
    services->pickFiles = [&](const std::string&, bool, std::function<void(std::vector<std::string>)> done) {
        done({noise.string()});
    };
    const auto open = [&](const std::string& id) {
        QVariant page;
        QMetaObject::invokeMethod(world.window(), "openItemList", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QVariant(QString::fromStdString(id))),
                                  Q_ARG(QVariant, QVariant(QStringLiteral("root\\mem\\pst_lst"))));
        const bool shown =
            page.value<QObject*>() != nullptr && waitFor([&] { return world.item("itemListRow_3") != nullptr; }, 5000);
        world.settle(500);  // the screen fades in before it takes a tap
        return shown;
    };
    const auto amp = world.connectSimulator("amp");
    bool ok = !amp.empty() && open(amp);

    ok = ok && (world.tap(UiWorld::find(world.item("itemListRow_3"), "itemUpload")), true);
    ok = ok && waitFor([&] { return world.item("zetDialogMessage") != nullptr; }, 3000);
    ok = ok && save(world, folder, "item-list-replace", size, dark);
    if (auto* back = world.item("zetDialogBack")) world.tap(back);
    world.settle(300);
    ok = ok && (world.tap(UiWorld::find(world.item("itemListRow_3"), "itemRename")), true);
    auto* field = world.item("popupInputField");
    ok = ok && field != nullptr;
    if (field) field->setProperty("text", QString::fromUtf8("B\xC3\xBChne Crunch"));
    ok = ok && save(world, folder, "item-list-rename-preview", size, dark);
    QMetaObject::invokeMethod(world.window(), "closeEverything");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A second amplifier, "Stage right", whose link drops at the upload's second chunk.
    const auto dropping =
        world.connectSimulator("amp", {}, {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E30", "--drop-on", "\"chunk\":2,"});
    auto& devices = world.core().connectionSet();
    ok = ok && !dropping.empty();
    if (ok) ferlo::nodeItemTransmitData(devices, dropping, "root\\sys\\alias", "Stage right");
    ok = ok &&
         waitFor([&] { return ferlo::getAlias(devices, dropping) == std::optional<std::string>("Stage right"); }, 5000);
    world.core().highlightedDevices().setDeviceAtTop(dropping);
    world.settle(300);
    // A phone-wide page shows its device list after a connection: out of the way.
    if (auto* drawer = world.window()->findChild<QObject*>("startDrawer")) QMetaObject::invokeMethod(drawer, "close");
    ok = ok && open(dropping);
    ok = ok && (world.tap(UiWorld::find(world.item("itemListRow_11"), "itemUpload")), true);
    ok = ok && waitFor(
                   [&] {
                       auto* text = world.item("notificationText");
                       return text && text->property("text").toString().startsWith("The upload broke off");
                   },
                   20000);
    ok = ok && save(world, folder, "item-list-incomplete", size, dark);
    services->pickFiles = nullptr;
    if (!ok) std::fprintf(stderr, "ferlo-screenshots: the item list's questions could not be shot\n");
    return ok;
}
// ---- End of the item list screen ---------------------------------------------------------
// --- The tuner and equaliser panels, at the phone and the desktop width ---
bool shootTunerAndEqualiser(UiWorld& world, const QDir& folder, const std::string& amp, const Width& size, bool dark) {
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

    // A control of the page with its menu open: the editor inside. The drive
    // gain offers the controllers; the volume is linked and shows its range.
    const auto openMenu = [&](QQuickItem* control) {
        auto* button = control ? UiWorld::find(control, "parameterMenuButton") : nullptr;
        if (!button) return false;
        world.tap(button);
        return waitFor([&] { return world.item("linkPanel") != nullptr; }, 5000);
    };
    struct Shot {
        const char* folder;
        const char* control;
        const char* name;
    };
    for (const Shot& shot :
         {Shot{"root\\app\\chain\\drive", "control_root\\app\\chain\\drive\\gain", "multi-control-link-editor"},
          Shot{"root\\app\\ctl", "control_root\\app\\volume", "multi-control-link-range"}}) {
        devices.setSelectedFolder(amp, shot.folder);
        emit world.app().ui().folderSelectionChanged();
        QQuickItem* control = nullptr;
        ok = ok && waitFor([&] { return (control = world.item(shot.control)) != nullptr; }, 10000);
        world.settle(400);  // the folder's controls fade in
        ok = ok && openMenu(control);
        ok = ok && save(world, folder, shot.name, size, dark);
        QTest::keyClick(world.window(), Qt::Key_Escape);
        world.settle();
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
    ok = ok && shootTunerAndEqualiser(world, folder, amp, size, dark);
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
    ok = ok &&
         save(world, folder, size.width > 980 ? "device-info-update-pane" : "device-info-update-drawer", size, dark);
    QMetaObject::invokeMethod(update, "stop");
    return ok;
}
// --- End of the device information panel.
// ---- The roaster panel: one roast, a screen per phase (roaster-*.png) -------
// The simulated roaster's clock advances a second at every "read root", so a
// roast takes seconds; to catch the short phases the poll is held (priority)
// while the frame is taken.
bool saveRoaster(UiWorld& world, const QDir& folder, const QString& phase, bool dark) {
    world.settle(900);
    const QString name = QStringLiteral("roaster-%1%2.png").arg(phase, dark ? "-dark" : "");
    const QImage frame = world.window()->grabWindow();
    if (frame.isNull() || !frame.save(folder.filePath(name))) {
        std::fprintf(stderr, "ferlo-screenshots: could not save %s\n", qPrintable(name));
        return false;
    }
    std::printf("%s\n", qPrintable(folder.filePath(name)));
    return true;
}

bool shootRoaster(const QDir& folder, bool dark) {
    UiWorld world;
    if (!world.loaded()) return false;
    world.app().ui().setDark(dark);
    world.resize(1280, 900);
    const auto id = world.connectSimulator("roaster", {}, {"--live-interval", "0"});
    if (id.empty()) return false;
    auto& devices = world.core().connectionSet();
    // Behind the panel the device view shows the settings, not a second panel.
    devices.setSelectedFolder(id, "root\\settings");
    emit world.app().ui().folderSelectionChanged();
    const std::string module = "root\\app\\roaster";
    const auto shown = [&](const char* name) {
        auto* n = dynamic_cast<ferlo::NodeEnum*>(devices.getNodeFromPath(id, module + name));
        return n ? n->value : std::string();
    };
    const auto number = [&](const std::string& path) {
        auto* n = dynamic_cast<ferlo::NodeFloat*>(devices.getNodeFromPath(id, path));
        return n ? n->value : 0.0;
    };
    const QString qml = QStringLiteral(
                            "import QtQuick\nimport QtQuick.Controls\nimport Ferlo\n"
                            "Rectangle { width: 1280; height: 900; color: Theme.scheme.surface\n"
                            "  Flickable { objectName: \"roasterShotFlick\"; anchors.fill: parent; anchors.margins: "
                            "16; contentHeight: panel.implicitHeight\n"
                            "    QorRoasterDrawer { id: panel; width: parent.width; physicalId: \"%1\"; path: "
                            "\"root\\\\app\\\\roaster\" } } }")
                            .arg(QString::fromStdString(id));
    if (!world.createQml(qml.toUtf8(), 300)) return false;

    bool ok = saveRoaster(world, folder, "off", dark);
    ferlo::nodeEnumTransmitData(devices, id, module + "\\phase", "HEATING");
    const auto holdAt = [&](const char* phase) {
        const bool reached = waitFor([&] { return shown("\\phase") == phase; }, 120000);
        devices.requestPriority(id);
        return reached;
    };
    ok = ok && holdAt("HEATING") && saveRoaster(world, folder, "heating", dark);
    devices.releasePriority(id);
    ok = ok && holdAt("LOADING") && saveRoaster(world, folder, "loading", dark);
    devices.releasePriority(id);
    ok = ok && waitFor([&] { return number(module + "\\_roastingTimer") >= 240; }, 300000);
    ferlo::nodeActionTrigger(devices, id, module + "\\crk");
    ok = ok && waitFor([&] { return number(module + "\\_roastingTimer") >= 330; }, 300000);
    devices.requestPriority(id);
    ok = ok && saveRoaster(world, folder, "roasting", dark);
    devices.releasePriority(id);
    const double maxBt = number("root\\settings\\safety_fld\\max_bt");
    ferlo::nodeFloatTransmitData(devices, id, "root\\settings\\safety_fld\\max_bt", 180);
    ok = ok && waitFor([&] { return world.item("roasterAlertBox") != nullptr; }, 300000);
    devices.requestPriority(id);
    // The alerts sit at the panel's top, with the reading that raised them.
    if (auto* flick = world.item("roasterShotFlick")) flick->setProperty("contentY", 0.0);
    ok = ok && saveRoaster(world, folder, "alert-cooling", dark);
    devices.releasePriority(id);

    // That roast is kept once cooling ends: the next one runs over it, faded,
    // and the list of past roasts shows its figures.
    ferlo::nodeFloatTransmitData(devices, id, "root\\settings\\safety_fld\\max_bt", maxBt);
    ok = ok && waitFor([&] { return shown("\\phase") == "OFF"; }, 300000);
    ferlo::RoastKeeper* keeper = world.app().roastKeeper();
    const auto kept = keeper ? keeper->folder().list() : std::vector<std::string>{};
    ok = ok && !kept.empty();
    if (!ok) return false;
    const QString reference = QString::fromStdString(kept.front());
    // The panel made for the shots (the window's own device view may show one too, behind it).
    auto* shotFlick = world.item("roasterShotFlick");
    const auto inShot = [&](const char* name) { return shotFlick ? UiWorld::find(shotFlick, name) : nullptr; };
    auto* drawer = inShot("qorRoasterDrawer");
    if (auto* model = drawer ? drawer->findChild<QObject*>("qorRoasterModel") : nullptr)
        model->setProperty("referencePath", reference);
    ferlo::nodeEnumTransmitData(devices, id, module + "\\phase", "HEATING");
    ok = ok && waitFor([&] { return shown("\\phase") == "ROASTING"; }, 300000);
    // The timer starts again at the charge.
    ok = ok && waitFor([&] { return number(module + "\\_roastingTimer") < 60; }, 300000);
    // Past the point where the kept roast was stopped: its curve leaves the recipe's there.
    ok = ok && waitFor([&] { return number(module + "\\_roastingTimer") >= 480; }, 300000);
    devices.requestPriority(id);
    if (auto* flick = world.item("roasterShotFlick")) flick->setProperty("contentY", 0.0);
    ok = ok && saveRoaster(world, folder, "reference", dark);
    // The list opened from the keyboard, the kept roast chosen: its figures show.
    const auto press = [&](QQuickItem* control) { return world.pressFromKeyboard(control); };
    ok = ok && press(inShot("roastLogHeader"));
    // The roast running now is listed first; the kept one drawn behind it comes next.
    ok = ok && waitFor([&] { return inShot("roastLogRow_1") != nullptr; }, 5000);
    ok = ok && press(inShot("roastLogRow_1"));
    ok = ok && waitFor([&] { return inShot("roastSummaryLine") != nullptr; }, 5000);
    world.settle(300);
    if (auto* flick = world.item("roasterShotFlick")) {
        const double bottom = flick->property("contentHeight").toDouble() - flick->height();
        flick->setProperty("contentY", std::max(0.0, bottom));
    }
    ok = ok && saveRoaster(world, folder, "past-roasts", dark);
    devices.releasePriority(id);
    // The kept roast as the picture "Past roasts" exports, in the roaster's unit.
    std::string error;
    const auto loaded = ferlo::loadRoastFile(kept.front());
    const QString picture = folder.filePath(QStringLiteral("roaster-export%1.png").arg(dark ? "-dark" : ""));
    ok = ok && loaded.record &&
         ferlo::saveRoastChartPng(*loaded.record, false, picture.toStdString(), error, 1400, 700, dark);
    if (ok) std::printf("%s\n", qPrintable(picture));
    return ok;
}

// The window on the roaster, its link dropped mid-roast (the simulator drops
// it at the crack button): the page stays, the roast on its chart, under
// "Reconnecting to …".
bool shootRoasterReconnecting(const QDir& folder, bool dark) {
    UiWorld world;
    if (!world.loaded()) return false;
    world.app().ui().setDark(dark);
    world.resize(1280, 900);
    const auto id = world.connectSimulator("roaster", {}, {"--live-interval", "0"});
    if (id.empty()) return false;
    auto& devices = world.core().connectionSet();
    const std::string module = "root\\app\\roaster";
    ferlo::nodeEnumTransmitData(devices, id, module + "\\phase", "HEATING");
    const auto timer = [&] {
        auto* n = dynamic_cast<ferlo::NodeFloat*>(devices.getNodeFromPath(id, module + "\\_roastingTimer"));
        return n ? n->value : 0.0;
    };
    bool ok = waitFor([&] { return timer() >= 200; }, 300000);
    // The roaster goes (and stays) away: the shot is of the page waiting for it.
    world.killSimulator(0);
    ok = ok && waitFor([&] { return world.item("deviceAwayBanner") != nullptr; }, 20000);
    return ok && saveRoaster(world, folder, "reconnecting", dark);
}
// ---- end of the roaster panel ------------------------------------------------

// ---- The recipe builder (builder-*.png) --------------------------------------
// The roaster panel in builder mode at a desktop and a phone width: a bump
// open on the bean curve, then the card with the bump kept.
bool shootBuilder(const QDir& folder, const Width& size, bool dark) {
    UiWorld world;
    if (!world.loaded()) return false;
    world.app().ui().setDark(dark);
    world.resize(size.width, size.height);
    const auto id = world.connectSimulator("roaster", {}, {"--live-interval", "0"});
    if (id.empty()) return false;
    auto& devices = world.core().connectionSet();
    devices.setSelectedFolder(id, "root\\settings");
    emit world.app().ui().folderSelectionChanged();
    const QString qml =
        QStringLiteral(
            "import QtQuick\nimport QtQuick.Controls\nimport Ferlo\n"
            "Rectangle { width: %2; height: %3; color: Theme.scheme.surface\n"
            "  Flickable { anchors.fill: parent; anchors.margins: 16; contentHeight: panel.implicitHeight\n"
            "    QorRoasterDrawer { id: panel; width: parent.width; physicalId: \"%1\"; path: "
            "\"root\\\\app\\\\roaster\" } } }")
            .arg(QString::fromStdString(id))
            .arg(size.width)
            .arg(size.height);
    auto* root = world.createQml(qml.toUtf8(), 300);
    if (!root) return false;
    auto* builder = root->findChild<QObject*>("recipeBuilderModel");
    if (!builder || !waitFor([&] { return builder->property("canEnter").toBool(); }, 20000)) return false;
    QMetaObject::invokeMethod(builder, "enter");
    QMetaObject::invokeMethod(builder, "touch", Q_ARG(double, 240.0));
    QMetaObject::invokeMethod(builder, "setHeight", Q_ARG(double, 0.8));
    QMetaObject::invokeMethod(builder, "setRadius", Q_ARG(double, 0.4));
    const auto name = [&](const char* screen) { return QStringLiteral("builder-%1").arg(screen); };
    // Tab from the chart to the height slider: its focus ring shows.
    world.settle(100);
    if (auto* chart = world.item("builderChartStop")) {
        chart->forceActiveFocus();
        QTest::keyClick(world.window(), Qt::Key_Tab);
    }
    bool ok = builder->property("editing").toBool() && save(world, folder, name("edit"), size, dark);
    QMetaObject::invokeMethod(builder, "confirm");
    ok = ok && save(world, folder, name("card"), size, dark);
    return ok;
}
// ---- end of the recipe builder -----------------------------------------------

}  // namespace

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2 || arguments[1].startsWith('-')) {
        std::fprintf(stderr, "usage: ferlo-screenshots OUT_DIR [--dark] [--builder] [--roaster] [--item-list]\n");
        return 2;
    }
    QDir folder(arguments[1]);
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "ferlo-screenshots: cannot make %s\n", qPrintable(arguments[1]));
        return 2;
    }
    const bool dark = arguments.contains("--dark");
    // --builder: the recipe builder's screens alone, for a quick look.
    if (arguments.contains("--builder")) {
        for (const auto& size : {kWidths[2], kWidths[0]})
            if (!shootBuilder(folder, size, dark)) return 1;
        return 0;
    }
    // --item-list: the item list's questions and messages alone.
    if (arguments.contains("--item-list")) {
        for (const auto& size : {kWidths[2], kWidths[0]})
            if (!shootItemListQuestions(folder, size, dark)) return 1;
        return 0;
    }
    // --roaster: the roaster panel's screens alone.
    if (arguments.contains("--roaster"))
        return shootRoaster(folder, dark) && shootRoasterReconnecting(folder, dark) ? 0 : 1;
    for (const auto& size : kWidths) {
        if (!shoot(folder, size, dark)) return 1;
    }
    // The device information panel.
    for (const auto& size : {kWidths[2], kWidths[1]}) {
        if (!shootDeviceInfo(folder, size, dark)) return 1;
    }
    for (const auto& size : {kWidths[2], kWidths[0]}) {
        if (!shootItemListQuestions(folder, size, dark)) return 1;  // the item list's questions
    }
    if (!shootRoaster(folder, dark)) return 1;  // the roaster panel
    if (!shootRoasterReconnecting(folder, dark)) return 1;
    for (const auto& size : {kWidths[2], kWidths[0]}) {
        if (!shootBuilder(folder, size, dark)) return 1;  // the recipe builder
    }
    return 0;
}
