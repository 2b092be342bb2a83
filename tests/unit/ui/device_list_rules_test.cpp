/*
 * Checks what a device row shows and does in each state, how its links and name are displayed, and
 * when a screen that depends on a device must close. The row rules take plain values and run from
 * tables of cases. The state tests read their answers from the device set of a DevicesWorld, so
 * they first make the scripted device reachable, then connect it, and let the world settle where a
 * change needs time to take effect.
 */
#include "devices_world.h"
#include "tree/nodes_system.h"
#include "ui/rules/device_row_rules.h"
#include "ui/rules/secondary_screen_guard.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::DevicesWorld;
using testing::kAmp;
using testing::ScriptedDevice;

TEST(DeviceRowRulesTest, WhatEachStateShowsAndDoes) {
    struct Case {
        DeviceState state;
        StatusColor colour;
        bool ring;
        RowAction tap, longPress;
    };
    const Case cases[] = {
        {DeviceState::browsed, StatusColor::success, false, RowAction::highlight, RowAction::disconnect},
        {DeviceState::connected, StatusColor::warning, true, RowAction::nothing, RowAction::disconnect},
        {DeviceState::loading, StatusColor::warning, true, RowAction::nothing, RowAction::disconnect},
        {DeviceState::seenOnly, StatusColor::error, false, RowAction::connect, RowAction::nothing},
    };
    for (const auto& c : cases) {
        // A failing case is told apart by its state, printed as the enum's number.
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(statusColorOf(c.state), c.colour);
        EXPECT_EQ(showsProgressRing(c.state), c.ring);
        EXPECT_EQ(tapAction(c.state), c.tap);
        EXPECT_EQ(longPressAction(c.state), c.longPress);
    }
}

TEST(DeviceRowRulesTest, LinkIconStripShowsTwoIconsThenTheThirdOrACounter) {
    const DeviceLink usb{LinkIcon::usb, true}, net{LinkIcon::network, false}, ble{LinkIcon::bluetooth, false};
    struct Case {
        std::vector<DeviceLink> links;
        std::vector<LinkIconPlace> places;
    };
    // The first two icons stay whatever the length. Three links still fit as icons; from four on,
    // the third place holds a counter of the links not shown: five links give 5 - 2, so "+3".
    const Case cases[] = {
        {{}, {}},
        {{usb}, {{LinkIcon::usb, true, ""}}},
        {{usb, net}, {{LinkIcon::usb, true, ""}, {LinkIcon::network, false, ""}}},
        {{usb, net, ble}, {{LinkIcon::usb, true, ""}, {LinkIcon::network, false, ""}, {LinkIcon::bluetooth, false, ""}}},
        {{usb, net, ble, ble}, {{LinkIcon::usb, true, ""}, {LinkIcon::network, false, ""}, {LinkIcon::none, false, "+2"}}},
        {{usb, net, ble, ble, net},
         {{LinkIcon::usb, true, ""}, {LinkIcon::network, false, ""}, {LinkIcon::none, false, "+3"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(linkIconStrip(c.links), c.places) << c.links.size();
}

class DeviceStateTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and amp takes world.clock, so world has to come
    // first.
    DevicesWorld world;
    ScriptedDevice amp{world.clock};
};

TEST_F(DeviceStateTest, SeenThenLoadingThenBrowsed) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    EXPECT_EQ(deviceStateOf(world.set, kAmp), DeviceState::seenOnly);
    world.set.addConnection(kAmp);
    // Read before the world settles, while the connection exists but the browse is not done.
    EXPECT_EQ(deviceStateOf(world.set, kAmp), DeviceState::loading);
    world.settle();
    EXPECT_EQ(deviceStateOf(world.set, kAmp), DeviceState::browsed);
}

TEST_F(DeviceStateTest, TheTreesAliasWinsEvenEmptyThenTheStoredOne) {
    // This entry stays in the store for the whole test, so the empty alias further down can only
    // come from the device's tree.
    world.store.cacheAlias(kAmp, "Stored name");
    // No tree yet: the stored alias.
    EXPECT_EQ(getAliasForPhysicalID(world.set, world.store, kAmp), "Stored name");

    // The rows are set before connecting, so that the browse finds an alias node with an empty
    // value.
    amp.browse = testing::rows({R"(root:{"type":"item"})", R"(root\sys:{"type":"item"})",
                                R"(root\sys\alias:{"type":"item","value":""})"});
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.connect(kAmp);
    // The device's own (empty) alias node counts: the row falls back to the advertised name.
    const auto alias = getAliasForPhysicalID(world.set, world.store, kAmp);
    EXPECT_EQ(alias, "");
    EXPECT_EQ(deviceDisplayName(alias, "FX50"), "FX50");
    world.set.getDevice(kAmp)->nodesSystem->interpretMessage(R"(root\sys\alias:{"value":"Stage left"})");
    EXPECT_EQ(deviceDisplayName(getAliasForPhysicalID(world.set, world.store, kAmp), "FX50"), "Stage left");
}

TEST_F(DeviceStateTest, SecondaryScreensCloseWhenTheirDeviceGoesAndOnlyThen) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.connect(kAmp);
    SecondaryScreenGuard guard(world.set, kAmp);
    SecondaryScreenGuard noDevice(world.set, "");
    EXPECT_TRUE(secondaryScreenMayOpen(world.set, kAmp));
    EXPECT_TRUE(secondaryScreenMayOpen(world.set, ""));
    EXPECT_FALSE(guard.check());  // the first check never closes
    EXPECT_FALSE(guard.check());

    // The address goes first, so the device is no longer reachable there when its connection
    // drops.
    world.tcp.removeReachableDevice("10.0.0.5:80");
    world.set.getDevice(kAmp)->disconnect();
    world.settle();
    // Stops the test if the device is still browsed, as the guard would then have no change to
    // report.
    ASSERT_FALSE(world.set.isBrowsed(kAmp));
    EXPECT_TRUE(guard.check());
    EXPECT_FALSE(guard.check());  // once, for the change
    // A guard without a device id has nothing to lose, so it stays quiet although the amp has
    // gone.
    EXPECT_FALSE(noDevice.check());
}

}  // namespace
}  // namespace ferlo
