#pragma once

#include "links/connectivity_monitor.h"
#include "links/host_resolver.h"
#include "links/ioxsocket_communication_interface.h"
#include "links/probe_connector.h"

#include <QObject>

#include <memory>

namespace ferlo {

// Host names through Qt's resolver, IPv4 addresses first.
class QtHostResolver final : public HostResolver {
public:
    void resolve(const std::string& hostName, Resolved resolved) override;

private:
    QObject context_;  // lookups still running when the resolver goes are dropped
};

// The probe connect over a QTcpSocket, destroyed as soon as it connected.
class QtProbeConnector final : public ProbeConnector {
public:
    void probe(const std::string& ip, int port, Millis timeout, Done done) override;

private:
    QObject context_;
};

// Network changes from QNetworkInformation's default backend.
class QtConnectivityMonitor final : public ConnectivityMonitor {
public:
    bool start(Changed changed) override;

private:
    QObject context_;
};

// Service discovery through the Avahi daemon; without one (no system bus, no
// daemon) the link does without it and reaches devices by address only.
std::unique_ptr<ServiceBrowser> makePlatformServiceBrowser();

// The TCP/IP link's facilities on this platform; without a browser given, the
// platform's own.
IoxSocketCommunicationInterface::Platform makeQtNetworkPlatform(std::unique_ptr<ServiceBrowser> browser = nullptr);

}  // namespace ferlo
