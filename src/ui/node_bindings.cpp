/*
 * Each object here follows nodes of one device for QML. A setter that takes an id or path ignores
 * an unchanged value, stores a new one, makes the watch or state object again and then announces
 * the property. From there on the callback given to that helper turns node changes into signals,
 * and the getters read the helper, a kept flag or the tree itself. Without a UI context no helper
 * is made and the objects keep their defaults.
 */
#include "ui/node_bindings.h"

#include "session/application_core.h"
#include "tree/node.h"
#include "tree/node_enum.h"
#include "tree/nodes_utils.h"
#include "ui/rules/node_entry_rules.h"
#include "ui/rules/nodes_set_watch.h"
#include "ui/ui_context.h"

namespace ferlo {

// Keeps order and duplicates, and converts each entry to UTF-8; an empty list gives an empty
// vector.
std::vector<std::string> toStdStrings(const QStringList& list) {
    std::vector<std::string> strings;
    strings.reserve(static_cast<std::size_t>(list.size()));
    for (const auto& item : list) strings.push_back(item.toStdString());
    return strings;
}

// --- NodesSetSubscriber

NodesSetSubscriber::NodesSetSubscriber(QObject* parent) : QObject(parent), context_(UiContext::current()) {}

NodesSetSubscriber::~NodesSetSubscriber() = default;

void NodesSetSubscriber::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    // The watch is made before the signal, so a handler that reacts to the new id already finds it
    // followed.
    rewatch();
    emit physicalIdChanged();
}

void NodesSetSubscriber::setPaths(const QStringList& paths) {
    if (paths == paths_) return;
    paths_ = paths;
    rewatch();
    emit pathsChanged();
}

// The old watch goes before the new one is made, so the two never follow nodes side by side. The
// id and paths are handed over as they are, also when empty.
void NodesSetSubscriber::rewatch() {
    watch_.reset();
    if (!context_) return;
    watch_ = std::make_unique<NodesSetWatch>(context_->core().connectionSet(), physicalId_.toStdString(),
                                             toStdStrings(paths_), [this] {
                                                 // Raised before the signal, so a binding
                                                 // re-evaluated by it reads a new number: the third
                                                 // notification takes it from 2 to 3.
                                                 ++revision_;
                                                 emit nodesChanged();
                                             });
}

// --- NodeEntry

NodeEntry::NodeEntry(QObject* parent) : QObject(parent), context_(UiContext::current()) {}

NodeEntry::~NodeEntry() = default;

void NodeEntry::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    rebuild();
    emit physicalIdChanged();
}

void NodeEntry::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    rebuild();
    emit pathChanged();
}

// No state object means not shown; that is the case until both the id and the path are set.
bool NodeEntry::shown() const { return state_ && state_->shown(); }

bool NodeEntry::flashing() const { return state_ && state_->flashing(); }

// QML sets the id and the path one at a time, so the first of the two setters usually ends here
// without a state object and the second one makes it.
void NodeEntry::rebuild() {
    state_.reset();
    if (context_ && !physicalId_.isEmpty() && !path_.isEmpty()) {
        state_ = std::make_unique<NodeEntryState>(context_->core().connectionSet(), context_->clock(),
                                                  physicalId_.toStdString(), path_.toStdString(),
                                                  [this] { emit stateChanged(); });
    }
    // Sent also when no state was made, so that views drop back to hidden after the id or path was
    // cleared.
    emit stateChanged();
}

// --- NodeEnablers

NodeEnablers::NodeEnablers(QObject* parent) : QObject(parent), context_(UiContext::current()) {}

NodeEnablers::~NodeEnablers() = default;

void NodeEnablers::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    rewatch();
    emit physicalIdChanged();
}

void NodeEnablers::setEnablerPaths(const QStringList& paths) {
    if (paths == enablerPaths_) return;
    enablerPaths_ = paths;
    rewatch();
    emit enablerPathsChanged();
}

void NodeEnablers::rewatch() {
    watch_.reset();
    // Without enablers there is nothing to watch: the control stays as it is.
    if (context_ && !enablerPaths_.isEmpty()) {
        watch_ = std::make_unique<NodesSetWatch>(context_->core().connectionSet(), physicalId_.toStdString(),
                                                 toStdStrings(enablerPaths_), [this] { update(); });
    }
    // Needed also without a watch: clearing the paths of a disabled control has to enable it
    // again.
    update();
}

void NodeEnablers::update() {
    // The order matters: the context is tested first because the last operand dereferences it. No
    // context or no enablers counts as enabled.
    const bool enabled = !context_ || enablerPaths_.isEmpty() ||
                         enablersAllowInput(context_->core().connectionSet(), physicalId_.toStdString(),
                                            toStdStrings(enablerPaths_));
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emit enabledChanged();
}

// --- OnOffBinding

OnOffBinding::OnOffBinding(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    // The switch's node is looked up again whenever the tree may have changed.
    if (context_) connect(context_, &UiContext::deviceSetChanged, this, &OnOffBinding::rewatch);
}

OnOffBinding::~OnOffBinding() = default;

void OnOffBinding::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    rewatch();
    emit physicalIdChanged();
}

void OnOffBinding::setFolderPath(const QString& path) {
    if (path == folderPath_) return;
    folderPath_ = path;
    rewatch();
    emit folderPathChanged();
}

// Looked up at each call instead of kept, because a re-browse replaces the nodes; callers get a
// path, not a pointer that could go stale.
QString OnOffBinding::nodePath() const {
    if (!context_ || physicalId_.isEmpty() || folderPath_.isEmpty()) return {};
    const NodeEnum* node =
        getOnOffNode(context_->core().connectionSet(), physicalId_.toStdString(), folderPath_.toStdString());
    return node ? QString::fromStdString(node->getPath()) : QString();
}

bool OnOffBinding::on() const {
    // A path that is not empty also proves that there is a context, which the next statement and
    // setOn() rely on.
    const QString path = nodePath();
    return !path.isEmpty() &&
           onOffNodeIsActive(context_->core().connectionSet(), physicalId_.toStdString(), path.toStdString());
}

// Only sends the value and keeps nothing here: on() goes on reading the node, and the watch
// reports when that changes.
void OnOffBinding::setOn(bool on) {
    const QString path = nodePath();
    if (path.isEmpty()) return;
    nodeEnumTransmitData(context_->core().connectionSet(), physicalId_.toStdString(), path.toStdString(),
                         on ? "ON" : "OFF");
}

// Follows just the node found now. When none is found there is no watch, and the next lookup comes
// with a new id, a new folder or a changed device set.
void OnOffBinding::rewatch() {
    watch_.reset();
    const QString path = nodePath();
    if (context_ && !path.isEmpty()) {
        watch_ = std::make_unique<NodesSetWatch>(context_->core().connectionSet(), physicalId_.toStdString(),
                                                 std::vector<std::string>{path.toStdString()},
                                                 [this] { emit stateChanged(); });
    }
    emit stateChanged();
}

}  // namespace ferlo
