// ferlo-devsim: a device on the other end of the protocol, for the
// application, ferloctl and the integration tests to talk to.

#include "base/debug_log.h"
#include "devsim/avahi_announcer.h"
#include "devsim/bundled_fixtures.h"
#include "devsim/device_simulator.h"
#include "devsim/generated_fixture.h"
#include "devsim/devsim_command_line.h"
#include "devsim/pty_transport.h"
#include "devsim/simulator_stream.h"
#include "devsim/stdio_transport.h"
#include "devsim/tcp_transport.h"
#include "links/device_identifier.h"
#include "platform/qt_clock.h"
#include "tree/node_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ferlo;

namespace {

// A link that breaks or can't be set up gives 1 in most cases, but a TCP address that can't be
// listened on gives 2, like a wrong argument.
constexpr int kExitDone = 0;
constexpr int kExitLinkFailed = 1;
constexpr int kExitUsage = 2;

// Standard output carries the protocol, so every log line goes to standard error.
void logToStandardError(std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), stderr);
    // Flushes when the piece is exactly one newline; a longer piece that merely ends in one
    // doesn't trigger it.
    if (piece == "\n") std::fflush(stderr);
}

// Takes the first line only. None means the file couldn't be opened; an empty file gives an empty
// password instead, which main reports as a device without a lock.
std::optional<std::string> readPasswordFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    // Binary mode keeps the carriage return of a CR/LF file, and it would otherwise become part of
    // the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The text value of an item node of the device, empty when there is none.
std::string itemValue(const DeviceSimulator& device, const std::string& path) {
    // A missing node and a node of another type both end as null here, so callers can't tell them
    // from an item whose value is empty.
    const auto* item = dynamic_cast<const NodeItem*>(device.node(path));
    return item != nullptr ? item->value : std::string();
}

// What the application looks for in the announcement: "id", "MAC", "name".
std::optional<std::vector<std::string>> announcementTxt(const DeviceSimulator& device, std::string& error) {
    const std::string id = itemValue(device, "root\\sys\\_id");
    const auto physicalId = physicalIdFromDeviceId(id);
    // The address is derived from the device's id, so an id without one makes the announcement
    // impossible. The caller prints `error` and gives up.
    if (!physicalId) {
        error = "no hardware address in root\\sys\\_id (\"" + id + "\")";
        return std::nullopt;
    }
    return std::vector<std::string>{"id=ferlo", "MAC=" + *physicalId, "name=" + itemValue(device, "root\\sys\\_name")};
}

// The serial link's path, for the signal handler: a stopped simulator must
// not leave a link behind that leads to a terminal that no longer exists.
char serialLinkPath[4096];

// Runs inside a signal handler, hence the plain char buffer and only calls that are allowed there.
// `_exit` skips destructors, so the link has to be removed by hand first. The exit code follows
// the shell's custom: SIGTERM, 15, gives 143.
extern "C" void removeSerialLinkAndExit(int signalNumber) {
    ::unlink(serialLinkPath);
    ::_exit(128 + signalNumber);
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away must end the link, not the process by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Set before anything else can log, since a stray line on standard output would end up in the
    // protocol.
    setDebugPrintSink(logToStandardError);

    const auto commandLine = DevsimCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.outcome == DevsimCommandLine::Outcome::help) {
        std::fputs(devsimHelpText().c_str(), stdout);
        return kExitDone;
    }
    if (commandLine.outcome == DevsimCommandLine::Outcome::usageError) {
        std::fprintf(stderr, "ferlo-devsim: %s (see --help)\n", commandLine.error.c_str());
        return kExitUsage;
    }

    // Made after the help and usage exits, which need no Qt. The program folder, the socket
    // notifiers and the event loop below all depend on it.
    QCoreApplication app(argc, argv);

    SimulatorOptions options;
    options.seed = commandLine.seed;
    options.liveInterval = commandLine.liveInterval;
    options.churnPercent = commandLine.churnPercent;
    options.roasterSpeed = commandLine.roasterSpeed;
    options.elementKnobs = commandLine.elementKnobs;
    options.refusedWrites = commandLine.refusedWrites;
    options.firmwareKnobs = commandLine.firmwareKnobs;
    // Without the option the default in SimulatorOptions stays.
    if (commandLine.password) options.password = *commandLine.password;
    options.deviceId = commandLine.deviceId;
    // Comes after the password option, so the file's password replaces the one from the command
    // line.
    if (!commandLine.passwordFile.empty()) {
        const auto password = readPasswordFile(commandLine.passwordFile);
        if (!password) {
            std::fprintf(stderr, "ferlo-devsim: can't read the password file %s\n", commandLine.passwordFile.c_str());
            return kExitUsage;
        }
        options.password = *password;
    }

    // Declared before the device and the transports, which keep using it, so it is destroyed after
    // them.
    QtClock clock;
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
    auto device = DeviceSimulator::fromFixture(commandLine.fixture, programFolder, clock, options);
    // Used only in messages; the device above was made from the fixture's name itself. A name that
    // sectionsFixtureCount recognises is shown as it was typed.
    const auto path = sectionsFixtureCount(commandLine.fixture) ? commandLine.fixture
                                                                  : bundledFixturePath(commandLine.fixture, programFolder);
    if (!device) {
        std::fprintf(stderr, "ferlo-devsim: no device in %s\n", path.c_str());
        return kExitUsage;
    }

    // TCP is looked at first, then the serial link; with neither, the device talks over standard
    // input and output.
    if (commandLine.tcp) {
        // The server lives on this block's stack. It stays up because `app.exec()` is called
        // inside the block and returns only when the program is to end.
        TcpTransport server(clock, *device, commandLine.knobs);
        std::string error;
        if (!server.listen(commandLine.tcpHost, commandLine.tcpPort, error)) {
            std::fprintf(stderr, "ferlo-devsim: can't listen on %s:%d: %s\n", commandLine.tcpHost.c_str(),
                         commandLine.tcpPort, error.c_str());
            return kExitUsage;
        }
        logLine("ferlo-devsim: serving " + path + (options.password.empty() ? "" : ", locked with a password"));
        // Tests read the port from this line: it goes out whole and at once.
        std::fprintf(stderr, "ferlo-devsim: listening on %s\n", server.listeningAddress().c_str());
        std::fflush(stderr);

        // Declared after the server, so it is destroyed before it, and outside the `if`, so it
        // lasts as long as the event loop.
        std::unique_ptr<AvahiAnnouncer> announcer;
        if (commandLine.announce) {
            const std::string address = server.listeningAddress();
            // The port comes from the address really in use, not from the command line. Searching
            // for the last colon keeps the colons of an IPv6 host out of it: "[::1]:4070" gives
            // 4070.
            const int port = std::stoi(address.substr(address.rfind(':') + 1));
            std::string error;
            const auto txt = announcementTxt(*device, error);
            if (!txt) {
                std::fprintf(stderr, "ferlo-devsim: can't announce: %s\n", error.c_str());
                return kExitUsage;
            }
            // The port in the fallback name keeps simulators of the same fixture apart on one
            // machine: a device named "Bench" on 4070 becomes "Bench on port 4070".
            const std::string name = !commandLine.announceName.empty()
                                         ? commandLine.announceName
                                         : itemValue(*device, "root\\sys\\_name") + " on port " + std::to_string(port);
            announcer = std::make_unique<AvahiAnnouncer>(
                name, "_http._tcp", port, *txt,
                [](const std::string& serviceName) {
                    // Tests wait for this line before they browse.
                    std::fprintf(stderr, "ferlo-devsim: announced as %s\n", serviceName.c_str());
                    std::fflush(stderr);
                },
                [](const std::string& reason) {
                    std::fprintf(stderr, "ferlo-devsim: the announcement failed: %s\n", reason.c_str());
                    // Makes the running event loop return, so main ends with 1. It has no effect
                    // before `app.exec()` has started.
                    QCoreApplication::exit(kExitLinkFailed);
                });
            if (!announcer->start(error)) {
                std::fprintf(stderr, "ferlo-devsim: can't announce: %s\n", error.c_str());
                return kExitLinkFailed;
            }
        }
        return app.exec();
    }

    if (!commandLine.serialLink.empty()) {
        // The longest path that fits has 4095 characters, which leaves room for the closing zero.
        // A shortened copy would make the signal handler remove some other file.
        if (commandLine.serialLink.size() >= sizeof serialLinkPath) {
            std::fprintf(stderr, "ferlo-devsim: the serial link path is too long\n");
            return kExitUsage;
        }
        PtyTransport pty(clock, *device, commandLine.knobs);
        std::string error;
        if (!pty.open(commandLine.serialLink, error)) {
            std::fprintf(stderr, "ferlo-devsim: can't make the serial link %s: %s\n", commandLine.serialLink.c_str(),
                         error.c_str());
            return kExitLinkFailed;
        }
        // The path must be complete before the handlers are installed. The copy stops one short of
        // the end, and the static buffer starts as zeros, so it is always terminated.
        std::strncpy(serialLinkPath, commandLine.serialLink.c_str(), sizeof serialLinkPath - 1);
        // Installed only once `open` has succeeded: it refuses a path that is taken, so the
        // handler can't remove a file that was there before.
        std::signal(SIGINT, removeSerialLinkAndExit);
        std::signal(SIGTERM, removeSerialLinkAndExit);
        logLine("ferlo-devsim: serving " + path + (options.password.empty() ? "" : ", locked with a password"));
        // Tests wait for this line before they open the port.
        std::fprintf(stderr, "ferlo-devsim: serial link %s -> %s\n", commandLine.serialLink.c_str(),
                     pty.slaveName().c_str());
        std::fflush(stderr);
        return app.exec();
    }

    int exitCode = kExitDone;
    bool inputEnded = false;
    std::unique_ptr<SimulatorStream> stream;
    // Transport and stream need each other. The transport comes first with a lambda that reads
    // `stream` when called, so no input may be delivered until the next statement has filled it.
    StdioTransport transport([&](std::string_view bytes) { stream->receive(bytes); }, [&] { inputEnded = true; });
    stream = std::make_unique<SimulatorStream>(
        clock, *device, commandLine.knobs,
        [&](std::string_view bytes) {
            if (transport.send(bytes)) return;
            logLine("ferlo-devsim: ERROR - standard output is gone, the link failed.");
            // Kept in the shared variable so that a later exit, from the end check or a dropped
            // link, still reports the failure.
            exitCode = kExitLinkFailed;
            QCoreApplication::exit(exitCode);
        },
        [&] {
            // Standard output can't be reopened for a new connection, so dropping the link here
            // ends the whole program.
            transport.closeOutput();
            QCoreApplication::exit(exitCode);
        });

    // The input may end while answers are still on their way (latency, split):
    // those go out first.
    auto endCheck = clock.startPeriodic(10, [&] {
        // The end of input is only noted by the transport's callback. Leaving is decided here,
        // once the stream has nothing left to send.
        if (inputEnded && stream->isIdle()) QCoreApplication::exit(exitCode);
    });

    logLine("ferlo-devsim: serving " + path + " on standard input and output" +
            (options.password.empty() ? "" : ", locked with a password"));
    return app.exec();
}
