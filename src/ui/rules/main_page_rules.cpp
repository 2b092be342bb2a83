/*
 * Decides how the main page is arranged for a display size and how it reacts to changes between
 * refreshes. The layout depends on its arguments alone. The two refresh methods compare each call
 * with what the previous one stored, and they store the new values even when they have nothing to
 * report.
 */
#include "ui/rules/main_page_rules.h"

#include "ui/rules/app_localizations.h"

namespace ferlo {

MainPageLayout mainPageLayout(DisplaySize size, bool highlightedDeviceBrowsed) {
    MainPageLayout layout;
    // These comparisons rely on the sizes being ordered mobile, tablet, desktop.
    layout.sidePaneWidth = size >= DisplaySize::tablet ? kSidePaneWidth : 0;
    layout.infoPaneWidth = size == DisplaySize::desktop ? kSidePaneWidth : 0;
    layout.hasStartDrawer = size == DisplaySize::mobile;
    layout.hasFloatingButton = size == DisplaySize::mobile;
    layout.showsDeviceView = highlightedDeviceBrowsed;
    layout.hasEndDrawer = highlightedDeviceBrowsed && size <= DisplaySize::tablet;
    layout.headerHasMenuButton = size <= DisplaySize::tablet;
    return layout;
}

std::vector<MainPageRefresh::DrawerAction> MainPageRefresh::refresh(DisplaySize size, const std::string& highlightedId,
                                                                    std::size_t scanCount, bool startDrawerOpen) {
    std::vector<DrawerAction> actions;
    const bool mobile = size == DisplaySize::mobile;
    if (mobile && highlightedId != lastHighlightedId_) {
        if (lastHighlightedId_.empty() && !highlightedId.empty() && startDrawerOpen) {
            actions.push_back(DrawerAction::close);  // a device has just been chosen
            // Tracks the drawer as it will be after the action, for the checks below: a device
            // chosen just as the scan count rises yields close, then open.
            startDrawerOpen = false;
        }
        if (highlightedId.empty() && !startDrawerOpen) {
            actions.push_back(DrawerAction::open);  // the shown device went away
            startDrawerOpen = true;
        }
    }
    // Stored at every size, so a change made on a wide display does not count as new once the
    // display is mobile.
    lastHighlightedId_ = highlightedId;
    if (mobile && static_cast<long long>(scanCount) > lastScanCount_ && !startDrawerOpen) {
        actions.push_back(DrawerAction::open);  // bring a newly found device to the user's eye
    }
    // Drops are stored too, so a count going 3, 2, 3 is seen as a new device.
    lastScanCount_ = static_cast<long long>(scanCount);
    return actions;
}

std::optional<std::string> ShownDeviceWatch::refresh(const std::string& shownId, const std::string& shownName,
                                                     const StatusOf& statusOf) {
    std::optional<std::string> lost;
    if (!shownId_.empty() && shownId_ != shownId) {
        const Status was = statusOf(shownId_);
        // A device that is still connected, or whose disconnection was requested, is not reported
        // as lost.
        if (!was.connected && !was.disconnectRequested) lost = shownName_;
    }
    shownId_ = shownId;
    // The id stands in for a missing name, so that a later loss still has something to show.
    if (!shownId.empty()) shownName_ = shownName.empty() ? shownId : shownName;
    return lost;
}

std::string lostConnectionText(const std::string& name) { return filledText("lostConnection", {{"name", name}}); }

}  // namespace ferlo
