#pragma once

#include "memory/file_preparation.h"
#include "memory/incomplete_elements.h"
#include "memory/item_list_transfers.h"
#include "memory/process_descriptor.h"
#include "ui/node_control_model.h"
#include "ui/rules/item_list_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class ModelConversion;
class StorageEngine;

// What every item list screen of the application shares: where downloads
// go, the one model converter (one conversion at a time), the WAV writer,
// the elements broken uploads left behind, and, for tests and demos,
// stand-ins for the file and folder dialogs.
struct ItemListServices {
    std::string downloadFolder;
    ModelConversion* conversion = nullptr;  // none: model files fail
    ItemListTransfers::WavEncoder wavEncoder;
    // Replaces the file dialog when set: gets the extension the list takes
    // ("" for any file) and whether several files may be chosen; answers the
    // chosen paths (none when cancelled).
    std::function<void(const std::string& extension, bool multiple, std::function<void(std::vector<std::string>)>)>
        pickFiles;
    IncompleteElements* leftovers = nullptr;
    // Replaces the folder dialog when set: answers the chosen folder ("" when cancelled).
    std::function<void(std::function<void(std::string)>)> pickFolder;

    // The application's services; none before the application made them.
    static ItemListServices* current();
    static void setCurrent(ItemListServices* services);
};

// A prepared file's name and what the user should know of it once it is up
// ("trimmed to 43 ms").
using FileNote = std::pair<std::string, std::string>;

// What the window tells of an element left incomplete once its device is
// back: removed, or could not be (an element that went by itself needs no word).
std::function<void(const IncompleteElements::Element&, IncompleteElements::Outcome)> incompleteElementsReport(
    const ConnectionsSet& devices, const StorageEngine& store);

namespace ItemListScreen {
// What the screen's operations tell when they end, taken when they start: the
// words go to the window's notification bar, which outlives the screen.
struct Report {
    std::string device;                   // the device, as the user knows it
    std::vector<std::string> slotLabels;  // each slot's label ("1C")
    static void say(const std::string& text, const char* icon);
    static void sayText(const std::string& catalogueKey, const char* icon = "warning");
    std::string slot(int at) const;
};
}  // namespace ItemListScreen

// The rows of the item list screen, changed in place (a row's progress moves
// without the view remaking its rows, so focus and a drag survive it).
class ItemListRows : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        labelRole = Qt::UserRole + 1,
        nameRole,
        emptyRole,
        progressRole,
        canDownloadRole,
        canUploadRole,
        canRenameRole,
        canRemoveRole,
        canMoveUpRole,
        canMoveDownRole,
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(std::vector<ItemRow> rows);
    const std::vector<ItemRow>& rows() const { return rows_; }

private:
    std::vector<ItemRow> rows_;
};

// The item list screen of one list in a device's memory: its rows, the
// batches of the top bar, the row actions and the model conversion's card.
// It only shows and drives the list's transfers: closing the screen lets a
// running transfer finish, and stops a model conversion it started.
class ItemListScreenModel : public NodeControlModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(InspectListModel)
    Q_PROPERTY(bool present READ present NOTIFY changed)
    // The device as the user knows it: its alias.
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    // Rows move by dragging (the list's "move" flag).
    Q_PROPERTY(bool dragAllowed READ dragAllowed NOTIFY changed)
    // The floating edit-mode button: lists that do not move by dragging.
    Q_PROPERTY(bool editAllowed READ editAllowed NOTIFY changed)
    Q_PROPERTY(bool editMode READ editMode WRITE setEditMode NOTIFY changed)
    Q_PROPERTY(bool updating READ updating NOTIFY changed)
    Q_PROPERTY(bool hasElements READ hasElements NOTIFY changed)
    // "upload", "download", "delete", "rename" or "move".
    Q_PROPERTY(QString operationType READ operationType NOTIFY changed)
    Q_PROPERTY(ItemListRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool conversionShown READ conversionShown NOTIFY changed)
    Q_PROPERTY(QString conversionTitle READ conversionTitle NOTIFY changed)
    Q_PROPERTY(QString conversionSubtitle READ conversionSubtitle NOTIFY changed)
    Q_PROPERTY(QString conversionIcon READ conversionIcon NOTIFY changed)
    Q_PROPERTY(double conversionProgress READ conversionProgress NOTIFY changed)

public:
    explicit ItemListScreenModel(QObject* parent = nullptr);
    ~ItemListScreenModel() override;

    bool present() const;
    QString deviceName() const;
    QString description() const;
    bool readOnly() const;
    bool dragAllowed() const;
    bool editAllowed() const;
    bool editMode() const { return editMode_; }
    void setEditMode(bool on);
    bool updating() const;
    bool hasElements() const;
    QString operationType() const;
    ItemListRows* rows() { return &rows_; }
    bool conversionShown() const { return card_.has_value(); }
    QString conversionTitle() const;
    QString conversionSubtitle() const;
    QString conversionIcon() const;
    double conversionProgress() const { return card_ ? card_->progress : 0.0; }

    // The name a row shows now ("" for a free slot).
    Q_INVOKABLE QString nameAt(int slot) const;

    // The questions before the actions, each naming the element and the
    // device; "" from replaceQuestion when the slot is free (nothing to ask).
    Q_INVOKABLE QString replaceQuestion(int slot) const;
    Q_INVOKABLE QString deleteQuestion(int slot) const;
    Q_INVOKABLE QString deleteAllQuestion() const;
    Q_INVOKABLE QString renameTitle(int slot) const;
    // Under the rename field: the name as the device will store it and its room.
    Q_INVOKABLE QString renamePreview(int slot, const QString& typed) const;

    // The top bar.
    Q_INVOKABLE void uploadSeveral();
    // Asks for the folder first.
    Q_INVOKABLE void downloadAll();
    // The folder dialog's answer; empty when cancelled.
    Q_INVOKABLE void folderChosen(const QUrl& folder);
    // After the user confirmed it.
    Q_INVOKABLE void deleteAll();

    // The rows. An occupied slot is replaced only after replaceQuestion was
    // asked and confirmed: the upload goes ahead only while the slot still
    // holds the element the user agreed to replace.
    Q_INVOKABLE void uploadAt(int slot);
    Q_INVOKABLE void downloadAt(int slot);
    Q_INVOKABLE void deleteAt(int slot);
    Q_INVOKABLE void renameAt(int slot, const QString& typed);
    // `gap` as the drag reports it: 0 before the first row, the row count after the last.
    Q_INVOKABLE void moveRow(int from, int gap);
    Q_INVOKABLE void moveUp(int slot);
    Q_INVOKABLE void moveDown(int slot);

    // The file dialog's answer; empty when cancelled.
    Q_INVOKABLE void filesChosen(const QList<QUrl>& files);

signals:
    // Asks for the file dialog: its name filters ("*" for any file).
    void filesWanted(const QStringList& nameFilters, bool multiple);
    // Asks for the folder dialog (download all).
    void folderWanted();

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    using PreparedDone = std::function<void(std::vector<FilesMetadata>, std::vector<FileNote>)>;

    ItemListTransfers* transfers();
    const NodeList* list() const;
    void refresh();
    void askForFiles(bool multiple, int slot, std::string replacing = {});
    void takeFiles(std::vector<std::string> paths);
    void prepareFiles(std::vector<std::string> paths, PreparedDone done);
    void uploadPrepared(std::vector<FilesMetadata> files, std::vector<FileNote> notes, bool multiple, int slot,
                        const std::string& replacing);
    void downloadAllInto(const std::string& folder);
    std::string deviceLabel() const;
    void showCard(const std::optional<ProcessDescriptor>& card);
    ItemListScreen::Report report() const;
    // Runs `action` later only while this screen still exists.
    template <typename F>
    auto whileAlive(F action);

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::shared_ptr<ItemListTransfers> transfers_;
    std::string transfersFor_;
    std::vector<Subscription> transferWatch_;
    ItemListRows rows_;
    bool editMode_ = false;
    std::optional<ProcessDescriptor> card_;
    int preparing_ = 0;  // file choices being prepared
    struct Pick {
        bool multiple = false;
        int slot = -1;
        std::string replacing;  // the element the user agreed to replace
    };
    std::optional<Pick> pick_;
};

}  // namespace ferlo
