#pragma once

#include "ui/rules/main_page_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ferlo {

class UiContext;

// The main page's layout for the window width and the highlighted device, and
// its drawer decisions on each change of the registers.
class MainPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString displaySize READ displaySizeName NOTIFY layoutChanged)
    Q_PROPERTY(qreal sidePaneWidth READ sidePaneWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal infoPaneWidth READ infoPaneWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool hasStartDrawer READ hasStartDrawer NOTIFY layoutChanged)
    Q_PROPERTY(bool hasFloatingButton READ hasFloatingButton NOTIFY layoutChanged)
    Q_PROPERTY(bool hasEndDrawer READ hasEndDrawer NOTIFY layoutChanged)
    Q_PROPERTY(bool headerHasMenuButton READ headerHasMenuButton NOTIFY layoutChanged)
    Q_PROPERTY(bool showsDeviceView READ showsDeviceView NOTIFY layoutChanged)
    Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY layoutChanged)
    Q_PROPERTY(bool secure READ secure NOTIFY layoutChanged)
    // The shown device's link is away: the page stays with it, inactive, until it is back.
    Q_PROPERTY(bool deviceAway READ deviceAway NOTIFY layoutChanged)
    // "Reconnecting to NAME…"
    Q_PROPERTY(QString awayText READ awayText NOTIFY layoutChanged)
    Q_PROPERTY(QString rootFolderPath READ rootFolderPath NOTIFY layoutChanged)
    // Set by the page: the drawer's state decides whether to open or close it.
    Q_PROPERTY(bool startDrawerOpen READ startDrawerOpen WRITE setStartDrawerOpen)

public:
    explicit MainPageModel(QObject* parent = nullptr);

    qreal width() const { return width_; }
    void setWidth(qreal width);
    QString displaySizeName() const;
    qreal sidePaneWidth() const { return layout().sidePaneWidth; }
    qreal infoPaneWidth() const { return layout().infoPaneWidth; }
    bool hasStartDrawer() const { return layout().hasStartDrawer; }
    bool hasFloatingButton() const { return layout().hasFloatingButton; }
    bool hasEndDrawer() const { return layout().hasEndDrawer; }
    bool headerHasMenuButton() const { return layout().headerHasMenuButton; }
    bool showsDeviceView() const { return layout().showsDeviceView; }
    QString highlightedId() const;
    bool secure() const;
    bool deviceAway() const;
    QString awayText() const;
    QString rootFolderPath() const;
    bool startDrawerOpen() const { return startDrawerOpen_; }
    void setStartDrawerOpen(bool open) { startDrawerOpen_ = open; }

    // Runs the refresh once the page is built (the page calls it after its first frame).
    Q_INVOKABLE void pageReady();

signals:
    void layoutChanged();
    void openStartDrawer();
    void closeStartDrawer();
    // The device shown went away without the user asking: the words to show.
    void deviceLost(const QString& text);

private:
    MainPageLayout layout() const;
    DisplaySize displaySize() const { return displaySizeForWidth(width_); }
    void refresh();
    void watchShownDevice();

    UiContext* context_;
    qreal width_ = 0;
    bool ready_ = false;
    bool startDrawerOpen_ = false;
    MainPageRefresh refresh_;
    ShownDeviceWatch shownDevice_;
    std::string shownName_;
    std::string previousShown_;
    std::string awayTold_;  // the away device whose loss was told
};

}  // namespace ferlo
