#pragma once

#include "ui/node_control_model.h"
#include "ui/rules/eq_bands_rules.h"
#include "ui/rules/tuner_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ferlo {

// The equaliser panel of a module item: a row per band and one for the level.
// Rows are read again at every change; a row names its node by path only.
class EqNBandsModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // [{path, title, valueText, position, zeroTicks}], in the device's order.
    Q_PROPERTY(QVariantList bands READ bands NOTIFY changed)
    // The same for the level, or an empty map.
    Q_PROPERTY(QVariantMap level READ level NOTIFY changed)
    Q_PROPERTY(bool hasLevel READ hasLevel NOTIFY changed)
    // The menu of every row: [{label, key, icon, enabled}].
    Q_PROPERTY(QVariantList rowMenu READ rowMenu CONSTANT)

public:
    explicit EqNBandsModel(QObject* parent = nullptr);

    bool exists() const;
    QString title() const;
    QVariantList bands() const;
    QVariantMap level() const;
    bool hasLevel() const;
    QVariantList rowMenu() const;

    // The slider of the row for `rowPath` moved to `position` (0..1).
    Q_INVOKABLE void move(const QString& rowPath, double position);
    // One hundredth of the row's range up (+1) or down (-1).
    Q_INVOKABLE void step(const QString& rowPath, int direction);
    // A row's menu entry was chosen.
    Q_INVOKABLE void chooseForRow(const QString& rowPath, const QString& key);

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::optional<EqBandsPanel> panel() const;
    void write(const QString& rowPath, double value);
};

// The tuner panel of a module item: the reference and its steps, the note and
// the dial, drawn from the numbers given here.
class TunerModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The displayed reference option and its unit.
    Q_PROPERTY(QString referenceText READ referenceText NOTIFY changed)
    Q_PROPERTY(bool canStepDown READ canStepDown NOTIFY changed)
    Q_PROPERTY(bool canStepUp READ canStepUp NOTIFY changed)
    Q_PROPERTY(bool toneDetected READ toneDetected NOTIFY changed)
    Q_PROPERTY(QString noteName READ noteName NOTIFY changed)
    // The measured frequency with one decimal and its unit; "" without a note.
    Q_PROPERTY(QString frequencyText READ frequencyText NOTIFY changed)
    Q_PROPERTY(double cents READ cents NOTIFY changed)
    Q_PROPERTY(bool hasLevel READ hasLevel NOTIFY changed)
    // "silent", "inTune" or "outOfTune".
    Q_PROPERTY(QString background READ background NOTIFY changed)
    // The dial's width, set by the view; the geometry below follows it.
    Q_PROPERTY(double dialWidth READ dialWidth WRITE setDialWidth NOTIFY changed)
    Q_PROPERTY(double needleX READ needleX NOTIFY changed)
    Q_PROPERTY(double centreTickX READ centreTickX NOTIFY changed)
    Q_PROPERTY(double toleranceTickLeftX READ toleranceTickLeftX NOTIFY changed)
    Q_PROPERTY(double toleranceTickRightX READ toleranceTickRightX NOTIFY changed)
    Q_PROPERTY(double levelX READ levelX NOTIFY changed)
    Q_PROPERTY(double levelLength READ levelLength NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool exists() const;
    QString title() const;
    QString referenceText() const;
    bool canStepDown() const;
    bool canStepUp() const;
    bool toneDetected() const;
    QString noteName() const;
    QString frequencyText() const;
    double cents() const;
    bool hasLevel() const;
    QString background() const;
    double dialWidth() const { return dialWidth_; }
    void setDialWidth(double width);
    double needleX() const;
    double centreTickX() const;
    double toleranceTickLeftX() const;
    double toleranceTickRightX() const;
    double levelX() const;
    double levelLength() const;

    // The reference one option down (-1) or up (+1); nothing when that step is inactive.
    Q_INVOKABLE void stepReference(int direction);

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::optional<TunerReading> reading() const;

    double dialWidth_ = 0;
};

}  // namespace ferlo
