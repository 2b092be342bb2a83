#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlPropertyMap>
#include <QString>

class QQmlEngine;
class QJSEngine;

#include <functional>
#include <memory>
#include <string>

namespace ferlo {

class SecondaryScreenGuard;

class UiContext;

// Watches a secondary screen's or dialog's device: asks for every screen above
// the main page to close once the device is lost or leaves the secure state.
class SecondaryScreenDeviceHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)

public:
    explicit SecondaryScreenDeviceHandler(QObject* parent = nullptr);
    ~SecondaryScreenDeviceHandler() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);

signals:
    void physicalIdChanged();
    void closeAllRequested();

private:
    void check();

    UiContext* context_;
    QString physicalId_;
    std::unique_ptr<SecondaryScreenGuard> guard_;
};

// The gate of `openSecondaryScreen`, and the screens' texts. QML knows it as `Screens`.
class ScreensSupport : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Screens)
    QML_SINGLETON
    // An object, not a map: a binding reads one text as a property, where a
    // map would be copied into a script object whole at every evaluation.
    Q_PROPERTY(QQmlPropertyMap* texts READ texts CONSTANT)

public:
    explicit ScreensSupport(QObject* parent = nullptr);

    // False (and the refusal logged) for a device whose session is not secure.
    Q_INVOKABLE bool mayOpenSecondaryScreen(const QString& physicalID) const;
    // The English catalogue: every fixed screen text by key.
    QQmlPropertyMap* texts() const { return texts_; }

private:
    UiContext* context_;
    QQmlPropertyMap* texts_;
};

// --- The program-change screen's opener.

// Screens that C++ decides to open and the window opens: a view model asks,
// Main.qml listens. QML knows it as `ScreenRequests`.
class ScreenRequests : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ScreenRequests* instance();
    static ScreenRequests* create(QQmlEngine*, QJSEngine*);

    // What `reactToControlNodeSelection` calls for a "midipc" controller.
    static std::function<void(const std::string& id, const std::string& path)> midiPcScreenOpener();

    // Words for the window's notification bar from work that outlives any
    // screen (an element left incomplete, removed once its device is back).
    static void notify(const std::string& text, const std::string& icon);

signals:
    void midiPcScreenRequested(const QString& physicalId, const QString& path);
    void notificationRequested(const QString& text, const QString& icon);

private:
    explicit ScreenRequests(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace ferlo
