#pragma once

#include "base/clock.h"
#include "devsim/pseudo_random.h"

#include <string>

namespace ferlo {

class NodesSystem;

// One multi-control module as the device runs it: the controller is moved by
// a player (its position swings between the ends), and while learn is on, a
// move of some controller makes its address the source's address setting.
// Learn stays on until the application turns it off.
class SimulatedMultiControl {
public:
    // A learning controller hears a move this often.
    static constexpr Millis kLearnMoveInterval = 1500;
    // One full swing of the position, end to end and back.
    static constexpr Millis kSwingPeriod = 6000;

    SimulatedMultiControl(NodesSystem& tree, std::string modulePath, PseudoRandom& random);

    void step(Millis elapsed);

private:
    void stepPosition(Millis elapsed);
    void stepLearn(Millis elapsed);

    NodesSystem& tree_;
    std::string path_;
    PseudoRandom& random_;
    Millis swing_ = 0;
    Millis learning_ = 0;  // time since learn went on, or since the last move heard
};

}  // namespace ferlo
