#pragma once

#include "ui/node_control_model.h"
#include "ui/rules/float_control_rules.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ferlo {

class NodeEnum;
class NodeFloat;

// What the float and enumeration controls share: the menu (set default, the
// node's controllers, the caller's own options) and the link to a controller.
class ValueControlModel : public NodeControlModel {
    Q_OBJECT
    // The caller's entries at the end of the menu: [{label, key, icon}].
    Q_PROPERTY(QVariantList extraOptions READ extraOptions WRITE setExtraOptions NOTIFY extraOptionsChanged)

public:
    using NodeControlModel::NodeControlModel;

    QVariantList extraOptions() const { return extraOptions_; }
    void setExtraOptions(const QVariantList& options);

    QVariantList menuEntries() const override;
    void choose(const QString& key) override;

signals:
    void extraOptionsChanged();
    // One of the caller's options was chosen.
    void extraChosen(const QString& key);

protected:
    virtual void writeDefault() = 0;
    std::size_t controllerCount() const;

private:
    QVariantList extraOptions_;
};

// A real-valued parameter: its text, its slider along the node's curve, its steps.
class FloatControlModel : public ValueControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
    Q_PROPERTY(QString unit READ unit NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(bool dot READ dot NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    // The node may be driven by a multi-control: its menu holds the link editor.
    Q_PROPERTY(bool linkable READ linkable NOTIFY changed)

public:
    explicit FloatControlModel(QObject* parent = nullptr);

    bool exists() const { return node() != nullptr; }
    bool readOnly() const;
    QString title() const;
    QString valueText() const;
    QString unit() const;
    double position() const;
    bool dot() const;
    bool linked() const;
    bool linkable() const;

    // The slider moved: the value there is written at once.
    Q_INVOKABLE void moveSlider(double position);
    // One hundredth of the slider's travel up (+1) or down (-1).
    Q_INVOKABLE void step(int direction);
    // What the user typed; false when it was not taken.
    Q_INVOKABLE bool submitText(const QString& text);

protected:
    std::vector<std::string> watchedPaths() const override;
    void writeDefault() override;

private:
    NodeFloat* node() const;
    void write(double value);
};

// An enumeration parameter, for the full control and the compact selector.
class EnumControlModel : public ValueControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // The full control draws only an enumeration that offers a choice.
    Q_PROPERTY(bool shows READ shows NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString value READ value NOTIFY changed)
    Q_PROPERTY(QStringList options READ options NOTIFY changed)
    Q_PROPERTY(bool dot READ dot NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    // The caller wants the menu's dot shown whatever the value.
    Q_PROPERTY(bool menuMark READ menuMark WRITE setMenuMark NOTIFY changed)
    // The compact selector: arrows do nothing from a value outside the options.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)

public:
    explicit EnumControlModel(QObject* parent = nullptr) : ValueControlModel(parent) {}

    bool exists() const { return node() != nullptr; }
    bool shows() const;
    bool readOnly() const;
    QString title() const;
    QString value() const;
    QStringList options() const;
    bool dot() const;
    bool linked() const;
    bool menuMark() const { return menuMark_; }
    void setMenuMark(bool mark);
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    // Writes an option chosen from the list; anything else is ignored.
    Q_INVOKABLE void select(const QString& option);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();

protected:
    void writeDefault() override;

private:
    NodeEnum* node() const;
    void write(const std::string& option);

    bool menuMark_ = false;
    bool compact_ = false;
};

// A folder's power switch.
class OnOffSwitchModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool exists() const;
    bool active() const;
    // Turns the node over; false when it is no valid on/off node and nothing was written.
    Q_INVOKABLE bool toggle();
};

// An action parameter and its run button.
class ActionControlModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    // Shown at all: an action the user may run.
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The button asks before it runs (and carries a question-mark badge).
    Q_PROPERTY(bool needsConfirmation READ needsConfirmation NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool exists() const;
    QString title() const;
    bool busy() const;
    bool needsConfirmation() const;
    bool linked() const;

    // Runs the action unless it is busy; false when nothing was sent.
    Q_INVOKABLE bool trigger();
};

// Which drawer an item parameter gets.
class ItemDispatchModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    // The QML file to load, "" for nothing.
    Q_PROPERTY(QString source READ source NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    QString source() const;
    // Whether a drawer's file is part of this build (a resource or a file).
    Q_INVOKABLE bool isAvailable(const QUrl& url) const;
};

}  // namespace ferlo
