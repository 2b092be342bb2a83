/*
 * Feeds argument lists to DevsimCommandLine::parse and checks the values it returns, without
 * opening a port or starting a device. Each test builds its own list, so no state passes between
 * them and they can run in any order. A good list must give Outcome::run with the options stored
 * in the result; a bad one must give Outcome::usageError. The first test covers the options that
 * tune the device, the second the refusals, and the last two the TCP transport and its
 * announcement.
 */
#include "devsim/devsim_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

using Outcome = DevsimCommandLine::Outcome;

// All options go through one parse call, so this also shows that none of them excludes another
// when used with --stdio.
TEST(DevsimCommandLine, EveryKnobIsRead) {
    std::vector<std::string> arguments = {"--stdio", "--never-end"};
    // A list of pairs rather than a map, because order and duplicates matter: --refuse appears
    // twice with --speed in between, and both values have to survive.
    const std::vector<std::pair<std::string, std::string>> withValues = {
        {"--fixture", "roaster"},
        {"--password", ""},
        {"--seed", "9"},
        {"--live-interval", "0"},
        {"--latency", "150"},
        {"--split", "16"},
        {"--split-interval", "5"},
        {"--garbage", "instead"},
        {"--garbage-size", "3"},
        {"--drop-after", "4"},
        {"--drop-on", "write root"},
        {"--garbage-on", "dwrite "},
        {"--device-id", "FERLO-FX50-HW2-A3C71BF4A2E20"},
        {"--stall-on", "upd "},
        {"--churn", "5"},
        {"--refuse", "dmove"},
        {"--speed", "12"},
        {"--refuse", "dread"},
        {"--refuse-write", "root\\app\\roaster\\rc_fld\\arrays_fld\\et"},
        {"--fail-after-chunks", "3"},
        {"--fw-batch", "0"},
        {"--fw-refuse-packet", "2"},
        {"--fw-image", "/tmp/image.bin"},
    };
    // Option and value become two separate arguments, so the empty password reaches the parser as
    // an argument of its own.
    for (const auto& [option, value] : withValues) {
        arguments.push_back(option);
        arguments.push_back(value);
    }
    const auto line = DevsimCommandLine::parse(arguments);
    ASSERT_EQ(line.outcome, Outcome::run) << line.error;
    EXPECT_EQ(line.fixture, "roaster");
    // An empty password that was given differs from no password: a disengaged optional would not
    // compare equal here.
    EXPECT_EQ(line.password, std::optional<std::string>(""));
    // One --seed has to arrive in two places, the line itself and its knobs.
    EXPECT_EQ(line.seed, 9u);
    EXPECT_EQ(line.knobs.seed, 9u);
    EXPECT_EQ(line.liveInterval, 0);
    EXPECT_EQ(line.knobs.latency, 150);
    EXPECT_EQ(line.knobs.splitSize, 16u);
    EXPECT_EQ(line.knobs.splitInterval, 5);
    EXPECT_TRUE(line.knobs.neverEnd);
    EXPECT_EQ(line.knobs.garbage, GarbageMode::instead);
    EXPECT_EQ(line.knobs.garbageSize, 3u);
    EXPECT_EQ(line.knobs.dropAfter, 4u);
    EXPECT_EQ(line.knobs.dropOn, "write root");
    // The trailing space is part of the expected text, so a parser that trims values fails here
    // and on "upd ".
    EXPECT_EQ(line.knobs.garbageOn, "dwrite ");
    EXPECT_EQ(line.deviceId, std::optional<std::string>("FERLO-FX50-HW2-A3C71BF4A2E20"));
    EXPECT_EQ(line.knobs.stallOn, "upd ");
    EXPECT_EQ(line.churnPercent, 5);
    EXPECT_EQ(line.roasterSpeed, 12);
    // Repeated options add up in command-line order: "dmove" then "dread", not just the last one.
    EXPECT_EQ(line.elementKnobs.refused, (std::vector<std::string>{"dmove", "dread"}));
    EXPECT_EQ(line.refusedWrites, (std::vector<std::string>{"root\\app\\roaster\\rc_fld\\arrays_fld\\et"}));
    EXPECT_EQ(line.elementKnobs.failAfterChunks, 3);
    EXPECT_EQ(line.firmwareKnobs.batchSize, 0);
    EXPECT_EQ(line.firmwareKnobs.refusePacket, 2);
    EXPECT_EQ(line.firmwareKnobs.imagePath, "/tmp/image.bin");
}

TEST(DevsimCommandLine, BadUsageIsRefused) {
    // Lower limits differ between options: --fw-batch takes 0 and refuses -1, while
    // --fail-after-chunks already refuses 0.
    const std::vector<std::vector<std::string>> cases = {
        {},                                 // no transport
        {"--stdio", "--frobnicate"},        // unknown option
        {"--stdio", "--latency"},           // missing value
        {"--stdio", "--latency", "-5"},     // negative time
        {"--stdio", "--split", "4x"},       // not a number
        {"--stdio", "--garbage", "after"},  // no such mode
        {"--stdio", "--drop-after", "0"},   // would never drop: say so instead
        {"--stdio", "--device-id", ""},     // no device without an identifier
        {"--stdio", "--churn", "101"},      // a share of at most all
        {"--stdio", "--speed", "0"},        // a clock that stands still roasts nothing
        {"--stdio", "--refuse", "write"},   // not a transfer command
        {"--stdio", "--refuse-write", ""},  // no node to refuse
        {"--stdio", "--fail-after-chunks", "0"},
        {"--stdio", "--fw-batch", "-1"},
        {"--stdio", "--password", "a", "--password-file", "f"},
        {"--serial-link"},                             // missing path
        {"--stdio", "--serial-link", "/tmp/ttyX"},     // two transports
        {"--serial-link", "/tmp/ttyX", "--announce"},  // announces TCP only
    };
    for (const auto& arguments : cases) {
        const auto line = DevsimCommandLine::parse(arguments);
        // The first case is an empty list, on which back() would be undefined behaviour, hence the
        // check before printing.
        EXPECT_EQ(line.outcome, Outcome::usageError) << (arguments.empty() ? "" : arguments.back());
        EXPECT_FALSE(line.error.empty());
    }
    // Arguments count from left to right: an unknown option ahead of --help is an error, but
    // --help first wins over what follows and needs no transport.
    EXPECT_EQ(DevsimCommandLine::parse({"--frobnicate", "--help"}).outcome, Outcome::usageError);
    EXPECT_EQ(DevsimCommandLine::parse({"--help", "--frobnicate"}).outcome, Outcome::help);
}

TEST(DevsimCommandLine, TcpTakesAnAddressOnLoopbackByDefault) {
    const struct {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"127.0.0.2:4000", "127.0.0.2", 4000},
        {":4000", "127.0.0.1", 4000},
        {"4000", "127.0.0.1", 4000},
    };
    for (const auto& c : cases) {
        const auto line = DevsimCommandLine::parse({"--tcp", c.address});
        ASSERT_EQ(line.outcome, Outcome::run) << c.address << ": " << line.error;
        EXPECT_TRUE(line.tcp);
        EXPECT_EQ(line.tcpHost, c.host) << c.address;
        EXPECT_EQ(line.tcpPort, c.port) << c.address;
    }
    // 65536 is one above the highest TCP port, whereas port 0 is accepted in the table above.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--tcp"}, {"--tcp", "127.0.0.1:65536"}, {"--tcp", "127.0.0.1:x"}, {"--tcp", "0", "--stdio"}}) {
        EXPECT_EQ(DevsimCommandLine::parse(arguments).outcome, Outcome::usageError) << arguments.back();
    }
}

TEST(DevsimCommandLine, AnnounceGoesWithTcpOnly) {
    const auto named = DevsimCommandLine::parse({"--tcp", "0", "--announce", "--announce-name", "Bench amp"});
    ASSERT_EQ(named.outcome, Outcome::run) << named.error;
    EXPECT_TRUE(named.announce);
    EXPECT_EQ(named.announceName, "Bench amp");
    const auto plain = DevsimCommandLine::parse({"--tcp", "0", "--announce"});
    ASSERT_EQ(plain.outcome, Outcome::run) << plain.error;
    // Empty means that no name was given; this stays unambiguous because an explicit empty name is
    // refused below.
    EXPECT_EQ(plain.announceName, "");
    EXPECT_FALSE(DevsimCommandLine::parse({"--tcp", "0"}).announce);

    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--stdio", "--announce"},                            // nothing to announce
             {"--tcp", "0", "--announce-name", "Bench amp"},       // a name without the announcement
             {"--tcp", "0", "--announce", "--announce-name", ""},  // DNS-SD has no empty names
             {"--tcp", "0", "--announce", "--announce-name"}}) {   // missing value
        const auto line = DevsimCommandLine::parse(arguments);
        EXPECT_EQ(line.outcome, Outcome::usageError) << arguments.back();
        EXPECT_FALSE(line.error.empty());
    }
}

}  // namespace
}  // namespace ferlo
