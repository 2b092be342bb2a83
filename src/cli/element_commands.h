#pragma once

#include "base/clock.h"
#include "memory/file_preparation.h"
#include "memory/item_list_transfers.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;

// ferloctl's commands on a list in device memory, run with the item list
// screen's own operations:
//   list LIST_PATH                 one {"slot","name","free"} per slot
//   upload LIST_PATH SLOT FILE     FILE into SLOT, prepared as the screen does
//                                  (an occupied SLOT only with --replace)
//   download LIST_PATH SLOT        the element into the downloads folder (or
//                                  --out DIR); prints the file's path
//   rename LIST_PATH SLOT NAME, delete LIST_PATH SLOT,
//   move LIST_PATH FROM TO, swap LIST_PATH A B
bool isElementCommand(const std::string& command);
// The usage error of the command's arguments, "" when they are fine.
std::string elementCommandUsageError(const std::string& command, const std::vector<std::string>& arguments);

struct ElementCommandSetup {
    ConnectionsSet& devices;
    Clock& clock;
    std::string physicalID;
    std::string command;
    std::vector<std::string> arguments;
    std::string downloadFolder;
    std::ostream& out;
    std::ostream& err;
    bool progressBar = false;  // a bar on standard error (a terminal)
    bool replace = false;      // upload: an element in the slot may be replaced
    FileConverters converters;
    ItemListTransfers::WavEncoder wavEncoder;
    std::function<void(int exitCode)> finish;
};

// Runs the command on a connected, secure device; `finish` once.
void runElementCommand(ElementCommandSetup setup);

}  // namespace ferlo
