#pragma once

#include "ui/node_control_model.h"
#include "ui/rules/midi_pc_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace ferlo {

struct MultiControlNodeData;

// A multi-control card: its source, learn box, position line and the menu of
// links, learn and addresses. `path` names the module item.
class MultiControlModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int activeLinks READ activeLinks NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QStringList sources READ sources NOTIFY changed)
    Q_PROPERTY(bool arrowsActive READ arrowsActive NOTIFY changed)
    Q_PROPERTY(bool hasLearnRange READ hasLearnRange NOTIFY changed)
    Q_PROPERTY(bool learning READ learning NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool exists() const;
    QString title() const;
    int activeLinks() const;
    QString source() const;
    QStringList sources() const;
    bool arrowsActive() const;
    bool hasLearnRange() const;
    bool learning() const;
    QString address() const;
    double position() const;

    QVariantList menuEntries() const override;
    void choose(const QString& key) override;

    Q_INVOKABLE void previousSource();
    Q_INVOKABLE void nextSource();
    // A source chosen from the list; anything not among the options is ignored.
    Q_INVOKABLE void selectSource(const QString& option);
    Q_INVOKABLE void toggleLearn();

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::optional<MultiControlNodeData> data() const;
};

// The link editor of one target parameter inside its menu: the controllers it
// may be linked to, or the range of the link it has. `path` names the target.
class MultiControlLinkModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString minPath READ minPath NOTIFY changed)
    Q_PROPERTY(QString maxPath READ maxPath NOTIFY changed)
    Q_PROPERTY(QString minText READ minText NOTIFY changed)
    Q_PROPERTY(QString maxText READ maxText NOTIFY changed)
    // [{title, activeLinks, canLink}], one per controller of the device.
    Q_PROPERTY(QVariantList controllers READ controllers NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool linked() const;
    QString header() const;
    QString minPath() const;
    QString maxPath() const;
    QString minText() const;
    QString maxText() const;
    QVariantList controllers() const;

    // Links the target to controller `index`; false when nothing was written.
    Q_INVOKABLE bool link(int index);
    Q_INVOKABLE void removeLink();

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::vector<MultiControlNodeData> all() const;
    QString rangeText(bool max) const;
};

// The program-change map of a "midipc" control: `path` names the control.
class MidiPcScreenModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString applicationName READ applicationName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // [{label, number, assigned}], one per list element.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool duplicates READ duplicates NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;

    bool exists() const;
    QString applicationName() const;
    QString title() const;
    QVariantList rows() const;
    bool duplicates() const;

    // Row `index` stepped: +1, -1, or 0 for the last button.
    Q_INVOKABLE void change(int index, int step);

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::optional<std::vector<long long>> list() const;

    mutable ProgramChangeEditor editor_;
};

}  // namespace ferlo
