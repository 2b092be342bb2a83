/*
 * QML elements that bind a view to nodes of one device: a plain change counter, the visibility of
 * a control, its enabling, and an on/off switch. Each takes the device's id and a path or paths as
 * writable properties and reports through notify signals. Each also owns a helper that is replaced
 * whenever one of those properties changes, so the properties may be set in either order.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ferlo {

// Names only, which is enough for pointers. A unique_ptr needs the full type to delete its object,
// so the destructors below are defined in the .cpp, where the helpers' headers are included.
class NodeEntryState;
class NodesSetWatch;
class UiContext;

// Calls `nodesChanged` on any change of the listed nodes of one device; keeps
// working across re-browses and before the tree exists. Views redraw on it.
class NodesSetSubscriber : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY pathsChanged)
    // Counts the notifications: bindings that read it re-evaluate on each.
    Q_PROPERTY(int revision READ revision NOTIFY nodesChanged)

public:
    explicit NodesSetSubscriber(QObject* parent = nullptr);
    ~NodesSetSubscriber() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QStringList paths() const { return paths_; }
    void setPaths(const QStringList& paths);
    // The number itself has no meaning beyond being different after each notification; it is not
    // reset when the id or paths change.
    int revision() const { return revision_; }

signals:
    void physicalIdChanged();
    void pathsChanged();
    void nodesChanged();

private:
    void rewatch();

    // Fetched once in the constructor and not owned. It may be null, and then the object stays
    // without a watch for its whole life.
    UiContext* context_;
    QString physicalId_;
    QStringList paths_;
    int revision_ = 0;
    // Its callback captures this object, so the watch must not outlive it; owning it here ensures
    // that.
    std::unique_ptr<NodesSetWatch> watch_;
};

// Whether a control shows, and whether it flashes as it appears.
class NodeEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(bool flashing READ flashing NOTIFY stateChanged)

public:
    explicit NodeEntry(QObject* parent = nullptr);
    ~NodeEntry() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString path() const { return path_; }
    void setPath(const QString& path);
    bool shown() const;
    bool flashing() const;

signals:
    void physicalIdChanged();
    void pathChanged();
    // One signal for both shown and flashing, so a handler has to read both to learn which one
    // changed.
    void stateChanged();

private:
    void rebuild();

    UiContext* context_;
    QString physicalId_;
    QString path_;
    // Null while the id or the path is empty, or without a context; shown() and flashing() then
    // give false.
    std::unique_ptr<NodeEntryState> state_;
};

// Whether a control's enabling on/off nodes are all on.
class NodeEnablers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QStringList enablerPaths READ enablerPaths WRITE setEnablerPaths NOTIFY enablerPathsChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    explicit NodeEnablers(QObject* parent = nullptr);
    ~NodeEnablers() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QStringList enablerPaths() const { return enablerPaths_; }
    void setEnablerPaths(const QStringList& paths);
    // Returns the flag kept by update(), so reading it costs no tree lookup.
    bool enabled() const { return enabled_; }

signals:
    void physicalIdChanged();
    void enablerPathsChanged();
    void enabledChanged();

private:
    void rewatch();
    // Works out the flag again and signals only when it flips.
    void update();

    UiContext* context_;
    QString physicalId_;
    QStringList enablerPaths_;
    // Starts true, the same answer update() gives without enablers, so such a control never
    // signals a change at start.
    bool enabled_ = true;
    std::unique_ptr<NodesSetWatch> watch_;
};

// The device's power switch: the on/off enumeration among the children of a folder.
class OnOffBinding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(QString folderPath READ folderPath WRITE setFolderPath NOTIFY folderPathChanged)
    Q_PROPERTY(QString nodePath READ nodePath NOTIFY stateChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY stateChanged)
    Q_PROPERTY(bool on READ on NOTIFY stateChanged)

public:
    explicit OnOffBinding(QObject* parent = nullptr);
    ~OnOffBinding() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString folderPath() const { return folderPath_; }
    void setFolderPath(const QString& path);
    QString nodePath() const;
    // Searches the tree on each read, as nodePath() and on() do; nothing about the node is cached.
    bool exists() const { return !nodePath().isEmpty(); }
    bool on() const;

    // Does nothing when the folder has no on/off node.
    Q_INVOKABLE void setOn(bool on);

signals:
    void physicalIdChanged();
    void folderPathChanged();
    // Covers nodePath, exists and on together, since a new lookup may change all three.
    void stateChanged();

private:
    void rewatch();

    UiContext* context_;
    QString physicalId_;
    QString folderPath_;
    // Watches the node found by the last rewatch(), not the folder; null when none was found.
    std::unique_ptr<NodesSetWatch> watch_;
};

// Strings for StringList paths from QML.
std::vector<std::string> toStdStrings(const QStringList& list);

}  // namespace ferlo
