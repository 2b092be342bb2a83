/*
 * Lets QML drive the plain C++ rules for text entry and press-and-hold. The wrappers convert text
 * between QString and std::string, pass each event on to the object that decides, and signal the
 * outcome.
 */
#include "ui/common_controls.h"

#include "ui/rules/focused_text_entry.h"
#include "ui/rules/hold_repeater.h"
#include "ui/rules/text_entry_rules.h"
#include "ui/ui_context.h"

namespace ferlo {

// --- FocusedTextModel

namespace {
QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

FocusedTextModel::FocusedTextModel(QObject* parent) : QObject(parent), entry_(std::make_unique<FocusedTextEntry>()) {}

// Defined here because the header only forward-declares FocusedTextEntry, and unique_ptr needs the
// full type to delete it.
FocusedTextModel::~FocusedTextModel() = default;

QString FocusedTextModel::enter(const QString& text, const QString& unit) {
    return q(entry_->enter(text.toStdString(), unit.toStdString()));
}

void FocusedTextModel::edited() { entry_->edited(); }

QString FocusedTextModel::commit(const QString& text) { return q(entry_->commit(text.toStdString())); }

void FocusedTextModel::revert() { entry_->revert(); }

QVariant FocusedTextModel::leave(const QString& text) {
    const auto submitted = entry_->leave(text.toStdString());
    // Nothing to submit becomes an invalid QVariant, which QML can tell from a submitted empty
    // string.
    return submitted ? QVariant(q(*submitted)) : QVariant();
}

QString FocusedTextModel::editText(const QString& value, const QString& unit) const {
    return q(textWithoutUnit(value.toStdString(), unit.toStdString()));
}

// --- PressRepeater

PressRepeater::PressRepeater(QObject* parent) : QObject(parent) {
    // Without a context there is no clock: repeater_ stays null, holding() reads false and
    // setHolding() does nothing.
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
