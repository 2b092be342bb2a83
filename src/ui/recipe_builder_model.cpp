/*
 * Drives the curve builder of a roaster module and sends the edited curves to the device as a
 * recipe. The edit state lives in a BuilderSession stored with the device, not in the model, so a
 * rebuilt panel finds it again. Editing methods do nothing to it while a recipe is being sent, and
 * finish with redraw(), which follows the session, rebuilds the chart and emits changed.
 * createRecipe() gives a snapshot to a RecipeWriter, whose result comes back through the session's
 * message, serial and listeners.
 */
#include "ui/recipe_builder_model.h"

#include "base/debug_log.h"
#include "session/connections_set.h"
#include "tree/node_array.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/nodes_utils.h"
#include "ui/builder_session.h"
#include "ui/color_scheme_object.h"
#include "ui/rules/app_localizations.h"
#include "ui/rules/roaster_rules.h"
#include "ui/theme/color_scheme.h"
#include "ui/ui_context.h"

#include <algorithm>

namespace ferlo {

namespace {

// These are relative to the module item, so the module's own path has to be put in front before a
// lookup or a write.
constexpr char kPhase[] = "\\phase";
constexpr char kMode[] = "\\mode";
constexpr char kMasterProbe[] = "\\rc_fld\\master_probe";
constexpr char kPreheatTarget[] = "\\rc_fld\\pre_set";
constexpr char kRecipeLength[] = "\\rc_fld\\stats_fld\\time";
constexpr char kRecipeBt[] = "\\rc_fld\\arrays_fld\\bt";

QString text(const std::string& s) { return QString::fromStdString(s); }
std::string catalogueText(const char* key) { return lookupAppLocalizations("en")->text(key); }

// Fills the first %1 only, and does not look inside the inserted name. "Curve %1 is empty" with
// the name BT becomes "Curve BT is empty"; a text without %1 comes back unchanged.
std::string withName(const char* key, const std::string& name) {
    std::string message = catalogueText(key);
    if (const auto at = message.find("%1"); at != std::string::npos) message.replace(at, 2, name);
    return message;
}

// The phases that keep the builder closed; canEnter() and active() share this test so that they
// agree on them.
bool busyPhase(const std::string& phase) { return phase == "HEATING" || phase == "LOADING" || phase == "ROASTING"; }

// Takes the device set, id and session instead of being a method, because the end of a write calls
// it when the model may be gone. The open edit is cancelled along with the mode, so it is not left
// pending.
void leaveBuilderMode(ConnectionsSet& devices, const std::string& id, BuilderSession& builder) {
    builder.item.cancelEditing();
    setBuilderModeFlag(devices, id, false);
}

}  // namespace

// --- RecipeBuilderModel

RecipeBuilderModel::RecipeBuilderModel(QObject* parent) : NodeControlModel(parent) {
    if (context()) tick_ = context()->clock().startPeriodic(kTickMs, [this] { tick(); });
    // The base emits bindingChanged after making the new watch and before its own changed, so the
    // chart already belongs to the new device or path when that last signal arrives.
    connect(this, &NodeControlModel::bindingChanged, this, &RecipeBuilderModel::redraw);
}

RecipeBuilderModel::~RecipeBuilderModel() = default;

std::vector<std::string> RecipeBuilderModel::watchedPaths() const {
    std::vector<std::string> paths{at(kPhase), at(kMode), at(kMasterProbe)};
    // The unit node has to be looked up on the device and may be absent. It is followed because
    // the chart's values and unit depend on it.
    if (hasContext() && !physicalId().isEmpty())
        if (const auto* unit = getTemperatureUnitNode(devices(), id())) paths.push_back(unit->getPath());
    return paths;
}

// Null both when there is no node at the path and when the node is not an array, so callers need
// one test only.
NodeArray* RecipeBuilderModel::arrayAt(const std::string& absolutePath) const {
    return dynamic_cast<NodeArray*>(nodeAt(absolutePath));
}

NodeEnum* RecipeBuilderModel::enumAt(const char* relative) const {
    return dynamic_cast<NodeEnum*>(nodeAt(at(relative)));
}

// The order comes from builderPaths() and must stay as it is: the selector's options and the
// session's builderData are both filled from this list, and choose() matches them by index.
std::vector<std::string> RecipeBuilderModel::existingArrays() const {
    const auto* probes = enumAt(kMasterProbe);
    std::vector<std::string> paths;
    for (const auto& relative : builderPaths(probes ? &probes->options : nullptr))
        if (arrayAt(nodePath() + relative)) paths.push_back(nodePath() + relative);
    return paths;
}

// Finds the device's session, or makes it on first use although the method is const. Gives null
// without a context, a device, or the master probe node that shows the tree has been read.
std::shared_ptr<BuilderSession> RecipeBuilderModel::session() const {
    if (!hasContext() || physicalId().isEmpty() || !devices().getDevice(id())) return nullptr;
    if (auto existing = builderSession(devices(), id())) return existing;
    // Made once per browse, when the tree is there to say which curves exist.
    if (!enumAt(kMasterProbe)) return nullptr;
    std::vector<std::string> descs;
    for (const auto& path : existingArrays()) descs.push_back(arrayAt(path)->desc);
    // The first curve is both the selector's value and its default, which enter() goes back to;
    // without curves it is an empty string.
    const std::string first = descs.empty() ? std::string() : descs.front();
    std::shared_ptr<NodeEnum> selector = NodeEnum::fromData(descs, first, first, id(), context()->clock());
    // The selector is stored before the session, because a session that is found ends the setup
    // early above: whoever finds one can expect the selector too.
    devices().setSessionDataItem(id(), kBuilderSelectorKey, selector, true);
    devices().setSessionDataItem(id(), kBuilderItemKey, std::make_shared<BuilderSession>(), true);
    return builderSession(devices(), id());
}

std::shared_ptr<NodeEnum> RecipeBuilderModel::selector() const {
    // session() is called first because it makes the selector when there is none yet.
    return session() ? builderSelector(devices(), id()) : nullptr;
}

// Entry needs a roaster that is not manual, a known phase that is not busy, and a bt array with
// values in it.
bool RecipeBuilderModel::canEnter() const {
    const auto* mode = enumAt(kMode);
    if (roasterIsManual(mode ? &mode->options : nullptr, mode ? mode->getActualValue() : std::string())) return false;
    const auto* phase = enumAt(kPhase);
    if (!phase || busyPhase(phase->getActualValue())) return false;
    const auto* bt = arrayAt(at(kRecipeBt));
    return bt && !bt->getFloatData().empty();
}

// Looser than canEnter(): a missing phase node or an emptied bt array does not count here. The
// next tick() leaves the mode for those, unless a recipe is being sent.
bool RecipeBuilderModel::active() const {
    if (!hasContext() || physicalId().isEmpty() || !builderModeFlag(devices(), id())) return false;
    const auto* mode = enumAt(kMode);
    if (roasterIsManual(mode ? &mode->options : nullptr, mode ? mode->getActualValue() : std::string())) return false;
    const auto* phase = enumAt(kPhase);
    return !(phase && busyPhase(phase->getActualValue()));
}

bool RecipeBuilderModel::editing() const {
    const auto s = session();
    return s && s->item.editing;
}

bool RecipeBuilderModel::sending() const {
    const auto s = session();
    return s && s->sending();
}

QString RecipeBuilderModel::selectedPath() const {
    const auto s = session();
    return s && s->item.selectedPath ? text(*s->item.selectedPath) : QString();
}

// Names the selected curve while an edit is open and the master curve otherwise. No path and a
// path whose array is gone both read as the "no curve" text.
QString RecipeBuilderModel::selectedLabel() const {
    const auto s = session();
    const auto descOf = [&](const std::optional<std::string>& path) {
        const auto* array = path ? arrayAt(*path) : nullptr;
        return array ? array->desc : catalogueText("builderNoCurve");
    };
    if (s && s->item.editing) return text(catalogueText("builderEditing") + ": " + descOf(s->item.selectedPath));
    return text(catalogueText("builderMasterProbe") + ": " + descOf(s ? s->item.masterPath : std::nullopt));
}

double RecipeBuilderModel::radiusPosition() const {
    const auto s = session();
    return s ? s->item.get_edit_radius() : 0.0;
}

double RecipeBuilderModel::editX() const {
    const auto s = session();
    return s ? s->item.get_edit_x() : 0.0;
}

double RecipeBuilderModel::heightPosition() const {
    const auto s = session();
    return s ? s->item.get_edit_y() : 0.0;
}

// Reads the values with getFloatData(false), while the chart's stored line uses the default
// argument. A missing array becomes an empty curve that carries its path as its name.
CurveSource RecipeBuilderModel::sourceOf(const std::string& path) const {
    const auto* array = arrayAt(path);
    return array ? CurveSource{path, array->desc, array->getFloatData(false), array->min, array->max}
                 : CurveSource{path, path, {}, 0, 0};
}

std::size_t RecipeBuilderModel::duration() const {
    const auto s = session();
    if (!s || !s->item.selectedPath || !arrayAt(*s->item.selectedPath)) return 0;
    // Measured on the session's base curve, not directly on the device's array, so that the time
    // offset is applied to the curve the edits started from.
    return editedLength(s->item.baseOf(sourceOf(*s->item.selectedPath)).raw.size(), s->item.timeOffset);
}

// The length is a count of values and is shown as seconds, so one value stands for one second: 600
// values read as ten minutes.
QString RecipeBuilderModel::durationText() const { return text(secondsToHHMMSS(static_cast<double>(duration()))); }
// The ferlo:: prefix is needed here and below: inside the class the plain name would find the
// member, which takes no argument.
bool RecipeBuilderModel::canAddTime() const { return !sending() && ferlo::canAddTime(duration()); }
bool RecipeBuilderModel::canRemoveTime() const { return !sending() && ferlo::canRemoveTime(duration()); }

bool RecipeBuilderModel::canUndo() const {
    const auto s = session();
    return s && !s->sending() && s->item.canUndoEditing();
}

bool RecipeBuilderModel::canCreate() const {
    const auto s = session();
    return s && !s->sending() && canCreateRecipe(s->item);
}

QStringList RecipeBuilderModel::selectorOptions() const {
    QStringList options;
    if (const auto s = selector())
        for (const auto& option : s->options) options << text(option);
    return options;
}

QString RecipeBuilderModel::selectorValue() const {
    const auto s = selector();
    return s ? text(s->getActualValue()) : QString();
}

QString RecipeBuilderModel::message() const {
    const auto s = session();
    return s ? text(s->message) : QString();
}

// Only the chart's colours depend on this, so the chart is rebuilt without emitting changed.
void RecipeBuilderModel::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged();
    rebuildChart();
}

void RecipeBuilderModel::enter() {
    const auto s = session();
    const auto choice = selector();
    if (!s || !choice || s->sending() || !canEnter()) return;
    const auto arrays = existingArrays();
    if (arrays.empty()) return;
    const auto* first = arrayAt(arrays.front());
    // The first existing array becomes the starting curve, in step with the selector, which is set
    // back to its default below.
    s->item.setBuilderData(arrays, arrays.front(), first && first->isTemperatureArray());
    s->item.editing = false;
    // A pick left from the previous visit would otherwise remain as the selector's candidate.
    choice->candidateValue.reset();
    choice->value = choice->def;
    s->message.clear();
    // Raised last, when the item and the selector are ready, because active() goes by this flag.
    setBuilderModeFlag(devices(), id(), true);
    redraw();
}

void RecipeBuilderModel::exit() {
    const auto s = session();
    if (!s || s->sending()) return;
    leaveBuilderMode(devices(), id(), *s);
    redraw();
}

void RecipeBuilderModel::touch(double time) {
    const auto s = session();
    if (!s || s->sending() || !active()) return;
    auto& item = s->item;
    // The first touch opens an edit at that time, with radius and height at the middle of their 0
    // to 1 range. Later touches only move it along the time axis and leave the two sliders'
    // settings alone.
    if (!item.editing) {
        item.startEditing();
        item.edit_x(time);
        item.edit_radius01(0.5);
        item.edit_y01(0.5);
    } else {
        item.edit_x(time);
    }
    redraw();
}

void RecipeBuilderModel::setRadius(double position) {
    if (const auto s = session(); s && !s->sending()) s->item.edit_radius01(position);
    // Redraws also when the change was ignored, so that a slider moved during a write reads its
    // kept position again. The methods below do the same.
    redraw();
}

void RecipeBuilderModel::setHeight(double position) {
    if (const auto s = session(); s && !s->sending()) s->item.edit_y01(position);
    redraw();
}

void RecipeBuilderModel::confirm() {
    if (const auto s = session(); s && !s->sending()) s->item.confirmEditing();
    redraw();
}

void RecipeBuilderModel::cancel() {
    if (const auto s = session(); s && !s->sending()) s->item.cancelEditing();
    redraw();
}

void RecipeBuilderModel::undo() {
    if (const auto s = session(); s && !s->sending()) s->item.undoEditing();
    redraw();
}

void RecipeBuilderModel::select(const QString& option) { choose(option, true); }

// Shared by select() and step(), which differ only in how the item is told: a curve picked from
// the list goes through setSelectedNode(), a step through stepToNode(). Nothing happens while an
// edit is open or for a name that is not an option.
void RecipeBuilderModel::choose(const QString& option, bool explicitChoice) {
    const auto s = session();
    const auto choice = selector();
    if (!s || !choice || s->sending() || s->item.editing) return;
    const std::string picked = option.toStdString();
    const auto it = std::find(choice->options.begin(), choice->options.end(), picked);
    if (it == choice->options.end()) return;
    choice->setCandidateValue(picked);
    // The selector exists only in the session data and no device answers for it, so the value is
    // set here directly.
    choice->value = picked;
    // The options name the arrays that exist, in the order the builder keeps them.
    const auto index = static_cast<std::size_t>(it - choice->options.begin());
    // With options A, B and C, picking B gives index 1 and so builderData[1]. If builderData is
    // shorter, as before the first enter(), the selector moves but no curve is selected.
    if (index < s->item.builderData.size()) {
        const std::string path = s->item.builderData[index].path;
        const auto* array = arrayAt(path);
        if (explicitChoice)
            s->item.setSelectedNode(path, array && array->isTemperatureArray());
        else
            s->item.stepToNode(path);
    }
    redraw();
}

void RecipeBuilderModel::step(int direction) {
    const auto choice = selector();
    if (!choice) return;
    // An empty result means there is no option to step to, and the selection stays.
    if (const auto next = steppedOption(choice->options, choice->getActualValue(), direction))
        choose(text(*next), false);
}

void RecipeBuilderModel::addTime() {
    // The limit is tested again here, since QML may call this whatever canAddTime() told it
    // earlier.
    if (const auto s = session(); s && !s->sending() && ferlo::canAddTime(duration())) s->item.addTime();
    redraw();
}

void RecipeBuilderModel::removeTime() {
    if (const auto s = session(); s && !s->sending() && ferlo::canRemoveTime(duration())) s->item.removeTime();
    redraw();
}

// Builds the snapshot, prepares the writer's steps and starts it; the outcome arrives later in the
// session. Nothing is sent when the snapshot cannot be made.
void RecipeBuilderModel::createRecipe() {
    const auto s = session();
    if (!s || s->sending() || !canCreateRecipe(s->item)) return;

    std::vector<CurveSource> sources;
    for (const auto& data : s->item.builderData) sources.push_back(sourceOf(data.path));
    const auto* probes = enumAt(kMasterProbe);
    auto outcome = snapshotToWrite(s->item, sources, probes ? probes->options : std::vector<std::string>{});
    // The message names the curve that has no values; builder mode and the edits stay, so the user
    // can go on.
    if (!outcome.snapshot) {
        say(withName("builderEmptyCurve", outcome.emptyCurve), true);
        return;
    }
    // Neither finding stops the recipe. Without a master probe, writeRest leaves that one value
    // out.
    if (outcome.snapshot->lengthsDiffer) appDebugPrint("QORRDrawer: error: recipe probes have different lengths!");
    if (!outcome.snapshot->masterProbe) appDebugPrint("QORRDrawer: can't reconstruct masterProbe", true, true);

    // Everything below runs on after this model may be gone (a rebuilt
    // panel): it holds on to the device's session only, and to the device
    // set, which outlives every session.
    ConnectionsSet& set = devices();
    Clock& clock = context()->clock();
    const std::string device = id();
    const std::string module = nodePath();
    // Weak because the session owns the writer and the writer owns these callbacks: a shared
    // pointer in them would form a ring that keeps the session alive for ever.
    std::weak_ptr<BuilderSession> weak = s;

    RecipeWriter::Steps steps;
    // Writes one curve and calls done once its fate is known: false at once when the transmission
    // fails, otherwise the result of comparing the tree with what was sent.
    steps.writeCurve = [&set, &clock, device, weak](const CurveWrite& curve, std::function<void(bool)> done) {
        nodeArrayTransmitData(
            set, device, curve.path, curve.values, [&set, &clock, device, weak, curve, done](bool ok) {
                if (!ok) {
                    done(false);
                    return;
                }
                // The answer reaches the tree right after this call: then the
                // array holds what the device kept, which a refusal leaves as it was.
                clock.callLater(0, [&set, device, weak, curve, done] {
                    // The writer goes with its session, so there is nobody left to report to.
                    if (weak.expired()) return;
                    const auto* array = dynamic_cast<NodeArray*>(set.getNodeFromPath(device, curve.path));
                    // The array is looked up again because a re-browse may have replaced it. Both
                    // sides are compared in encoded form, so precision lost by encoding does not
                    // count as a refusal.
                    done(array && array->value == array->encode(curve.values));
                });
            });
    };
    // Sends just the values the snapshot has; a length of 0 is left out instead of being written.
    steps.writeRest = [&set, device, module](const RecipeSnapshot& snapshot) {
        if (snapshot.masterProbe) nodeEnumTransmitData(set, device, module + kMasterProbe, *snapshot.masterProbe);
        if (snapshot.preheat) nodeFloatTransmitData(set, device, module + kPreheatTarget, *snapshot.preheat);
        if (snapshot.length > 0)
            nodeFloatTransmitData(set, device, module + kRecipeLength, static_cast<double>(snapshot.length));
    };
    // Puts the outcome into the session instead of emitting a signal, because the panel that
    // started the write may have been rebuilt.
    const auto finished = [&set, device, weak](const RecipeWriter::Result& result) {
        const auto builder = weak.lock();
        if (!builder) return;
        switch (result.outcome) {
            case RecipeWriter::Outcome::written:
                builder->message = catalogueText("builderWritten");
                builder->messageIsError = false;
                // Only a complete write ends builder mode; after a refusal or a timeout it stays
                // on, with the message naming where the write stopped.
                leaveBuilderMode(set, device, *builder);
                break;
            case RecipeWriter::Outcome::failed:
                builder->message = withName("builderWriteRefused", result.stoppedAt);
                builder->messageIsError = true;
                break;
            case RecipeWriter::Outcome::timedOut:
                builder->message = withName("builderWriteTimedOut", result.stoppedAt);
                builder->messageIsError = true;
                break;
        }
        // The serial has to move before the listeners run: they announce the message only when it
        // differs from the last one they showed.
        ++builder->serial;
        builder->changes.notifyListeners();
    };
    s->message.clear();
    // Kept in the session so that the write outlives this panel, and stored before start() so that
    // it is already in place when the steps run. The snapshot is moved out here and must not be
    // read afterwards.
    s->writer = std::make_unique<RecipeWriter>(clock, std::move(*outcome.snapshot), std::move(steps), finished);
    s->writer->start();
    redraw();
}

// Closes the builder when the device can no longer be edited, for example when a roast begins. A
// write under way is left to finish first, and its own result decides about the mode.
void RecipeBuilderModel::tick() {
    const auto s = session();
    if (s && !s->sending() && hasContext() && builderModeFlag(devices(), id()) && !canEnter()) {
        leaveBuilderMode(devices(), id(), *s);
    }
    redraw();
}

// Announces a message of this panel directly. Taking over the raised serial keeps the session's
// listener below from announcing the same message again.
void RecipeBuilderModel::say(const std::string& words, bool error) {
    if (const auto s = session()) {
        s->message = words;
        s->messageIsError = error;
        shownSerial_ = ++s->serial;
    }
    emit notify(text(words), error ? QStringLiteral("error") : QStringLiteral("check_circle"));
    emit changed();
}

// A recipe sent tells its outcome through the session: the panel showing it
// then (this one, or one rebuilt meanwhile) passes it on once.
void RecipeBuilderModel::followSession() {
    const auto s = session();
    // Also returns when there was no session and still is none. This early exit makes it cheap to
    // call on every redraw.
    if (s == watched_.lock()) return;
    watched_ = s;
    sessionWatch_.reset();
    if (!s) return;
    // Starts from the current serial, so a rebuilt panel does not repeat an old message. If it is
    // 3 here, a finished write makes it 4 and is announced once; further calls at 4 only redraw.
    shownSerial_ = s->serial;
    sessionWatch_ = s->changes.subscribe([this] {
        const auto builder = watched_.lock();
        if (builder && builder->serial != shownSerial_) {
            shownSerial_ = builder->serial;
            emit notify(text(builder->message),
                        builder->messageIsError ? QStringLiteral("error") : QStringLiteral("check_circle"));
        }
        // This leads back into followSession(), which returns early while the session is the same
        // and so leaves the running subscription in place.
        redraw();
    });
}

// The session is followed first, so a session made or replaced since the last redraw is subscribed
// to before the chart is drawn from it.
void RecipeBuilderModel::redraw() {
    followSession();
    rebuildChart();
    emit changed();
}

// Draws the selected curve: the device's own array while sending, otherwise the edited curve with
// the stored one dotted for comparison. Without a session or array the chart is emptied, so no old
// curve remains.
void RecipeBuilderModel::rebuildChart() {
    const auto s = session();
    const auto* array = s && s->item.selectedPath ? arrayAt(*s->item.selectedPath) : nullptr;
    if (!s || !array) {
        chart_.setData({});
        return;
    }
    auto& item = s->item;
    const std::string path = *item.selectedPath;
    const auto colour = argbOf(getConnectionColor(devices(), id(), path));
    const auto& scheme = cachedColorScheme(colour, dark_);

    ChartData d;
    d.unit = array->getUnit();
    ChartSeries stored;
    stored.values = array->getFloatData();
    stored.label = array->desc;
    stored.colour = colour;
    if (s->sending()) {
        // The device's array is being replaced: that is what to watch.
        stored.highlighted = true;
        d.primary.push_back(std::move(stored));
    } else {
        const auto* data = item.dataOf(path);
        // Copied before the flags are set, so both lines share label and colour but differ in
        // style.
        ChartSeries edited = stored;
        const bool fahrenheit = array->isTemperatureArray() && unitIsFahrenheit(array->getUnit());
        // After a write that did not get through, the device may hold the edits already.
        const CurveSource device = sourceOf(path);
        const CurveSource& base = item.baseOf(device);
        // Edits are applied to the raw values within the curve's own limits, and the result is
        // converted for Fahrenheit only afterwards; the other order would mix converted values
        // with raw limits. A curve without edit data gets an empty list, so only the time offset
        // applies.
        edited.values = shownCurve(
            editedCurve(base.raw, item.timeOffset, data ? data->edits : std::vector<ArrayEdit>{}, base.min, base.max),
            fahrenheit);
        edited.highlighted = true;
        stored.dottedLine = true;
        // The edited curve goes in first, ahead of the stored one.
        d.primary.push_back(std::move(edited));
        d.primary.push_back(std::move(stored));
    }
    // The marker is added whether or not an edit is open.
    d.verticalLines.push_back(ChartMarker{item.get_edit_x(), "", scheme.outline, true});
    if (const auto edit = item.openEdit()) {
        const double end = static_cast<double>(duration());
        // The band is cut to the curve's length. With a length of 600, an edit at 20 with radius
        // 60 covers 0 to 80 instead of starting at -40.
        d.horizontalRanges.push_back(ChartBand{scheme.surfaceContainer, std::clamp(edit->x - edit->radius, 0.0, end),
                                               std::clamp(edit->x + edit->radius, 0.0, end)});
    }
    chart_.setData(std::move(d));
}

}  // namespace ferlo
