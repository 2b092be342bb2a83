#include "ui/node_control_model.h"

#include "session/application_core.h"
#include "ui/rules/nodes_set_watch.h"
#include "ui/ui_context.h"

namespace ferlo {

NodeControlModel::NodeControlModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    // A re-browse makes new nodes: the paths to follow (which may depend on the
    // tree) are looked up again, and whatever is shown is read again.
    if (context_) {
        connect(context_, &UiContext::deviceSetChanged, this, [this] {
            rewatch();
            emit changed();
        });
    }
}

NodeControlModel::~NodeControlModel() = default;

void NodeControlModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    rewatch();
    emit bindingChanged();
    emit changed();
}

void NodeControlModel::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    rewatch();
    emit bindingChanged();
    emit changed();
}

ConnectionsSet& NodeControlModel::devices() const { return context_->core().connectionSet(); }

Node* NodeControlModel::nodeAt(const std::string& absolutePath) const {
    if (!context_ || physicalId_.isEmpty()) return nullptr;
    return devices().getNodeFromPath(id(), absolutePath);
}

void NodeControlModel::rewatch() {
    watch_.reset();
    if (!context_ || physicalId_.isEmpty()) return;
    watch_ = std::make_unique<NodesSetWatch>(devices(), id(), watchedPaths(), [this] { emit changed(); });
}

}  // namespace ferlo
