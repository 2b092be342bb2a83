#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class Node;
class NodesSetWatch;
class UiContext;

// Base of the view models that follow nodes of one device (the parameter
// controls, the folders, the header, the meters): `path` names the node (some
// need none), everything is looked up again at every read, and `changed` comes
// whenever a watched node or the device set changes. Subclasses say which paths
// to watch and expose what they decide.
class NodeControlModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY bindingChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY bindingChanged)
    // The menu of the control: [{label, key, icon, enabled}].
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)

public:
    explicit NodeControlModel(QObject* parent = nullptr);
    ~NodeControlModel() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    QString path() const { return path_; }
    void setPath(const QString& path);

    virtual QVariantList menuEntries() const { return {}; }
    // A menu entry was chosen, by its key.
    Q_INVOKABLE virtual void choose(const QString& key) { (void)key; }

signals:
    void bindingChanged();
    void changed();

protected:
    // The node's own path and whatever else the control follows.
    virtual std::vector<std::string> watchedPaths() const { return {path_.toStdString()}; }
    // Makes the watch again (after the paths to follow changed).
    void rewatch();

    bool hasContext() const { return context_ != nullptr; }
    ConnectionsSet& devices() const;
    UiContext* context() const { return context_; }
    std::string id() const { return physicalId_.toStdString(); }
    std::string nodePath() const { return path_.toStdString(); }
    // The node at that path on this control's device; none without a device.
    Node* nodeAt(const std::string& absolutePath) const;

private:
    UiContext* context_;
    QString physicalId_;
    QString path_;
    std::unique_ptr<NodesSetWatch> watch_;
};

}  // namespace ferlo
