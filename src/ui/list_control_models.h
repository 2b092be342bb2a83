#pragma once

#include "ui/color_scheme_object.h"
#include "ui/node_control_model.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

namespace ferlo {

class NodeList;
class NodeParList;

// A parameter-list node and the list it selects from: the face, the pop-up
// rows and the previous/next steps, shared by the preset and the
// parameter-list controls. Follows the node and its list.
class ListSelectorModel : public NodeControlModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString displayedName READ displayedName NOTIFY changed)
    Q_PROPERTY(QString faceText READ faceText NOTIFY changed)
    // [{label, name, selected}], one per named entry.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    // The path of the list the node selects from ("" when none).
    Q_PROPERTY(QString listPath READ listPath NOTIFY changed)

public:
    explicit ListSelectorModel(QObject* parent = nullptr);

    virtual bool present() const;
    QString description() const;
    QString displayedName() const;
    virtual QString faceText() const;
    QVariantList rows() const;
    bool linked() const;
    QString listPath() const;

    Q_INVOKABLE void chooseEntry(const QString& name);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();

signals:
    // The "Open list" entry was chosen: the item list screen of that list.
    void listWanted(const QString& listPath);

protected:
    std::vector<std::string> watchedPaths() const override;
    NodeParList* node() const;
    const NodeList* list() const;
    QVariantList controllerEntries(bool labelledByDescription) const;
    // "Open list" opens the list; any other key is a controller's.
    void reactToSelection(const QString& key);
    QVariantMap openListEntry() const;

private:
    // The list is known only once the node is: the watch follows its `ref`.
    void followList();
    std::string watchedList_;
};

class NodeParListModel : public ListSelectorModel {
    Q_OBJECT
    QML_ELEMENT

public:
    using ListSelectorModel::ListSelectorModel;
    QString faceText() const override;
    QVariantList menuEntries() const override;
    Q_INVOKABLE void choose(const QString& key) override;
};

class PresetModel : public ListSelectorModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool moreShown READ moreShown NOTIFY changed)
    // The save menu: [{label, key, icon, enabled}].
    Q_PROPERTY(QVariantList saveEntries READ saveEntries NOTIFY changed)

public:
    using ListSelectorModel::ListSelectorModel;
    bool present() const override;
    QString faceText() const override;
    QVariantList menuEntries() const override;
    bool moreShown() const;
    QVariantList saveEntries() const;
    Q_INVOKABLE void choose(const QString& key) override;
    Q_INVOKABLE void chooseSave(const QString& key);

    // Over the selected preset; without one, as a new one.
    Q_INVOKABLE void save();
    // Asks for a name (`nameWanted`); the answer goes to `saveWithName`.
    Q_INVOKABLE void saveAs();
    Q_INVOKABLE void saveWithName(const QString& typed);

signals:
    void nameWanted(const QString& initialText);

private:
    void transmitSave(const std::string& name);
};

// A colour item: its colour as hue and saturation, the hue slider's writes and
// the saturation steps of the menu.
class ColorControlModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    Q_PROPERTY(bool hasColour READ hasColour NOTIFY changed)
    // Invalid when the value is not a colour.
    Q_PROPERTY(QColor colour READ colour NOTIFY changed)
    // The colour's hue / 360 (the slider's position) and saturation; 0 without a colour.
    Q_PROPERTY(double hue READ hue NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;
    bool present() const;
    QString description() const;
    bool linked() const;
    bool hasColour() const;
    QColor colour() const;
    double hue() const;
    double saturation() const;
    QVariantList menuEntries() const override;

    Q_INVOKABLE void moveHue(double position);
    Q_INVOKABLE void choose(const QString& key) override;

private:
    std::string displayedText() const;
};

// A colour scheme seeded from any colour, in the application's brightness.
class SeededTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor seed READ seed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(ColorSchemeObject* scheme READ scheme CONSTANT)

public:
    explicit SeededTheme(QObject* parent = nullptr);
    QColor seed() const { return seed_; }
    void setSeed(const QColor& seed);
    ColorSchemeObject* scheme() { return &scheme_; }

signals:
    void seedChanged();

private:
    void update();
    QColor seed_;
    ColorSchemeObject scheme_;
};

// A tempo-lockable setting (item "partempo" with rawdata, sbdv and lock): which
// of the two children shows, and the menu entries that switch the lock.
class TempoControlModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(QString displayedLock READ displayedLock NOTIFY changed)
    Q_PROPERTY(QString valuePhysicalId READ valuePhysicalId NOTIFY changed)
    Q_PROPERTY(QString valuePath READ valuePath NOTIFY changed)
    Q_PROPERTY(QString subdivisionPath READ subdivisionPath NOTIFY changed)
    // [{label, key, icon}] for the shown control's menu.
    Q_PROPERTY(QVariantList extraOptions READ extraOptions NOTIFY changed)

public:
    using NodeControlModel::NodeControlModel;
    bool present() const;
    bool locked() const;
    QString displayedLock() const;
    QString valuePhysicalId() const;
    QString valuePath() const;
    QString subdivisionPath() const;
    QVariantList extraOptions() const;

    Q_INVOKABLE void chooseExtra(const QString& key);

protected:
    std::vector<std::string> watchedPaths() const override;

private:
    std::string child(const char* name) const;
};

}  // namespace ferlo
