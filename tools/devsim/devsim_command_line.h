#pragma once

#include "base/clock.h"
#include "devsim/element_store.h"
#include "devsim/firmware_store.h"
#include "devsim/simulator_stream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// What ferlo-devsim was asked to do, read from its arguments.
struct DevsimCommandLine {
    enum class Outcome { run, help, usageError };

    Outcome outcome = Outcome::run;
    std::string error;  // for usageError

    std::string fixture = "amp";  // "amp", "roaster" or a file path
    std::optional<std::string> password;
    std::string passwordFile;
    // --device-id: the device's root\sys\_id instead of the fixture's.
    std::optional<std::string> deviceId;
    bool stdio = false;
    // --tcp: serve on this address; port 0 takes any free port.
    bool tcp = false;
    std::string tcpHost = "127.0.0.1";
    int tcpPort = 0;
    // --serial-link: serve on a pseudo-terminal whose slave this path leads to.
    std::string serialLink;
    // --announce: publish the TCP service over DNS-SD, under this name when
    // given (else one made from the device's name and the port).
    bool announce = false;
    std::string announceName;
    std::uint64_t seed = 1;
    Millis liveInterval = 200;
    int churnPercent = 0;
    // --speed: the roaster's clock runs this many times faster than real time.
    int roasterSpeed = 1;
    ElementStoreKnobs elementKnobs;
    // --refuse-write: writes to these node paths are refused.
    std::vector<std::string> refusedWrites;
    FirmwareKnobs firmwareKnobs;
    StreamKnobs knobs;

    static DevsimCommandLine parse(const std::vector<std::string>& arguments);
};

std::string devsimHelpText();

}  // namespace ferlo
