/*
 * Creates, lists and reads the CSV logs of roasts in one folder. open() makes the folder if
 * needed, picks an unused name from the wall stamp and returns a RoastFile whose header row is
 * already written. list() finds those files again by their name pattern, and loadRoastFile() turns
 * one of them into a parsed record. Failures to open or load come back as text in an error string.
 */
#include "roast/roast_folder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ferlo {

namespace {

namespace fs = std::filesystem;

// 64 * 1,048,576 = 67,108,864 bytes; a file of exactly this size is still read.
constexpr std::uintmax_t kLargestLog = 64u << 20;

class RoastFile : public RoastSink {
public:
    RoastFile(fs::path path, std::ofstream stream) : path_(std::move(path)), stream_(std::move(stream)) {}
    bool writeRow(const std::string& row) override {
        stream_ << row << '\n';
        // Flushing after each row hands it to the system at once, so a program that stops
        // mid-roast leaves the earlier rows in the file. It also lets good() report a failed write
        // now; the error state sticks, so later rows return false too.
        stream_.flush();
        return stream_.good();
    }
    std::string path() const override { return path_.string(); }

private:
    fs::path path_;
    std::ofstream stream_;
};

std::string twoDigits(int x) { return (x < 10 ? "0" : "") + std::to_string(x); }

}  // namespace

RoastFolder::RoastFolder(std::string folder, WallStamp wallStamp)
    : folder_(std::move(folder)), wallStamp_(std::move(wallStamp)) {}

std::string RoastFolder::localWallStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 126, 11 and 17 give "2026-12-17". The zero
    // padding keeps the fields at a fixed width, without which names would not sort by time.
    return std::to_string(local.tm_year + 1900) + "-" + twoDigits(local.tm_mon + 1) + "-" + twoDigits(local.tm_mday) +
           "-" + twoDigits(local.tm_hour) + twoDigits(local.tm_min) + twoDigits(local.tm_sec);
}

std::unique_ptr<RoastSink> RoastFolder::open(std::string& error) const {
    std::error_code code;
    fs::create_directories(folder_, code);
    if (code) {
        error = "cannot make the folder " + folder_ + ": " + code.message();
        return nullptr;
    }
    const std::string stem = "roast-" + wallStamp_();
    // Two roasts in one second (or a clock set back) get a number each.
    fs::path path = fs::path(folder_) / (stem + ".csv");
    // The stamp is taken once and only the suffix changes: if "roast-S.csv" exists,
    // "roast-S-2.csv" is tried next, then "-3".
    for (int n = 2; fs::exists(path, code); ++n) path = fs::path(folder_) / (stem + "-" + std::to_string(n) + ".csv");
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream) {
        error = "cannot write " + path.string();
        return nullptr;
    }
    auto file = std::make_unique<RoastFile>(path, std::move(stream));
    if (!file->writeRow(roastCsvHeader())) {
        error = "cannot write " + path.string();
        return nullptr;
    }
    return file;
}

std::vector<std::string> RoastFolder::list() const {
    std::vector<std::string> paths;
    std::error_code code;
    // A folder that does not exist yet sets `code` and gives an empty list instead of an
    // exception.
    for (fs::directory_iterator it(folder_, code), end; !code && it != end; it.increment(code)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_regular_file(code) && name.rfind("roast-", 0) == 0 && path.extension() == ".csv")
            paths.push_back(path.string());
    }
    // Newest first; of one second's roasts ("…-130000", "…-130000-2") the later one first.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        // Stems are compared because '.' sorts after '-': with the extension, "…-130000.csv" would
        // count as later than "…-130000-2.csv".
        return fs::path(a).stem().string() > fs::path(b).stem().string();
    });
    return paths;
}

RoastCsvParse loadRoastFile(const std::string& path) {
    RoastCsvParse result;
    std::error_code code;
    const auto size = fs::file_size(path, code);
    if (code) {
        result.error = "cannot read " + path + ": " + code.message();
        return result;
    }
    if (size > kLargestLog) {
        result.error = path + " is too large for a roast log";
        return result;
    }
    std::ifstream stream(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set and is reported here, before empty text
    // would reach the parser.
    if (!stream.good() && !stream.eof()) {
        result.error = "cannot read " + path;
        return result;
    }
    result = parseRoastCsv(text);
    // The parser knows no file name, so the path is put in front of its message.
    if (!result.record) result.error = path + ": " + result.error;
    return result;
}

}  // namespace ferlo
