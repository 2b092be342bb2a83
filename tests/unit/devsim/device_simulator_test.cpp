/*
 * Runs the device simulator through its text protocol and compares the answers, the node tree
 * behind them and the log. A simulator is built from browse rows or a fixture, and handle takes
 * one request of one or more command lines. On a protected device each answer brings the challenge
 * from which the next request's token must be made, so a token has to be built after the latest
 * answer. Live values move by polls, by the clock or by explicit steps, and the roaster tests use
 * such steps to play whole roasts.
 */
#include "devsim/device_simulator.h"
#include "base/debug_log.h"
#include "base/text.h"
#include "base/virtual_clock.h"
#include "session/token_hash.h"
#include "tree/node_array.h"
#include "tree/node_description.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace ferlo {
namespace {

using testing::rows;

// One node of every type, a read-only float, both secrets (a lock password
// that a captured browse response might carry, too) and an inverted float.
const std::string kBrowse = rows({
    R"(root:{"type":"item","desc":"Bench"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Sim"})",
    R"(root\sys\_id:{"type":"item","value":"SIM-DEVICE-0000-A0A1B2C3D4E5F"})",
    R"(root\sys\alias:{"type":"item","value":"Bench"})",
    R"(root\sys\pwd:{"type":"item","value":"saved-in-fixture"})",
    R"(root\sys\wifi:{"type":"item"})",
    R"(root\sys\wifi\password:{"type":"item","value":"wifi-secret"})",
    R"(root\app:{"type":"item","item_type":"hfolder"})",
    R"(root\app\gain:{"type":"float","value":0.5,"min":-1.0,"max":1.0,"inv":1})",
    R"(root\app\mode:{"type":"enum","value":"A","options":["A","B"]})",
    R"(root\app\_level:{"type":"float","value":-10.0,"min":-60.0,"max":0.0})",
    R"(root\app\go:{"type":"action","value":"idle"})",
    R"(root\app\curve:{"type":"array","enc":"b2d0","value":""})",
    R"(root\app\list:{"type":"list","value":["one","","two"]})",
    R"(root\app\pick:{"type":"plist","ref":"root\\app\\list","value":"one"})",
    R"(root\app\cc:{"type":"ctrl","value":[1,2]})",
    R"(root\app\unbound:{"type":"ctrl"})",
});

// Binary mode keeps the \r\n between rows as it is on every platform. A file that cannot be opened
// gives an empty text and no error, so a caller has to check for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fixture(const std::string& name) {
    return readFile(std::string(FERLO_DEVSIM_FIXTURES_DIR) + "/" + name + ".browse");
}

// Splits an answer of a protected device into its token row's words and the rest.
struct TokenAnswer {
    // Left empty, like the flag, when the first row is not a token row of exactly three words.
    std::string challenge;
    std::string flag;
    std::string body;
};
// For "token 0123456789ABCDEF N", a row break and one value row it gives the sixteen digits, N and
// that value row. The first row is cut off even if it is no token row, so this is meant for
// answers of protected devices.
TokenAnswer splitTokenRow(const std::string& answer) {
    TokenAnswer out;
    const auto end = answer.find("\r\n");
    const auto words = splitString(answer.substr(0, end), " ");
    if (words.size() == 3 && words[0] == "token") {
        out.challenge = words[1];
        out.flag = words[2];
    }
    out.body = end == std::string::npos ? "" : answer.substr(end + 2);
    return out;
}

class DeviceSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink gets line ends as pieces of their own. Those are dropped and one is added to
        // each other piece, so that a test can search logged for a message.
        setDebugPrintSink([this](std::string_view piece) {
            if (piece != "\n") logged += std::string(piece) + "\n";
        });
    }
    // The sink holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed.
    void TearDown() override { resetDebugPrintSink(); }

    // Overwrites the caller's challengeSeed with 7, so that the challenges do not vary from run to
    // run. A text without a tree fails the test here, but the function still returns null.
    std::unique_ptr<DeviceSimulator> make(SimulatorOptions options = {}, const std::string& browse = kBrowse) {
        options.challengeSeed = 7;
        auto sim = DeviceSimulator::fromBrowseResponse(browse, clock, options);
        EXPECT_TRUE(sim);
        return sim;
    }
    // A request carrying the right token for the challenge of the latest answer.
    static std::string withToken(const DeviceSimulator& sim, const std::string& password, const std::string& command) {
        // The challenge is read when the text is built, so a request prepared earlier goes stale
        // once another one has been handled.
        return "token " + tokenFor(password, sim.currentChallenge()) + "\r\n" + command;
    }

    VirtualClock clock;
    std::string logged;
};

// --- Commands ----------------------------------------------------------------

TEST_F(DeviceSimulatorTest, ReadRootAnswersAValueRowForEveryNodeWithAValue) {
    auto sim = make();
    // Seventeen rows for eighteen nodes: unbound has no value and gets no row, while items without
    // a value do answer, with an empty text. The lock password is blanked although the browse text
    // carried one; the Wi-Fi password is shown on this open device.
    EXPECT_EQ(sim->handle("read root"), rows({
                                            R"(root:{"value":""})",
                                            R"(root\sys:{"value":""})",
                                            R"(root\sys\_name:{"value":"Sim"})",
                                            R"(root\sys\_id:{"value":"SIM-DEVICE-0000-A0A1B2C3D4E5F"})",
                                            R"(root\sys\alias:{"value":"Bench"})",
                                            R"(root\sys\pwd:{"value":""})",
                                            R"(root\sys\wifi:{"value":""})",
                                            R"(root\sys\wifi\password:{"value":"wifi-secret"})",
                                            R"(root\app:{"value":""})",
                                            R"(root\app\gain:{"value":0.5})",
                                            R"(root\app\mode:{"value":"A"})",
                                            R"(root\app\_level:{"value":-10.0})",
                                            R"(root\app\go:{"value":"idle"})",
                                            R"(root\app\curve:{"value":""})",
                                            R"(root\app\list:{"value":["one","","two"]})",
                                            R"(root\app\pick:{"value":"one"})",
                                            R"(root\app\cc:{"value":[1,2]})",
                                        }));
}

TEST_F(DeviceSimulatorTest, ReadOfAPathAnswersThatNodeAndWhatLiesBelowIt) {
    auto sim = make();
    EXPECT_EQ(sim->handle(R"(read root\sys\_name)"), R"(root\sys\_name:{"value":"Sim"})");
    EXPECT_EQ(sim->handle(R"(read root\sys\wifi)"),
              rows({R"(root\sys\wifi:{"value":""})", R"(root\sys\wifi\password:{"value":"wifi-secret"})"}));
    EXPECT_EQ(sim->handle(R"(read root\nothing)"), "");
    EXPECT_NE(logged.find("root\\nothing"), std::string::npos);
}

TEST_F(DeviceSimulatorTest, SerialProbeAnswersSplitIntoExactlyThreePartsAtColons) {
    // The serial scan splits the whole answer at ":" and takes the text
    // between the first two quotes of the third part.
    SimulatorOptions locked;
    // With a password set, a token row comes first, so this also checks that the row brings in no
    // colon.
    locked.password = "pw";
    auto sim = make(locked);
    for (const char* command : {R"(read root\sys\_id)", R"(read root\sys\_name)"}) {
        // The parts are the token row with the path, then {"value", then the quoted text with the
        // closing brace. A colon in the device's name or ID would make a fourth part.
        const auto parts = splitString(sim->handle(command), ":");
        ASSERT_EQ(parts.size(), 3u) << command;
        const auto pieces = splitString(parts[2], "\"");
        ASSERT_GE(pieces.size(), 2u);
        EXPECT_FALSE(pieces[1].empty());
    }
}

TEST_F(DeviceSimulatorTest, WritesApplyWhatTheDeviceAcceptsAndAnswerTheNodesValue) {
    struct Case {
        std::string command;
        std::string answer;  // also what a read of the node gives afterwards
    };
    // Floats out of range are clamped: 12.5 becomes 1.0 and -3 becomes -1.0. A value of the wrong
    // JSON type, an unlisted option, a write to an underscore name or to the list itself, and
    // broken JSON all leave the old value, which the answer then shows. A path with no node, or a
    // write with no value part, gets an empty answer.
    const std::vector<Case> cases = {
        {R"(write root\app\gain:{"value":0.250000})", R"(root\app\gain:{"value":0.25})"},
        {R"(write root\app\gain:{"value":12.500000})", R"(root\app\gain:{"value":1.0})"},
        {R"(write root\app\gain:{"value":-3.000000})", R"(root\app\gain:{"value":-1.0})"},
        {R"(write root\app\gain:{"value":1})", R"(root\app\gain:{"value":1.0})"},
        {R"(write root\app\gain:{"value":"0.2"})", R"(root\app\gain:{"value":0.5})"},
        {R"(write root\app\mode:{"value":"B"})", R"(root\app\mode:{"value":"B"})"},
        {R"(write root\app\mode:{"value":"C"})", R"(root\app\mode:{"value":"A"})"},
        {R"(write root\app\_level:{"value":-5.000000})", R"(root\app\_level:{"value":-10.0})"},
        {R"(write root\sys\_name:{"value":"Other"})", R"(root\sys\_name:{"value":"Sim"})"},
        {R"(write root\sys\alias:{"value":"Stage: left"})", R"(root\sys\alias:{"value":"Stage: left"})"},
        {R"(write root\sys\alias:{"value":7})", R"(root\sys\alias:{"value":"Bench"})"},
        {R"(write root\sys\alias:{"desc":"Renamed","value":"X"})", R"(root\sys\alias:{"value":"X"})"},
        {R"(write root\app\curve:{"value":"\u0081\u0080"})", "root\\app\\curve:{\"value\":\"\u0081\u0080\"}"},
        {R"(write root\app\curve:{"value":"\u0101"})", R"(root\app\curve:{"value":""})"},
        {R"(write root\app\pick:{"value":"two"})", R"(root\app\pick:{"value":"two"})"},
        {R"(write root\app\pick:{"value":""})", R"(root\app\pick:{"value":"one"})"},
        {R"(write root\app\pick:{"value":"three"})", R"(root\app\pick:{"value":"one"})"},
        {R"(write root\app\cc:{"value":[3,4.5]})", R"(root\app\cc:{"value":[3,4.5]})"},
        {R"(write root\app\list:{"value":["x"]})", R"(root\app\list:{"value":["one","","two"]})"},
        {R"(write root\app\go:{"value":"stop"})", R"(root\app\go:{"value":"idle"})"},
        {R"(write root\app\mode:{"value":"B")", R"(root\app\mode:{"value":"A"})"},
        {R"(write root\app\nothing:{"value":1.0})", ""},
        {R"(write root\app\mode)", ""},
    };
    for (const auto& c : cases) {
        // A fresh device for each case, so a value that was kept is the one from kBrowse.
        auto sim = make();
        EXPECT_EQ(sim->handle(c.command), c.answer) << c.command;
        if (c.answer.empty()) continue;
        // The path ends at the first colon; later ones belong to the value, as in "Stage: left".
        const std::string path = c.answer.substr(0, c.answer.find(':'));
        EXPECT_EQ(sim->handle("read " + path), c.answer) << c.command;
    }
}

// A device that will not take a value answers with the value it keeps: the
// knob that makes a write fail for the application without dropping the link.
TEST_F(DeviceSimulatorTest, ARefusedWriteAnswersTheValueUnchanged) {
    SimulatorOptions options;
    options.refusedWrites = {"root\\app\\curve"};
    auto sim = make(options);
    EXPECT_EQ(sim->handle(R"(write root\app\curve:{"value":"\u0081\u0080"})"), R"(root\app\curve:{"value":""})");
    EXPECT_NE(logged.find("write refused (--refuse-write): root\\app\\curve"), std::string::npos) << logged;
    EXPECT_EQ(sim->handle(R"(write root\app\gain:{"value":0.250000})"), R"(root\app\gain:{"value":0.25})");
}

// A save through a list selector stores the name in the list (over the same
// name, else in the first free slot) and selects it; the answer brings the list.
TEST_F(DeviceSimulatorTest, ASaveStoresTheNameInTheListAndSelectsIt) {
    struct Case {
        // Sent in order to the same simulator, so one save can use up the slot that the next one
        // needs.
        std::vector<std::string> commands;  // the last one's answer is checked
        std::string answer;
    };
    // The list starts as one, empty, two. "three" takes the empty second slot. "two" is already
    // there, so the list is unchanged, but its row is still sent. An empty name stands for the
    // selected entry and brings just the selector's row. Once "three" has filled the slot, "four"
    // finds none and the selection stays on "three".
    const std::vector<Case> cases = {
        {{R"(write root\app\pick:{"value":"three","save":"save"})"},
         "root\\app\\list:{\"value\":[\"one\",\"three\",\"two\"]}\r\nroot\\app\\pick:{\"value\":\"three\"}"},
        {{R"(write root\app\pick:{"value":"two","save":"save"})"},
         "root\\app\\list:{\"value\":[\"one\",\"\",\"two\"]}\r\nroot\\app\\pick:{\"value\":\"two\"}"},
        // Over the selected entry: the list stays as it is.
        {{R"(write root\app\pick:{"value":"","save":"save"})"}, R"(root\app\pick:{"value":"one"})"},
        // No free slot left: refused, nothing selected.
        {{R"(write root\app\pick:{"value":"three","save":"save"})",
          R"(write root\app\pick:{"value":"four","save":"save"})"},
         R"(root\app\pick:{"value":"three"})"},
    };
    for (const auto& c : cases) {
        auto sim = make();
        std::string answer;
        for (const auto& command : c.commands) answer = sim->handle(command);
        EXPECT_EQ(answer, c.answer) << c.commands.back();
    }
    EXPECT_NE(logged.find("no free slot"), std::string::npos);
}

TEST_F(DeviceSimulatorTest, SeveralCommandLinesGetOneAnswerWithTheirRowsJoined) {
    auto sim = make();
    // The action trigger's message, then a mix with an unknown command in it.
    EXPECT_EQ(sim->handle("write root\\app\\go:{\"value\":\"run\"}\r\nread root\\app\\go"),
              rows({R"(root\app\go:{"value":"idle"})", R"(root\app\go:{"value":"idle"})"}));
    // The unknown command adds neither a row nor a gap and does not stop the write after it. The
    // break at the end adds no empty row.
    EXPECT_EQ(sim->handle("read root\\sys\\_name\r\nhello\r\nwrite root\\app\\mode:{\"value\":\"B\"}\r\n"),
              rows({R"(root\sys\_name:{"value":"Sim"})", R"(root\app\mode:{"value":"B"})"}));
}

TEST_F(DeviceSimulatorTest, UnknownCommandsGetAnEmptyAnswerAndALogLine) {
    auto sim = make();
    for (const char* command : {"reboot now", "browse root\\app", "hello"}) {
        // Otherwise text logged for an earlier command could satisfy the search.
        logged.clear();
        EXPECT_EQ(sim->handle(command), "") << command;
        EXPECT_NE(logged.find(command), std::string::npos) << command;
    }
}

TEST_F(DeviceSimulatorTest, BrowseShowsCurrentValuesAndRebuildsTheSameTree) {
    auto sim = make();
    // Moves the value away from the 0.5 in kBrowse, so that a browse which merely repeated its
    // source text would be caught below.
    sim->handle(R"(write root\app\gain:{"value":-0.250000})");
    const std::string answer = sim->handle("browse root");
    ASSERT_TRUE(startsWith(answer, "root:{"));

    NodesSystem rebuilt(answer, "copy", clock);
    // The loop below indexes both trees with one counter, so it must not start if the sizes
    // differ.
    ASSERT_EQ(rebuilt.allNodes.size(), sim->tree().allNodes.size());
    for (std::size_t i = 0; i < rebuilt.allNodes.size(); ++i)
        EXPECT_EQ(describeNode(*rebuilt.allNodes[i]), describeNode(*sim->tree().allNodes[i]))
            << rebuilt.allNodes[i]->getPath();
    const auto* gain = dynamic_cast<NodeFloat*>(rebuilt.getNodeFromPath("root\\app\\gain"));
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->value, -0.25);
    EXPECT_TRUE(gain->inv);
}

TEST_F(DeviceSimulatorTest, BundledFixturesBrowseBackToTheTreesTheyDescribe) {
    for (const char* name : {"amp", "roaster"}) {
        const std::string text = fixture(name);
        // readFile gives an empty text for a missing file, so that shows up here and not as a tree
        // mismatch.
        ASSERT_FALSE(text.empty()) << name;
        auto sim = make({}, text);
        // One tree is built straight from the fixture, the other from what the simulator makes of
        // it, so a described field lost on the way in or out shows as a difference.
        NodesSystem original(text, "original", clock);
        NodesSystem rebuilt(sim->handle("browse root"), "rebuilt", clock);
        ASSERT_EQ(rebuilt.allNodes.size(), original.allNodes.size()) << name;
        for (std::size_t i = 0; i < original.allNodes.size(); ++i)
            ASSERT_EQ(describeNode(*rebuilt.allNodes[i]), describeNode(*original.allNodes[i]))
                << name << " " << original.allNodes[i]->getPath();
    }
}

// The large device for measurements: the amp's system rows, then N sections
// of ten controls; each "read root" with churn changes that share of the
// writable floats, and only those.
TEST_F(DeviceSimulatorTest, SectionsFixtureAndChurn) {
    SimulatorOptions options;
    options.churnPercent = 10;
    auto sim = DeviceSimulator::fromFixture("sections:3", "", clock, options);
    ASSERT_TRUE(sim);
    EXPECT_EQ(dynamic_cast<NodeItem*>(sim->node("root\\sys\\_name"))->value, "Ferlo FX50");
    ASSERT_NE(sim->node("root\\app\\s3\\p10"), nullptr);
    EXPECT_EQ(sim->node("root\\app\\s4"), nullptr);

    // Keeps the rows below root\app, so that changes among the system rows do not enter the count.
    const auto valueRows = [](const std::string& answer) {
        std::vector<std::string> out;
        for (auto& row : splitString(answer, "\r\n"))
            if (startsWith(row, "root\\app\\")) out.push_back(row);
        return out;
    };
    // The first poll is the baseline; from then on each answer is compared with the one before it.
    auto before = valueRows(sim->handle("read root"));
    ASSERT_EQ(before.size(), 33u);  // the folder, 3 sections and 30 controls
    for (int poll = 0; poll < 3; ++poll) {
        const auto after = valueRows(sim->handle("read root"));
        ASSERT_EQ(after.size(), before.size());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
        // 18 writable floats: a tenth of them, rounded up.
        EXPECT_EQ(changed, 2u) << poll;
        before = after;
    }
    EXPECT_FALSE(DeviceSimulator::fromFixture("sections:0", "", clock));
}

TEST_F(DeviceSimulatorTest, TextWithoutATreeGivesNoSimulator) {
    // All three ways end in null: an empty text, rows that lack the root, and a file that does not
    // exist.
    EXPECT_FALSE(DeviceSimulator::fromBrowseResponse("", clock));
    EXPECT_FALSE(DeviceSimulator::fromBrowseResponse(R"(root\sys:{"type":"item"})", clock));
    EXPECT_FALSE(DeviceSimulator::fromFile("/nonexistent/device.browse", clock));
}

// --- Token session -----------------------------------------------------------

TEST_F(DeviceSimulatorTest, UnprotectedDeviceAnswersWithoutTokenRowAndIgnoresTokens) {
    auto sim = make();
    // The token is neither checked nor answered with a row of its own: the write goes through and
    // the answer is the value row alone.
    EXPECT_EQ(sim->handle("token 0123456789ABCDEF\r\nwrite root\\app\\mode:{\"value\":\"B\"}"),
              R"(root\app\mode:{"value":"B"})");
    EXPECT_EQ(sim->currentChallenge(), "");
}

TEST_F(DeviceSimulatorTest, ProtectedDeviceAuthenticatesEachRequestWithThePreviousChallenge) {
    SimulatorOptions options;
    options.password = "pw";
    auto sim = make(options);

    // No challenge known yet: the probe still answers.
    auto probe = splitTokenRow(sim->handle(R"(read root\sys\_name)"));
    EXPECT_EQ(probe.flag, "N");
    EXPECT_EQ(probe.challenge.size(), 16u);
    EXPECT_EQ(probe.body, R"(root\sys\_name:{"value":"Sim"})");

    const std::string write = R"(write root\app\mode:{"value":"B"})";
    // Kept aside for the replay below, because the answer to the next request replaces it.
    const std::string used = sim->currentChallenge();
    auto authorised = splitTokenRow(sim->handle(withToken(*sim, "pw", write)));
    EXPECT_EQ(authorised.flag, "Y");
    EXPECT_EQ(authorised.body, R"(root\app\mode:{"value":"B"})");
    EXPECT_NE(authorised.challenge, used);

    // A token is good for one request: replaying it, or one for another
    // password, or none at all, is refused and changes nothing.
    const std::string replay = "token " + tokenFor("pw", used) + "\r\nwrite root\\app\\mode:{\"value\":\"A\"}";
    for (const auto& request : {replay, withToken(*sim, "wrong", "write root\\app\\mode:{\"value\":\"A\"}"),
                                std::string("write root\\app\\mode:{\"value\":\"A\"}"),
                                std::string("token \r\nwrite root\\app\\mode:{\"value\":\"A\"}")}) {
        auto refused = splitTokenRow(sim->handle(request));
        EXPECT_EQ(refused.flag, "N") << request;
        EXPECT_EQ(refused.body, "") << request;
    }
    // The four refused requests all tried to write "A", so "B" shows that none of them got
    // through.
    EXPECT_EQ(dynamic_cast<NodeEnum*>(sim->node("root\\app\\mode"))->value, "B");
    // The flag is case-sensitive to the device; the token's hexadecimal is upper case.
    EXPECT_EQ(splitTokenRow(sim->handle(withToken(*sim, "pw", "read root\\app\\mode"))).flag, "Y");
}

TEST_F(DeviceSimulatorTest, WithoutValidTokenOnlyTheProbesAndTheBrowseAnswer) {
    SimulatorOptions options;
    options.password = "pw";
    auto sim = make(options);
    struct Case {
        std::string command;
        bool answers;
    };
    // Of the plain reads only _name and _id are answered; alias is refused like the rest. In the
    // last case neither command runs, since a request stands or falls as a whole.
    const std::vector<Case> cases = {
        {R"(read root\sys\_name)", true},
        {R"(read root\sys\_id)", true},
        {"browse root", true},
        {"read root", false},
        {R"(read root\sys\alias)", false},
        {R"(write root\sys\alias:{"value":"X"})", false},
        {"write root\\app\\go:{\"value\":\"run\"}\r\nread root\\app\\go", false},
    };
    // No request here carries a token, so the flag is N even where the body is filled.
    for (const auto& c : cases) {
        const auto answer = splitTokenRow(sim->handle(c.command));
        EXPECT_EQ(answer.flag, "N") << c.command;
        EXPECT_EQ(!answer.body.empty(), c.answers) << c.command;
    }
    EXPECT_EQ(dynamic_cast<NodeItem*>(sim->node("root\\sys\\alias"))->value, "Bench");

    // The browse lets the application draw the device behind its password
    // prompt, but not read the Wi-Fi password.
    const auto browse = splitTokenRow(sim->handle("browse root"));
    EXPECT_TRUE(startsWith(browse.body, "root:{"));
    EXPECT_EQ(browse.body.find("wifi-secret"), std::string::npos);
    // The same command with a valid token: now the Wi-Fi password is in the answer.
    const auto authorised = splitTokenRow(sim->handle(withToken(*sim, "pw", "browse root")));
    EXPECT_NE(authorised.body.find("wifi-secret"), std::string::npos);
}

TEST_F(DeviceSimulatorTest, PasswordWriteChangesThePasswordAndNeverEchoesIt) {
    SimulatorOptions options;
    options.password = "old";
    auto sim = make(options);
    sim->handle("read root\\sys\\_name");

    auto changed = splitTokenRow(sim->handle(withToken(*sim, "old", R"(write root\sys\pwd:{"value":"n\"ew\\"})")));
    // The request is judged by the old password, the one in force when it arrived.
    EXPECT_EQ(changed.flag, "Y");
    EXPECT_EQ(changed.body, R"(root\sys\pwd:{"value":""})");
    EXPECT_EQ(sim->password(), "n\"ew\\");

    EXPECT_EQ(splitTokenRow(sim->handle(withToken(*sim, "old", "read root"))).flag, "N");
    const auto next = splitTokenRow(sim->handle(withToken(*sim, "n\"ew\\", "read root")));
    EXPECT_EQ(next.flag, "Y");
    EXPECT_NE(next.body.find(R"(root\sys\pwd:{"value":""})"), std::string::npos);
    const auto browse = sim->handle(withToken(*sim, "n\"ew\\", "browse root"));
    EXPECT_EQ(browse.find("n\\\"ew"), std::string::npos);
    EXPECT_EQ(logged.find("n\\\"ew"), std::string::npos);

    // A password that is not a text is refused; an empty one removes the lock.
    auto refused = splitTokenRow(sim->handle(withToken(*sim, "n\"ew\\", R"(write root\sys\pwd:{"value":5})")));
    // The token was right, so the flag is Y; it is the value that was turned down.
    EXPECT_EQ(refused.flag, "Y");
    EXPECT_EQ(sim->password(), "n\"ew\\");
    // Unlocking shows in this very answer, which has no token row any more.
    EXPECT_EQ(sim->handle(withToken(*sim, "n\"ew\\", R"(write root\sys\pwd:{"value":""})")),
              R"(root\sys\pwd:{"value":""})");
    EXPECT_EQ(sim->handle(R"(read root\sys\alias)"), R"(root\sys\alias:{"value":"Bench"})");
}

TEST_F(DeviceSimulatorTest, LockingAnOpenDeviceTakesEffectFromTheNextRequest) {
    auto sim = make();
    const auto locked = splitTokenRow(sim->handle(R"(write root\sys\pwd:{"value":"pw"})"));
    // The write came without a token, but its answer is already that of a protected device and
    // brings the challenge for the next request.
    EXPECT_EQ(locked.flag, "Y");
    EXPECT_EQ(locked.challenge.size(), 16u);
    EXPECT_EQ(splitTokenRow(sim->handle("read root")).body, "");
    EXPECT_NE(splitTokenRow(sim->handle(withToken(*sim, "pw", "read root"))).body, "");
}

// --- Live values ---------------------------------------------------------------

std::vector<double> meterValues(DeviceSimulator& sim) {
    // Reads the nodes directly, because asking through "read root" would move the very values
    // being sampled.
    std::vector<double> values;
    for (const char* name : {"_inL", "_inR", "_outL", "_outR", "_dsp"})
        values.push_back(dynamic_cast<NodeFloat*>(sim.node(std::string("root\\sys\\_meters\\") + name))->value);
    return values;
}

TEST_F(DeviceSimulatorTest, MetersAndTunerMoveAtEveryPollWithinTheirRangesRepeatablyPerSeed) {
    const std::string amp = fixture("amp");
    SimulatorOptions seeded;
    seeded.seed = 42;
    auto first = make(seeded, amp);
    auto second = make(seeded, amp);
    seeded.seed = 43;
    auto other = make(seeded, amp);

    const auto start = meterValues(*first);
    // Neither a browse, a read of part of the tree, nor ten seconds on the clock counts as a poll,
    // so nothing may move.
    first->handle("browse root");
    first->handle(R"(read root\sys)");
    clock.advance(10'000);
    EXPECT_EQ(meterValues(*first), start) << "only the poll moves them when no interval is set";

    bool tunerPlayed = false;
    bool tunerSilent = false;
    bool differs = false;
    for (int i = 0; i < 60; ++i) {
        // All three are polled equally often, since the values depend on the number of polls as
        // well as on the seed.
        for (auto* sim : {first.get(), second.get(), other.get()}) sim->handle("read root");
        ASSERT_EQ(meterValues(*first), meterValues(*second));
        // Two seeds may agree for one poll, so a single difference within the sixty is enough.
        differs = differs || meterValues(*first) != meterValues(*other);
        for (const char* name : {"_inL", "_inR", "_outL", "_outR", "_dsp"}) {
            const auto* meter = dynamic_cast<NodeFloat*>(first->node(std::string("root\\sys\\_meters\\") + name));
            ASSERT_GE(meter->value, meter->min);
            ASSERT_LE(meter->value, meter->max);
        }
        // A frequency of 0 counts as silence. Within the sixty polls the tuner must have played at
        // least once and been silent at least once.
        const auto* freq = dynamic_cast<NodeFloat*>(first->node("root\\app\\tools\\tuner\\_freq"));
        ASSERT_GE(freq->value, freq->min);
        ASSERT_LE(freq->value, freq->max);
        (freq->value > 0.0 ? tunerPlayed : tunerSilent) = true;
    }
    EXPECT_NE(meterValues(*first), start);
    EXPECT_TRUE(differs);
    EXPECT_TRUE(tunerPlayed);
    EXPECT_TRUE(tunerSilent);
}

TEST_F(DeviceSimulatorTest, WithAnIntervalLiveValuesFollowTheClockInstead) {
    SimulatorOptions options;
    options.liveInterval = 100;
    auto sim = make(options, fixture("amp"));
    const auto start = meterValues(*sim);
    // With liveInterval set, a poll just reports; the values move once the clock has gone on by
    // 100 ms.
    sim->handle("read root");
    EXPECT_EQ(meterValues(*sim), start);
    clock.advance(100);
    EXPECT_NE(meterValues(*sim), start);
}

class RoasterTest : public DeviceSimulatorTest {
protected:
    void SetUp() override {
        DeviceSimulatorTest::SetUp();
        sim = make({}, fixture("roaster"));
        ASSERT_TRUE(sim);
    }
    std::string phase() { return dynamic_cast<NodeEnum*>(sim->node(kModule + "\\phase"))->value; }
    // relative starts with its own backslash. The node must exist and be a float, since the cast
    // gives null for anything else.
    double number(const std::string& relative) {
        return dynamic_cast<NodeFloat*>(sim->node(kModule + relative))->value;
    }
    std::size_t targetBytes() {
        return dynamic_cast<NodeArray*>(sim->node(kModule + "\\status_folder\\target_folder\\bt"))->value.size();
    }
    // Runs the machine a second at a time until the phase is `wanted`; the
    // seconds it took, or -1. (A poll moves it the same way, with an answer
    // on top that these long stretches do not need.)
    int runUntil(const std::string& wanted, int limit) {
        for (int seconds = 1; seconds <= limit; ++seconds) {
            // Steps before it looks, so the result is at least 1 and a phase that is already
            // reached still costs a second.
            sim->stepLiveValues(1000);
            if (phase() == wanted) return seconds;
        }
        return -1;
    }
    // json goes in as it stands: a text has to bring its own quotes, a number needs none.
    void write(const std::string& relative, const std::string& json) {
        sim->handle("write " + kModule + relative + ":{\"value\":" + json + "}");
    }

    const std::string kModule = "root\\app\\roaster";
    std::unique_ptr<DeviceSimulator> sim;
};

TEST_F(RoasterTest, ARoastRunsThroughEveryPhaseAndBackToOff) {
    const double ambient = number("\\status_folder\\_tc1");
    write("\\phase", "\"HEATING\"");
    ASSERT_GT(runUntil("LOADING", 900), 0);
    // The pre-heat lasts until _tc1 has reached pre_set.
    EXPECT_GE(number("\\status_folder\\_tc1"), number("\\rc_fld\\pre_set"));

    const int loading = runUntil("ROASTING", 60);
    ASSERT_GT(loading, 0);
    EXPECT_LE(loading, 11);
    EXPECT_GT(targetBytes(), 0u);

    // The roasting time is 0 on entry: these 119 steps and the one second that the poll adds make
    // the 120 expected below.
    for (int i = 0; i < 119; ++i) sim->stepLiveValues(1000);
    sim->handle("read root");
    EXPECT_EQ(number("\\_roastingTimer"), 120.0);
    // The crk write records the current second, 120, in fc. Reading just that node leaves the time
    // alone, whereas a "read root" would move it on to 121.
    sim->handle("write " + kModule + "\\crk:{\"value\":\"run\"}\r\nread " + kModule + "\\crk");
    EXPECT_EQ(number("\\rc_fld\\stats_fld\\fc"), 120.0);
    // Under automatic control the machine follows its recipe's power curve.
    const auto* power = dynamic_cast<NodeArray*>(sim->node(kModule + "\\rc_fld\\arrays_fld\\pwr"));
    // The curve has one value per second of the roast, so second 120 is found at index 120.
    EXPECT_EQ(number("\\status_folder\\_heatPower"), power->getFloatData(false).at(120));

    ASSERT_GT(runUntil("COOLING", 1200), 0);
    ASSERT_GT(runUntil("OFF", 1200), 0);
    // Cooling stops once _tc1 is down to 40 or less, and it may not undercut the starting
    // temperature by a whole degree.
    EXPECT_LE(number("\\status_folder\\_tc1"), 40.0);
    EXPECT_GT(number("\\status_folder\\_tc1"), ambient - 1.0);
    EXPECT_EQ(targetBytes(), 0u);
    EXPECT_EQ(number("\\status_folder\\_heatPower"), 0.0);
}

TEST_F(RoasterTest, ManualControlAndStopAreTakenFromTheApplicationsWrites) {
    // Writing the phase directly skips the pre-heat and the loading.
    write("\\phase", "\"ROASTING\"");
    write("\\mode", "\"MANUAL\"");
    write("\\manual_folder\\power", "33.000000");
    // One poll counts as one second of the roast: it takes over the manual power and brings the
    // timer to 1.
    sim->handle("read root");
    EXPECT_EQ(number("\\status_folder\\_heatPower"), 33.0);
    EXPECT_EQ(number("\\_roastingTimer"), 1.0);

    write("\\phase", "\"OFF\"");
    sim->handle("read root");
    EXPECT_EQ(phase(), "OFF");
    EXPECT_EQ(targetBytes(), 0u);
    EXPECT_EQ(number("\\status_folder\\_heatPower"), 0.0);
}

TEST_F(RoasterTest, EachRoastKeepsItsOwnEventsFromTheChargeOn) {
    // The second roast runs on the same simulator, so leftovers of the first would show.
    for (int roastNumber = 1; roastNumber <= 2; ++roastNumber) {
        write("\\phase", "\"HEATING\"");
        ASSERT_GT(runUntil("ROASTING", 900), 0);
        // The statistics start afresh (the fixture and the first roast left some).
        for (const char* statistic : {"tp", "fc", "sc", "maill"})
            EXPECT_EQ(number(std::string("\\rc_fld\\stats_fld\\") + statistic), 0.0) << statistic;
        const double charged = number("\\status_folder\\_tc1");
        EXPECT_LT(charged, number("\\rc_fld\\pre_set") - 40.0);  // cold beans went in

        // tp has to be set somewhere within these 200 seconds without any write from the
        // application, unlike the other three statistics.
        for (int i = 0; i < 200; ++i) sim->stepLiveValues(1000);
        const double turningPoint = number("\\rc_fld\\stats_fld\\tp");
        EXPECT_GT(turningPoint, 0.0);
        EXPECT_LT(turningPoint, 200.0);
        sim->handle("write " + kModule + "\\mld:{\"value\":\"run\"}");
        // Both marks come from the same action: the first press, at second 201, fills fc and the
        // second, at 202, fills sc.
        for (int press = 0; press < 2; ++press) {
            sim->stepLiveValues(1000);
            sim->handle("write " + kModule + "\\crk:{\"value\":\"run\"}");
        }
        EXPECT_EQ(number("\\rc_fld\\stats_fld\\maill"), 200.0);
        EXPECT_EQ(number("\\rc_fld\\stats_fld\\fc"), 201.0);
        EXPECT_EQ(number("\\rc_fld\\stats_fld\\sc"), 202.0);
        write("\\phase", "\"OFF\"");
        // Lets the machine act on OFF before the next round writes HEATING.
        sim->stepLiveValues(1000);
    }
}

TEST_F(RoasterTest, ALimitOrALongCoolingRaisesItsAlertAndEndsThePhase) {
    struct Case {
        // Paths below root\settings, each with its value after a colon: "safety_fld\max_bt:180" is
        // sent as a write of 180 to root\settings\safety_fld\max_bt.
        std::vector<std::string> settings;  // written before the roast
        std::string alert;                  // the alert text after it
    };
    // A cool_end of 25 with a cool_max of 60 makes the cooling run into its time limit first. In
    // the third case both limits strike in one roast, and the two texts share one node, in the
    // order they came, with two spaces between them.
    const std::vector<Case> cases = {
        {{"safety_fld\\max_bt:180"}, "BT above its safety limit"},
        {{"safety_fld\\max_et:200"}, "ET above its safety limit"},
        {{"safety_fld\\max_bt:180", "cool_fld\\cool_end:25", "cool_fld\\cool_max:60"},
         "BT above its safety limit  Cooling took longer than its limit"},
        {{"cool_fld\\cool_end:25", "cool_fld\\cool_max:60"}, "Cooling took longer than its limit"},
    };
    for (const auto& test : cases) {
        // Written settings stay in the tree, so each case starts from an untouched fixture.
        sim = make({}, fixture("roaster"));
        for (const auto& setting : test.settings) {
            const auto colon = setting.find(':');
            sim->handle("write root\\settings\\" + setting.substr(0, colon) +
                        ":{\"value\":" + setting.substr(colon + 1) + "}");
        }
        write("\\phase", "\"HEATING\"");
        ASSERT_GT(runUntil("ROASTING", 900), 0);
        ASSERT_GT(runUntil("COOLING", 1200), 0);
        runUntil("OFF", 1200);
        EXPECT_EQ(dynamic_cast<NodeItem*>(sim->node(kModule + "\\alt"))->value, test.alert) << test.alert;
        // The next pre-heat clears them.
        write("\\phase", "\"HEATING\"");
        // One step lets the machine take up the new phase, after which the text must be empty.
        sim->stepLiveValues(1000);
        EXPECT_EQ(dynamic_cast<NodeItem*>(sim->node(kModule + "\\alt"))->value, "");
    }
}

TEST_F(RoasterTest, TheSpeedKnobRunsTheRoastersClockFaster) {
    SimulatorOptions options;
    options.roasterSpeed = 12;
    sim = make(options, fixture("roaster"));
    write("\\phase", "\"ROASTING\"");
    // One second of stepping counts as twelve seconds of roast, so a single step brings the timer
    // to 12.
    sim->stepLiveValues(1000);
    EXPECT_EQ(number("\\_roastingTimer"), 12.0);
}

}  // namespace
}  // namespace ferlo
