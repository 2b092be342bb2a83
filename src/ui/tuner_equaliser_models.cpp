/*
 * Gives QML the equaliser and tuner panels of a node as plain values and takes its edits back.
 * Getters keep no copy: each reads the panel again from the device tree through panel() or
 * reading(), and returns an empty or neutral value when there is none. The paths from
 * watchedPaths() name the nodes the values depend on, and changed() is the notify signal that
 * makes QML read again. Edits go out as transmissions to the device, after the target has been
 * looked up afresh.
 */
#include "ui/tuner_equaliser_models.h"

#include "base/numbers.h"
#include "session/connections_set.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/eq_bands_rules.h"
#include "ui/rules/tuner_rules.h"

#include <algorithm>

namespace ferlo {

namespace {

constexpr char kSetDefaultKey[] = "sdv";
constexpr char kHertz[] = " Hz";

QString text(const std::string& s) { return QString::fromStdString(s); }

QVariantMap rowMap(const EqBandRow& row) {
    // The name is the part after the last backslash, so "a\b\c" gives "c"; a path without one is
    // used whole.
    const auto slash = row.path.rfind('\\');
    return QVariantMap{
        {"path", text(row.path)},   {"name", text(slash == std::string::npos ? row.path : row.path.substr(slash + 1))},
        {"title", text(row.title)}, {"valueText", text(row.valueText)},
        {"position", row.position}, {"zeroTicks", row.zeroTicks}};
}

}  // namespace

// --- EqNBandsModel

EqNBandsModel::EqNBandsModel(QObject* parent) : NodeControlModel(parent) {}

// Empty without a context or device id, checked first because the read needs both.
std::optional<EqBandsPanel> EqNBandsModel::panel() const {
    if (!hasContext() || physicalId().isEmpty()) return std::nullopt;
    return readEqBands(devices(), id(), nodePath());
}

bool EqNBandsModel::exists() const { return panel().has_value(); }

QString EqNBandsModel::title() const {
    const auto p = panel();
    return p ? text(p->title) : QString();
}

QVariantList EqNBandsModel::bands() const {
    QVariantList out;
    if (const auto p = panel())
        for (const auto& band : p->bands) out.append(rowMap(band));
    return out;
}

QVariantMap EqNBandsModel::level() const {
    const auto p = panel();
    return p && p->level ? rowMap(*p->level) : QVariantMap();
}

bool EqNBandsModel::hasLevel() const {
    const auto p = panel();
    return p && p->level;
}

// The label comes from the fixed "en" texts, so the list cannot change and the property can be
// CONSTANT.
QVariantList EqNBandsModel::rowMenu() const {
    return {QVariantMap{{"label", text(lookupAppLocalizations("en")->text("setDefaultValue"))},
                        {"key", kSetDefaultKey},
                        {"icon", "restore"},
                        {"enabled", true}}};
}

std::vector<std::string> EqNBandsModel::watchedPaths() const {
    // The panel's own path is listed even when no panel can be read, so the node's arrival is
    // noticed; the row paths follow from the panel as it is now.
    std::vector<std::string> paths{nodePath()};
    if (const auto p = panel()) {
        const auto rows = eqRowPaths(*p);
        paths.insert(paths.end(), rows.begin(), rows.end());
    }
    return paths;
}

void EqNBandsModel::move(const QString& rowPath, double position) {
    // QML may hold a path from an earlier read, so the row must still belong to this panel before
    // anything is written.
    if (!exists() || !isEqRowOf(devices(), id(), nodePath(), rowPath.toStdString())) return;
    // The cast gives null both for a missing node and for one that is not a float, and the move is
    // then dropped.
    const auto* node = dynamic_cast<const NodeFloat*>(devices().getNodeFromPath(id(), rowPath.toStdString()));
    if (node) write(rowPath, eqSliderValue(*node, position));
}

void EqNBandsModel::step(const QString& rowPath, int direction) {
    if (!exists() || !isEqRowOf(devices(), id(), nodePath(), rowPath.toStdString())) return;
    const auto* node = dynamic_cast<const NodeFloat*>(devices().getNodeFromPath(id(), rowPath.toStdString()));
    // Written as a negation so that NaN limits are refused along with an empty or reversed range;
    // std::clamp below needs min not above max.
    if (!node || !(node->max > node->min)) return;
    // For a range of -12 to 12 one step is 0.24, so a step up from 11.9 gives 12.14 and is clamped
    // to 12. A direction of 0 counts as up.
    const double stepped = node->getActualValue() + (direction < 0 ? -1 : 1) * (node->max - node->min) / 100.0;
    write(rowPath, std::clamp(stepped, node->min, node->max));
}

void EqNBandsModel::chooseForRow(const QString& rowPath, const QString& key) {
    // Only the key handed out by rowMenu() is acted on; any other is ignored.
    if (key != kSetDefaultKey || !exists() || !isEqRowOf(devices(), id(), nodePath(), rowPath.toStdString())) return;
    if (const auto* node = dynamic_cast<const NodeFloat*>(devices().getNodeFromPath(id(), rowPath.toStdString())))
        write(rowPath, node->def);
}

void EqNBandsModel::write(const QString& rowPath, double value) {
    nodeFloatTransmitData(devices(), id(), rowPath.toStdString(), value);
}

// --- TunerModel

std::optional<TunerReading> TunerModel::reading() const {
    if (!hasContext() || physicalId().isEmpty()) return std::nullopt;
    return readTuner(devices(), id(), nodePath());
}

bool TunerModel::exists() const { return reading().has_value(); }

QString TunerModel::title() const {
    const auto r = reading();
    return r ? text(r->title) : QString();
}

QString TunerModel::referenceText() const {
    const auto r = reading();
    return r ? text(r->referenceText + kHertz) : QString();
}

bool TunerModel::canStepDown() const {
    const auto r = reading();
    return r && r->stepDown;
}

bool TunerModel::canStepUp() const {
    const auto r = reading();
    return r && r->stepUp;
}

bool TunerModel::toneDetected() const {
    const auto r = reading();
    return r && r->tone;
}

QString TunerModel::noteName() const {
    const auto r = reading();
    // A reading can exist without a tone, for instance in silence, so both are tested before the
    // name is taken.
    return r && r->tone ? text(r->tone->EnglishName) : QString();
}

QString TunerModel::frequencyText() const {
    const auto r = reading();
    return r && r->tone ? text(formatFixed(r->frequency, 1) + kHertz) : QString();
}

double TunerModel::cents() const {
    const auto r = reading();
    return r ? r->cents : 0.0;
}

bool TunerModel::hasLevel() const {
    const auto r = reading();
    return r && r->hasLevel;
}

QString TunerModel::background() const {
    const auto r = reading();
    if (!r) return "silent";
    // There is no default case, so compilers can warn when an enumerator is added; Silent leaves
    // the switch for the shared return.
    switch (tunerDialGeometry(dialWidth_, r->tone.has_value(), r->cents, r->levelFraction).background) {
        case TunerBackground::InTune:
            return "inTune";
        case TunerBackground::OutOfTune:
            return "outOfTune";
        case TunerBackground::Silent:
            break;
    }
    return "silent";
}

void TunerModel::setDialWidth(double width) {
    if (width == dialWidth_) return;
    dialWidth_ = width;
    // The geometry properties all notify through changed(), so one signal makes the view fetch the
    // whole dial for the new width.
    emit changed();
}

namespace {

// Without a reading the dial is computed as silent, with zero cents and level, so the geometry
// getters still have values to return.
TunerDialGeometry geometryOf(const std::optional<TunerReading>& r, double width) {
    return r ? tunerDialGeometry(width, r->tone.has_value(), r->cents, r->levelFraction)
             : tunerDialGeometry(width, false, 0, 0);
}

}  // namespace

double TunerModel::needleX() const { return geometryOf(reading(), dialWidth_).needleX; }
double TunerModel::centreTickX() const { return geometryOf(reading(), dialWidth_).centreTickX; }
double TunerModel::toleranceTickLeftX() const { return geometryOf(reading(), dialWidth_).toleranceTickLeftX; }
double TunerModel::toleranceTickRightX() const { return geometryOf(reading(), dialWidth_).toleranceTickRightX; }
double TunerModel::levelX() const { return geometryOf(reading(), dialWidth_).levelX; }
double TunerModel::levelLength() const { return geometryOf(reading(), dialWidth_).levelLength; }

void TunerModel::stepReference(int direction) {
    const auto r = reading();
    if (!r) return;
    // Uses the same options that canStepDown() and canStepUp() report, so an inactive button and
    // an ignored call agree.
    if (const auto option = direction < 0 ? r->stepDown : r->stepUp)
        nodeEnumTransmitData(devices(), id(), nodePath() + "\\ref", *option);
}

std::vector<std::string> TunerModel::watchedPaths() const {
    // The child nodes are listed one by one beside the panel's own node, so that each of them is
    // watched by its own path.
    return {nodePath(), nodePath() + "\\_freq", nodePath() + "\\ref", nodePath() + "\\lvl"};
}

}  // namespace ferlo
