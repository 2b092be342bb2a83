/*
 * Reads a roaster's nodes by path on demand and turns them into the texts, flags and four charts a
 * QML panel shows. A getter looks its node up afresh and falls back to an empty or zero value when
 * it is absent. Node values and the recorded roast flow through rebuildCharts() into the chart
 * sources, on a 500 ms tick, a binding change, a theme switch or a new reference. Commands go the
 * other way: they check the phase or mode as it stands, then write an enum or trigger an action
 * node. Little is kept between calls beyond the blink and dark flags and the last reference read.
 */
#include "ui/roaster_models.h"

#include "base/numbers.h"
#include "base/text.h"
#include "roast/roast_folder.h"
#include "roast/roast_keeper.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/builder_session.h"
#include "ui/color_scheme_object.h"
#include "ui/rules/roast_chart.h"
#include "ui/theme/color_scheme.h"
#include "ui/ui_context.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>

namespace ferlo {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

constexpr char kPhase[] = "\\phase";
constexpr char kMode[] = "\\mode";
constexpr char kTimer[] = "\\_roastingTimer";
constexpr char kAlert[] = "\\alt";
constexpr char kMasterProbe[] = "\\rc_fld\\master_probe";
constexpr char kPreProbe[] = "\\rc_fld\\pre_probe";
constexpr char kReferenceKey[] = "roastReference";
// The probes and the log's channels that record them.
constexpr std::size_t kProbes = 5;
// Paired by index with kProbeChannels: _tc1 is logged as bt, _tc2 as et, _tc3 as ht, _tc4 as xt
// and _tc5 as at. Reordering one array without the other would draw a channel under another
// probe's name, colour and unit.
constexpr const char* kProbeNodes[kProbes] = {"\\status_folder\\_tc1", "\\status_folder\\_tc2", "\\status_folder\\_tc3",
                                              "\\status_folder\\_tc4", "\\status_folder\\_tc5"};
constexpr RoastChannel kProbeChannels[kProbes] = {RoastChannel::bt, RoastChannel::et, RoastChannel::ht,
                                                  RoastChannel::xt, RoastChannel::at};

// Opaque ARGB seeds for two of the event lines. The scheme's primary colour made from the seed is
// drawn, not the seed itself, so the lines follow the dark setting.
constexpr std::uint32_t kBrownSeed = 0xFF795548;
constexpr std::uint32_t kYellowSeed = 0xFFFFEB3B;

// The log keeps what the machine reports (Celsius); what is drawn is in the
// unit the device shows, as its recipe curves are.
bool showsFahrenheit(const NodeFloat* probe) {
    // An absent probe, or one whose node is not a temperature, counts as not Fahrenheit, so its
    // logged values pass through unconverted.
    return probe && probe->isNodeTemp() && unitIsFahrenheit(probe->getUnit());
}
std::vector<double> shownTemperatures(std::vector<double> values, const NodeFloat* probe) {
    // For absolute temperatures only, since the offset of 32 is added: 200 becomes 200 * 1.8 + 32
    // = 392.
    if (showsFahrenheit(probe))
        for (auto& v : values) v = v * 1.8 + 32;
    return values;
}

RoastChannel channelOf(const std::string& temperatureNode) {
    // Expects the path relative to the module, as kProbeNodes holds it. An absolute path matches
    // nothing and ends up as bt, like any other text outside the table.
    for (std::size_t i = 0; i < kProbes; ++i)
        if (temperatureNode == kProbeNodes[i]) return kProbeChannels[i];
    return RoastChannel::bt;
}

// The master probe's rise per minute: the log's own for the bean probe, else
// worked out the same way over the time base. Drawn, like the recipe's, from
// 0 up: the fall after the charge is in the log, not on the rise's axis.
ChartSeries measuredRise(const RoastRecord& roast, RoastChannel probe, long long timeBase, const NodeFloat* shownAs) {
    ChartSeries series;
    if (probe == RoastChannel::bt) {
        series = roastChannelSeries(roast, RoastChannel::ror, showsFahrenheit(shownAs));
    } else {
        // A rise is a difference of temperatures, so only the factor applies and no 32 is added:
        // 10 degrees Celsius per minute are 18 Fahrenheit per minute.
        const double scale = showsFahrenheit(shownAs) ? 1.8 : 1.0;
        for (std::size_t i = 0; i < roast.samples.size(); ++i) {
            const double rise = roastRateOfRise(roast.samples, i, static_cast<double>(timeBase), probe);
            // A row without a finite rise is left out of both vectors, which keeps times and
            // values the same length and matched by index.
            if (!std::isfinite(rise)) continue;
            series.times.push_back(roast.samples[i].seconds);
            series.values.push_back(rise * scale);
        }
    }
    // A rise of -12 is drawn as 0. The order of the arguments matters for NaN: the comparison is
    // then false and std::max keeps its first argument, 0.0.
    for (auto& value : series.values) value = std::max(0.0, value);
    return series;
}

}  // namespace

// --- SeededScheme

SeededScheme::SeededScheme(QObject* parent) : QObject(parent) { scheme_.setScheme(seed_.rgba(), dark_); }

void SeededScheme::setSeed(const QColor& seed) {
    // Writing the seed already held neither recomputes the scheme nor emits changed(), so a
    // binding that repeats a value causes no further updates.
    if (seed == seed_) return;
    seed_ = seed;
    scheme_.setScheme(seed_.rgba(), dark_);
    emit changed();
}

void SeededScheme::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    scheme_.setScheme(seed_.rgba(), dark_);
    emit changed();
}

// --- FloatReadoutModel

NodeFloat* FloatReadoutModel::node() const {
    if (!hasContext() || physicalId().isEmpty()) return nullptr;
    // The cast gives null for a node of another type, so a path to an enum reads as absent, just
    // like a path to nothing. The getters rely on this one null to choose their fallback.
    return dynamic_cast<NodeFloat*>(devices().getNodeFromPath(id(), nodePath()));
}

QString FloatReadoutModel::desc() const { return node() ? text(node()->desc) : QString(); }
QString FloatReadoutModel::valueText() const { return node() ? text(node()->toValueString()) : QString(); }
QString FloatReadoutModel::bareValueText() const {
    return node() ? text(node()->toValueString(std::nullopt, false)) : QString();
}
QString FloatReadoutModel::unit() const { return node() ? text(node()->getUnit()) : QString(); }
double FloatReadoutModel::value() const { return node() ? node()->getActualValue() : 0.0; }
double FloatReadoutModel::min() const { return node() ? node()->min : 0.0; }
double FloatReadoutModel::max() const { return node() ? node()->max : 0.0; }

double FloatReadoutModel::barHeight(double boxHeight) const {
    const auto* n = node();
    return n ? gaugeBarHeight(n->getActualValue(), n->min, n->max, boxHeight) : 0.0;
}

QString FloatReadoutModel::chipText(const QString& label, const QString& shown) const {
    // "BT" and "201" give "BT: 201" without touching the node. If either is empty both are ignored
    // and the node's own description and value are used, so an absent node then leaves the chip
    // empty.
    if (!label.isEmpty() && !shown.isEmpty()) return label + ": " + shown;
    return node() ? desc() + ": " + valueText() : QString();
}

// --- QorRoasterModel

QorRoasterModel::QorRoasterModel(QObject* parent) : NodeControlModel(parent) {
    // The context is asked for just once, here. Without one there is no timer, and the charts are
    // rebuilt only on a binding, theme or reference change unless someone calls tick().
    if (context()) tick_ = context()->clock().startPeriodic(kTickMs, [this] { tick(); });
    // Charts are made again at the tick, not at every notification: a "read
    // root" answer notifies many times a second, and a chart redraw is costly.
    connect(this, &NodeControlModel::bindingChanged, this, &QorRoasterModel::rebuildCharts);
}

QorRoasterModel::~QorRoasterModel() = default;

std::vector<std::string> QorRoasterModel::watchedPaths() const {
    // The probe readings and the roasting timer are not in this list; what depends on them is
    // refreshed by the changed() that each tick emits. The temperature unit is found through the
    // device and not by a path under the module, so it is added only when a device is bound and
    // has such a node.
    std::vector<std::string> paths{at("\\rc_fld\\preset"), at(kMode), at("\\rc_fld\\ec_fld\\ecopt"), at(kAlert),
                                   at(kMasterProbe),       at(kPhase)};
    if (hasContext() && !physicalId().isEmpty())
        if (const auto* unit = getTemperatureUnitNode(devices(), id())) paths.push_back(unit->getPath());
    return paths;
}

NodeEnum* QorRoasterModel::enumAt(const char* relative) const { return dynamic_cast<NodeEnum*>(nodeAt(at(relative))); }
NodeFloat* QorRoasterModel::floatAt(const char* relative) const {
    return dynamic_cast<NodeFloat*>(nodeAt(at(relative)));
}
NodeArray* QorRoasterModel::arrayAt(const std::string& relative) const {
    // A probe that follows no curve has an empty recipeArray. Without this test the joined path
    // would be that of the module item itself.
    return relative.empty() ? nullptr : dynamic_cast<NodeArray*>(nodeAt(nodePath() + relative));
}

std::string QorRoasterModel::shownEnum(const char* relative) const {
    const auto* n = enumAt(relative);
    // An absent node and one with an empty value look the same to callers, so the rules fed from
    // here must accept an empty text.
    return n ? n->getActualValue() : std::string();
}

bool QorRoasterModel::complete() const {
    if (!hasContext() || physicalId().isEmpty()) return false;
    // Judged afresh on each call against the tree as it stands. Phase writes and chart building
    // both wait for this to be true.
    return roasterTreeComplete([this](const std::string& p) { return nodeAt(p); }, nodePath());
}

QString QorRoasterModel::phase() const { return text(shownEnum(kPhase)); }
std::string QorRoasterModel::masterProbe() const { return shownEnum(kMasterProbe); }

bool QorRoasterModel::manual() const {
    const auto* mode = enumAt(kMode);
    // With no mode node the rule still gets an answer to give, from null options and an empty
    // value. As automatic() is the plain negation, exactly one of the two holds even with no
    // device bound.
    return roasterIsManual(mode ? &mode->options : nullptr, mode ? mode->getActualValue() : std::string());
}

bool QorRoasterModel::modeSwitchEnabled() const { return roasterModeSwitchEnabled(phase().toStdString(), manual()); }
QString QorRoasterModel::modeTitle() const {
    const auto* mode = enumAt(kMode);
    return mode ? text(mode->desc) : QString();
}
QString QorRoasterModel::modeValue() const { return text(shownEnum(kMode)); }
bool QorRoasterModel::startShowsPlay() const { return roasterStartStop(phase().toStdString()).showsPlay; }

QStringList QorRoasterModel::alertLines() const {
    const auto* alert = dynamic_cast<NodeItem*>(nodeAt(at(kAlert)));
    QStringList lines;
    if (!alert) return lines;
    for (const auto& line : roasterAlertLines(alert->getActualValue())) {
        // A probe's alert shows its reading and, where the device has one, its safety limit.
        const std::string probe = roasterAlertProbe(line);
        // The object that owns the c_str() text lives until the end of the full expression, long
        // enough for floatAt(). Keeping the pointer in a variable first could leave it dangling.
        const auto* reading = probe.empty() ? nullptr : floatAt(roasterProbe(probe, false).temperatureNode.c_str());
        // The reading lies under the module but the limit belongs to the device, hence the path
        // from the root: for the probe "BT" it ends in max_bt. A line that names no probe goes on
        // with two empty texts.
        const auto* limit = probe.empty()
                                ? nullptr
                                : dynamic_cast<NodeFloat*>(nodeAt("root\\settings\\safety_fld\\max_" + toLower(probe)));
        lines << text(roasterAlertWithReading(line, reading ? reading->toValueString() : std::string(),
                                              limit ? limit->toValueString() : std::string()));
    }
    return lines;
}

QString QorRoasterModel::alertTitle() const {
    const auto* alert = dynamic_cast<NodeItem*>(nodeAt(at(kAlert)));
    return alert ? text(alert->desc) : QString();
}

bool QorRoasterModel::builderMode() const {
    return hasContext() && !physicalId().isEmpty() && builderModeFlag(devices(), id());
}

bool QorRoasterModel::sequenceValid() const {
    const auto* bt = arrayAt("\\rc_fld\\arrays_fld\\bt");
    const auto* timer = floatAt(kTimer);
    // A missing curve counts as length 0 and a missing timer as 0.0, so an incomplete tree still
    // gets a verdict from the rule.
    return roasterSequenceValid(automatic(), bt ? bt->getFloatData(false).size() : 0, builderMode(),
                                timer ? timer->getActualValue() : 0.0);
}

bool QorRoasterModel::timerBadgeShown() const {
    const auto* timer = floatAt(kTimer);
    return roasterTimerBadgeShown(phase().toStdString(), sequenceValid(), timer ? timer->getActualValue() : 0.0);
}

QString QorRoasterModel::timerText() const {
    const auto* timer = floatAt(kTimer);
    return timer ? text(timer->toValueString()) : QString();
}

QString QorRoasterModel::masterTemperaturePath() const {
    // Joins the paths without checking that a node is there, so whoever uses the result must
    // expect the lookup to fail.
    return text(nodePath() + roasterProbe(masterProbe(), true).temperatureNode);
}

QString QorRoasterModel::preheatTemperaturePath() const {
    return text(nodePath() + roasterProbe(shownEnum(kPreProbe), false).temperatureNode);
}

QString QorRoasterModel::preheatTemperatureText() const {
    const auto* probe = dynamic_cast<NodeFloat*>(nodeAt(preheatTemperaturePath().toStdString()));
    return probe ? text(probe->toValueString()) : QString();
}

long long QorRoasterModel::timeBase() const {
    // This path is used as it is, not joined to the module's. The enum's text is parsed, so "30"
    // gives 30; a missing node or a text that is no whole number gives 0, which
    // measuredRiseShown() takes as no time base.
    const auto* n = dynamic_cast<NodeEnum*>(nodeAt(kRorTimeBasePath));
    const auto parsed = n ? parseWholeNumber(n->getActualValue()) : std::nullopt;
    return parsed.value_or(0);
}

std::vector<double> QorRoasterModel::recipeRateOfRise() const {
    const auto* curve = arrayAt(roasterProbe(masterProbe(), true).recipeArray);
    return curve ? rateOfRise(curve->getFloatData(), timeBase()) : std::vector<double>{};
}

// The measured rise goes with the recipe's: a master probe that follows no
// curve, or no time base, shows neither.
bool QorRoasterModel::measuredRiseShown() const {
    return timeBase() >= 1 && !roasterProbe(masterProbe(), true).recipeArray.empty();
}

bool QorRoasterModel::rorLegendShown() const {
    // roast() also returns the last finished roast, so without this test the legend would stay up
    // after the roast has ended.
    if (!roasting()) return false;
    const auto* r = roast();
    return !recipeRateOfRise().empty() || (measuredRiseShown() && r && !r->samples.empty());
}

QString QorRoasterModel::rorLegendText() const {
    // The machine's own rise when it has been measured, else the recipe's last.
    std::vector<double> rise;
    // The same node decides the conversion of the measured rise and supplies the unit text, so the
    // two agree. If it is absent the figures stay in Celsius and the unit is empty.
    const auto* master = dynamic_cast<NodeFloat*>(nodeAt(masterTemperaturePath().toStdString()));
    if (const auto* r = roast(); r && measuredRiseShown())
        rise =
            measuredRise(*r, channelOf(roasterProbe(masterProbe(), true).temperatureNode), timeBase(), master).values;
    // Reached with an empty list when there is no roast, no sample, or no sample with a finite
    // rise. Both lists are tested before back() is called, which needs at least one element.
    if (rise.empty()) rise = recipeRateOfRise();
    if (rise.empty()) return {};
    // A rise is degrees per minute.
    return text(formatFixed(rise.back(), 1) + " " + (master ? master->getUnit() : std::string()) + "/min");
}

QStringList QorRoasterModel::endConditionPaths() const {
    const std::string chosen = shownEnum("\\rc_fld\\ec_fld\\ecopt");
    QStringList paths;
    for (const char* name : {"\\rc_fld\\ec_fld\\ecbt", "\\rc_fld\\ec_fld\\ectime", "\\rc_fld\\ec_fld\\ecdevtime"})
        if (const auto* n = floatAt(name); n && !chosen.empty() && n->desc == chosen) paths << text(at(name));
    return paths;
}

void QorRoasterModel::setDark(bool dark) {
    if (dark == dark_) return;
    // Must be set before the charts are rebuilt, since rebuildCharts() takes the event lines'
    // colours from the scheme for dark_.
    dark_ = dark;
    emit darkChanged();
    rebuildCharts();
}

const RoastRecord* QorRoasterModel::roast() const {
    const RoastKeeper* keeper = context() ? context()->roastKeeper() : nullptr;
    if (!keeper || physicalId().isEmpty()) return nullptr;
    // The record stays the keeper's. The methods here read it within one call and store no pointer
    // to it, because the next roast may replace it.
    return keeper->latestRoast(id());
}

bool QorRoasterModel::roasterAway() const {
    const RoastKeeper* keeper = context() ? context()->roastKeeper() : nullptr;
    return keeper && !physicalId().isEmpty() && keeper->roasterAway(id());
}

bool QorRoasterModel::fahrenheit() const {
    if (!hasContext() || physicalId().isEmpty()) return false;
    return unitIsFahrenheit(temperatureUnitOf(getTemperatureUnitNode(devices(), id())));
}

QString QorRoasterModel::referencePath() const {
    if (!hasContext() || physicalId().isEmpty()) return {};
    const auto item = devices().getSessionDataItem(id(), kReferenceKey);
    // The pointer form of any_cast gives null for a value of another type where the other form
    // would throw. The result points into item, so it is copied before item goes out of scope.
    const auto* path = item ? std::any_cast<std::string>(&*item) : nullptr;
    return path ? QString::fromStdString(*path) : QString();
}

void QorRoasterModel::setReferencePath(const QString& path) {
    // The path already stored is ignored, so choosing the same file again does not reread it.
    if (!hasContext() || physicalId().isEmpty() || !devices().getDevice(id()) || path == referencePath()) return;
    // Stored before the rebuild, because referenceCurve() takes the path from the session data and
    // not from an argument.
    devices().setSessionDataItem(id(), kReferenceKey, path.toStdString());
    rebuildCharts();
    emit changed();
}

const ChartSeries* QorRoasterModel::referenceCurve() {
    const std::string path = referencePath().toStdString();
    if (path != referenceRead_) {
        // Noted before the file is read, so a file that fails to load is not tried again at every
        // tick; another path has to be set in between. The returned pointer leads into reference_
        // and holds until the path changes.
        referenceRead_ = path;
        reference_.reset();
        if (!path.empty()) {
            const auto loaded = loadRoastFile(path);
            if (loaded.record) reference_ = roastReferenceSeries(*loaded.record, "Reference");
        }
    }
    return reference_ ? &*reference_ : nullptr;
}

int QorRoasterModel::sampleCount() const {
    const auto* r = roast();
    // Only rows that measured() accepts are counted, so the figure can be lower than the number of
    // samples.
    return r ? static_cast<int>(std::count_if(r->samples.begin(), r->samples.end(),
                                              [](const RoastSample& s) { return s.measured(); }))
             : 0;
}

void QorRoasterModel::writePhase(const std::string& value) {
    // Holds a phase back until the whole module tree is there, whichever button asked for it.
    if (!complete()) return;
    nodeEnumTransmitData(devices(), id(), at(kPhase), value);
}

void QorRoasterModel::startStop() {
    // While a recipe goes to the device the machine stays as it is.
    if (hasContext() && !physicalId().isEmpty() && recipeBeingSent(devices(), id())) return;
    // The rule tells what the button means in the present phase. An empty write means it does
    // nothing there.
    const auto action = roasterStartStop(phase().toStdString());
    if (action.write) writePhase(*action.write);
}

void QorRoasterModel::switchMode() {
    const auto* mode = enumAt(kMode);
    // The node is tested first because its options are read below. The rule may also find no
    // option to change to, and then nothing is sent.
    if (!mode || !modeSwitchEnabled()) return;
    if (const auto next = roasterModeSwitch(mode->options, manual()))
        nodeEnumTransmitData(devices(), id(), at(kMode), *next);
}

void QorRoasterModel::markCrack() {
    // The phase can read "ROASTING" only when its node was found, so a bound device is implied
    // here and needs no test of its own.
    if (roasting()) nodeActionTrigger(devices(), id(), at("\\crk"));
}

void QorRoasterModel::markMaillard() {
    if (roasting()) nodeActionTrigger(devices(), id(), at("\\mld"));
}

void QorRoasterModel::startRoasting() {
    // Does nothing outside the loading phase, so a late press cannot send the machine from a later
    // phase back to roasting.
    if (phase() == "LOADING") writePhase("ROASTING");
}

void QorRoasterModel::tick() {
    // Flipped every 500 ms, so one full on and off cycle takes a second. The charts are rebuilt
    // before changed() goes out, so its listeners find data from the same tick.
    blink_ = !blink_;
    emit blinkChanged();
    rebuildCharts();
    emit changed();
}

void QorRoasterModel::rebuildCharts() {
    // Emptying all four charts keeps the curves of an earlier device or tree from staying on
    // screen.
    if (!complete()) {
        for (auto* chart : {&main_, &drum_, &air_, &power_}) chart->setData({});
        return;
    }
    auto& set = devices();
    const auto colourOf = [&](const std::string& relative) {
        return argbOf(getConnectionColor(set, id(), at(relative.c_str())));
    };
    const auto curve = [&](const std::string& relative) {
        const auto* a = arrayAt(relative);
        return a ? a->getFloatData() : std::vector<double>{};
    };
    const auto descOf = [&](const std::string& relative) {
        const auto* a = arrayAt(relative);
        return a ? a->desc : std::string();
    };
    const std::string master = toUpper(masterProbe());
    const auto* recipePower = arrayAt("\\rc_fld\\arrays_fld\\pwr");
    const auto* targetPower = arrayAt("\\status_folder\\target_folder\\pwr");
    // One end for all four charts, so the same moment lies at the same place in each. It comes
    // from the power curve and its target; a missing one counts as length 0.
    const double axisEnd = roasterTimeAxisEnd(recipePower ? recipePower->getFloatData().size() : 0,
                                              targetPower ? targetPower->getFloatData().size() : 0);

    ChartData mainChart;
    struct Probe {
        const char* name;
        const char* node;
    };
    // Each probe adds its recipe and then its target. The partition below turns bt, bt target, et,
    // et target, xt, xt target into bt, et, xt, bt target, et target, xt target.
    for (const Probe probe : {Probe{"bt", "\\status_folder\\_tc1"}, Probe{"et", "\\status_folder\\_tc2"},
                              Probe{"xt", "\\status_folder\\_tc4"}}) {
        const std::string recipe = std::string("\\rc_fld\\arrays_fld\\") + probe.name;
        const std::string target = std::string("\\status_folder\\target_folder\\") + probe.name;
        ChartSeries s;
        s.values = curve(recipe);
        s.label = descOf(recipe);
        s.colour = colourOf(probe.node);
        // Both sides are in upper case, so the case of the device's text does not matter. A master
        // of "POWER" matches none of the three and is marked on the power chart instead.
        s.highlighted = master == toUpper(probe.name);
        // Copied before s is moved away, so the target keeps the colour and highlight of its
        // recipe curve.
        ChartSeries t = s;
        t.values = curve(target);
        t.label = s.label + " Target";
        t.dottedLine = true;
        mainChart.primary.push_back(std::move(s));
        mainChart.primary.push_back(std::move(t));
    }
    // Series 4-6 follow their recipe curves: the recipe curves first, then the targets.
    std::stable_partition(mainChart.primary.begin(), mainChart.primary.end(),
                          [](const ChartSeries& s) { return !s.dottedLine; });

    // What the machine measured in this roast (or the last one), as the log has it.
    const RoastRecord* measured = roast();
    const std::string masterNode = roasterProbe(masterProbe(), true).temperatureNode;
    if (measured && !measured->samples.empty()) {
        for (std::size_t i = 0; i < kProbes; ++i) {
            // Each probe is converted by its own node's unit. Without the node the channel is
            // still drawn, in Celsius and with an empty label.
            const auto* probe = floatAt(kProbeNodes[i]);
            ChartSeries m = roastChannelSeries(*measured, kProbeChannels[i], showsFahrenheit(probe));
            m.label = probe ? probe->desc : std::string();
            m.colour = colourOf(kProbeNodes[i]);
            m.highlighted = kProbeNodes[i] == masterNode;
            mainChart.primary.push_back(std::move(m));
        }
    }
    // A kept roast behind everything else, in the units shown.
    if (const ChartSeries* reference = referenceCurve()) {
        // A copy, because the cached curve must stay as it was loaded. Converted in place it would
        // change again at every tick: 200, then 392, then 737.6.
        ChartSeries faded = *reference;
        faded.values = shownTemperatures(std::move(faded.values), floatAt(kProbeNodes[0]));
        faded.colour = colourOf(kProbeNodes[0]);
        // Putting it first moves every other series up by one, so the recipe curves start at index
        // 1 while a reference is shown.
        mainChart.primary.insert(mainChart.primary.begin(), std::move(faded));
    }
    const auto* bt = arrayAt("\\rc_fld\\arrays_fld\\bt");
    mainChart.unit = bt ? bt->getUnit() : std::string(kNoUnit);
    // A rise is degrees per minute.
    mainChart.secondaryUnit = bt ? bt->getUnit() + "/min" : std::string(kNoUnit);
    ChartSeries ror;
    ror.values = recipeRateOfRise();
    ror.label = "ROR Target";
    ror.colour = colourOf(masterNode);
    ror.belowArea = true;
    // Added even when it has no values, so the target is at index 0 and a measured rise at index
    // 1.
    mainChart.secondary.push_back(std::move(ror));
    if (measured && !measured->samples.empty() && measuredRiseShown()) {
        ChartSeries rise = measuredRise(*measured, channelOf(masterNode), timeBase(), floatAt(masterNode.c_str()));
        rise.label = "ROR";
        rise.colour = colourOf(masterNode);
        rise.highlighted = true;
        mainChart.secondary.push_back(std::move(rise));
    }
    mainChart.xAxisUnit = kNoUnit;
    mainChart.xAxisMax = axisEnd;
    // The rise's axis begins exactly at 0, which fits the clamping in measuredRise().
    mainChart.secondaryAxisYMin = 0;
    mainChart.yAxisSecondaryMarginPre = 0;
    const auto* unitNode = getTemperatureUnitNode(set, id());
    const double margin = roasterTemperatureMargin(unitNode != nullptr, unitIsFahrenheit(temperatureUnitOf(unitNode)));
    mainChart.yAxisMarginPre = mainChart.yAxisMarginPost = mainChart.yAxisSecondaryMarginPost = margin;

    const auto statOf = [&](const char* name) {
        const auto* n = floatAt(name);
        return n ? n->getActualValue() : 0.0;
    };
    // Filled by position, so the order must follow the fields of RoastStatistics. All four values
    // have the same type, so a swap would still compile.
    const RoastStatistics stats{statOf("\\rc_fld\\stats_fld\\tp"), statOf("\\rc_fld\\stats_fld\\fc"),
                                statOf("\\rc_fld\\stats_fld\\sc"), statOf("\\rc_fld\\stats_fld\\maill")};
    const auto& deviceScheme = cachedColorScheme(argbOf(getConnectionColor(set, id(), nodePath())), dark_);
    mainChart.verticalLines =
        roasterEventLines(stats, {deviceScheme.outline, cachedColorScheme(kBrownSeed, dark_).primary,
                                  cachedColorScheme(kYellowSeed, dark_).primary});
    mainChart.horizontalRanges =
        roasterPhaseBands(stats.firstCrack, stats.maillard, bt ? bt->getFloatData().size() : 0, phase().toStdString());
    main_.setData(std::move(mainChart));

    // One row per small chart: curve names both the recipe array and its target, and manualNode
    // gives the colour and description. clock is set for the power chart alone, which gets the
    // clock labels and the highlight.
    struct Sub {
        ChartSource* chart;
        const char* curve;
        const char* manualNode;
        bool clock;
    };
    for (const Sub sub :
         {Sub{&drum_, "drum", "\\manual_folder\\drum", false}, Sub{&air_, "air", "\\manual_folder\\airflow", false},
          Sub{&power_, "pwr", "\\manual_folder\\power", true}}) {
        const std::string recipe = std::string("\\rc_fld\\arrays_fld\\") + sub.curve;
        const auto* array = arrayAt(recipe);
        const auto* manualNode = floatAt(sub.manualNode);
        ChartData d;
        ChartSeries r;
        r.values = curve(recipe);
        r.label = descOf(recipe);
        r.colour = colourOf(sub.manualNode);
        r.belowArea = true;
        r.highlighted = sub.clock && master == "POWER";
        ChartSeries t = r;
        t.values = curve(std::string("\\status_folder\\target_folder\\") + sub.curve);
        t.label = r.label + " Target";
        t.dottedLine = true;
        d.primary = {std::move(r), std::move(t)};
        d.unit = array ? array->getUnit() : std::string(kNoUnit);
        if (d.unit.empty()) d.unit = " ";  // keeps the label room so the plots line up
        d.xAxisUnit = sub.clock ? kClockUnit : kNoUnit;
        d.xAxisMax = axisEnd;
        // The y range comes from the array's own limits, not from the values drawn, so the scale
        // stays put while a curve changes. Without the array ChartData keeps its defaults.
        if (array) {
            d.primaryAxisYMin = array->min;
            d.primaryAxisYMax = array->max;
        }
        d.absoluteYLimits = true;
        d.description = manualNode ? manualNode->desc : std::string();
        sub.chart->setData(std::move(d));
    }
}

}  // namespace ferlo
