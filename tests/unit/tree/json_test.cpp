#include "tree/json.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

// The shortcut for {"value":X} rows must read exactly what the parser reads,
// integer or real alike, and leave everything else to the parser.
TEST(SimpleValueObject, ReadsWhatTheParserReadsOrDeclines) {
    struct Case {
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {R"({"value":4.5})", true},
        {R"({"value":-12})", true},
        {R"({"value":-0})", true},
        {R"({"value":-0.0})", true},
        {R"({"value":1e3})", true},
        {R"({"value":2.5E-3})", true},
        {R"({"value":1.0})", true},
        {R"({"value":"Crunch channel"})", true},
        {R"({"value":""})", true},
        {"{\"value\":\"caf\xC3\xA9\"}", true},
        {R"({"value":01})", false},          // not JSON: the parser refuses it
        {R"({"value":1.})", false},
        {R"({"value":.5})", false},
        {R"({"value":+1})", false},
        {R"({"value":1e})", false},
        {R"({"value":18446744073709551615})", false},  // beyond 64 bits: the parser's unsigned
        {R"({"value":"a\"b"})", false},
        {R"({"value":"a\nb"})", false},
        {"{\"value\":\"a\tb\"}", false},
        {"{\"value\":\"\xFF\"}", false},
        {R"({"value":"a"b"})", false},
        {R"({"value":[1,2]})", false},
        {R"({"value":true})", false},
        {R"({"value": 1})", false},
        {R"({"value":1,"def":2})", false},
        {R"({"def":1})", false},
        {R"({"value":1)", false},
    };
    for (const auto& c : cases) {
        const auto simple = parseSimpleValueObject(c.text);
        EXPECT_EQ(simple.has_value(), c.taken) << c.text;
        if (!simple) continue;
        const auto parsed = parseJson(c.text);
        ASSERT_TRUE(parsed.is_object()) << c.text;
        EXPECT_EQ(simple->type(), parsed["value"].type()) << c.text;
        EXPECT_EQ(*simple, parsed["value"]) << c.text;
    }
}

}  // namespace
}  // namespace ferlo
