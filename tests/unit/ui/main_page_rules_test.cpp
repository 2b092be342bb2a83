#include "ui/rules/display_size.h"
#include "ui/rules/main_page_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferlo {
namespace {

TEST(DisplaySizeTest, WidthClassesAndTheirEdges) {
    struct Case {
        double width;
        DisplaySize size;
    };
    const Case cases[] = {{0, DisplaySize::mobile},         {768, DisplaySize::mobile},
                          {768.5, DisplaySize::tablet},     {769, DisplaySize::tablet},
                          {980, DisplaySize::tablet},       {980.5, DisplaySize::desktop},
                          {1280, DisplaySize::desktop},     {std::nan(""), DisplaySize::desktop}};
    for (const auto& c : cases) EXPECT_EQ(displaySizeForWidth(c.width), c.size) << c.width;
}

TEST(MainPageLayoutTest, PanesAndDrawersByClass) {
    struct Case {
        DisplaySize size;
        bool browsed;
        double side, info;
        bool startDrawer, fab, endDrawer, menu, deviceView;
    };
    const Case cases[] = {
        {DisplaySize::mobile, false, 0, 0, true, true, false, true, false},
        {DisplaySize::mobile, true, 0, 0, true, true, true, true, true},
        {DisplaySize::tablet, true, 304, 0, false, false, true, true, true},
        {DisplaySize::desktop, true, 304, 304, false, false, false, false, true},
        {DisplaySize::desktop, false, 304, 304, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto layout = mainPageLayout(c.size, c.browsed);
        SCOPED_TRACE(static_cast<int>(c.size) * 10 + c.browsed);
        EXPECT_EQ(layout.sidePaneWidth, c.side);
        EXPECT_EQ(layout.infoPaneWidth, c.info);
        EXPECT_EQ(layout.hasStartDrawer, c.startDrawer);
        EXPECT_EQ(layout.hasFloatingButton, c.fab);
        EXPECT_EQ(layout.hasEndDrawer, c.endDrawer);
        EXPECT_EQ(layout.headerHasMenuButton, c.menu);
        EXPECT_EQ(layout.showsDeviceView, c.deviceView);
    }
}

using Action = MainPageRefresh::DrawerAction;
using Actions = std::vector<Action>;

// A phone-sized window follows the user's eye: the list comes forward when a
// device is found or the shown one goes, and goes aside once one is chosen.
TEST(MainPageRefreshTest, DrawerFollowsTheDevicesOnAPhone) {
    MainPageRefresh refresh;
    // The first refresh opens the list even with nothing found: the count starts below zero.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "", 0, false), Actions{Action::open});
    // Nothing changed, drawer closed by the user: it stays closed.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "", 0, false), Actions{});
    // A device was found.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "", 1, false), Actions{Action::open});
    // The user chose it: the list goes aside.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "A", 1, true), Actions{Action::close});
    // The shown device went away: the list comes back.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "", 1, false), Actions{Action::open});
    // Already open: nothing to do.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "", 2, true), Actions{});
}

TEST(MainPageRefreshTest, WiderWindowsKeepTheirPaneButTheCountsStillMove) {
    MainPageRefresh refresh;
    EXPECT_EQ(refresh.refresh(DisplaySize::desktop, "A", 3, false), Actions{});
    // Narrowed to a phone with the same device and count: nothing new to show.
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "A", 3, false), Actions{});
}

TEST(MainPageRefreshTest, ChoosingTheFirstDeviceWhileAnotherIsFoundClosesThenReopens) {
    MainPageRefresh refresh;
    refresh.refresh(DisplaySize::mobile, "", 1, true);
    EXPECT_EQ(refresh.refresh(DisplaySize::mobile, "A", 2, true), (Actions{Action::close, Action::open}));
}

// The page says a device was lost when the device it showed went and the user
// did not ask for it; choosing another device, or disconnecting one, is no loss.
TEST(ShownDeviceWatchTest, ALossIsOnlyADeviceThatWentWithoutBeingAsked) {
    using Status = ShownDeviceWatch::Status;
    struct Case {
        const char* name;
        const char* shownNext;  // what the page shows after "A" ("" for nothing)
        Status statusOfA;
        std::optional<std::string> lost;
    };
    const Case cases[] = {
        {"the link dropped", "", {false, false}, "Stage left"},
        {"the link dropped and another device is shown", "B", {false, false}, "Stage left"},
        {"the user chose another device", "B", {true, false}, std::nullopt},
        {"the user disconnected it", "", {false, true}, std::nullopt},
        {"still shown", "A", {false, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        ShownDeviceWatch watch;
        const auto statusOf = [&](const std::string& id) { return id == "A" ? c.statusOfA : Status{true, false}; };
        EXPECT_EQ(watch.refresh("A", "Stage left", statusOf), std::nullopt) << c.name;
        EXPECT_EQ(watch.refresh(c.shownNext, "Other", statusOf), c.lost) << c.name;
        EXPECT_EQ(watch.refresh(c.shownNext, "Other", statusOf), std::nullopt) << c.name << ": said once";
    }
    // A device without a name is named by its identifier.
    ShownDeviceWatch unnamed;
    const auto gone = [](const std::string&) { return Status{false, false}; };
    unnamed.refresh("3C:71:BF:4A:2E:12", "", gone);
    EXPECT_EQ(unnamed.refresh("", "", gone), "3C:71:BF:4A:2E:12");
    EXPECT_EQ(lostConnectionText("Stage left"), "Lost connection to Stage left");
}

}  // namespace
}  // namespace ferlo
