/*
 * Builds the text of a browse response for a device of a chosen size, row by row. The system rows
 * are copied from the amp fixture and the sections are generated from counters alone, so the same
 * count and fixture give the same text.
 */
#include "devsim/generated_fixture.h"

#include "base/numbers.h"
#include "base/text.h"

#include <fstream>
#include <sstream>

namespace ferlo {

namespace {

constexpr std::string_view kPrefix = "sections:";

std::string controlRow(const std::string& path, int section, int control) {
    const std::string label = "\"desc\":\"Parameter " + std::to_string(section + 1) + "." + std::to_string(control + 1) + "\"";
    // The kinds repeat every five controls, so a section of ten has six floats, two three-way
    // choices and two switches. A float's value is its control index, which stays within the 0 to
    // 10 range.
    switch (control % 5) {
        case 3:
            return path + R"(:{"type":"enum",)" + label +
                   R"(,"value":"Warm","def":"Warm","options":["Bright","Warm","Dark"]})";
        case 4:
            return path + R"(:{"type":"enum",)" + label + R"(,"value":"ON","def":"ON","options":["ON","OFF"]})";
        default:
            return path + R"(:{"type":"float",)" + label + ",\"value\":" + formatFixed(control % 10, 1) +
                   R"(,"def":5.0,"min":0.0,"max":10.0,"unit":"dB","dec":1})";
    }
}

}  // namespace

std::optional<int> sectionsFixtureCount(const std::string& fixture) {
    if (!startsWith(fixture, kPrefix)) return std::nullopt;
    const auto n = parseWholeNumber(std::string_view(fixture).substr(kPrefix.size()));
    // The range is checked before the narrowing to int: "sections:250" gives 250, while
    // "sections:0" gives none.
    if (!n || *n < 1 || *n > 10000) return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<std::string> sectionsFixture(int sections, const std::string& ampFixturePath) {
    std::ifstream in(ampFixturePath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream browse;
    browse << "root:{\"type\":\"item\",\"desc\":\"Sections " << sections << "\"}\r\n";
    for (std::string line; std::getline(in, line);) {
        // Reading by line leaves the carriage return of a CRLF file in place; it is removed here
        // because each row gets a fresh one when written.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (startsWith(line, "root\\sys")) browse << line << "\r\n";
    }
    browse << "root\\app:{\"type\":\"item\",\"desc\":\"Parameters\"}\r\n";
    for (int s = 0; s < sections; ++s) {
        const std::string section = "root\\app\\s" + std::to_string(s + 1);
        browse << section << ":{\"type\":\"item\",\"desc\":\"Section " << s + 1 << "\",\"item_type\":\"vfolder_av\"}\r\n";
        for (int c = 0; c < 10; ++c) browse << controlRow(section + "\\p" + std::to_string(c + 1), s, c) << "\r\n";
    }
    return browse.str();
}

}  // namespace ferlo
