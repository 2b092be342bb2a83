#include "ui/rules/recipe_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

std::vector<double> flat(std::size_t n, double value = 0) { return std::vector<double>(n, value); }

// Given a flat curve at 0 with no range, when one bump is added, then each
// index gets y·cos² of its distance over the half-width, and only the indices
// within the half-width change.
TEST(EditedCurveTest, ABumpIsARaisedCosineOverItsHalfWidth) {
    struct Case {
        ArrayEdit edit;
        std::size_t index;
        double expected;
    };
    // One case a line, with its reason.
    // clang-format off
    const Case cases[] = {
        {{100, 10, 10}, 100, 10.0},   // full height at the centre
        {{100, 10, 10}, 95, 5.0},     // cos² of 45°
        {{100, 10, 10}, 105, 5.0},
        {{100, 10, 10}, 90, 0.0},     // nothing at the half-width
        {{100, 10, 10}, 110, 0.0},
        {{100.5, 10, 10}, 95, 4.2178},
        {{100.5, 10, 10}, 100, 9.9384},
        {{100.5, 10, 10}, 91, 0.0616},  // the first index reached: ⌈90.5⌉
        {{100.5, 10, 10}, 110, 0.0616},  // the last: ⌊110.5⌋
        {{100.5, 10, 10}, 90, 0.0},      // outside
        {{100.5, 10, 10}, 111, 0.0},
        {{100, 10, -10}, 100, -10.0},  // a dip: no range, so nothing limits it
        {{0, 20, 8}, 0, 8.0},          // a bump at the start keeps its right half
        {{100, 0, 10}, 100, 0.0},      // no width, no bump
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto curve = editedCurve(flat(300), 0, {c.edit}, 0, 0);
        ASSERT_EQ(curve.size(), 300u);
        EXPECT_NEAR(curve[c.index], c.expected, 5e-5) << "x " << c.edit.x << " index " << c.index;
    }
    // Bumps add up, in the order made.
    const auto twice = editedCurve(flat(300, 100), 0, {{100, 10, 10}, {100, 10, 10}}, 0, 300);
    EXPECT_NEAR(twice[100], 120.0, 1e-9);
}

TEST(EditedCurveTest, TheTimeOffsetCutsOrStretchesTheCurve) {
    std::vector<double> ramp;
    for (int i = 0; i < 600; ++i) ramp.push_back(i);

    const auto shorter = editedCurve(ramp, -20, {}, 0, 1000);
    ASSERT_EQ(shorter.size(), 580u);
    EXPECT_EQ(shorter.back(), 579);

    const auto longer = editedCurve(ramp, 20, {}, 0, 1000);
    ASSERT_EQ(longer.size(), 620u);
    for (std::size_t i = 599; i < 620; ++i) EXPECT_EQ(longer[i], 599) << i;  // the last 21 equal
    EXPECT_EQ(longer[598], 598);

    // A bump beyond the end of a cut curve does not bring the cut values back.
    const auto cut = editedCurve(ramp, -20, {{590, 10, 10}}, 0, 1000);
    ASSERT_EQ(cut.size(), 580u);
    EXPECT_EQ(cut.back(), 579);

    // Cut below nothing: no curve, and no length.
    EXPECT_TRUE(editedCurve(flat(10), -20, {}, 0, 0).empty());
    EXPECT_EQ(editedLength(10, -20), 0u);
    EXPECT_EQ(editedLength(600, 20), 620u);
    EXPECT_EQ(editedLength(0, 20), 0u);  // no values to stretch
    EXPECT_TRUE(editedCurve({}, 20, {}, 0, 0).empty());
}

TEST(EditedCurveTest, ValuesAreLimitedToTheArraysRangeOnlyWhenItHasOne) {
    struct Case {
        const char* name;
        double base, height, min, max;
        double expected;
    };
    const Case cases[] = {
        {"pushed above max", 95, 10, 0, 100, 100},
        {"pushed below min", 5, -10, 0, 100, 0},
        {"within", 50, 10, 0, 100, 60},
        {"no range (both 0): kept", 250, 10, 0, 0, 260},
        {"no range, negative kept", -5, -10, 0, 0, -15},
        {"min above max: no range", 50, 10, 80, 20, 60},
    };
    for (const auto& c : cases) {
        const auto curve = editedCurve(flat(200, c.base), 0, {{100, 20, c.height}}, c.min, c.max);
        EXPECT_DOUBLE_EQ(curve[100], c.expected) << c.name;
    }
}

// The builder works in the device's unit; Fahrenheit is only how it is shown.
TEST(EditedCurveTest, FahrenheitIsForDisplayOnly) {
    EXPECT_EQ(shownCurve({0, 100, 96.2}, true), (std::vector<double>{32, 212, 96.2 * 1.8 + 32}));
    EXPECT_EQ(shownCurve({0, 100}, false), (std::vector<double>{0, 100}));
    // Every tenth from 0 to 300 °C comes out of the builder as it went in: no
    // round trip through the displayed unit changes a value.
    std::vector<double> tenths;
    for (int i = 0; i <= 3000; ++i) tenths.push_back(i / 10.0);
    EXPECT_EQ(editedCurve(tenths, 0, {}, 0, 300), tenths);
}

TEST(BuilderSlidersTest, PositionsMapToHalfWidthAndHeight) {
    struct Case {
        double position, radius, height;
    };
    const Case cases[] = {
        {0.0, 10, -30}, {0.5, 157.5, 0}, {1.0, 600, 30}, {0.25, 46.875, -15}, {1.5, 600, 30},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(radiusFromSlider(c.position), c.radius) << c.position;
        EXPECT_DOUBLE_EQ(heightFromSlider(c.position), c.height) << c.position;
    }
    for (double p : {0.0, 0.3, 0.5, 1.0}) {
        EXPECT_NEAR(sliderFromRadius(radiusFromSlider(p)), p, 1e-12);
        EXPECT_NEAR(sliderFromHeight(heightFromSlider(p)), p, 1e-12);
    }
}

TEST(BuilderLengthTest, MinusNeedsAMinuteAndPlusStopsAtTwentyMinutes) {
    struct Case {
        std::size_t duration;
        bool minus, plus;
    };
    const Case cases[] = {{0, false, true},   {59, false, true},   {60, true, true},
                          {1199, true, true}, {1200, true, false}, {1300, true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(canRemoveTime(c.duration), c.minus) << c.duration;
        EXPECT_EQ(canAddTime(c.duration), c.plus) << c.duration;
    }
}

const std::string kBt = "root\\app\\roaster\\rc_fld\\arrays_fld\\bt";
const std::string kEt = "root\\app\\roaster\\rc_fld\\arrays_fld\\et";
const std::string kPwr = "root\\app\\roaster\\rc_fld\\arrays_fld\\pwr";

BuilderItem builderOf(const std::vector<std::string>& paths) {
    BuilderItem item;
    item.setBuilderData(paths, paths.front(), true);
    return item;
}

TEST(BuilderItemTest, AnEditFollowsTheSlidersUntilKeptOrDropped) {
    auto item = builderOf({kBt, kEt, kPwr});
    EXPECT_EQ(item.selectedPath, kBt);
    EXPECT_EQ(item.masterPath, kBt);
    // Nothing to read or move while no edit is open.
    item.edit_x(50);
    EXPECT_EQ(item.get_edit_x(), 0);
    EXPECT_EQ(item.get_edit_radius(), 0);
    EXPECT_EQ(item.get_edit_y(), 0);

    item.startEditing();
    item.edit_x(120);
    item.edit_radius01(0.5);
    item.edit_y01(0.75);
    EXPECT_EQ(item.get_edit_x(), 120);
    EXPECT_DOUBLE_EQ(item.get_edit_radius(true), 157.5);
    EXPECT_DOUBLE_EQ(item.get_edit_radius(), 0.5);
    EXPECT_DOUBLE_EQ(item.get_edit_y(), 0.75);
    EXPECT_EQ(item.openEdit(), (ArrayEdit{120, 157.5, 15}));
    EXPECT_FALSE(item.canUndoEditing());  // not while it is open
    EXPECT_FALSE(canCreateRecipe(item));

    item.cancelEditing();
    EXPECT_FALSE(item.editing);
    EXPECT_FALSE(item.hasSomeEdits());

    item.startEditing();
    item.edit_x(200);
    item.confirmEditing();
    EXPECT_TRUE(item.hasSomeEdits());
    EXPECT_TRUE(canCreateRecipe(item));
    // A kept edit of another curve cannot be undone from here.
    item.setSelectedNode(kPwr, false);
    EXPECT_FALSE(item.canUndoEditing());
    EXPECT_EQ(item.masterPath, kBt);  // power is no temperature curve
    item.setSelectedNode(kEt, true);
    EXPECT_EQ(item.masterPath, kEt);
    item.setSelectedNode(kBt, true);
    ASSERT_TRUE(item.canUndoEditing());
    item.undoEditing();
    EXPECT_FALSE(item.hasSomeEdits());
    EXPECT_FALSE(canCreateRecipe(item));
}

// Stepping from the bean curve through the environment curve to power keeps
// the bean probe as the master; choosing the environment curve makes it one.
TEST(BuilderItemTest, OnlyAChoiceMakesTheMasterNotAStepThroughIt) {
    auto item = builderOf({kBt, kEt, kPwr});
    item.stepToNode(kEt);
    EXPECT_EQ(item.selectedPath, kEt);
    item.stepToNode(kPwr);
    EXPECT_EQ(item.selectedPath, kPwr);
    EXPECT_EQ(item.masterPath, kBt);
    item.setSelectedNode(kEt, true);
    EXPECT_EQ(item.masterPath, kEt);
}

TEST(BuilderItemTest, ALengthChangeAloneCreatesNoRecipe) {
    auto item = builderOf({kBt, kPwr});
    item.addTime();
    item.addTime();
    item.removeTime();
    EXPECT_EQ(item.timeOffset, 10);
    EXPECT_FALSE(canCreateRecipe(item));
    // Entering again starts afresh.
    item.startEditing();
    item.confirmEditing();
    item.setBuilderData({kBt, kPwr}, kBt, true);
    EXPECT_EQ(item.timeOffset, 0);
    EXPECT_FALSE(item.hasSomeEdits());
}

TEST(BuilderItemTest, WithoutCurvesNothingIsSelectedOrEdited) {
    BuilderItem item;
    item.setSelectedNode(kBt, true);
    EXPECT_FALSE(item.selectedPath);
    item.startEditing();
    EXPECT_FALSE(item.editing);
}

TEST(BuilderPathsTest, TheProbesTheMasterProbeOffersThenPowerAirflowAndDrum) {
    const std::string a = "\\rc_fld\\arrays_fld\\";
    const std::vector<std::string> fixture = {"BT", "ET", "XT", "POWER"};
    EXPECT_EQ(builderPaths(&fixture),
              (std::vector<std::string>{a + "bt", a + "et", a + "xt", a + "pwr", a + "air", a + "drum"}));
    const std::vector<std::string> mixed = {"ht", "Bt"};
    EXPECT_EQ(builderPaths(&mixed), (std::vector<std::string>{a + "bt", a + "ht", a + "pwr", a + "air", a + "drum"}));
    EXPECT_TRUE(builderPaths(nullptr).empty());
}

TEST(ProbeSelectorTest, StepsWrapAndAnUnknownValueStaysPut) {
    const std::vector<std::string> options = {"BT", "ET", "Power"};
    EXPECT_EQ(steppedOption(options, "BT", 1), "ET");
    EXPECT_EQ(steppedOption(options, "Power", 1), "BT");
    EXPECT_EQ(steppedOption(options, "BT", -1), "Power");
    EXPECT_EQ(steppedOption(options, "ET", -1), "BT");
    EXPECT_EQ(steppedOption(options, "XT", 1), std::nullopt);
    EXPECT_EQ(steppedOption({}, "", 1), std::nullopt);
}

TEST(MasterProbeTest, TheMasterCurvesNameIsLookedUpWithoutRegardToCase) {
    const std::vector<std::string> options = {"BT", "ET", "XT", "POWER"};
    EXPECT_EQ(masterProbeOption(options, std::string("et")), "ET");
    EXPECT_EQ(masterProbeOption(options, std::nullopt), "BT");
    EXPECT_EQ(masterProbeOption(options, std::string("Bean")), std::nullopt);
}

}  // namespace
}  // namespace ferlo
