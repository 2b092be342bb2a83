/*
 * Backs the QML controls for a device's nodes: list and preset selectors, a colour item and a
 * tempo lock, plus a theme built from a seed colour. The node models keep no copy of a node's
 * value; their getters look the node up again through devices() by id() and nodePath(), and fall
 * back to an empty or false answer when the context or a fitting node is absent. `changed` makes
 * QML read them again. User actions travel the other way, through the transmit helpers, and a menu
 * entry's key comes back to choose(). SeededTheme stands apart: it follows UiContext instead of a
 * node.
 */
#include "ui/list_control_models.h"

#include "session/connections_set.h"
#include "tree/color.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"
#include "tree/nodes_utils.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/color_control_rules.h"
#include "ui/rules/list_selector_rules.h"
#include "ui/rules/tempo_control_rules.h"
#include "ui/secondary_screens.h"
#include "ui/ui_context.h"

#include <QPointer>
#include <QVariantMap>

namespace ferlo {

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

QString catalogueText(const char* key) { return fromStd(lookupAppLocalizations("en")->text(key)); }

// Builds the map a QML menu reads for one entry. `key` is what the menu hands back when the entry
// is picked, so it must match what the model's choose or chooseSave method compares against.
QVariantMap menuEntry(const QString& label, const QString& key, const QString& icon, bool enabled = true) {
    return {{"label", label}, {"key", key}, {"icon", icon}, {"enabled", enabled}};
}

// Shared by openListEntry() and reactToSelection(). It is tested before a key is taken for a
// controller's path, so it must not equal one of those paths.
constexpr const char* kOpenListKey = "open_list";

}  // namespace

// --- ListSelectorModel

ListSelectorModel::ListSelectorModel(QObject* parent) : NodeControlModel(parent) {
    // The selector's `ref` can change whenever the node does, so the watch is checked again on
    // each `changed`.
    connect(this, &NodeControlModel::changed, this, &ListSelectorModel::followList);
}

// Compares the node's current `ref` with the one being watched and renews the watch only when they
// differ; without that test each `changed` would set the watch up again. A node that goes away
// gives an empty ref, which drops the old list from the watched paths.
void ListSelectorModel::followList() {
    const auto* selector = node();
    const std::string ref = selector ? selector->ref : std::string();
    if (ref == watchedList_) return;
    // Stored before rewatch(), because watchedPaths() takes the list's path from this member.
    watchedList_ = ref;
    rewatch();
}

// One path while no list is known, two once followList() has stored a ref. The empty ref is left
// out so that it is not watched as a path.
std::vector<std::string> ListSelectorModel::watchedPaths() const {
    std::vector<std::string> paths{nodePath()};
    if (!watchedList_.empty()) paths.push_back(watchedList_);
    return paths;
}

// The cast gives null for a missing node as well as for one of another type, so callers need a
// single check.
NodeParList* ListSelectorModel::node() const {
    if (!hasContext()) return nullptr;
    return dynamic_cast<NodeParList*>(devices().getNodeFromPath(id(), nodePath()));
}

const NodeList* ListSelectorModel::list() const {
    if (!hasContext()) return nullptr;
    return findListSelection(devices(), id(), nodePath()).list;
}

bool ListSelectorModel::present() const { return list() != nullptr; }

QString ListSelectorModel::description() const {
    const auto* selector = node();
    return selector ? fromStd(selector->desc) : QString();
}

QString ListSelectorModel::displayedName() const {
    const auto* selector = node();
    return selector ? fromStd(selector->getActualValue()) : QString();
}

QString ListSelectorModel::faceText() const { return displayedName(); }

// Built anew on each read. The list supplies the entries and the node supplies the current value
// that decides which row is marked selected.
QVariantList ListSelectorModel::rows() const {
    QVariantList result;
    const auto* items = list();
    if (!items) return result;
    // node() is used unchecked here: the code counts on a found list implying a NodeParList at the
    // same path.
    for (const auto& row : listSelectorRows(items->value, node()->getActualValue(), bankLabelsOf(*items))) {
        result.append(QVariantMap{{"label", fromStd(row.label)}, {"name", fromStd(row.name)},
                                  {"selected", row.selected}});
    }
    return result;
}

bool ListSelectorModel::linked() const {
    return hasContext() && !devices().getControllersOf(id(), nodePath()).empty();
}

void ListSelectorModel::chooseEntry(const QString& name) {
    if (hasContext()) chooseListEntry(devices(), id(), nodePath(), name.toStdString());
}

void ListSelectorModel::previous() {
    if (hasContext()) stepListSelection(devices(), id(), nodePath(), ListStep::previous);
}

void ListSelectorModel::next() {
    if (hasContext()) stepListSelection(devices(), id(), nodePath(), ListStep::next);
}

// Each entry's key is the controller's path, which reactToSelection() passes on when the entry is
// chosen. The flag picks the text shown: the controller's `desc` when true, its `src` when false.
QVariantList ListSelectorModel::controllerEntries(bool labelledByDescription) const {
    QVariantList entries;
    if (!hasContext()) return entries;
    for (const auto* controller : devices().getControllersOf(id(), nodePath())) {
        const auto& label = labelledByDescription ? controller->desc : controller->src;
        entries.append(menuEntry(fromStd(label), fromStd(controller->getPath()), "link"));
    }
    return entries;
}

void ListSelectorModel::reactToSelection(const QString& key) {
    if (key == QLatin1String(kOpenListKey)) {
        // With no list to open, nothing is emitted, and the key still stops here rather than being
        // handled as a controller's.
        if (!listPath().isEmpty()) emit listWanted(listPath());
        return;
    }
    if (hasContext()) reactToControlNodeSelection(devices(), ScreenRequests::midiPcScreenOpener(), id(), key.toStdString());
}

// The ref is given out only when list() finds a list as well, so a ref that leads nowhere yields
// an empty path and listWanted is not emitted for it.
QString ListSelectorModel::listPath() const {
    const auto* selector = node();
    return selector && list() ? fromStd(selector->ref) : QString();
}

QVariantMap ListSelectorModel::openListEntry() const {
    return menuEntry(catalogueText("openList"), QLatin1String(kOpenListKey), "open_in_full");
}

// --- NodeParListModel

QString NodeParListModel::faceText() const { return fromStd(listFaceText(displayedName().toStdString())); }

// "Open list" is there even for a read-only list: its elements can still be downloaded.
QVariantList NodeParListModel::menuEntries() const {
    // An absent list empties the whole menu, controller entries included. PresetModel differs: it
    // keeps its controller entries in that case.
    if (!present()) return {};
    QVariantList entries{openListEntry()};
    entries.append(controllerEntries(false));
    return entries;
}

void NodeParListModel::choose(const QString& key) { reactToSelection(key); }

// --- PresetModel

bool PresetModel::present() const {
    return hasContext() && isPresetNode(devices(), id(), nodePath()) && list() != nullptr;
}

QVariantList PresetModel::menuEntries() const {
    QVariantList entries;
    // When it is not known whether the list is read-only, value_or(true) treats it as read-only
    // and the entry is left out. present() comes first, so the list's path is not empty when it is
    // looked up.
    if (present() && !devices().nodeIsReadOnly(id(), listPath().toStdString()).value_or(true))
        entries.append(openListEntry());
    entries.append(controllerEntries(true));
    return entries;
}

// Derived from the menu itself, so the button cannot disagree with what it would open.
bool PresetModel::moreShown() const { return !menuEntries().isEmpty(); }

QVariantList PresetModel::saveEntries() const {
    const auto* selector = node();
    // Compares the entries in use with the total number of entries. Without a node this is false,
    // which leaves the "save_as" entry visible but disabled.
    const bool mayCreate = selector && mayCreateNewEntry(selector->getNValidElements(), selector->getNElements());
    return {menuEntry(catalogueText("overwriteThisOne"), "save", "save"),
            menuEntry(catalogueText("createNewOne"), "save_as", "save_as", mayCreate)};
}

void PresetModel::choose(const QString& key) { reactToSelection(key); }

void PresetModel::chooseSave(const QString& key) {
    if (key == "save") save();
    if (key == "save_as") saveAs();
}

// Without a list there are no entries or bank labels to build the face from, so it falls back to
// the plain list text for an empty name.
QString PresetModel::faceText() const {
    const auto* items = list();
    if (!items) return fromStd(listFaceText(""));
    return fromStd(presetFaceText(items->value, node()->getActualValue(), bankLabelsOf(*items)));
}

// A selected preset is saved at once. With none selected the call goes to saveAs(), which sends
// nothing itself: the save happens later, when the answer reaches saveWithName().
void PresetModel::save() {
    const auto* selector = node();
    if (!selector) return;
    if (selector->getActualValue().empty()) {
        saveAs();
    } else {
        transmitSave("");
    }
}

void PresetModel::saveAs() {
    if (node()) emit nameWanted(displayedName());
}

void PresetModel::saveWithName(const QString& typed) {
    const auto* selector = node();
    if (!selector) return;
    // The typed name is checked against the names already in the list. When no usable name
    // results, nothing is sent.
    if (const auto name = saveAsName(typed.toStdString(), selector->getAllNonEmptyOptions())) transmitSave(*name);
}

// `changed` is emitted before sending and again from the callback, so QML reads the state at both
// points.
void PresetModel::transmitSave(const std::string& name) {
    if (!node()) return;
    emit changed();
    // The callback may run after the control has been destroyed. QPointer turns null then, whereas
    // a captured `this` would dangle.
    QPointer<PresetModel> self(this);
    transmitListSave(devices(), id(), nodePath(), name, [self](const std::string&) {
        if (self) emit self->changed();
    });
}

// --- ColorControlModel

std::string ColorControlModel::displayedText() const {
    if (!hasContext()) return {};
    const auto* item = dynamic_cast<NodeItem*>(devices().getNodeFromPath(id(), nodePath()));
    return item ? item->getActualValue() : std::string();
}

bool ColorControlModel::present() const {
    if (!hasContext()) return false;
    const auto* item = dynamic_cast<NodeItem*>(devices().getNodeFromPath(id(), nodePath()));
    return item && item->item_type == "color";
}

QString ColorControlModel::description() const {
    const auto* node = hasContext() ? devices().getNodeFromPath(id(), nodePath()) : nullptr;
    return node ? fromStd(node->desc) : QString();
}

bool ColorControlModel::linked() const {
    return hasContext() && !devices().getControllersOf(id(), nodePath()).empty();
}

bool ColorControlModel::hasColour() const { return hexStringToColor(displayedText()).has_value(); }

// Text that does not parse gives a default QColor, which Qt reports as invalid; QML can tell that
// apart from black.
QColor ColorControlModel::colour() const {
    const auto colour = hexStringToColor(displayedText());
    return colour ? QColor(colour->red, colour->green, colour->blue) : QColor();
}

double ColorControlModel::hue() const { return hueSliderPosition(displayedText()); }

double ColorControlModel::saturation() const {
    const auto colour = hexStringToColor(displayedText());
    return colour ? hsvOf(*colour).saturation : 0;
}

// The two saturation entries stay in the menu and are only disabled when a further step from the
// current text would not be active. Controller entries follow, keyed by path.
QVariantList ColorControlModel::menuEntries() const {
    const auto text = displayedText();
    QVariantList entries{
        menuEntry(catalogueText("setDefaultValue"), "set_default_value", "restore"),
        menuEntry(catalogueText("moreSaturation"), "sat_up", "add", saturationStepActive(text, SaturationStep::up)),
        menuEntry(catalogueText("lessSaturation"), "sat_down", "remove",
                  saturationStepActive(text, SaturationStep::down)),
    };
    if (hasContext()) {
        for (const auto* controller : devices().getControllersOf(id(), nodePath()))
            entries.append(menuEntry(fromStd(controller->src), fromStd(controller->getPath()), "link"));
    }
    return entries;
}

void ColorControlModel::moveHue(double position) {
    if (!present()) return;
    // If no new colour can be derived from the current text and the position, nothing is written
    // to the device.
    if (const auto text = colourTextForHue(displayedText(), position))
        nodeItemTransmitData(devices(), id(), nodePath(), *text);
}

void ColorControlModel::choose(const QString& key) {
    if (!present()) return;
    // present() has just found a NodeItem at this path, so `item` can be used below without a
    // check.
    const auto* item = dynamic_cast<NodeItem*>(devices().getNodeFromPath(id(), nodePath()));
    std::optional<std::string> text;
    if (key == "set_default_value") text = item->def;
    if (key == "sat_up") text = colourTextForSaturationStep(displayedText(), SaturationStep::up);
    if (key == "sat_down") text = colourTextForSaturationStep(displayedText(), SaturationStep::down);
    if (text) nodeItemTransmitData(devices(), id(), nodePath(), *text);
    // Reached for every key, the three handled above included, and after their value has been
    // sent. This is the step that acts on a controller's path.
    reactToControlNodeSelection(devices(), ScreenRequests::midiPcScreenOpener(), id(), key.toStdString());
}

// --- SeededTheme

SeededTheme::SeededTheme(QObject* parent) : QObject(parent) {
    // The connection is made only if a context exists at construction; a theme created earlier is
    // not attached afterwards and recomputes only through setSeed(). Using `this` as receiver lets
    // Qt drop the connection when the theme is destroyed.
    if (auto* context = UiContext::current()) connect(context, &UiContext::darkChanged, this, &SeededTheme::update);
    update();
}

void SeededTheme::setSeed(const QColor& seed) {
    // Setting the same seed again neither recomputes nor signals, which also keeps a QML binding
    // from looping.
    if (seed == seed_) return;
    seed_ = seed;
    // The scheme is recomputed before the signal, so a handler of seedChanged already sees the new
    // colours.
    update();
    emit seedChanged();
}

void SeededTheme::update() {
    auto* context = UiContext::current();
    // An unset or invalid seed is replaced by the default device colour, so the scheme always has
    // a colour to start from. seed() still returns the invalid value.
    const QColor seed = seed_.isValid() ? seed_ : QColor(kDefaultDeviceColor.red, kDefaultDeviceColor.green,
                                                         kDefaultDeviceColor.blue);
    // Without a context the light scheme is used.
    scheme_.setScheme(seed.rgba(), context && context->dark());
}

// --- TempoControlModel

namespace {

// Null covers both a missing node and one of another type, because dynamic_cast of a null pointer
// is null.
template <typename T>
T* childAs(const ConnectionsSet& devices, const std::string& id, const std::string& path) {
    return dynamic_cast<T*>(devices.getNodeFromPath(id, path));
}

}  // namespace

// Joins with a single backslash, the separator in node paths: for a node at `a\b`, child("lock")
// gives `a\b\lock`. It does not check that such a child exists.
std::string TempoControlModel::child(const char* name) const { return nodePath() + "\\" + name; }

// The lock child is watched too, since locked(), displayedLock() and extraOptions() are worked out
// from its value.
std::vector<std::string> TempoControlModel::watchedPaths() const { return {nodePath(), child("lock")}; }

// All three children must exist with the expected types; if one is missing or of another type, the
// control counts as absent.
bool TempoControlModel::present() const {
    if (!hasContext() || !devices().getNodeFromPath(id(), nodePath())) return false;
    return childAs<NodeFloat>(devices(), id(), child("rawdata")) && childAs<NodeEnum>(devices(), id(), child("sbdv")) &&
           childAs<NodeEnum>(devices(), id(), child("lock"));
}

QString TempoControlModel::displayedLock() const {
    const auto* lock = hasContext() ? childAs<NodeEnum>(devices(), id(), child("lock")) : nullptr;
    return lock ? fromStd(lock->getActualValue()) : QString();
}

// Needs the options as well as the value, because whether a value means locked is judged against
// the lock's option list. Without a lock child the answer is false.
bool TempoControlModel::locked() const {
    const auto* lock = hasContext() ? childAs<NodeEnum>(devices(), id(), child("lock")) : nullptr;
    return lock && tempoIsLocked(lock->options, lock->getActualValue());
}

QString TempoControlModel::valuePhysicalId() const {
    const auto* value = hasContext() ? childAs<NodeFloat>(devices(), id(), child("rawdata")) : nullptr;
    return value ? fromStd(value->physicalID) : QString();
}

QString TempoControlModel::valuePath() const { return fromStd(child("rawdata")); }

QString TempoControlModel::subdivisionPath() const { return fromStd(child("sbdv")); }

QVariantList TempoControlModel::extraOptions() const {
    QVariantList options;
    const auto* lock = hasContext() ? childAs<NodeEnum>(devices(), id(), child("lock")) : nullptr;
    if (!lock) return options;
    const auto lockWord = lookupAppLocalizations("en")->text("tempoLock");
    for (const auto& entry : tempoLockEntries(lock->options, lock->getActualValue(), lockWord)) {
        // An entry that would unlock gets the open padlock, so the icon shows the result of
        // choosing it and not the present state.
        options.append(QVariantMap{{"label", fromStd(entry.label)}, {"key", fromStd(entry.key)},
                                   {"icon", entry.unlocks ? "lock_open" : "lock"}});
    }
    return options;
}

// Rebuilds the entries from the lock's present options and value instead of keeping those shown in
// the menu. A key that matches none of them sends nothing.
void TempoControlModel::chooseExtra(const QString& key) {
    const auto* lock = hasContext() ? childAs<NodeEnum>(devices(), id(), child("lock")) : nullptr;
    if (!lock) return;
    const auto entries = tempoLockEntries(lock->options, lock->getActualValue(), "");
    if (const auto option = tempoLockOptionOfKey(entries, key.toStdString()))
        nodeEnumTransmitData(devices(), id(), child("lock"), *option);
}

}  // namespace ferlo
