#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "ui/chart_item.h"
#include "ui/node_control_model.h"

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class Node;
class NodeArray;
class NodeEnum;
struct BuilderSession;
struct CurveSource;

// The roaster panel's recipe builder: `path` names the module item. The
// builder's state lives in the device's session (paths, never nodes); this
// model reads it, draws the builder chart and runs the user's actions.
class RecipeBuilderModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canEnter READ canEnter NOTIFY changed)
    // Builder mode in effect: it replaces the roast view and the control card.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY changed)
    // "Editing: BT" while an edit is open, else "Master Probe: BT".
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    Q_PROPERTY(double radiusPosition READ radiusPosition NOTIFY changed)
    Q_PROPERTY(double heightPosition READ heightPosition NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    // Seconds of the selected curve as edited, and where the open bump sits.
    Q_PROPERTY(int duration READ durationSeconds NOTIFY changed)
    Q_PROPERTY(double editX READ editX NOTIFY changed)
    Q_PROPERTY(bool canAddTime READ canAddTime NOTIFY changed)
    Q_PROPERTY(bool canRemoveTime READ canRemoveTime NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(QStringList selectorOptions READ selectorOptions NOTIFY changed)
    Q_PROPERTY(QString selectorValue READ selectorValue NOTIFY changed)
    // The last word about a recipe sent ("" before the first).
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(ChartSource* chart READ chart CONSTANT)

public:
    static constexpr int kTickMs = 500;

    explicit RecipeBuilderModel(QObject* parent = nullptr);
    ~RecipeBuilderModel() override;

    bool canEnter() const;
    bool active() const;
    bool editing() const;
    bool sending() const;
    QString selectedPath() const;
    QString selectedLabel() const;
    double radiusPosition() const;
    double heightPosition() const;
    QString durationText() const;
    int durationSeconds() const { return static_cast<int>(duration()); }
    double editX() const;
    bool canAddTime() const;
    bool canRemoveTime() const;
    bool canUndo() const;
    bool canCreate() const;
    QStringList selectorOptions() const;
    QString selectorValue() const;
    QString message() const;
    bool dark() const { return dark_; }
    void setDark(bool dark);
    ChartSource* chart() { return &chart_; }

    Q_INVOKABLE void enter();
    Q_INVOKABLE void exit();
    // A tap or a drag on the chart at that time.
    Q_INVOKABLE void touch(double time);
    Q_INVOKABLE void setRadius(double position);
    Q_INVOKABLE void setHeight(double position);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void select(const QString& option);
    // The option before (-1) or after (1) the shown one, wrapping.
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void addTime();
    Q_INVOKABLE void removeTime();
    Q_INVOKABLE void createRecipe();
    // One tick: leaves builder mode once it can no longer be entered.
    Q_INVOKABLE void tick();

signals:
    void darkChanged();
    // A word for the notification bar.
    void notify(const QString& text, const QString& icon);

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::string at(const char* relative) const { return nodePath() + relative; }
    NodeArray* arrayAt(const std::string& absolutePath) const;
    NodeEnum* enumAt(const char* relative) const;
    std::vector<std::string> existingArrays() const;
    // The array as the tree holds it now; no values when it is missing.
    CurveSource sourceOf(const std::string& absolutePath) const;
    // Picks a curve: an explicit choice makes a temperature curve the master,
    // a step through the options does not.
    void choose(const QString& option, bool explicitChoice);
    // The session's builder, made on first use once the device's tree is there.
    std::shared_ptr<BuilderSession> session() const;
    std::shared_ptr<NodeEnum> selector() const;
    std::size_t duration() const;
    void redraw();
    void rebuildChart();
    void say(const std::string& text, bool error);
    void followSession();

    std::unique_ptr<Timer> tick_;
    bool dark_ = false;
    ChartSource chart_;
    Subscription sessionWatch_;
    std::weak_ptr<BuilderSession> watched_;
    int shownSerial_ = 0;
};

}  // namespace ferlo
