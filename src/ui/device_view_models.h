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
class MetersModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    // {meters: [{path, fraction}], markMinus12, markMinus3, clipping}
    Q_PROPERTY(QVariantMap inputs READ inputs NOTIFY changed)
    Q_PROPERTY(QVariantMap outputs READ outputs NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit MetersModel(QObject* parent = nullptr);
    QVariantMap inputs() const;
    QVariantMap outputs() const;
    bool empty() const;
    // The bar length on an area of the given width, never shorter than 4.
    Q_INVOKABLE qreal barLength(qreal fraction, qreal width) const;

protected:
    std::vector<std::string> watchedPaths() const override;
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
