#pragma once

#include "ui/node_control_model.h"
#include "ui/rules/folder_layout_rules.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ferlo {

// The layout of a folder (`path`) at a level over a range of its children:
// nested layouts, the tab strip, the selected tab's content, control sets and
// sections, top to bottom. Changes only when the pieces change.
class StructureModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY bindingChanged)
    Q_PROPERTY(QString startPath READ startPath WRITE setStartPath NOTIFY bindingChanged)
    Q_PROPERTY(QString endPath READ endPath WRITE setEndPath NOTIFY bindingChanged)
    // [{kind: "structure"|"tabStrip"|"tabContent"|"controls"|"section", folder, start, end, level}]
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    // [{path, first, last}]; which are selected and whose content shows change
    // apart, so that a tap does not make the strip (and its scroll) anew.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY partsChanged)
    Q_PROPERTY(QStringList selectedTabs READ selectedTabs NOTIFY selectionChanged)
    Q_PROPERTY(QString contentFolder READ contentFolder NOTIFY selectionChanged)
    Q_PROPERTY(qreal stripHeight READ stripHeight NOTIFY partsChanged)
    Q_PROPERTY(bool separated READ separated NOTIFY partsChanged)

public:
    explicit StructureModel(QObject* parent = nullptr);

    int level() const { return level_; }
    void setLevel(int level);
    QString startPath() const { return start_; }
    void setStartPath(const QString& path);
    QString endPath() const { return end_; }
    void setEndPath(const QString& path);
    QVariantList parts() const { return parts_; }
    QVariantList tabs() const { return tabs_; }
    QStringList selectedTabs() const { return selectedTabs_; }
    QString contentFolder() const { return contentFolder_; }
    qreal stripHeight() const { return stripHeight_; }
    bool separated() const { return separated_; }

    // The user chose a tab: it becomes the device's selected folder.
    Q_INVOKABLE void selectTab(const QString& tabPath);

signals:
    void partsChanged();
    void selectionChanged();

private:
    void update();

    int level_ = 0;
    QString start_;
    QString end_;
    QVariantList parts_;
    QVariantList tabs_;
    QStringList selectedTabs_;
    QString contentFolder_;
    qreal stripHeight_ = 60;
    bool separated_ = false;
};

// A run of controls of a folder: which control each value node gets. Every
// notification of a node of the set re-reads the set (and only this set);
// the views are made again only when the list of controls or the visibility
// of the folder's children changed.
class ControlSetModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString startPath READ startPath WRITE setStartPath NOTIFY bindingChanged)
    Q_PROPERTY(QString endPath READ endPath WRITE setEndPath NOTIFY bindingChanged)
    // [{path, file, enablers}]: the control's QML file for each node.
    Q_PROPERTY(QVariantList controls READ controls NOTIFY controlsChanged)
    Q_PROPERTY(QString visibilityKey READ visibilityKey NOTIFY controlsChanged)
    // How often the set was read again: one per notification of one of its nodes.
    Q_PROPERTY(int rebuilds READ rebuilds NOTIFY changed)

public:
    explicit ControlSetModel(QObject* parent = nullptr);

    QString startPath() const { return start_; }
    void setStartPath(const QString& path);
    QString endPath() const { return end_; }
    void setEndPath(const QString& path);
    QVariantList controls() const { return controls_; }
    QString visibilityKey() const;
    int rebuilds() const { return rebuilds_; }

signals:
    void controlsChanged();

protected:
    std::vector<std::string> watchedPaths() const override { return set_.paths; }

private:
    void update();

    QString start_;
    QString end_;
    // The set as last read: what is watched, and what the view's list is made from.
    ControlSet set_;
    QVariantList controls_;
    int rebuilds_ = 0;
};

// One tab of a tab strip.
class TabModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool iconStyle READ iconStyle NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString onOffPath READ onOffPath NOTIFY changed)

public:
    explicit TabModel(QObject* parent = nullptr);

    bool exists() const;
    bool iconStyle() const;
    QString title() const;
    QString icon() const;
    bool on() const;
    QString onOffPath() const;

    // What a tap or a long press does: {select, toggle}.
    Q_INVOKABLE QVariantMap tapGesture(bool selected) const;
    Q_INVOKABLE QVariantMap longPressGesture() const;
    // Switches the tab's folder on or off.
    Q_INVOKABLE void toggle();

protected:
    std::vector<std::string> watchedPaths() const override;
};

// One collapsible section.
class SectionModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(bool alwaysOpen READ alwaysOpen NOTIFY changed)
    Q_PROPERTY(QString onOffPath READ onOffPath NOTIFY changed)

public:
    explicit SectionModel(QObject* parent = nullptr);

    bool exists() const;
    QString title() const;
    bool open() const;
    bool alwaysOpen() const;
    QString onOffPath() const;

    // The header was tapped: the opposite of the current state is remembered.
    Q_INVOKABLE void toggleOpen();

protected:
    std::vector<std::string> watchedPaths() const override;
};

// A system folder's entry in the device information panel.
class SystemFolderModel : public NodeControlModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    explicit SystemFolderModel(QObject* parent = nullptr) : NodeControlModel(parent) {}
    QString title() const;
};

}  // namespace ferlo
