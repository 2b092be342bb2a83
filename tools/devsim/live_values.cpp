/*
 * Moves the simulated device's readings so that a client sees them change. The constructor scans
 * the tree once for meters, tuners, roasters and multi-controls, and each step then advances all
 * of them. Meters and tuners are remembered by path and looked up again at every step, so one
 * whose node is gone is skipped.
 */
#include "devsim/live_values.h"

#include "devsim/live_values_util.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <cmath>
#include <string>

namespace ferlo {

namespace {

constexpr char kMetersFolder[] = "root\\sys\\_meters";

bool isModule(const Node* node, const char* name) {
    const auto* item = dynamic_cast<const NodeItem*>(node);
    return item != nullptr && item->item_type == "module" && item->value == name;
}

}  // namespace

LiveValues::LiveValues(NodesSystem& tree, std::uint64_t seed, int roasterSpeed)
    : tree_(tree), random_(seed), roasterSpeed_(roasterSpeed) {
    if (const Node* folder = tree.getNodeFromPath(kMetersFolder)) {
        for (const Node* child : folder->children)
            if (const auto* meter = dynamic_cast<const NodeFloat*>(child))
                meters_.push_back(Meter{meter->getPath(), meter->value});
    }
    for (const auto& node : tree.allNodes) {
        if (isModule(node.get(), "tuner")) tuners_.push_back(Tuner{node->getPath()});
        if (isModule(node.get(), "qorroaster")) roasters_.emplace_back(tree, node->getPath(), random_);
        if (isModule(node.get(), "mctrl")) multiControls_.emplace_back(tree, node->getPath(), random_);
    }
}

void LiveValues::step(Millis elapsed) {
    // Meters and tuners move once per call, whatever time has passed; the other two kinds are
    // given the time.
    for (const auto& meter : meters_) stepMeter(meter);
    for (auto& tuner : tuners_) stepTuner(tuner);
    // Only the roasters run on the faster clock: 200 ms at speed 10 advances them by 2 seconds.
    const double seconds = static_cast<double>(elapsed) / 1000.0 * roasterSpeed_;
    for (auto& roaster : roasters_) roaster.step(seconds);
    for (auto& control : multiControls_) control.step(elapsed);
}

void LiveValues::actionRun(const std::string& path) {
    for (auto& roaster : roasters_) roaster.actionRun(path);
}

void LiveValues::stepMeter(const Meter& meter) {
    auto* node = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(meter.path));
    if (node == nullptr) return;
    const double range = node->max - node->min;
    // Pulled back towards its resting level, so a long run never sticks at a limit.
    const double moved = node->value + (meter.rest - node->value) * 0.3 + random_.between(-1.0, 1.0) * range * 0.04;
    setFloatValue(*node, roundTo(node->clampToRange(moved), node->dec));
}

void LiveValues::stepTuner(Tuner& tuner) {
    auto* frequency = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(tuner.path + "\\_freq"));
    if (frequency == nullptr) return;
    auto* level = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(tuner.path + "\\lvl"));
    const auto* reference = dynamic_cast<const NodeEnum*>(tree_.getNodeFromPath(tuner.path + "\\ref"));
    // A missing reference node, or one whose text is no number, falls back to 440 Hz.
    const double ref = parseNumber(reference ? reference->value : std::string()).value_or(440.0);

    // Sounding and silent phases alternate, each drawing its own length in steps when it begins.
    if (tuner.stepsLeft <= 0) {
        tuner.playing = !tuner.playing;
        if (tuner.playing) {
            // A guitar's range: low E (29 semitones below A4) to C5.
            tuner.semitones = -29 + static_cast<int>(random_.below(33));
            tuner.cents = random_.between(-40.0, 40.0);
            tuner.stepsLeft = 6 + static_cast<int>(random_.below(10));
        } else {
            tuner.stepsLeft = 2 + static_cast<int>(random_.below(4));
        }
    }
    --tuner.stepsLeft;

    if (tuner.playing) {
        // The player tunes towards the note while it rings.
        tuner.cents = tuner.cents * 0.7 + random_.between(-3.0, 3.0);
        // An octave is 1200 cents, so 29 semitones below a 440 Hz reference with no error gives
        // about 82.4 Hz.
        const double hz = ref * std::pow(2.0, (tuner.semitones * 100.0 + tuner.cents) / 1200.0);
        setFloatValue(*frequency, roundTo(frequency->clampToRange(hz), 1));
        if (level) setFloatValue(*level, roundTo(level->clampToRange(random_.between(-24.0, -12.0)), 1));
    } else {
        // Silence is shown as zero, or as the nearest value the node's range allows.
        setFloatValue(*frequency, frequency->clampToRange(0.0));
        if (level) setFloatValue(*level, level->min);
    }
}

}  // namespace ferlo
