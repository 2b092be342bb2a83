/*
 * Manages the links to one physical device and the single node tree they share. connect() picks
 * one link per scan entry and opens them in turn; a link that comes up is probed, then browsed,
 * and an accepted browse replaces the tree, updates the store and marks the link as browsed. Links
 * that have gone idle are taken out of the list and released in a later turn of the event loop.
 * Answers and continuations may arrive after the device is gone, so they hold a weak copy of
 * alive_ and test it before they touch any member.
 */
#include "session/device_connections.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "session/communication_interface.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "tree/node_control.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <algorithm>

namespace ferlo {

namespace {

constexpr std::string_view kProbeAnswerStart = "root";
// Stricter than the probe's test: an answer "root:{..." passes both, while one such as "root=..."
// shows that the device talks but is no tree.
constexpr std::string_view kBrowseAnswerStart = "root:{";
constexpr char kAliasPath[] = "root\\sys\\alias";

}  // namespace

std::optional<std::string> treeAlias(const NodesSystem& tree) {
    // The cast gives null both for a missing node and for a node of another kind, so one test
    // covers both. None therefore means "no alias item", which differs from an alias that is
    // empty.
    const auto* item = dynamic_cast<const NodeItem*>(tree.getNodeFromPath(kAliasPath));
    if (item == nullptr) return std::nullopt;
    return item->value;
}

// The link a connect() goes for in one scan entry.
struct DeviceConnections::LinkChoice {
    // The texts are copies, not references into the scan entry, because the choices are used from
    // later callbacks, when the scan list may have changed.
    CommunicationInterface* communicationInterface = nullptr;
    std::string remoteId;
    std::string name;
};

// The folder controller gets a function instead of a tree: there is no tree yet, and each accepted
// browse puts a new one in its place.
DeviceConnections::DeviceConnections(std::string id, Clock& clock, ScanDevicesList& scanDevices,
                                     StorageEngine& storageEngine, ConnectionContext connectionContext)
    : physicalID(std::move(id)),
      folderController([this] { return nodesSystem.get(); }),
      clock_(clock),
      scanDevices_(scanDevices),
      storageEngine_(storageEngine),
      connectionContext_(connectionContext) {
    // Made here as well as on a first browse, so fwUpdateHandler is set before any link exists.
    renewFirmwareUpdateHandler();
}

DeviceConnections::~DeviceConnections() = default;

std::string DeviceConnections::linkLabel(const CommunicationInterface* communicationInterface) const {
    return physicalID + " - " + (communicationInterface ? communicationInterface->className() : std::string("none"));
}

// ---- connecting -------------------------------------------------------------

void DeviceConnections::connect(Done done) {
    // All choices are gathered before the first link is opened, so the loop over the scan list is
    // over before any connection code runs. With no matching entry the list stays empty and
    // connectNext goes straight to `done`.
    auto choices = std::make_shared<std::vector<LinkChoice>>();
    for (const auto& entry : scanDevices_.entries()) {
        if (entry.physicalID != physicalID) continue;
        if (entry.protocols.empty()) {
            logLine("DeviceConnections: trying to connect to a device without interfaces. Should never be here.");
            continue;
        }
        // The preferred link; on equal priority the one found first.
        const ScanProtocolData* best = &entry.protocols.front();
        // Priorities 1, 3, 3 select the second link: it beats the first, and the third is not
        // greater. The check for an empty list above is what makes front() valid.
        for (const auto& link : entry.protocols)
            if (link.communicationInterface->getPriority() > best->communicationInterface->getPriority()) best = &link;
        choices->push_back(LinkChoice{best->communicationInterface, best->remoteId, entry.name});
    }
    connectNext(std::move(choices), 0, std::move(done));
}

// Opens at most one link per call and goes on from index + 1 when addConnection reports back. With
// three choices, the first busy and the interface of the third making nothing, the call with index
// 0 skips the first, opens the second and returns; the continuation starts at index 2, skips the
// third and runs `done`. The shared list lives on in the continuation between these calls.
void DeviceConnections::connectNext(std::shared_ptr<std::vector<LinkChoice>> choices, std::size_t index, Done done) {
    for (; index < choices->size(); ++index) {
        const auto& choice = (*choices)[index];
        auto* communicationInterface = choice.communicationInterface;
        // Connecting and disconnecting count as busy too. An idle leftover does not: addConnection
        // closes it before the new link takes its place.
        const bool busy = std::any_of(connections.begin(), connections.end(), [&](const auto& connection) {
            return connection->communicationInterface == communicationInterface &&
                   connection->connectionState != ConnectionCondition::idle;
        });
        if (busy) {
            logLine("DeviceConnections: trying to connect to an already active connection.");
            continue;
        }

        // The handlers carry the interface, not the connection, which does not exist yet while
        // they are made. They find the link by its interface later, which relies on there being
        // one connection per interface. The tree and the identifier are passed as functions so
        // that the connection reads the current ones.
        std::unique_ptr<Connection> made = communicationInterface->createConnection(
            connectionContext_, choice.remoteId, [this] { return nodesSystem.get(); }, [this] { return physicalID; },
            choice.name, [this, communicationInterface] { onChangeHandler(communicationInterface); },
            [this, communicationInterface] { onDisconnectHandler(communicationInterface); },
            [this, communicationInterface] { onConnectHandler(communicationInterface); });
        if (!made) {
            logLine("DeviceConnections (" + linkLabel(communicationInterface) +
                    "): the interface made no connection for " + choice.remoteId + ". ERROR");
            continue;
        }

        // Expires together with this device, so a continuation that outlives it stops instead of
        // using a dangling `this`.
        std::weak_ptr<int> alive = alive_;
        addConnection(std::shared_ptr<Connection>(std::move(made)), communicationInterface,
                      [this, alive, choices, index, done]() mutable {
                          if (alive.expired()) return;
                          connectNext(std::move(choices), index + 1, std::move(done));
                      });
        return;
    }
    if (done) done();
}

void DeviceConnections::addConnection(std::shared_ptr<Connection> connection,
                                      CommunicationInterface* communicationInterface, Done done) {
    std::weak_ptr<int> alive = alive_;
    // An older link over the same interface goes first: one connection per
    // interface, and the new one must not be taken for the old one's leftovers.
    closeConnectionsOn(communicationInterface, [this, alive, connection, done = std::move(done)] {
        if (alive.expired()) return;
        // In the list before connect(), because onConnectHandler looks the link up there and would
        // give up on one it cannot find.
        connections.push_back(connection);
        connection->connect({});
        // Tested a second time: the first test covers the wait for the older links, this one
        // whatever connect() has set off.
        if (alive.expired()) return;
        if (done) done();
    });
}

void DeviceConnections::closeConnectionsOn(CommunicationInterface* communicationInterface, Done done) {
    // Weak pointers, so a link that goes away while it waits its turn is skipped and not kept
    // alive by this list.
    auto pending = std::make_shared<std::vector<std::weak_ptr<Connection>>>();
    for (const auto& connection : connections)
        if (connection->communicationInterface == communicationInterface) pending->push_back(connection);
    // For two links on this interface the list becomes second, first; taking from the back closes
    // the first one first. disconnect() leaves its list unreversed and so closes last to first.
    std::reverse(pending->begin(), pending->end());  // taken from the back
    closeInTurn(std::move(pending), std::move(done));
}

void DeviceConnections::disconnect(Done done) {
    // Last to first: closeInTurn takes from the back.
    auto pending = std::make_shared<std::vector<std::weak_ptr<Connection>>>(connections.begin(), connections.end());
    // Works on a copy of the list, as closing links changes `connections` through
    // onDisconnectHandler. With no links `done` runs at once.
    closeInTurn(std::move(pending), std::move(done));
}

// Closes one link at a time: each closing's callback starts the next, and `done` runs when the
// list is empty. If the device is destroyed in between, the chain ends and `done` is not called.
void DeviceConnections::closeInTurn(std::shared_ptr<std::vector<std::weak_ptr<Connection>>> pending, Done done) {
    while (!pending->empty()) {
        // The locked pointer also keeps the link alive during the call to closeConnection, even if
        // a handler takes it out of `connections` meanwhile.
        auto connection = pending->back().lock();
        // Popped before closing, so the callback finds just the links still to do, even when it
        // comes before closeConnection returns.
        pending->pop_back();
        if (!connection) continue;
        std::weak_ptr<int> alive = alive_;
        connection->closeConnection([this, alive, pending, done]() mutable {
            if (alive.expired()) return;
            closeInTurn(std::move(pending), std::move(done));
        });
        return;
    }
    if (done) done();
}

// Holds a removed link until a later turn of the event loop. The removal happens in a handler that
// the connection itself calls, so dropping the last reference there would destroy an object whose
// code is still running.
void DeviceConnections::retire(std::shared_ptr<Connection> connection) {
    retired_.push_back(std::move(connection));
    // Two links retired in one turn: the first makes the size 1 and schedules the release, the
    // second makes it 2 and returns here; one callback frees both.
    if (retired_.size() > 1) return;  // a release is already on its way
    std::weak_ptr<int> alive = alive_;
    clock_.callLater(0, [this, alive] {
        if (alive.expired()) return;
        // Moved out first: releasing a connection may run code that retires another.
        auto released = std::move(retired_);
        // Empties the list for certain before `released` is destroyed at the end of the block. A
        // link retired during that destruction then makes the size 1 again and schedules its own
        // release.
        retired_.clear();
    });
}

// ---- the handlers a connection calls ----------------------------------------

void DeviceConnections::onChangeHandler(CommunicationInterface* communicationInterface) {
    logLine("DeviceConnections - connect - onChange (" + linkLabel(communicationInterface) +
            "): something changed in such a Connection");
    notifyListeners();
}

void DeviceConnections::onDisconnectHandler(CommunicationInterface* communicationInterface) {
    logLine("DeviceConnections - connect - onDisconnect (" + linkLabel(communicationInterface) +
            "): detected a disconnection");
    auto it = connections.begin();
    while (it != connections.end()) {
        // The idle test spares a newer link on the same interface that is already on its way up.
        if ((*it)->communicationInterface == communicationInterface &&
            (*it)->connectionState == ConnectionCondition::idle) {
            retire(std::move(*it));
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
    // The tree stays in place when the last link goes, so the nodes can still be read; isBrowsed()
    // turns false because it asks for a connected link as well.
    notifyListeners();
}

void DeviceConnections::onConnectHandler(CommunicationInterface* communicationInterface) {
    logLine("DeviceConnections - connect - onConnect (" + linkLabel(communicationInterface) +
            "): detected a connection");
    const auto it = std::find_if(connections.begin(), connections.end(), [&](const auto& connection) {
        return connection->communicationInterface == communicationInterface;
    });
    if (it == connections.end()) {
        logLine("DeviceConnections - connect: trying to browse a null connection - ERROR");
        return;
    }
    (*it)->browsed = false;
    // Attempts count from 1, so kProbeAttempts is the total number of probes sent, the first one
    // included.
    probe(*it, communicationInterface, 1);
}

// Asks a small question before the browse to see whether the device answers sensibly. The link is
// held weakly while the answer is awaited, so a pending probe does not keep a closed link alive.
void DeviceConnections::probe(std::weak_ptr<Connection> weakConnection, CommunicationInterface* communicationInterface,
                              int attempt) {
    auto connection = weakConnection.lock();
    if (!connection) return;
    std::weak_ptr<int> alive = alive_;
    connection->writeAndWaitForResponse(
        kProbeRequest, {}, {},
        [this, alive, weakConnection, communicationInterface, attempt](const std::string& answer) {
            if (alive.expired()) return;
            if (startsWith(answer, kProbeAnswerStart)) {
                browse(weakConnection, communicationInterface);
                return;
            }
            // A wrong answer leads to the next probe at once, without a pause.
            if (attempt < kProbeAttempts) {
                probe(weakConnection, communicationInterface, attempt + 1);
                return;
            }
            logLine("DeviceConnections - connect - onConnect: received a non valid dummyResponse: " + answer);
            if (auto connection = weakConnection.lock()) connection->closeConnection({});
        });
}

void DeviceConnections::browse(std::weak_ptr<Connection> weakConnection,
                               CommunicationInterface* communicationInterface) {
    auto connection = weakConnection.lock();
    if (!connection) return;
    std::weak_ptr<int> alive = alive_;
    // Unlike the probe there is no second try: one answer with the wrong start closes the link.
    connection->writeAndWaitForResponse(
        kBrowseRequest, {}, {}, [this, alive, weakConnection, communicationInterface](const std::string& answer) {
            if (alive.expired()) return;
            // The link may have been dropped while the answer was on its way; its tree is then
            // ignored.
            auto connection = weakConnection.lock();
            if (!connection) return;
            if (!startsWith(answer, kBrowseAnswerStart)) {
                connection->closeConnection({});
                return;
            }
            acceptBrowse(connection, communicationInterface, answer);
        });
}

void DeviceConnections::acceptBrowse(const std::shared_ptr<Connection>& connection,
                                     CommunicationInterface* communicationInterface, const std::string& answer) {
    // A browse that builds nothing is refused before it touches anything: the
    // tree another link may still be serving, and the cached response the
    // device list shows while the device is away, stay as they were.
    auto tree = std::make_unique<NodesSystem>(answer, physicalID, clock_);
    if (tree->allNodes.empty()) {
        logLine("DeviceConnections - connect (" + linkLabel(communicationInterface) +
                "): nodesSystem non valid, will disconnect.");
        closeConnectionsOn(communicationInterface, {});
        return;
    }
    // Done while the tree is still private, so nobody can reach it through nodesSystem before its
    // cache is built.
    tree->compileEnablerNodesCache();

    // Another link already browsed and up means this one joins a running
    // session; otherwise the device starts over.
    const bool anotherLinkUp = std::any_of(connections.begin(), connections.end(), [&](const auto& other) {
        return other != connection && other->connectionState == ConnectionCondition::connected;
    });
    // Decides between a new session and a link joining a running one. A link browsed at 1000 and
    // still up when a second is browsed at 4000 gives false: the time stays 1000 and the session
    // data survive. If both drop and one is browsed again at 9000, this is true: the time becomes
    // 9000 and the data are cleared. It has to be worked out before this link is marked as
    // browsed, or isBrowsed() would count the link itself.
    const bool firstBrowse = !firstBrowsedAt || !(anotherLinkUp && isBrowsed());
    if (firstBrowse) {
        firstBrowsedAt = clock_.now();
        sessionData.clear();
    }

    // Replaced for a joining link too, so node pointers taken from the earlier tree must not be
    // used after this.
    nodesSystem = std::move(tree);
    // Recorded together with the tree, so the next deviceConnectionTasks() does not take the alias
    // for a change.
    knownAlias = treeAlias(*nodesSystem);
    storageEngine_.cacheBrowseResponse(physicalID, answer);
    // The store shows the alias while the device is away, so it takes the
    // one the device has now; a device without an alias item has none.
    storageEngine_.cacheAlias(physicalID, knownAlias.value_or(""));

    // Defaults fill in what is unset; a root or selected folder chosen earlier is kept across a
    // reconnect.
    if (!folderController.rootNodePath) folderController.rootNodePath = kDefaultRootNodePath;
    if (!folderController.getSelectedFolder()) folderController.setSelectedFolderPath(kDefaultRootNodePath);

    // Set after the tree and the caches are in place and before listeners are told, so they find a
    // device whose isBrowsed() matches its tree.
    connection->browsed = true;
    // A joining link leaves the handler of the running session alone.
    if (firstBrowse) renewFirmwareUpdateHandler();
    notifyListeners();
}

void DeviceConnections::renewFirmwareUpdateHandler() {
    // Counts up before use: the constructor's handler gets 1 and the first browse replaces it with
    // number 2.
    fwUpdateHandler =
        std::make_unique<FirmwareUpdateHandlerPlaceholder>(FirmwareUpdateHandlerPlaceholder{++firmwareHandlersMade_});
}

// ---- steady state -----------------------------------------------------------

void DeviceConnections::transmitMessage(const std::string& text, bool forceAsciiCheck, AnswerCallback onComplete,
                                        AnswerCallback onFail, std::optional<std::string> replaceIfStartsWith) {
    // Sent on every link in the list, whatever its state; what happens on a link that is not up is
    // left to the connection. The callbacks are copied for each link.
    for (const auto& connection : connections)
        connection->transmitMessage(text, forceAsciiCheck, onComplete, onFail, replaceIfStartsWith);
}

// Uses one link, the first that is both connected and browsed, so the message is not sent twice.
// If that link refuses it, the answer is false and no other link is tried. Moving the callbacks
// inside the loop is fine because the loop ends right there.
bool DeviceConnections::transmitTransferMessage(const std::string& text, AnswerCallback onComplete,
                                                AnswerCallback onFail) {
    for (const auto& connection : connections) {
        if (connection->connectionState != ConnectionCondition::connected || !connection->browsed) continue;
        return connection->transmitTransferMessage(text, std::move(onComplete), std::move(onFail));
    }
    return false;
}

void DeviceConnections::deviceConnectionTasks() {
    if (nodesSystem) {
        const auto alias = treeAlias(*nodesSystem);
        // If the known alias is "Left" and the tree now says "Right", "Right" is stored once and
        // becomes the known one, so later ticks write nothing. A tree without an alias item leaves
        // the stored alias alone.
        if (alias && alias != knownAlias) {
            logLine("DeviceConnections: detected alias change, going to cache it.");
            storageEngine_.cacheAlias(physicalID, *alias);
            knownAlias = alias;
        }
    }
    // A task may close its connection and so change the list.
    const auto snapshot = connections;
    // The snapshot shares ownership, so a link removed by an earlier task in this pass is still
    // alive when its turn comes.
    for (const auto& connection : snapshot) connection->connectionTask();
}

bool DeviceConnections::isConnected() const {
    return std::any_of(connections.begin(), connections.end(),
                       [](const auto& c) { return c->connectionState == ConnectionCondition::connected; });
}

// A tree alone proves nothing, as it outlives the links. One and the same link must be connected
// and browsed; a connected link still waiting for its browse does not count.
bool DeviceConnections::isBrowsed() const {
    return isConnected() && nodesSystem != nullptr &&
           std::any_of(connections.begin(), connections.end(), [](const auto& c) {
               return c->connectionState == ConnectionCondition::connected && c->browsed;
           });
}

namespace {

bool inTransition(const Connection& connection) {
    return connection.connectionState == ConnectionCondition::connecting ||
           connection.connectionState == ConnectionCondition::disconnecting;
}

}  // namespace

bool DeviceConnections::isLoading() const {
    return std::any_of(connections.begin(), connections.end(), [](const auto& c) { return inTransition(*c); });
}

bool DeviceConnections::isLoadingInterface(const CommunicationInterface* communicationInterface) const {
    return std::any_of(connections.begin(), connections.end(), [&](const auto& c) {
        return c->communicationInterface == communicationInterface && inTransition(*c);
    });
}

bool DeviceConnections::isConnectedToInterface(const CommunicationInterface* communicationInterface) const {
    return std::any_of(connections.begin(), connections.end(), [&](const auto& c) {
        return c->communicationInterface == communicationInterface &&
               c->connectionState == ConnectionCondition::connected;
    });
}

bool DeviceConnections::isSecure() const {
    // One insecure link among several makes the answer false. With no links at all it is true.
    return std::all_of(connections.begin(), connections.end(), [](const auto& c) { return c->isSecure; });
}

bool DeviceConnections::requiresPassword() const {
    return std::any_of(connections.begin(), connections.end(),
                       [](const auto& c) { return !c->tokenChallenge.empty(); });
}

bool DeviceConnections::sessionRefused() const {
    return std::any_of(connections.begin(), connections.end(), [](const auto& c) { return c->sessionRefused(); });
}

void DeviceConnections::requestPriority() {
    // Marks the links present now; one added later starts without this mark.
    for (const auto& connection : connections) connection->priorityRequestedAt = clock_.now();
}

void DeviceConnections::releasePriority() {
    for (const auto& connection : connections) connection->priorityRequestedAt.reset();
}

// ---- the tree ---------------------------------------------------------------

std::optional<bool> DeviceConnections::nodeIsReadOnly(const std::string& path) const {
    // Judged by the node's own name: "_level" is read-only, "level" is not, and parent names play
    // no part. None means that there is no such node or no tree yet.
    const Node* node = getNodeFromPath(path);
    if (node == nullptr) return std::nullopt;
    return startsWith(node->name, "_");
}

Node* DeviceConnections::getNodeFromPath(const std::string& path) const {
    return nodesSystem ? nodesSystem->getNodeFromPath(path) : nullptr;
}

std::vector<std::string> DeviceConnections::getEnablersOf(const std::string& path) const {
    return nodesSystem ? nodesSystem->getEnablersOf(path) : std::vector<std::string>{};
}

std::vector<NodeControl*> DeviceConnections::getControllersOf(const std::string& path) const {
    return nodesSystem ? nodesSystem->getControllersOf(path) : std::vector<NodeControl*>{};
}

std::vector<MultiControlNodeData> DeviceConnections::getMultiControllers() const {
    return nodesSystem ? nodesSystem->getMultiControllersCache() : std::vector<MultiControlNodeData>{};
}

// ---- folders and session data -------------------------------------------------

Node* DeviceConnections::getSelectedFolder() const {
    // The selection is kept as a path, so it survives a new tree; the result is null when the
    // current tree has no node there.
    const auto path = folderController.getSelectedFolder();
    return path ? getNodeFromPath(*path) : nullptr;
}

void DeviceConnections::setSelectedFolder(const std::string& path) {
    if (!nodesSystem) {
        logLine("DeviceConnections: setSelectedFolder called when noesSystem is null. ERROR");
        return;
    }
    // A path that cannot be found is refused and the earlier selection stands.
    if (getNodeFromPath(path) == nullptr) {
        logLine("DeviceConnections: setSelectedFolder called with a non findable node. ERROR");
        return;
    }
    folderController.setSelectedFolderPath(path);
}

Node* DeviceConnections::getFolderControllerRootNode() const {
    return folderController.rootNodePath ? getNodeFromPath(*folderController.rootNodePath) : nullptr;
}

void DeviceConnections::setFolderControllerRootNode(const std::string& path) {
    if (!nodesSystem) {
        logLine("DeviceConnections: setFolderControllerRootNode called when noesSystem is null. ERROR");
        return;
    }
    if (getNodeFromPath(path) == nullptr) {
        logLine("DeviceConnections: setFolderControllerRootNode called with a non findable node. ERROR");
        return;
    }
    folderController.rootNodePath = path;
}

std::optional<bool> DeviceConnections::getVFolderVisibility(const std::string& path) const {
    const auto it = folderController.vFolderVisibility.find(path);
    // None means that nobody has set this folder, which differs from a folder set to hidden.
    if (it == folderController.vFolderVisibility.end()) return std::nullopt;
    return it->second;
}

void DeviceConnections::setVFolderVisibility(const std::string& path, bool visible) {
    // Stored without looking the path up, so it can be set before there is a tree.
    folderController.vFolderVisibility[path] = visible;
}

void DeviceConnections::setSessionDataItem(const std::string& key, std::any value, bool createOnly) {
    const auto it =
        std::find_if(sessionData.begin(), sessionData.end(), [&](const SessionData& item) { return item.key == key; });
    if (it == sessionData.end()) {
        sessionData.push_back(SessionData{key, std::move(value)});
        return;
    }
    // With 3 stored under a key, setting 5 with createOnly leaves 3, and without it stores 5. A
    // missing key is created in both cases.
    if (!createOnly) it->value = std::move(value);
}

std::optional<std::any> DeviceConnections::getSessionDataItem(const std::string& key) const {
    const auto it =
        std::find_if(sessionData.begin(), sessionData.end(), [&](const SessionData& item) { return item.key == key; });
    if (it == sessionData.end()) return std::nullopt;
    // Returns a copy, so changing it does not change the session; write it back with
    // setSessionDataItem.
    return it->value;
}

}  // namespace ferlo
