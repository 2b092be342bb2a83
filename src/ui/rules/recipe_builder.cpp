/*
 * Holds the recipe builder's state changes and the arithmetic that turns edits into curves. Edits
 * live per array in builderData, and the methods reach them through selectedPath, so a selection
 * must exist before startEditing() has an effect. The open edit is simply the last one of the
 * selected entry while editing is set; confirming keeps it, cancelling removes it. editedCurve()
 * then applies the length change, the bumps and the limits, in that order, to the raw values.
 */
#include "ui/rules/recipe_builder.h"

#include "base/text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferlo {

double radiusFromSlider(double position) {
    // The square gives finer control over narrow bumps: position 0.5 gives 0.25 * 590 + 10 = 157.5
    // s, not the midpoint of 305 s.
    return std::clamp(position * position * (kMaxRadius - kMinRadius) + kMinRadius, kMinRadius, kMaxRadius);
}

double sliderFromRadius(double radius) {
    // A freshly started edit has radius 0, below kMinRadius; the max keeps the root's argument
    // from going negative, so the slider reads 0.
    return std::sqrt(std::max(0.0, (radius - kMinRadius) / (kMaxRadius - kMinRadius)));
}

double heightFromSlider(double position) {
    // The middle of the slider is no change: 0.5 gives 0, 0.75 gives 15 and 0 gives -30.
    return std::clamp(position * 2 * kMaxHeight - kMaxHeight, -kMaxHeight, kMaxHeight);
}

double sliderFromHeight(double height) { return (height + kMaxHeight) / (2 * kMaxHeight); }

// --- BuilderItem

void BuilderItem::setBuilderData(const std::vector<std::string>& paths, const std::string& first,
                                 bool firstIsTemperature) {
    builderData.clear();
    for (const auto& path : paths) builderData.push_back(BuilderData{path, {}});
    // Has to follow the filling of builderData, because setSelectedNode() ignores a choice while
    // there are no entries.
    setSelectedNode(first, firstIsTemperature);
    timeOffset = 0;
    writtenFrom.clear();
}

void BuilderItem::setSelectedNode(const std::string& path, bool isTemperature) {
    if (builderData.empty()) return;
    selectedPath = path;
    if (isTemperature) masterPath = path;
}

void BuilderItem::stepToNode(const std::string& path) {
    if (!builderData.empty()) selectedPath = path;
}

const CurveSource& BuilderItem::baseOf(const CurveSource& device) const {
    const auto it = std::find_if(writtenFrom.begin(), writtenFrom.end(),
                                 [&](const CurveSource& kept) { return kept.path == device.path; });
    // The result refers either into writtenFrom or to the caller's own argument, so it must not
    // outlive either of them.
    return it == writtenFrom.end() ? device : *it;
}

const BuilderData* BuilderItem::dataOf(const std::string& path) const {
    const auto it =
        std::find_if(builderData.begin(), builderData.end(), [&](const BuilderData& d) { return d.path == path; });
    return it == builderData.end() ? nullptr : &*it;
}

const BuilderData* BuilderItem::selectedData() const { return selectedPath ? dataOf(*selectedPath) : nullptr; }

BuilderData* BuilderItem::selectedEntry() {
    if (!selectedPath) return nullptr;
    const auto it = std::find_if(builderData.begin(), builderData.end(),
                                 [&](const BuilderData& d) { return d.path == *selectedPath; });
    return it == builderData.end() ? nullptr : &*it;
}

ArrayEdit* BuilderItem::lastEdit() {
    auto* data = selectedEntry();
    // Without an open edit the result is null, which turns the edit_ setters into no-ops and makes
    // the getters return 0.
    if (!editing || !data || data->edits.empty()) return nullptr;
    return &data->edits.back();
}

const ArrayEdit* BuilderItem::lastEdit() const {
    const auto* data = selectedData();
    if (!editing || !data || data->edits.empty()) return nullptr;
    return &data->edits.back();
}

void BuilderItem::startEditing() {
    auto* data = selectedEntry();
    if (!data) return;
    // The new edit has radius 0, which editedCurve() skips, so the curve stays as it was until a
    // radius is set.
    data->edits.push_back(ArrayEdit{});
    editing = true;
}

void BuilderItem::edit_x(double t) {
    if (auto* edit = lastEdit()) edit->x = t;
}

void BuilderItem::edit_radius01(double position) {
    if (auto* edit = lastEdit()) edit->radius = radiusFromSlider(position);
}

void BuilderItem::edit_y01(double position) {
    if (auto* edit = lastEdit()) edit->y = heightFromSlider(position);
}

double BuilderItem::get_edit_x() const {
    const auto* edit = lastEdit();
    return edit ? edit->x : 0.0;
}

double BuilderItem::get_edit_radius(bool inSeconds) const {
    const auto* edit = lastEdit();
    if (!edit) return 0.0;
    return inSeconds ? edit->radius : sliderFromRadius(edit->radius);
}

double BuilderItem::get_edit_y() const {
    const auto* edit = lastEdit();
    return edit ? sliderFromHeight(edit->y) : 0.0;
}

std::optional<ArrayEdit> BuilderItem::openEdit() const {
    const auto* edit = lastEdit();
    return edit ? std::optional<ArrayEdit>(*edit) : std::nullopt;
}

void BuilderItem::confirmEditing() { editing = false; }

void BuilderItem::cancelEditing() {
    if (!editing) return;
    // Removes the edit that startEditing() pushed; earlier, confirmed edits of the curve stay.
    if (auto* data = selectedEntry(); data && !data->edits.empty()) data->edits.pop_back();
    editing = false;
}

bool BuilderItem::canUndoEditing() const {
    const auto* data = selectedData();
    // Undo is barred while an edit is open, because the last entry is then the unconfirmed one,
    // which cancelEditing() handles along with the flag.
    return !editing && data && !data->edits.empty();
}

void BuilderItem::undoEditing() {
    if (canUndoEditing()) selectedEntry()->edits.pop_back();
}

bool BuilderItem::hasSomeEdits() const {
    return std::any_of(builderData.begin(), builderData.end(), [](const BuilderData& d) { return !d.edits.empty(); });
}

// --- Curves

std::size_t editedLength(std::size_t rawLength, int timeOffset) {
    if (rawLength == 0) return 0;
    // Added as signed numbers, so that a cut longer than the curve gives 0 instead of wrapping to
    // a huge size: 300 with -10 gives 290, 5 with -10 gives 0.
    const long long length = static_cast<long long>(rawLength) + timeOffset;
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

std::vector<double> editedCurve(const std::vector<double>& raw, int timeOffset, const std::vector<ArrayEdit>& edits,
                                double min, double max) {
    if (raw.empty()) return {};
    // Copies only what the curve keeps of raw: the shortened length for a cut, all of raw for a
    // stretch, whose extra values are appended next.
    std::vector<double> curve(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                             raw.size(), editedLength(raw.size(), timeOffset))));
    if (timeOffset > 0) curve.insert(curve.end(), static_cast<std::size_t>(timeOffset), raw.back());

    const auto n = static_cast<long long>(curve.size());
    for (const auto& edit : edits) {
        // Skips unset edits, and keeps the division by the radius below away from zero.
        if (!(edit.radius > 0)) continue;
        // Only indices inside the bump and the curve are touched. With x = 100 and radius = 10
        // they run from 90 to 110; index 105 gives cos(pi / 4) squared, so half of y is added
        // there, and index 100 gets all of y.
        const auto from = std::max(0LL, static_cast<long long>(std::ceil(edit.x - edit.radius)));
        const auto to = std::min(n - 1, static_cast<long long>(std::floor(edit.x + edit.radius)));
        for (long long j = from; j <= to; ++j) {
            const double c = std::cos((static_cast<double>(j) - edit.x) * std::numbers::pi / 2 / edit.radius);
            curve[static_cast<std::size_t>(j)] += edit.y * c * c;
        }
    }
    // An array without a range (both 0, as the format's defaults are) says
    // nothing about its values: limiting to it would write zeros.
    if (max > min)
        for (auto& v : curve) v = std::max(std::min(v, max), min);
    return curve;
}

std::vector<double> shownCurve(std::vector<double> deviceValues, bool fahrenheit) {
    if (fahrenheit)
        for (auto& v : deviceValues) v = v * 1.8 + 32;
    return deviceValues;
}

// Both limits look at the length before the step: 60 may still shrink to 50, where removal ends,
// and 1190 may grow to 1200, where addition ends.
bool canRemoveTime(std::size_t duration) { return duration >= kShortestForRemoval; }
bool canAddTime(std::size_t duration) { return duration < kLongestForAddition; }
bool canCreateRecipe(const BuilderItem& item) { return !item.editing && item.hasSomeEdits(); }

std::vector<std::string> builderPaths(const std::vector<std::string>* masterProbeOptions) {
    if (!masterProbeOptions) return {};
    std::vector<std::string> lowered;
    for (const auto& option : *masterProbeOptions) lowered.push_back(toLower(option));
    std::vector<std::string> paths;
    // The fixed list sets the order of the paths, whatever order the options come in, and an
    // option outside it adds no path.
    for (const char* probe : {"bt", "et", "xt", "ht"})
        if (std::find(lowered.begin(), lowered.end(), probe) != lowered.end())
            paths.push_back(std::string("\\rc_fld\\arrays_fld\\") + probe);
    for (const char* curve : {"pwr", "air", "drum"}) paths.push_back(std::string("\\rc_fld\\arrays_fld\\") + curve);
    return paths;
}

std::optional<std::string> steppedOption(const std::vector<std::string>& options, const std::string& shown,
                                         int direction) {
    const auto it = std::find(options.begin(), options.end(), shown);
    if (it == options.end() || direction == 0) return std::nullopt;
    const auto n = static_cast<long long>(options.size());
    const long long i = it - options.begin();
    // The second + n is needed because % keeps the sign in C++: with 3 options, stepping back from
    // index 0 gives (-1 % 3 + 3) % 3 = 2, the last one. Only the sign of direction counts, so each
    // call moves one place.
    const long long next = ((i + (direction > 0 ? 1 : -1)) % n + n) % n;
    return options[static_cast<std::size_t>(next)];
}

std::optional<std::string> masterProbeOption(const std::vector<std::string>& options,
                                             const std::optional<std::string>& masterDesc) {
    const std::string wanted = toUpper(masterDesc.value_or("BT"));
    for (const auto& option : options)
        if (toUpper(option) == wanted) return option;
    return std::nullopt;
}

}  // namespace ferlo
