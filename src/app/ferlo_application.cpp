/*
 * Puts the application together: one World owns the clock, the core, the screens' context and the
 * services around them, and the public class hands out references into it. Construction only
 * builds these objects; start() then makes the links, passes them to the core and adds the roast
 * keeper and the logo cache. loadWindow() is a separate step that creates the QML window in an
 * engine supplied by the caller.
 */
#include "app/ferlo_application.h"
#include "roast/roast_keeper.h"

#include "base/debug_log.h"
#include "links/ble_rules.h"
#include "links/bluvex_communication_interface.h"
#include "links/ioxserial_communication_interface.h"
#include "links/ioxsocket_communication_interface.h"
#include "links/qt_ble_central.h"
#include "links/qt_network_platform.h"
#include "links/qt_serial_platform.h"
#include "links/rondel_communication_interface.h"
#include "links/service_browser.h"
#include "links/tessel_communication_interface.h"
#include "memory/incomplete_elements.h"
#include "memory/model_conversion.h"
#include "memory/wav_conversion.h"
#include "platform/converter_library_loader.h"
#include "platform/keychain_credential_store.h"
#include "platform/qt_clock.h"
#include "platform/user_folders.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "session/device_connections.h"
#include "ui/item_list_screen_model.h"
#include "ui/logo_image_cache.h"
#include "ui/press_outside_field.h"
#include "ui/ui_context.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace ferlo {

// Members are built in the order they are declared and destroyed in reverse, so the order here is
// a dependency order: the clock comes before all that takes it, and the credential store before
// the core that is given a reference to it. Moving a member can leave another with a reference to
// something not yet built.
struct FerloApplication::World {
    // A credential store passed in the options is used as it is and stays the caller's; the
    // keychain one is made only without it, so ownCredentials is dereferenced only when it is set.
    explicit World(const Options& options)
        : ownCredentials(options.credentials ? nullptr : std::make_unique<KeychainCredentialStore>()),
          core(clock, options.useDocumentsFolder ? documentsFolder() : options.documentsFolder,
               options.credentials ? *options.credentials : *ownCredentials),
          ui(core, clock) {
        // The registered pointer leads into this World, which is why the destructor has to
        // withdraw it.
        ItemListServices::setCurrent(&itemLists);
    }
    ~World() {
        // Only its own registration is withdrawn. If a second World was made after this one, the
        // current pointer is the second's and must survive this destructor.
        if (ItemListServices::current() == &itemLists) ItemListServices::setCurrent(nullptr);
    }

    QtClock clock;
    std::unique_ptr<KeychainCredentialStore> ownCredentials;
    ApplicationCore core;
    UiContext ui;
    // The item list screens' downloads folder and the one model converter.
    std::unique_ptr<ConverterLibraryLoader> converterLoader = programFolderConverterLoader();
    // Holds a reference to the loader's target, so converterLoader must stay declared above it and
    // must not be replaced while this lives.
    ModelConversion modelConversion{clock, *converterLoader};
    // Elements that broken uploads left on devices that went away, removed when they are back.
    IncompleteElements leftovers{core.connectionSet(), clock,
                                 incompleteElementsReport(core.connectionSet(), core.storageEngine())};
    // Takes the addresses of modelConversion and leftovers; declared after both, it is gone before
    // either of them is destroyed.
    ItemListServices itemLists{getSystemDownloadPath(), &modelConversion, elementToWavBytes, {}, &leftovers, {}};
    LogoImageCache logoCache;
    std::unique_ptr<QtBleCentral> bleCentral;
    // Every roast of a connected roaster, kept beside the local store.
    std::unique_ptr<RoastKeeper> roastKeeper;
    // Copied from the options by the application's constructor and read in start().
    bool platformLinks = true;
    bool started = false;
};

namespace {

// How a BLE back-end sees a device of the device set.
ble::DeviceUseQuery bleDeviceUse(const ConnectionsSet& devices, const CommunicationInterface& link) {
    // The query keeps references to the device set and the link, so both must outlive it. The
    // answer concerns this link alone: a device connected only through another link, and not
    // loading on this one, gives none, as does an ID the set doesn't know. Connected is tested
    // first and wins over loading.
    return [&devices, &link](const std::string& physicalID) {
        if (devices.isConnectedToInterface(physicalID, &link)) return ble::DeviceUse::connected;
        const auto* device = devices.getDevice(physicalID);
        if (device != nullptr && device->isLoadingInterface(&link)) return ble::DeviceUse::loading;
        return ble::DeviceUse::none;
    };
}

}  // namespace

FerloApplication::FerloApplication(Options options) : world_(std::make_unique<World>(options)) {
    world_->platformLinks = options.platformLinks;
}

// Defaulted here rather than in the header because the unique_ptr can only delete World where the
// type is complete.
FerloApplication::~FerloApplication() = default;

ApplicationCore& FerloApplication::core() { return world_->core; }
Clock& FerloApplication::clock() { return world_->clock; }
UiContext& FerloApplication::ui() { return world_->ui; }
RoastKeeper* FerloApplication::roastKeeper() { return world_->roastKeeper.get(); }

LogoImageCache& FerloApplication::logoCache() { return world_->logoCache; }

void FerloApplication::start() {
    auto& w = *world_;
    if (w.started) return;
    // Set before the work begins and never reset, so any later call returns at once instead of
    // registering a second set of links.
    w.started = true;
    auto& devices = w.core.connectionSet();

    // The links in the application's order: network, the two inactive BLE
    // back-ends, serial, the desktop BLE back-end.
    std::vector<std::unique_ptr<CommunicationInterface>> links;
    auto network = std::make_unique<IoxSocketCommunicationInterface>(
        w.clock,
        w.platformLinks ? makeQtNetworkPlatform() : makeQtNetworkPlatform(std::make_unique<NoServiceBrowser>()));
    // Both calls come before the move below, while the local pointer still owns the link.
    network->watchDeviceSet(devices);
    network->rememberAddressesIn(w.core.storageEngine());
    // A plain pointer without ownership: the link itself moves into the list and on to the core.
    // It is null until start() gets here.
    networkLink_ = network.get();
    links.push_back(std::move(network));
    if (w.platformLinks) {
        // One central is shared by reference among the three BLE back-ends, so it has to exist
        // before the first of them.
        w.bleCentral = std::make_unique<QtBleCentral>();
        links.push_back(std::make_unique<RondelCommunicationInterface>(*w.bleCentral));
        auto bluvex = std::make_unique<BluvexCommunicationInterface>(w.clock, *w.bleCentral);
        // The query refers to the back-end object itself, not to the unique_ptr, so it still holds
        // after the pointer is moved into the list.
        bluvex->setDeviceUseQuery(bleDeviceUse(devices, *bluvex));
        links.push_back(std::move(bluvex));
        links.push_back(
            std::make_unique<IoxSerialCommunicationInterface>(w.clock, std::make_shared<QtSerialPortList>()));
        auto tessel = std::make_unique<TesselCommunicationInterface>(w.clock, *w.bleCentral);
        tessel->setDeviceUseQuery(bleDeviceUse(devices, *tessel));
        links.push_back(std::move(tessel));
    }
    w.core.start(std::move(links));

    w.ui.setAddDeviceByAddress([this](const std::string& address, std::function<void(bool, std::string)> finished) {
        // The outcome arrives through the callback. On success the link's tasks run before the
        // caller hears of it; on failure only the error is passed on.
        networkLink_->addDeviceByAddress(address,
                                         [this, finished](const IoxSocketCommunicationInterface::AddResult& r) {
                                             if (r.ok)
                                                 networkLink_->tcpIpTasks();  // list it now rather than at the next run
                                             finished(r.ok, r.error);
                                         });
    });

    const std::string& folder = w.core.storageEngine().applicationPrivateDirectory();
    // Without a folder for the store no keeper is made, and the screens' context is given a null
    // pointer below.
    if (!folder.empty())
        w.roastKeeper = std::make_unique<RoastKeeper>(w.clock, devices, RoastFolder(folder + "/roasts"));
    w.ui.setRoastKeeper(w.roastKeeper.get());

    // The logo cache is the last step of start-up.
    initLogoLoaderEngine(w.logoCache, w.core.storageEngine().applicationPrivateDirectory());
    w.ui.setLogoCache(&w.logoCache);
}

void prepareEngine(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/")); }

QQuickWindow* FerloApplication::loadWindow(QQmlEngine& engine) {
    // The import path must be in place before the component is made, since loading Main.qml
    // resolves its imports.
    prepareEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Ferlo/qml/Main.qml")));
    if (component.isError()) {
        // Errors go to the print sink only, not to the debug rows.
        for (const auto& error : component.errors())
            appDebugPrint("FerloApplication: " + error.toString().toStdString(), false, true);
        return nullptr;
    }
    QObject* root = component.create();
    auto* window = qobject_cast<QQuickWindow*>(root);
    // Covers both a failed creation, where root is null and deleting it does nothing, and a root
    // object that isn't a window, which would otherwise leak.
    if (!window) {
        delete root;
        return nullptr;
    }
    new PressOutsideField(window);  // the window owns it
    window->setTitle(QStringLiteral("Ferlo-Control"));
    window->show();
    return window;
}

}  // namespace ferlo
