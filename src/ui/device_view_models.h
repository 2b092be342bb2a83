#pragma once

#include "ui/node_control_model.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ferlo {

// The header's two lines beside the device logo.
class HeaderModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit HeaderModel(QObject* parent = nullptr) : NodeControlModel(parent) {}
    QString title() const;
    QString subtitle() const;

protected:
    std::vector<std::string> watchedPaths() const override;
};

// The level meters strip: input and output groups with their bars and marks.
// The levels move with every poll while the rest stays, so they come apart:
// a group's shape (bar count, marks, clip flag) notifies `layoutChanged`, its
// bar fractions `levelsChanged`, and neither is sent when nothing moved.
class MetersModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    // {count, markMinus12, markMinus3, clipping}
    Q_PROPERTY(QVariantMap inputs READ inputs NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap outputs READ outputs NOTIFY layoutChanged)
    // Of each bar's area, before the 4-pixel minimum; in group order.
    Q_PROPERTY(QList<qreal> inputFractions READ inputFractions NOTIFY levelsChanged)
    Q_PROPERTY(QList<qreal> outputFractions READ outputFractions NOTIFY levelsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY layoutChanged)

public:
    explicit MetersModel(QObject* parent = nullptr);
    QVariantMap inputs() const { return inputs_; }
    QVariantMap outputs() const { return outputs_; }
    QList<qreal> inputFractions() const { return inputFractions_; }
    QList<qreal> outputFractions() const { return outputFractions_; }
    bool empty() const { return inputFractions_.isEmpty() && outputFractions_.isEmpty(); }
    // The bar length on an area of the given width, never shorter than 4.
    Q_INVOKABLE qreal barLength(qreal fraction, qreal width) const;

signals:
    void layoutChanged();
    void levelsChanged();

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    void readMeters();

    QVariantMap inputs_;
    QVariantMap outputs_;
    QList<qreal> inputFractions_;
    QList<qreal> outputFractions_;
};

// The device logo: the address from the tree or the stored browse response.
class LogoSourceModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address NOTIFY changed)
    // The image the QML loads: "" when the packaged logo shows.
    Q_PROPERTY(QString source READ source NOTIFY changed)

public:
    explicit LogoSourceModel(QObject* parent = nullptr);
    QString address() const;
    QString source() const { return localFile_; }

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    // Asks the cache for a new address; the packaged logo shows meanwhile.
    void addressMayHaveChanged();

    QString fetchedAddress_;
    QString localFile_;
};

}  // namespace ferlo
