#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

namespace ferlo {

class FocusedTextEntry;
class HoldRepeater;

// The decisions of `FocusedTextField` on the application clock: what to edit,
// what to submit, and when the value from outside may show again.
class FocusedTextModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FocusedTextModel(QObject* parent = nullptr);
    ~FocusedTextModel() override;

    // The field gained focus: the text without the unit.
    Q_INVOKABLE QString enter(const QString& text, const QString& unit) const;
    // The field lost focus: the moment is kept; the text to submit.
    Q_INVOKABLE QString leave(const QString& text);
    Q_INVOKABLE bool showsOutsideValue() const;

signals:
    // The outside value may show again after a focus loss.
    void redrawDue();

private:
    std::unique_ptr<FocusedTextEntry> entry_;
};

// The press-and-hold repeat of `SquaredPushButton`, ticking on the application clock.
class PressRepeater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool holding READ holding WRITE setHolding NOTIFY holdingChanged)

public:
    explicit PressRepeater(QObject* parent = nullptr);
    ~PressRepeater() override;

    bool holding() const;
    void setHolding(bool holding);

signals:
    void holdingChanged();
    void repeat();

private:
    std::unique_ptr<HoldRepeater> repeater_;
};

}  // namespace ferlo
