#pragma once

#include "ui/rules/notification_queue.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

namespace ferlo {

// The window's notification bar: the message shown now, from the queue that
// decides when each one is shown and for how long.
class NotificationBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)

public:
    explicit NotificationBarModel(QObject* parent = nullptr);
    ~NotificationBarModel() override;

    bool shown() const;
    QString text() const;
    QString icon() const;

    Q_INVOKABLE void show(const QString& text, const QString& icon);

signals:
    void changed();

private:
    std::unique_ptr<NotificationQueue> queue_;
};

}  // namespace ferlo
