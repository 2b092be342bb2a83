/*
 * Moves one roaster module through heating, loading, roasting, cooling and off, working on nodes
 * of the shared tree. Each `step` reads the phase node, runs the entry work if the phase has
 * changed, then lets that phase set the powers and pull the probes towards their targets. A phase
 * that is finished writes the next one itself through `setPhase`. Exact temperatures are kept in
 * `temperatures_`, while the nodes get values rounded to their decimals. `actionRun` adds the
 * marks a person sets during the roast.
 */
#include "devsim/roaster_model.h"

#include "base/text.h"
#include "devsim/live_values_util.h"
#include "tree/node_array.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferlo {

namespace {

// These start with a backslash because they are appended to the module's path.
constexpr char kPhase[] = "\\phase";
constexpr char kMode[] = "\\mode";
constexpr char kTimer[] = "\\_roastingTimer";
constexpr char kAlert[] = "\\alt";
constexpr char kBT[] = "\\status_folder\\_tc1";
constexpr char kET[] = "\\status_folder\\_tc2";
constexpr char kHT[] = "\\status_folder\\_tc3";
constexpr char kXT[] = "\\status_folder\\_tc4";
constexpr char kAT[] = "\\status_folder\\_tc5";
constexpr char kRecipeFolder[] = "\\rc_fld\\arrays_fld\\";
constexpr char kTargetFolder[] = "\\status_folder\\target_folder\\";
// Each name is used under both the recipe folder and the target folder.
constexpr std::array<const char*, 7> kCurves = {"ht", "et", "bt", "xt", "pwr", "air", "drum"};
constexpr char kLimitAlert[] = "BT above its safety limit";
constexpr char kEtLimitAlert[] = "ET above its safety limit";
constexpr char kCoolingAlert[] = "Cooling took longer than its limit";
constexpr std::array<const char*, 4> kStatistics = {"tp", "fc", "sc", "maill"};
// A charge of cold beans takes this share of the gap to the room's
// temperature out of the bean probe at once.
constexpr double kChargeDrop = 0.4;
// BT has turned once it is this far above its lowest point, and not before
// this time: right after the charge the probe still settles.
constexpr double kTurnedBy = 1.0;
constexpr double kSettlingSeconds = 30.0;

}  // namespace

RoasterModel::RoasterModel(NodesSystem& tree, std::string modulePath, PseudoRandom& random)
    : tree_(tree), module_(std::move(modulePath)), random_(random) {
    // The room's temperature is what the AT probe shows at the start; without that node the
    // default stays.
    ambient_ = number(kAT, ambient_);
}

void RoasterModel::step(double seconds) {
    const std::string phase = text(kPhase);
    if (phase.empty()) return;
    // The application changes phases by writing them; the machine reacts here.
    if (phase != lastPhase_) enterPhase(phase);

    // `phase` is the value from the start of the step. If a branch moves on to the next phase,
    // that phase's own branch first runs at the next step.
    if (phase == "HEATING") {
        heat(seconds);
    } else if (phase == "LOADING") {
        load(seconds);
    } else if (phase == "ROASTING") {
        roast(seconds);
    } else if (phase == "COOLING") {
        cool(seconds);
    } else {
        switchedOff(seconds);
    }
    // Done in every phase: the room isn't warmed by the roaster, so AT only wavers around its
    // starting value.
    approach(kAT, ambient_, seconds, 30.0);
}

void RoasterModel::actionRun(const std::string& path) {
    // Marks count only during a roast; at other times `roastTime_` is left over from the last one.
    if (lastPhase_ != "ROASTING") return;
    // The crack button marks the first crack, and the second once the first is in.
    // A statistic of 0 reads as "not yet": a press in the roast's first second counts as second 1.
    const double at = std::max(roastTime_, 1.0);
    if (path == module_ + "\\crk") {
        const bool firstIn = number("\\rc_fld\\stats_fld\\fc", 0.0) > 0.0;
        setNumber(firstIn ? "\\rc_fld\\stats_fld\\sc" : "\\rc_fld\\stats_fld\\fc", at);
    }
    if (path == module_ + "\\mld") setNumber("\\rc_fld\\stats_fld\\maill", at);
}

void RoasterModel::enterPhase(const std::string& phase) {
    // Noted first, because `setPhase` calls this directly. The next step then sees no change and
    // doesn't do the entry work twice.
    lastPhase_ = phase;
    if (phase == "HEATING") {
        if (auto* alert = dynamic_cast<NodeItem*>(tree_.getNodeFromPath(module_ + kAlert)))
            alert->interpretField("value", Json(""));
    } else if (phase == "LOADING") {
        loadingFor_ = 0.0;
    } else if (phase == "ROASTING") {
        roastTime_ = 0.0;
        setNumber(kTimer, 0.0);
        copyRecipeToTarget(false);
        // A new roast: last roast's statistics go, and the charge cools the beans' probe.
        for (const char* statistic : kStatistics) setNumber(std::string("\\rc_fld\\stats_fld\\") + statistic, 0.0);
        const double bt = probe(kBT);
        // With BT at 180 and a room of 25, the gap is 155, so the probe falls by 62 to 118.
        temperatures_[kBT] = bt - (bt - ambient_) * kChargeDrop;
        if (auto* node = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(module_ + kBT)))
            setFloatValue(*node, roundTo(node->clampToRange(temperatures_[kBT]), node->dec));
        // The search for the turning point starts from the temperature after the drop. A
        // `lowestAt_` of 0 means that no lower reading has come yet.
        lowestBt_ = temperatures_[kBT];
        lowestAt_ = 0.0;
        turned_ = false;
    } else if (phase == "COOLING") {
        coolingFor_ = 0.0;
    } else if (phase == "OFF") {
        // Clears the target curves, so a roaster that is off shows none from its last roast.
        copyRecipeToTarget(true);
        setPowers(0.0, 0.0, 0.0);
    }
}

void RoasterModel::setPhase(const std::string& phase) {
    auto* node = dynamic_cast<NodeEnum*>(tree_.getNodeFromPath(module_ + kPhase));
    // If the node lacks the option, the phase stays as it is and the current branch simply runs
    // again at the next step.
    if (node == nullptr || !node->hasOption(phase)) return;
    node->interpretField("value", Json(phase));
    enterPhase(phase);
}

void RoasterModel::heat(double seconds) {
    setPowers(100.0, 30.0, 40.0);
    // The targets lie above the preheat temperature because an approach slows down as it gets
    // near; aimed at exactly 180, BT might take very long to reach 180.
    const double preSet = number("\\rc_fld\\pre_set", 180.0);
    approach(kBT, preSet + 15.0, seconds, 30.0);
    approach(kET, preSet + 40.0, seconds, 25.0);
    approach(kHT, preSet + 80.0, seconds, 20.0);
    approach(kXT, preSet + 5.0, seconds, 30.0);

    const std::string preProbe = toUpper(text("\\rc_fld\\pre_probe"));
    // The recipe chooses the probe that decides when preheating is done; an empty or unknown name
    // means BT.
    const char* probeNode = preProbe == "ET" ? kET : preProbe == "HT" ? kHT : preProbe == "XT" ? kXT : kBT;
    if (probe(probeNode) >= preSet) setPhase("LOADING");
}

void RoasterModel::load(double seconds) {
    setPowers(60.0, 30.0, 40.0);
    const double preSet = number("\\rc_fld\\pre_set", 180.0);
    approach(kBT, preSet, seconds, 30.0);
    approach(kET, preSet + 25.0, seconds, 30.0);
    approach(kHT, preSet + 60.0, seconds, 30.0);
    approach(kXT, preSet, seconds, 30.0);
    // Nobody tips beans into a simulator: they count as loaded after a while.
    loadingFor_ += seconds;
    if (loadingFor_ >= kLoadingSeconds) setPhase("ROASTING");
}

void RoasterModel::roast(double seconds) {
    roastTime_ += seconds;
    const double timer = roastTime_;
    setNumber(kTimer, timer);

    const auto* mode = dynamic_cast<const NodeEnum*>(tree_.getNodeFromPath(module_ + kMode));
    // The last option of the mode node stands for manual, any other for automatic. Without the
    // node or its options the roast is manual.
    const bool automatic = mode != nullptr && !mode->options.empty() && mode->value != mode->options.back();
    if (automatic) {
        setPowers(curveAt("pwr", timer, 50.0), curveAt("air", timer, 40.0), curveAt("drum", timer, 50.0));
        // The machine follows its recipe closely, a few seconds behind.
        static constexpr std::array<std::pair<const char*, const char*>, 4> kFollowed = {
            {{kBT, "bt"}, {kET, "et"}, {kHT, "ht"}, {kXT, "xt"}}};
        // A probe without a curve gets its own current temperature as target, so only the noise
        // moves it.
        for (const auto& [probeNode, curve] : kFollowed)
            approach(probeNode, curveAt(curve, timer, probe(probeNode)), seconds, 3.0);
    } else {
        // Manual power sets where BT is heading: 50 gives 100 + 80 = 180, and 100 gives 260,
        // approached slowly.
        const double heater = number("\\manual_folder\\power", 50.0);
        setPowers(heater, number("\\manual_folder\\airflow", 40.0), number("\\manual_folder\\drum", 50.0));
        // Read before BT moves, so the other probes follow the bean temperature of the step
        // before.
        const double bt = probe(kBT);
        approach(kBT, 100.0 + heater * 1.6, seconds, 120.0);
        approach(kET, bt + 20.0 + heater * 0.3, seconds, 20.0);
        approach(kHT, bt + 80.0 + heater * 0.5, seconds, 20.0);
        approach(kXT, bt + 10.0, seconds, 20.0);
    }

    // Comes before the limit checks, which may leave the method, so this step's reading still
    // counts.
    watchTurningPoint();
    const double limit = number("root\\settings\\safety_fld\\max_bt", 0.0);
    const double etLimit = number("root\\settings\\safety_fld\\max_et", 0.0);
    // A limit of 0, or a missing node, switches that check off.
    const bool btOver = limit > 0.0 && probe(kBT) >= limit;
    const bool etOver = etLimit > 0.0 && probe(kET) >= etLimit;
    if (btOver || etOver) {
        // Both alerts are raised before the phase changes, so neither hides the other.
        if (btOver) raiseAlert(kLimitAlert);
        if (etOver) raiseAlert(kEtLimitAlert);
        setPhase("COOLING");
        return;
    }
    const auto* recipePower = array(std::string(kRecipeFolder) + "pwr");
    const double recipeLength = recipePower ? static_cast<double>(recipePower->getLength()) : 0.0;
    // The length of the power curve ends an automatic roast even when no end condition is met. A
    // manual roast goes on until a safety limit is reached or the phase is written.
    if (automatic && (endConditionMet(timer) || (recipeLength > 0.0 && timer >= recipeLength))) setPhase("COOLING");
}

void RoasterModel::cool(double seconds) {
    setPowers(0.0, 100.0, 40.0);
    for (const char* probe : {kBT, kET, kHT, kXT}) approach(probe, ambient_, seconds, 60.0);
    coolingFor_ += seconds;
    // If `cool_end` is set below the room's temperature, BT hardly gets there and the time limit
    // has to end the cooling. Without a `cool_max` node, the 1e9 seconds amount to no limit.
    if (probe(kBT) <= number("root\\settings\\cool_fld\\cool_end", 40.0)) {
        setPhase("OFF");
    } else if (coolingFor_ >= number("root\\settings\\cool_fld\\cool_max", 1e9)) {
        raiseAlert(kCoolingAlert);
        setPhase("OFF");
    }
}

void RoasterModel::watchTurningPoint() {
    if (turned_) return;
    const double bt = probe(kBT);
    if (bt < lowestBt_) {
        // Every new low moves the candidate, so a brief rise followed by a deeper fall doesn't
        // settle it.
        lowestBt_ = bt;
        lowestAt_ = roastTime_;
    } else if (bt >= lowestBt_ + kTurnedBy && roastTime_ >= kSettlingSeconds && lowestAt_ > 0.0) {
        turned_ = true;
        // Records when the low was reached, not when it was recognised: a low of 95 at 70 s is
        // confirmed once BT is at 96, and 70 is written.
        setNumber("\\rc_fld\\stats_fld\\tp", lowestAt_);
    }
}

void RoasterModel::raiseAlert(const std::string& line) {
    auto* alert = dynamic_cast<NodeItem*>(tree_.getNodeFromPath(module_ + kAlert));
    // A line already in the alert isn't added again. Different lines are joined by two spaces and
    // stay until the next HEATING.
    if (alert == nullptr || alert->value.find(line) != std::string::npos) return;
    alert->interpretField("value", Json(alert->value.empty() ? line : alert->value + "  " + line));
}

void RoasterModel::switchedOff(double seconds) {
    setPowers(0.0, 0.0, 0.0);
    // Twice the time constant of cooling, as no air is blown through.
    for (const char* probe : {kBT, kET, kHT, kXT}) approach(probe, ambient_, seconds, 120.0);
}

double RoasterModel::probe(const std::string& probePath) {
    auto it = temperatures_.find(probePath);
    // The node's value is used only the first time; after that the kept one counts. It is exact,
    // so movements smaller than the node's last decimal add up instead of being rounded away at
    // each step.
    if (it == temperatures_.end()) it = temperatures_.emplace(probePath, number(probePath, ambient_)).first;
    return it->second;
}

void RoasterModel::approach(const std::string& probePath, double target, double seconds, double timeConstant) {
    auto* node = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(module_ + probePath));
    if (node == nullptr) return;
    // The share of the gap closed depends on the elapsed time, not on how it is cut into steps.
    // With 3 seconds and a constant of 3 it is about 0.63, so 100 heading for 200 arrives near
    // 163, before noise.
    const double share = 1.0 - std::exp(-seconds / timeConstant);
    const double current = probe(probePath);
    const double x = node->clampToRange(current + (target - current) * share + random_.between(-0.15, 0.15));
    temperatures_[probePath] = x;
    setFloatValue(*node, roundTo(x, node->dec));
}

void RoasterModel::setPowers(double heater, double flow, double drum) {
    setNumber("\\status_folder\\_heatPower", heater);
    setNumber("\\status_folder\\_flowPower", flow);
    setNumber("\\status_folder\\_drumSpeed", drum);
}

bool RoasterModel::endConditionMet(double timer) {
    const std::string chosen = text("\\rc_fld\\ec_fld\\ecopt");
    // The end-condition option names the description of the value it uses.
    const auto chosenIs = [&](const char* name) {
        // Matched by description, so the option's text and the node's `desc` must be exactly the
        // same.
        const Node* node = tree_.getNodeFromPath(module_ + "\\rc_fld\\ec_fld\\" + name);
        return node != nullptr && !chosen.empty() && node->desc == chosen;
    };
    // The fallback of 1e9 means that a missing value never ends the roast.
    if (chosenIs("ecbt")) return probe(kBT) >= number("\\rc_fld\\ec_fld\\ecbt", 1e9);
    if (chosenIs("ectime")) return timer >= number("\\rc_fld\\ec_fld\\ectime", 1e9);
    if (chosenIs("ecdevtime")) {
        const double crack = number("\\rc_fld\\stats_fld\\fc", 0.0);
        // Development time counts from the first crack, so nothing happens until that is marked. A
        // crack at 480 with a setting of 90 ends the roast at 570.
        return crack > 0.0 && timer - crack >= number("\\rc_fld\\ec_fld\\ecdevtime", 1e9);
    }
    return false;
}

void RoasterModel::copyRecipeToTarget(bool clear) {
    for (const char* curve : kCurves) {
        auto* target = dynamic_cast<NodeArray*>(tree_.getNodeFromPath(module_ + kTargetFolder + curve));
        if (target == nullptr) continue;
        const auto* recipe = array(std::string(kRecipeFolder) + curve);
        // A missing recipe curve empties the target too, or the curve of an earlier roast would
        // stay on show.
        target->value = (clear || recipe == nullptr) ? ByteList{} : recipe->value;
        // The value is assigned directly rather than through `interpretField`, so the listeners
        // have to be told here.
        target->notifyListeners();
    }
}

double RoasterModel::number(const std::string& relativePath, double otherwise) const {
    // A path that begins with "root" is taken from the top of the tree, which is how the
    // device-wide settings are read. `setNumber`, `text` and `array` always add the module's path.
    const std::string path = relativePath.rfind("root", 0) == 0 ? relativePath : module_ + relativePath;
    const auto* node = dynamic_cast<const NodeFloat*>(tree_.getNodeFromPath(path));
    return node ? node->value : otherwise;
}

void RoasterModel::setNumber(const std::string& relativePath, double x) {
    auto* node = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(module_ + relativePath));
    // A missing node is skipped quietly, so modules without some of these values still run.
    if (node != nullptr) setFloatValue(*node, roundTo(node->clampToRange(x), node->dec));
}

std::string RoasterModel::text(const std::string& relativePath) const {
    const Node* node = tree_.getNodeFromPath(module_ + relativePath);
    if (const auto* option = dynamic_cast<const NodeEnum*>(node)) return option->value;
    if (const auto* item = dynamic_cast<const NodeItem*>(node)) return item->value;
    return "";
}

const NodeArray* RoasterModel::array(const std::string& relativePath) const {
    return dynamic_cast<const NodeArray*>(tree_.getNodeFromPath(module_ + relativePath));
}

double RoasterModel::curveAt(const std::string& curve, double index, double otherwise) const {
    const auto* node = array(std::string(kRecipeFolder) + curve);
    if (node == nullptr) return otherwise;
    const auto data = node->getFloatData(false);
    if (data.empty()) return otherwise;
    // One point per second: 12.7 reads point 12. A negative index reads the first point, and one
    // past the end the last, so second 700 of a 600-point curve reads point 599.
    const auto i = static_cast<std::size_t>(std::max(0.0, std::floor(index)));
    return data[std::min(i, data.size() - 1)];
}

}  // namespace ferlo
