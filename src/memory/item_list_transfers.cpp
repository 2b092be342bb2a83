/*
 * Runs uploads, downloads, renames, deletions, moves and swaps on one list of a device, one
 * operation at a time. begin() checks the request and claims the list, send() exchanges one
 * message and passes the answer on, and finish() releases the list and calls the caller back.
 * Uploads and downloads loop by sending the next chunk from the answer to the last. `cachedNames`
 * holds the names to show while the tree may lag behind, and a broken upload is either emptied
 * again or recorded as incomplete. Batches are chains of these operations, each started from the
 * end of the one before.
 */
#include "memory/item_list_transfers.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/download_files.h"
#include "memory/element_names.h"
#include "memory/file_path.h"
#include "memory/incomplete_elements.h"
#include "memory/transfer_answers.h"
#include "session/connections_set.h"
#include "tree/node_list.h"

#include <algorithm>
#include <filesystem>

namespace ferlo {

namespace {

// Rounds up, so a short last chunk counts: 1025 bytes in chunks of 512 make 3. `chunk` must be
// above zero, which readListShape() ensures.
std::int64_t chunksOf(std::int64_t bytes, std::int64_t chunk) { return (bytes + chunk - 1) / chunk; }

// An empty text passes, so callers have to test for that themselves.
bool isHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Progress after the chunk numbered `index` (from 0) of `count`: a one-chunk
// element is done after its chunk.
double chunkProgress(std::size_t index, std::size_t count) {
    // With 5 chunks, index 0 gives 0, index 2 gives 0.5 and index 4 gives 1. The one-chunk case
    // also avoids a division by zero.
    return count <= 1 ? 1.0 : static_cast<double>(index) / static_cast<double>(count - 1);
}

}  // namespace

// Copies what an operation needs out of the tree, so a later change of the node doesn't alter the
// sizes halfway through a transfer. The result holds either a shape or an error text.
ListShapeResult readListShape(const ConnectionsSet& devices, const std::string& physicalID, const std::string& path) {
    const auto* list = dynamic_cast<const NodeList*>(devices.getNodeFromPath(physicalID, path));
    if (!list) return {std::nullopt, "no list " + path + " on the device"};
    ListShape shape;
    shape.itemType = list->item_type;
    shape.size = list->size;
    // A missing or negative chunk size is replaced here, which is why only the upper limit is
    // tested further down.
    shape.chunk = list->chunk > 0 ? list->chunk : kDefaultChunkSize;
    shape.gzip = list->gzip;
    shape.move = list->move;
    shape.names = list->value;
    // Buffer sizes and products such as twice the size in digits are computed from these figures
    // later, so they are bounded once, here.
    if (shape.size < 1 || shape.size > kMaxElementSize)
        return {std::nullopt, "the list's element size " + std::to_string(shape.size) + " is not 1 to " +
                                  std::to_string(kMaxElementSize) + " bytes"};
    if (shape.chunk > kMaxChunkSize)
        return {std::nullopt, "the list's chunk " + std::to_string(shape.chunk) + " is not 1 to " +
                                  std::to_string(kMaxChunkSize) + " bytes"};
    return {std::move(shape), ""};
}

// Chunk 0 carries the header of an upload and 1 onwards its data, while -1 carries a header on its
// own, for a rename or to empty a slot. The digits go between the quotes without escaping, so they
// must be plain hexadecimal.
std::string dwriteCommand(const std::string& listPath, int index, std::int64_t chunk, const std::string& digits) {
    return "dwrite " + listPath + ":{\"index\":" + std::to_string(index) + ",\"chunk\":" + std::to_string(chunk) +
           ",\"value\":\"" + digits + "\"}";
}

// Data chunks count from 1 here as well, so the first request of a download asks for chunk 1.
std::string dreadCommand(const std::string& listPath, int index, std::int64_t chunk) {
    return "dread " + listPath + ":{\"index\":" + std::to_string(index) + ",\"chunk\":" + std::to_string(chunk) + "}";
}

// `word` has to bring its own trailing space, as in "dmove ".
std::string indexPairCommand(const std::string& word, const std::string& listPath, int index, int index2) {
    return word + listPath + ":{\"index\":" + std::to_string(index) + ",\"index2\":" + std::to_string(index2) + "}";
}

// The state of one operation, shared by the callbacks of its messages. It can outlive its time as
// `running_`, so `finished` is what tells a late callback that nothing is left to do.
struct ItemListTransfers::Operation {
    OperationType type = OperationType::upload;
    int slot = -1;
    Done done;
    ListShape list;
    bool finished = false;
    std::uint64_t step = 0;  // the message whose answer is awaited
    // Cleared when an answer or failure arrives and set again by the next send(), so a second
    // callback for the same message is ignored.
    bool awaiting = false;
    Subscription watch;  // the device set: an operation ends when its device goes

    std::string name;     // the element's name
    // Two digits per byte, so offsets into it are twice the byte offsets.
    std::string content;  // upload digits
    std::size_t chunks = 0;
    // Compared with the new name when the header's answer is missing, to see whether the two
    // elements could be told apart.
    std::string replacedName;  // what the slot held before an upload
    bool headerSent = false;   // an upload may have written into its slot
    bool headerAcknowledged = false;

    std::string folder;  // where a download goes

    std::string collected;  // download digits
    // -1 until known: a plain element takes the list's size at the start, a compressed one learns
    // it from the first chunk.
    std::int64_t compressedSize = -1;
    // Chunks received so far, which is also the index from 0 of the one awaited.
    std::size_t handled = 0;

    std::vector<std::string> namesBefore;  // restored when a move or swap fails
};

// Objects have to be owned by a shared pointer, because begin(), finish() and send() obtain weak
// or shared pointers to the object from itself.
std::shared_ptr<ItemListTransfers> ItemListTransfers::create(ConnectionsSet& devices, Clock& clock,
                                                             std::string physicalID, std::string listPath,
                                                             Settings settings) {
    return std::shared_ptr<ItemListTransfers>(
        new ItemListTransfers(devices, clock, std::move(physicalID), std::move(listPath), std::move(settings)));
}

// The release time is set back by 30'000 so that a new object doesn't count as just released:
// isUpdating() starts out false, and the first begin() takes its names from the tree.
ItemListTransfers::ItemListTransfers(ConnectionsSet& devices, Clock& clock, std::string physicalID,
                                     std::string listPath, Settings settings)
    : lastReleaseAt(clock.now() - 30'000),
      devices_(devices),
      clock_(clock),
      physicalID_(std::move(physicalID)),
      listPath_(std::move(listPath)),
      settings_(std::move(settings)) {}

ItemListTransfers::~ItemListTransfers() = default;

// Stays true for a while after an operation ends, so shownNames() goes on preferring the cached
// names until the tree has had time to catch up.
bool ItemListTransfers::isUpdating() const { return isRunning() || clock_.now() - lastReleaseAt < kCachedNamesWindow; }

// The tree decides how many rows there are; cached names only replace those that exist in both. If
// the list shrank from 8 rows to 5, the last 3 cached names are ignored.
std::vector<std::string> ItemListTransfers::shownNames() const {
    const auto* list = dynamic_cast<const NodeList*>(devices_.getNodeFromPath(physicalID_, listPath_));
    std::vector<std::string> names = list ? list->value : std::vector<std::string>{};
    if (isUpdating())
        for (std::size_t i = 0; i < names.size() && i < cachedNames.size(); ++i) names[i] = cachedNames[i];
    return names;
}

// Claims the list for one operation, or refuses. On a refusal it has already called `done` with
// true and returns null, so callers must simply return and not report again.
std::shared_ptr<ItemListTransfers::Operation> ItemListTransfers::begin(OperationType type, int slot,
                                                                       double startProgress, Done done) {
    // Holds `done` by reference and is therefore usable only until `done` is moved into the
    // operation.
    const auto refuse = [&](const std::string& error) -> std::shared_ptr<Operation> {
        lastError = error;
        logLine("ItemListTransfers (" + physicalID_ + "): ERROR - " + error);
        if (done) done(true);
        return nullptr;
    };
    if (running_) return refuse("another operation of the list is running");
    auto shape = readListShape(devices_, physicalID_, listPath_);
    if (!shape.shape) return refuse(shape.error);
    if (slot < 0 || static_cast<std::size_t>(slot) >= shape.shape->names.size())
        return refuse("slot " + std::to_string(slot) + " is not in the list");
    if (!devices_.isBrowsed(physicalID_)) return refuse("the device is not connected");

    auto operation = std::make_shared<Operation>();
    operation->type = type;
    operation->slot = slot;
    operation->done = std::move(done);
    operation->list = std::move(*shape.shape);
    // The poll pauses while an operation runs, so right after one the tree
    // may not show what it did yet: the names it left stand for 2 s.
    if (clock_.now() - lastReleaseAt >= kCachedNamesWindow || cachedNames.size() != operation->list.names.size())
        cachedNames = operation->list.names;

    // From here until finish() another begin() is refused.
    running_ = operation;
    interestedIndex = slot;
    operationType = type;
    progress = startProgress;
    lastError.clear();
    incomplete.reset();
    // Paired with the releasePriority() in finish(). Transfers ask again after each chunk that
    // arrives or is taken.
    devices_.requestPriority(physicalID_);
    // Both pointers are weak because the operation owns the subscription that holds this callback;
    // shared ones would keep the operation alive through itself.
    std::weak_ptr<ItemListTransfers> weak = weak_from_this();
    std::weak_ptr<Operation> weakOperation = operation;
    operation->watch = devices_.subscribe([weak, weakOperation] {
        auto self = weak.lock();
        auto running = weakOperation.lock();
        if (!self || !running || self->devices_.isBrowsed(self->physicalID_)) return;
        self->deviceWentAway(running);
    });
    notifyListeners();
    return operation;
}

// The single exit of a started operation. Repeated calls do nothing, which lets an answer, a
// failed exchange and the loss of the device all end here in any order.
void ItemListTransfers::finish(const std::shared_ptr<Operation>& operation, bool failed, const std::string& error) {
    if (operation->finished) return;
    operation->finished = true;
    operation->watch.reset();
    if (running_ == operation) running_.reset();
    devices_.releasePriority(physicalID_);
    interestedIndex = -1;
    // Starts the period in which the cached names still stand in for the tree's.
    lastReleaseAt = clock_.now();
    lastError = failed ? error : std::string();
    if (failed) logLine("ItemListTransfers (" + physicalID_ + "): ERROR - " + error);
    notifyListeners();
    // Once the cached names stop standing, the rows show the list again.
    std::weak_ptr<ItemListTransfers> weak = weak_from_this();
    clock_.callLater(kLateRedraw, [weak] {
        if (auto self = weak.lock()) self->notifyListeners();
    });
    // Called last, with `running_` already free, because batches start their next operation from
    // inside this callback.
    auto done = std::move(operation->done);
    if (done) done(failed);
}

// Sends one message and routes its outcome to `answered` or `failed`. Without a `failed` handler a
// broken exchange ends the operation as an error. Only the latest message counts, since each call
// raises the step.
void ItemListTransfers::send(const std::shared_ptr<Operation>& operation, const std::string& text,
                             std::function<void(const std::string& answer)> answered,
                             std::function<void(const std::string& error)> failed) {
    const auto step = ++operation->step;
    operation->awaiting = true;
    // The callbacks hold this pointer so that the object lives until the exchange is over. The
    // handlers passed in capture a bare `this` and rely on it.
    auto self = shared_from_this();
    const auto current = [operation, step] {
        return !operation->finished && operation->awaiting && operation->step == step;
    };
    const bool queued = devices_.transmitTransferMessage(
        physicalID_, text,
        [self, operation, current, answered = std::move(answered)](const std::string& answer) {
            if (!current()) return;
            // Cleared before the handler runs, because the handler may send the next message,
            // which sets it again.
            operation->awaiting = false;
            answered(answer);
        },
        [self, operation, current, failed = std::move(failed)](const std::string&) {
            if (!current()) return;
            operation->awaiting = false;
            const std::string error = "the exchange with the device failed";
            if (failed)
                failed(error);
            else
                self->finish(operation, true, error);
        });
    // The operation ends here without `failed` being called, so a caller with something to undo
    // must look at `finished` after send(), as runIndexCommand() does.
    if (!queued) finish(operation, true, "the message could not be queued (the device is not connected, or busy)");
}

void ItemListTransfers::setProgress(double value) {
    progress = value;
    notifyListeners();
}

// ---- upload ---------------------------------------------------------------------

void ItemListTransfers::uploadAtIdx(int slot, const std::string& name, std::string content, Done done) {
    auto operation = begin(OperationType::upload, slot, 0, std::move(done));
    if (!operation) return;
    const auto& list = operation->list;
    // Digits per chunk: a chunk of 512 bytes is 1024 digits.
    const auto block = static_cast<std::size_t>(2 * list.chunk);
    // A compressed element is its stream, "gz" and padding to whole chunks;
    // any other is exactly the element's size. Its chunks are counted as a
    // download counts them: the last one may be short.
    const bool fits = list.gzip ? !content.empty() && content.size() % block == 0
                                : content.size() == 2 * static_cast<std::size_t>(list.size);
    if (!fits) {
        finish(operation, true,
               "upload dimension error: " + std::to_string(content.size()) + " digits make no element of " +
                   std::to_string(list.size) + " bytes" +
                   (list.gzip ? " in chunks of " + std::to_string(list.chunk) : ""));
        return;
    }
    operation->replacedName = list.names[static_cast<std::size_t>(slot)];
    // Settled before anything is sent, because the header, the cached row and the record of an
    // incomplete element must all carry the same name. `cachedNames` is used as it already
    // includes the results of earlier operations in a batch.
    operation->name = storedUploadName(name, cachedNames, slot);
    operation->content = std::move(content);
    // Rounds up: 2500 digits in blocks of 1024 make 3 chunks, the last with 452 digits.
    operation->chunks = (operation->content.size() + block - 1) / block;
    // Set before sending, since the device can vanish while the header is on its way.
    // deviceWentAway() then has to assume that the slot was written.
    operation->headerSent = true;
    send(
        operation, dwriteCommand(listPath_, slot, 0, nameHeaderDigits(operation->name)),
        [this, operation](const std::string& answer) {
            switch (readDwriteAnswer(answer)) {
                case DwriteAnswer::refused:
                    // The slot is as it was.
                    operation->headerSent = false;
                    finish(operation, true, "the device refused the element's header: " + answer);
                    return;
                case DwriteAnswer::unreadable:
                    // The device may have taken it, or not: whatever the slot
                    // holds now is nobody's to remove unasked.
                    leaveIncomplete(operation, "the device's answer to the element's header could not be read", {},
                                    true);
                    return;
                case DwriteAnswer::taken:
                    break;
            }
            // From now on the slot is known to hold the new element, so leaveIncomplete() no
            // longer needs to compare it with the replaced name.
            operation->headerAcknowledged = true;
            devices_.requestPriority(physicalID_);
            sendUploadChunk(operation, 0);
        },
        [this, operation](const std::string& error) { removeBrokenElement(operation, "the header: " + error); });
}

// Sends the chunk with this index from 0 and continues with the next from the answer, so one chunk
// is under way at a time. The device's numbers are one higher, because its chunk 0 is the header.
void ItemListTransfers::sendUploadChunk(const std::shared_ptr<Operation>& operation, std::size_t chunk) {
    // Reached once the last chunk has been confirmed. Only then does the cached row take the new
    // name as a complete element.
    if (chunk == operation->chunks) {
        cachedNames[static_cast<std::size_t>(operation->slot)] = operation->name;
        finish(operation, false);
        return;
    }
    const auto block = static_cast<std::size_t>(2 * operation->list.chunk);
    const auto number = static_cast<std::int64_t>(chunk) + 1;
    // A refused or failed chunk leaves a truncated element behind, which the
    // device might load: it goes, at once if the device is still there to
    // hear it, else when it is back.
    send(
        operation, dwriteCommand(listPath_, operation->slot, number, operation->content.substr(chunk * block, block)),
        [this, operation, chunk, number](const std::string& answer) {
            // An unreadable answer is treated like a refusal here: the header was accepted, so the
            // slot holds this upload and may be emptied.
            if (const auto read = readDwriteAnswer(answer); read != DwriteAnswer::taken) {
                removeBrokenElement(
                    operation, read == DwriteAnswer::refused
                                   ? "the device refused chunk " + std::to_string(number)
                                   : "the device's answer to chunk " + std::to_string(number) + " could not be read");
                return;
            }
            devices_.requestPriority(physicalID_);
            setProgress(chunkProgress(chunk, operation->chunks));
            sendUploadChunk(operation, chunk + 1);
        },
        [this, operation, number](const std::string& error) {
            removeBrokenElement(operation, "chunk " + std::to_string(number) + ": " + error);
        });
}

// Tries to empty the slot within the same operation, so the list stays claimed until that is
// settled. The upload counts as failed even when the removal works; the outcome only changes the
// error text and whether an incomplete element is recorded.
void ItemListTransfers::removeBrokenElement(const std::shared_ptr<Operation>& operation, const std::string& error) {
    // There is nobody to send the removal to, so the element is recorded instead.
    if (!devices_.isBrowsed(physicalID_)) {
        leaveIncomplete(operation, error);
        return;
    }
    const auto slot = static_cast<std::size_t>(operation->slot);
    // This send() raises the step, so anything still arriving for the failed chunk is ignored.
    send(
        operation, dwriteCommand(listPath_, operation->slot, -1, nameHeaderDigits("")),
        [this, operation, error, slot](const std::string& answer) {
            if (isDwriteResponseError(answer)) {
                leaveIncomplete(operation, error, "the device refused to empty it: " + answer);
                return;
            }
            cachedNames[slot] = "";
            finish(operation, true, error + "; the slot was emptied");
        },
        [this, operation, error](const std::string& removalError) { leaveIncomplete(operation, error, removalError); });
}

// Ends an upload whose slot could not be emptied, and records in `incomplete` what it may hold.
// The removal is handed on for later only if the device is gone, the content is certain and
// `leftovers` is set; otherwise the caller is just told.
void ItemListTransfers::leaveIncomplete(const std::shared_ptr<Operation>& operation, const std::string& error,
                                        const std::string& removalError, bool unknownWhatItHolds) {
    IncompleteElement left;
    left.slot = operation->slot;
    left.name = operation->name;
    // Without the header's answer the slot may still hold what it held, and
    // under the same name nothing tells the two apart: that one is not
    // removed unasked.
    left.uncertain = unknownWhatItHolds ||
                     (!operation->headerAcknowledged && headerName(operation->replacedName) == operation->name);
    const bool deviceGone = !devices_.isBrowsed(physicalID_);
    if (deviceGone && !left.uncertain && settings_.leftovers) {
        // The name goes along because the later removal compares it with the slot and leaves the
        // slot alone if it differs.
        settings_.leftovers->add({physicalID_, listPath_, left.slot, left.name});
        left.removalPending = true;
    }
    cachedNames[static_cast<std::size_t>(left.slot)] = left.name;
    // Stored before finish(), since the caller's callback reads it there, as uploadIntoFreeSlots()
    // does.
    incomplete = left;
    std::string what = "slot " + std::to_string(left.slot) + (left.uncertain ? " may now hold" : " now holds") +
                       " an incomplete element \"" + left.name + "\"";
    if (!removalError.empty()) what += " (it could not be removed: " + removalError + ")";
    if (left.removalPending) what += ", to be removed when the device is back";
    finish(operation, true, error + "; " + what);
}

// Before the header is sent, or after the device refused it, the slot is untouched and a plain
// error is enough. Operations other than uploads leave no partial element either.
void ItemListTransfers::deviceWentAway(const std::shared_ptr<Operation>& operation) {
    if (operation->type == OperationType::upload && operation->headerSent)
        leaveIncomplete(operation, "the device went away");
    else
        finish(operation, true, "the device went away");
}

// ---- download -------------------------------------------------------------------

void ItemListTransfers::downloadAtIdx(int slot, Done done, std::string folder) {
    auto operation = begin(OperationType::download, slot, 0, std::move(done));
    if (!operation) return;
    operation->folder = folder.empty() ? settings_.downloadFolder : std::move(folder);
    operation->name = operation->list.names[static_cast<std::size_t>(slot)];
    // An empty name marks a free slot. The check follows begin() because the name comes from the
    // shape read there.
    if (operation->name.empty()) {
        finish(operation, true, "slot " + std::to_string(slot) + " is empty: nothing to download");
        return;
    }
    // The length of a plain element is known in advance; that of a compressed one stays -1 until
    // the first chunk arrives.
    if (!operation->list.gzip) operation->compressedSize = operation->list.size;
    requestDownloadChunk(operation);
}

// Asks for one chunk, and takeDownloadChunk() asks for the next. No failure handler is passed, so
// a broken exchange ends the download with send()'s own error.
void ItemListTransfers::requestDownloadChunk(const std::shared_ptr<Operation>& operation) {
    const auto number = static_cast<std::int64_t>(operation->handled) + 1;
    send(operation, dreadCommand(listPath_, operation->slot, number),
         [this, operation](const std::string& answer) { takeDownloadChunk(operation, answer); });
}

// Checks and collects one chunk, then asks for the next or finishes. For a compressed size of 1300
// bytes and chunks of 512, 3 chunks are fetched; if all come full, that is 3072 digits, which are
// cut to the 2600 that belong to the element.
void ItemListTransfers::takeDownloadChunk(const std::shared_ptr<Operation>& operation, const std::string& answer) {
    const auto& list = operation->list;
    const auto number = std::to_string(operation->handled + 1);
    const std::string payload = getDreadPayload(answer);
    // Accepts whole bytes only, and at most one chunk of them, so an answer can't make the
    // collected text grow beyond the expected number of chunks.
    if (payload.empty() || payload.size() % 2 != 0 || payload.size() > static_cast<std::size_t>(2 * list.chunk) ||
        !isHexDigits(payload)) {
        finish(operation, true,
               "chunk " + number + " carries no element data (" + std::to_string(payload.size()) +
                   " digits): " + answer.substr(0, 200));
        return;
    }
    if (list.gzip && operation->handled == 0) {
        // The compressed size comes with the first chunk; it says how many follow.
        const auto size = getDreadDataSize(answer);
        // A stream must be smaller than the element it inflates to. The check also bounds the
        // number of chunks, which is computed from this figure.
        if (size < 1 || size >= list.size) {
            finish(operation, true,
                   "the compressed size " + std::to_string(size) + " is not 1 to " + std::to_string(list.size - 1) +
                       " bytes");
            return;
        }
        operation->compressedSize = size;
    }
    const auto total = static_cast<std::size_t>(chunksOf(operation->compressedSize, list.chunk));
    operation->collected += payload;
    devices_.requestPriority(physicalID_);
    // `handled` is still the index of the current chunk here; it is raised just below, so these
    // two steps can't change places.
    setProgress(chunkProgress(operation->handled, total));
    if (++operation->handled < total) {
        requestDownloadChunk(operation);
        return;
    }
    const auto needed = static_cast<std::size_t>(2 * operation->compressedSize);
    // Chunks may be shorter than the list's chunk size, so the right number of them can still add
    // up to too little.
    if (operation->collected.size() < needed) {
        finish(operation, true,
               "the element came short: " + std::to_string(operation->collected.size() / 2) + " of " +
                   std::to_string(needed / 2) + " bytes");
        return;
    }
    // Drops the padding after the last real byte, which would otherwise end up in the saved file
    // or the compressed stream.
    operation->collected.resize(needed);
    std::string error;
    const bool saved = handleReceivedBlob(*operation, error);
    finish(operation, !saved, error);
}

// Turns the collected digits into file content and writes it. Types beginning with "wav" go
// through the configured encoder; others are decoded from hexadecimal and, for a compressed list,
// inflated. On failure it fills `error` and returns false, and `lastSavedPath` keeps its earlier
// value.
bool ItemListTransfers::handleReceivedBlob(const Operation& operation, std::string& error) {
    const auto& list = operation.list;
    std::optional<std::string> bytes;
    std::string extension;
    if (startsWith(list.itemType, "wav")) {
        // Without an encoder `bytes` stays unset and the download fails with the same message as
        // for samples that can't be converted.
        if (settings_.wavEncoder) bytes = settings_.wavEncoder(operation.collected, wavRateOf(list.itemType));
        if (!bytes) {
            error = "the element's data are no audio samples";
            return false;
        }
        extension = "wav";
    } else {
        bytes = fromHex(operation.collected);
        if (!bytes) {
            logLine("handleReceivedBlob: intByte is null");
            error = "the element's data are not hexadecimal";
            return false;
        }
        if (list.gzip) {
            // The list's element size is passed as the limit for the inflated data.
            bytes = gunzip(*bytes, static_cast<std::size_t>(list.size));
            if (!bytes) {
                error = "the element's compressed data do not inflate within its size";
                return false;
            }
            // The stream holds the file as it was uploaded, its own zeros
            // included. Only an element inflating to the list's whole size
            // was padded inside the stream (as earlier uploads did), and its
            // trailing zeros are that padding.
            if (bytes->size() == static_cast<std::size_t>(list.size))
                while (!bytes->empty() && bytes->back() == '\0') bytes->pop_back();
        }
        extension = fileExtensionOf(list.itemType);
    }
    std::string writeError;
    const auto path = writeNewFile(operation.folder, operation.name, extension, *bytes, writeError);
    if (!path) {
        logLine("InspectList - handleReceivedBlob - can not write pst to memory. " + writeError);
        error = writeError;
        return false;
    }
    // Holds the latest download only, so a batch has to read it before its next element is saved.
    lastSavedPath = pathToUtf8(*path);
    return true;
}

// ---- rename, delete, move, swap ---------------------------------------------------

void ItemListTransfers::renameAtIdx(int slot, const std::string& name, Done done) {
    // There are no chunks to count, so progress is set to 0.1 and not moved again. The same goes
    // for deletions, moves and swaps.
    auto operation = begin(OperationType::rename, slot, 0.1, std::move(done));
    if (!operation) return;
    // Its header would be all zeros otherwise: the device would take the slot for free.
    const auto stored = storedRenameName(name, cachedNames, slot);
    if (!stored) {
        finish(operation, true, "the name \"" + name + "\" has no character the device can keep");
        return;
    }
    // Sends just a header with the new name; the element's data are not part of the message.
    send(operation, dwriteCommand(listPath_, slot, -1, nameHeaderDigits(*stored)),
         [this, operation, stored = *stored](const std::string& answer) {
             if (const auto read = readDwriteAnswer(answer); read != DwriteAnswer::taken) {
                 // Unreadable, the rename may have happened: the rows show the device's list again soon.
                 finish(operation, true,
                        read == DwriteAnswer::refused ? "the device refused the new name: " + answer
                                                      : "the device's answer to the new name could not be read");
                 return;
             }
             // Changed only after the device has agreed, unlike a move, which shows its result in
             // advance.
             cachedNames[static_cast<std::size_t>(operation->slot)] = stored;
             finish(operation, false);
         });
}

// Deletes by writing the header of an empty name, the same message that removeBrokenElement()
// uses. The slot remains in the list and the others keep their numbers.
void ItemListTransfers::deleteAtIdx(int slot, Done done) {
    auto operation = begin(OperationType::deletion, slot, 0.1, std::move(done));
    if (!operation) return;
    send(operation, dwriteCommand(listPath_, slot, -1, nameHeaderDigits("")),
         [this, operation](const std::string& answer) {
             // Only a negative index counts as a refusal; an answer without a readable index
             // doesn't.
             if (const auto index = getDwriteRxIndex(answer); index && *index < 0) {
                 finish(operation, true, "the device refused the deletion: " + answer);
                 return;
             }
             cachedNames[static_cast<std::size_t>(operation->slot)] = "";
             finish(operation, false);
         });
}

// With rows A B C D E, moving row 1 to gap 4 gives target 3 and the order A C D B E. Moving row 3
// to gap 1 needs no correction and gives A D B C E.
void ItemListTransfers::moveFromIdxToIdx(int from, int to, Done done) {
    // The gesture counts the gap after the moved row.
    const int target = from < to ? to - 1 : to;
    const auto* list = dynamic_cast<const NodeList*>(devices_.getNodeFromPath(physicalID_, listPath_));
    const int count = list ? static_cast<int>(list->value.size()) : 0;
    // Checked ahead of begin(), which only tests the target slot. `to` may equal the count, as
    // that is the gap after the last row.
    if (from < 0 || from >= count || to < 0 || to > count) {
        lastError = "move from " + std::to_string(from) + " to " + std::to_string(to) + " leaves the list";
        if (done) done(true);
        return;
    }
    runIndexCommand("dmove ", from, target, std::move(done));
}

// Both positions are rows here, so unlike a move the second one may not equal the count.
void ItemListTransfers::swapFromIdxToIdx(int a, int b, Done done) {
    const auto* list = dynamic_cast<const NodeList*>(devices_.getNodeFromPath(physicalID_, listPath_));
    const int count = list ? static_cast<int>(list->value.size()) : 0;
    if (a < 0 || a >= count || b < 0 || b >= count) {
        lastError = "swap of " + std::to_string(a) + " and " + std::to_string(b) + " leaves the list";
        if (done) done(true);
        return;
    }
    runIndexCommand("dswap ", a, b, std::move(done));
}

// Shared by move and swap, told apart by `word`; both are reported as a move with `index2` as the
// slot of interest. The callers have checked both indexes, and begin() keeps `cachedNames` as long
// as the list, so they are in range here.
void ItemListTransfers::runIndexCommand(const std::string& word, int index, int index2, Done done) {
    auto operation = begin(OperationType::move, index2, 0.1, std::move(done));
    if (!operation) return;
    // The rows show the new order at once, and go back should the device refuse it.
    operation->namesBefore = cachedNames;
    auto& names = cachedNames;
    if (word == "dmove ") {
        // The row is taken out first, so `index2` is a position in the shortened list, matching
        // the corrected target of moveFromIdxToIdx().
        auto moved = names[static_cast<std::size_t>(index)];
        names.erase(names.begin() + index);
        names.insert(names.begin() + index2, std::move(moved));
    } else {
        std::swap(names[static_cast<std::size_t>(index)], names[static_cast<std::size_t>(index2)]);
    }
    notifyListeners();
    // Puts the names back before finish(), which notifies the listeners: they then redraw the old
    // order.
    auto restore = [this, operation](const std::string& error) {
        cachedNames = operation->namesBefore;
        finish(operation, true, error);
    };
    send(
        operation, indexPairCommand(word, listPath_, index, index2),
        [this, operation, restore](const std::string& answer) {
            if (const auto reported = getDwriteRxIndex(answer); reported && *reported < 0) {
                restore("the device refused the move: " + answer);
                return;
            }
            finish(operation, false);
        },
        restore);
    // A message that could not even be queued ended it already: the order goes back too.
    if (operation->finished) cachedNames = operation->namesBefore;
}

// ---- batches ------------------------------------------------------------------------

namespace {

// Runs the steps one after the other, each when the one before has ended.
void runInTurn(std::shared_ptr<std::vector<std::function<void(std::function<void(bool)>)>>> steps, std::size_t next,
               std::shared_ptr<bool> anyFailed, std::function<void(bool anyFailed)> done) {
    // With no steps, or after the last one, `done` runs at once on the current stack.
    if (next == steps->size()) {
        done(*anyFailed);
        return;
    }
    (*steps)[next]([steps, next, anyFailed, done](bool failed) {
        // A failure is only remembered: the remaining steps still run, and the batch reports it at
        // the end.
        if (failed) *anyFailed = true;
        runInTurn(steps, next + 1, anyFailed, done);
    });
}

}  // namespace

// Pairs files with empty slots in order before anything is sent. Three files and two free slots
// give two uploads and `excess` set; the third file is left out.
void ItemListTransfers::uploadIntoFreeSlots(std::vector<FilesMetadata> files, std::function<void(BatchResult)> done) {
    const auto names = shownNames();
    std::vector<int> freeSlots;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].empty()) freeSlots.push_back(static_cast<int>(i));
    BatchResult result;
    result.excess = files.size() > freeSlots.size();
    auto steps = std::make_shared<std::vector<std::function<void(std::function<void(bool)>)>>>();
    auto self = shared_from_this();
    // Each upload's own leftover goes when the next one starts: the batch keeps them all.
    auto left = std::make_shared<std::vector<IncompleteElement>>();
    for (std::size_t i = 0; i < files.size() && i < freeSlots.size(); ++i) {
        steps->push_back([self, left, file = files[i], slot = freeSlots[i]](std::function<void(bool)> next) {
            // An unusable file counts as a failure, and the slot paired with it stays empty.
            if (file.name.empty() || file.content.empty()) {
                next(true);
                return;
            }
            self->uploadAtIdx(slot, file.name, file.content, [self, left, next](bool failed) {
                if (self->incomplete) left->push_back(*self->incomplete);
                next(failed);
            });
        });
    }
    runInTurn(steps, 0, std::make_shared<bool>(false), [result, left, done](bool anyFailed) mutable {
        result.failed = anyFailed;
        result.incomplete = std::move(*left);
        if (done) done(result);
    });
}

// Saves each named element in turn and collects the paths. Failed elements add no path but mark
// the batch as failed.
void ItemListTransfers::downloadAll(std::function<void(BatchResult)> done, std::string folder) {
    auto saved = std::make_shared<std::vector<std::string>>();
    forEveryElement(
        [folder, saved](ItemListTransfers& self, int slot, Done next) {
            // The reference to the object stays valid, because the step that runs this holds a
            // shared pointer to it.
            self.downloadAtIdx(
                slot,
                [&self, saved, next = std::move(next)](bool failed) {
                    // Read before `next` starts another download, which would overwrite the path.
                    if (!failed) saved->push_back(self.lastSavedPath);
                    next(failed);
                },
                folder);
        },
        [saved, done = std::move(done)](BatchResult result) {
            // Filled in here, because forEveryElement() knows nothing of saved files and returns
            // an empty list.
            result.saved = std::move(*saved);
            if (done) done(std::move(result));
        });
}

void ItemListTransfers::deleteAll(std::function<void(BatchResult)> done) {
    forEveryElement([](ItemListTransfers& self, int slot, Done next) { self.deleteAtIdx(slot, std::move(next)); },
                    std::move(done));
}

// Builds one step for each slot that has a name now. Names and slot numbers are taken once, before
// the first step, which works for deletions because they empty a slot without shifting the ones
// after it.
void ItemListTransfers::forEveryElement(std::function<void(ItemListTransfers&, int slot, Done next)> operation,
                                        std::function<void(BatchResult)> done) {
    const auto names = shownNames();
    auto steps = std::make_shared<std::vector<std::function<void(std::function<void(bool)>)>>>();
    auto self = shared_from_this();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty())
            steps->push_back([self, operation, slot = static_cast<int>(i)](std::function<void(bool)> next) {
                operation(*self, slot, std::move(next));
            });
    // Only the failure flag is set by this batch; the other fields of the result start out false
    // or empty for the caller to fill.
    runInTurn(steps, 0, std::make_shared<bool>(false), [done](bool anyFailed) {
        if (done) done(BatchResult{anyFailed, false, {}, {}});
    });
}

}  // namespace ferlo
