#include "session/token_hash.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ferlo {
namespace {

// The firmware checks tokens with the same hash: any change to the constant,
// the tables, the orderings or the sums shows up here before it locks a user
// out of a device.
struct PinnedHash {
    std::string text;
    std::string hash;
};
void PrintTo(const PinnedHash& c, std::ostream* os) { *os << c.text; }

class HashStringPinned : public ::testing::TestWithParam<PinnedHash> {};

TEST_P(HashStringPinned, GivesTheValueTheFirmwareExpects) { EXPECT_EQ(hashString(GetParam().text), GetParam().hash); }

INSTANTIATE_TEST_SUITE_P(
    KnownValues, HashStringPinned,
    ::testing::Values(PinnedHash{"", "49badc03309adee9"}, PinnedHash{"a", "ff10fe65269114f6"},
                      PinnedHash{"b", "4684ae6fcea2d5a0"}, PinnedHash{"password", "de02bf4bde46df53"},
                      PinnedHash{"password0123456789ABCDEF", "8ac2e9d246f40e8c"},
                      PinnedHash{"The quick brown fox jumps over the lazy dog", "237b4ad2eb5206fc"},
                      // Hashed by the byte the link carries for each character.
                      PinnedHash{"Caf\xC3\xA9", "93aa27446298ad09"},
                      // A character above 255 has no byte and is left out.
                      PinnedHash{"Caf\xC3\xA9\xE2\x82\xAC", "93aa27446298ad09"}));

TEST(HashString, ConstantTextIsASetting) {
    TokenHashSettings other;
    other.constantText = "Other-Const!";
    EXPECT_EQ(hashString("password", other), "24f4d347003c3724");
    EXPECT_EQ(hashString("password", TokenHashSettings{}), hashString("password"));
}

struct TokenCase {
    std::string name;
    std::string password;
    std::string challenge;
    std::string token;
};
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenFor : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenFor, IsTheUpperCaseHashOfPasswordAndChallenge) {
    EXPECT_EQ(tokenFor(GetParam().password, GetParam().challenge), GetParam().token);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenFor,
                         ::testing::Values(TokenCase{"both", "secret", "Q7h2K9xPzR4mN1vB", "C03CA647DC475E82"},
                                           TokenCase{"noPassword", "", "Q7h2K9xPzR4mN1vB", ""},
                                           TokenCase{"noChallenge", "secret", "", ""}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ferlo
