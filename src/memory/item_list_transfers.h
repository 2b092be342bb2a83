#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "memory/element_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class IncompleteElements;

enum class OperationType { upload, download, deletion, rename, move };

// One prepared file: the element name and its content as upload digits.
struct FilesMetadata {
    std::string name;
    std::string content;
};

// What a list node says of its elements, read once when an operation starts:
// the answers of a transfer are not value messages, and nothing that arrives
// during it may change how it runs.
struct ListShape {
    std::string itemType;
    std::int64_t size = 0;
    std::int64_t chunk = kDefaultChunkSize;
    bool gzip = false;
    bool move = false;
    std::vector<std::string> names;
};

// The shape of the list at `path`, or why it cannot be used ("no list...",
// a size or chunk out of bounds).
struct ListShapeResult {
    std::optional<ListShape> shape;
    std::string error;
};
ListShapeResult readListShape(const ConnectionsSet& devices, const std::string& physicalID, const std::string& path);

// The transfers of one list in a device's memory and the state the item list
// screen shows of them: upload, download, rename, delete, move and swap of
// elements, one at a time, each ending with `done(failed)`.
//
// Every operation holds the device's priority (the poll pauses) and sends its
// messages on one link of the device, each after the answer to the one
// before. It ends as a failure as soon as the device leaves the set or stops
// being browsed, or a message cannot be queued: it never waits for an answer
// that cannot come. Made through create(): a running operation keeps its
// object alive, so closing the screen lets a transfer finish.
class ItemListTransfers : public ChangeNotifier, public std::enable_shared_from_this<ItemListTransfers> {
public:
    using Done = std::function<void(bool failed)>;
    // The bytes of a WAV file for downloaded impulse-response digits; none
    // when the digits are no samples.
    using WavEncoder = std::function<std::optional<std::string>(std::string_view digits, int rate)>;

    struct Settings {
        std::string downloadFolder;  // where downloads are written, unless an operation names another
        WavEncoder wavEncoder;       // for "wav..." lists
        // Takes the element a broken upload leaves on a device that went
        // away, to remove it when the device is back; none: the caller is
        // told which slot to clear.
        IncompleteElements* leftovers = nullptr;
    };

    // An element a broken upload left in its slot: the device holds its
    // name and only part of its data.
    struct IncompleteElement {
        int slot = -1;
        std::string name;
        // The device may still hold the element that was to be replaced
        // (same name, and the header's answer never came): nobody can tell.
        bool uncertain = false;
        // Handed to the leftovers, to go once the device is back.
        bool removalPending = false;
    };

    // For 2 s after an operation the rows still show the names it left, so
    // the list does not flicker back before the device's new list arrives.
    static constexpr Millis kCachedNamesWindow = 2000;
    static constexpr Millis kLateRedraw = 2200;

    static std::shared_ptr<ItemListTransfers> create(ConnectionsSet& devices, Clock& clock, std::string physicalID,
                                                     std::string listPath, Settings settings);
    ~ItemListTransfers() override;

    const std::string& physicalID() const { return physicalID_; }
    const std::string& listPath() const { return listPath_; }

    // The screen's state.
    int interestedIndex = -1;  // the slot of the running operation; -1 when none
    Millis lastReleaseAt = 0;
    double progress = 0;
    OperationType operationType = OperationType::upload;
    std::vector<std::string> cachedNames;
    // Why the last operation failed, for logs and the command line; "" after a success.
    std::string lastError;
    // The file the last download wrote.
    std::string lastSavedPath;
    // Set when the last upload failed after the device took its header and
    // the element could not be removed there and then.
    std::optional<IncompleteElement> incomplete;

    // An operation runs, or one ended less than 2 s ago.
    bool isUpdating() const;
    bool isRunning() const { return interestedIndex >= 0; }

    void uploadAtIdx(int slot, const std::string& name, std::string content, Done done);
    // Into `folder` when given, else the settings' downloads folder; never
    // over an existing file: a taken name becomes "NAME (2).EXT".
    void downloadAtIdx(int slot, Done done, std::string folder = {});
    // Stores the name as the device keeps names, "_" in front while another
    // slot holds it; the stored name is then `cachedNames[slot]`.
    void renameAtIdx(int slot, const std::string& name, Done done);
    void deleteAtIdx(int slot, Done done);
    // `to` is a gap as a reorder gesture reports it: 0 before the first row,
    // the number of rows after the last.
    void moveFromIdxToIdx(int from, int to, Done done);
    void swapFromIdxToIdx(int a, int b, Done done);

    // The batches of the screen's top bar, one operation after the other.
    struct BatchResult {
        bool failed = false;                        // some element failed
        bool excess = false;                        // more files than free slots
        std::vector<std::string> saved;             // the files a download batch wrote
        std::vector<IncompleteElement> incomplete;  // what an upload batch left incomplete
    };
    void uploadIntoFreeSlots(std::vector<FilesMetadata> files, std::function<void(BatchResult)> done);
    void downloadAll(std::function<void(BatchResult)> done, std::string folder = {});
    void deleteAll(std::function<void(BatchResult)> done);

    // The names the rows show: the cached ones while updating, else the list's.
    std::vector<std::string> shownNames() const;

private:
    struct Operation;

    ItemListTransfers(ConnectionsSet& devices, Clock& clock, std::string physicalID, std::string listPath,
                      Settings settings);

    // Starts an operation on `slot` (refused when one runs, or the list is
    // unusable); none after `done(true)` has been called.
    std::shared_ptr<Operation> begin(OperationType type, int slot, double startProgress, Done done);
    void finish(const std::shared_ptr<Operation>& operation, bool failed, const std::string& error = {});
    // Queues one message of the operation; `answered` gets its answer. A
    // message that cannot be queued ends the operation as a failure; so does
    // a failed exchange, after `failed` when one is given.
    void send(const std::shared_ptr<Operation>& operation, const std::string& text,
              std::function<void(const std::string& answer)> answered,
              std::function<void(const std::string& error)> failed = {});
    void setProgress(double value);

    void sendUploadChunk(const std::shared_ptr<Operation>& operation, std::size_t chunk);
    void removeBrokenElement(const std::shared_ptr<Operation>& operation, const std::string& error);
    // Ends an upload that wrote into its slot and could not clean up.
    // `unknownWhatItHolds`: the device's answer could not be read, so the
    // slot may hold the element, or what it held before.
    void leaveIncomplete(const std::shared_ptr<Operation>& operation, const std::string& error,
                         const std::string& removalError = {}, bool unknownWhatItHolds = false);
    void requestDownloadChunk(const std::shared_ptr<Operation>& operation);
    void takeDownloadChunk(const std::shared_ptr<Operation>& operation, const std::string& answer);
    // Writes a downloaded element into the downloads folder; false with `error` set.
    bool handleReceivedBlob(const Operation& operation, std::string& error);
    void runIndexCommand(const std::string& word, int index, int index2, Done done);
    // `operation` on every slot that holds an element, one after the other.
    void forEveryElement(std::function<void(ItemListTransfers&, int slot, Done next)> operation,
                         std::function<void(BatchResult)> done);
    void deviceWentAway(const std::shared_ptr<Operation>& operation);

    ConnectionsSet& devices_;
    Clock& clock_;
    std::string physicalID_;
    std::string listPath_;
    Settings settings_;
    std::shared_ptr<Operation> running_;
    std::uint64_t operationsStarted_ = 0;
};

// The command texts of the transfers: "dwrite PATH:{...}" and so on.
std::string dwriteCommand(const std::string& listPath, int index, std::int64_t chunk, const std::string& digits);
std::string dreadCommand(const std::string& listPath, int index, std::int64_t chunk);
std::string indexPairCommand(const std::string& word, const std::string& listPath, int index, int index2);

}  // namespace ferlo
