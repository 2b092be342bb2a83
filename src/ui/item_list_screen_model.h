#pragma once

#include "memory/file_preparation.h"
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

// What every item list screen of the application shares: where downloads
// go, the one model converter (one conversion at a time), the WAV writer,
// and, for tests and demos, a stand-in for the file dialog.
struct ItemListServices {
    std::string downloadFolder;
    ModelConversion* conversion = nullptr;  // none: model files fail
    ItemListTransfers::WavEncoder wavEncoder;
    // Replaces the file dialog when set: gets the extension the list takes
    // ("" for any file) and whether several files may be chosen; answers the
    // chosen paths (none when cancelled).
    std::function<void(const std::string& extension, bool multiple, std::function<void(std::vector<std::string>)>)>
        pickFiles;

    // The application's services; none before the application made them.
    static ItemListServices* current();
    static void setCurrent(ItemListServices* services);
};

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
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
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
    QString appName() const;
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

    // The top bar.
    Q_INVOKABLE void uploadSeveral();
    Q_INVOKABLE void downloadAll();
    // After the user confirmed it.
    Q_INVOKABLE void deleteAll();

    // The rows.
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
    void notify(const QString& text, const QString& icon);
    // Asks for the file dialog: its name filters ("*" for any file).
    void filesWanted(const QStringList& nameFilters, bool multiple);

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    using PreparedDone = std::function<void(std::vector<FilesMetadata>)>;

    ItemListTransfers* transfers();
    const NodeList* list() const;
    void refresh();
    void askForFiles(bool multiple, int slot);
    void takeFiles(std::vector<std::string> paths);
    void prepareFiles(std::vector<std::string> paths, PreparedDone done);
    void uploadPrepared(std::vector<FilesMetadata> files, bool multiple, int slot);
    void showCard(const std::optional<ProcessDescriptor>& card);
    void say(const std::string& catalogueKey, const char* icon = "warning");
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
    };
    std::optional<Pick> pick_;
};

}  // namespace ferlo
