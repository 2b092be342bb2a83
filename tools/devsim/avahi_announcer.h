#pragma once

#include "links/qt_avahi_poll.h"

#include <functional>
#include <string>
#include <vector>

struct AvahiClient;
struct AvahiEntryGroup;

namespace ferlo {

// Announces one service through the Avahi daemon, as a device on the network
// does, and keeps it announced while the daemon runs. A name another service
// already has is replaced by Avahi's alternative ("NAME #2"), so several
// simulators can announce at once.
class AvahiAnnouncer {
public:
    // `announced` gets the final service name; `failed` the reason, once.
    using Announced = std::function<void(const std::string& serviceName)>;
    using Failed = std::function<void(const std::string& error)>;

    AvahiAnnouncer(std::string serviceName, std::string serviceType, int port, std::vector<std::string> txt,
                   Announced announced, Failed failed);
    ~AvahiAnnouncer();
    AvahiAnnouncer(const AvahiAnnouncer&) = delete;
    AvahiAnnouncer& operator=(const AvahiAnnouncer&) = delete;

    // False with `error` set when there is no daemon to talk to.
    bool start(std::string& error);

private:
    struct Callbacks;
    friend struct Callbacks;

    void publish(AvahiClient* client);
    void fail(const std::string& error);

    std::string name_;
    std::string type_;
    int port_;
    std::vector<std::string> txt_;
    Announced announced_;
    Failed failed_;
    bool hasFailed_ = false;
    QtAvahiPoll poll_;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
};

}  // namespace ferlo
