#pragma once

#include "ui/rules/display_size.h"

#include <cstddef>
#include <functional>
#include <optional>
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

// Tells when the device the page showed went away without the user asking for
// it, so that the page can say so instead of just showing something else.
class ShownDeviceWatch {
public:
    struct Status {
        bool connected = false;
        bool disconnectRequested = false;  // the user's latest wish for the device
    };
    using StatusOf = std::function<Status(const std::string& physicalID)>;

    // The device the page shows now ("" for none) and its name; the name of
    // the device that was shown before and is lost, if it is.
    std::optional<std::string> refresh(const std::string& shownId, const std::string& shownName, const StatusOf& statusOf);

private:
    std::string shownId_;
    std::string shownName_;  // kept while shown: a lost device may take its name with it
};

// "Lost connection to NAME", in the catalogue's words.
std::string lostConnectionText(const std::string& name);

}  // namespace ferlo
