#pragma once

#include "app/ferlo_application.h"
#include "qt_test_support.h"
#include "session/credential_store.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferlo::testing {

// The application's window, loaded from the real QML, on a fresh local store
// and with only the network link, plus simulated devices served by
// ferlo-devsim processes on loopback ports. Every QML warning is kept, so a
// test can require there were none.
class UiWorld {
public:
    UiWorld();
    ~UiWorld();
    UiWorld(const UiWorld&) = delete;
    UiWorld& operator=(const UiWorld&) = delete;

    // Starts a simulated device on a loopback port; the port, 0 when it did not
    // start. `options` go to ferlo-devsim as they are (e.g. --device-id TEXT).
    int startSimulator(const QString& fixture, const QString& password = {}, const QStringList& options = {});
    // Starts a simulated device and adds it by address; its physical identifier.
    std::string addSimulator(const QString& fixture, const QString& password = {}, const QStringList& options = {});
    // Starts a simulated device, adds it and asks for its connection; its
    // physical identifier once its tree is built, "" when that takes over 20 s.
    std::string connectSimulator(const QString& fixture, const QString& password = {}, const QStringList& options = {});
    void killSimulator(std::size_t index);

    FerloApplication& app() { return *app_; }
    ApplicationCore& core() { return app_->core(); }
    QQuickWindow* window() const { return window_.get(); }
    bool loaded() const { return window_ != nullptr; }

    // The item (or any object) of that objectName anywhere in the window,
    // drawers and popups included; none when there is none or it is hidden
    // and `visibleOnly` is set.
    QQuickItem* item(const QString& objectName, bool visibleOnly = true) const;
    // The visible item of that objectName below `root` (made by loaders or not;
    // pop-ups, which live elsewhere, excluded); none when there is none.
    static QQuickItem* find(QQuickItem* root, const QString& objectName);
    // A numeric property of an item; -1 when there is no such item.
    double number(const QString& objectName, const char* property, bool visibleOnly = true) const;

    // Makes a piece of QML (a whole document) in the window's engine and lays
    // it over the pages; none, and a test failure, when it does not load. The
    // world owns it until destroyCreated() or its end.
    QQuickItem* createQml(const QByteArray& qml, int settleMs = 100);
    void destroyCreated();

    void resize(int width, int height);
    void tap(QQuickItem* item);
    void longPress(QQuickItem* item);
    // Presses an item (a slider's handle) in its centre, moves it to the right
    // in `steps` moves of `pixels`, and lets go.
    void dragRight(QQuickItem* item, int steps, int pixels);
    void typeText(const QString& text);
    // Presses a control from the keyboard: its own place in the Tab order (or
    // the focus stop inside it) takes the focus and Enter goes to it. False
    // when it has none.
    bool pressFromKeyboard(QQuickItem* control);
    // Lets animations and pending redraws run for `ms` of real time.
    void settle(int ms = 400);

    const QStringList& qmlWarnings() const;

private:
    TemporaryFolder folder_{"ferlo-ui"};
    InMemoryCredentialStore credentials_;
    std::unique_ptr<FerloApplication> app_;
    QQmlApplicationEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::vector<std::unique_ptr<DevsimProcess>> simulators_;
    std::vector<std::unique_ptr<QQuickItem>> created_;
};

}  // namespace ferlo::testing
