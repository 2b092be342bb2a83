#pragma once

#include "base/clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace ferlo {

class UiContext;

// The password prompt: it only keeps the typed password for the device; the
// session uses it with the next command, and the prompt goes away by itself
// once the device accepts it.
class PasswordPromptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr Millis kBusyDuration = 2000;

    explicit PasswordPromptModel(QObject* parent = nullptr);
    ~PasswordPromptModel() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    bool busy() const { return busy_; }

    // Stores the text as it is (also when empty) and shows progress for 2 s.
    Q_INVOKABLE void send(const QString& password);

signals:
    void physicalIdChanged();
    void busyChanged();

private:
    UiContext* context_;
    QString physicalId_;
    bool busy_ = false;
    // Every send starts a wait; the first to end clears busy. Owned, so a
    // closed prompt leaves no redraw behind.
    std::vector<std::unique_ptr<Timer>> waits_;
};

}  // namespace ferlo
