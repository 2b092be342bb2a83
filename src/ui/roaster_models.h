#pragma once

#include "base/clock.h"
#include "ui/chart_item.h"
#include "ui/color_scheme_object.h"
#include "ui/node_control_model.h"
#include "ui/rules/roaster_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace ferlo {

struct RoastRecord;
class NodeArray;
class NodeEnum;
class NodeFloat;

// A colour scheme made from a fixed seed (a status colour, not a device's).
class SeededScheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor seed READ seed WRITE setSeed NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(ColorSchemeObject* scheme READ scheme CONSTANT)

public:
    explicit SeededScheme(QObject* parent = nullptr);
    QColor seed() const { return seed_; }
    void setSeed(const QColor& seed);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    ColorSchemeObject* scheme() { return &scheme_; }

signals:
    void changed();

private:
    QColor seed_{0xA2, 0x57, 0x4F};
    bool dark_ = false;
    ColorSchemeObject scheme_;
};

// One float node read for a legend chip or a level gauge.
class FloatReadoutModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString desc READ desc NOTIFY changed)
    // With the unit.
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
    Q_PROPERTY(QString bareValueText READ bareValueText NOTIFY changed)
    Q_PROPERTY(QString unit READ unit NOTIFY changed)
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(double min READ min NOTIFY changed)
    Q_PROPERTY(double max READ max NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool exists() const { return node() != nullptr; }
    QString desc() const;
    QString valueText() const;
    QString bareValueText() const;
    QString unit() const;
    double value() const;
    double min() const;
    double max() const;
    // The gauge's bar in a box that high.
    Q_INVOKABLE double barHeight(double boxHeight) const;
    // The chip's text: "label: text" when both are given, else "desc: value".
    Q_INVOKABLE QString chipText(const QString& label, const QString& text) const;

private:
    NodeFloat* node() const;
};

// The roaster panel: `path` names the module item. Everything is looked up
// again by path at every use; the measured curves live in the device's session
// data, so they outlive the panel and survive a re-browse.
class QorRoasterModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool manual READ manual NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic NOTIFY changed)
    Q_PROPERTY(bool modeSwitchEnabled READ modeSwitchEnabled NOTIFY changed)
    Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY changed)
    Q_PROPERTY(QString modeValue READ modeValue NOTIFY changed)
    Q_PROPERTY(bool startShowsPlay READ startShowsPlay NOTIFY changed)
    Q_PROPERTY(bool roasting READ roasting NOTIFY changed)
    Q_PROPERTY(QStringList alertLines READ alertLines NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(bool blink READ blink NOTIFY blinkChanged)
    Q_PROPERTY(bool sequenceValid READ sequenceValid NOTIFY changed)
    Q_PROPERTY(bool timerBadgeShown READ timerBadgeShown NOTIFY changed)
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(QString masterTemperaturePath READ masterTemperaturePath NOTIFY changed)
    Q_PROPERTY(QString preheatTemperaturePath READ preheatTemperaturePath NOTIFY changed)
    Q_PROPERTY(QString preheatTemperatureText READ preheatTemperatureText NOTIFY changed)
    Q_PROPERTY(bool rorLegendShown READ rorLegendShown NOTIFY changed)
    Q_PROPERTY(QString rorLegendText READ rorLegendText NOTIFY changed)
    Q_PROPERTY(QStringList endConditionPaths READ endConditionPaths NOTIFY changed)
    Q_PROPERTY(bool builderMode READ builderMode NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(ChartSource* mainChart READ mainChart CONSTANT)
    Q_PROPERTY(ChartSource* drumChart READ drumChart CONSTANT)
    Q_PROPERTY(ChartSource* airChart READ airChart CONSTANT)
    Q_PROPERTY(ChartSource* powerChart READ powerChart CONSTANT)
    // Measured rows of the roast shown (the one being recorded, else the last).
    Q_PROPERTY(int sampleCount READ sampleCount NOTIFY changed)
    // A roast is being recorded and the roaster's link is away.
    Q_PROPERTY(bool roasterAway READ roasterAway NOTIFY changed)
    // The roaster shows temperatures in Fahrenheit.
    Q_PROPERTY(bool fahrenheit READ fahrenheit NOTIFY changed)
    // A kept roast (its file) whose bean curve is drawn faded behind the live
    // chart; "" for none. Kept with the device, so it outlives the panel.
    Q_PROPERTY(QString referencePath READ referencePath WRITE setReferencePath NOTIFY changed)

public:
    static constexpr int kTickMs = 500;

    explicit QorRoasterModel(QObject* parent = nullptr);
    ~QorRoasterModel() override;

    bool complete() const;
    QString phase() const;
    bool manual() const;
    bool automatic() const { return !manual(); }
    bool modeSwitchEnabled() const;
    QString modeTitle() const;
    QString modeValue() const;
    bool startShowsPlay() const;
    bool roasting() const { return phase() == "ROASTING"; }
    QStringList alertLines() const;
    QString alertTitle() const;
    bool blink() const { return blink_; }
    bool sequenceValid() const;
    bool timerBadgeShown() const;
    QString timerText() const;
    QString masterTemperaturePath() const;
    QString preheatTemperaturePath() const;
    QString preheatTemperatureText() const;
    bool rorLegendShown() const;
    QString rorLegendText() const;
    QStringList endConditionPaths() const;
    bool builderMode() const;
    bool dark() const { return dark_; }
    void setDark(bool dark);
    ChartSource* mainChart() { return &main_; }
    ChartSource* drumChart() { return &drum_; }
    ChartSource* airChart() { return &air_; }
    ChartSource* powerChart() { return &power_; }
    int sampleCount() const;
    bool roasterAway() const;
    bool fahrenheit() const;
    QString referencePath() const;
    void setReferencePath(const QString& path);

    Q_INVOKABLE void startStop();
    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void markCrack();
    Q_INVOKABLE void markMaillard();
    // The loading view's button.
    Q_INVOKABLE void startRoasting();
    // One tick of the panel (the timer calls it every 500 ms).
    Q_INVOKABLE void tick();

signals:
    void blinkChanged();
    void darkChanged();

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::string at(const char* relative) const { return nodePath() + relative; }
    NodeEnum* enumAt(const char* relative) const;
    NodeFloat* floatAt(const char* relative) const;
    NodeArray* arrayAt(const std::string& relative) const;
    std::string shownEnum(const char* relative) const;
    std::string masterProbe() const;
    std::vector<double> recipeRateOfRise() const;
    bool measuredRiseShown() const;
    long long timeBase() const;
    // The roast the keeper records for this device, or its last one.
    const RoastRecord* roast() const;
    void writePhase(const std::string& phase);
    void rebuildCharts();
    // The reference's bean curve, read from its file once per path.
    const ChartSeries* referenceCurve();

    std::unique_ptr<Timer> tick_;
    bool blink_ = false;
    bool dark_ = false;
    ChartSource main_, drum_, air_, power_;
    std::string referenceRead_;
    std::optional<ChartSeries> reference_;
};

}  // namespace ferlo
