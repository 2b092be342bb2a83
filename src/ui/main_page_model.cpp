/*
 * Turns the window width and the state of the highlighted device into a page layout, drawer
 * commands and notices about a lost device. The context's signals all lead to refresh, which does
 * nothing until pageReady has run. It then announces the layout, checks the shown device and emits
 * the drawer steps that the rules return. The layout is computed at each read, so layoutChanged is
 * what makes the page read it again.
 */
#include "ui/main_page_model.h"

#include "session/application_core.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "session/scan_devices_list.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/device_row_rules.h"
#include "ui/ui_context.h"

#include <algorithm>
#include <utility>

namespace ferlo {

MainPageModel::MainPageModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    // Without a context nothing is connected, and refresh returns at once for the life of the
    // model.
    if (!context_) return;
    connect(context_, &UiContext::highlightedChanged, this, &MainPageModel::refresh);
    connect(context_, &UiContext::deviceSetChanged, this, &MainPageModel::refresh);
    connect(context_, &UiContext::scanListChanged, this, &MainPageModel::refresh);
    // A system folder chosen in the information panel moves the folder view's root.
    connect(context_, &UiContext::folderSelectionChanged, this, &MainPageModel::refresh);
}

void MainPageModel::setWidth(qreal width) {
    if (width == width_) return;
    const DisplaySize before = displaySize();
    width_ = width;
    // The layout depends on the width only through the size class, so resizing within one class
    // emits nothing.
    if (displaySize() != before) emit layoutChanged();
}

QString MainPageModel::displaySizeName() const {
    switch (displaySize()) {
        case DisplaySize::mobile:
            return QStringLiteral("mobile");
        case DisplaySize::tablet:
            return QStringLiteral("tablet");
        case DisplaySize::desktop:
            break;
    }
    return QStringLiteral("desktop");
}

QString MainPageModel::highlightedId() const { return context_ ? context_->highlightedId() : QString(); }

bool MainPageModel::secure() const { return context_ && context_->isSecure(highlightedId()); }

bool MainPageModel::deviceAway() const { return context_ && context_->isAway(highlightedId()); }

QString MainPageModel::awayText() const {
    return QString::fromStdString(filledText("reconnectingTo", {{"name", shownName_}}));
}

QString MainPageModel::rootFolderPath() const {
    return context_ ? context_->rootFolderPath(highlightedId()) : QString();
}

MainPageLayout MainPageModel::layout() const {
    // An away device counts like a browsed one, which keeps its view on the page until the link
    // returns.
    const bool browsed = context_ && context_->isBrowsed(highlightedId());
    return mainPageLayout(displaySize(), browsed || deviceAway());
}

void MainPageModel::pageReady() {
    // Has to follow ready_ and precede refresh, which passes the drawer state on to the rules.
    ready_ = true;
    // A phone-sized window begins on the device list.
    if (displaySize() == DisplaySize::mobile && !startDrawerOpen_) emit openStartDrawer();
    refresh();
}

void MainPageModel::refresh() {
    if (!ready_ || !context_) return;
    emit layoutChanged();
    watchShownDevice();
    const auto actions = refresh_.refresh(displaySize(), highlightedId().toStdString(),
                                          context_->core().scanDevices().size(), startDrawerOpen_);
    for (const auto action : actions) {
        if (action == MainPageRefresh::DrawerAction::open) {
            // The flag changes before the signal, so a handler that reads or sets startDrawerOpen
            // works from the new state.
            startDrawerOpen_ = true;
            emit openStartDrawer();
        } else {
            startDrawerOpen_ = false;
            emit closeStartDrawer();
        }
    }
}

// Compares the device shown now with the one of the previous call and emits deviceLost at most
// once per call. A loss shows in two ways: the link is away while the page stays, or shownDevice_
// reports the device as lost.
void MainPageModel::watchShownDevice() {
    auto& core = context_->core();
    const std::string shown = showsDeviceView() ? highlightedId().toStdString() : std::string();
    std::string name;
    if (!shown.empty()) {
        std::string advertised;
        for (std::size_t i = 0; i < core.scanDevices().size(); ++i) {
            const auto* entry = core.scanDevices().getDeviceAtIndex(i);
            if (entry && entry->physicalID == shown) advertised = entry->name;
        }
        name = deviceDisplayName(getAliasForPhysicalID(core.connectionSet(), core.storageEngine(), shown), advertised);
    }
    // The last known name is kept when nothing is shown, so the texts can still name a device.
    if (!name.empty()) shownName_ = name;
    // The shown device going away is told once: when it goes, not again when
    // the page then leaves it.
    const std::string before = std::exchange(previousShown_, shown);
    const bool away = !shown.empty() && deviceAway();
    bool told = false;
    // Device A goes away: the notice is sent and awayTold_ becomes A. Further refreshes while it
    // is away stay silent. When it is back awayTold_ is cleared, so the next loss is told again.
    if (away && awayTold_ != shown) {
        awayTold_ = shown;
        told = true;
        emit deviceLost(QString::fromStdString(lostConnectionText(shownName_)));
    } else if (!away && awayTold_ == shown) {
        awayTold_.clear();  // back
    }
    // The status pairs the connection with whether a disconnection was requested, which lets the
    // watch tell a wanted end from a loss.
    const auto lost = shownDevice_.refresh(shown, name, [&core](const std::string& id) {
        const auto& requests = core.connectionSupervisor().requests();
        const auto wish = std::find_if(requests.begin(), requests.end(),
                                       [&](const ConnectionSupervisorRequest& r) { return r.physicalID == id; });
        return ShownDeviceWatch::Status{core.connectionSet().isConnected(id),
                                        wish != requests.end() && wish->type == RequestType::disconnection};
    });
    // If the page leaves A after its loss was told, before and awayTold_ are both A and no second
    // notice follows.
    if (lost && !told && before != awayTold_) emit deviceLost(QString::fromStdString(lostConnectionText(*lost)));
    // Must come after the test above, which still needs the old value. From here a new loss of A
    // can be told.
    if (before != shown && before == awayTold_) awayTold_.clear();
}

}  // namespace ferlo
