#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ferlo {

class NodesSetWatch;
class UiContext;

// The scan list for the device list: one row per physical device, in the
// order of discovery.
class ScanListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Roles { PhysicalIdRole = Qt::UserRole + 1, NameRole };

    explicit ScanListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The physical identifier at a row, looked up now ("" when the row has gone).
    Q_INVOKABLE QString physicalIdAt(int row) const;
    // A row's connection request: connect (true) or disconnect (false).
    Q_INVOKABLE void requestConnection(int row, bool connect);

private:
    void reload();

    UiContext* context_;
    int rows_ = 0;
};

// The interface icons of the device list's title bar and their switches.
class InterfaceBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{icon, supported, active}] in registration order.
    Q_PROPERTY(QVariantList interfaces READ interfaces NOTIFY changed)
    // [{label, icon, index}]: the switches; empty when no interface has one.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)

public:
    explicit InterfaceBarModel(QObject* parent = nullptr);

    QVariantList interfaces() const;
    QVariantList menuEntries() const;
    // Runs the switch of every registered interface of the chosen one's kind.
    Q_INVOKABLE void toggle(int index);

signals:
    void changed();

private:
    UiContext* context_;
};

// One row of the device list.
class DeviceRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY changed)
    Q_PROPERTY(QString advertisedName READ advertisedName WRITE setAdvertisedName NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    // "browsed", "connected", "loading" or "seen".
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    // "success", "warning" or "error".
    Q_PROPERTY(QString statusColor READ statusColorName NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)
    // [{icon, connected, counter}]
    Q_PROPERTY(QVariantList linkIcons READ linkIcons NOTIFY changed)

public:
    explicit DeviceRowModel(QObject* parent = nullptr);
    ~DeviceRowModel() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString advertisedName() const { return advertisedName_; }
    void setAdvertisedName(const QString& name);
    QString displayName() const;
    QString stateName() const;
    QString statusColorName() const;
    bool busy() const;
    bool selected() const;
    bool favourite() const;
    QVariantList linkIcons() const;

    // "highlight", "connect", "disconnect" or "" for what a gesture does now.
    Q_INVOKABLE QString tapAction() const;
    Q_INVOKABLE QString longPressAction() const;
    Q_INVOKABLE void toggleFavourite();
    // Moves the device to the top of the highlighted devices: the main page shows it.
    Q_INVOKABLE void highlight();

signals:
    void changed();

private:
    void rewatch();

    UiContext* context_;
    QString physicalId_;
    QString advertisedName_;
    std::unique_ptr<NodesSetWatch> aliasWatch_;
};

// Material Icons ligature of a link kind.
QString linkIconName(int linkIcon);

}  // namespace ferlo
