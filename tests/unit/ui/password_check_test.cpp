#include "ui/rules/password_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

using Verdict = PasswordCheck::Verdict;

// The answer to the request already on its way when the password was stored
// was made with the old token: only the answer after it tells.
TEST(PasswordCheckTest, WrongOnlyOnceTheDeviceHasAnsweredTheNewPassword) {
    struct Case {
        const char* name;
        std::vector<std::string> challengesSeen;  // the link's challenge at each look
        bool secureAtTheEnd;
        Verdict verdict;
    };
    const Case cases[] = {
        {"no answer yet", {"c0", "c0"}, false, Verdict::waiting},
        {"only the answer to the old token", {"c1", "c1"}, false, Verdict::waiting},
        {"answered with the new password, still locked", {"c1", "c2"}, false, Verdict::refused},
        {"accepted", {"c1", "c2"}, true, Verdict::accepted},
        {"accepted before any new challenge", {"c0"}, true, Verdict::accepted},
        {"the link lost its challenge", {"", ""}, false, Verdict::waiting},
    };
    for (const auto& c : cases) {
        PasswordCheck check(PasswordCheck::Challenges{{"127.0.0.1:4000", "c0"}});
        Verdict verdict = Verdict::waiting;
        for (std::size_t i = 0; i < c.challengesSeen.size(); ++i) {
            const bool last = i + 1 == c.challengesSeen.size();
            verdict = check.observe({{"127.0.0.1:4000", c.challengesSeen[i]}}, last && c.secureAtTheEnd);
        }
        EXPECT_EQ(verdict, c.verdict) << c.name;
    }
}

// A device on two links: the link that carries the requests decides.
TEST(PasswordCheckTest, AnyLinkThatAnsweredTwiceCounts) {
    PasswordCheck check(PasswordCheck::Challenges{{"a", "a0"}, {"b", "b0"}});
    EXPECT_EQ(check.observe({{"a", "a1"}, {"b", "b0"}}, false), Verdict::waiting);
    EXPECT_EQ(check.observe({{"a", "a2"}, {"b", "b0"}}, false), Verdict::refused);
}

// A password the device took before and now refuses is the session lost to
// another client, not a wrong password, whether typed again or not.
TEST(PasswordCheckTest, ARefusedSessionIsNotAWrongPassword) {
    struct Case {
        bool answeredWrong;
        bool sessionRefused;
        const char* notice;
    };
    const Case cases[] = {
        {false, false, ""},
        {true, false, "Wrong password"},
        {true, true, "Roaster refused the session; trying again"},
        {false, true, "Roaster refused the session; trying again"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passwordPromptNotice(c.answeredWrong, c.sessionRefused, "Roaster"), c.notice)
            << c.answeredWrong << c.sessionRefused;
}

}  // namespace
}  // namespace ferlo
