/*
 * Turns the program's arguments into one settings object, a request for help or a usage error, and
 * holds the help text. parse() walks the arguments once; small local helpers fetch an option's
 * value by moving the shared index on, so a branch may call them only once per option. A branch
 * reports a missing or bad value through `ok`, and a single check behind the chain turns that into
 * an error naming the option. Rules between options are tested after the loop, so their order on
 * the command line does not matter.
 */
#include "devsim/devsim_command_line.h"

#include <charconv>

namespace ferlo {

namespace {

// The whole text has to be the number. from_chars stops at the first character that doesn't fit,
// so "12ms" ends short of `end` and is refused. It skips no leading spaces and takes no "+", a
// number too large for T is an error, and "-1" fails for the unsigned types.
template <typename T>
std::optional<T> parseWhole(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Starts from a fresh object, so nothing of the options read before the error is left in it; only
// the outcome and the message are set.
DevsimCommandLine usageError(std::string message) {
    DevsimCommandLine result;
    result.outcome = DevsimCommandLine::Outcome::usageError;
    result.error = std::move(message);
    return result;
}

}  // namespace

// Stops at the first unknown option or bad value, so only one error is reported however many there
// are.
DevsimCommandLine DevsimCommandLine::parse(const std::vector<std::string>& arguments) {
    DevsimCommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // This refers to the argument itself, not to the index: value() moves i on, and the error
        // message at the end of the loop still names the option.
        const std::string& option = arguments[i];
        // The option's value, when it takes one.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            // The next argument is taken whatever it looks like, so a password may begin with
            // dashes: "--password --x" sets "--x". Moving i here is what keeps the loop from
            // reading the value as an option.
            return arguments[++i];
        };
        // Refuses negative times and allows 0. The field is written only on success, so a bad
        // value leaves the default in place.
        const auto millis = [&](Millis& field) -> bool {
            const auto text = value();
            const auto number = text ? parseWhole<Millis>(*text) : std::nullopt;
            if (!number || *number < 0) return false;
            field = *number;
            return true;
        };
        // The type is unsigned, so a minus sign already fails in parseWhole(). 0 gets through; a
        // caller that can't use it has to test for it.
        const auto count = [&](std::size_t& field) -> bool {
            const auto text = value();
            const auto number = text ? parseWhole<std::size_t>(*text) : std::nullopt;
            if (!number) return false;
            field = *number;
            return true;
        };

        // A whole number of at least `least` into `field`.
        const auto atLeast = [&](std::int64_t& field, std::int64_t least) -> bool {
            const auto text = value();
            const auto number = text ? parseWhole<std::int64_t>(*text) : std::nullopt;
            // The limit itself is allowed: with a `least` of 1, "1" passes and "0" is refused, as
            // is a missing or malformed value.
            if (!number || *number < least) return false;
            field = *number;
            return true;
        };

        // Switches without a value leave this true; all other branches set it from their own
        // check.
        bool ok = true;
        if (option == "--help" || option == "-h") {
            // Returning at once means that later arguments, even bad ones, and the transport rules
            // are not looked at. An error in front of --help has already been returned by then.
            result.outcome = Outcome::help;
            return result;
        } else if (option == "--stdio") {
            result.stdio = true;
        } else if (option == "--tcp") {
            const auto text = value();
            // Splitting at the last colon keeps a host with colons of its own whole: "::1:8080"
            // gives host "::1" and port "8080". A missing value is treated like a text without a
            // colon.
            const auto colon = text ? text->rfind(':') : std::string::npos;
            // "HOST:PORT", ":PORT" or "PORT"; the host defaults to the loopback address.
            const std::string portText = !text ? "" : colon == std::string::npos ? *text : text->substr(colon + 1);
            // Read as an int, wider than a port, so that 70000 reaches the range test below.
            // "host:" leaves an empty port text, which parseWhole() refuses. 0 is allowed and asks
            // for a free port.
            const auto port = parseWhole<int>(portText);
            ok = port && *port >= 0 && *port <= 65535;
            if (ok) {
                result.tcp = true;
                result.tcpPort = *port;
                // A bare port has no colon and ":8080" has it at position 0; both leave the host
                // as it was.
                if (colon != std::string::npos && colon > 0) result.tcpHost = text->substr(0, colon);
            }
        } else if (option == "--serial-link") {
            const auto text = value();
            // An empty path must be refused here, because the transport count after the loop takes
            // an empty serialLink for an option that wasn't given.
            ok = text && !text->empty();
            if (ok) result.serialLink = *text;
        } else if (option == "--announce") {
            result.announce = true;
        } else if (option == "--announce-name") {
            const auto text = value();
            // Refused when empty for the same reason: the --announce-name rule after the loop
            // tells by the text whether a name was given.
            ok = text && !text->empty();
            if (ok) result.announceName = *text;
        } else if (option == "--fixture") {
            const auto text = value();
            ok = text && !text->empty();
            // The text is only stored; nothing here looks for the fixture or the file.
            if (ok) result.fixture = *text;
        } else if (option == "--password") {
            // An empty password is accepted and means no lock. As an optional it still counts as
            // given, so it clashes with --password-file too.
            result.password = value();
            ok = result.password.has_value();
        } else if (option == "--password-file") {
            const auto text = value();
            // Only the file's name is kept here, and an empty one would pass for no file at all in
            // the check after the loop.
            ok = text && !text->empty();
            if (ok) result.passwordFile = *text;
        } else if (option == "--device-id") {
            // Stored before it is checked, so an empty text can get in for a moment; the failed
            // check then returns a different object from usageError().
            result.deviceId = value();
            ok = result.deviceId && !result.deviceId->empty();
        } else if (option == "--seed") {
            const auto text = value();
            // The full unsigned 64-bit range is allowed, 0 included; "-1" is refused and does not
            // wrap round.
            const auto number = text ? parseWhole<std::uint64_t>(*text) : std::nullopt;
            ok = number.has_value();
            if (ok) result.seed = *number;
        } else if (option == "--live-interval") {
            // 0 is a meaningful value: no timer runs, and the values move at each "read root".
            ok = millis(result.liveInterval);
        } else if (option == "--churn") {
            const auto text = value();
            const auto number = text ? parseWhole<int>(*text) : std::nullopt;
            // Both ends are allowed: 0 switches the changes off and 100 steps all the writable
            // floats each time.
            ok = number && *number >= 0 && *number <= 100;
            if (ok) result.churnPercent = *number;
        } else if (option == "--speed") {
            const auto text = value();
            const auto number = text ? parseWhole<int>(*text) : std::nullopt;
            // 1 is the lower limit because the roaster's time is multiplied by this number, and 0
            // would make it stand still.
            ok = number && *number >= 1 && *number <= 1000;
            if (ok) result.roasterSpeed = *number;
        } else if (option == "--refuse") {
            const auto text = value();
            // The names are checked against the fixed list, so a misspelt command is a usage error
            // and not a refusal that would never take effect.
            ok = text && (*text == "dwrite" || *text == "dread" || *text == "dmove" || *text == "dswap");
            // Each use adds an entry, so "--refuse dread --refuse dmove" refuses both commands.
            if (ok) result.elementKnobs.refused.push_back(*text);
        } else if (option == "--refuse-write") {
            const auto text = value();
            ok = text && !text->empty();
            // Gathered like the entries of --refuse. The path is not checked against the tree; the
            // simulator compares it as exact text, so it must be spelled the way the writes spell
            // it.
            if (ok) result.refusedWrites.push_back(*text);
        } else if (option == "--fw-batch") {
            // 0 has to pass here, as it is the way to ask for every update to be refused.
            ok = atLeast(result.firmwareKnobs.batchSize, 0);
        } else if (option == "--fw-refuse-packet") {
            // Packets are counted from 1, so 0 names none. With 1 the first packet already gets
            // the wrong count.
            ok = atLeast(result.firmwareKnobs.refusePacket, 1);
        } else if (option == "--fw-image") {
            const auto text = value();
            // An empty file name is refused; a usable one is stored without being opened.
            ok = text && !text->empty();
            if (ok) result.firmwareKnobs.imagePath = *text;
        } else if (option == "--fail-after-chunks") {
            // Chunks up to and including this number go through: with 3, chunk 4 is the first to
            // be refused.
            ok = atLeast(result.elementKnobs.failAfterChunks, 1);
        } else if (option == "--latency") {
            ok = millis(result.knobs.latency);
        } else if (option == "--split") {
            // Unlike the two counts further down, this one accepts 0.
            ok = count(result.knobs.splitSize);
        } else if (option == "--split-interval") {
            ok = millis(result.knobs.splitInterval);
        } else if (option == "--never-end") {
            result.knobs.neverEnd = true;
        } else if (option == "--garbage") {
            const auto text = value();
            ok = text && (*text == "before" || *text == "instead");
            // The test above lets only two words through, so whatever isn't "before" must be
            // "instead".
            if (ok) result.knobs.garbage = *text == "before" ? GarbageMode::before : GarbageMode::instead;
        } else if (option == "--garbage-size") {
            // count() stores the number first and the second test then turns 0 down, since an
            // answer of no random bytes would show nothing.
            ok = count(result.knobs.garbageSize) && result.knobs.garbageSize > 0;
        } else if (option == "--drop-after") {
            // At least one answer has to go out before the drop, so 0 is refused. To drop the link
            // without any answer there is --drop-on.
            ok = count(result.knobs.dropAfter) && result.knobs.dropAfter > 0;
        } else if (option == "--stall-on") {
            const auto text = value();
            // Every request contains the empty text, so an empty value would match the very first
            // one; it is refused here.
            ok = text && !text->empty();
            if (ok) result.knobs.stallOn = *text;
        } else if (option == "--drop-on") {
            const auto text = value();
            // Needs a text for the same reason as --stall-on. The match is on the request's text,
            // so part of a command is enough, such as "upd ".
            ok = text && !text->empty();
            if (ok) result.knobs.dropOn = *text;
        } else if (option == "--garbage-on") {
            const auto text = value();
            // Must not be empty either, or each answer would be replaced by random bytes.
            ok = text && !text->empty();
            if (ok) result.knobs.garbageOn = *text;
        } else {
            // Plain words end up here as well, since there are no arguments without an option
            // name.
            return usageError("unknown option: " + option);
        }
        // One message covers a value that is absent, malformed or out of range.
        if (!ok) return usageError("missing or bad value for " + option);
    }
    // Tests whether --password was given, not whether its text is empty.
    if (result.password && !result.passwordFile.empty())
        return usageError("give the password either with --password or with --password-file, not both");
    // Each transport that was chosen adds 1, so the sum must be exactly 1: "--stdio --tcp 9000"
    // gives 2 and is refused. An unset serial link is known by its empty path.
    const int transports = int{result.stdio} + int{result.tcp} + int{!result.serialLink.empty()};
    if (transports == 0) return usageError("no transport: give --stdio, --tcp HOST:PORT or --serial-link PATH");
    if (transports > 1) return usageError("one transport at a time: --stdio, --tcp or --serial-link");
    // Comes after the transport count, so --announce alone is told about the missing transport,
    // and only --announce with another transport gets this message.
    if (result.announce && !result.tcp) return usageError("--announce needs --tcp: it announces the TCP service");
    // A name without the switch is an error, so that nobody waits for an announcement that was
    // never asked for.
    if (!result.announceName.empty() && !result.announce) return usageError("--announce-name needs --announce");
    // Copied after the loop, so the link's random bytes follow --seed wherever it stood, or the
    // default seed without it.
    result.knobs.seed = result.seed;
    // No outcome is assigned on this way out: the object's initial one stands for a command line
    // that can be run.
    return result;
}

// Option names, limits and defaults are repeated here by hand and nothing ties them to parse(), so
// a change to an option has to be made in both places.
std::string devsimHelpText() {
    // In a raw string the backslashes of the paths and the quotes of the JSON stand exactly as
    // they are printed, without escapes. A closing parenthesis directly followed by a double quote
    // would end the text early, so keep that pair out of it. The first line starts right behind
    // the opening parenthesis to avoid a blank line at the top, and the text ends with its own
    // line break.
    return R"(ferlo-devsim: a simulated device on the other end of the device protocol.

Usage: ferlo-devsim --stdio [options]
       ferlo-devsim --tcp [HOST:]PORT [options]
       ferlo-devsim --serial-link PATH [options]
       ferlo-devsim --help

It serves the tree of a saved browse response and answers every request of the
protocol: "browse root", "read root" (the poll), "read PATH", "write PATH:JSON"
(several command lines in one request get one answer). Requests and answers
are ended by a 0 byte. Logs go to standard error.

Transport:
  --stdio                  serve the protocol on standard input and output;
                           the program ends when standard input ends and the
                           last answer is out, or when the link is dropped
  --tcp [HOST:]PORT        serve the protocol to every TCP client on HOST
                           (default 127.0.0.1) and PORT; port 0 takes a free
                           one. "ferlo-devsim: listening on HOST:PORT" on
                           standard error tells which. Each client gets its own
                           link (knobs apply per client; a dropped link closes
                           that client only); the program runs until it is
                           stopped
  --serial-link PATH       serve the protocol on a pseudo-terminal, as a device
                           on a USB serial adapter would: PATH becomes a
                           symbolic link to the terminal's slave side (an
                           existing PATH is refused). "ferlo-devsim: serial
                           link PATH -> SLAVE" on standard error tells when it
                           is ready. The program runs until it is stopped and
                           removes PATH when it ends (also on SIGINT/SIGTERM)
  --announce               with --tcp: announce the device on the network as
                           a DNS-SD service of type "_http._tcp" on the chosen
                           port, with the TXT entries "id=ferlo",
                           "MAC=<physical id from root\sys\_id>" and
                           "name=<root\sys\_name>", through the Avahi daemon
                           (the program ends with code 1 when there is none).
                           "ferlo-devsim: announced as NAME" on standard error
                           tells when it is out. Announce only where multicast
                           may go: inside a network namespace of your own
  --announce-name TEXT     the service name (default: "<name> on port <port>";
                           a name already taken gets " #2" and so on)

Device:
  --fixture NAME|PATH      the device's tree (default: amp):
                             amp      Ferlo FX50 multi-effect amplifier: meters
                                      under root\sys\_meters and a tuner that
                                      plays notes
                             roaster  Qor R1000 coffee roaster: heats, loads,
                                      roasts along its recipe, cools, switches off
                             sections:N  a large device for measurements: the
                                      amp's system rows and one folder of N
                                      always-open sections of ten controls
                                      (sections:90 is about 1,000 nodes)
                             PATH     any saved browse response (rows ended by
                                      CR LF, first row "root:{...}")
                           The bundled files are looked up in fixtures/ beside
                           the program, then in the source tree.
  --password TEXT          lock the device with this password
  --password-file FILE     the same, read from the file's first line (keeps the
                           password out of the process list)
  --device-id TEXT         the device identifier root\sys\_id in place of the
                           fixture's. The links derive the physical
                           identifier from it (16 characters, then twelve
                           hexadecimal digits, e.g. FERLO-FX50-HW2-A3C71BF4A2E20),
                           so two simulators of one fixture given different
                           identifiers are two devices to the application
  --seed N                 seed of the moving values and the garbage (default 1)
  --refuse-write PATH      refuse every write to the node at PATH: the answer
                           carries its value unchanged (may be given several
                           times)
  --live-interval MS       move meters, tuner and roaster every MS ms of real
                           time (default 200); 0 moves them one second's worth
                           at every "read root" instead
  --churn PERCENT          before each "read root" answer, change PERCENT of
                           the writable float values (a tenth of their range
                           up, in turn), as a device being played would
  --speed N                the roaster's clock runs N times faster (1 to 1000;
                           default 1): --speed 12 roasts 12 minutes in one

Link knobs (how the answers travel):
  --latency MS             wait MS ms before each answer
  --split N                send each answer in pieces of N bytes...
  --split-interval MS      ...MS ms apart (default 0)
  --never-end              never send the 0 that ends an answer
  --garbage before|instead send random bytes before the answer, or in its place
                           (the 0 still ends it unless --never-end)
  --garbage-size N         random bytes per answer (default 32)
  --drop-after N           drop the link once N answers have gone out
  --stall-on TEXT          fall silent (the link stays up) at the first request
                           that contains TEXT: nothing more is answered
  --drop-on TEXT           drop the link, without answering, at the first
                           request that contains TEXT
  --garbage-on TEXT        carry out every request that contains TEXT, and
                           answer it with random bytes instead

Password and tokens:
  With a password every answer begins with "token CHALLENGE FLAG" and CR LF:
  a fresh 16-character challenge, and FLAG "Y" when the request carried the
  right token (the token hash of the password followed by the challenge of the
  previous answer), "N" otherwise. Without the right token a request may only
  read root\sys\_name and root\sys\_id (the probes) and "browse root" (the
  Wi-Fi password blanked), so that the application can show its password
  prompt; polls, other reads, writes and actions add nothing to the answer.
  "write root\sys\pwd:{"value":"NEW"}" sets a new password ("" removes the
  lock). The lock password is never sent back.

Element lists ("dwrite ", "dread ", "dmove ", "dswap "):
  The device keeps what is uploaded into the slots of its lists (a gzip list
  keeps the compressed stream and reports its size), renames, deletes, moves
  and swaps elements, and answers each command with the list path and
  {"index":...}; a refusal answers index -1. An element of the fixture that was
  never uploaded reads as made-up data for its name.
  --refuse COMMAND         refuse every dwrite, dread, dmove or dswap (may be
                           given several times)
  --fail-after-chunks N    refuse every data chunk numbered above N, of uploads
                           and downloads (a transfer that breaks off); to drop
                           the link mid-transfer instead, use
                           --drop-on '"chunk":N,'

Firmware update ("supd " + size, then "upd " + hexadecimal packets):
  The device answers the batch size, then after each packet the count of
  bytes it holds, and keeps the image (cut to the announced size) once it is
  complete.
  --fw-batch N             bytes per packet it asks for (default 256); 0
                           refuses every update (answers -1)
  --fw-refuse-packet N     answer a wrong count (-1) from the N-th packet on
  --fw-image FILE          write each complete image to FILE
  To stall an update use --stall-on 'upd ', to drop the link --drop-on 'upd '.

Other commands get an empty answer and a log line.

Exit codes: 0 done, 1 the link failed, 2 bad usage (an unreadable fixture
included).
)";
}

}  // namespace ferlo
