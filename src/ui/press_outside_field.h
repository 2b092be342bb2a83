#pragma once

#include <QObject>

class QQuickWindow;

namespace ferlo {

// A press anywhere but on the text field being edited takes the keyboard focus
// from that field, so what was typed is submitted then, also when the press
// lands on something that takes no focus of its own (a card, a tab, the page).
// Lives as long as its window.
class PressOutsideField : public QObject {
    Q_OBJECT

public:
    explicit PressOutsideField(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* window_;
};

}  // namespace ferlo
