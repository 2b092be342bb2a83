/*
 * Runs one command on an element list and reports through the setup's two streams and its finish
 * callback. The caller first asks isElementCommand, then elementCommandUsageError, and calls
 * runElementCommand only if that gave an empty text. Listing answers at once from the list's
 * shape; the other commands go to ItemListTransfers and end in a shared completion callback. A Run
 * object, kept alive by the callbacks that hold it, carries the state, and its end() is the way
 * out of each path.
 */
#include "cli/element_commands.h"

#include "base/numbers.h"
#include "cli/cli_io.h"
#include "session/connections_set.h"
#include "tree/json.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>

namespace ferlo {

namespace {

// `arguments` is the exact count, list path included. `failure` is empty for list because
// listSlots writes its own error and never calls failed().
struct CommandForm {
    std::size_t arguments;
    const char* usage;
    const char* failure;  // what the item list screen says when it fails
};

const std::map<std::string, CommandForm>& commandForms() {
    static const std::map<std::string, CommandForm> forms = {
        {"list", {1, "list needs a LIST_PATH", ""}},
        {"upload", {3, "upload needs a LIST_PATH, a SLOT and a FILE", "Failed to upload the item!"}},
        {"download", {2, "download needs a LIST_PATH and a SLOT", "Failed to download the item!"}},
        {"rename", {3, "rename needs a LIST_PATH, a SLOT and a NAME", "Failed to rename the item!"}},
        {"delete", {2, "delete needs a LIST_PATH and a SLOT", "Failed to delete the item!"}},
        {"move", {3, "move needs a LIST_PATH, a slot FROM and a slot TO", "Failed to move the items!"}},
        {"swap", {3, "swap needs a LIST_PATH and two slots", "Failed to move the items!"}},
    };
    return forms;
}

// The slot numbers of the command's arguments (positions 1 and, for move and
// swap, 2), none when one is no whole number.
std::optional<std::vector<int>> slotArguments(const std::string& command, const std::vector<std::string>& arguments) {
    std::vector<int> slots;
    // Indexes the arguments without a size check, so their count must have been verified first.
    // For "move LIST 2 5" it reads positions 1 and 2 and gives 2 and 5.
    const std::size_t count = command == "move" || command == "swap" ? 2 : (command == "list" ? 0 : 1);
    for (std::size_t i = 1; i <= count; ++i) {
        const auto n = parseWholeNumber(arguments[i]);
        // The upper bound also makes the cast to int lossless.
        if (!n || *n < 0 || *n > 1'000'000) return std::nullopt;
        slots.push_back(static_cast<int>(*n));
    }
    return slots;
}

// What a running command keeps alive until it ends.
struct Run {
    explicit Run(ElementCommandSetup s) : setup(std::move(s)) {}

    // Takes effect once, so finish is called a single time even if two paths end the run. The
    // progress subscription goes first, so that no bar is drawn after the closing line break.
    void end(int code) {
        if (ended) return;
        ended = true;
        progressWatch.reset();
        if (barShown) setup.err << '\n';
        setup.finish(code);
    }
    // Writes the command's failure text with the given detail, then, if a transfer left a partly
    // written element behind, the command with which the user can clear it. It ends the run
    // itself, so callers just return.
    void failed(const std::string& message) {
        const auto& form = commandForms().at(setup.command);
        setup.err << "ferloctl: " << form.failure << (message.empty() ? "" : " " + message) << '\n';
        if (transfers && transfers->incomplete) {
            // Nobody will be there to remove it when the device is back.
            const auto& left = *transfers->incomplete;
            const auto& list = setup.arguments[0];
            const auto slot = "'" + list + "' " + std::to_string(left.slot);
            // With the device no longer browsed, the suggested command could not work yet, so the
            // text says to wait for it.
            const std::string when = setup.devices.isBrowsed(setup.physicalID) ? "" : "once the device is back, ";
            setup.err << "ferloctl: slot " << left.slot << " of " << list;
            // When it is uncertain whether the old element was overwritten, the advice is to
            // download and check before deleting, since the slot may still hold good data.
            if (left.uncertain)
                setup.err << " may hold an incomplete element \"" << left.name << "\", or still the element it held; "
                          << when << "check it (ferloctl download " << slot
                          << ") and clear it if it does not load (ferloctl delete " << slot << ")\n";
            else
                setup.err << " holds an incomplete element \"" << left.name << "\"; " << when
                          << "clear it with: ferloctl delete " << slot << '\n';
        }
        end(kExitDeviceFailed);
    }
    void showProgress() {
        // Notifications can also come while nothing is running, and these must not draw a bar.
        if (!setup.progressBar || !transfers || !transfers->isRunning()) return;
        const int width = 30;
        // Adding 0.5 rounds to the nearest cell: a progress of 0.25 gives 7.5, so 8 of the 30
        // cells are filled.
        const int filled = static_cast<int>(std::clamp(transfers->progress, 0.0, 1.0) * width + 0.5);
        // The carriage return redraws the bar over the last one; without the flush it might not
        // appear, as no line break follows.
        setup.err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(width - filled), ' ') << "] "
                  << static_cast<int>(transfers->progress * 100 + 0.5) << "% " << setup.command << std::flush;
        // Tells end() that the cursor still stands on the bar's line.
        barShown = true;
    }

    ElementCommandSetup setup;
    // Stays null for list, which is why the methods above test it.
    std::shared_ptr<ItemListTransfers> transfers;
    Subscription progressWatch;
    bool barShown = false;
    bool ended = false;
};

// Writes one JSON object per line for each slot, numbered from 0; an empty name means a free slot.
// A list that cannot be read ends with the usage exit code.
void listSlots(Run& run) {
    const auto shape = readListShape(run.setup.devices, run.setup.physicalID, run.setup.arguments[0]);
    if (!shape.shape) {
        run.setup.err << "ferloctl: " << shape.error << '\n';
        run.end(kExitUsage);
        return;
    }
    const auto& names = shape.shape->names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Json slot = Json::object();
        slot["slot"] = i;
        slot["name"] = names[i];
        slot["free"] = names[i].empty();
        run.setup.out << jsonDump(slot) << '\n';
    }
    run.end(kExitDone);
}

}  // namespace

bool isElementCommand(const std::string& command) { return commandForms().count(command) > 0; }

std::string elementCommandUsageError(const std::string& command, const std::vector<std::string>& arguments) {
    const auto& form = commandForms().at(command);
    // The count is checked before the slots because slotArguments relies on it.
    if (arguments.size() != form.arguments) return form.usage;
    if (!slotArguments(command, arguments)) return command + ": a SLOT is a number from 0";
    return "";
}

void runElementCommand(ElementCommandSetup setup) {
    auto run = std::make_shared<Run>(std::move(setup));
    auto& s = run->setup;
    if (s.command == "list") {
        listSlots(*run);
        return;
    }
    // Dereferenced without a test: elementCommandUsageError has already refused arguments for
    // which this is none.
    const auto slots = *slotArguments(s.command, s.arguments);
    run->transfers = ItemListTransfers::create(s.devices, s.clock, s.physicalID, s.arguments[0],
                                               ItemListTransfers::Settings{s.downloadFolder, s.wavEncoder});
    // A raw pointer, because the run owns both the transfers and the subscription; a shared one
    // here could keep the run alive through itself.
    run->progressWatch = run->transfers->subscribe([raw = run.get()] { raw->showProgress(); });
    // The run lives as long as its operation calls back.
    const auto done = [run, slots](bool failed) {
        if (failed) {
            run->failed(run->transfers->lastError);
            return;
        }
        const auto& s = run->setup;
        // The saved path goes to `out` by itself, while remarks go to `err`, so the two can be
        // told apart.
        if (s.command == "download") s.out << run->transfers->lastSavedPath << '\n';
        if (s.command == "rename") {
            // The device keeps names of its own characters, unique in the list.
            const auto& stored = run->transfers->cachedNames.at(static_cast<std::size_t>(slots[0]));
            if (stored != s.arguments[2]) s.err << "ferloctl: stored as \"" << stored << "\"\n";
        }
        run->end(kExitDone);
    };
    const auto& t = run->transfers;
    if (s.command == "upload") {
        // The shape is read first, as it tells whether the slot is taken and what kind of file the
        // list accepts.
        const auto shape = readListShape(s.devices, s.physicalID, s.arguments[0]);
        if (!shape.shape) {
            run->failed(shape.error);
            return;
        }
        const auto& names = shape.shape->names;
        const auto at = static_cast<std::size_t>(slots[0]);
        // A slot number past the end of the list is not refused here; it goes on to uploadAtIdx.
        if (at < names.size() && !names[at].empty() && !s.replace) {
            s.err << "ferloctl: slot " << at << " holds \"" << names[at] << "\": give --replace to replace it\n";
            run->end(kExitDeviceFailed);
            return;
        }
        // The callback holds the run, the slot and `done` by value, so it does not depend on this
        // function's locals.
        prepareFile(*shape.shape, s.arguments[2], s.converters, [run, slot = slots[0], done](PreparedFile prepared) {
            if (!prepared.file) {
                run->setup.err << "ferloctl: File(s) have not parsed correctly. " << prepared.error << '\n';
                // A file that cannot be prepared counts as wrong usage, not as a device failure:
                // nothing has been uploaded at this point.
                run->end(kExitUsage);
                return;
            }
            if (!prepared.note.empty())
                run->setup.err << "ferloctl: " << prepared.file->name << ": " << prepared.note << '\n';
            run->transfers->uploadAtIdx(slot, prepared.file->name, std::move(prepared.file->content), done);
        });
    } else if (s.command == "download") {
        t->downloadAtIdx(slots[0], done);
    } else if (s.command == "rename") {
        t->renameAtIdx(slots[0], s.arguments[2], done);
    } else if (s.command == "delete") {
        t->deleteAtIdx(slots[0], done);
    } else if (s.command == "move") {
        // As a slot to go to, not a gap: after moving down, the element is at TO.
        const int to = slots[1] > slots[0] ? slots[1] + 1 : slots[1];
        // From 2 to 5 the gap passed is 6, and once slot 2 is taken out the element lands at 5;
        // from 5 to 2 the number stays 2.
        t->moveFromIdxToIdx(slots[0], to, done);
    } else {
        t->swapFromIdxToIdx(slots[0], slots[1], done);
    }
}

}  // namespace ferlo
