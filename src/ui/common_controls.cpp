#include "ui/common_controls.h"

#include "ui/rules/focused_text_entry.h"
#include "ui/rules/hold_repeater.h"
#include "ui/ui_context.h"

namespace ferlo {

// --- FocusedTextModel

FocusedTextModel::FocusedTextModel(QObject* parent) : QObject(parent) {
    // Without the application (a bare engine) there is no clock: the field then
    // always shows the outside value when it has no focus.
    if (auto* context = UiContext::current()) {
        entry_ = std::make_unique<FocusedTextEntry>(context->clock(), [this] { emit redrawDue(); });
    }
}

FocusedTextModel::~FocusedTextModel() = default;

QString FocusedTextModel::enter(const QString& text, const QString& unit) const {
    return QString::fromStdString(FocusedTextEntry::enter(text.toStdString(), unit.toStdString()));
}

QString FocusedTextModel::leave(const QString& text) {
    if (!entry_) return text;
    return QString::fromStdString(entry_->leave(text.toStdString()));
}

bool FocusedTextModel::showsOutsideValue() const { return !entry_ || entry_->showsOutsideValue(); }

// --- PressRepeater

PressRepeater::PressRepeater(QObject* parent) : QObject(parent) {
    if (auto* context = UiContext::current()) {
        repeater_ = std::make_unique<HoldRepeater>(context->clock(), [this] { emit repeat(); });
    }
}

PressRepeater::~PressRepeater() = default;

bool PressRepeater::holding() const { return repeater_ && repeater_->holding(); }

void PressRepeater::setHolding(bool holding) {
    if (!repeater_ || holding == repeater_->holding()) return;
    repeater_->setHolding(holding);
    emit holdingChanged();
}

}  // namespace ferlo
