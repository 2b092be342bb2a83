/*
 * Two independent timers run off the elapsed time of each step: one sweeps the position node
 * through its range, the other feeds new numbers to the learn address while learn is on. Both
 * halves look their nodes up in the tree again on every step, so a missing node only skips that
 * half.
 */
#include "devsim/simulated_multi_control.h"

#include "devsim/live_values_util.h"
#include "tree/multi_control_data.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/nodes_system.h"

#include <cmath>

namespace ferlo {

SimulatedMultiControl::SimulatedMultiControl(NodesSystem& tree, std::string modulePath, PseudoRandom& random)
    : tree_(tree), path_(std::move(modulePath)), random_(random) {}

void SimulatedMultiControl::step(Millis elapsed) {
    stepPosition(elapsed);
    stepLearn(elapsed);
}

void SimulatedMultiControl::stepPosition(Millis elapsed) {
    auto* position = dynamic_cast<NodeFloat*>(tree_.getNodeFromPath(path_ + "\\_st"));
    // An empty or inverted range has nothing to sweep, and the swing then stands still.
    if (!position || !(position->max > position->min)) return;
    swing_ = (swing_ + elapsed) % kSwingPeriod;
    // A triangle: up over the first half of the period, down over the second.
    const double half = static_cast<double>(kSwingPeriod) / 2.0;
    const double t = static_cast<double>(swing_);
    // With half at 3000, a swing of 1500 gives 0.5 going up and 4500 gives 2 - 1.5 = 0.5 coming
    // down.
    const double fraction = t < half ? t / half : 2.0 - t / half;
    setFloatValue(*position, roundTo(position->min + (position->max - position->min) * fraction, position->dec));
}

void SimulatedMultiControl::stepLearn(Millis elapsed) {
    const auto data =
        MultiControlNodeData::fromTree([this](const std::string& p) { return tree_.getNodeFromPath(p); }, path_);
    NodeFloat* address = data ? data->getLearnRange() : nullptr;
    if (!address || data->lrn->value != "ON") {
        learning_ = 0;
        return;
    }
    learning_ += elapsed;
    if (learning_ < kLearnMoveInterval) return;
    // Starting from 0 drops any surplus, so one long step hears one move, not several.
    learning_ = 0;
    // Some controller moved: its number becomes the address, a different one each time.
    const double low = std::ceil(address->min);
    // Counts the whole numbers inside the range: 0.5 to 3.7 gives low 1 and span 3, so 1, 2 or 3
    // can be heard.
    const double span = std::floor(address->max) - low + 1;
    if (!(span >= 1)) return;
    double heard = low + static_cast<double>(random_.below(static_cast<std::uint64_t>(span)));
    // A repeat moves on to the next number and wraps at the top: in 1 to 3, a repeated 3 becomes
    // 1. A range of one number has to repeat it.
    if (heard == address->value && span > 1) heard = heard + 1 > address->max ? low : heard + 1;
    setFloatValue(*address, heard);
}

}  // namespace ferlo
