#pragma once

#include "memory/firmware_file.h"
#include "ui/node_control_model.h"
#include "ui/rules/device_info_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>

namespace ferlo {

class FirmwareUpdates;
class UiContext;

// The device information panel: the device's system folders, what it says
// about itself, its alias, Wi-Fi, security, temperature unit, factory reset
// and firmware update, all read from its tree at each change.
class DeviceInfoModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    // [{path, icon, highlighted}]: empty unless the device has two or more.
    // Told only when the list differs, so the rows are not made again at every change.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString author READ author NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(bool hasAlias READ hasAlias NOTIFY changed)
    Q_PROPERTY(QString alias READ alias NOTIFY changed)
    Q_PROPERTY(bool hasWifi READ hasWifi NOTIFY changed)
    Q_PROPERTY(QString wifiSsid READ wifiSsid NOTIFY changed)
    // Only for a field that hides its characters.
    Q_PROPERTY(QString wifiPassword READ wifiPassword NOTIFY changed)
    // "none", "success", "warning" or "error".
    Q_PROPERTY(QString wifiDot READ wifiDot NOTIFY changed)
    Q_PROPERTY(QString securityDot READ securityDot NOTIFY changed)
    Q_PROPERTY(QString lockText READ lockText NOTIFY changed)
    Q_PROPERTY(QString tempUnitPath READ tempUnitPath NOTIFY changed)
    Q_PROPERTY(QString tempUnitTitle READ tempUnitTitle NOTIFY changed)
    Q_PROPERTY(QString factoryResetPath READ factoryResetPath NOTIFY changed)
    Q_PROPERTY(QString factoryResetTitle READ factoryResetTitle NOTIFY changed)
    Q_PROPERTY(bool factoryResetBusy READ factoryResetBusy NOTIFY changed)
    Q_PROPERTY(bool hasFirmwareUpdate READ hasFirmwareUpdate NOTIFY changed)
    Q_PROPERTY(QString firmwareExtension READ firmwareExtension NOTIFY changed)

public:
    explicit DeviceInfoModel(QObject* parent = nullptr);

    QVariantList folders() const { return folders_; }
    QString name() const;
    QString author() const;
    QString version() const;
    bool hasAlias() const;
    QString alias() const;
    bool hasWifi() const;
    QString wifiSsid() const;
    QString wifiPassword() const;
    QString wifiDot() const;
    QString securityDot() const;
    QString lockText() const;
    QString tempUnitPath() const;
    QString tempUnitTitle() const;
    QString factoryResetPath() const;
    QString factoryResetTitle() const;
    bool factoryResetBusy() const;
    bool hasFirmwareUpdate() const;
    QString firmwareExtension() const;

    // Writes the text to the item; false when the device has no such item.
    Q_INVOKABLE bool submitAlias(const QString& text);
    Q_INVOKABLE bool submitWifiSsid(const QString& text);
    Q_INVOKABLE bool submitWifiPassword(const QString& text);
    // The factory-reset button was pressed: "busy" (nothing done, the reset
    // runs), "confirm" (ask first, then confirmFactoryReset()) or "ran".
    Q_INVOKABLE QString pressFactoryReset();
    // The question was confirmed: runs the reset if the device still offers it.
    Q_INVOKABLE bool confirmFactoryReset();
    // Makes the system folder the root of the device's folder view.
    Q_INVOKABLE void chooseFolder(const QString& path);

signals:
    void foldersChanged();

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    DeviceInfoContent content() const;
    void updateFolders();

    QVariantList folders_;
    bool submitItem(const char* path, const QString& text);
};

// The firmware-update handlers of the application's devices; they outlive
// the panels, so a panel opened again shows the update that runs. One per
// UI context, made on first use.
class FirmwareUpdatesHolder : public QObject {
    Q_OBJECT

public:
    static FirmwareUpdatesHolder* of(UiContext* context);
    ~FirmwareUpdatesHolder() override;

    FirmwareUpdates& updates() { return *updates_; }

    // Starts an update with a file that passed its checks; the result's
    // words come with `finished`.
    void start(const QString& physicalID, FirmwareFile file);
    void stop(const QString& physicalID);

signals:
    void progressChanged(const QString& physicalID);
    // The words for the user ("" for none) and the notification's icon.
    void finished(const QString& physicalID, const QString& text, const QString& icon);

private:
    explicit FirmwareUpdatesHolder(UiContext* context);

    UiContext* context_;
    std::unique_ptr<FirmwareUpdates> updates_;
    // How far each update had come when the user stopped it.
    std::map<QString, double> stoppedAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The firmware-update card of one device.
class FirmwareUpdateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QString extension READ extension WRITE setExtension NOTIFY extensionChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    // The file chooser's filters: the device's firmware files first.
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY extensionChanged)

public:
    explicit FirmwareUpdateModel(QObject* parent = nullptr);

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString extension() const { return extension_; }
    void setExtension(const QString& extension);
    bool running() const;
    double progress() const;
    QString title() const;
    QString fileName() const;
    QStringList nameFilters() const;

    // The user asks to start: true when a file must be chosen first; false
    // (and `message`) when the device names no firmware format.
    Q_INVOKABLE bool mayChooseFile();
    // The chosen file (a local file URL or path) is checked; a file that
    // passes is held, and `confirmationWanted` asks the user to go ahead.
    Q_INVOKABLE void fileChosen(const QUrl& file);
    // Sends the file held.
    Q_INVOKABLE void confirmStart();
    Q_INVOKABLE void stop();

signals:
    void physicalIdChanged();
    void extensionChanged();
    void stateChanged();
    // Words for the notification bar, with its icon.
    void message(const QString& text, const QString& icon);
    // The question before an update: the device, the file's name and size.
    void confirmationWanted(const QString& title, const QString& question);

private:
    UiContext* context_;
    QPointer<FirmwareUpdatesHolder> holder_;
    QString physicalId_;
    QString extension_;
    std::optional<FirmwareFile> chosen_;
};

// The lock-password form: what is typed in its two fields (kept here, never
// logged), its rules and the write.
class ChangePasswordModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY formChanged)
    Q_PROPERTY(QString repeatedPassword READ repeatedPassword WRITE setRepeatedPassword NOTIFY formChanged)
    Q_PROPERTY(bool newBreaksRule READ newBreaksRule NOTIFY formChanged)
    Q_PROPERTY(bool repeatedBreaksRule READ repeatedBreaksRule NOTIFY formChanged)
    Q_PROPERTY(bool showWarning READ showWarning NOTIFY formChanged)
    Q_PROPERTY(bool canSet READ canSet NOTIFY formChanged)
    Q_PROPERTY(bool mismatch READ mismatch NOTIFY formChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit ChangePasswordModel(QObject* parent = nullptr);
    ~ChangePasswordModel() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString newPassword() const { return newPassword_; }
    void setNewPassword(const QString& text);
    QString repeatedPassword() const { return repeatedPassword_; }
    void setRepeatedPassword(const QString& text);
    bool newBreaksRule() const;
    bool repeatedBreaksRule() const;
    bool showWarning() const;
    bool canSet() const;
    bool mismatch() const;
    bool sending() const { return sending_; }

    // Asked before an empty password removes the lock; "" when there is
    // nothing to ask.
    Q_INVOKABLE QString removalQuestion() const;
    // Sends the new password; `succeeded` or `failed` follows once the device
    // showed whether it took it.
    Q_INVOKABLE void send();

signals:
    void physicalIdChanged();
    void formChanged();
    void sendingChanged();
    // Once the device has taken the password (the lock removed, or a new one).
    void closeRequested();
    void succeeded(const QString& text);
    void failed(const QString& text);

private:
    std::string storedPassword() const;
    std::string deviceLabel() const;

    UiContext* context_;
    QString physicalId_;
    QString newPassword_;
    QString repeatedPassword_;
    bool sending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ferlo
