#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace ferlo {

class FocusedTextEntry;
class HoldRepeater;

// The decisions of `FocusedTextField`: what to edit and what to submit when.
class FocusedTextModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FocusedTextModel(QObject* parent = nullptr);
    ~FocusedTextModel() override;

    // The field gained focus: the text without the unit.
    Q_INVOKABLE QString enter(const QString& text, const QString& unit);
    Q_INVOKABLE void edited();
    // Enter: the text to submit.
    Q_INVOKABLE QString commit(const QString& text);
    // Escape.
    Q_INVOKABLE void revert();
    // The field lost focus: the text to submit, or null for nothing.
    Q_INVOKABLE QVariant leave(const QString& text);
    // The text of a value while the field has focus: the unit is off.
    Q_INVOKABLE QString editText(const QString& value, const QString& unit) const;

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
