/*
 * Helpers for tests without Qt: joined message rows, a capture of the debug log and a folder that
 * cleans up after itself. The last two work by lifetime: the constructor installs the log sink or
 * makes the folder, and the destructor undoes it.
 */
#include "test_support.h"

#include "base/debug_log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

namespace ferlo::testing {

std::string rows(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        // The break goes between rows and not after the last: "a" and "b" give "a\r\nb".
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

CapturedLog::CapturedLog() {
    // Every log call ends with a piece of its own holding the line break, so
    // a text with line breaks inside stays one entry.
    setDebugPrintSink([this](std::string_view piece) {
        if (piece == "\n") {
            lines_.push_back(current_);
            current_.clear();
        } else {
            current_ += piece;
        }
    });
}

// The sink holds a pointer to this object, so it must not outlive it.
CapturedLog::~CapturedLog() { resetDebugPrintSink(); }

bool CapturedLog::contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::size_t CapturedLog::count(const std::string& line) const {
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

std::vector<std::string> CapturedLog::startingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : lines_)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code the removal does not throw on a file system error, which in a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace ferlo::testing
