// ferloctl: the application's core, headless, for scripts, tests and people
// who debug devices.
#include "base/debug_log.h"
#include "base/numbers.h"
#include "cli/cli_io.h"
#include "cli/inspect_command.h"
#include "cli/live_command.h"
#include "cli/serial_link_setup.h"
#include "cli/tcp_link_setup.h"
#include "memory/model_conversion.h"
#include "memory/wav_conversion.h"
#include "platform/converter_library_loader.h"
#include "platform/keychain_credential_store.h"
#include "platform/qt_clock.h"
#include "platform/user_folders.h"
#include "session/token_hash.h"
#include "ui/roast_chart_image.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Printed whole by main for a help request, as a raw string, so its line breaks, quotes and
// backslashes such as root\mem\ir_lst reach the terminal exactly as typed here. The option names,
// the ranges and the exit codes in it are promises to scripts; a change in the handling below, for
// instance the default 5 seconds of discover, has to be repeated in this text by hand.
const char* kHelp = R"(Usage: ferloctl [OPTIONS] COMMAND [ARGS] [OPTIONS]

Commands:
  inspect BROWSE_FILE [--apply VALUE_FILE]...
      Build a device tree from a saved browse response (rows separated by
      CR LF), apply value messages in order, and print one JSON object per
      node in browse order.
  token-hash TEXT
      Print the session hash of TEXT (16 lower-case hexadecimal digits), the
      value device firmware must compute for the same text.
  discover [--seconds N]
      Run network service discovery for N seconds (default 5) and print one
      JSON object per device found: "physical_id", "name", "address".
  probe-serial PORT
      Ask the device on a serial port (a name as the system lists it, or a
      device path) for its identifier and name as the serial link does, and
      print {"physical_id", "name", "port"}.

Commands on a device (a link option is needed):
  browse                      print the device's tree, one JSON object per node
  get PATH                    print one node
  set PATH VALUE              write through the node type's own rules (clamped,
                              formatted as the application does); prints the
                              node as the device answered
  trigger PATH                run an action; prints the node afterwards
  watch [PATH...]             print {"path","value"} for every change as it
                              arrives (every node when no PATH is given)

Maintenance (a link option is needed):
  firmware FILE               send a firmware file as the device information
                              panel does (its name must end in the extension
                              the device names in root\sys\_upd); a progress
                              bar on a terminal; exit 0 once the device
                              confirmed the whole image
  set-password                set the device's lock password: typed twice on
                              the terminal without echo, or the first line of
                              --new-password-file FILE ("" removes the lock);
                              the credential store keeps it
  roast-log --out DIR [--start]
                              wait for the next roast (or start the roaster,
                              as the panel's start button does, with --start),
                              record it from the charge to the end of cooling
                              twice a second, write it as CSV (and its chart
                              as PNG) into DIR; prints the CSV's path and, on
                              standard error, the roast's figures

Commands on a list in device memory (LIST_PATH names a list node, such as
root\mem\ir_lst; a SLOT is an element's place in it, counted from 0):
  list LIST_PATH              one {"slot","name","free"} per slot
  upload LIST_PATH SLOT FILE  put FILE into SLOT under the file's name without
                              its extension: a WAV file into an impulse-response
                              list, a model file (.nam) into a model list
                              through the converter, any other list takes files
                              of its own extension, compressed when it says so;
                              an element already in SLOT only with --replace
  download LIST_PATH SLOT [--out DIR]
                              write the element as NAME.EXTENSION into DIR
                              (default: the Downloads folder); prints the path
  rename LIST_PATH SLOT NAME  delete LIST_PATH SLOT
  move LIST_PATH FROM TO      swap LIST_PATH A B
  A transfer shows a progress bar on a terminal, nothing on a pipe.

Options go before or after the command; among the command's arguments
"-3.25" is a value, not an option.

Options of the device commands:
  --sim FIXTURE               the simulated device in-process: amp, roaster or a
                              saved browse response
  --tcp HOST:PORT             a network device, added by its address (which the
                              local store remembers for later runs)
  --serial PORT               a device on a USB serial port (a name as the system
                              lists it, or a device path such as the link of
                              ferlo-devsim --serial-link)
  --sim-password TEXT         protect the simulated device with this password
  --password-file FILE        the device password: the first line of FILE; kept
                              in the credential store like the application's
                              password prompt does
  --ask-password              ask for the device password on the terminal,
                              without showing it
  --password TEXT             the device password on the command line (seen by
                              other users in the process list: prefer the two
                              above)
  --store-dir FOLDER          the local store's folder (default: Documents)
  --timeout SECONDS           how long to try connecting (default 15)
  --seconds SECONDS           watch: stop after this long (default: never)
  --verbose                   the application's log on standard error

Once connected, a device command ends with exit code 1 and the reason on
standard error as soon as the link is lost, or when the device leaves a
request unanswered for 5 seconds (the link is closed then); roast-log keeps
recording a roast that is under way.

Exit codes: 0 done, 1 the device or link failed, 2 bad usage.
)";

// Writes by pointer and length because a string_view need not end in a null character. It goes to
// standard error so that the JSON lines on standard output stay parseable with --verbose.
void logToStandardError(std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stderr); }

// Reads a line from the terminal on standard input without echoing it.
std::optional<std::string> askPassword(const char* prompt = "Password: ") {
    // No value means that nothing could be read: no terminal, no terminal settings, or end of
    // input. An empty line is a value of its own, "", which set-password needs to remove the lock,
    // so callers test the optional and not the text.
    if (!isatty(STDIN_FILENO)) return std::nullopt;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
    // The change is made on a copy, so that the untouched settings can be put back afterwards.
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // With ECHO off the Enter key would not show either; ECHONL still echoes the newline, so the
    // next output starts on its own line.
    silent.c_lflag |= ECHONL;
    // The prompt goes to standard error, which keeps it out of output that a script captures from
    // standard output.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    // TCSAFLUSH also discards input that the terminal received but nobody has read yet, so keys
    // pressed before the prompt do not end up in the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    // Restored before the result is looked at, so that a failed read also leaves the terminal
    // echoing again.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!read) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Runs in three stages: parse the options, complete them with what only the program can supply
// (passwords, folders, the progress bar), then build the application object and the command and
// wait in the event loop. Usage errors and password prompts come before any Qt object exists, so a
// bad command line ends without touching a device.
int runLive(int argc, char** argv, const std::string& command, const std::vector<std::string>& args) {
    auto parsed = ferlo::parseLiveArguments(command, args);
    // The variant holds either the options or the text of a usage error; std::get below is valid
    // only because the error case has returned here.
    if (auto* error = std::get_if<std::string>(&parsed)) return ferlo::usageError(*error);
    auto options = std::get<ferlo::LiveOptions>(std::move(parsed));
    // The file wins when --ask-password is given too. With neither of them, options.password stays
    // as the parser left it, possibly without a value.
    if (!options.passwordFile.empty()) {
        options.password = ferlo::readPasswordFile(options.passwordFile);
        if (!options.password) return ferlo::kExitUsage;
    } else if (options.askPassword) {
        // Checked here although askPassword checks it as well: its empty result could not tell a
        // missing terminal from input that ended, and the user gets a different message for each.
        if (!isatty(STDIN_FILENO))
            return ferlo::usageError("--ask-password needs a terminal on standard input; use --password-file");
        options.password = askPassword();
        if (!options.password) return ferlo::usageError("no password was typed");
    }
    // The new lock password: from its file, or typed twice on the terminal;
    // never from the command line, where other users see it.
    if (!options.newPasswordFile.empty()) {
        options.newPassword = ferlo::readPasswordFile(options.newPasswordFile);
        if (!options.newPassword) return ferlo::kExitUsage;
    } else if (command == "set-password") {
        if (!isatty(STDIN_FILENO))
            return ferlo::usageError("set-password asks for the new password on a terminal; use --new-password-file");
        // Both prompts run before either result is tested. An end of input at either one counts as
        // nothing typed, while two empty lines are equal and yield "", the request to remove the
        // lock.
        auto first = askPassword("New lock password (empty removes the lock): ");
        auto second = askPassword("Repeat the new lock password: ");
        if (!first || !second) return ferlo::usageError("no password was typed");
        if (*first != *second) return ferlo::usageError("the two passwords differ");
        options.newPassword = *first;
    }
    // Standard output is the command's: the application's log goes to standard error, if anywhere.
    if (options.outFolder.empty()) options.outFolder = ferlo::getSystemDownloadPath();
    // Tests standard error, where the bar is drawn, so the bar still shows when standard output
    // goes into a pipe or a file.
    options.progressBar = isatty(STDERR_FILENO) != 0;
    // The sink is set in both cases and before the command exists: without --verbose an empty
    // function swallows the log.
    if (options.verbose)
        ferlo::setDebugPrintSink(logToStandardError);
    else
        ferlo::setDebugPrintSink([](std::string_view) {});

    // A roast's picture needs fonts: roast-log runs a GUI application without
    // a window (the offscreen platform unless the user chose one).
    std::unique_ptr<QCoreApplication> app;
    // Only one application object may exist in a process, so its type is chosen here and held
    // through the common base class. The other commands get by with QCoreApplication, which needs
    // no display platform.
    if (command == "roast-log") {
        // Must come before the QGuiApplication is constructed, since the constructor picks the
        // platform. A variable that is set but empty counts as not chosen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (options.storeFolder.empty()) options.storeFolder = ferlo::documentsFolder();
    // From here on the order of declaration matters: locals are destroyed in reverse, so the
    // command, declared last, goes first, while the clock, the credential store and the converter
    // objects it was given still exist. The application object outlives them all.
    ferlo::QtClock clock;
    ferlo::KeychainCredentialStore credentials;
    // Stays null when neither --tcp nor --serial was given; LiveCommand then uses the simulator
    // named by options.sim.
    std::unique_ptr<ferlo::LinkSetup> link;
    if (!options.tcp.empty()) link = ferlo::makeTcpLinkSetup(clock, options.tcp);
    if (!options.serial.empty()) link = ferlo::makeSerialLinkSetup(clock, options.serial);
    int exitCode = ferlo::kExitDone;
    bool finished = false;
    // applicationDirPath() needs the application object, which is why this is not read earlier.
    const auto programFolder = QCoreApplication::applicationDirPath().toStdString();
    // Models convert through the converter library beside the program, if any.
    ferlo::ConverterLibraryLoader converterLoader(QCoreApplication::applicationDirPath());
    ferlo::ModelConversion modelConversion(clock, converterLoader);
    const auto drawRoastChart = [](const ferlo::RoastRecord& record, bool fahrenheit, const std::string& png,
                                   std::string& error) {
        return ferlo::saveRoastChartPng(record, fahrenheit, png, error);
    };
    // Filled by position, so the order has to follow the fields of ElementTools: converters, WAV
    // encoder, chart drawing.
    ferlo::ElementTools elementTools{ferlo::standardFileConverters(&modelConversion), ferlo::elementToWavBytes,
                                     drawRoastChart};
    // The options, the link and the tools are moved in, so nothing below may read them. The
    // callback holds references to exitCode and finished, which live in this function until the
    // event loop has returned.
    ferlo::LiveCommand live(
        clock, credentials, std::move(options), programFolder, std::cout, std::cerr,
        [&](int code) {
            // Flushed before the loop is told to stop, so the output is complete by the time the
            // exit code is reported.
            std::cout.flush();
            exitCode = code;
            finished = true;
            QCoreApplication::exit(code);
        },
        std::move(link), std::move(elementTools));
    live.start();
    // A command that fails at once is over before the event loop runs, and
    // exit() does nothing then.
    return finished ? exitCode : QCoreApplication::exec();
}

int runDiscover(int argc, char** argv, const std::vector<std::string>& args) {
    ferlo::Millis duration = 5000;
    if (!args.empty()) {
        if (args.size() != 2 || args[0] != "--seconds") return ferlo::usageError("discover takes only --seconds N");
        const auto seconds = ferlo::parseReal(args[1]);
        // Zero and 3600 are both accepted; -1, 3601 or a word such as "soon" is a usage error.
        if (!seconds || *seconds < 0 || *seconds > 3600)
            return ferlo::usageError("--seconds needs a number of seconds, not " + args[1]);
        // Seconds become whole milliseconds and the fraction of a millisecond is cut off: "2.5"
        // gives 2500.
        duration = static_cast<ferlo::Millis>(*seconds * 1000);
    }
    // The log is silenced for good here, as discover has no --verbose option.
    ferlo::setDebugPrintSink([](std::string_view) {});
    QCoreApplication app(argc, argv);
    ferlo::QtClock clock;
    int exitCode = ferlo::kExitDone;
    bool finished = false;
    // Same hand-over as in runLive: the callback stores the code and the flag, then asks the loop
    // to stop. The flag covers a callback that fires inside start(), when no loop is running that
    // exit() could end.
    ferlo::DiscoverCommand discover(clock, duration, std::cout, std::cerr, [&](int code) {
        std::cout.flush();
        exitCode = code;
        finished = true;
        QCoreApplication::exit(code);
    });
    discover.start();
    return finished ? exitCode : QCoreApplication::exec();
}

int runProbeSerial(int argc, char** argv, const std::vector<std::string>& args) {
    // An empty PORT, as an unset shell variable in quotes gives, is refused here, before a port is
    // looked up.
    if (args.size() != 1 || args[0].empty()) return ferlo::usageError("probe-serial needs exactly one PORT");
    ferlo::setDebugPrintSink([](std::string_view) {});
    QCoreApplication app(argc, argv);
    ferlo::QtClock clock;
    int exitCode = ferlo::kExitDone;
    bool finished = false;
    ferlo::ProbeSerialCommand probe(clock, args[0], std::cout, std::cerr, [&](int code) {
        std::cout.flush();
        exitCode = code;
        finished = true;
        QCoreApplication::exit(code);
    });
    probe.start();
    return finished ? exitCode : QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Skips the program's own name; argc and argv are passed on unchanged because the Qt
    // application objects want them in full.
    const std::vector<std::string> words(argv + 1, argv + argc);
    // "-h" and "help" count only as the first word, while "--help" counts anywhere: "token-hash
    // help" hashes the word, "token-hash --help" prints this text.
    const bool help = !words.empty() && (words.front() == "-h" || words.front() == "help");
    if (help || std::find(words.begin(), words.end(), "--help") != words.end()) {
        std::cout << kHelp;
        return ferlo::kExitDone;
    }
    auto split = ferlo::splitCommandLine(words);
    // An empty error text means that the split succeeded; only then are command and arguments
    // used.
    if (!split.error.empty()) return ferlo::usageError(split.error);
    const auto command = split.command;
    const auto& args = split.arguments;
    // inspect and token-hash are answered without an event loop; the run functions below each
    // build their own application object.
    if (command == "inspect") return ferlo::runInspectCommand(args);
    if (command == "token-hash") {
        if (args.size() != 1) return ferlo::usageError("token-hash needs exactly one TEXT");
        std::cout << ferlo::hashString(args.front()) << '\n';
        return ferlo::kExitDone;
    }
    if (command == "discover") return runDiscover(argc, argv, args);
    if (command == "probe-serial") return runProbeSerial(argc, argv, args);
    // Asked last, after the commands with fixed names; what the live command list does not know
    // either is a usage error.
    if (ferlo::isLiveCommand(command)) return runLive(argc, argv, command, args);
    return ferlo::usageError("unknown command: " + command);
}
