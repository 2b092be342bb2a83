#pragma once

#include "links/qt_avahi_poll.h"
#include "links/service_browser.h"

#include <QObject>

#include <memory>
#include <set>
#include <string>

struct AvahiClient;
struct AvahiServiceBrowser;
struct AvahiServiceResolver;

namespace ferlo {

// Service discovery through the Avahi daemon, on the Qt event loop. Every
// service found is resolved to an IPv4 address (the link's "ip:port" texts
// have room for one ":") and reported with its TXT record.
class AvahiServiceBrowser final : public ServiceBrowser {
public:
    // None, with a log line, when the daemon cannot be reached; the platform
    // then does without discovery.
    static std::unique_ptr<AvahiServiceBrowser> create();
    ~AvahiServiceBrowser() override;

    void setHandlers(Resolved resolved, Error error) override;
    bool startDiscovery(const std::string& serviceType) override;
    void stopDiscovery(Done done) override;

private:
    AvahiServiceBrowser() = default;
    bool connectClient();
    void freeClient();
    void freeBrowsing();
    void report(const std::string& errorName);

    // Avahi's C callbacks, which reach into this object.
    struct Callbacks;
    friend struct Callbacks;

    QtAvahiPoll poll_;
    AvahiClient* client_ = nullptr;
    ::AvahiServiceBrowser* browser_ = nullptr;
    std::set<AvahiServiceResolver*> resolvers_;
    Resolved resolved_;
    Error error_;
    // Handlers run from here, after Avahi's callback has returned: a handler
    // may stop discovery, which frees the object Avahi is calling from.
    QObject context_;
};

}  // namespace ferlo
