/*
 * Collects debug output through the debug print sink while a log object lives, and lets a test
 * read it back as whole lines.
 */
#include "recording_directory.h"

#include "base/debug_log.h"
#include "base/text.h"

namespace ferlo::testing {

CapturedLog::CapturedLog() {
    setDebugPrintSink([this](std::string_view piece) { printed_ += piece; });
}

CapturedLog::~CapturedLog() { resetDebugPrintSink(); }

std::vector<std::string> CapturedLog::lines() const {
    auto parts = splitString(printed_, "\n");
    // A final newline leaves one empty last part.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    return parts;
}

bool CapturedLog::contains(const std::string& text) const {
    for (const auto& line : lines())
        if (line == text) return true;
    return false;
}

}  // namespace ferlo::testing
