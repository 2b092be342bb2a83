#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace ferlo::testing {

// Browse or value-message rows joined by CR LF.
std::string rows(std::initializer_list<std::string> lines);

// Collects what the code under test logs to the standard output, one entry
// per log call, while it lives.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Tests may clear it between steps.
    std::vector<std::string>& lines() { return lines_; }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;
    std::size_t count(const std::string& line) const;
    // The lines that begin with `prefix`, in order.
    std::vector<std::string> startingWith(const std::string& prefix) const;

private:
    std::vector<std::string> lines_;
    std::string current_;
};

// A fresh folder under the system's temporary folder, removed with its content.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "ferlo-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace ferlo::testing
