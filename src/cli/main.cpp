// ferloctl: the application's core, headless, for scripts, tests and people
// who debug devices.
#include "cli/cli_io.h"
#include "cli/inspect_command.h"
#include "session/token_hash.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

const char* kHelp = R"(Usage: ferloctl COMMAND [ARGS]

Commands:
  inspect BROWSE_FILE [--apply VALUE_FILE]...
      Build a device tree from a saved browse response (rows separated by
      CR LF), apply value messages in order, and print one JSON object per
      node in browse order.
  token-hash TEXT
      Print the session hash of TEXT (16 lower-case hexadecimal digits), the
      value device firmware must compute for the same text.

Exit codes: 0 done, 1 the device or link failed, 2 bad usage.
)";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return ferlo::usageError("a command is needed");
    const auto command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kHelp;
        return ferlo::kExitDone;
    }
    if (command == "inspect") return ferlo::runInspectCommand(args);
    if (command == "token-hash") {
        if (args.size() != 1) return ferlo::usageError("token-hash needs exactly one TEXT");
        std::cout << ferlo::hashString(args.front()) << '\n';
        return ferlo::kExitDone;
    }
    return ferlo::usageError("unknown command: " + command);
}
