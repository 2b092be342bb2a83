/*
 * Turns device tree nodes into properties and actions that QML controls can bind to. The models
 * hold no node pointer: getters look the node up again by device id and path, and fall back to an
 * empty or false value when it is missing or of another type. User input takes the opposite way,
 * from a check that the node is there to a transmit function that gets the id, the path and the
 * new value. The float and enumeration models share one menu, whose default entry ends in their
 * own writeDefault().
 */
#include "ui/value_control_models.h"

#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_action.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/enum_control_rules.h"
#include "ui/secondary_screens.h"
#include "ui/ui_context.h"

#include <QFile>
#include <QQmlFile>
#include <QVariantMap>

namespace ferlo {

namespace {

// Part of the watched paths of all float models, whatever unit their own node has.
constexpr char kTemperatureUnitNodePath[] = "root\\sys\\temp_unit";

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// --- ValueControlModel

void ValueControlModel::setExtraOptions(const QVariantList& options) {
    // Setting an equal list again emits nothing, so a binding that is merely re-evaluated does not
    // rebuild the menu.
    if (options == extraOptions_) return;
    extraOptions_ = options;
    emit extraOptionsChanged();
    // menuEntries() is built from these options too, so the general signal has to follow the
    // property's own.
    emit changed();
}

std::size_t ValueControlModel::controllerCount() const {
    if (!hasContext()) return 0;
    return devices().getControllersOf(id(), nodePath()).size();
}

QVariantList ValueControlModel::menuEntries() const {
    std::vector<ParameterOption> extra;
    // An option that is not a map converts to an empty one, and a missing field to an empty
    // string; neither is dropped here.
    for (const auto& option : extraOptions_) {
        const auto map = option.toMap();
        extra.push_back({map.value("label").toString().toStdString(), map.value("key").toString().toStdString(),
                         map.value("icon").toString().toStdString()});
    }
    std::vector<NodeControl*> controllers;
    // Without a context the controller list stays empty, and the menu is still built from the
    // remaining entries.
    if (hasContext()) controllers = devices().getControllersOf(id(), nodePath());
    QVariantList out;
    for (const auto& entry :
         parameterMenuEntries(lookupAppLocalizations("en")->text("setDefaultValue"), controllers, extra)) {
        out.append(QVariantMap{{"label", text(entry.label)}, {"key", text(entry.key)}, {"icon", text(entry.icon)},
                               {"enabled", true}});
    }
    return out;
}

void ValueControlModel::choose(const QString& key) {
    if (!hasContext()) return;
    // The controllers' reaction is passed as a callback, so chooseMenuEntry decides from the key
    // whether it runs at all. The result then tells what is left to do here.
    const auto choice = chooseMenuEntry(key.toStdString(), [&] {
        return reactToControlNodeSelection(devices(), ScreenRequests::midiPcScreenOpener(), id(), key.toStdString());
    });
    switch (choice) {
    case MenuChoice::WriteDefault:
        writeDefault();
        break;
    case MenuChoice::HandledByController:
        break;
    case MenuChoice::ExtraOptions:
        emit extraChosen(key);
        break;
    }
}

// --- FloatControlModel

FloatControlModel::FloatControlModel(QObject* parent) : ValueControlModel(parent) {
    // The multi-controllers' link items exist only once the tree does: look them up again.
    if (context()) connect(context(), &UiContext::deviceSetChanged, this, [this] { rewatch(); });
}

// Null without a context, with an empty device id, or when the path holds another kind of node. A
// non-null result therefore also tells callers that devices() may be used.
NodeFloat* FloatControlModel::node() const {
    if (!hasContext() || physicalId().isEmpty()) return nullptr;
    return dynamic_cast<NodeFloat*>(devices().getNodeFromPath(id(), nodePath()));
}

bool FloatControlModel::readOnly() const {
    // When the device set has no answer, the node counts as writable.
    return node() && devices().nodeIsReadOnly(id(), nodePath()).value_or(false);
}

QString FloatControlModel::title() const {
    const auto* n = node();
    return n ? text(n->desc) : QString();
}

QString FloatControlModel::valueText() const {
    const auto* n = node();
    return n ? text(n->toValueString()) : QString();
}

QString FloatControlModel::unit() const {
    const auto* n = node();
    return n ? text(n->getUnit()) : QString();
}

double FloatControlModel::position() const {
    const auto* n = node();
    return n ? valueToSliderRange(n, n->getActualValue()) : 0.0;
}

bool FloatControlModel::dot() const {
    const auto* n = node();
    return n && floatMenuDot(*n);
}

bool FloatControlModel::linked() const {
    const auto* n = node();
    // Two sources count: the device's multi-controllers and the number of controllers of this very
    // node.
    return n && nodeIsLinked(*n, devices().getMultiControllers(id()), controllerCount());
}

bool FloatControlModel::linkable() const {
    const auto* n = node();
    return n && n->link;
}

void FloatControlModel::moveSlider(double position) {
    if (const auto* n = node()) write(sliderRangeToValue(*n, position));
}

void FloatControlModel::step(int direction) {
    // Only the sign of the direction matters: -3 becomes -1, 5 becomes 1, and 0 counts as up.
    if (const auto* n = node()) write(steppedValue(*n, direction < 0 ? -1 : 1));
}

bool FloatControlModel::submitText(const QString& typed) {
    const auto* n = node();
    // The node itself takes the typed text and gets the device set for it, so this path does not
    // pass through write().
    return n && n->stringToValue(devices(), typed.toStdString());
}

// Watches the links of all the device's multi-controllers, not just those that concern this node,
// because linked() depends on them. With two controllers of four links each, one of them null, the
// list has 2 + 7 = 9 paths. The first two are returned even without a context.
std::vector<std::string> FloatControlModel::watchedPaths() const {
    std::vector<std::string> paths{nodePath(), kTemperatureUnitNodePath};
    if (hasContext() && !physicalId().isEmpty()) {
        for (const auto& controller : devices().getMultiControllers(id()))
            for (const auto& link : controller.links)
                if (link.lnk) paths.push_back(link.lnk->getPath());
    }
    return paths;
}

void FloatControlModel::writeDefault() {
    if (const auto* n = node()) write(n->def);
}

// Expects a value in the node's own terms, not a slider position, and a caller that has already
// found the node, since the context is not checked again.
void FloatControlModel::write(double value) { nodeFloatTransmitData(devices(), id(), nodePath(), value); }

// --- EnumControlModel

NodeEnum* EnumControlModel::node() const {
    if (!hasContext() || physicalId().isEmpty()) return nullptr;
    return dynamic_cast<NodeEnum*>(devices().getNodeFromPath(id(), nodePath()));
}

// The node may be null here and is passed on as it is, so enumDrawerShows has to accept null.
bool EnumControlModel::shows() const { return enumDrawerShows(node()); }

bool EnumControlModel::readOnly() const {
    return node() && devices().nodeIsReadOnly(id(), nodePath()).value_or(false);
}

QString EnumControlModel::title() const {
    const auto* n = node();
    return n ? text(n->desc) : QString();
}

QString EnumControlModel::value() const {
    const auto* n = node();
    return n ? text(n->getActualValue()) : QString();
}

QStringList EnumControlModel::options() const {
    QStringList out;
    if (const auto* n = node())
        for (const auto& option : n->options) out.append(text(option));
    return out;
}

bool EnumControlModel::dot() const {
    const auto* n = node();
    // Without a node the caller's mark alone decides; with one, the rule weighs both.
    return n ? enumMenuDot(*n, menuMark_) : menuMark_;
}

// Unlike the float model, this one does not ask for the multi-controllers.
bool EnumControlModel::linked() const { return node() && controllerCount() > 0; }

void EnumControlModel::setMenuMark(bool mark) {
    if (mark == menuMark_) return;
    menuMark_ = mark;
    emit changed();
}

void EnumControlModel::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    emit changed();
}

void EnumControlModel::select(const QString& option) {
    const auto* n = node();
    // Checked against the node's present options, so an entry from a list that has since changed
    // is dropped.
    if (n && n->hasOption(option.toStdString())) write(option.toStdString());
}

void EnumControlModel::previous() {
    const auto* n = node();
    if (!n) return;
    const auto option =
        previousOption(n->options, n->getActualValue(), compact_ ? EnumSelector::Compact : EnumSelector::Full);
    // No neighbouring option means no write; the compact flag selects the rule that decides this.
    if (option) write(*option);
}

void EnumControlModel::next() {
    const auto* n = node();
    if (!n) return;
    const auto option =
        nextOption(n->options, n->getActualValue(), compact_ ? EnumSelector::Compact : EnumSelector::Full);
    if (option) write(*option);
}

void EnumControlModel::writeDefault() {
    if (const auto* n = node()) write(n->def);
}

void EnumControlModel::write(const std::string& option) {
    nodeEnumTransmitData(devices(), id(), nodePath(), option);
}

// --- OnOffSwitchModel

bool OnOffSwitchModel::exists() const {
    // The order matters: the context must be known before devices() is used, and an empty path
    // means there is no switch to look up.
    return hasContext() && !physicalId().isEmpty() && !path().isEmpty() &&
           dynamic_cast<NodeEnum*>(devices().getNodeFromPath(id(), nodePath())) != nullptr;
}

bool OnOffSwitchModel::active() const { return exists() && onOffNodeIsActive(devices(), id(), nodePath()); }

bool OnOffSwitchModel::toggle() {
    if (!exists()) return false;
    // The rule gets both whether the node is a valid on/off node and its present state, and
    // returns the option to write. An empty result sends nothing.
    const auto option = onOffPressWrite(isOnOffNode(devices(), id(), nodePath()), active());
    if (!option) return false;
    nodeEnumTransmitData(devices(), id(), nodePath(), *option);
    return true;
}

// --- ActionControlModel

namespace {

NodeAction* actionAt(const ConnectionsSet& devices, const std::string& id, const std::string& path) {
    return dynamic_cast<NodeAction*>(devices.getNodeFromPath(id, path));
}

}  // namespace

bool ActionControlModel::exists() const {
    if (!hasContext() || physicalId().isEmpty() || !actionAt(devices(), id(), nodePath())) return false;
    // A read-only action counts as absent instead of being shown as locked, so trigger() refuses
    // it as well.
    return !devices().nodeIsReadOnly(id(), nodePath()).value_or(false);
}

QString ActionControlModel::title() const {
    const auto* n = hasContext() ? actionAt(devices(), id(), nodePath()) : nullptr;
    return n ? text(n->desc) : QString();
}

bool ActionControlModel::busy() const {
    const auto* n = hasContext() ? actionAt(devices(), id(), nodePath()) : nullptr;
    return n && actionIsBusy(*n);
}

bool ActionControlModel::needsConfirmation() const {
    const auto* n = hasContext() ? actionAt(devices(), id(), nodePath()) : nullptr;
    // This only reports the need. trigger() does not check it, so the caller has to ask the user
    // first.
    return n && actionNeedsConfirmation(*n);
}

bool ActionControlModel::linked() const {
    return exists() && !devices().getControllersOf(id(), nodePath()).empty();
}

bool ActionControlModel::trigger() {
    // Also checked here: a confirmation may arrive after the action went busy.
    if (!exists() || busy()) return false;
    // The true that follows means the trigger was passed on, not that the action has finished.
    nodeActionTrigger(devices(), id(), nodePath());
    return true;
}

// --- ItemDispatchModel

QString ItemDispatchModel::source() const {
    if (!hasContext() || physicalId().isEmpty()) return {};
    const auto* n = dynamic_cast<NodeItem*>(devices().getNodeFromPath(id(), nodePath()));
    // Both the item's type and its current value choose the drawer, so a new value can change the
    // file.
    return n ? text(itemDrawerSource(n->item_type, n->getActualValue())) : QString();
}

bool ItemDispatchModel::isAvailable(const QUrl& url) const {
    // A resource URL such as qrc:/a/B.qml becomes :/a/B.qml, which QFile can look up. A URL that
    // is neither local nor a resource, such as an http one, gives an empty string and so false.
    const QString file = QQmlFile::urlToLocalFileOrQrc(url);
    return !file.isEmpty() && QFile::exists(file);
}

}  // namespace ferlo
