/*
 * Tests the network link with scripts in place of its outside services: discovery, name lookup,
 * probing and the network monitor are fakes handed to the interface, which owns them, and
 * InMemoryLink stands for the sockets. An announced record goes through its checks into the
 * history, and a periodic run probes the history. A device enters the scan list when its probe
 * succeeds, after an identity check where its address is unconfirmed. A store remembers addresses
 * between runs. Tests announce, set outcomes, advance the virtual clock past the probe or answer
 * time-outs, then look at history, list and log.
 */
#include "links/ioxsocket_communication_interface.h"

#include "base/text.h"

#include "base/virtual_clock.h"
#include "links/ioxsocket_connection.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace ferlo {
namespace {

using testing::CapturedLog;

// Records starts and stops in order and leaves the moment of each event to the test. announce and
// fail call the stored handlers, so the link must have set them first.
class ScriptedBrowser final : public ServiceBrowser {
public:
    void setHandlers(Resolved resolved, Error error) override {
        resolved_ = std::move(resolved);
        error_ = std::move(error);
    }
    bool startDiscovery(const std::string& serviceType) override {
        events.push_back("start " + serviceType);
        return startSucceeds;
    }
    // The stop completes when the test says so.
    void stopDiscovery(Done done) override {
        events.push_back("stop");
        pendingStop = std::move(done);
    }
    void finishStop() {
        auto done = std::move(pendingStop);
        // Emptied before the call, because the callback may ask for another stop, which would
        // otherwise be wiped out afterwards.
        pendingStop = nullptr;
        done();
    }
    void announce(const ResolvedService& service) { resolved_(service); }
    void fail(const std::string& error) { error_(error); }

    std::vector<std::string> events;
    bool startSucceeds = true;
    Done pendingStop;

private:
    Resolved resolved_;
    Error error_;
};

// Answers within the call; a host not in the script resolves to an empty list, which is how a
// failed lookup looks here.
class ScriptedResolver final : public HostResolver {
public:
    void resolve(const std::string& hostName, Resolved resolved) override {
        const auto it = hosts.find(hostName);
        resolved(it == hosts.end() ? std::vector<std::string>{} : it->second);
    }
    std::map<std::string, std::vector<std::string>> hosts;
};

// Answers each probe after a while, as the script for its address says;
// addresses not in the script time out.
class ScriptedProber final : public ProbeConnector {
public:
    explicit ScriptedProber(Clock& clock) : clock_(clock) {}
    void probe(const std::string& ip, int port, Millis timeout, Done done) override {
        const std::string address = ip + ":" + std::to_string(port);
        probes.push_back(address);
        lastTimeout = timeout;
        // The outcome is fixed when the probe starts, so changing the script does not affect a
        // probe under way.
        const auto it = outcomes.find(address);
        const auto outcome = it == outcomes.end() ? ProbeOutcome::unreachable : it->second;
        // Success comes after 5 ms; the other outcomes, notStarted included, after the full
        // time-out. Tests that expect a withdrawal must advance by that much beyond the run.
        clock_.callLater(outcome == ProbeOutcome::reachable ? 5 : timeout, [done, outcome] { done(outcome); });
    }
    std::map<std::string, ProbeOutcome> outcomes;
    std::vector<std::string> probes;
    Millis lastTimeout = 0;

private:
    Clock& clock_;
};

class ManualConnectivity final : public ConnectivityMonitor {
public:
    bool start(Changed changed) override {
        changed_ = std::move(changed);
        return true;
    }
    void change() { changed_(); }

private:
    Changed changed_;
};

constexpr const char* kMacA = "A3:C7:1B:F4:A2:E1";
constexpr const char* kMacB = "00:11:22:33:44:55";

// "root\sys\_id" values whose derived identifiers are kMacA and kMacB.
constexpr const char* kIdOfA = "FERLO-FX50-HW2-AA3C71BF4A2DF";
// The first 16 characters are skipped and the last byte is raised by two: 0xDF becomes 0xE1 for
// kMacA, 0x53 becomes 0x55 for kMacB.
constexpr const char* kIdOfB = "FERLO-FX50-HW2-A001122334453";

// A device that answers the two reads of an identity check.
std::shared_ptr<FunctionDeviceEndpoint> identifiedAs(const std::string& idValue, const std::string& name) {
    // The texts are captured by value, since the endpoint outlives this call. Other requests get
    // an empty answer.
    return std::make_shared<FunctionDeviceEndpoint>([idValue, name](const std::string& request) {
        if (request == "read root\\sys\\_id") return R"(root\sys\_id:{"value":")" + idValue + R"("})";
        if (request == "read root\\sys\\_name") return R"(root\sys\_name:{"value":")" + name + R"("})";
        return std::string();
    });
}

ResolvedService service(const std::string& host, int port, std::map<std::string, std::string> txt) {
    return ResolvedService{"svc", host, port, std::move(txt)};
}

std::map<std::string, std::string> txtOf(const std::string& mac, const std::string& name) {
    return {{"id", "ferlo"}, {"MAC", mac}, {"name", name}};
}

// Builds the link on the fakes but leaves the scan engine off until start(), so a test can prepare
// scripts and the store first.
class IoxSocketInterfaceTest : public ::testing::Test {
protected:
    IoxSocketInterfaceTest() {
        auto browserPtr = std::make_unique<ScriptedBrowser>();
        auto resolverPtr = std::make_unique<ScriptedResolver>();
        auto proberPtr = std::make_unique<ScriptedProber>(clock);
        auto connectivityPtr = std::make_unique<ManualConnectivity>();
        // The raw pointers are taken before ownership moves into the platform. They stay usable as
        // long as `link` lives.
        browser = browserPtr.get();
        resolver = resolverPtr.get();
        prober = proberPtr.get();
        connectivity = connectivityPtr.get();
        resolver->hosts["amp.local"] = {"127.0.0.1"};
        resolver->hosts["roaster.local"] = {"127.0.0.2"};

        IoxSocketCommunicationInterface::Platform platform;
        platform.browser = std::move(browserPtr);
        platform.resolver = std::move(resolverPtr);
        platform.prober = std::move(proberPtr);
        platform.connectivity = std::move(connectivityPtr);
        platform.linkFactory = [this](const ConnectionContext& context, const std::string& connectionId,
                                      Connection::GetNodesSystem getNodesSystem,
                                      Connection::GetPhysicalID getPhysicalID, CommunicationInterface* owner,
                                      Connection::Notification onChange, Connection::Notification onDisconnect,
                                      Connection::Notification onConnect) -> std::unique_ptr<Connection> {
            // The map is read when a link is wanted, so devices may be added after construction.
            // An address without a device gives no link, which the interface has to handle.
            const auto it = devices.find(connectionId);
            if (it == devices.end()) return nullptr;
            return std::make_unique<InMemoryLink>(context, *it->second, connectionId, std::move(getNodesSystem),
                                                  std::move(getPhysicalID), owner, std::move(onChange),
                                                  std::move(onDisconnect), std::move(onConnect));
        };
        link = std::make_unique<IoxSocketCommunicationInterface>(clock, std::move(platform));
        // A MAC not in the map counts as not in use, so probing is allowed unless a test says
        // otherwise.
        link->setDeviceUseQuery([this](const std::string& mac) {
            const auto it = inUse.find(mac);
            return it == inUse.end() ? DeviceLinkUse::none : it->second;
        });
    }

    void start() {
        bool started = false;
        link->initScanEngine(scan, [&] { started = true; });
        ASSERT_TRUE(started);
    }

    // Finds this link's protocol under the MAC; null when the device is unknown or is listed
    // through other interfaces alone. The pointer leads into the list, so fetch it anew after a
    // step that may change the list.
    const ScanProtocolData* listed(const std::string& mac) const {
        const auto* entry = scan.findDevice(mac);
        if (entry == nullptr) return nullptr;
        for (const auto& protocol : entry->protocols)
            if (protocol.communicationInterface == link.get()) return &protocol;
        return nullptr;
    }

    CapturedLog log;
    VirtualClock clock;
    ScanDevicesList scan{clock};
    ScriptedBrowser* browser = nullptr;
    ScriptedResolver* resolver = nullptr;
    ScriptedProber* prober = nullptr;
    ManualConnectivity* connectivity = nullptr;
    std::map<std::string, DeviceLinkUse> inUse;
    std::map<std::string, InMemoryDeviceEnd*> devices;
    // Declared last so that it is destroyed first, while the clock, the list and the maps it
    // refers to still exist.
    std::unique_ptr<IoxSocketCommunicationInterface> link;
};

// Each refused row has one fault, so the last logged line tells which check turned it down. The
// history must stay empty through the whole table.
TEST_F(IoxSocketInterfaceTest, ResolvedServiceIsKeptOnlyWithAValidRecord) {
    const struct {
        const char* what;
        std::string host;
        std::map<std::string, std::string> txt;
        const char* logged;  // the last line
    } cases[] = {
        {"unresolvable host", "nowhere.local", txtOf(kMacA, "Amp"),
         "TCIPIPConnection: can not retrieve IP from hostname nowhere.local"},
        {"no id", "amp.local", {{"MAC", kMacA}, {"name", "Amp"}}, "TCIPIPConnection: non valid ID"},
        {"foreign id",
         "amp.local",
         {{"id", "printer"}, {"MAC", kMacA}, {"name", "Amp"}},
         "TCIPIPConnection: non valid ID"},
        {"no MAC", "amp.local", {{"id", "ferlo"}, {"name", "Amp"}}, "TCIPIPConnection: no valid MAC address"},
        // The MAC text becomes a store key and a device-list text.
        {"empty MAC", "amp.local", txtOf("", "Amp"), "TCIPIPConnection: no valid MAC address"},
        {"MAC longer than 64", "amp.local", txtOf(std::string(65, 'A'), "Amp"),
         "TCIPIPConnection: no valid MAC address"},
        {"MAC with a line break", "amp.local", txtOf("A3:C7\nforged", "Amp"), "TCIPIPConnection: no valid MAC address"},
        {"MAC with an escape sequence", "amp.local", txtOf("\x1b[2JA3:C7", "Amp"),
         "TCIPIPConnection: no valid MAC address"},
        {"MAC with a delete", "amp.local", txtOf("A3:C7\x7f", "Amp"), "TCIPIPConnection: no valid MAC address"},
        {"MAC not ASCII", "amp.local", txtOf("A3:C7:\xC3\x84", "Amp"), "TCIPIPConnection: no valid MAC address"},
        {"MAC not UTF-8", "amp.local", txtOf("A3:C7:\xff", "Amp"), "TCIPIPConnection: no valid MAC address"},
        {"no name", "amp.local", {{"id", "ferlo"}, {"MAC", kMacA}}, "TCP_IP_SCAN: no valid name"},
    };
    start();
    for (const auto& c : cases) {
        // Cleared per row, else a row that logs nothing could pass on the line of the row before.
        log.lines().clear();
        browser->announce(service(c.host, 80, c.txt));
        EXPECT_TRUE(link->historyList.empty()) << c.what;
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(), c.logged) << c.what;
    }

    // Up to 64 printable characters, spaces and punctuation included.
    const std::string longest = " !~" + std::string(61, 'F');
    // 3 + 61 = 64 characters, the longest accepted; the table refuses 65.
    browser->announce(service("amp.local", 8081, txtOf(longest, "Amp")));
    EXPECT_EQ(link->historyList, (std::vector<TcpIpDeviceDescriptor>{{longest, "Amp", "127.0.0.1:8081"}}));

    log.lines().clear();
    browser->announce(service("amp.local", 8080, txtOf(kMacA, "Amp")));
    EXPECT_EQ(link->historyList, (std::vector<TcpIpDeviceDescriptor>{{longest, "Amp", "127.0.0.1:8081"},
                                                                     {kMacA, "Amp", "127.0.0.1:8080"}}));
    EXPECT_TRUE(log.contains("TCIPIPConnection: retrieved IP 127.0.0.1 from hostname amp.local"));
    EXPECT_TRUE(log.contains("TCIPIPConnection: valid ferlo identifier!"));
    EXPECT_EQ(log.lines().back(), std::string("IoxSocketCommunicationInterface: added to historyList ") + kMacA);
    // Heard of is not reachable: only a probe lists the device.
    EXPECT_EQ(scan.size(), 0u);

    browser->fail("Timeout");
    EXPECT_EQ(log.lines().back(), "TcpIp stream error: Timeout");
}

TEST_F(IoxSocketInterfaceTest, RecordsWithOddBytesOrAbsurdLengthsAreReadSafely) {
    start();
    // A name that is not UTF-8 and a very long one: kept, readable, no harm.
    const std::string odd = "Amp \xff\xfe";
    browser->announce(service("amp.local", 80, txtOf(kMacA, odd)));
    ASSERT_EQ(link->historyList.size(), 1u);
    // The bytes FF FE are not UTF-8, so the name must have been changed into valid text on the way
    // in, while the record itself is accepted.
    EXPECT_TRUE(isValidUtf8(link->historyList[0].name));
    const std::string huge(200'000, 'x');
    browser->announce(service("amp.local", 81, {{"id", "ferlo"}, {"MAC", kMacB}, {"name", huge}}));
    EXPECT_EQ(link->historyList.size(), 2u);
}

TEST_F(IoxSocketInterfaceTest, HistoryEntriesAreReplacedByMacOrAddress) {
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::reachable;
    start();
    browser->announce(service("amp.local", 80, txtOf(kMacA, "Amp")));
    // The 10 ms cover the 5 ms a successful probe takes.
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval + 10);
    ASSERT_NE(listed(kMacA), nullptr);

    // Another device now answers at the amp's address: the amp is gone from
    // there, in the history and in the list.
    browser->announce(service("amp.local", 80, txtOf(kMacB, "Roaster")));
    EXPECT_EQ(link->historyList, (std::vector<TcpIpDeviceDescriptor>{{kMacB, "Roaster", "127.0.0.1:80"}}));
    // The withdrawal comes with the record itself: the clock has not moved since the device was
    // seen listed.
    EXPECT_EQ(listed(kMacA), nullptr);

    // A record that moves a known device adds the new address as a claim to
    // confirm; the one it was seen at stays until then.
    browser->announce(service("amp.local", 81, txtOf(kMacA, "Amp")));
    browser->announce(service("roaster.local", 81, txtOf(kMacA, "Amp")));
    EXPECT_EQ(link->historyList, (std::vector<TcpIpDeviceDescriptor>{{kMacB, "Roaster", "127.0.0.1:80"},
                                                                     {kMacA, "Amp", "127.0.0.1:81"},
                                                                     {kMacA, "Amp", "127.0.0.2:81", false}}));
    // A newer record at the address the device is known at drops the claim.
    browser->announce(service("amp.local", 81, txtOf(kMacA, "Amp")));
    EXPECT_EQ(link->historyList,
              (std::vector<TcpIpDeviceDescriptor>{{kMacB, "Roaster", "127.0.0.1:80"}, {kMacA, "Amp", "127.0.0.1:81"}}));
}

TEST_F(IoxSocketInterfaceTest, ProbesListReachableDevicesAndWithdrawSilentOnes) {
    start();
    browser->announce(service("amp.local", 80, txtOf(kMacA, "Amp")));
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::reachable;
    log.lines().clear();

    clock.advance(IoxSocketCommunicationInterface::kTaskInterval + 10);
    ASSERT_NE(listed(kMacA), nullptr);
    EXPECT_EQ(listed(kMacA)->remoteId, "127.0.0.1:80");
    EXPECT_EQ(scan.findDevice(kMacA)->name, "Amp");
    EXPECT_EQ(prober->lastTimeout, IoxSocketCommunicationInterface::kProbeTimeout);
    EXPECT_EQ(log.count("tcpIpTasks: TCP discover success, will add the device to scanDevices"), 1u);

    // Seen again: still one link, nothing logged.
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval);
    EXPECT_EQ(log.count("tcpIpTasks: TCP discover success, will add the device to scanDevices"), 1u);
    // A second successful probe adds neither another link nor another log line.
    EXPECT_EQ(scan.findDevice(kMacA)->protocols.size(), 1u);

    // Gone silent: out after the failed probe's time-out.
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::unreachable;
    // This run starts the probe that will fail. Its time-out has not passed yet, so the device is
    // still listed; the next advance lets the failure arrive.
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval);
    EXPECT_NE(listed(kMacA), nullptr);
    clock.advance(IoxSocketCommunicationInterface::kProbeTimeout);
    EXPECT_EQ(listed(kMacA), nullptr);
    EXPECT_TRUE(log.contains("tcpIpTasks: TCP ping failed (onError), will remove the device from scanDevices"));

    // A connect that can't even start withdraws it the same way.
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::reachable;
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval);
    ASSERT_NE(listed(kMacA), nullptr);
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::notStarted;
    // One interval brings the run, and the time-out is added because the scripted prober reports
    // notStarted that late as well.
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval + IoxSocketCommunicationInterface::kProbeTimeout);
    EXPECT_EQ(listed(kMacA), nullptr);
    EXPECT_TRUE(log.contains("tcpIpTasks: TCP ping failed (try-catch), will remove the device from scanDevices"));
}

TEST_F(IoxSocketInterfaceTest, DevicesInUseAreNotProbedAndConnectedOnesStayListed) {
    start();
    browser->announce(service("amp.local", 80, txtOf(kMacA, "Amp")));
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::reachable;
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval + 10);
    ASSERT_NE(listed(kMacA), nullptr);

    for (const auto use : {DeviceLinkUse::connecting, DeviceLinkUse::connected}) {
        inUse[kMacA] = use;
        prober->probes.clear();
        // Were the device probed, this outcome would take it off the list, so staying listed also
        // shows that no probe ran.
        prober->outcomes["127.0.0.1:80"] = ProbeOutcome::unreachable;
        clock.advance(3 * IoxSocketCommunicationInterface::kTaskInterval);
        EXPECT_TRUE(prober->probes.empty());
        EXPECT_NE(listed(kMacA), nullptr);
    }

    // A probe that started before the device connected and fails after it
    // did leaves the connected device listed.
    inUse.clear();
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval);
    ASSERT_FALSE(prober->probes.empty());
    // Set while the failing probe is under way. The use has to be asked again when the result
    // arrives, as the answer from the start of the probe is out of date by then.
    inUse[kMacA] = DeviceLinkUse::connected;
    clock.advance(IoxSocketCommunicationInterface::kProbeTimeout);
    EXPECT_NE(listed(kMacA), nullptr);
}

TEST_F(IoxSocketInterfaceTest, UnusableAddressInHistoryIsNeverProbed) {
    // An IPv6 first address leaves no room for the port in "ip:port".
    resolver->hosts["v6.local"] = {"fe80::1"};
    start();
    browser->announce(service("v6.local", 80, txtOf(kMacA, "Amp")));
    ASSERT_EQ(link->historyList.size(), 1u);
    // Listed by hand, because a run does not list such an address itself; the test can then see
    // the run withdraw it.
    scan.addDevice(GeneralDeviceScanData{"Amp", kMacA, {}}, *link, "fe80::1:80");

    clock.advance(IoxSocketCommunicationInterface::kTaskInterval + 10);
    EXPECT_TRUE(prober->probes.empty());
    EXPECT_EQ(listed(kMacA), nullptr);
    EXPECT_TRUE(log.contains("tcpIpTasks: non valid IP or PORT for a device in history"));
    // The history keeps the entry although it can't be probed.
    EXPECT_EQ(link->historyList.size(), 1u);
}

// An address the device has not itself confirmed (remembered from an earlier
// run, or one a record moved it to) may by now belong to another device of the
// family. The identifier read there decides: the device expected is listed
// only when it is the one answering; another one is listed under its own
// identifier, and the one expected is not touched.
struct UnconfirmedAddressCase {
    const char* name;
    bool remembered;          // else a record moves the amp there
    const char* answeringId;  // "" when nothing answers the reads
    const char* listedMac;    // at the address, "" when nobody
    const char* logged;       // "" when nothing is logged about the address
    // False means the probe itself fails, so the identifier is not asked for.
    bool reachable = true;
};
// GoogleTest finds this by argument lookup and prints the case name in messages instead of the
// bytes of the struct.
void PrintTo(const UnconfirmedAddressCase& c, std::ostream* os) { *os << c.name; }

class UnconfirmedAddressTest : public IoxSocketInterfaceTest,
                               public ::testing::WithParamInterface<UnconfirmedAddressCase> {};

TEST_P(UnconfirmedAddressTest, IsListedOnlyForTheDeviceAnsweringThere) {
    const auto& c = GetParam();
    const std::string answeringId = c.answeringId;
    const std::string listedMac = c.listedMac;
    testing::TemporaryFolder folder("ferlo-links-confirm");
    const std::string storedBrowse = R"(root:{"type":"item"})";
    {
        // The scope ends this engine before the next one opens the same folder, so `store` reads
        // what an earlier run left behind.
        StorageEngine earlierRun(folder.path().string(), nullptr);
        earlierRun.init();
        if (c.remembered) earlierRun.cacheTcpAddress(kMacA, "127.0.0.2:90");
        earlierRun.cacheAlias(kMacA, "Stage");
        earlierRun.cacheBrowseResponse(kMacA, storedBrowse);
    }
    StorageEngine store(folder.path().string(), nullptr);
    link->rememberAddressesIn(store);

    InMemoryDeviceEnd answering(clock, identifiedAs(answeringId, "Answering"));
    // Without an identifier to give, the device can be linked to but stays silent, so the check
    // ends by the answer time-out.
    answering.behaviour.answers = !answeringId.empty();
    devices["127.0.0.2:90"] = &answering;
    prober->outcomes["127.0.0.1:80"] = ProbeOutcome::reachable;
    prober->outcomes["127.0.0.2:90"] = c.reachable ? ProbeOutcome::reachable : ProbeOutcome::unreachable;
    start();
    if (!c.remembered) {
        browser->announce(service("amp.local", 80, txtOf(kMacA, "Amp")));
        // The amp is first listed at its old address, so that the later record is a move and not a
        // first sighting.
        clock.advance(IoxSocketCommunicationInterface::kTaskInterval + 10);
        ASSERT_NE(listed(kMacA), nullptr);
        browser->announce(service("roaster.local", 90, txtOf(kMacA, "Amp")));
    }
    // Loaded after the link has started, so the remembered address arrives while the scan engine
    // is already running.
    store.init();
    // A remembered address is probed at once, a moved one at the next run.
    clock.advance(Connection::kAnswerTimeout + 200);

    if (*c.logged != '\0') {
        EXPECT_TRUE(log.contains(c.logged));
    }
    for (const auto* mac : {kMacA, kMacB}) {
        const auto* at = listed(mac);
        // Compares both directions: the expected MAC must be at the new address, and the other one
        // must not be. With an empty listedMac neither may.
        EXPECT_EQ(at != nullptr && at->remoteId == "127.0.0.2:90", listedMac == mac) << mac;
    }
    if (listedMac == kMacB) {
        EXPECT_EQ(scan.findDevice(kMacB)->name, "Answering");
    }
    // Unless it was confirmed at the new address, a moved amp is still found
    // where it was confirmed before.
    const auto* amp = listed(kMacA);
    EXPECT_EQ(amp != nullptr && amp->remoteId == "127.0.0.1:80", !c.remembered && listedMac != kMacA);
    // The amp's stored entry is left as it was, whoever answered.
    EXPECT_EQ(store.getAlias(kMacA), "Stage");
    EXPECT_EQ(store.getBrowseResponse(kMacA), storedBrowse);
    EXPECT_EQ(store.getTcpAddress(kMacB), "");
    // The short-lived link is gone (a silent device is asked again at every run).
    if (!answeringId.empty()) {
        EXPECT_FALSE(answering.isAttached());
    }
}

constexpr const char* kAmpConfirmed =
    "IoxSocketCommunicationInterface (127.0.0.2:90): A3:C7:1B:F4:A2:E1 confirmed at this address";
constexpr const char* kRoasterAnswersInstead =
    "IoxSocketCommunicationInterface (127.0.0.2:90): ERROR - 00:11:22:33:44:55 answers where A3:C7:1B:F4:A2:E1 was "
    "expected; listed under its own identifier";

// The lambda turns the case name into the test's suffix, so names must be unique and free of
// spaces. The last case gives an identifier but is unreachable: a matching device behind an
// address that fails its probe is not listed there.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnconfirmedAddressTest,
    ::testing::Values(UnconfirmedAddressCase{"RememberedSameDevice", true, kIdOfA, kMacA, kAmpConfirmed},
                      UnconfirmedAddressCase{"RememberedAnotherDevice", true, kIdOfB, kMacB, kRoasterAnswersInstead},
                      UnconfirmedAddressCase{"RememberedNoAnswer", true, "", "",
                                             "IoxSocketCommunicationInterface (127.0.0.2:90): ERROR - can not confirm "
                                             "A3:C7:1B:F4:A2:E1 at this address: no answer to \"read root\\sys\\_id\""},
                      UnconfirmedAddressCase{"MovedByARecordSameDevice", false, kIdOfA, kMacA, kAmpConfirmed},
                      UnconfirmedAddressCase{"MovedByARecordAnotherDevice", false, kIdOfB, kMacB,
                                             kRoasterAnswersInstead},
                      UnconfirmedAddressCase{"MovedByARecordToNowhere", false, kIdOfA, "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A change sets a flag and tells subscribers; the next run stops discovery, starts it again and
// then probes. The order matters because stopping takes time and the run has to wait for it.
TEST_F(IoxSocketInterfaceTest, NetworkChangeRestartsDiscoveryBeforeTheNextProbes) {
    start();
    EXPECT_EQ(browser->events, (std::vector<std::string>{"start _http._tcp."}));
    EXPECT_TRUE(link->discoveryRunning);
    browser->announce(service("amp.local", 80, txtOf(kMacA, "Amp")));

    int notified = 0;
    auto subscription = link->subscribe([&] { ++notified; });
    connectivity->change();
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(link->restartRequested);

    prober->probes.clear();
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval);
    EXPECT_EQ(browser->events.back(), "stop");
    EXPECT_TRUE(prober->probes.empty());  // the run waits for the stop
    browser->finishStop();
    // finishStop alone carries the run on, without the clock: first the new start, then the probe
    // that was held back.
    EXPECT_EQ(browser->events, (std::vector<std::string>{"start _http._tcp.", "stop", "start _http._tcp."}));
    EXPECT_EQ(prober->probes, (std::vector<std::string>{"127.0.0.1:80"}));
    EXPECT_FALSE(link->restartRequested);

    // A start that fails is logged; probing goes on.
    browser->startSucceeds = false;
    bool result = true;
    link->restartScan([&](bool ok) { result = ok; });
    browser->finishStop();
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.contains("TcpIpScan: error in restartTcpIpScan"));
}

// addDeviceByAddress resolves the host, opens a short link, reads identifier and name, and enters
// the device in the history. The table makes it fail at different stages, and the working case
// comes last because the failing ones expect an empty history.
TEST_F(IoxSocketInterfaceTest, AddingByAddressReadsIdentityIntoTheHistory) {
    InMemoryDeviceEnd amp(clock, identifiedAs(kIdOfA, "Stage amp"));
    // Its identifier "FERLO" is shorter than the 16 skipped characters, so no address can be
    // derived.
    InMemoryDeviceEnd garbled(
        clock, std::make_shared<FunctionDeviceEndpoint>([](const std::string& request) {
            return request == "read root\\sys\\_id" ? std::string(R"(root\sys\_id:{"value":"FERLO"})") : std::string();
        }));
    InMemoryDeviceEnd mute(clock, std::make_shared<FunctionDeviceEndpoint>([](const std::string&) { return ""; }));
    mute.behaviour.answers = false;
    devices["127.0.0.1:9000"] = &amp;
    devices["127.0.0.1:9001"] = &garbled;
    devices["127.0.0.1:9002"] = &mute;
    start();

    const struct {
        const char* address;
        bool ok;
        const char* errorStart;
    } cases[] = {
        {"127.0.0.1", false, "not a HOST:PORT address"},
        {"nowhere.local:9000", false, "can not resolve"},
        {"127.0.0.1:9009", false, "no link"},
        {"127.0.0.1:9001", false, "bad answer: no hardware address"},
        {"127.0.0.1:9002", false, "no answer to \"read root\\sys\\_id\""},
        {"amp.local:9000", true, ""},
    };
    resolver->hosts["127.0.0.1"] = {"127.0.0.1"};
    for (const auto& c : cases) {
        std::optional<IoxSocketCommunicationInterface::AddResult> result;
        link->addDeviceByAddress(c.address, [&](const auto& r) { result = r; });
        // Passes the answer time-out, which the mute device needs before its error is reported.
        clock.advance(Connection::kAnswerTimeout + 100);
        ASSERT_TRUE(result.has_value()) << c.address;
        EXPECT_EQ(result->ok, c.ok) << c.address;
        // rfind from position 0 tests for a prefix. The empty prefix of the working case matches
        // any text, so that row rests on `ok`.
        EXPECT_EQ(result->error.rfind(c.errorStart, 0), 0u) << c.address << ": " << result->error;
        if (!c.ok) {
            EXPECT_TRUE(link->historyList.empty()) << c.address;
        }
    }
    EXPECT_EQ(link->historyList,
              (std::vector<TcpIpDeviceDescriptor>{{"A3:C7:1B:F4:A2:E1", "Stage amp", "127.0.0.1:9000"}}));
    EXPECT_FALSE(amp.isAttached());  // the short-lived link is gone

    // Adding fills the history; the device still has to answer a probe before it is listed.
    prober->outcomes["127.0.0.1:9000"] = ProbeOutcome::reachable;
    clock.advance(IoxSocketCommunicationInterface::kTaskInterval);
    ASSERT_NE(listed("A3:C7:1B:F4:A2:E1"), nullptr);
    EXPECT_EQ(scan.findDevice("A3:C7:1B:F4:A2:E1")->name, "Stage amp");
}

// The core loads the store only after the links have started; the
// remembered addresses must still be probed at once, not a task interval later.
TEST_F(IoxSocketInterfaceTest, RememberedAddressesAreProbedAgainInTheNextRun) {
    testing::TemporaryFolder folder("ferlo-links-test");
    {
        // Leaves two addresses behind: A with an alias, B at a place that discovery will
        // contradict.
        StorageEngine earlierRun(folder.path().string(), nullptr);
        earlierRun.init();
        earlierRun.cacheTcpAddress(kMacA, "127.0.0.1:9005");
        earlierRun.cacheAlias(kMacA, "Stage");
        earlierRun.cacheTcpAddress(kMacB, "127.0.0.9:80");
    }
    StorageEngine store(folder.path().string(), nullptr);
    link->rememberAddressesIn(store);
    prober->outcomes["127.0.0.1:9005"] = ProbeOutcome::reachable;
    InMemoryDeviceEnd remembered(clock, identifiedAs(kIdOfA, "Stage amp"));
    devices["127.0.0.1:9005"] = &remembered;
    start();
    // Discovery is newer than the store: its address for B wins.
    browser->announce(service("roaster.local", 80, txtOf(kMacB, "Roaster")));
    EXPECT_EQ(link->historyList.size(), 1u);

    store.init();
    // Runs what is due now, without moving time: the remembered entry for A joins with its alias
    // as name and `false` for unconfirmed, while the stored address for B is passed over.
    clock.runDue();
    EXPECT_EQ(link->historyList, (std::vector<TcpIpDeviceDescriptor>{{kMacB, "Roaster", "127.0.0.2:80"},
                                                                     {kMacA, "Stage", "127.0.0.1:9005", false}}));
    // Probed at once, and listed once the device there told its identifier.
    clock.advance(100);
    ASSERT_NE(listed(kMacA), nullptr);
    EXPECT_EQ(listed(kMacA)->remoteId, "127.0.0.1:9005");
    EXPECT_EQ(scan.findDevice(kMacA)->name, "Stage amp");
    EXPECT_EQ(link->historyList, (std::vector<TcpIpDeviceDescriptor>{{kMacB, "Roaster", "127.0.0.2:80"},
                                                                     {kMacA, "Stage amp", "127.0.0.1:9005"}}));

    // Added again at a new address: the store follows.
    InMemoryDeviceEnd amp(clock, identifiedAs(kIdOfA, "Stage amp"));
    devices["127.0.0.1:9000"] = &amp;
    std::optional<IoxSocketCommunicationInterface::AddResult> result;
    link->addDeviceByAddress("amp.local:9000", [&](const auto& r) { result = r; });
    clock.advance(Connection::kAnswerTimeout);
    ASSERT_TRUE(result && result->ok);
    // Adding by address updates the store, but the record heard for B did not: its old address is
    // still there.
    EXPECT_EQ(store.getTcpAddress(kMacA), "127.0.0.1:9000");
    EXPECT_EQ(store.getTcpAddress(kMacB), "127.0.0.9:80");
}

// A bad port leaves the ip readable and sets port to -1; no colon, or more than one, leaves the ip
// empty as well. Such a connection can be built but not opened.
TEST(IoxSocketConnection, ConnectionIdGivesAddressOrClosesAtOnce) {
    VirtualClock clock;
    InMemoryPasswordStore passwords;
    const struct {
        const char* id;
        const char* ip;
        int port;
    } cases[] = {
        {"127.0.0.1:8080", "127.0.0.1", 8080}, {"127.0.0.1", "", -1},  {"127.0.0.1:http", "127.0.0.1", -1},
        {"127.0.0.1:65536", "127.0.0.1", -1},  {"fe80::1:80", "", -1},
    };
    for (const auto& c : cases) {
        int disconnects = 0;
        IoxSocketConnection connection(
            ConnectionContext{clock, passwords}, c.id, [] { return nullptr; }, [] { return std::string(); }, nullptr,
            {}, [&] { ++disconnects; });
        EXPECT_EQ(connection.ip, c.ip) << c.id;
        EXPECT_EQ(connection.port, c.port) << c.id;
        // Rows with a valid port end here: they check the parsing and open no connection.
        if (c.port >= 0) continue;
        bool done = false;
        // Ends within the call, with the clock untouched: the callback runs, the state is idle and
        // one disconnect is reported.
        connection.connect([&] { done = true; });
        EXPECT_TRUE(done) << c.id;
        EXPECT_EQ(connection.connectionState, ConnectionCondition::idle) << c.id;
        EXPECT_EQ(disconnects, 1) << c.id;
    }
}

}  // namespace
}  // namespace ferlo
