/*
 * Runs saved browse text plus a list of updates through inspectTree and compares the JSON line
 * printed for each node. A second test covers how saved files are normalised before such text is
 * read.
 */
#include "cli/inspect_command.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

TEST(InspectCommand, PrintsEveryNodeInBrowseOrderWithAppliedValues) {
    const std::string browse =
        "root:{\"type\":\"item\"}\r\n"
        "root\\gain:{\"type\":\"float\",\"value\":1.5,\"unit\":\"dB\",\"inv\":1}\r\n"
        "root\\curve:{\"type\":\"array\",\"enc\":\"b2d1\",\"value\":\"\\u00fb\\u0080\\u0085\\u00c0\"}\r\n"
        "root\\mode:{\"type\":\"enum\",\"options\":[\"A\",\"B\"]}\r\n";
    // The updates come in another order than the nodes, but the lines still follow the browse
    // text.
    const auto lines = inspectTree(browse, {"root\\mode:{\"value\":\"B\"}", "root\\gain:{\"value\":2.0}"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"({"path":"root","type":"item","desc":"root","style":"","link":false,"value":"","def":"","item_type":""})");
    // Keys missing from the browse text get defaults, such as max 1.0 and dec 2. The update's 2.0
    // is printed as it came, although it lies above that max.
    EXPECT_EQ(lines[1], R"({"path":"root\\gain","type":"float","desc":"gain","style":"","link":false,"value":2.0,"def":0.0,)"
                        R"("min":0.0,"max":1.0,"unit":"dB","shape":0.5,"inv":1,"dec":2})");
    // The four characters are printed as their codes, 0xFB as 251, and with this enc they yield
    // two numbers.
    EXPECT_EQ(lines[2], R"({"path":"root\\curve","type":"array","desc":"curve","style":"","link":false,)"
                        R"("value":[251,128,133,192],"enc":"b2d1","unit":"","dec":0,"min":0.0,"max":0.0,)"
                        R"("numbers":[12.3,-0.5]})");
    EXPECT_EQ(lines[3], R"({"path":"root\\mode","type":"enum","desc":"mode","style":"","link":false,"value":"B","def":"",)"
                        R"("options":["A","B"]})");
}

TEST(InspectCommand, SavedFilesAreReadAsTheTreeExpectsThem) {
    EXPECT_EQ(normaliseSavedResponse("a\nb\n"), "a\r\nb\r\n");            // edited with LF only
    EXPECT_EQ(normaliseSavedResponse("a\r\nb\nc"), "a\r\nb\nc");          // CR LF present: kept as is
    EXPECT_EQ(normaliseSavedResponse("caf\xe9"), "caf\xc3\xa9");          // one-byte characters
    EXPECT_EQ(normaliseSavedResponse("caf\xc3\xa9"), "caf\xc3\xa9");      // already UTF-8
}

}  // namespace
}  // namespace ferlo
