/*
 * Turns a saved browse response and optional value messages into one JSON line per node, with no
 * device involved. runInspectCommand reads the files, puts each text through
 * normaliseSavedResponse and hands them to inspectTree, which builds the tree first and then
 * applies the messages in argument order. The files are all read before the tree is built, so an
 * unreadable one ends the command with no node printed.
 */
#include "cli/inspect_command.h"

#include "base/text.h"
#include "base/virtual_clock.h"
#include "cli/cli_io.h"
#include "cli/node_lines.h"
#include "tree/nodes_system.h"

#include <iostream>

namespace ferlo {

std::vector<std::string> inspectTree(const std::string& browseResponse, const std::vector<std::string>& valueMessages) {
    // A snapshot: nothing waits, so time never needs to move.
    VirtualClock clock;
    NodesSystem tree(browseResponse, "inspect", clock);
    for (const auto& message : valueMessages) tree.interpretMessage(message);

    std::vector<std::string> lines;
    lines.reserve(tree.allNodes.size());
    for (const auto& node : tree.allNodes) lines.push_back(nodeLine(*node));
    return lines;
}

std::string normaliseSavedResponse(std::string text) {
    if (!isValidUtf8(text)) text = latin1ToUtf8(text);
    // Only text without a single CR LF is converted: "a\nb" becomes "a\r\nb". Text that holds even
    // one CR LF stays as it is, so no row gets a second CR.
    if (text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos) {
        std::string withCrLf;
        withCrLf.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n') withCrLf += '\r';
            withCrLf += c;
        }
        text.swap(withCrLf);
    }
    return text;
}

int runInspectCommand(const std::vector<std::string>& args) {
    std::string browseFile;
    std::vector<std::string> valueFiles;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--apply") {
            if (i + 1 == args.size()) return usageError("--apply needs a VALUE_FILE");
            valueFiles.push_back(args[++i]);
        } else if (browseFile.empty() && !startsWith(args[i], "--")) {
            // Only the first bare argument is the browse file; a second one falls through to the
            // usage error.
            browseFile = args[i];
        } else {
            return usageError("unexpected argument: " + args[i]);
        }
    }
    if (browseFile.empty()) return usageError("inspect needs a BROWSE_FILE");

    auto browse = readWholeFile(browseFile);
    if (!browse) return kExitUsage;
    std::vector<std::string> messages;
    for (const auto& file : valueFiles) {
        auto text = readWholeFile(file);
        if (!text) return kExitUsage;
        messages.push_back(normaliseSavedResponse(std::move(*text)));
    }
    const auto lines = inspectTree(normaliseSavedResponse(std::move(*browse)), messages);
    if (lines.empty()) {
        std::cerr << "ferloctl: " << browseFile << ": no node could be built (is it a browse response?)\n";
        return kExitDeviceFailed;
    }
    for (const auto& line : lines) std::cout << line << '\n';
    return kExitDone;
}

}  // namespace ferlo
