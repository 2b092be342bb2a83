/*
 * Backs the QML side of secondary screens. One object gates their opening, another watches a
 * screen's device through a SecondaryScreenGuard that it asks again at every deviceSetChanged, and
 * a process-wide one passes requests from C++ to QML as signals. The first two fetch the current
 * UiContext once, in their constructors, and have a path for when there is none.
 */
#include "ui/secondary_screens.h"

#include "base/debug_log.h"
#include "session/application_core.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/secondary_screen_guard.h"
#include "ui/ui_context.h"

#include <QJSEngine>

namespace ferlo {

SecondaryScreenDeviceHandler::SecondaryScreenDeviceHandler(QObject* parent)
    : QObject(parent), context_(UiContext::current()) {
    if (context_) connect(context_, &UiContext::deviceSetChanged, this, &SecondaryScreenDeviceHandler::check);
}

SecondaryScreenDeviceHandler::~SecondaryScreenDeviceHandler() = default;

void SecondaryScreenDeviceHandler::setPhysicalId(const QString& id) {
    // The guard is part of the test so that a first call with an empty id, equal to the initial
    // one, still builds it.
    if (id == physicalId_ && guard_) return;
    physicalId_ = id;
    if (context_) {
        guard_ = std::make_unique<SecondaryScreenGuard>(context_->core().connectionSet(), physicalId_.toStdString());
        // Records whether the device is browsed now, which a new guard does not know yet and later
        // checks compare with.
        check();
    }
    emit physicalIdChanged();
}

void SecondaryScreenDeviceHandler::check() {
    if (guard_ && guard_->check()) emit closeAllRequested();
}

ScreensSupport::ScreensSupport(QObject* parent)
    : QObject(parent), context_(UiContext::current()), texts_(new QQmlPropertyMap(this)) {
    for (const auto& [key, text] : lookupAppLocalizations("en")->texts()) {
        texts_->insert(QString::fromStdString(key), QString::fromStdString(text));
    }
    // Has to follow the inserts, since a frozen map takes no new keys.
    texts_->freeze();
}

bool ScreensSupport::mayOpenSecondaryScreen(const QString& physicalID) const {
    // Without a context there is no connection set to ask, and the screen may open.
    if (!context_ || secondaryScreenMayOpen(context_->core().connectionSet(), physicalID.toStdString())) return true;
    appDebugPrint("SecondaryScreenContainer: will not open secondaryScreen because communication is not secure.", true,
                  true);
    return false;
}

// --- The program-change screen's opener.

ScreenRequests* ScreenRequests::instance() {
    static auto* requests = new ScreenRequests();  // lives as long as the process, as the engine expects
    return requests;
}

ScreenRequests* ScreenRequests::create(QQmlEngine*, QJSEngine*) {
    // Keeps the QML engine from deleting the shared instance that C++ goes on emitting from.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void ScreenRequests::notify(const std::string& text, const std::string& icon) {
    emit instance()->notificationRequested(QString::fromStdString(text), QString::fromStdString(icon));
}

std::function<void(const std::string&, const std::string&)> ScreenRequests::midiPcScreenOpener() {
    return [](const std::string& id, const std::string& path) {
        emit instance()->midiPcScreenRequested(QString::fromStdString(id), QString::fromStdString(path));
    };
}

}  // namespace ferlo
