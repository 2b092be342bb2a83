// The tuner's arithmetic and dial, and the equaliser's rows, read from small
// trees built from browse rows.

#include "recording_directory.h"

#include "tree/node_float.h"
#include "ui/rules/eq_bands_rules.h"
#include "ui/rules/tuner_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::RecordingDirectory;
using testing::rows;

// Builds small device trees as text and checks what the tuner and equaliser rules make of them.
// Row helpers join fragments into a browse text, a RecordingDirectory takes it under one device
// id, and the rules then read a panel by id and path. The tests follow that reading on to dial
// positions, slider fractions, printed values and reference steps. Panel readings are optional, so
// a test asserts one before looking inside it. Each directory is local to its test or table case,
// so no tree or pending write carries over to the next.
const char* kId = "AA:BB:CC:DD:EE:16";

// The separator goes in front of a line once the text has content, so the result has no trailing
// line break and an empty list gives an empty string.
std::string joinRows(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

// --- Tuner

TEST(TunerArithmetic, NearestNoteAndCents) {
    // The expected cents are measured from the nearest note, not from the reference. With 440 Hz
    // played at a reference of 432, A4 lies at 432 and the error is 1200 * log2(440 / 432) =
    // 31.767.
    struct Case {
        double f, ref;
        const char* name;  // "" for no tone
        double cents;
    };
    // 452.90 Hz sits just past the midpoint between A4 and A#4, so it must round up and read
    // almost 50 cents flat. A zero or negative frequency or reference has no logarithm to work
    // with and must give no tone.
    const Case cases[] = {
        {440, 440, "A4", 0},
        {445, 440, "A4", 19.562},
        {452.90, 440, "A#4", -49.973},
        {261.63, 440, "C4", 0.029},
        {82.41, 440, "E2", 0.065},
        {27.5, 440, "A0", 0},
        {440, 432, "A4", 31.767},
        {0, 440, "", 0},
        {-82.41, 440, "", 0},
        {440, 0, "", 0},
        {440, -440, "", 0},
    };
    for (const auto& c : cases) {
        const auto tone = getNearestTone(c.f, c.ref);
        // The error needs the tone's own frequency, so it is computed only when there is a tone.
        // Without one it counts as 0, which matches the table's last four rows.
        const double cents = tone ? getSemitoneCentError(c.f, tone->frequency) : 0.0;
        EXPECT_EQ(tone ? tone->EnglishName : "", c.name) << c.f << " Hz at " << c.ref;
        EXPECT_NEAR(cents, c.cents, 0.001) << c.f << " Hz at " << c.ref;
    }
}

// A tuner module at root\t; `lvl` is left out when empty.
std::string tunerRows(const std::string& freq, const std::string& ref, const std::string& options,
                      const std::string& lvl) {
    // Parents come before their children. The frequency and the options are pasted in as bare
    // JSON, while the reference gets quotes, because an enumeration's value is text even when it
    // reads as a number.
    std::vector<std::string> r{
        R"(root:{"type":"item"})", R"(root\t:{"type":"item","desc":"Tuner","item_type":"module","value":"tuner"})",
        R"(root\t\_freq:{"type":"float","min":0.0,"max":1500.0,"unit":"Hz","value":)" + freq + "}",
        R"(root\t\ref:{"type":"enum","value":")" + ref + R"(","options":)" + options + "}"};
    // The caller passes a fragment of fields such as min, max and value, so one parameter can
    // describe a normal, an empty or a reversed level range.
    if (!lvl.empty()) r.push_back(R"(root\t\lvl:{"type":"float",)" + lvl + "}");
    return joinRows(r);
}

// The table gives the needle for a dial 300 wide: 146 when centred, and 138 further for a full 50
// cents. At 445 Hz that is 146 + 19.562 / 50 * 138, about 199.99. The level bar is 136 long when
// full, so -30 in a range of -60 to 0 fills half of it, 68.
TEST(TunerPanel, ReadsTheNodesAndPlacesTheDial) {
    struct Case {
        const char* what;
        std::string freq, lvl;
        const char* name;
        TunerBackground background;
        double needleX;      // on a dial 300 wide
        double levelLength;  // of 136
    };
    const Case cases[] = {
        {"in tune, centred needle", "440.0", R"("min":-60.0,"max":0.0,"value":-30.0)", "A4", TunerBackground::InTune,
         146, 68},
        {"sharp", "445.0", R"("min":-60.0,"max":0.0,"value":0.0)", "A4", TunerBackground::OutOfTune,
         146 + 19.562 / 50 * 138, 136},
        // Nothing played: no needle, an empty level bar whatever the level says.
        {"silent", "0.0", R"("min":-60.0,"max":0.0,"value":-10.0)", "", TunerBackground::Silent, 146, 0},
        // A level beyond its range stays inside the bar; an empty range gives none.
        {"level above max", "440.0", R"("min":-60.0,"max":0.0,"value":12.0)", "A4", TunerBackground::InTune, 146, 136},
        {"level range empty", "440.0", R"("min":0.0,"max":0.0,"value":0.0)", "A4", TunerBackground::InTune, 146, 0},
        {"level range upside down", "440.0", R"("min":0.0,"max":-60.0,"value":-30.0)", "A4", TunerBackground::InTune,
         146, 0},
    };
    for (const auto& c : cases) {
        RecordingDirectory devices;
        devices.addDevice(kId, tunerRows(c.freq, "440", R"(["432","440","446"])", c.lvl));
        // The doubled backslash here is one backslash in the path. The rows use raw strings, where
        // the same separator is written once and \t is not a tab.
        const auto reading = readTuner(devices, kId, "root\\t");
        // A missing reading ends the whole test here, because the lines below dereference it.
        ASSERT_TRUE(reading) << c.what;
        EXPECT_EQ(reading->title, "Tuner") << c.what;
        EXPECT_EQ(reading->tone ? reading->tone->EnglishName : "", c.name) << c.what;
        // The geometry gets the presence of a tone as its own argument. Cents of 0 would otherwise
        // look the same for a perfect A4 and for silence, which need different backgrounds.
        const auto dial = tunerDialGeometry(300, reading->tone.has_value(), reading->cents, reading->levelFraction);
        EXPECT_EQ(dial.background, c.background) << c.what;
        EXPECT_EQ(dial.needleVisible, reading->tone.has_value()) << c.what;
        // The tolerance is wider than for the level because the expected cents are rounded to
        // three decimals. Half a unit in the last place moves the needle by about 0.0014.
        EXPECT_NEAR(dial.needleX, c.needleX, 0.01) << c.what;
        EXPECT_NEAR(dial.levelLength, c.levelLength, 1e-9) << c.what;
        // The bar's left end is 82 on this dial in every case. The level changes its length alone.
        EXPECT_DOUBLE_EQ(dial.levelX, 150 - 72 + 4) << c.what;
    }
}

// The reading is all or nothing for the frequency and the reference: if either is absent, of the
// wrong type or not a number, the panel has nothing to show. The text "440,5" must be refused as a
// whole, since stopping at the comma would quietly tune to 440.
TEST(TunerPanel, HidesWithoutItsNodesOrANumericReference) {
    const std::string ok = R"(["432","440"])";
    struct Case {
        const char* what;
        std::string browse;
    };
    const Case cases[] = {
        {"reference not a number", tunerRows("440.0", "A=440", R"(["A=440"])", "")},
        {"reference with a decimal comma", tunerRows("440.0", "440,5", R"(["440,5"])", "")},
        {"no frequency", rows({R"(root:{"type":"item"})", R"(root\t:{"type":"item","item_type":"module"})",
                               R"(root\t\ref:{"type":"enum","value":"440","options":["440"]})"})},
        {"reference not an enumeration",
         rows({R"(root:{"type":"item"})", R"(root\t:{"type":"item","item_type":"module"})",
               R"(root\t\_freq:{"type":"float","value":440.0})", R"(root\t\ref:{"type":"float","value":440.0})"})},
        {"no module", rows({R"(root:{"type":"item"})"})},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps nodes of an earlier tree from standing in for the
        // ones this case leaves out.
        RecordingDirectory devices;
        devices.addDevice(kId, c.browse);
        EXPECT_FALSE(readTuner(devices, kId, "root\\t")) << c.what;
    }
    // A missing level only hides the level bar.
    RecordingDirectory devices;
    devices.addDevice(kId, tunerRows("440.0", "440", ok, ""));
    const auto reading = readTuner(devices, kId, "root\\t");
    ASSERT_TRUE(reading);
    // The reading itself still exists, so the caller has to look at this flag before it draws a
    // level.
    EXPECT_FALSE(reading->hasLevel);
}

// Steps stop at both ends of the list and do not wrap. An empty optional means there is no option
// to move to, so a list with one option gives nothing in either direction.
TEST(TunerPanel, ReferenceSteps) {
    const std::vector<std::string> options{"432", "440", "446"};
    struct Case {
        std::vector<std::string> options;
        const char* displayed;
        std::optional<std::string> down, up;
    };
    const Case cases[] = {
        {options, "432", std::nullopt, "440"},
        {options, "440", "432", "446"},
        {options, "446", "440", std::nullopt},
        // Not among the options: both steps go to the first one.
        {options, "441", "432", "432"},
        // Nothing to write to.
        {{}, "440", std::nullopt, std::nullopt},
        {{"440"}, "440", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(referenceStep(c.options, c.displayed, -1), c.down) << c.displayed << " of " << c.options.size();
        EXPECT_EQ(referenceStep(c.options, c.displayed, +1), c.up) << c.displayed << " of " << c.options.size();
    }
}

// --- Equaliser

std::string eqRows(const std::vector<std::string>& children) {
    // The children are the tail of a path plus its JSON, and they keep the order in which the
    // caller lists them. The band order test relies on that.
    std::vector<std::string> r{
        R"(root:{"type":"item"})",
        R"(root\eq:{"type":"item","desc":"Graphic EQ","item_type":"module","value":"eq_nbands"})"};
    for (const auto& child : children) r.push_back("root\\eq\\" + child);
    return joinRows(r);
}

// The rows mix in near misses: a float in dB that is neither a band nor the level, and an
// enumeration whose name begins with "band". Neither may become a slider.
TEST(EqBands, BandsInOrderTheLevelAndNothingElse) {
    RecordingDirectory devices;
    devices.addDevice(
        kId, eqRows({
                 R"(band2:{"type":"float","desc":"2k","min":-12.0,"max":6.0,"unit":"dB","value":-3.0,"dec":3})",
                 R"(gain:{"type":"float","desc":"Gain","min":-12.0,"max":12.0,"unit":"dB"})",
                 R"(bandmode:{"type":"enum","value":"a","options":["a"]})",
                 R"(band1:{"type":"float","desc":"100","min":-12.0,"max":12.0,"unit":"dB","value":6.0,"dec":0})",
                 R"(level:{"type":"float","desc":"Level","min":-12.0,"max":12.0,"unit":"db","value":0.0})",
             }));
    const auto panel = readEqBands(devices, kId, "root\\eq");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title, "Graphic EQ");
    ASSERT_EQ(panel->bands.size(), 2u);
    // Device order, not name order; one decimal whatever the node's precision.
    EXPECT_EQ(panel->bands[0].title, "2k");
    EXPECT_EQ(panel->bands[0].valueText, "-3.0dB");
    // The position is the fraction of the range below the value: (-3 + 12) / 18 = 0.5 here, and (6
    // + 12) / 24 = 0.75 for the other band.
    EXPECT_NEAR(panel->bands[0].position, 0.5, 1e-12);
    EXPECT_FALSE(panel->bands[0].zeroTicks);  // -12..6 is not symmetric
    EXPECT_EQ(panel->bands[1].title, "100");
    EXPECT_EQ(panel->bands[1].valueText, "6.0dB");
    EXPECT_NEAR(panel->bands[1].position, 0.75, 1e-12);
    EXPECT_TRUE(panel->bands[1].zeroTicks);
    ASSERT_TRUE(panel->level);
    EXPECT_EQ(panel->level->title, "Level");
    EXPECT_TRUE(panel->level->zeroTicks);  // the unit in any case
    // The level comes after the bands, although the device lists it among the other children.
    EXPECT_EQ(eqRowPaths(*panel), (std::vector<std::string>{"root\\eq\\band2", "root\\eq\\band1", "root\\eq\\level"}));
    EXPECT_TRUE(isEqRowOf(devices, kId, "root\\eq", "root\\eq\\band1"));
    // Lying below the module is not enough. The gain node is a child of root\eq but has no row in
    // the panel.
    EXPECT_FALSE(isEqRowOf(devices, kId, "root\\eq", "root\\eq\\gain"));
}

// Zero ticks need a range that is symmetric about zero, not empty, the right way up and in dB. The
// last column is the value at three quarters of the travel: -12 + 0.75 * 24 = 6, or -12 + 0.75 *
// 18 = 1.5. Empty and reversed ranges stay at position 0 and write their minimum.
TEST(EqBands, SlidersAndZeroTicks) {
    struct Case {
        const char* what;
        double min, max, value;
        const char* unit;
        double position;
        bool zeroTicks;
        double writtenAtThreeQuarters;
    };
    const Case cases[] = {
        {"symmetric dB", -12, 12, 0, "dB", 0.5, true, 6},
        {"upper-cased unit", -12, 12, 3, "DB", 0.625, true, 6},
        {"not symmetric", -12, 6, 0, "dB", 12.0 / 18, false, 1.5},
        {"symmetric, not dB", -50, 50, 0, "ct", 0.5, false, 25},
        {"empty range", 5, 5, 5, "dB", 0, false, 5},
        {"zero range at zero", 0, 0, 0, "dB", 0, false, 0},
        {"upside down", 6, -6, 0, "dB", 0, false, 6},
        {"value beyond max", -12, 12, 20, "dB", 1, true, 6},
    };
    for (const auto& c : cases) {
        RecordingDirectory devices;
        // std::to_string prints six decimals, which is enough to carry this table's whole numbers
        // into the JSON unchanged.
        devices.addDevice(kId, eqRows({R"(band1:{"type":"float","min":)" + std::to_string(c.min) + R"(,"max":)" +
                                       std::to_string(c.max) + R"(,"value":)" + std::to_string(c.value) +
                                       R"(,"unit":")" + c.unit + R"("})"}));
        const auto* node = dynamic_cast<const NodeFloat*>(devices.getNodeFromPath(kId, "root\\eq\\band1"));
        ASSERT_NE(node, nullptr) << c.what;
        const auto row = eqBandRow(*node);
        EXPECT_NEAR(row.position, c.position, 1e-12) << c.what;
        EXPECT_EQ(row.zeroTicks, c.zeroTicks) << c.what;
        // The written value depends on the range and the slider fraction, not on the node's
        // present value. The case with 20 in a range up to 12 still writes 6.
        EXPECT_NEAR(eqSliderValue(*node, 0.75), c.writtenAtThreeQuarters, 1e-12) << c.what;
    }
}

// The folder holds a float named band1, so a check on child names alone would accept it. The item
// type decides, and the row check has to agree with the panel reading.
TEST(EqBands, OnlyAModuleItemMakesAPanel) {
    RecordingDirectory devices;
    devices.addDevice(kId, rows({R"(root:{"type":"item"})", R"(root\f:{"type":"item","item_type":"hfolder"})",
                                 R"(root\f\band1:{"type":"float","min":-1.0,"max":1.0})",
                                 R"(root\x:{"type":"float","min":-1.0,"max":1.0})",
                                 R"(root\m:{"type":"item","desc":"Empty","item_type":"module","value":"eq_nbands"})"}));
    EXPECT_FALSE(readEqBands(devices, kId, "root\\f"));
    EXPECT_FALSE(readEqBands(devices, kId, "root\\x"));
    EXPECT_FALSE(readEqBands(devices, kId, "root\\gone"));
    // The path exists on the known device, so it is the unknown device id that makes this reading
    // fail.
    EXPECT_FALSE(readEqBands(devices, "AA:BB:CC:DD:EE:99", "root\\m"));
    EXPECT_FALSE(isEqRowOf(devices, kId, "root\\f", "root\\f\\band1"));
    // A module without bands is its title alone.
    const auto empty = readEqBands(devices, kId, "root\\m");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bands.empty());
    EXPECT_FALSE(empty->level);
}

}  // namespace
}  // namespace ferlo
