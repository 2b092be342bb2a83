/*
 * Feeds the device list from the UiContext that is current when a model is built. Most values are
 * not stored here: the getters ask the core again at each read, and the context's signals only
 * tell QML that it is time to read. The scan list keeps nothing but a row count, while a row model
 * keeps the physical identifier and advertised name it was given and derives the rest from them.
 * Gestures go the other way, to the connection supervisor, the interfaces, the store or the
 * highlighted devices. Without a context the models stay empty or fall back to defaults.
 */
#include "ui/device_list_models.h"

#include "session/application_core.h"
#include "ui/rules/device_row_rules.h"
#include "ui/rules/nodes_set_watch.h"
#include "ui/ui_context.h"

#include <QVariantMap>

namespace ferlo {

// Takes the LinkIcon as an int, so the header can declare it without that enum. A number that
// matches no case ends at the same fallback name as none.
QString linkIconName(int linkIcon) {
    switch (static_cast<LinkIcon>(linkIcon)) {
        case LinkIcon::network:
            return QStringLiteral("wifi");
        case LinkIcon::usb:
            return QStringLiteral("usb");
        case LinkIcon::bluetooth:
            return QStringLiteral("bluetooth");
        case LinkIcon::none:
            break;
    }
    return QStringLiteral("device_unknown");
}

// --- ScanListModel

ScanListModel::ScanListModel(QObject* parent) : QAbstractListModel(parent), context_(UiContext::current()) {
    // Without a context nothing is connected and rows_ stays 0, so the list is empty for the life
    // of the model.
    if (!context_) return;
    rows_ = context_->scanCount();
    connect(context_, &UiContext::scanListChanged, this, &ScanListModel::reload);
}

// Runs only through the connection made in the constructor, which needs a context; that is why
// context_ is used here without a test.
void ScanListModel::reload() {
    // The rows are few and each row's view reads its device again: a reset is simplest.
    beginResetModel();
    // The count has to change between the begin and end calls: Qt expects a model to alter its
    // contents only inside the reset it has announced.
    rows_ = context_->scanCount();
    endResetModel();
}

// The list is flat. A valid parent is a row of the list, and it must report no children or views
// would take the model for a tree.
int ScanListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// Reads the live scan entry, not a copy taken at the reset, so a row can show newer values than
// those present when the rows were counted.
QVariant ScanListModel::data(const QModelIndex& index, int role) const {
    if (!context_) return {};
    const auto* entry = context_->core().scanDevices().getDeviceAtIndex(static_cast<std::size_t>(index.row()));
    if (!entry) return QString();  // the row went between the reset and the read: an empty row
    if (role == PhysicalIdRole) return QString::fromStdString(entry->physicalID);
    if (role == NameRole) return QString::fromStdString(entry->name);
    return {};
}

QHash<int, QByteArray> ScanListModel::roleNames() const { return {{PhysicalIdRole, "physicalId"}, {NameRole, "name"}}; }

QString ScanListModel::physicalIdAt(int row) const {
    // A negative row is turned away before the cast, since -1 as a std::size_t would become the
    // largest index there is.
    if (!context_ || row < 0) return {};
    const auto* entry = context_->core().scanDevices().getDeviceAtIndex(static_cast<std::size_t>(row));
    return entry ? QString::fromStdString(entry->physicalID) : QString();
}

// The row is turned into an identifier at once, because a row number means nothing after the next
// scan change. Inside this body the parameter hides QObject::connect.
void ScanListModel::requestConnection(int row, bool connect) {
    const std::string id = physicalIdAt(row).toStdString();
    // physicalIdAt also returns an empty string when there is no context, so this one test guards
    // the uses of context_ below as well.
    if (id.empty()) return;
    auto& supervisor = context_->core().connectionSupervisor();
    if (connect)
        supervisor.requestConnection(id);
    else
        supervisor.requestDisconnection(id);
    // A device let go while away is no longer the page's.
    emit context_->highlightedChanged();
}

// --- InterfaceBarModel

InterfaceBarModel::InterfaceBarModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    if (context_) connect(context_, &UiContext::interfacesChanged, this, &InterfaceBarModel::changed);
}

QVariantList InterfaceBarModel::interfaces() const {
    QVariantList list;
    if (!context_) return list;
    // Unsupported links stay in this list and are only flagged, whereas menuEntries leaves them
    // out.
    for (const auto* link : context_->core().communicationInterfaces().interfaces()) {
        list.push_back(QVariantMap{{"icon", linkIconName(static_cast<int>(link->getIconData()))},
                                   {"supported", link->isSupported()},
                                   {"active", link->isActive()}});
    }
    return list;
}

// The index in an entry is the position in the full interface list, not in the menu. With three
// links of which the first is unsupported and the others have switches, the entries carry 1 and 2.
// toggle expects exactly these numbers.
QVariantList InterfaceBarModel::menuEntries() const {
    QVariantList list;
    if (!context_) return list;
    const auto& links = context_->core().communicationInterfaces().interfaces();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i]->isSupported() || links[i]->getToggleString().empty()) continue;
        list.push_back(QVariantMap{{"label", QString::fromStdString(links[i]->getToggleString())},
                                   {"icon", linkIconName(static_cast<int>(links[i]->getIconData()))},
                                   {"index", static_cast<int>(i)}});
    }
    return list;
}

void InterfaceBarModel::toggle(int index) {
    if (!context_ || index < 0) return;
    const auto& links = context_->core().communicationInterfaces().interfaces();
    if (static_cast<std::size_t>(index) >= links.size()) return;
    // The class name serves as the kind. If links 0 and 2 share one, toggle(0) and toggle(2) do
    // the same: both links run their own toggleAction.
    const std::string kind = links[static_cast<std::size_t>(index)]->className();
    for (auto* link : links) {
        if (link->className() == kind) link->toggleAction();
    }
}

// --- DeviceRowModel

DeviceRowModel::DeviceRowModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    if (!context_) return;
    // The getters read from the interfaces, the highlighted devices, the device set and the store.
    // Any of these signals becomes the one changed signal that notifies all properties, so a
    // getter with a new source needs its signal connected here.
    connect(context_, &UiContext::interfacesChanged, this, &DeviceRowModel::changed);
    connect(context_, &UiContext::highlightedChanged, this, &DeviceRowModel::changed);
    connect(context_, &UiContext::deviceSetChanged, this, &DeviceRowModel::changed);
    connect(context_, &UiContext::storeChanged, this, &DeviceRowModel::changed);
}

// Defined here because the header only forward declares NodesSetWatch, and unique_ptr needs the
// complete type to delete it.
DeviceRowModel::~DeviceRowModel() = default;

void DeviceRowModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    // The watch moves to the new device before changed goes out, so whatever QML reads in response
    // belongs to the same device as the watch.
    rewatch();
    emit changed();
}

void DeviceRowModel::setAdvertisedName(const QString& name) {
    if (name == advertisedName_) return;
    // No rewatch is needed, as the watch depends on the identifier alone.
    advertisedName_ = name;
    emit changed();
}

// Drops the old watch first, so a row never holds watches for two devices. The callback captures
// this, and the model owns the watch through aliasWatch_.
void DeviceRowModel::rewatch() {
    aliasWatch_.reset();
    if (!context_) return;
    aliasWatch_ =
        std::make_unique<NodesSetWatch>(context_->core().connectionSet(), physicalId_.toStdString(),
                                        std::vector<std::string>{"root\\sys\\alias"}, [this] { emit changed(); });
}

QString DeviceRowModel::displayName() const {
    if (!context_) return advertisedName_;
    const auto alias = getAliasForPhysicalID(context_->core().connectionSet(), context_->core().storageEngine(),
                                             physicalId_.toStdString());
    return QString::fromStdString(deviceDisplayName(alias, advertisedName_.toStdString()));
}

namespace {

// The state getters and the gestures all ask here, so they share one rule. Without a context a
// device counts as merely seen.
DeviceState stateOf(const UiContext* context, const QString& id) {
    if (!context) return DeviceState::seenOnly;
    return deviceStateOf(context->core().connectionSet(), id.toStdString());
}

QString actionName(RowAction action) {
    switch (action) {
        case RowAction::highlight:
            return QStringLiteral("highlight");
        case RowAction::connect:
            return QStringLiteral("connect");
        case RowAction::disconnect:
            return QStringLiteral("disconnect");
        case RowAction::nothing:
            break;
    }
    return {};
}

}  // namespace

// There is no default case, so a compiler that checks switches can point out a new DeviceState
// that has no name here.
QString DeviceRowModel::stateName() const {
    switch (stateOf(context_, physicalId_)) {
        case DeviceState::browsed:
            return QStringLiteral("browsed");
        case DeviceState::connected:
            return QStringLiteral("connected");
        case DeviceState::loading:
            return QStringLiteral("loading");
        case DeviceState::seenOnly:
            break;
    }
    return QStringLiteral("seen");
}

QString DeviceRowModel::statusColorName() const {
    switch (statusColorOf(stateOf(context_, physicalId_))) {
        case StatusColor::success:
            return QStringLiteral("success");
        case StatusColor::warning:
            return QStringLiteral("warning");
        case StatusColor::error:
            break;
    }
    return QStringLiteral("error");
}

bool DeviceRowModel::busy() const { return showsProgressRing(stateOf(context_, physicalId_)); }

bool DeviceRowModel::selected() const {
    // Being highlighted is not enough: a device at the top that is still loading is not selected
    // until its state becomes browsed.
    return context_ && stateOf(context_, physicalId_) == DeviceState::browsed &&
           context_->highlightedId() == physicalId_;
}

bool DeviceRowModel::favourite() const {
    return context_ && context_->core().storageEngine().isFavourite(physicalId_.toStdString());
}

QVariantList DeviceRowModel::linkIcons() const {
    QVariantList list;
    if (!context_) return list;
    const std::string id = physicalId_.toStdString();
    std::vector<DeviceLink> links;
    // First pairs each link on which the scan sees the device with whether the device is connected
    // over that link; linkIconStrip then decides which places the row shows.
    for (const auto* link : context_->core().scanDevices().getCommunicationInterfacesOf(id)) {
        links.push_back({link->getIconData(), context_->core().connectionSet().isConnectedToInterface(id, link)});
    }
    for (const auto& place : linkIconStrip(links)) {
        // A place shows either an icon or a counter: when the counter has text the icon name is
        // empty, and otherwise the icon name is filled.
        list.push_back(QVariantMap{{"icon", place.counter.empty() ? linkIconName(static_cast<int>(place.icon)) : ""},
                                   {"connected", place.connected},
                                   {"counter", QString::fromStdString(place.counter)}});
    }
    return list;
}

// The ferlo:: prefix is needed, because the plain name would find this member and not the free
// function that holds the rule.
QString DeviceRowModel::tapAction() const { return actionName(ferlo::tapAction(stateOf(context_, physicalId_))); }

QString DeviceRowModel::longPressAction() const {
    // A device being reconnected is let go the same way as a connected one.
    if (context_ && context_->isAway(physicalId_)) return actionName(RowAction::disconnect);
    return actionName(ferlo::longPressAction(stateOf(context_, physicalId_)));
}

void DeviceRowModel::highlight() {
    if (context_ && !physicalId_.isEmpty())
        context_->core().highlightedDevices().setDeviceAtTop(physicalId_.toStdString());
}

void DeviceRowModel::toggleFavourite() {
    if (!context_ || physicalId_.isEmpty()) return;
    const std::string id = physicalId_.toStdString();
    auto& store = context_->core().storageEngine();
    if (store.isFavourite(id)) {
        store.setFavourite(id, false);  // clearing the mark leaves the connection alone
    } else {
        // Marking a favourite also asks for a connection, and the mark is stored before the
        // request is made.
        store.setFavourite(id, true);
        context_->core().connectionSupervisor().requestConnection(id);
    }
    emit changed();
}

}  // namespace ferlo
