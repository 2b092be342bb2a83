#pragma once

#include "roast/roast_record.h"
#include "roast/roast_recorder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferlo {

// The folder that keeps one CSV file per roast, named after the wall-clock
// time of its charge ("roast-2026-12-17-130512.csv"), so that names sort by
// age.
class RoastFolder {
public:
    // `wallStamp` gives the local time as "YYYY-MM-DD-hhmmss"; tests give their own.
    using WallStamp = std::function<std::string()>;
    explicit RoastFolder(std::string folder, WallStamp wallStamp = localWallStamp);

    const std::string& folder() const { return folder_; }
    // A new file with its header row written; none and the reason in `error`.
    std::unique_ptr<RoastSink> open(std::string& error) const;
    // The roasts kept, newest first (full paths).
    std::vector<std::string> list() const;

    static std::string localWallStamp();

private:
    std::string folder_;
    WallStamp wallStamp_;
};

// Reads a roast log file; a file above 64 MiB is refused before it is read.
RoastCsvParse loadRoastFile(const std::string& path);

}  // namespace ferlo
