/*
 * Backs the device information panel, the firmware-update card and the lock-password form. The
 * panel works its values out from the device tree at each read and writes back to tree nodes. A
 * firmware file is checked, held by the card until the user confirms, then handed to a holder
 * owned by the UI context, whose signals carry progress and outcome back to the cards showing that
 * device. The password form sends its text and waits for the device's answer. Shared alive flags,
 * cleared by the destructors, keep late callbacks away from objects that are gone.
 */
#include "ui/device_info_models.h"

#include "base/debug_log.h"
#include "memory/firmware_file.h"
#include "memory/fw_update_handler.h"
#include "memory/password_change.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node.h"
#include "tree/node_action.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/device_info_rules.h"
#include "ui/rules/device_row_rules.h"
#include "ui/ui_context.h"

#include <QLocale>
#include <QVariantMap>

namespace ferlo {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// There is no default case, so a compiler that warns about switches can point out a new StatusDot
// value. The return after the switch serves none.
QString dotName(StatusDot dot) {
    switch (dot) {
        case StatusDot::success:
            return QStringLiteral("success");
        case StatusDot::warning:
            return QStringLiteral("warning");
        case StatusDot::error:
            return QStringLiteral("error");
        case StatusDot::none:
            break;
    }
    return QStringLiteral("none");
}

constexpr char kAliasPath[] = "root\\sys\\alias";
constexpr char kWifiSsidPath[] = "root\\sys\\wifi\\ssid";
constexpr char kWifiPasswordPath[] = "root\\sys\\wifi\\password";

}  // namespace

// --- DeviceInfoModel

DeviceInfoModel::DeviceInfoModel(QObject* parent) : NodeControlModel(parent) {
    // The folder list is the one value kept between reads, so it has to be worked out again at
    // each change.
    connect(this, &NodeControlModel::changed, this, &DeviceInfoModel::updateFolders);
}

std::vector<std::string> DeviceInfoModel::watchedPaths() const {
    return {kWifiSsidPath,     kWifiPasswordPath,    "root\\sys\\wifi\\state", "root\\sys\\pwd",
            kAliasPath,        "root\\sys\\factory", "root\\sys\\_name",       "root\\sys\\_author",
            "root\\sys\\_ver", "root\\sys\\_upd",    "root\\sys\\temp_unit"};
}

// Built anew on each call, so the getters follow the tree and there is no cache to invalidate.
// Without a context or a device id the result is a default-constructed content, and a missing
// folder root is passed on as an empty path.
DeviceInfoContent DeviceInfoModel::content() const {
    if (!hasContext() || physicalId().isEmpty()) return {};
    const auto* folderRoot = devices().getFolderControllerRootNode(id());
    return deviceInfoContent(devices(), id(), folderRoot ? folderRoot->getPath() : std::string(),
                             devices().isSecure(id()), devices().requiresPassword(id()));
}

void DeviceInfoModel::updateFolders() {
    QVariantList folders;
    for (const auto& row : content().folders) {
        folders.append(
            QVariantMap{{"path", text(row.path)}, {"icon", text(row.icon)}, {"highlighted", row.highlighted}});
    }
    if (folders == folders_) return;
    // Stored before the signal, so that a handler reading folders() gets the new list.
    folders_ = folders;
    emit foldersChanged();
}

QString DeviceInfoModel::name() const { return text(content().name); }
QString DeviceInfoModel::author() const { return text(content().author); }
QString DeviceInfoModel::version() const { return text(content().version); }
bool DeviceInfoModel::hasAlias() const { return content().alias.has_value(); }
QString DeviceInfoModel::alias() const { return text(content().alias.value_or("")); }
bool DeviceInfoModel::hasWifi() const { return content().hasWifi; }
QString DeviceInfoModel::wifiSsid() const { return text(content().wifiSsid); }
QString DeviceInfoModel::wifiPassword() const { return text(content().wifiPassword); }
QString DeviceInfoModel::wifiDot() const { return dotName(content().wifiDot); }
QString DeviceInfoModel::securityDot() const { return dotName(content().securityDot); }
QString DeviceInfoModel::lockText() const { return text(content().lockText); }
QString DeviceInfoModel::tempUnitPath() const { return text(content().tempUnitPath); }

QString DeviceInfoModel::tempUnitTitle() const {
    const auto path = content().tempUnitPath;
    // The content holds only the path of the unit's node, so the title is looked up from it. An
    // empty path or a node not found gives an empty title.
    const auto* node = path.empty() ? nullptr : devices().getNodeFromPath(id(), path);
    return node ? text(node->desc) : QString();
}

QString DeviceInfoModel::factoryResetPath() const { return text(content().factoryResetPath); }
QString DeviceInfoModel::factoryResetTitle() const {
    const auto* reset = hasContext() ? getFactoryResetNode(devices(), id()) : nullptr;
    return reset ? text(reset->desc) : QString();
}

bool DeviceInfoModel::factoryResetBusy() const {
    const auto* reset = hasContext() ? getFactoryResetNode(devices(), id()) : nullptr;
    return reset && !reset->isIdle();
}

// Looks the reset node up at each press instead of keeping a pointer, as the tree may have
// changed. A device without such a node also answers "busy", so the caller does nothing in either
// case. A reset already under way is left alone and the press is only logged.
QString DeviceInfoModel::pressFactoryReset() {
    auto* reset = hasContext() ? getFactoryResetNode(devices(), id()) : nullptr;
    if (!reset) return QStringLiteral("busy");
    if (!reset->isIdle()) {
        logLine("Device_info_module: trying to trigger an already triggered factory reset action. Will interrupt it.");
        return QStringLiteral("busy");
    }
    // This action type needs a question first, so nothing is triggered here; confirmFactoryReset()
    // does it after the answer.
    if (reset->action_type == "smp_cfm") return QStringLiteral("confirm");
    nodeActionTrigger(devices(), id(), reset->getPath());
    return QStringLiteral("ran");
}

bool DeviceInfoModel::confirmFactoryReset() {
    // The device may have gone, or been browsed anew, while the question was open.
    auto* reset = hasContext() ? getFactoryResetNode(devices(), id()) : nullptr;
    // The idle test is repeated because the reset may have been started elsewhere since the press.
    if (!reset || !reset->isIdle()) return false;
    nodeActionTrigger(devices(), id(), reset->getPath());
    return true;
}

bool DeviceInfoModel::hasFirmwareUpdate() const { return content().firmwareExtension.has_value(); }
QString DeviceInfoModel::firmwareExtension() const { return text(content().firmwareExtension.value_or("")); }

bool DeviceInfoModel::submitItem(const char* path, const QString& value) {
    // A dynamic_cast of null gives null, so this one test refuses both a missing node and a node
    // that is not an item.
    if (!hasContext() || !dynamic_cast<NodeItem*>(devices().getNodeFromPath(id(), path))) return false;
    nodeItemTransmitData(devices(), id(), path, value.toStdString());
    emit changed();  // the candidate shows at once
    return true;
}

bool DeviceInfoModel::submitAlias(const QString& value) { return submitItem(kAliasPath, value); }
bool DeviceInfoModel::submitWifiSsid(const QString& value) { return submitItem(kWifiSsidPath, value); }
bool DeviceInfoModel::submitWifiPassword(const QString& value) {
    // The field submits also when it is only left; a device that keeps its
    // Wi-Fi password to itself shows it empty, and that must not become a
    // write of the empty password.
    const auto* item = hasContext() ? getWifiPWNode(devices(), id()) : nullptr;
    // An unchanged password counts as submitted and sends nothing. When no item is found,
    // submitItem() makes its own check and reports the failure.
    if (item && item->getActualValue() == value.toStdString()) return true;
    return submitItem(kWifiPasswordPath, value);
}

void DeviceInfoModel::chooseFolder(const QString& path) {
    if (!hasContext()) return;
    // The root must be set before the signals go out: changed() runs updateFolders(), which reads
    // the new root through content().
    devices().setFolderControllerRootNode(id(), path.toStdString());
    // The folder view and the tab strips follow the new root.
    emit context()->folderSelectionChanged();
    emit changed();
}

// --- FirmwareUpdatesHolder

FirmwareUpdatesHolder::FirmwareUpdatesHolder(UiContext* context)
    : QObject(context),
      context_(context),
      updates_(std::make_unique<FirmwareUpdates>(context->core().connectionSet())) {
    setObjectName(QStringLiteral("firmwareUpdates"));
}

FirmwareUpdatesHolder::~FirmwareUpdatesHolder() {
    // Updates cut off by the program's end tell nobody.
    *alive_ = false;
}

// The context's direct children serve as the registry: a holder found there is reused, otherwise a
// new one is made with the context as its parent, which also deletes it. A null context gives
// null, which callers have to check.
FirmwareUpdatesHolder* FirmwareUpdatesHolder::of(UiContext* context) {
    if (!context) return nullptr;
    if (auto* holder = context->findChild<FirmwareUpdatesHolder*>(QString(), Qt::FindDirectChildrenOnly)) return holder;
    return new FirmwareUpdatesHolder(context);
}

void FirmwareUpdatesHolder::start(const QString& physicalID, FirmwareFile file) {
    const auto id = physicalID.toStdString();
    if (!file.bytes) {
        logLine("DeviceInfoModule: a firmware file that did not pass its checks is not sent.");
        return;
    }
    // Forgets an earlier stop, so that the end of this run is not reported with the old
    // percentage.
    stoppedAt_.erase(physicalID);
    auto* handler = updates_->getFWUpdateHandler(id);
    if (!handler) {
        logLine("DeviceInfoModule: error in finding the FWUpdateHandler.");
        return;
    }
    if (handler->isRunning()) return;  // one update per device
    // Weak, so that a callback kept by the handler does not keep the flag alive and can notice
    // that the holder is gone.
    std::weak_ptr<bool> alive = alive_;
    handler->startFWUpdate(
        id, file.name, std::move(*file.bytes),
        [this, alive, physicalID](double) {
            // The value passed in is ignored: the signal names only the device, and the cards read
            // the progress from the handler's stats.
            if (!alive.expired() && *alive.lock()) emit progressChanged(physicalID);
        },
        [this, alive, physicalID](FWUpdateResult result) {
            // The log line uses no member, so it may come before the test. Everything that touches
            // the holder has to come after it.
            logLine("FWUpdate result: " + fwUpdateResultText(result));
            if (alive.expired() || !*alive.lock()) return;
            // Told from the event loop: the update may end inside the registry's
            // own call (a new run of the device replaces its handler), and the
            // views read the registry again at once.
            QMetaObject::invokeMethod(
                this,
                [this, physicalID, result] {
                    emit progressChanged(physicalID);
                    // Taking the entry out clears it whatever the result, but it decides the words
                    // only when the result is neither error nor success. An update stopped at 0.42
                    // is reported with "42 %"; one that ended otherwise without a recorded stop
                    // sends no finished signal.
                    const auto stopped = stoppedAt_.extract(physicalID);
                    if (result == FWUpdateResult::error) {
                        emit finished(physicalID, kFirmwareUpdateError, QStringLiteral("error"));
                    } else if (result == FWUpdateResult::success) {
                        emit finished(physicalID, kFirmwareUpdateDone, QStringLiteral("check"));
                    } else if (stopped) {
                        // The device takes an image only once it is whole.
                        const QString percent =
                            QLocale().toString(qRound(stopped.mapped() * 100)) + QStringLiteral(" %");
                        const auto device =
                            deviceNameForMessages(context_->core().connectionSet(), context_->core().storageEngine(),
                                                  physicalID.toStdString());
                        emit finished(physicalID,
                                      text(filledText("firmwareStopped",
                                                      {{"percent", percent.toStdString()}, {"device", device}})),
                                      QStringLiteral("info"));
                    }
                },
                Qt::QueuedConnection);
        });
    // Lets the cards read the state at once instead of waiting for the first progress callback.
    emit progressChanged(physicalID);
}

void FirmwareUpdatesHolder::stop(const QString& physicalID) {
    auto* handler = updates_->getFWUpdateHandler(physicalID.toStdString());
    if (!handler) {
        logLine("FW Update SnackBar: error in getting the FWUpdateHandler.");
        return;
    }
    // Read before the stop, which may reset the stats. The queued end of the update looks the
    // value up to word its message; without any progress there is nothing to record, and no such
    // message follows.
    if (handler->stats.progress) stoppedAt_[physicalID] = *handler->stats.progress;
    handler->stopFWUpdate();
    emit progressChanged(physicalID);
}

// --- FirmwareUpdateModel

FirmwareUpdateModel::FirmwareUpdateModel(QObject* parent)
    : QObject(parent), context_(UiContext::current()), holder_(FirmwareUpdatesHolder::of(context_)) {
    // Without a context there is no holder. The card then connects to nothing, and its getters
    // fall back to their values for an idle device.
    if (!holder_) return;
    connect(holder_.data(), &FirmwareUpdatesHolder::progressChanged, this, [this](const QString& id) {
        // The holder speaks for all devices, so each card picks out the signals for its own id.
        if (id == physicalId_) emit stateChanged();
    });
    connect(holder_.data(), &FirmwareUpdatesHolder::finished, this,
            [this](const QString& id, const QString& words, const QString& icon) {
                if (id == physicalId_ && !words.isEmpty()) emit message(words, icon);
            });
    // A new run of the device has a handler of its own.
    connect(context_, &UiContext::deviceSetChanged, this, &FirmwareUpdateModel::stateChanged);
}

void FirmwareUpdateModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    // A file chosen for one device is never sent to another.
    chosen_.reset();
    physicalId_ = id;
    emit physicalIdChanged();
    // Progress, title and file name are looked up by the id, so they have changed with it.
    emit stateChanged();
}

void FirmwareUpdateModel::setExtension(const QString& extension) {
    if (extension == extension_) return;
    extension_ = extension;
    emit extensionChanged();
}

namespace {
// Returns a pointer into the handler, or null without holder, id or handler. Use it at once and do
// not keep it: a new run of the device replaces the handler.
const FWUpdateStats* statsOf(FirmwareUpdatesHolder* holder, const QString& id) {
    if (!holder || id.isEmpty()) return nullptr;
    const auto* handler = holder->updates().getFWUpdateHandler(id.toStdString());
    return handler ? &handler->stats : nullptr;
}
}  // namespace

bool FirmwareUpdateModel::running() const {
    const auto* stats = statsOf(holder_, physicalId_);
    // A progress value, even 0, is what marks an update as running; progress() alone returns 0.0
    // for both an idle device and one just starting.
    return stats && stats->progress.has_value();
}

double FirmwareUpdateModel::progress() const {
    const auto* stats = statsOf(holder_, physicalId_);
    return stats && stats->progress ? *stats->progress : 0.0;
}

QString FirmwareUpdateModel::title() const {
    const auto* stats = statsOf(holder_, physicalId_);
    return text(firmwareUpdateTitle(stats ? stats->progress : std::nullopt));
}

QString FirmwareUpdateModel::fileName() const {
    const auto* stats = statsOf(holder_, physicalId_);
    return stats && stats->progress ? text(stats->name) : QString();
}

bool FirmwareUpdateModel::mayChooseFile() {
    if (!extension_.isEmpty()) return true;
    emit message(kFirmwareUpdateError, QStringLiteral("error"));
    return false;
}

QStringList FirmwareUpdateModel::nameFilters() const {
    if (extension_.isEmpty()) return {QStringLiteral("*")};
    // An extension of "bin" gives "*.bin" and then "*", so other files can still be picked and are
    // left to the check in fileChosen().
    return {QStringLiteral("*.") + extension_, QStringLiteral("*")};
}

void FirmwareUpdateModel::fileChosen(const QUrl& file) {
    // Asked again because the extension may have changed while the chooser was open; this also
    // tells the user why nothing happens.
    if (!holder_ || !mayChooseFile()) return;
    // A file URL is turned into a plain path; a bare path has no scheme and is taken as it is.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    auto checked = readFirmwareFile(path.toStdString(), extension_.toStdString(), FWUpdateHandler::kMaxFirmwareBytes);
    // Missing bytes mean that the file was refused. The reader supplies the words and says whether
    // they are a warning or an error.
    if (!checked.bytes) {
        emit message(text(checked.message), checked.warning ? QStringLiteral("warning") : QStringLiteral("error"));
        return;
    }
    const auto size = QLocale().formattedDataSize(static_cast<qint64>(checked.bytes->size()));
    const auto device = context_ ? deviceNameForMessages(context_->core().connectionSet(),
                                                         context_->core().storageEngine(), physicalId_.toStdString())
                                 : physicalId_.toStdString();
    const auto question = filledText("firmwareConfirmMessage",
                                     {{"device", device}, {"file", checked.name}, {"size", size.toStdString()}});
    // Moved only now, because the question above still needs the name and size from checked. It is
    // held before the signal, so that a handler confirming at once finds the file.
    chosen_ = std::move(checked);
    emit confirmationWanted(text(filledText("firmwareUpdate", {})), text(question));
}

void FirmwareUpdateModel::confirmStart() {
    if (!holder_ || !chosen_) return;
    auto file = std::move(*chosen_);
    // Moving out of an optional's value leaves the optional engaged, so it has to be reset. A
    // second confirmation then finds nothing to send.
    chosen_.reset();
    holder_->start(physicalId_, std::move(file));
}

void FirmwareUpdateModel::stop() {
    if (holder_) holder_->stop(physicalId_);
}

// --- ChangePasswordModel

ChangePasswordModel::ChangePasswordModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    // The stored password takes part in the form's rules, so a change in the store can change what
    // they say.
    if (context_) connect(context_, &UiContext::storeChanged, this, &ChangePasswordModel::formChanged);
}

// A password change may still be waiting for its answer, and its callback holds a plain pointer to
// this model.
ChangePasswordModel::~ChangePasswordModel() { *alive_ = false; }

void ChangePasswordModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    emit physicalIdChanged();
    emit formChanged();
}

void ChangePasswordModel::setNewPassword(const QString& value) {
    if (value == newPassword_) return;
    newPassword_ = value;
    emit formChanged();
}

void ChangePasswordModel::setRepeatedPassword(const QString& value) {
    if (value == repeatedPassword_) return;
    repeatedPassword_ = value;
    emit formChanged();
}

// Read from the store at each call, so the rules follow the password now kept for the device. An
// empty result may mean no context, no device id or no password.
std::string ChangePasswordModel::storedPassword() const {
    if (!context_ || physicalId_.isEmpty()) return {};
    return context_->core().storageEngine().getPassword(physicalId_.toStdString());
}

bool ChangePasswordModel::newBreaksRule() const {
    // This getter and its siblings below each work out the whole form state and pick one field
    // from it. With nothing cached, they cannot disagree about the same input.
    return passwordFormState(newPassword_.toStdString(), repeatedPassword_.toStdString(), storedPassword())
        .newBreaksRule;
}

bool ChangePasswordModel::repeatedBreaksRule() const {
    return passwordFormState(newPassword_.toStdString(), repeatedPassword_.toStdString(), storedPassword())
        .repeatedBreaksRule;
}

bool ChangePasswordModel::showWarning() const {
    return passwordFormState(newPassword_.toStdString(), repeatedPassword_.toStdString(), storedPassword()).showWarning;
}

bool ChangePasswordModel::mismatch() const {
    return passwordFormState(newPassword_.toStdString(), repeatedPassword_.toStdString(), storedPassword()).mismatch;
}

std::string ChangePasswordModel::deviceLabel() const {
    // Without a context no name can be looked up, so messages fall back to the id.
    if (!context_) return physicalId_.toStdString();
    return deviceNameForMessages(context_->core().connectionSet(), context_->core().storageEngine(),
                                 physicalId_.toStdString());
}

QString ChangePasswordModel::removalQuestion() const {
    // Only an empty new password over a stored one removes a lock. With "abcd" stored and an empty
    // field the question is returned; with nothing stored, or with text typed, the result is
    // empty.
    if (!newPassword_.isEmpty() || storedPassword().empty()) return {};
    return text(filledText("passwordRemovalMessage", {{"device", deviceLabel()}}));
}

bool ChangePasswordModel::canSet() const {
    // While a password is on its way a second one is refused, whatever the form holds.
    return !sending_ &&
           passwordFormState(newPassword_.toStdString(), repeatedPassword_.toStdString(), storedPassword()).canSet;
}

void ChangePasswordModel::send() {
    if (!context_ || !canSet()) return;
    // A copy, since the field can be edited while the answer is awaited.
    const auto password = newPassword_.toStdString();
    // Set before the signals and the call, so canSet() is already false when anyone asks.
    // formChanged goes out as well because canSet is notified through it and not through
    // sendingChanged.
    sending_ = true;
    emit sendingChanged();
    emit formChanged();
    std::weak_ptr<bool> alive = alive_;
    // The form stays until the device has shown whether it took the
    // password, so that what it says is what the device holds.
    changeDevicePassword(
        context_->core().connectionSet(), context_->core().storageEngine(), physicalId_.toStdString(), password,
        [this, alive, password](bool ok) {
            if (alive.expired() || !*alive.lock()) return;
            // Cleared for success and failure alike, so that the form can be used again.
            sending_ = false;
            emit sendingChanged();
            emit formChanged();
            const std::vector<std::pair<std::string, std::string>> device{{"device", deviceLabel()}};
            if (!ok) {
                emit failed(text(filledText("passwordNotTaken", device)));
                // After a failure no close is requested, and the typed text stays for another try.
                return;
            }
            // The words follow the password that was sent, not what the field holds by now; an
            // empty one means that the lock was removed.
            emit succeeded(text(filledText(password.empty() ? "passwordRemoved" : "passwordSet", device)));
            // Comes last, as the receiver may close the form; nothing here touches the model
            // afterwards.
            emit closeRequested();
        });
}

}  // namespace ferlo
