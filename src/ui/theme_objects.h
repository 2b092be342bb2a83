#pragma once

#include "ui/color_scheme_object.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ferlo {

class NodesSetWatch;
class UiContext;

// The application's base theme and the standard status colours, for the
// platform's brightness. QML knows it as `Theme`.
class BaseTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(ColorSchemeObject* scheme READ scheme CONSTANT)
    Q_PROPERTY(QColor success READ success NOTIFY brightnessChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY brightnessChanged)
    Q_PROPERTY(QColor greyScaleSurface READ greyScaleSurface NOTIFY brightnessChanged)
    Q_PROPERTY(ColorSchemeObject* warningScheme READ warningScheme CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY brightnessChanged)

public:
    static constexpr std::uint32_t kBaseSeed = 0xFFA2574F;
    static constexpr std::uint32_t kGreen500 = 0xFF4CAF50;
    static constexpr std::uint32_t kOrange500 = 0xFFFF9800;

    explicit BaseTheme(QObject* parent = nullptr);

    ColorSchemeObject* scheme() { return &scheme_; }
    ColorSchemeObject* warningScheme() { return &warningScheme_; }
    QColor success() const;
    QColor warning() const;
    // Behind the device list: near-black in dark mode, else the lowest surface container.
    QColor greyScaleSurface() const;
    bool dark() const;

signals:
    void brightnessChanged();

private:
    void update();

    ColorSchemeObject scheme_;
    ColorSchemeObject warningScheme_;
};

// A device's own theme: the scheme seeded from its connection colour (the
// style of the node and its ancestors, its colour node, the stored browse
// response, the base colour), re-made when any of those change.
class DeviceTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QString nodePath READ nodePath WRITE setNodePath NOTIFY nodePathChanged)
    Q_PROPERTY(ColorSchemeObject* scheme READ scheme CONSTANT)

public:
    explicit DeviceTheme(QObject* parent = nullptr);
    ~DeviceTheme() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString nodePath() const { return nodePath_; }
    void setNodePath(const QString& path);
    ColorSchemeObject* scheme() { return &scheme_; }

signals:
    void physicalIdChanged();
    void nodePathChanged();

private:
    void rewatch();
    void update();

    UiContext* context_;
    QString physicalId_;
    QString nodePath_;
    ColorSchemeObject scheme_;
    std::unique_ptr<NodesSetWatch> watch_;
};

}  // namespace ferlo
