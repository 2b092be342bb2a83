#include "base/text.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

TEST(Text, ToASCIIStringKeepsCodesOneTo126) {
    const std::string in = std::string("a\0b", 3) + "\x7f" + "c\r\n" + "\xc3\xa9" + "~";
    EXPECT_EQ(toASCIIString(in), "abc\r\n~");
}

TEST(Text, Latin1AndUtf8RoundTripEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    const auto utf8 = latin1ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToLatin1(utf8), all);
}

TEST(Text, Latin1ToUtf8EncodesEveryHighByteBetweenAsciiRuns) {
    // An answer row: ASCII, a unit with a degree sign, more ASCII longer than a
    // word, two high bytes in a row at the very end.
    const std::string row = "root\\t:{\"unit\":\"\xb0" "C\",\"value\":21.5,\"desc\":\"Caf\xe9\xff";
    EXPECT_EQ(latin1ToUtf8(row), "root\\t:{\"unit\":\"\xc2\xb0" "C\",\"value\":21.5,\"desc\":\"Caf\xc3\xa9\xc3\xbf");
    std::string appended = "head ";
    appendLatin1AsUtf8(appended, "\xe9t\xe9");
    EXPECT_EQ(appended, "head \xc3\xa9t\xc3\xa9");
}

TEST(Text, Utf8ToLatin1DropsWhatHasNoByteAndKeepsMalformedBytes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"caf\xc3\xa9", "caf\xe9"},        // é fits a byte
        {"a\xe2\x82\xac" "b", "ab"},       // € has no byte: dropped
        {"x\xff" "y", "x\xff" "y"},        // malformed UTF-8 kept as Latin-1
        {"\xc3", "\xc3"},                  // truncated sequence at the end
        {"\xed\xa0\x80", "\xed\xa0\x80"},  // a surrogate is not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToLatin1(c.in), c.out) << c.in;
}

TEST(Text, CodePointsOfMixedText) {
    EXPECT_EQ(utf8CodePoints("A\xc3\xbb\xf0\x9f\x8e\xb8"), (std::vector<std::uint32_t>{0x41, 0xFB, 0x1F3B8}));
    EXPECT_FALSE(isValidUtf8("\xc0\x80"));  // overlong
}

TEST(Text, HexHelpers) {
    EXPECT_EQ(toHex(std::string("\x00\x1f\xab\xff", 4)), "001FABFF");
    EXPECT_EQ(toLowerHex(std::string("\x00\x1f\xab\xff", 4)), "001fabff");
    EXPECT_EQ(fromHex("001fABff"), std::string("\x00\x1f\xab\xff", 4));
    EXPECT_FALSE(fromHex("abc").has_value());
    EXPECT_FALSE(fromHex("zz").has_value());
    EXPECT_EQ(fromHex(""), std::string());
}

TEST(Text, SplitKeepsEmptyParts) {
    EXPECT_EQ(splitString("a\r\n\r\nb", "\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitString("", ";"), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace ferlo
