#pragma once

#include "devsim/pseudo_random.h"

#include <map>
#include <string>
#include <vector>

namespace ferlo {

class NodeArray;
class NodesSystem;

// A roaster module's machine: pre-heats to its target, waits for the beans,
// roasts along the recipe curves (or the manual set points), cools down and
// switches off. The application moves it only by writing the phase, the mode
// and the set points, and by triggering the crack and Maillard actions.
class RoasterModel {
public:
    // `modulePath` names an item of item type "module" and value "qorroaster".
    RoasterModel(NodesSystem& tree, std::string modulePath, PseudoRandom& random);

    void step(double seconds);
    // Marks first crack or the Maillard reaction at the current roast time.
    void actionRun(const std::string& path);

    const std::string& modulePath() const { return module_; }

    // A roast starts when beans have waited this long in the loading phase.
    static constexpr double kLoadingSeconds = 10.0;

private:
    void enterPhase(const std::string& phase);
    void setPhase(const std::string& phase);
    void heat(double seconds);
    void load(double seconds);
    void roast(double seconds);
    void cool(double seconds);
    void switchedOff(double seconds);
    // A probe's temperature at full precision: the node holds it rounded to
    // its decimals, and steps smaller than those must still add up.
    double probe(const std::string& probePath);
    // Moves a probe towards `target` by the share of the gap `seconds` allows.
    void approach(const std::string& probePath, double target, double seconds, double timeConstant);
    void setPowers(double heater, double flow, double drum);
    // Adds an alert line to the alert text (lines are parted by two spaces).
    void raiseAlert(const std::string& text);
    void watchTurningPoint();
    bool endConditionMet(double timer);
    void copyRecipeToTarget(bool clear);

    double number(const std::string& relativePath, double otherwise) const;
    void setNumber(const std::string& relativePath, double x);
    std::string text(const std::string& relativePath) const;
    const NodeArray* array(const std::string& relativePath) const;
    // The recipe curve's value at second `index`, the last one past its end.
    double curveAt(const std::string& curve, double index, double otherwise) const;

    NodesSystem& tree_;
    std::string module_;
    PseudoRandom& random_;
    std::string lastPhase_;
    double loadingFor_ = 0.0;
    double roastTime_ = 0.0;
    double coolingFor_ = 0.0;
    // The lowest BT since the charge and when it was: the turning point, once
    // BT is clearly rising again.
    double lowestBt_ = 0.0;
    double lowestAt_ = 0.0;
    bool turned_ = false;
    std::map<std::string, double> temperatures_;
    double ambient_ = 24.0;
};

}  // namespace ferlo
