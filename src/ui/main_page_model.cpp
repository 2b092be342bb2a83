#include "ui/main_page_model.h"

#include "session/application_core.h"
#include "ui/ui_context.h"

namespace ferlo {

MainPageModel::MainPageModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    if (!context_) return;
    connect(context_, &UiContext::highlightedChanged, this, &MainPageModel::refresh);
    connect(context_, &UiContext::deviceSetChanged, this, &MainPageModel::refresh);
    connect(context_, &UiContext::scanListChanged, this, &MainPageModel::refresh);
}

void MainPageModel::setWidth(qreal width) {
    if (width == width_) return;
    const DisplaySize before = displaySize();
    width_ = width;
    if (displaySize() != before) emit layoutChanged();
}

QString MainPageModel::displaySizeName() const {
    switch (displaySize()) {
    case DisplaySize::mobile: return QStringLiteral("mobile");
    case DisplaySize::tablet: return QStringLiteral("tablet");
    case DisplaySize::desktop: break;
    }
    return QStringLiteral("desktop");
}

QString MainPageModel::highlightedId() const { return context_ ? context_->highlightedId() : QString(); }

bool MainPageModel::secure() const { return context_ && context_->isSecure(highlightedId()); }

QString MainPageModel::rootFolderPath() const {
    return context_ ? context_->rootFolderPath(highlightedId()) : QString();
}

MainPageLayout MainPageModel::layout() const {
    const bool browsed = context_ && context_->isBrowsed(highlightedId());
    return mainPageLayout(displaySize(), browsed);
}

void MainPageModel::pageReady() {
    ready_ = true;
    // A phone-sized window begins on the device list.
    if (displaySize() == DisplaySize::mobile && !startDrawerOpen_) emit openStartDrawer();
    refresh();
}

void MainPageModel::refresh() {
    if (!ready_ || !context_) return;
    emit layoutChanged();
    const auto actions = refresh_.refresh(displaySize(), highlightedId().toStdString(),
                                          context_->core().scanDevices().size(), startDrawerOpen_);
    for (const auto action : actions) {
        if (action == MainPageRefresh::DrawerAction::open) {
            startDrawerOpen_ = true;
            emit openStartDrawer();
        } else {
            startDrawerOpen_ = false;
            emit closeStartDrawer();
        }
    }
}

}  // namespace ferlo
