#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ferlo {

// How the simulated device takes a firmware update, for tests and demos.
struct FirmwareKnobs {
    // Bytes per "upd " packet the device asks for; 0 refuses every update.
    std::int64_t batchSize = 256;
    // Confirm a wrong count from this packet on (1 for the first; 0: never).
    std::int64_t refusePacket = 0;
    // Where a complete image is written (for comparing it with the file sent).
    std::string imagePath;
};

// The device's side of "supd " + size and "upd " + hexadecimal packets: it
// answers the batch size, then after each packet the count of bytes it holds,
// and keeps the image, cut to the announced size, once it is complete.
class FirmwareStore {
public:
    explicit FirmwareStore(FirmwareKnobs knobs) : knobs_(std::move(knobs)) {}

    static bool isFirmwareCommand(const std::string& line);
    std::string handle(const std::string& line);

    // The last complete image, none before one came in.
    const std::optional<std::string>& image() const { return image_; }

private:
    FirmwareKnobs knobs_;
    std::int64_t announced_ = -1;  // the size of the update that runs, -1 when none
    std::int64_t packets_ = 0;
    std::string received_;
    std::optional<std::string> image_;
};

}  // namespace ferlo
