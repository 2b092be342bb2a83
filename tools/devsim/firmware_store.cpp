/*
 * Plays the receiving end of a firmware update, one command line at a time. An accepted
 * announcement opens the update and clears earlier packets; each packet is then appended until the
 * announced size is reached, which stores the image and closes the update.
 */
#include "devsim/firmware_store.h"

#include "base/debug_log.h"
#include "base/numbers.h"
#include "base/text.h"

#include <fstream>

namespace ferlo {

namespace {
constexpr char kLog[] = "FirmwareStore: ";
}

bool FirmwareStore::isFirmwareCommand(const std::string& line) {
    return startsWith(line, "supd ") || startsWith(line, "upd ");
}

std::string FirmwareStore::handle(const std::string& line) {
    if (startsWith(line, "supd ")) {
        const auto size = parseWholeNumber(std::string_view(line).substr(5));
        if (!size || *size < 1 || knobs_.batchSize <= 0) {
            logLine(std::string(kLog) + "update refused: " + line);
            // Closes any update that was running, so packets sent after a refused announcement are
            // refused too.
            announced_ = -1;
            return "-1";
        }
        announced_ = *size;
        packets_ = 0;
        received_.clear();
        logLine(std::string(kLog) + "update of " + std::to_string(*size) + " bytes, batch " +
                std::to_string(knobs_.batchSize));
        return std::to_string(knobs_.batchSize);
    }
    // "upd " + digits
    const auto bytes = fromHex(std::string_view(line).substr(4));
    // Refused packets count as well, so once the configured packet is reached, all later ones fail
    // until a new announcement resets the count.
    ++packets_;
    // Every packet must fill the batch exactly, the last included: 600 bytes in batches of 256
    // take three packets, answered 256, 512 and 768.
    if (announced_ < 0 || !bytes || static_cast<std::int64_t>(bytes->size()) != knobs_.batchSize ||
        (knobs_.refusePacket > 0 && packets_ >= knobs_.refusePacket)) {
        logLine(std::string(kLog) + "packet " + std::to_string(packets_) + " refused");
        return "-1";
    }
    received_ += *bytes;
    const auto held = static_cast<std::int64_t>(received_.size());
    if (held >= announced_) {
        // The last packet is filled up with zeros: the image is the announced size.
        image_ = received_.substr(0, static_cast<std::size_t>(announced_));
        logLine(std::string(kLog) + "firmware image complete: " + std::to_string(image_->size()) + " bytes");
        if (!knobs_.imagePath.empty()) {
            std::ofstream out(knobs_.imagePath, std::ios::binary | std::ios::trunc);
            out.write(image_->data(), static_cast<std::streamsize>(image_->size()));
        }
        announced_ = -1;
    }
    return std::to_string(held);
}

}  // namespace ferlo
