/*
 * Drives a screen that shows one list node of a device as rows and runs uploads, downloads,
 * deletions, renames and moves on it. Changes of the node or of the running transfer arrive as the
 * changed signal, and refresh() rebuilds the rows from them. An upload passes through askForFiles,
 * takeFiles, prepareFiles and uploadPrepared, with pick_ carrying the request across the file
 * dialog and preparing_ locking the rows while files are made ready. Callbacks that touch the
 * screen are wrapped in whileAlive, while those that only report a result hold a copied Report and
 * can still speak after the screen is gone.
 */
#include "ui/item_list_screen_model.h"

#include "base/text.h"
#include "memory/model_conversion.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_list.h"
#include "tree/nodes_utils.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/device_row_rules.h"
#include "ui/rules/item_list_messages.h"
#include "ui/secondary_screens.h"
#include "ui/ui_context.h"

#include <QFileInfo>
#include <QUrl>

namespace ferlo {

namespace {

// Not owned here: whoever calls setCurrent keeps the object alive and clears the pointer before it
// goes. It may be null, so users check it first.
ItemListServices* currentServices = nullptr;

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

std::string catalogueText(const std::string& key) { return lookupAppLocalizations("en")->text(key); }

const char* operationName(OperationType type) {
    switch (type) {
        case OperationType::upload:
            return "upload";
        case OperationType::download:
            return "download";
        case OperationType::deletion:
            return "delete";
        case OperationType::rename:
            return "rename";
        case OperationType::move:
            return "move";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new operation lacks a name.
    return "upload";
}

// A URL that is not a local file is passed on as its full text instead of becoming an empty path.
std::string localPath(const QUrl& file) {
    return (file.isLocalFile() ? file.toLocalFile() : file.toString()).toStdString();
}

}  // namespace

ItemListServices* ItemListServices::current() { return currentServices; }
void ItemListServices::setCurrent(ItemListServices* services) { currentServices = services; }

// The returned function keeps references to devices and store, so both must outlive it.
std::function<void(const IncompleteElements::Element&, IncompleteElements::Outcome)> incompleteElementsReport(
    const ConnectionsSet& devices, const StorageEngine& store) {
    return [&devices, &store](const IncompleteElements::Element& element, IncompleteElements::Outcome outcome) {
        // An element that is already gone needs no message, as nothing was removed and nothing is
        // left to warn about.
        if (outcome == IncompleteElements::Outcome::gone) return;
        const auto* list = dynamic_cast<const NodeList*>(devices.getNodeFromPath(element.physicalID, element.listPath));
        // Without the list node there are no slot labels, so the zero-based slot is shown counted
        // from one: slot 0 becomes "1".
        const auto slot = list ? list->elmNumberToGrpString(element.slot) : std::to_string(element.slot + 1);
        ScreenRequests::notify(incompleteRemovedMessage(deviceNameForMessages(devices, store, element.physicalID), slot,
                                                        element.name, outcome == IncompleteElements::Outcome::removed),
                               outcome == IncompleteElements::Outcome::removed ? "check" : "warning");
    };
}

// --- ItemListRows

int ItemListRows::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ItemListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case labelRole:
            return fromStd(row.label);
        case nameRole:
            return fromStd(row.name);
        case emptyRole:
            return row.empty;
        case progressRole:
            return row.progress;
        case canDownloadRole:
            return row.download;
        case canUploadRole:
            return row.upload;
        case canRenameRole:
            return row.rename;
        case canRemoveRole:
            return row.remove;
        case canMoveUpRole:
            return row.moveUp;
        case canMoveDownRole:
            return row.moveDown;
    }
    return {};
}

QHash<int, QByteArray> ItemListRows::roleNames() const {
    return {{labelRole, "label"},
            {nameRole, "name"},
            {emptyRole, "empty"},
            {progressRole, "progress"},
            {canDownloadRole, "canDownload"},
            {canUploadRole, "canUpload"},
            {canRenameRole, "canRename"},
            {canRemoveRole, "canRemove"},
            {canMoveUpRole, "canMoveUp"},
            {canMoveDownRole, "canMoveDown"}};
}

// Replaces the rows with as few view changes as possible. A different row count resets the whole
// model; with the same count only rows that differ are announced, so a progress step on one row of
// eight sends one dataChanged and the other seven delegates stay untouched.
void ItemListRows::update(std::vector<ItemRow> rows) {
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == rows_[i]) continue;
        rows_[i] = std::move(rows[i]);
        const auto at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

// --- ItemListScreenModel

template <typename F>
auto ItemListScreenModel::whileAlive(F action) {
    // Wraps an action so that it does nothing once alive_ has been reset. Only a weak pointer is
    // held, so a pending callback does not prolong the token's life. The action may capture this,
    // because the destructor drops the token before the members go.
    return [weak = std::weak_ptr<int>(alive_), action = std::move(action)](auto&&... arguments) {
        if (weak.lock()) action(std::forward<decltype(arguments)>(arguments)...);
    };
}

ItemListScreenModel::ItemListScreenModel(QObject* parent) : NodeControlModel(parent) {
    // Anything that emits changed also rebuilds the rows, so the methods below need not call
    // refresh() after emitting it.
    connect(this, &NodeControlModel::changed, this, &ItemListScreenModel::refresh);
    connect(this, &NodeControlModel::bindingChanged, this, [this] {
        // Edit mode belongs to the list shown before; a newly bound node starts without it.
        editMode_ = false;
        refresh();
    });
}

ItemListScreenModel::~ItemListScreenModel() {
    // Nothing of this screen may run once it is going: the callbacks check it.
    alive_.reset();
    // A conversion this screen started stops with it (the converter runs one
    // at a time: while this screen prepares files, a busy one is this
    // screen's); a running transfer goes on, kept by its own operation.
    if (preparing_ > 0) {
        if (auto* services = ItemListServices::current(); services && services->conversion)
            services->conversion->stopCapture();
    }
}

std::vector<std::string> ItemListScreenModel::watchedPaths() const { return {nodePath()}; }

// Null without a context, when the path leads nowhere, or when the node there is not a list. The
// node is looked up on each call and not stored, since the tree can change between calls.
const NodeList* ItemListScreenModel::list() const {
    if (!hasContext()) return nullptr;
    return dynamic_cast<const NodeList*>(devices().getNodeFromPath(id(), nodePath()));
}

// Makes the transfer object on first use and again when the screen is bound to another node;
// otherwise the same one is returned, so its progress survives repeated calls. Null until there is
// a context, a device and a path.
ItemListTransfers* ItemListScreenModel::transfers() {
    if (!hasContext() || physicalId().isEmpty() || path().isEmpty()) return nullptr;
    // The line break keeps the two parts apart: device "ab" with path "c" and device "a" with path
    // "bc" would otherwise give the same key.
    const std::string key = id() + "\n" + nodePath();
    if (!transfers_ || transfersFor_ != key) {
        auto* services = ItemListServices::current();
        ItemListTransfers::Settings settings;
        if (services) settings = {services->downloadFolder, services->wavEncoder, services->leftovers};
        transfers_ = ItemListTransfers::create(devices(), context()->clock(), id(), nodePath(), settings);
        transfersFor_ = key;
        // The watch on the previous transfer object is dropped first, so that only the one now in
        // transfers_ is listened to.
        transferWatch_.clear();
        // Progress and results reach the view this way: the transfer notifies, changed is emitted,
        // and refresh() reads the new state.
        transferWatch_.push_back(transfers_->subscribe(whileAlive([this] { emit changed(); })));
    }
    return transfers_.get();
}

bool ItemListScreenModel::present() const { return list() != nullptr; }

// Falls back to the bare device id while there is no context to look a name up in.
std::string ItemListScreenModel::deviceLabel() const {
    if (!hasContext()) return id();
    return deviceNameForMessages(devices(), context()->core().storageEngine(), id());
}

QString ItemListScreenModel::deviceName() const { return fromStd(deviceLabel()); }

QString ItemListScreenModel::description() const {
    const auto* items = list();
    return items ? fromStd(items->desc) : QString();
}

bool ItemListScreenModel::readOnly() const {
    // When the devices give no answer for the node, it counts as writable.
    return hasContext() && devices().nodeIsReadOnly(id(), nodePath()).value_or(false);
}

bool ItemListScreenModel::dragAllowed() const {
    const auto* items = list();
    return items && items->move && !readOnly();
}

// The counterpart of dragAllowed(): a list that supports moving is rearranged by dragging, the
// others get an edit mode, so the two are never both true for the same list.
bool ItemListScreenModel::editAllowed() const {
    const auto* items = list();
    return items && !items->move && !readOnly();
}

void ItemListScreenModel::setEditMode(bool on) {
    // Switching on is refused quietly when editing is not allowed; switching off is always
    // accepted.
    on = on && editAllowed();
    if (on == editMode_) return;
    editMode_ = on;
    emit changed();
}

// Files being prepared for an upload lock the rows too: the upload will land
// in the slot it was meant for, whatever else the list does meanwhile.
bool ItemListScreenModel::updating() const { return (transfers_ && transfers_->isUpdating()) || preparing_ > 0; }

// Looks at the rows as last refreshed, not at the node, so it agrees with what the user sees.
bool ItemListScreenModel::hasElements() const {
    for (const auto& row : rows_.rows())
        if (!row.empty) return true;
    return false;
}

QString ItemListScreenModel::operationType() const {
    // Before any transfer object exists the answer is "upload", so the view always has a valid
    // name.
    return transfers_ ? operationName(transfers_->operationType) : "upload";
}

QString ItemListScreenModel::conversionTitle() const {
    return fromStd(card_ && !card_->title.empty() ? card_->title : catalogueText("noValue"));
}

QString ItemListScreenModel::conversionSubtitle() const {
    return fromStd(card_ && !card_->subtitle.empty() ? card_->subtitle : catalogueText("noValue"));
}

QString ItemListScreenModel::conversionIcon() const { return card_ ? fromStd(card_->icon) : QString(); }

// Empty both for an empty slot and for a slot outside the list, so callers use an empty name as
// their test for "nothing to act on here".
QString ItemListScreenModel::nameAt(int slot) const {
    const auto& rows = rows_.rows();
    return slot >= 0 && static_cast<std::size_t>(slot) < rows.size()
               ? fromStd(rows[static_cast<std::size_t>(slot)].name)
               : QString();
}

// An empty question means that the slot holds nothing to be replaced.
QString ItemListScreenModel::replaceQuestion(int slot) const {
    const auto name = nameAt(slot).toStdString();
    return name.empty() ? QString() : fromStd(ferlo::replaceQuestion(deviceLabel(), name));
}

QString ItemListScreenModel::deleteQuestion(int slot) const {
    return fromStd(ferlo::deleteQuestion(deviceLabel(), nameAt(slot).toStdString()));
}

QString ItemListScreenModel::deleteAllQuestion() const { return fromStd(ferlo::deleteAllQuestion(deviceLabel())); }

QString ItemListScreenModel::renameTitle(int slot) const {
    return fromStd(ferlo::renameTitle(deviceLabel(), nameAt(slot).toStdString()));
}

QString ItemListScreenModel::renamePreview(int slot, const QString& typed) const {
    std::vector<std::string> names;
    // Empty names are kept as well, so that positions in names match slot numbers.
    for (const auto& row : rows_.rows()) names.push_back(row.name);
    return fromStd(renamePreviewText(typed.toStdString(), names, slot));
}

// Rebuilds the rows from the node and the transfer. Without a list node the rows are emptied.
void ItemListScreenModel::refresh() {
    const auto* items = list();
    if (!items) {
        rows_.update({});
        return;
    }
    // Must come before updating(), which reads transfers_ as it stands: this call first replaces
    // an object that belongs to a previously bound node.
    auto* operations = transfers();
    ItemListView view;
    // While a transfer object exists its names are shown instead of the node's own, and -1 stands
    // for no row in progress when there is none.
    view.names = operations ? operations->shownNames() : items->value;
    view.interestedIndex = operations ? operations->interestedIndex : -1;
    view.progress = operations ? operations->progress : 0;
    view.updating = updating();
    view.readOnly = readOnly();
    auto rows =
        itemListRows(view, [items](std::size_t i) { return items->elmNumberToGrpString(static_cast<long long>(i)); });
    // Rows must not change places while files are being prepared, because the upload is addressed
    // by slot number.
    if (preparing_ > 0)
        for (auto& row : rows) row.moveUp = row.moveDown = false;
    rows_.update(std::move(rows));
}

void ItemListScreen::Report::say(const std::string& text, const char* icon) { ScreenRequests::notify(text, icon); }

void ItemListScreen::Report::sayText(const std::string& catalogueKey, const char* icon) {
    say(catalogueText(catalogueKey), icon);
}

std::string ItemListScreen::Report::slot(int at) const {
    // A slot outside the copied labels is named by its number counted from one, so 3 becomes "4".
    return at >= 0 && static_cast<std::size_t>(at) < slotLabels.size() ? slotLabels[static_cast<std::size_t>(at)]
                                                                       : std::to_string(at + 1);
}

// Copies the device name and the slot labels at the moment an operation starts. The completion
// callbacks keep this copy, so their messages need neither the screen nor the list node.
ItemListScreen::Report ItemListScreenModel::report() const {
    ItemListScreen::Report words;
    words.device = deviceLabel();
    if (const auto* items = list())
        for (std::size_t i = 0; i < items->value.size(); ++i)
            words.slotLabels.push_back(items->elmNumberToGrpString(static_cast<long long>(i)));
    return words;
}

// --- The top bar

void ItemListScreenModel::uploadSeveral() {
    // Several files go into free slots, so -1 is only a placeholder that uploadPrepared does not
    // read in this case.
    if (!readOnly() && !updating()) askForFiles(true, -1);
}

// Only asks for the folder. The answer comes through the service's picker when one is set,
// otherwise through folderWanted and later folderChosen; both ways end in downloadAllInto.
void ItemListScreenModel::downloadAll() {
    if (!transfers() || updating() || !hasElements()) return;
    if (auto* services = ItemListServices::current(); services && services->pickFolder) {
        services->pickFolder(whileAlive([this](std::string folder) { downloadAllInto(folder); }));
        return;
    }
    emit folderWanted();
}

void ItemListScreenModel::folderChosen(const QUrl& folder) {
    // An empty URL becomes an empty path, which downloadAllInto ignores.
    downloadAllInto(folder.isEmpty() ? std::string() : localPath(folder));
}

void ItemListScreenModel::downloadAllInto(const std::string& folder) {
    auto* operations = transfers();
    // The conditions of downloadAll are checked again, because the list or the transfer may have
    // changed while the folder dialog was open.
    if (folder.empty() || !operations || updating() || !hasElements()) return;
    // The callback captures no this, so the result is announced even if the screen was closed
    // during the download.
    operations->downloadAll(
        [words = report(), folder](ItemListTransfers::BatchResult result) {
            words.say(savedAllMessage(result, folder), result.failed ? "warning" : "folder");
        },
        folder);
}

void ItemListScreenModel::deleteAll() {
    auto* operations = transfers();
    if (!operations || readOnly() || updating() || !hasElements()) return;
    operations->deleteAll([words = report()](ItemListTransfers::BatchResult result) {
        // Success is silent, as the emptied rows show it; only a failure needs words. The
        // single-row operations below do the same, except downloads, which tell where the file
        // went.
        if (result.failed) words.sayText("itemDeletionsFailed");
    });
}

// --- The rows

void ItemListScreenModel::uploadAt(int slot) {
    // The present name goes along as the one the user agreed to replace; uploadPrepared compares
    // it with the slot again before it writes.
    if (!readOnly() && !updating()) askForFiles(false, slot, nameAt(slot).toStdString());
}

void ItemListScreenModel::downloadAt(int slot) {
    auto* operations = transfers();
    if (!operations || updating() || nameAt(slot).isEmpty()) return;
    // The callback shares ownership of the transfer object, since lastSavedPath is read from it at
    // the end, when the screen may have been closed or bound to another node.
    operations->downloadAtIdx(slot, [words = report(), transfers = transfers_](bool failed) {
        if (failed)
            words.sayText("itemDownloadFailed");
        else
            words.say(savedMessage(transfers->lastSavedPath), "folder");
    });
}

void ItemListScreenModel::deleteAt(int slot) {
    auto* operations = transfers();
    if (!operations || readOnly() || updating() || nameAt(slot).isEmpty()) return;
    operations->deleteAtIdx(slot, [words = report()](bool failed) {
        if (failed) words.sayText("itemDeletionFailed");
    });
}

void ItemListScreenModel::renameAt(int slot, const QString& typed) {
    auto* operations = transfers();
    if (!operations || readOnly() || updating() || nameAt(slot).isEmpty()) return;
    // The transfer stores it as the device keeps names, unique in the list.
    const auto name = typed.toStdString();
    if (name.empty()) return;
    operations->renameAtIdx(slot, name, [words = report()](bool failed) {
        if (failed) words.sayText("itemRenameFailed");
    });
}

// Here gap counts the places between rows, not the rows. For row 2, gap 2 lies just above it and
// gap 3 just below it, so both leave the order as it is.
void ItemListScreenModel::moveRow(int from, int gap) {
    auto* operations = transfers();
    if (!operations || !dragAllowed() || operations->isRunning() || preparing_ > 0) return;
    // Dropping a row where it was moves nothing.
    if (gap == from || gap == from + 1) return;
    operations->moveFromIdxToIdx(from, gap, [words = report()](bool failed) {
        if (failed) words.sayText("itemsMoveFailed");
    });
}

void ItemListScreenModel::moveUp(int slot) {
    auto* operations = transfers();
    // Slot 0 has no row above it to swap with.
    if (!operations || readOnly() || operations->isRunning() || preparing_ > 0 || slot <= 0) return;
    operations->swapFromIdxToIdx(slot, slot - 1, [words = report()](bool failed) {
        if (failed) words.sayText("itemsMoveFailed");
    });
}

void ItemListScreenModel::moveDown(int slot) {
    auto* operations = transfers();
    // The check for a negative slot must stand before the cast to an unsigned type. With eight
    // rows, slot 7 gives 8 >= 8 and is refused, as no row follows it.
    if (!operations || readOnly() || operations->isRunning() || preparing_ > 0 || slot < 0 ||
        static_cast<std::size_t>(slot) + 1 >= rows_.rows().size())
        return;
    operations->swapFromIdxToIdx(slot, slot + 1, [words = report()](bool failed) {
        if (failed) words.sayText("itemsMoveFailed");
    });
}

// --- Files

void ItemListScreenModel::askForFiles(bool multiple, int slot, std::string replacing) {
    if (!hasContext()) return;
    const auto shape = readListShape(devices(), id(), nodePath());
    if (!shape.shape) return;
    const auto extension = fileExtensionForList(*shape.shape);
    if (extension.empty()) return;  // the list takes no files
    const bool wav = startsWith(shape.shape->itemType, "wav");
    // Stored before any picker is opened, because takeFiles ignores an answer for which no request
    // is noted. A later request replaces this one.
    pick_ = Pick{multiple, slot, std::move(replacing)};
    if (auto* services = ItemListServices::current(); services && services->pickFiles) {
        services->pickFiles(wav ? extension : "", multiple,
                            whileAlive([this](std::vector<std::string> paths) { takeFiles(std::move(paths)); }));
        return;
    }
    // The list's own files first; any file can still be chosen.
    if (wav) {
        emit filesWanted(QStringList{"*.wav *.WAV *.Wav"}, multiple);
        return;
    }
    auto own = "*." + fromStd(extension);
    if (shape.shape->itemType == "flamp") own += " *.nam";
    emit filesWanted(QStringList{own, "*"}, multiple);
}

void ItemListScreenModel::filesChosen(const QList<QUrl>& files) {
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(localPath(file));
    takeFiles(std::move(paths));
}

// Accepts one answer per request: the request is cleared at once, so a second answer finds none
// and is dropped. A cancelled dialog, with no paths, clears it too.
void ItemListScreenModel::takeFiles(std::vector<std::string> paths) {
    if (!pick_) return;
    // A copy, because pick_ is emptied on the next line while the values are needed again after
    // the preparation.
    const Pick pick = *pick_;
    pick_.reset();
    if (paths.empty()) return;
    prepareFiles(std::move(paths),
                 whileAlive([this, pick](std::vector<FilesMetadata> prepared, std::vector<FileNote> notes) {
                     uploadPrepared(std::move(prepared), std::move(notes), pick.multiple, pick.slot, pick.replacing);
                 }));
}

namespace {

// The files of one choice, prepared one after the other (a model file takes
// a while in the converter).
struct PreparationBatch {
    // Expires with the screen: a closed screen prepares no further file.
    std::weak_ptr<int> screenAlive;
    // A copy of the list's shape taken at the start, so all files of the batch are prepared for
    // the same kind of list.
    ListShape list;
    FileConverters converters;
    std::vector<std::string> paths;
    // Index of the next path to take; it equals the number of files started so far.
    std::size_t next = 0;
    std::vector<FilesMetadata> prepared;
    std::vector<FileNote> notes;
    // Files that could not be prepared, each with its reason; they are told together in one
    // message.
    std::vector<RefusedFile> failed;
    // Gets the prepared files, what to tell of them once they are up, and the
    // failure message ("" when none failed).
    std::function<void(std::vector<FilesMetadata>, std::vector<FileNote>, std::string)> done;
};

// Works as a chain: each finished file calls this again for the following one, and the callback's
// shared pointer keeps the batch alive in between. When the screen has gone the chain stops
// without calling done. Of three WAV files with the second refused, the first is still handed to
// done and the third is not tried.
void prepareNext(const std::shared_ptr<PreparationBatch>& batch) {
    if (batch->screenAlive.expired()) return;
    const bool wav = startsWith(batch->list.itemType, "wav");
    // A WAV file that fails ends the batch: the files after it are not taken.
    if (batch->next >= batch->paths.size() || (wav && !batch->failed.empty())) {
        batch->done(std::move(batch->prepared), std::move(batch->notes),
                    refusedFilesMessage(wav, fileExtensionForList(batch->list), batch->failed));
        return;
    }
    // The index moves on before prepareFile is called, so a callback that comes at once already
    // continues with the following file.
    const auto path = batch->paths[batch->next++];
    prepareFile(batch->list, path, batch->converters, [batch, path](PreparedFile result) {
        if (result.file) {
            // The note takes the file's name, so it must be stored before the file is moved into
            // prepared.
            if (!result.note.empty()) batch->notes.push_back({result.file->name, result.note});
            batch->prepared.push_back(std::move(*result.file));
        } else {
            batch->failed.push_back({QFileInfo(QString::fromStdString(path)).fileName().toStdString(), result.reason});
        }
        prepareNext(batch);
    });
}

}  // namespace

// Prepares the chosen files for this list and hands them to done, unless the screen closes first.
// Refused files are reported here, so done may receive an empty list.
void ItemListScreenModel::prepareFiles(std::vector<std::string> paths, PreparedDone done) {
    const auto shape = readListShape(devices(), id(), nodePath());
    if (!shape.shape) return;
    // At most as many files as the list has slots.
    if (paths.size() > shape.shape->names.size()) paths.resize(shape.shape->names.size());
    auto* services = ItemListServices::current();
    auto batch = std::make_shared<PreparationBatch>();
    batch->screenAlive = alive_;
    batch->list = *shape.shape;
    batch->converters =
        standardFileConverters(services ? services->conversion : nullptr,
                               whileAlive([this](const std::optional<ProcessDescriptor>& card) { showCard(card); }));
    batch->paths = std::move(paths);
    // A screen closed meanwhile takes no file at all.
    ++preparing_;
    batch->done = whileAlive([this, done = std::move(done)](std::vector<FilesMetadata> files,
                                                            std::vector<FileNote> notes, std::string message) {
        // The lock is released and the rows are read again before done runs, because
        // uploadPrepared compares the slot's name in those rows with the one to be replaced.
        --preparing_;
        refresh();
        if (!message.empty()) ScreenRequests::notify(message, "warning");
        done(std::move(files), std::move(notes));
    });
    refresh();
    emit changed();
    // Comes last, since the batch may finish within this call and its done callback counts
    // preparing_ down again.
    prepareNext(batch);
}

// Starts the upload of prepared files, into free slots when several were asked for, otherwise into
// the one chosen slot. Does nothing when every file was refused.
void ItemListScreenModel::uploadPrepared(std::vector<FilesMetadata> files, std::vector<FileNote> notes, bool multiple,
                                         int slot, const std::string& replacing) {
    auto* operations = transfers();
    if (!operations || files.empty()) return;
    // What follows is told even when the screen has gone by then: the upload
    // goes on without it, and its device going closes the screen.
    const auto finished = [words = report(), notes](bool failed, const std::string& failure,
                                                    const std::vector<ItemListTransfers::IncompleteElement>& left) {
        std::string text;
        for (const auto& element : left)
            text +=
                (text.empty() ? "" : "\r\n") + incompleteUploadMessage(words.device, words.slot(element.slot), element);
        if (!text.empty()) {
            words.say(text, "warning");
        } else if (failed) {
            words.say(failure, "warning");
        } else {
            // A file that was cut to fit its slot says so once it is up.
            for (const auto& [name, note] : notes) text += (text.empty() ? "" : "\r\n") + uploadNoteMessage(name, note);
            if (!text.empty()) words.say(text, "info");
        }
    };
    if (multiple) {
        operations->uploadIntoFreeSlots(std::move(files), [finished](ItemListTransfers::BatchResult result) {
            const auto message = batchUploadMessage(result.failed, result.excess);
            // A batch counts as failed when batchUploadMessage has something to say about its
            // failed or excess files; an empty message means success.
            finished(!message.empty(), message, result.incomplete);
        });
        return;
    }
    // Asked about one element, the user agreed to replace that one only.
    if (nameAt(slot).toStdString() != replacing) {
        // If the user agreed to replace "Kick" and the slot now holds "Snare", nothing is uploaded
        // and a warning names the slot. A slot that was empty must likewise still be empty.
        ItemListScreen::Report::say(slotChangedMessage(report().slot(slot)), "warning");
        return;
    }
    // A single-slot request uses one file only; the check for an empty list above makes front()
    // valid.
    const auto& file = files.front();
    operations->uploadAtIdx(slot, file.name, file.content, [finished, transfers = transfers_](bool failed) {
        std::vector<ItemListTransfers::IncompleteElement> left;
        // Read from the transfer object at completion, which is why the callback shares its
        // ownership.
        if (transfers->incomplete) left.push_back(*transfers->incomplete);
        finished(failed, catalogueText("itemUploadFailed"), left);
    });
}

void ItemListScreenModel::showCard(const std::optional<ProcessDescriptor>& card) {
    // An unchanged card emits nothing, which spares the rows a needless rebuild; an empty optional
    // takes the card away.
    if (card == card_) return;
    card_ = card;
    emit changed();
}

}  // namespace ferlo
