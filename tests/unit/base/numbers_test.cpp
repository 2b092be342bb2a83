/*
 * Checks the conversion between numbers and text in both directions. Table rows go through
 * formatFixed on the way out and through parseReal and parseWholeNumber on the way in, where
 * refused text comes back as an empty optional.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ferlo {
namespace {

TEST(Numbers, FixedPointText) {
    struct Case {
        double x;
        long long decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.5, 6, "0.500000"},
        {-15.2422, 6, "-15.242200"},
        {2.0, 0, "2"},
        {1.25, -3, "1"},                         // negative decimals count as none
        {1e21, 2, "1000000000000000000000.00"},  // beyond what %g would write without an exponent
        {-std::numeric_limits<double>::max(), 20, nullptr},  // no crash, no cut digits
    };
    for (const auto& c : cases) {
        const auto text = formatFixed(c.x, c.decimals);
        // A null text marks the row whose result is checked by length alone: a minus sign, 309
        // integer digits, the point and 20 decimals make 331 characters.
        if (c.text) EXPECT_EQ(text, c.text) << c.x;
        else EXPECT_EQ(text.size(), 1 + 309 + 1 + 20u) << text;
    }
}

TEST(Numbers, RealsAndWholeNumbersAsTyped) {
    struct Case {
        const char* text;
        std::optional<double> real;
        std::optional<long long> whole;
    };
    const Case cases[] = {
        {"2.5", 2.5, std::nullopt},
        {"-3", -3.0, -3},
        {"+7", 7.0, 7},
        {".5", 0.5, std::nullopt},
        {"1e3", 1000.0, std::nullopt},
        {"2,5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"99999999999999999999", 1e20, std::nullopt},  // a whole number beyond 64 bits
    };
    for (const auto& c : cases) {
        // Both parsers get the same text and may disagree. "1e3" is the real 1000 but no whole
        // number, and twenty nines round to 1e20 as a double but overflow a long long.
        EXPECT_EQ(parseReal(c.text), c.real) << c.text;
        EXPECT_EQ(parseWholeNumber(c.text), c.whole) << c.text;
    }
}

}  // namespace
}  // namespace ferlo
