#pragma once

#include "base/change_notifier.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace ferlo {

class ApplicationCore;
class Clock;
class LogoImageCache;
class RoastKeeper;

// The screens' door to the application-wide registers: the core's change
// notifications as Qt signals, the platform's light or dark setting, and the
// few actions that are not a node write. QML knows it as `Registers`.
//
// One per application; the program (or a UI test) makes it before loading any
// QML and keeps it for the engine's whole life.
class UiContext : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Registers)
    QML_SINGLETON
    Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY highlightedChanged)
    Q_PROPERTY(int scanCount READ scanCount NOTIFY scanListChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    // Adds a device by "host:port"; `finished(ok, message)` once known.
    using AddDeviceByAddress =
        std::function<void(const std::string& address, std::function<void(bool, std::string)> finished)>;

    UiContext(ApplicationCore& core, Clock& clock, QObject* parent = nullptr);
    ~UiContext() override;

    static UiContext* current();
    static UiContext* create(QQmlEngine*, QJSEngine*);

    ApplicationCore& core() const { return core_; }
    Clock& clock() const { return clock_; }

    // The device the page shows: the one the user chose last while it is
    // away (the page stays with it), else the most recent browsed one.
    QString highlightedId() const;
    int scanCount() const;
    bool dark() const { return dark_; }
    // Tests and screenshots choose the brightness; the program follows the platform.
    void setDark(bool dark);

    void setAddDeviceByAddress(AddDeviceByAddress action) { addDeviceByAddress_ = std::move(action); }
    // Without a cache every logo is the packaged one.
    void setLogoCache(LogoImageCache* cache) { logoCache_ = cache; }
    LogoImageCache* logoCache() const { return logoCache_; }
    // Without a keeper no roast is recorded and the roast log is empty.
    void setRoastKeeper(RoastKeeper* keeper) { roastKeeper_ = keeper; }
    RoastKeeper* roastKeeper() const { return roastKeeper_; }

    Q_INVOKABLE bool isBrowsed(const QString& physicalID) const;
    // The device's link went away without the user asking: its tree from the
    // last browse is kept and it is being reconnected.
    Q_INVOKABLE bool isAway(const QString& physicalID) const;
    Q_INVOKABLE bool isSecure(const QString& physicalID) const;
    // The device's root folder node, as its folder controller reports it ("" when none).
    Q_INVOKABLE QString rootFolderPath(const QString& physicalID) const;
    Q_INVOKABLE void addDeviceByAddress(const QString& address);

signals:
    void highlightedChanged();
    void deviceSetChanged();
    void scanListChanged();
    void interfacesChanged();
    void storeChanged();
    void darkChanged();
    void addDeviceFinished(bool ok, const QString& message);
    // A device's selected folder changed: every tab strip looks again.
    void folderSelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followPlatformBrightness();

    ApplicationCore& core_;
    Clock& clock_;
    bool dark_ = false;
    bool darkChosen_ = false;
    AddDeviceByAddress addDeviceByAddress_;
    LogoImageCache* logoCache_ = nullptr;
    RoastKeeper* roastKeeper_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

}  // namespace ferlo
