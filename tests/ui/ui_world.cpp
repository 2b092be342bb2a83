/*
 * Runs the application in the test process with a real window, connects it to simulated devices
 * and drives it by mouse and keyboard. The constructor leaves the window null when loading,
 * exposure or activation fails, so a test checks for that before it uses the input methods. A
 * simulator passes through startSimulator, addSimulator and connectSimulator, where a port of 0 or
 * an empty identifier carries a failure up to the caller. Items are looked up by objectName in the
 * visual tree, then pressed at their centre.
 */
#include "ui_world.h"

#include "links/ioxsocket_communication_interface.h"
#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "ui/ui_context.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace ferlo::testing {

namespace {

// Shared by the process because a message handler is a plain function without an object. Only one
// UiWorld may live at a time: a second would store keepQmlWarnings as its own previous handler,
// which would then call itself endlessly.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// QML reports its warnings with the file and line of the view; anything from
// the QML engine or the views counts.
void keepQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // The text is checked as well as the category, so a message in category "default" that
    // mentions "Main.qml:12" still counts.
    const bool fromQml = category.startsWith("qml") || category.startsWith("js") || message.contains("qrc:/") ||
                         message.contains(".qml:");
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml) warnings.push_back(message);
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

// The handler goes in before the window is loaded, so that warnings from loading are kept too.
UiWorld::UiWorld() {
    warnings.clear();
    previousHandler = qInstallMessageHandler(keepQmlWarnings);
    FerloApplication::Options options;
    options.useDocumentsFolder = false;
    options.documentsFolder = folder_.path().string();
    options.credentials = &credentials_;
    options.platformLinks = false;
    app_ = std::make_unique<FerloApplication>(options);
    app_->ui().setDark(false);
    app_->start();
    window_.reset(app_->loadWindow(engine_));
    if (window_) {
        resize(1280, 800);
        if (!QTest::qWaitForWindowExposed(window_.get())) window_.reset();
    }
    if (window_) {
        // As on a desktop, the window has the keyboard from the start.
        window_->requestActivate();
        if (!QTest::qWaitForWindowActive(window_.get())) window_.reset();
    }
}

// Created items hang in the window's content item, so they are let go before it. The handler is
// put back last, which keeps warnings raised while the window closes.
UiWorld::~UiWorld() {
    created_.clear();
    window_.reset();
    simulators_.clear();
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

const QStringList& UiWorld::qmlWarnings() const { return warnings; }

int UiWorld::startSimulator(const QString& fixture, const QString& password, const QStringList& options) {
    // Port 0 lets the system pick a free port; the one really used is read back through tcpPort().
    QStringList arguments{"--tcp", "127.0.0.1:0", "--fixture", fixture};
    if (!password.isEmpty()) arguments << "--password" << password;
    arguments << options;
    simulators_.push_back(std::make_unique<DevsimProcess>(QStringLiteral(FERLO_DEVSIM_PROGRAM), arguments));
    return simulators_.back()->tcpPort();
}

std::string UiWorld::addSimulator(const QString& fixture, const QString& password, const QStringList& options) {
    const int port = startSimulator(fixture, password, options);
    if (port == 0) return {};
    std::string physicalID;
    bool finished = false;
    app_->networkLink()->addDeviceByAddress("127.0.0.1:" + std::to_string(port),
                                            [&](const IoxSocketCommunicationInterface::AddResult& result) {
                                                physicalID = result.physicalID;
                                                finished = true;
                                            });
    // A timeout and a failed add look alike to the caller: the identifier stays empty.
    waitFor([&] { return finished; }, 10000);
    app_->networkLink()->tcpIpTasks();
    return physicalID;
}

std::string UiWorld::connectSimulator(const QString& fixture, const QString& password, const QStringList& options) {
    const std::string id = addSimulator(fixture, password, options);
    if (id.empty()) return {};
    core().connectionSupervisor().requestConnection(id);
    if (!waitFor([&] { return core().connectionSet().isBrowsed(id); }, 20000)) return {};
    return id;
}

// The entry stays in the list, so the indexes of the other simulators don't shift; an index out of
// range throws.
void UiWorld::killSimulator(std::size_t index) { simulators_.at(index)->kill(); }

namespace {

// Views made by lists and loaders have no QObject parent, only a visual one:
// the search walks the visual tree (the overlay with drawers and popups is in it).
QQuickItem* findItem(QQuickItem* from, const QString& objectName, bool visibleOnly) {
    // A hidden item ends the search of its whole branch.
    if (visibleOnly && !from->isVisible()) return nullptr;
    if (from->objectName() == objectName) return from;
    for (auto* child : from->childItems()) {
        if (auto* found = findItem(child, objectName, visibleOnly)) return found;
    }
    return nullptr;
}

}  // namespace

// The search starts at the children, so root itself is never the result, even if it bears the
// name.
QQuickItem* UiWorld::find(QQuickItem* root, const QString& objectName) {
    if (!root) return nullptr;
    for (auto* child : root->childItems()) {
        if (auto* found = findItem(child, objectName, true)) return found;
    }
    return nullptr;
}

QQuickItem* UiWorld::item(const QString& objectName, bool visibleOnly) const {
    if (!window_) return nullptr;
    return findItem(window_->contentItem(), objectName, visibleOnly);
}

QQuickItem* UiWorld::createQml(const QByteArray& qml, int settleMs) {
    // The window's own engine is used, so the snippet runs in the same QML environment as the
    // views.
    QQmlComponent component(qmlEngine(window_.get()));
    component.setData(qml, QUrl());
    QObject* object = component.create();
    auto* created = qobject_cast<QQuickItem*>(object);
    // Also reached when the QML compiles but its root is no QQuickItem; the object is then deleted
    // here.
    if (!created) {
        ADD_FAILURE() << component.errorString().toStdString();
        delete object;
        return nullptr;
    }
    created->setParentItem(window_->contentItem());
    // Puts the item above the loaded view, so that it gets the mouse events first.
    created->setZ(1000);
    created_.emplace_back(created);
    settle(settleMs);
    return created;
}

void UiWorld::destroyCreated() { created_.clear(); }

void UiWorld::resize(int width, int height) {
    window_->resize(width, height);
    settle(100);
}

void UiWorld::tap(QQuickItem* target) {
    if (!target) {
        ADD_FAILURE() << "nothing to tap";
        return;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle(50);
}

void UiWorld::longPress(QQuickItem* target) {
    if (!target) {
        ADD_FAILURE() << "nothing to press";
        return;
    }
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, centre);
    // Longer than Qt's default press-and-hold interval of 800 ms.
    QTest::qWait(1200);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, centre);
    settle(50);
}

void UiWorld::dragRight(QQuickItem* target, int steps, int pixels) {
    if (!target) {
        ADD_FAILURE() << "nothing to drag";
        return;
    }
    QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, at);
    // Moves in steps, as a hand does: 4 steps of 10 pixels release 40 pixels right of the press.
    for (int i = 0; i < steps; ++i) {
        at += QPoint(pixels, 0);
        QTest::mouseMove(window_.get(), at, 16);
    }
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, at);
    settle(50);
}

bool UiWorld::pressFromKeyboard(QQuickItem* control) {
    // A control that is no tab stop itself passes the key to its visible "focusStop" descendant. A
    // null control ends in false, since find accepts null.
    QQuickItem* stop = control && control->activeFocusOnTab() ? control : find(control, "focusStop");
    if (!stop) return false;
    stop->forceActiveFocus();
    // Returns without settling, so the caller waits for the effect.
    QTest::keyClick(window_.get(), Qt::Key_Return);
    return true;
}

void UiWorld::typeText(const QString& text) {
    // Windows take one key at a time.
    for (const QChar c : text) QTest::keyClick(window_.get(), c.toLatin1());
    settle(50);
}

double UiWorld::number(const QString& objectName, const char* property, bool visibleOnly) const {
    auto* found = item(objectName, visibleOnly);
    // -1 means no such item; a property that is missing or not numeric reads as 0.
    return found ? found->property(property).toDouble() : -1;
}

// Runs the event loop while waiting, so animations, frames and device answers go on.
void UiWorld::settle(int ms) { QTest::qWait(ms); }

}  // namespace ferlo::testing
