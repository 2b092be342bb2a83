#pragma once

#include "ui/rules/display_size.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ferlo {

// What the main page shows for a display class and the highlighted device.
struct MainPageLayout {
    double sidePaneWidth = 0;        // the device list beside the content
    double infoPaneWidth = 0;        // the device information pane on the right
    bool hasStartDrawer = false;     // the device list slides in from the left
    bool hasFloatingButton = false;  // opens the start drawer
    bool hasEndDrawer = false;       // the device information slides in from the right
    bool headerHasMenuButton = false;
    bool showsDeviceView = false;  // else the welcome view
};

inline constexpr double kSidePaneWidth = 304;

MainPageLayout mainPageLayout(DisplaySize size, bool highlightedDeviceBrowsed);

// The main page's drawer decisions on each refresh: a phone-sized window
// brings the device list forward when a device is found or the shown one goes
// away, and puts it aside once a device has been chosen.
class MainPageRefresh {
public:
    enum class DrawerAction { open, close };

    // The actions to take, in order, given whether the start drawer is open now.
    std::vector<DrawerAction> refresh(DisplaySize size, const std::string& highlightedId, std::size_t scanCount,
                                      bool startDrawerOpen);

private:
    std::string lastHighlightedId_;
    long long lastScanCount_ = -1;  // any first count is larger: a phone starts on the list
};

}  // namespace ferlo
