/*
 * Checks that text bound for the log loses the values of the pwd and password nodes while the rest
 * stays as it was. One parameterised test runs over a table and compares whole strings, so the
 * line breaks between rows count too.
 */
#include "session/log_masking.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ferlo {
namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
struct MaskCase {
    std::string name;
    std::string text;
    std::string logged;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MaskCase.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskSecretsForLog : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsForLog, HidesPasswordValuesOnly) { EXPECT_EQ(maskSecretsForLog(GetParam().text), GetParam().logged); }

// A write request is cut before the colon, giving "write root\sys\pwd", while an answer row keeps
// its colon and shows *** instead of the value, even when it breaks off at {"val.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskSecretsForLog,
    ::testing::Values(
        MaskCase{"lockPasswordWrite", R"(write root\sys\pwd:{"value":"hunter2"})", R"(write root\sys\pwd)"},
        MaskCase{"wifiPasswordWrite", R"(write root\sys\wifi\password:{"value":"hunter2"})",
                 R"(write root\sys\wifi\password)"},
        MaskCase{"otherWrite", R"(write root\sys\alias:{"value":"Stage"})",
                 R"(write root\sys\alias:{"value":"Stage"})"},
        MaskCase{"wifiNameIsNoSecret", R"(write root\sys\wifi\ssid:{"value":"home"})",
                 R"(write root\sys\wifi\ssid:{"value":"home"})"},
        MaskCase{"readRequestKeepsPath", R"(read root\sys\wifi\password)", R"(read root\sys\wifi\password)"},
        MaskCase{"answerRowsAmongOthers",
                 "root\\sys\\_name:{\"value\":\"Amp\"}\r\nroot\\sys\\wifi\\password:{\"value\":\"hunter2\"}\r\n"
                 "root\\sys\\pwd:{\"value\":\"x\"}\r\nroot\\gain:{\"value\":1.000000}",
                 "root\\sys\\_name:{\"value\":\"Amp\"}\r\nroot\\sys\\wifi\\password:***\r\n"
                 "root\\sys\\pwd:***\r\nroot\\gain:{\"value\":1.000000}"},
        // A time-out shows what had arrived so far, possibly half a row.
        MaskCase{"cutOffRow", "root\\sys\\_name:{\"value\":\"Amp\"}\r\nroot\\sys\\wifi\\password:{\"val",
                 "root\\sys\\_name:{\"value\":\"Amp\"}\r\nroot\\sys\\wifi\\password:***"},
        MaskCase{"tokenRowThenWrite", "token 0123456789ABCDEF\r\nwrite root\\sys\\pwd:{\"value\":\"new\"}",
                 "token 0123456789ABCDEF\r\nwrite root\\sys\\pwd"},
        MaskCase{"empty", "", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ferlo
