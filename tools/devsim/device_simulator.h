#pragma once

#include "base/clock.h"
#include "devsim/element_store.h"
#include "devsim/firmware_store.h"
#include "devsim/live_values.h"
#include "devsim/pseudo_random.h"
#include "session/in_memory_link.h"
#include "session/token_hash.h"
#include "tree/json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class Node;
class NodeParList;
class NodesSystem;

struct SimulatorOptions {
    // The lock password; "" leaves the device unprotected.
    std::string password;
    // Replaces the fixture's root\sys\_id, from which the links derive the
    // physical identifier: two simulators of one fixture become two devices.
    std::optional<std::string> deviceId;
    // Drives the moving values (meters, tuner, roaster).
    std::uint64_t seed = 1;
    // Live values move every `liveInterval` ms of clock time; with 0 they move
    // one step of `kStepPerRead` at every "read root" instead, which is what a
    // test wants: nothing moves unless it asks.
    Millis liveInterval = 0;
    // Challenges come from the operating system's random source unless a seed
    // is given: a predictable challenge lets a recorded token be replayed.
    std::optional<std::uint64_t> challengeSeed;
    TokenHashSettings tokenHash{};
    // Every "read root" first changes this share (0 to 100 %) of the device's
    // writable float values, as a device being played would: for measuring
    // what a poll costs when some of it changes.
    int churnPercent = 0;
    // The roaster's machine runs this many times faster than the clock: a
    // twelve-minute roast in a minute for demos and tests.
    int roasterSpeed = 1;
    // How element transfers are treated (refusals, breaking off).
    ElementStoreKnobs elementKnobs;
    // How firmware updates are taken.
    FirmwareKnobs firmwareKnobs;
    // Nodes whose writes are refused: the answer carries the value unchanged,
    // as a device that will not take it answers.
    std::vector<std::string> refusedWrites;
};

// A device on the other end of the protocol: the tree of a saved browse
// response, kept current in a NodesSystem, answering every request the
// application sends. Requests and answers are UTF-8 texts without their final
// 0; the byte stream around them is SimulatorStream's business (or the
// in-memory link's).
//
// Password and token session: with a password set, every answer begins with
// "token " + a fresh 16-character challenge + " " + flag + CR LF. A request is
// authenticated when its token row is tokenFor(password, the challenge of the
// previous answer); every challenge serves one request only. The flag is "Y"
// when the request was allowed to do everything it asked (a valid token, or
// no password at the time), "N" otherwise. A request without a valid token may
// still do what the application needs before it can ask the user for the
// password: the two probes ("read root\sys\_name", "read root\sys\_id") and
// "browse root" (with the Wi-Fi password blanked). Everything else - the poll,
// other reads, every write, actions - is refused: the line adds no row.
// "write root\sys\pwd" sets the password ("" removes the lock); the node
// itself always reads "", so the password never leaves the device.
class DeviceSimulator final : public DeviceEndpoint {
public:
    static constexpr Millis kStepPerRead = 1000;
    static constexpr std::size_t kChallengeLength = 16;

    // None when the text builds no tree (nothing usable before its first bad row).
    static std::unique_ptr<DeviceSimulator> fromBrowseResponse(const std::string& browseResponse, Clock& clock,
                                                               SimulatorOptions options = {});
    // None, with a log line, when the file cannot be read or builds no tree.
    static std::unique_ptr<DeviceSimulator> fromFile(const std::string& path, Clock& clock,
                                                     SimulatorOptions options = {});
    // A bundled device ("amp", "roaster", "sections:N") or a file, as the
    // command lines name them.
    static std::unique_ptr<DeviceSimulator> fromFixture(const std::string& fixture, const std::string& programFolder,
                                                        Clock& clock, SimulatorOptions options = {});

    ~DeviceSimulator() override;
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // One complete request (token row included) in, its answer out.
    std::string handle(const std::string& requestText) override;

    NodesSystem& tree() { return *tree_; }
    const FirmwareStore& firmware() const { return firmware_; }
    const ElementStore& elements() const { return elements_; }
    Node* node(const std::string& path) const;
    // Moves the live values as `elapsed` ms of device time would.
    void stepLiveValues(Millis elapsed);

    const std::string& password() const { return password_; }
    void setPassword(std::string password);
    // The challenge of the latest answer; "" while the device is unprotected.
    const std::string& currentChallenge() const { return challenge_; }

private:
    DeviceSimulator(std::unique_ptr<NodesSystem> tree, Clock& clock, SimulatorOptions options);

    // The rows one command line adds to the answer.
    std::vector<std::string> runCommand(const std::string& line, bool authorised);
    std::vector<std::string> browse(bool authorised) const;
    std::vector<std::string> read(const std::string& path, bool authorised);
    std::vector<std::string> write(const std::string& line);
    // Applies a write's value to the node; false when the device refuses it.
    bool applyValue(Node& node, const Json& value);
    // A save of a parameter list's entry; the list node it changed, if any.
    Node* saveListEntry(NodeParList& node, const Json& name);
    bool changePassword(const Json& value);

    std::optional<std::string> valueRow(const Node& node, bool authorised) const;
    Json wireDescription(const Node& node, bool authorised) const;
    static Json valueOf(const Node& node);
    static bool isHiddenSecret(const Node& node, bool authorised);
    std::string newChallenge();
    void churn();

    Clock& clock_;
    SimulatorOptions options_;
    std::unique_ptr<NodesSystem> tree_;
    LiveValues live_;
    ElementStore elements_;
    FirmwareStore firmware_;
    std::unique_ptr<Timer> liveTimer_;
    PseudoRandom challengeRandom_;
    std::string password_;
    std::string challenge_;
    std::vector<std::string> churnPaths_;  // the writable floats, in browse order
    std::size_t churnNext_ = 0;
};

}  // namespace ferlo
