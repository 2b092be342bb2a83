/*
 * Pins down the rules behind the roaster panel: whether a device tree has what the panel needs,
 * and what the panel then computes for its chart, buttons, alerts and probes. The tree test takes
 * the fixture's text, damages one thing in it, builds a tree from the result and expects a
 * refusal. The other tests pass plain values straight to the rule functions, mostly from tables of
 * cases. No state is shared between tests; what they have in common is the module path and the
 * fixture helpers, which read the file afresh on each call.
 */
#include "ui/rules/roaster_rules.h"

#include "base/virtual_clock.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace ferlo {
namespace {

const std::string kModule = "root\\app\\roaster";

// A file that cannot be opened gives an empty string here, not an error, so the tree test asserts
// on the text before using it.
std::string fixtureBrowse() {
    std::ifstream in(FERLO_DEVSIM_FIXTURES_DIR "/roaster.browse");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The roaster fixture without the rows of one node (and its children), or
// with one row's text replaced.
std::string editedBrowse(const std::string& dropPath, const std::string& from = {}, const std::string& to = {}) {
    std::istringstream in(fixtureBrowse());
    std::string out, line;
    while (std::getline(in, line)) {
        // The path must be followed by a colon (the node's own row) or a backslash (a child's
        // row). A bare prefix test would also drop a sibling whose name merely begins the same
        // way. With an empty path the test would match on the separator alone, hence the guard.
        if (!dropPath.empty() && (line.rfind(dropPath + ":", 0) == 0 || line.rfind(dropPath + "\\", 0) == 0)) continue;
        if (!from.empty()) {
            const auto at = line.find(from);
            // The first match in each row is replaced, in whichever rows contain the text, so it
            // must be specific enough to hit the intended one.
            if (at != std::string::npos) line.replace(at, from.size(), to);
        }
        out += line + "\n";
    }
    return out;
}

// The lookup refers to the local tree, so it is valid only during this call.
bool complete(const std::string& browse) {
    VirtualClock clock{0};
    NodesSystem tree(browse, "84:F7:03:A1:B2:C5", clock);
    return roasterTreeComplete([&](const std::string& path) { return tree.getNodeFromPath(path); }, kModule);
}

TEST(RoasterTreeTest, ThePanelNeedsEveryNodeWithItsType) {
    ASSERT_FALSE(fixtureBrowse().empty());
    // The control: the unedited fixture passes, so a refusal below comes from the edit alone. It
    // also means that an edit which no longer matches anything in the fixture makes its case fail
    // instead of passing unnoticed.
    EXPECT_TRUE(complete(fixtureBrowse()));
    struct Case {
        const char* name;
        std::string browse;
    };
    // The first six cases remove a node with its children; the last three keep the nodes and
    // change what a row says. The time base lies outside the module's own path, yet the panel
    // needs it too.
    const Case cases[] = {
        {"no crack action", editedBrowse(kModule + "\\crk")},
        {"no fifth probe", editedBrowse(kModule + "\\status_folder\\_tc5")},
        {"no target drum curve", editedBrowse(kModule + "\\status_folder\\target_folder\\drum")},
        {"no statistics folder", editedBrowse(kModule + "\\rc_fld\\stats_fld")},
        {"no recipe list behind the selector", editedBrowse(kModule + "\\rc_fld\\recipes")},
        {"no rate-of-rise time base", editedBrowse("root\\settings\\ror_fld\\rorTb")},
        {"time base that is no number", editedBrowse("", R"("value":"30","def":"30","options":["15","30","60"])",
                                                     R"("value":"x","def":"x","options":["x"])")},
        {"phase of another type", editedBrowse("", R"(phase:{"type":"enum")", R"(phase:{"type":"item")")},
        {"module of another value", editedBrowse("", R"("value":"qorroaster")", R"("value":"tuner")")},
    };
    for (const auto& c : cases) EXPECT_FALSE(complete(c.browse)) << c.name;
}

TEST(RoasterRulesTest, RateOfRiseIsPerMinuteWhateverTheTimeBase) {
    // 0.5 degrees a second is 30 degrees a minute, with any smoothing window.
    std::vector<double> bt;
    for (int i = 0; i < 100; ++i) bt.push_back(150 + 0.5 * i);
    for (const long long base : {15LL, 30LL, 60LL}) {
        const auto r = rateOfRise(bt, base);
        ASSERT_EQ(r.size(), bt.size());
        // Seconds 1 and 10 have less history than the windows of 15 and more, so the rise there
        // must be taken over the seconds available. Second 0 has nothing before it and gives 0.
        for (const std::size_t i : {std::size_t{1}, std::size_t{10}, std::size_t{29}, std::size_t{30}, std::size_t{99}})
            EXPECT_DOUBLE_EQ(r[i], 30) << "base " << base << ", second " << i;
        EXPECT_EQ(r[0], 0);
    }
    // A curve whose pace changes: the window smooths over its last seconds.
    std::vector<double> bend(61, 100.0);
    for (std::size_t i = 31; i < bend.size(); ++i) bend[i] = bend[i - 1] + 1.0;  // 60 a minute from second 30
    // The curve is 130 at second 60. Over 15 seconds it rose from 115, which is 15 / 15 × 60 = 60;
    // over 60 seconds it rose from 100, which is 30 / 60 × 60 = 30.
    EXPECT_DOUBLE_EQ(rateOfRise(bend, 15)[60], 60);
    EXPECT_DOUBLE_EQ(rateOfRise(bend, 60)[60], 30);

    // A falling curve has no negative rise; no time base, no curve.
    EXPECT_EQ(rateOfRise({200, 190, 195}, 1), (std::vector<double>{0, 0, 300}));
    EXPECT_TRUE(rateOfRise(bt, 0).empty());
    EXPECT_TRUE(rateOfRise(bt, -3).empty());
}

TEST(RoasterRulesTest, TimeAxisEnd) {
    struct Case {
        std::size_t recipe, target;
        double end;
    };
    // The axis ends 29 past the longer of the two curves, but not before 600: 571 + 29 is exactly
    // 600, and 572 gives 601. Two curves of 300 still give 600, since the lengths are not added.
    const Case cases[] = {{571, 0, 600}, {572, 0, 601}, {900, 0, 929},  {300, 300, 600},
                          {0, 900, 929}, {0, 0, 600},   {400, 700, 729}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(roasterTimeAxisEnd(c.recipe, c.target), c.end) << c.recipe;
}

TEST(RoasterRulesTest, PhaseBands) {
    struct Case {
        double fc, maill;
        std::size_t length;
        const char* phase;
        std::vector<ChartBand> bands;
    };
    const std::uint32_t green = 0xFF4CAF50, yellow = 0xFFFFEB3B, brown = 0xFF4A2C2A;
    // Each band starts where the one before ends, and the last runs to the curve's length. A mark
    // of 0 means it has not been reached. With neither mark set the phase decides: ROASTING gives
    // one green band, COOLING none.
    const Case cases[] = {
        {420, 300, 600, "OFF", {{green, 0, 300}, {yellow, 300, 420}, {brown, 420, 600}}},
        {0, 300, 600, "OFF", {{green, 0, 300}, {yellow, 300, 600}}},
        {0, 0, 600, "ROASTING", {{green, 0, 600}}},
        {0, 0, 600, "COOLING", {}},
        {0, 0, 0, "ROASTING", {}},
        {250, 300, 600, "OFF", {}},     // crack before Maillard: neither rule fits
        {650, 300, 600, "OFF", {}},     // crack past the curve
        {0, 600, 600, "ROASTING", {}},  // Maillard at the curve's end
    };
    for (const auto& c : cases) {
        const auto bands = roasterPhaseBands(c.fc, c.maill, c.length, c.phase);
        // Stops before the loop would index past the shorter list.
        ASSERT_EQ(bands.size(), c.bands.size()) << c.fc << "/" << c.maill;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].colour, c.bands[i].colour);
            EXPECT_EQ(bands[i].from, c.bands[i].from);
            EXPECT_EQ(bands[i].to, c.bands[i].to);
        }
    }
}

TEST(RoasterRulesTest, EventLinesForStatisticsAboveZero) {
    const EventColours colours{1, 2, 3};
    // The values are in the order TP, FC, SC, Y, and the lines keep that order, not the order of
    // time: Y at 300 comes after FC at 480. The 0 for SC yields no line. Distinct colour numbers
    // show which field a line took.
    const auto lines = roasterEventLines({95, 480, 0, 300}, colours);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].label, "TP");
    EXPECT_TRUE(lines[0].dashed);
    EXPECT_EQ(lines[0].colour, 1u);
    EXPECT_EQ(lines[1].label, "FC");
    EXPECT_FALSE(lines[1].dashed);
    EXPECT_EQ(lines[1].time, 480);
    EXPECT_EQ(lines[2].label, "Y");
    EXPECT_EQ(lines[2].colour, 3u);
    const auto second = roasterEventLines({0, 0, 700, 0}, colours);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].label, "SC");
    EXPECT_TRUE(second[0].dashed);
    EXPECT_EQ(second[0].colour, 2u);
}

TEST(RoasterRulesTest, StartStopByPhase) {
    struct Case {
        const char* phase;
        std::optional<std::string> write;
        bool play;
    };
    // Phases match by exact case, so "off" is as unknown as "SERVICE": nothing to write, and no
    // play sign.
    const Case cases[] = {{"OFF", "HEATING", true},    {"COOLING", "HEATING", true}, {"HEATING", "OFF", false},
                          {"LOADING", "OFF", false},   {"ROASTING", "OFF", false},   {"SERVICE", std::nullopt, false},
                          {"off", std::nullopt, false}};
    for (const auto& c : cases) {
        const auto s = roasterStartStop(c.phase);
        EXPECT_EQ(s.write, c.write) << c.phase;
        EXPECT_EQ(s.showsPlay, c.play) << c.phase;
    }
}

TEST(RoasterRulesTest, ManualAutomaticSwitch) {
    const std::vector<std::string> two{"AUTO", "MANUAL"}, three{"AUTO", "SEMI", "MANUAL"};
    // Without a list of options the roaster counts as manual.
    EXPECT_TRUE(roasterIsManual(nullptr, ""));
    EXPECT_TRUE(roasterIsManual(&two, "MANUAL"));
    EXPECT_FALSE(roasterIsManual(&two, "AUTO"));
    EXPECT_FALSE(roasterIsManual(&three, "SEMI"));

    EXPECT_EQ(roasterModeSwitch(two, true), "AUTO");
    EXPECT_EQ(roasterModeSwitch(two, false), "MANUAL");
    // The switch toggles between two modes; with three options, or none, there is no single other
    // mode to write.
    EXPECT_EQ(roasterModeSwitch(three, false), std::nullopt);
    EXPECT_EQ(roasterModeSwitch({}, true), std::nullopt);

    EXPECT_FALSE(roasterModeSwitchEnabled("ROASTING", true));
    EXPECT_TRUE(roasterModeSwitchEnabled("ROASTING", false));
    EXPECT_TRUE(roasterModeSwitchEnabled("HEATING", true));
}

TEST(RoasterRulesTest, AlertLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // The text is cut at each double space and blank pieces are dropped. In "A   B" the first two
    // blanks are the cut and the third stays with the next piece, giving " B".
    const Case cases[] = {
        {"", {}},
        {"BT above its safety limit", {"BT above its safety limit"}},
        {"Door open  Drum stalled", {"Door open", "Drum stalled"}},
        {"Door open  ", {"Door open"}},
        {"    ", {}},
        {"   ", {}},  // three blanks: a double space and a blank piece
        {"A    B", {"A", "B"}},
        {"A   B", {"A", " B"}},
    };
    for (const auto& c : cases) EXPECT_EQ(roasterAlertLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(RoasterRulesTest, SequenceValidityAndTimerBadge) {
    // The third argument picks what counts: when false, the first flag and a length above 0; when
    // true, the last number above 0, whatever the first two say.
    EXPECT_TRUE(roasterSequenceValid(true, 600, false, 0));
    EXPECT_FALSE(roasterSequenceValid(true, 600, true, 0));
    EXPECT_FALSE(roasterSequenceValid(false, 600, false, 0));
    EXPECT_FALSE(roasterSequenceValid(true, 0, false, 0));
    EXPECT_TRUE(roasterSequenceValid(false, 0, true, 12));

    // ROASTING shows the badge even at 0, while COOLING needs a number above 0.
    EXPECT_TRUE(roasterTimerBadgeShown("ROASTING", false, 0));
    EXPECT_TRUE(roasterTimerBadgeShown("COOLING", true, 12));
    EXPECT_FALSE(roasterTimerBadgeShown("COOLING", true, 0));
    EXPECT_FALSE(roasterTimerBadgeShown("OFF", false, 12));
    EXPECT_FALSE(roasterTimerBadgeShown("HEATING", true, 12));
}

TEST(RoasterRulesTest, ProbesAndMargins) {
    struct Case {
        const char* name;
        bool master;
        const char* node;
        const char* array;
    };
    // Names match without regard to case. A name without a probe of its own, such as POWER or AT,
    // falls back to the first probe's node; POWER gets the bt array only with the flag set, AT not
    // even then.
    const Case cases[] = {
        {"bt", true, "\\status_folder\\_tc1", "\\rc_fld\\arrays_fld\\bt"},
        {"ET", true, "\\status_folder\\_tc2", "\\rc_fld\\arrays_fld\\et"},
        {"HT", true, "\\status_folder\\_tc3", ""},
        {"XT", false, "\\status_folder\\_tc4", "\\rc_fld\\arrays_fld\\xt"},
        {"POWER", true, "\\status_folder\\_tc1", "\\rc_fld\\arrays_fld\\bt"},
        {"POWER", false, "\\status_folder\\_tc1", ""},
        {"AT", true, "\\status_folder\\_tc1", ""},
    };
    for (const auto& c : cases) {
        const auto p = roasterProbe(c.name, c.master);
        EXPECT_EQ(p.temperatureNode, c.node) << c.name;
        EXPECT_EQ(p.recipeArray, c.array) << c.name;
    }
    EXPECT_EQ(roasterTemperatureMargin(true, true), 9);
    EXPECT_EQ(roasterTemperatureMargin(true, false), 5);
    EXPECT_EQ(roasterTemperatureMargin(false, true), 0);
}

TEST(RoasterRulesTest, AnAlertAboutAProbeCarriesItsReadingAndLimit) {
    struct Case {
        std::string line, reading, limit, probe, shown;
    };
    const std::vector<Case> cases = {
        {"ET above its safety limit", "291 \u00B0C", "290 \u00B0C", "ET",
         "ET above its safety limit: 291 \u00B0C, limit 290 \u00B0C"},
        {"BT above its safety limit", "476 \u00B0F", "", "BT", "BT above its safety limit: 476 \u00B0F"},
        {"Cooling took too long", "", "", "", "Cooling took too long"},
        {"BTU counter reset", "", "", "", "BTU counter reset"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roasterAlertProbe(c.line), c.probe) << c.line;
        EXPECT_EQ(roasterAlertWithReading(c.line, c.reading, c.limit), c.shown) << c.line;
    }
}

}  // namespace
}  // namespace ferlo
