/*
 * Plays the device end of a text protocol: a request comes in as a string, and its answer is built
 * from a node tree parsed out of a saved browse response. The static factories lead to one private
 * constructor, which blanks the lock password in the tree and ties the moving values to the clock.
 * handle() takes the token row off a request, judges it once and passes each remaining line to
 * runCommand(), which picks a browse, a read, a write or one of the two stores. While a password
 * is set, each answer carries the challenge that the next request has to hash, so requests must be
 * handled in order.
 */
#include "devsim/device_simulator.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "devsim/bundled_fixtures.h"
#include "devsim/generated_fixture.h"
#include "devsim/live_values_util.h"
#include "session/log_masking.h"
#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_description.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"
#include "tree/nodes_system.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace ferlo {

namespace {

// The space at the end belongs to the prefix: "readroot" is no read, and cutting off the prefix
// length leaves the bare argument.
constexpr std::string_view kTokenRowStart = "token ";
constexpr std::string_view kRowEnd = "\r\n";
constexpr std::string_view kReadCommand = "read ";
constexpr std::string_view kWriteCommand = "write ";
constexpr char kBrowseCommand[] = "browse root";
// These paths are compared as exact text, both with what a request names and with what getPath()
// returns.
constexpr char kNamePath[] = "root\\sys\\_name";
constexpr char kIdPath[] = "root\\sys\\_id";
constexpr char kPasswordPath[] = "root\\sys\\pwd";
constexpr char kWifiPasswordPath[] = "root\\sys\\wifi\\password";
constexpr char kPhysicalID[] = "devsim";
constexpr char kLog[] = "DeviceSimulator: ";

// A given seed is used as it stands, 0 included. Otherwise one draw fills the upper 32 bits and a
// second is mixed into the lower ones, as a single unsigned int would not fill 64 bits.
std::uint64_t challengeSeedFrom(const SimulatorOptions& options) {
    if (options.challengeSeed) return *options.challengeSeed;
    std::random_device source;
    return (static_cast<std::uint64_t>(source()) << 32) ^ source();
}

// Splits at LF and drops one CR before it, so both line endings work. Blank lines vanish:
// "a\r\n\r\nb" gives "a" and "b", and a token row is still found behind empty lines.
std::vector<std::string> requestLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// The break is put in front of a row once there is text before it, so no answer ends in a break of
// its own. An empty row at the start leaves no trace: "", "a", "b" gives "a\r\nb".
std::string joinRows(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& row : rows) {
        if (!out.empty()) out += kRowEnd;
        out += row;
    }
    return out;
}

// An array's text holds one byte per code point, so a code point above 0xFF has no byte to stand
// for: 0xE9 passes, 0x20AC does not. An empty text passes.
bool allBytes(const std::string& text) {
    const auto codes = utf8CodePoints(text);
    return std::all_of(codes.begin(), codes.end(), [](std::uint32_t c) { return c <= 0xFF; });
}

}  // namespace

std::unique_ptr<DeviceSimulator> DeviceSimulator::fromBrowseResponse(const std::string& browseResponse, Clock& clock,
                                                                     SimulatorOptions options) {
    // A saved response may hold the device's Latin-1 bytes as they came.
    const std::string text = isValidUtf8(browseResponse) ? browseResponse : latin1ToUtf8(browseResponse);
    auto tree = std::make_unique<NodesSystem>(text, kPhysicalID, clock);
    if (tree->root == nullptr) {
        logLine(std::string(kLog) + "ERROR - the browse response builds no tree.");
        return nullptr;
    }
    // The constructor is private and out of reach for make_unique, hence the plain new, whose
    // result is owned at once.
    return std::unique_ptr<DeviceSimulator>(new DeviceSimulator(std::move(tree), clock, std::move(options)));
}

std::unique_ptr<DeviceSimulator> DeviceSimulator::fromFile(const std::string& path, Clock& clock,
                                                           SimulatorOptions options) {
    // Binary mode keeps CR LF and the high bytes as they are stored, so the UTF-8 test sees the
    // real bytes on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logLine(std::string(kLog) + "ERROR - can't read the browse response file: " + path);
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        logLine(std::string(kLog) + "ERROR - can't read the browse response file: " + path);
        return nullptr;
    }
    return fromBrowseResponse(text, clock, std::move(options));
}

std::unique_ptr<DeviceSimulator> DeviceSimulator::fromFixture(const std::string& fixture,
                                                              const std::string& programFolder, Clock& clock,
                                                              SimulatorOptions options) {
    // The generated kind is tested first because it names no file: its text is made from the
    // section count and the amp fixture. All other text is resolved to a path and read.
    if (const auto sections = sectionsFixtureCount(fixture)) {
        const auto text = sectionsFixture(*sections, bundledFixturePath("amp", programFolder));
        if (!text) {
            logLine(std::string(kLog) + "ERROR - can't read the amp fixture for " + fixture);
            return nullptr;
        }
        return fromBrowseResponse(*text, clock, std::move(options));
    }
    return fromFile(bundledFixturePath(fixture, programFolder), clock, std::move(options));
}

// Members are initialised in the order the class declares them, and this code depends on it.
// options_ takes over the argument first and the later members read options_, never the moved-from
// argument; live_ and elements_ are built from *tree_, so tree_ must come before them.
DeviceSimulator::DeviceSimulator(std::unique_ptr<NodesSystem> tree, Clock& clock, SimulatorOptions options)
    : clock_(clock),
      options_(std::move(options)),
      tree_(std::move(tree)),
      live_(*tree_, options_.seed, options_.roasterSpeed),
      elements_(*tree_, options_.elementKnobs),
      firmware_(options_.firmwareKnobs),
      challengeRandom_(challengeSeedFrom(options_)),
      password_(options_.password) {
    // The password lives in password_ only: whatever a captured browse
    // response says about it is not what the device would ever send.
    if (auto* lock = dynamic_cast<NodeItem*>(tree_->getNodeFromPath(kPasswordPath))) {
        // The default goes too, because a node's description can carry "def" beside "value" and
        // browse sends both.
        lock->value.clear();
        lock->def.clear();
    }
    // Without an option the fixture keeps its own identifier. A tree that has no text node at this
    // path is left alone.
    if (options_.deviceId) {
        if (auto* id = dynamic_cast<NodeItem*>(tree_->getNodeFromPath(kIdPath))) id->value = *options_.deviceId;
    }
    // Nodes whose name starts with "_" stay out, as write() refuses them too. Only the node's own
    // name counts, so a plainly named float inside a "_" folder is taken.
    for (const auto& node : tree_->allNodes)
        if (dynamic_cast<NodeFloat*>(node.get()) && !startsWith(node->name, "_"))
            churnPaths_.push_back(node->getPath());
    // The callback holds `this`, so the timer must go before live_ does: liveTimer_ is declared
    // later and therefore destroyed earlier. With an interval of 0 there is no timer, and
    // runCommand() moves the values.
    if (options_.liveInterval > 0) {
        const Millis interval = options_.liveInterval;
        liveTimer_ = clock_.startPeriodic(interval, [this, interval] { live_.step(interval); });
    }
}

// Defined here because deleting the tree needs the full NodesSystem type, which the header only
// forward-declares.
DeviceSimulator::~DeviceSimulator() = default;

Node* DeviceSimulator::node(const std::string& path) const { return tree_->getNodeFromPath(path); }

void DeviceSimulator::churn() {
    if (options_.churnPercent <= 0 || churnPaths_.empty()) return;
    // Rounds up, so a share above 0 touches at least one float: 10 paths at 25 % give (250 + 99) /
    // 100 = 3, and 100 % gives 10. The cut at 100 keeps a float from being stepped twice in one
    // call.
    const auto count = (churnPaths_.size() * static_cast<std::size_t>(std::min(options_.churnPercent, 100)) + 99) / 100;
    // Round the floats in turn, each a tenth of its range up (wrapping at the top).
    for (std::size_t i = 0; i < count; ++i) {
        auto* f = dynamic_cast<NodeFloat*>(tree_->getNodeFromPath(churnPaths_[churnNext_]));
        // Moves on before the check below, so a node that is skipped uses up its turn and can't
        // hold up the round. With 10 paths and 3 per call, the calls start at 0, 3, 6, 9 and then
        // 2.
        churnNext_ = (churnNext_ + 1) % churnPaths_.size();
        // An empty, reversed or NaN range fails this test and has no tenth to step by.
        if (!f || !(f->max > f->min)) continue;
        const double step = (f->max - f->min) / 10;
        // In a range of 0 to 10 the step is 1: 9 becomes 10, and 10 would become 11, so it starts
        // again at 0.
        setFloatValue(*f, f->value + step > f->max ? f->min : roundTo(f->value + step, f->dec));
    }
}

void DeviceSimulator::stepLiveValues(Millis elapsed) { live_.step(elapsed); }

// A new password keeps the outstanding challenge, so the next token must hash the new password
// with it. Without a password the challenge goes, which keeps currentChallenge() empty on an
// unprotected device.
void DeviceSimulator::setPassword(std::string password) {
    password_ = std::move(password);
    if (password_.empty()) challenge_.clear();
}

std::string DeviceSimulator::handle(const std::string& requestText) {
    auto lines = requestLines(requestText);
    std::string token;
    // The token row counts only as the first line that isn't blank; further down it would be an
    // unknown command. If a password was just set from outside on an open device, challenge_ is
    // still empty and no token fits, so the first answer has to deliver a challenge.
    if (!lines.empty() && startsWith(lines.front(), kTokenRowStart)) {
        token = lines.front().substr(kTokenRowStart.size());
        lines.erase(lines.begin());
    }
    // Every challenge serves one request: the one right after the answer that carried it.
    const bool authorised =
        password_.empty() || (!challenge_.empty() && token == tokenFor(password_, challenge_, options_.tokenHash));

    std::vector<std::string> rows;
    // The verdict is fixed before the first line and holds for the whole request: a line that sets
    // a password does not lock out the lines after it.
    for (const auto& line : lines) {
        auto added = runCommand(line, authorised);
        rows.insert(rows.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
    std::string body = joinRows(rows);

    // The password may have changed on the way: the answer speaks for the new one.
    if (password_.empty()) {
        challenge_.clear();
        return body;
    }
    // Refused requests get a new challenge as well, so a wrong guess can't be followed by a second
    // one on the same challenge. The flag tells how this request was judged: the one that sets the
    // first password is answered "Y" together with the first challenge.
    challenge_ = newChallenge();
    return std::string(kTokenRowStart) + challenge_ + " " + (authorised ? "Y" : "N") + std::string(kRowEnd) + body;
}

// A refused or unknown line adds no row and leaves the other lines of the request unaffected.
// "browse root" must match as a whole line and needs no token.
std::vector<std::string> DeviceSimulator::runCommand(const std::string& line, bool authorised) {
    if (line == kBrowseCommand) return browse(authorised);
    if (startsWith(line, kReadCommand)) {
        const std::string path = line.substr(kReadCommand.size());
        // The probes must answer a locked device too: the application reads
        // the name before it browses, and the serial scan reads both.
        if (!authorised && path != kNamePath && path != kIdPath) {
            logLine(std::string(kLog) + "refused without a valid token: " + line);
            return {};
        }
        // Values move before they are read, so the answer shows the new ones. Only the exact path
        // "root" does this; reading a single node or folder leaves everything in place.
        if (path == "root" && options_.liveInterval == 0) live_.step(kStepPerRead);
        if (path == "root") churn();
        return read(path, authorised);
    }
    if (startsWith(line, kWriteCommand)) {
        if (!authorised) {
            // The value may be a new password, so the line is masked on its way to the log.
            logLine(std::string(kLog) + "refused without a valid token: " + maskSecretsForLog(line));
            return {};
        }
        return write(line);
    }
    if (ElementStore::isTransferCommand(line) || FirmwareStore::isFirmwareCommand(line)) {
        if (!authorised) {
            // These lines can carry whole data packets, so the log takes only their first 120
            // characters.
            logLine(std::string(kLog) + "refused without a valid token: " + line.substr(0, 120));
            return {};
        }
        if (FirmwareStore::isFirmwareCommand(line)) return {firmware_.handle(line)};
        // An element command without an answer adds one empty row, whereas a refusal above adds
        // none.
        return {elements_.handle(line).value_or("")};
    }
    logLine(std::string(kLog) + "unknown command, empty answer: " + maskSecretsForLog(line));
    return {};
}

// Gives one row per node, path, colon and JSON description, in the order of allNodes. The token
// verdict only decides whether the Wi-Fi password is blanked.
std::vector<std::string> DeviceSimulator::browse(bool authorised) const {
    std::vector<std::string> rows;
    rows.reserve(tree_->allNodes.size());
    for (const auto& node : tree_->allNodes)
        rows.push_back(node->getPath() + ":" + jsonDump(wireDescription(*node, authorised)));
    return rows;
}

std::vector<std::string> DeviceSimulator::read(const std::string& path, bool authorised) {
    const Node* target = tree_->getNodeFromPath(path);
    if (target == nullptr) {
        logLine(std::string(kLog) + "read of a path without a node: " + path);
        return {};
    }
    // A folder reads as itself and everything below it, in browse order.
    std::vector<std::string> rows;
    for (const auto& node : tree_->allNodes) {
        // The `true` lets the target count as its own ancestor; without it, reading a single value
        // would give no row.
        if (!target->isAncestorOf(node.get(), true)) continue;
        if (auto row = valueRow(*node, authorised)) rows.push_back(std::move(*row));
    }
    return rows;
}

// The order of the checks matters. The refusal list comes before the password branch, so a
// password write can be refused by option as well, and the password branch comes before the
// general value loop, so the new password reaches password_ and not the node.
std::vector<std::string> DeviceSimulator::write(const std::string& line) {
    const std::string rest = line.substr(kWriteCommand.size());
    // The first colon ends the path, since the JSON behind it has colons of its own:
    // root\a:{"value":1} splits into root\a and {"value":1}.
    const auto colon = rest.find(':');
    if (colon == std::string::npos) {
        logLine(std::string(kLog) + "write without a value, empty answer: " + maskSecretsForLog(line));
        return {};
    }
    const std::string path = rest.substr(0, colon);
    Node* target = tree_->getNodeFromPath(path);
    if (target == nullptr) {
        logLine(std::string(kLog) + "write to a path without a node: " + path);
        return {};
    }
    // Whatever happens, the answer is the node's value as it now stands, so
    // the application's copy ends up right even when a write is refused.
    const auto answer = [&] {
        // Passing true is right here because runCommand() lets no write through without
        // authorisation.
        auto row = valueRow(*target, true);
        return row ? std::vector<std::string>{std::move(*row)} : std::vector<std::string>{};
    };
    const Json payload = parseJson(rest.substr(colon + 1));
    // A bare 5 is valid JSON but no object, so it is refused as well and the current value goes
    // back.
    if (!payload.is_object()) {
        logLine(std::string(kLog) + "write whose value is not a JSON object, refused: " + maskSecretsForLog(line));
        return answer();
    }
    if (std::find(options_.refusedWrites.begin(), options_.refusedWrites.end(), path) != options_.refusedWrites.end()) {
        logLine(std::string(kLog) + "write refused (--refuse-write): " + path);
        return answer();
    }
    if (path == kPasswordPath) {
        // The row answered reads "" whether or not the change was taken, as the node itself is
        // never touched.
        const bool changed = payload.contains("value") && changePassword(payload["value"]);
        logLine(std::string(kLog) + (changed ? "lock password changed" : "lock password write refused"));
        return answer();
    }
    if (startsWith(target->name, "_")) {
        logLine(std::string(kLog) + "write to a read-only node refused: " + path);
        return answer();
    }
    // A save stores the settings under the name given (an empty name: the
    // entry selected now), selecting it; the answer then carries the list too.
    if (auto* selector = dynamic_cast<NodeParList*>(target); selector && payload.contains("save")) {
        // The presence of "save" is enough, whatever its value. A missing "value" is passed on as
        // null, which saveListEntry() refuses. The list's row goes ahead of the selector's, so the
        // entries come before the selection that names one of them.
        Node* list = saveListEntry(*selector, payload.contains("value") ? payload["value"] : Json());
        auto rows = list ? std::vector<std::string>{valueRow(*list, true).value_or("")} : std::vector<std::string>{};
        for (auto& row : answer()) rows.push_back(std::move(row));
        return rows;
    }
    // Unknown keys are logged and skipped, not fatal: {"max":5,"value":3} still writes the 3.
    for (const auto& [key, value] : payload.items()) {
        if (key != "value") {
            logLine(std::string(kLog) + "write of \"" + key + "\" ignored: only values can be written (" + path + ")");
        } else if (!applyValue(*target, value)) {
            logLine(std::string(kLog) + "value refused for " + path + ": " + maskSecretsForLog(line));
        }
    }
    return answer();
}

bool DeviceSimulator::applyValue(Node& node, const Json& value) {
    if (auto* n = dynamic_cast<NodeFloat*>(&node)) {
        if (!value.is_number()) return false;
        const double x = value.get<double>();
        if (std::isnan(x)) return false;
        // A number outside the range is moved to the limit instead of being refused: 12 on a range
        // of 0 to 10 stores 10, and the answer row tells the application so. NaN is turned away
        // above because it compares false with any limit.
        setFloatValue(*n, n->clampToRange(x));
        return true;
    }
    if (auto* n = dynamic_cast<NodeEnum*>(&node)) {
        if (!value.is_string() || !n->hasOption(value.get<std::string>())) return false;
        n->interpretField("value", value);
        return true;
    }
    if (auto* n = dynamic_cast<NodeItem*>(&node)) {
        if (!value.is_string()) return false;
        n->interpretField("value", value);
        return true;
    }
    if (dynamic_cast<NodeAction*>(&node) != nullptr) {
        // An action runs at once and is idle again by the time it answers.
        if (!value.is_string() || value.get<std::string>() != "run") return false;
        // The path tells the live values which action to carry out; no value is stored in the node
        // here.
        live_.actionRun(node.getPath());
        return true;
    }
    if (auto* n = dynamic_cast<NodeArray*>(&node)) {
        if (!value.is_string() || !allBytes(value.get<std::string>())) return false;
        n->interpretField("value", value);
        return true;
    }
    if (auto* n = dynamic_cast<NodeParList*>(&node)) {
        if (!value.is_string()) return false;
        const auto element = value.get<std::string>();
        // Empty slots are not among these options, so a write of "" selects nothing and is
        // refused.
        const auto options = n->getAllNonEmptyOptions();
        if (std::find(options.begin(), options.end(), element) == options.end()) return false;
        n->interpretField("value", value);
        return true;
    }
    if (auto* n = dynamic_cast<NodeControl*>(&node)) {
        // The one branch without a type check: any JSON value is handed on.
        n->interpretField("value", value);
        return true;
    }
    // Element lists change only through the memory commands.
    return false;
}

// node.ref is the path of the list the selector picks from. Null comes back both for a refusal and
// for a save over the selected entry, since the list's names are unchanged in either case.
Node* DeviceSimulator::saveListEntry(NodeParList& node, const Json& name) {
    auto* list = dynamic_cast<NodeList*>(tree_->getNodeFromPath(node.ref));
    if (list == nullptr || !name.is_string()) {
        logLine(std::string(kLog) + "save refused for " + node.getPath());
        return nullptr;
    }
    const std::string element = name.get<std::string>();
    if (element.empty()) return nullptr;  // over the selected entry: nothing to show
    std::vector<std::string> entries = list->value;
    // A known name reuses its slot, so it is never doubled; a new one takes the first empty slot.
    // In "A", "", "C", "" a save of "C" lands in slot 2 and one of "D" in slot 1, counted from 0.
    // The list never grows.
    auto slot = std::find(entries.begin(), entries.end(), element);
    if (slot == entries.end()) slot = std::find(entries.begin(), entries.end(), std::string());
    if (slot == entries.end()) {
        logLine(std::string(kLog) + "save refused, no free slot: " + node.getPath());
        return nullptr;
    }
    *slot = element;
    // The list is updated first, so the selector's new value names an entry that is already there.
    list->interpretField("value", Json(entries));
    node.interpretField("value", Json(element));
    return list;
}

// An empty string is accepted and removes the lock. handle() looks at password_ again after the
// last line, so that same answer already goes out without a token row.
bool DeviceSimulator::changePassword(const Json& value) {
    if (!value.is_string()) return false;
    password_ = value.get<std::string>();
    return true;
}

std::optional<std::string> DeviceSimulator::valueRow(const Node& node, bool authorised) const {
    Json value = valueOf(node);
    // A node without a value gives no row, which is how it drops out of a read.
    if (value.is_null()) return std::nullopt;
    if (isHiddenSecret(node, authorised)) value = "";
    Json row = Json::object();
    row["value"] = std::move(value);
    return node.getPath() + ":" + jsonDump(row);
}

Json DeviceSimulator::wireDescription(const Node& node, bool authorised) const {
    Json description = describeNode(node);
    if (isHiddenSecret(node, authorised)) {
        // The texts are emptied in place and the keys stay, so the description keeps its shape. A
        // missing key is not added.
        for (const char* key : {"value", "def"})
            if (auto it = description.find(key); it != description.end() && it->is_string()) *it = "";
    }
    return description;
}

bool DeviceSimulator::isHiddenSecret(const Node& node, bool authorised) {
    // The Wi-Fi password goes only to a request that may also change it.
    return !authorised && node.getPath() == kWifiPasswordPath;
}

Json DeviceSimulator::valueOf(const Node& node) {
    // The poll reads every value again and again: only the value is built here,
    // in the same form as the node's description carries it.
    if (const auto* n = dynamic_cast<const NodeFloat*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeItem*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeEnum*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeAction*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeParList*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeControl*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeList*>(&node)) return n->value;
    // Types outside the chain above, arrays among them, pay for a full description here. Without a
    // "value" key the result is null, which valueRow() turns into no row.
    return describeNode(node).value("value", Json());
}

std::string DeviceSimulator::newChallenge() {
    // Letters and digits only: the serial probe splits answers at colons and
    // quotes, and the token row at spaces.
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string challenge;
    challenge.reserve(kChallengeLength);
    // sizeof counts the 0 that closes the literal, so minus 1 leaves the 62 letters and digits as
    // the bound.
    for (std::size_t i = 0; i < kChallengeLength; ++i)
        challenge.push_back(alphabet[challengeRandom_.below(sizeof alphabet - 1)]);
    return challenge;
}

}  // namespace ferlo
