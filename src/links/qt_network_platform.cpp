/*
 * Supplies the TCP/IP link with host lookup, reachability probes, network change notices and
 * service discovery, built on Qt and Avahi. Lookups and probes return at once and answer later
 * from the event loop. Each Qt-based class owns a context object that its callbacks are tied to,
 * so destroying the class drops answers still pending. makeQtNetworkPlatform() bundles the parts
 * for the link.
 */
#include "links/qt_network_platform.h"

#include "base/debug_log.h"
#include "links/avahi_service_browser.h"
#include "links/device_identifier.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInformation>
#include <QTcpSocket>
#include <QTimer>

namespace ferlo {

void QtHostResolver::resolve(const std::string& hostName, Resolved resolved) {
    QHostInfo::lookupHost(QString::fromStdString(hostName), &context_,
                          [resolved = std::move(resolved)](const QHostInfo& info) {
                              std::vector<std::string> addresses;
                              // A failed lookup is not reported apart: the callback then gets an
                              // empty list.
                              if (info.error() == QHostInfo::NoError) {
                                  for (const auto& address : info.addresses())
                                      addresses.push_back(address.toString().toStdString());
                              }
                              resolved(orderIpv4First(std::move(addresses)));
                          });
}

void QtProbeConnector::probe(const std::string& ip, int port, Millis timeout, Done done) {
    // Shared by the three signal handlers and the delayed answer, so it lives until the last of
    // them is gone.
    struct Probe {
        QTcpSocket* socket = nullptr;
        QTimer* timer = nullptr;
        Done done;
        bool finished = false;
    };
    auto state = std::make_shared<Probe>();
    state->done = std::move(done);
    state->socket = new QTcpSocket(&context_);
    state->timer = new QTimer(&context_);
    state->timer->setSingleShot(true);

    // Connection, socket error and time-out race to this point, and the flag lets the first one
    // decide.
    auto finish = [this, state](ProbeOutcome outcome) {
        if (state->finished) return;
        state->finished = true;
        // Disconnected before the abort, so that closing the socket cannot call back in here.
        // Deletion is deferred because one of these objects may be the sender of the signal being
        // handled.
        QObject::disconnect(state->socket, nullptr, nullptr, nullptr);
        state->socket->abort();
        state->socket->deleteLater();
        state->timer->stop();
        state->timer->deleteLater();
        // Never from inside probe(), even when the socket fails at once.
        QTimer::singleShot(0, &context_, [state, outcome] { state->done(outcome); });
    };
    QObject::connect(state->socket, &QTcpSocket::connected, &context_, [finish] { finish(ProbeOutcome::reachable); });
    QObject::connect(state->socket, &QTcpSocket::errorOccurred, &context_,
                     [finish] { finish(ProbeOutcome::unreachable); });
    QObject::connect(state->timer, &QTimer::timeout, &context_, [finish] { finish(ProbeOutcome::unreachable); });

    QHostAddress address;
    // The address must be a literal one, as no name is looked up here. The range check protects
    // the narrowing below: port 70000 would otherwise turn into 4464.
    if (port < 0 || port > 65535 || !address.setAddress(QString::fromStdString(ip))) {
        finish(ProbeOutcome::notStarted);
        return;
    }
    state->timer->start(static_cast<int>(timeout));
    state->socket->connectToHost(address, static_cast<quint16>(port));
}

// False means that no changes will be reported, and the link has to do without them. Destroying
// the monitor ends the connection, though Qt's shared instance lives on.
bool QtConnectivityMonitor::start(Changed changed) {
    if (!QNetworkInformation::loadDefaultBackend() || QNetworkInformation::instance() == nullptr) {
        logLine("IoxSocketCommunicationInterface: no network information backend, network changes are not watched");
        return false;
    }
    QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, &context_,
                     [changed = std::move(changed)] { changed(); });
    return true;
}

std::unique_ptr<ServiceBrowser> makePlatformServiceBrowser() {
    if (auto browser = AvahiServiceBrowser::create()) return browser;
    logLine("IoxSocketCommunicationInterface: no service discovery, devices are reached by address only");
    return std::make_unique<NoServiceBrowser>();
}

IoxSocketCommunicationInterface::Platform makeQtNetworkPlatform(std::unique_ptr<ServiceBrowser> browser) {
    IoxSocketCommunicationInterface::Platform platform;
    platform.browser = browser ? std::move(browser) : makePlatformServiceBrowser();
    platform.resolver = std::make_unique<QtHostResolver>();
    platform.prober = std::make_unique<QtProbeConnector>();
    platform.connectivity = std::make_unique<QtConnectivityMonitor>();
    return platform;
}

}  // namespace ferlo
