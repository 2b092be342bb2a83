#pragma once

#include <functional>
#include <map>
#include <string>

namespace ferlo {

// One service the network announced and the browser resolved.
struct ResolvedService {
    std::string name;
    std::string hostName;
    int port = 0;
    // TXT record: key -> the value's raw bytes.
    std::map<std::string, std::string> txt;
};

// Network service discovery, as the TCP/IP link needs it: browse one service
// type and hear about every service resolved. The DNS-SD backend implements
// it; tests script it.
class ServiceBrowser {
public:
    using Resolved = std::function<void(const ResolvedService& service)>;
    // The name of the error code.
    using Error = std::function<void(const std::string& errorName)>;
    using Done = std::function<void()>;

    virtual ~ServiceBrowser() = default;

    // Set once, before the first start; called on the event loop.
    virtual void setHandlers(Resolved resolved, Error error) = 0;
    // False when discovery could not be started.
    virtual bool startDiscovery(const std::string& serviceType) = 0;
    // `done` once the browser has stopped.
    virtual void stopDiscovery(Done done) = 0;
};

// For a platform without service discovery: devices are then reached only by
// address. Starting it succeeds, and nothing is ever found.
class NoServiceBrowser final : public ServiceBrowser {
public:
    void setHandlers(Resolved, Error) override {}
    bool startDiscovery(const std::string&) override { return true; }
    void stopDiscovery(Done done) override {
        if (done) done();
    }
};

}  // namespace ferlo
