/*
 * Turns a folder of a device's node tree into the lists and values that QML draws as tabs,
 * sections and controls. StructureModel divides a range of children into parts, and
 * ControlSetModel names the view file for each control in a range. Both rebuild into local values
 * on every trigger and publish only what differs, because views hang on these lists. The selected
 * tab and section visibility are kept in the device set, not in the models, so a change is written
 * there first and then announced with a signal. The base class supplies the device, the node path
 * and the context, and the context is tested before the device set is read.
 */
#include "ui/folder_models.h"

#include "session/connections_set.h"
#include "session/folder_controller.h"
#include "tree/node.h"
#include "tree/node_enum.h"
#include "tree/nodes_utils.h"
#include "ui/rules/folder_layout_rules.h"
#include "ui/ui_context.h"

#include <QVariantMap>

namespace ferlo {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QString kindName(LayoutPart::Kind kind) {
    switch (kind) {
    case LayoutPart::Kind::structure: return QStringLiteral("structure");
    case LayoutPart::Kind::tabStrip: return QStringLiteral("tabStrip");
    case LayoutPart::Kind::tabContent: return QStringLiteral("tabContent");
    case LayoutPart::Kind::section: return QStringLiteral("section");
    case LayoutPart::Kind::controls: break;
    }
    return QStringLiteral("controls");
}

// The control's view, by the node's kind.
QString controlFile(ControlKind kind) {
    // These must be the exact names of the QML files. A kind without a case gets the plain item
    // view.
    switch (kind) {
    case ControlKind::preset: return QStringLiteral("NodePresetDrawer.qml");
    case ControlKind::parList: return QStringLiteral("NodeParListDrawer.qml");
    case ControlKind::floatValue: return QStringLiteral("NodeFloatDrawer.qml");
    case ControlKind::enumeration: return QStringLiteral("NodeEnumDrawer.qml");
    case ControlKind::action: return QStringLiteral("NodeActionDrawer.qml");
    case ControlKind::item: break;
    }
    return QStringLiteral("NodeItemDrawer.qml");
}

QStringList qStrings(const std::vector<std::string>& strings) {
    QStringList list;
    for (const auto& s : strings) list.push_back(q(s));
    return list;
}

}  // namespace

// --- StructureModel

StructureModel::StructureModel(QObject* parent) : NodeControlModel(parent) {
    connect(this, &NodeControlModel::changed, this, &StructureModel::update);
    // The selection is shared through the context, so a tab chosen in one structure also updates
    // the other structures listening to it.
    if (context()) connect(context(), &UiContext::folderSelectionChanged, this, &StructureModel::update);
}

// The layout is recomputed before bindingChanged, so a handler of that signal already finds the
// parts for the new value. The two path setters keep the same order.
void StructureModel::setLevel(int level) {
    if (level == level_) return;
    level_ = level;
    update();
    emit bindingChanged();
}

void StructureModel::setStartPath(const QString& path) {
    if (path == start_) return;
    start_ = path;
    update();
    emit bindingChanged();
}

void StructureModel::setEndPath(const QString& path) {
    if (path == end_) return;
    end_ = path;
    update();
    emit bindingChanged();
}

void StructureModel::update() {
    QVariantList parts;
    QVariantList tabs;
    QStringList selectedTabs;
    QString contentFolder;
    // This height stands when there is no context or the range has no tab strip.
    qreal stripHeight = 60;
    bool separated = false;
    if (hasContext()) {
        const ChildRange range{start_.toStdString(), end_.toStdString()};
        for (const auto& part : structureLayout(devices(), id(), nodePath(), level_, range)) {
            // The content's folder follows the selection on its own (below).
            const bool content = part.kind == LayoutPart::Kind::tabContent;
            // A content part carries an empty folder so that choosing another tab does not make
            // the part lists differ.
            parts.push_back(QVariantMap{{"kind", kindName(part.kind)},
                                        {"folder", content ? QString() : q(part.folder)},
                                        {"start", q(part.range.start)},
                                        {"end", q(part.range.end)},
                                        {"level", part.level}});
            if (content) contentFolder = q(part.folder);
            if (part.kind != LayoutPart::Kind::tabStrip) continue;
            // Uses the same range as the layout above, so the strip covers the tabs of this range
            // and not those of the whole folder.
            const auto strip = tabStripOf(devices(), id(), getHVFolders(devices(), id(), nodePath(), range).tabs);
            for (std::size_t i = 0; i < strip.tabs.size(); ++i) {
                // The flags mark the ends of the strip: of three tabs, index 0 is first and index
                // 2 is last, while a single tab is both. The selection is left out of the entry,
                // as it would make the list differ at each tap.
                tabs.push_back(QVariantMap{{"path", q(strip.tabs[i])}, {"first", i == 0}, {"last", i + 1 == strip.tabs.size()}});
                if (strip.selected[i]) selectedTabs.push_back(q(strip.tabs[i]));
            }
            stripHeight = strip.height();
            separated = strip.separated;
        }
    }
    // Published before the parts, so views created on partsChanged already find the right
    // selection. When a tap moves from tab A to tab B and the layout stays equal, only
    // selectionChanged is sent and the views stay.
    if (selectedTabs != selectedTabs_ || contentFolder != contentFolder_) {
        selectedTabs_ = selectedTabs;
        contentFolder_ = contentFolder;
        emit selectionChanged();
    }
    // Views hang on these lists: they change only when the layout does.
    if (parts == parts_ && tabs == tabs_ && stripHeight == stripHeight_ && separated == separated_) return;
    parts_ = parts;
    tabs_ = tabs;
    stripHeight_ = stripHeight;
    separated_ = separated;
    emit partsChanged();
}

void StructureModel::selectTab(const QString& tabPath) {
    if (!hasContext()) return;
    // The selection must be stored before the signal, because update reads it back from the device
    // set. This model gets its own update through that same signal.
    devices().setSelectedFolder(id(), tabPath.toStdString());
    emit context()->folderSelectionChanged();
}

// --- ControlSetModel

ControlSetModel::ControlSetModel(QObject* parent) : NodeControlModel(parent) {
    connect(this, &NodeControlModel::changed, this, &ControlSetModel::update);
}

void ControlSetModel::setStartPath(const QString& path) {
    if (path == start_) return;
    start_ = path;
    update();
    emit bindingChanged();
}

void ControlSetModel::setEndPath(const QString& path) {
    if (path == end_) return;
    end_ = path;
    update();
    emit bindingChanged();
}

// The key has no signal of its own: update counts a new key as a change of the controls and sends
// controlsChanged for it.
QString ControlSetModel::visibilityKey() const { return q(set_.visibilityKey); }

void ControlSetModel::update() {
    // Counts every pass, including those that end at the comparison below without publishing
    // anything.
    ++rebuilds_;
    ControlSet set;
    // Without a context the set stays empty, which clears the controls published earlier.
    if (hasContext()) set = buildDSPNodes(devices(), id(), nodePath(), {start_.toStdString(), end_.toStdString()});
    // A list or a preset notifies at every poll although nothing in the set changed.
    if (set == set_) return;
    // Both differences are taken while set_ still holds the old set. They are kept apart because
    // new paths call for a new watch, while only new controls or a new key call for new views.
    const bool pathsMoved = set.paths != set_.paths;
    const bool controlsMoved = set.controls != set_.controls || set.visibilityKey != set_.visibilityKey;
    set_ = std::move(set);
    // Has to follow the assignment of set_, so that the new paths are in place when watching is
    // renewed.
    if (pathsMoved) rewatch();
    if (!controlsMoved) return;
    controls_.clear();
    for (const auto& control : set_.controls) {
        controls_.push_back(QVariantMap{
            {"path", q(control.path)}, {"file", controlFile(control.kind)}, {"enablers", qStrings(control.enablers)}});
    }
    emit controlsChanged();
}

// --- TabModel

TabModel::TabModel(QObject* parent) : NodeControlModel(parent) {}

// Watches the folder itself and, where it has one, the node that switches it on and off, which
// lies at a path of its own.
std::vector<std::string> TabModel::watchedPaths() const {
    std::vector<std::string> paths{nodePath()};
    if (hasContext()) {
        if (auto onOff = folderOnOffPath(devices(), id(), nodePath()); !onOff.empty()) paths.push_back(onOff);
    }
    return paths;
}

bool TabModel::exists() const { return hasContext() && isTabItem(devices().getNodeFromPath(id(), nodePath())); }

// The style is asked for only once exists has confirmed a tab at this path.
bool TabModel::iconStyle() const { return exists() && getNodeStyleMode(devices(), id(), nodePath()) == "mini"; }

QString TabModel::title() const {
    // The node can be missing although there is a context, and the title is then empty.
    const Node* node = hasContext() ? devices().getNodeFromPath(id(), nodePath()) : nullptr;
    return node ? q(node->desc) : QString();
}

QString TabModel::icon() const {
    if (!hasContext()) return {};
    return QStringLiteral("qrc:/") + q(getNodeStyleImg(devices(), id(), nodePath()));
}

// Without a context a tab counts as on, unlike the other yes or no getters here, which answer
// false.
bool TabModel::on() const { return !hasContext() || folderIsOn(devices(), id(), nodePath()); }

QString TabModel::onOffPath() const { return hasContext() ? q(folderOnOffPath(devices(), id(), nodePath())) : QString(); }

// Only reports what a tap should do, from the tab's style and whether it is selected; nothing is
// changed until the caller acts on the two flags.
QVariantMap TabModel::tapGesture(bool selected) const {
    const auto gesture = tabTap(iconStyle(), selected);
    return {{"select", gesture.select}, {"toggle", gesture.toggle}};
}

QVariantMap TabModel::longPressGesture() const {
    // The second argument tells the rule whether the folder has a switch at all, which an empty
    // path denies.
    const auto gesture = tabLongPress(iconStyle(), !onOffPath().isEmpty());
    return {{"select", gesture.select}, {"toggle", gesture.toggle}};
}

void TabModel::toggle() {
    if (!hasContext()) return;
    // No option means there is nothing to switch, and then neither data nor a signal is sent.
    // Otherwise the option goes to the switch's own path, not to the folder's.
    if (auto option = onOffToggleOption(devices(), id(), nodePath())) {
        nodeEnumTransmitData(devices(), id(), folderOnOffPath(devices(), id(), nodePath()), *option);
        emit changed();
    }
}

// --- SectionModel

SectionModel::SectionModel(QObject* parent) : NodeControlModel(parent) {}

// As for a tab, the on/off node is watched beside the folder, since its value can change while the
// folder node does not.
std::vector<std::string> SectionModel::watchedPaths() const {
    std::vector<std::string> paths{nodePath()};
    if (hasContext()) {
        if (auto onOff = folderOnOffPath(devices(), id(), nodePath()); !onOff.empty()) paths.push_back(onOff);
    }
    return paths;
}

bool SectionModel::exists() const {
    return hasContext() && isSectionItem(devices().getNodeFromPath(id(), nodePath()));
}

QString SectionModel::title() const {
    const Node* node = hasContext() ? devices().getNodeFromPath(id(), nodePath()) : nullptr;
    return node ? q(node->desc) : QString();
}

bool SectionModel::open() const { return hasContext() && vFolderOpenCondition(devices(), id(), nodePath()); }

bool SectionModel::alwaysOpen() const { return hasContext() && sectionAlwaysOpen(devices(), id(), nodePath()); }

QString SectionModel::onOffPath() const {
    return hasContext() ? q(folderOnOffPath(devices(), id(), nodePath())) : QString();
}

void SectionModel::toggleOpen() {
    if (!hasContext()) return;
    // The new visibility is the opposite of what open reports at this moment, so the tap reverses
    // what the user sees. It is stored by device and path, and changed is sent by hand to make QML
    // read it again.
    devices().setVFolderVisibility(id(), nodePath(), !open());
    emit changed();
}

// --- SystemFolderModel

QString SystemFolderModel::title() const {
    const Node* node = hasContext() ? devices().getNodeFromPath(id(), nodePath()) : nullptr;
    // A missing node gives a visible placeholder here, where tabs and sections give an empty
    // title.
    return node ? q(node->desc) : QStringLiteral("--");
}

}  // namespace ferlo
