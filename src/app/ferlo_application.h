#pragma once

#include <QObject>

#include <memory>
#include <string>

class QQmlEngine;
class QQuickWindow;

namespace ferlo {

class ApplicationCore;
class Clock;
class CredentialStore;
class IoxSocketCommunicationInterface;
class LogoImageCache;
class RoastKeeper;
class UiContext;

// The application: its registers, the links, the logo cache and the screens'
// context, started in the application's order. The program makes one; UI
// tests and the screenshot tool make their own with a test folder and only
// the network link.
class FerloApplication {
public:
    struct Options {
        // Where the local store lives: the user's documents folder by default.
        std::string documentsFolder;
        bool useDocumentsFolder = true;
        // None: the platform's credential store.
        CredentialStore* credentials = nullptr;
        // Every link of the platform (network with discovery, serial, BLE); else
        // only the network link, reaching devices by address.
        bool platformLinks = true;
    };

    explicit FerloApplication(Options options);
    ~FerloApplication();
    FerloApplication(const FerloApplication&) = delete;
    FerloApplication& operator=(const FerloApplication&) = delete;

    // Registers and starts the links, loads the local store, starts the
    // supervisor and the logo cache. Once.
    void start();

    // Loads the window into `engine`; none when the engine or the window
    // could not be made. The window is titled and shown; the caller owns it.
    QQuickWindow* loadWindow(QQmlEngine& engine);

    ApplicationCore& core();
    Clock& clock();
    UiContext& ui();
    LogoImageCache& logoCache();
    // None before start() or without a folder for the local store.
    RoastKeeper* roastKeeper();
    IoxSocketCommunicationInterface* networkLink() const { return networkLink_; }

private:
    struct World;
    std::unique_ptr<World> world_;
    IoxSocketCommunicationInterface* networkLink_ = nullptr;
};

// Registers what the QML module needs in an engine: the import path of the
// module and the fonts.
void prepareEngine(QQmlEngine& engine);

}  // namespace ferlo
