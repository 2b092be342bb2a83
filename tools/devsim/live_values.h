#pragma once

#include "base/clock.h"
#include "devsim/pseudo_random.h"
#include "devsim/roaster_model.h"
#include "devsim/simulated_multi_control.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferlo {

class NodesSystem;

// What moves on a live device by itself: the level meters under
// root\sys\_meters, every tuner module's measured frequency and level, and
// every roaster module's phases. Nodes are looked up by path at every step, so
// a value the application wrote in between is taken as it stands.
class LiveValues {
public:
    // `roasterSpeed` runs the roasters' clocks that many times faster.
    LiveValues(NodesSystem& tree, std::uint64_t seed, int roasterSpeed = 1);
    // The roaster models hold on to `random_`.
    LiveValues(const LiveValues&) = delete;
    LiveValues& operator=(const LiveValues&) = delete;

    void step(Millis elapsed);
    // The device ran the action at `path`.
    void actionRun(const std::string& path);

private:
    struct Meter {
        std::string path;
        double rest;  // the level it hovers around: its value in the fixture
    };
    struct Tuner {
        std::string path;
        int semitones = 0;  // the note played, from the reference A
        double cents = 0.0;
        int stepsLeft = 0;  // of the note, or of the silence after it
        bool playing = false;
    };

    void stepMeter(const Meter& meter);
    void stepTuner(Tuner& tuner);

    NodesSystem& tree_;
    PseudoRandom random_;
    std::vector<Meter> meters_;
    std::vector<Tuner> tuners_;
    std::vector<RoasterModel> roasters_;
    int roasterSpeed_ = 1;
    std::vector<SimulatedMultiControl> multiControls_;
};

}  // namespace ferlo
