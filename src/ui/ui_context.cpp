/*
 * Bridges the application core to QML: subscriptions to the core's parts become Qt signals, and
 * small queries convert ids and paths between QString and std::string. One instance is current at
 * a time and is reached through current() or, from the QML engine, create(). Brightness follows
 * the platform's palette until setDark() is called, after which the choice stays.
 */
#include "ui/ui_context.h"

#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "session/highlighted_devices.h"
#include "tree/node.h"
#include "ui/rules/app_localizations.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace ferlo {

namespace {
UiContext* currentContext = nullptr;
}

UiContext::UiContext(ApplicationCore& core, Clock& clock, QObject* parent)
    : QObject(parent), core_(core), clock_(clock) {
    // Set before anything else in the body, so code reached from here on already finds the
    // context.
    currentContext = this;
    subscriptions_.push_back(core_.highlightedDevices().subscribe([this] { emit highlightedChanged(); }));
    subscriptions_.push_back(core_.connectionSet().subscribe([this] { emit deviceSetChanged(); }));
    subscriptions_.push_back(core_.scanDevices().subscribe([this] { emit scanListChanged(); }));
    subscriptions_.push_back(core_.communicationInterfaces().subscribe([this] { emit interfacesChanged(); }));
    subscriptions_.push_back(core_.storageEngine().subscribe([this] { emit storeChanged(); }));
    followPlatformBrightness();
    if (auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance())) app->installEventFilter(this);
}

UiContext::~UiContext() {
    // A context built later may have taken the place; it must not be cleared by an older one going
    // away.
    if (currentContext == this) currentContext = nullptr;
}

UiContext* UiContext::current() { return currentContext; }

UiContext* UiContext::create(QQmlEngine*, QJSEngine*) {
    // The program owns the context; the engine must not delete it.
    QQmlEngine::setObjectOwnership(currentContext, QQmlEngine::CppOwnership);
    // Null until a context has been constructed, so the program must build one before QML asks for
    // it.
    return currentContext;
}

QString UiContext::highlightedId() const {
    const auto& chosen = core_.highlightedDevices().devices();
    // The device chosen last wins while it is away; otherwise the core decides which one is
    // highlighted.
    if (!chosen.empty() && isAway(QString::fromStdString(chosen.back()))) return QString::fromStdString(chosen.back());
    return QString::fromStdString(core_.highlightedDevices().getHighlightedPhysicalID());
}

bool UiContext::isAway(const QString& physicalID) const {
    const std::string id = physicalID.toStdString();
    const auto* device = core_.connectionSet().getDevice(id);
    // Away means known but not browsed, and not a system-nodes device; a standing connection
    // request is needed as well.
    if (!device || !device->nodesSystem || device->isBrowsed()) return false;
    const auto wish = core_.connectionSupervisor().getRequestFromPhysicalID(id);
    return wish && wish->type == RequestType::connection;
}

int UiContext::scanCount() const { return static_cast<int>(core_.scanDevices().size()); }

void UiContext::setDark(bool dark) {
    // Recorded before the comparison, so choosing the brightness already in force still stops the
    // platform from changing it.
    darkChosen_ = true;
    if (dark_ == dark) return;
    dark_ = dark;
    emit darkChanged();
}

bool UiContext::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the events of every object, so the receiver is checked too;
    // the event is always passed on.
    if (watched == QGuiApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        followPlatformBrightness();
    }
    return QObject::eventFilter(watched, event);
}

// Lightness runs from 0 to 255 and is split at 128: a window colour of #202020 has 32 and counts
// as dark, #F0F0F0 has 240 and counts as light.
void UiContext::followPlatformBrightness() {
    if (darkChosen_ || !qobject_cast<QGuiApplication*>(QGuiApplication::instance())) return;
    // The platform theme's window colour tells a dark desktop from a light one.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark_ == dark) return;
    dark_ = dark;
    emit darkChanged();
}

bool UiContext::isBrowsed(const QString& physicalID) const {
    return core_.connectionSet().isBrowsed(physicalID.toStdString());
}

bool UiContext::isSecure(const QString& physicalID) const {
    return core_.connectionSet().isSecure(physicalID.toStdString());
}

QString UiContext::rootFolderPath(const QString& physicalID) const {
    const Node* root = core_.connectionSet().getFolderControllerRootNode(physicalID.toStdString());
    return root ? QString::fromStdString(root->getPath()) : QString();
}

void UiContext::addDeviceByAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return;
    // With no handler set the failure is reported through the same signal, so the view waits for
    // one kind of answer.
    if (!addDeviceByAddress_) {
        emit addDeviceFinished(false, QString::fromStdString(lookupAppLocalizations("en")->text("noNetworkLink")));
        return;
    }
    // The callback captures this, so the context must still exist when it runs.
    addDeviceByAddress_(trimmed.toStdString(), [this](bool ok, const std::string& message) {
        emit addDeviceFinished(ok, QString::fromStdString(message));
    });
}

}  // namespace ferlo
