#include "links/avahi_service_browser.h"

#include "base/debug_log.h"
#include "base/text.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <QTimer>

namespace ferlo {

namespace {

std::string errorText(int error) { return avahi_strerror(error); }

// The link asks for "_http._tcp."; Avahi refuses a type with the trailing dot.
std::string avahiServiceType(std::string type) {
    if (!type.empty() && type.back() == '.') type.pop_back();
    return type;
}

std::map<std::string, std::string> txtMap(AvahiStringList* list) {
    std::map<std::string, std::string> txt;
    for (; list != nullptr; list = avahi_string_list_get_next(list)) {
        char* key = nullptr;
        char* value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(list, &key, &value, &size) < 0) continue;
        // A key without "=" has no value; it still counts as present.
        txt[key] = value != nullptr ? std::string(value, size) : std::string();
        avahi_free(key);
        avahi_free(value);
    }
    return txt;
}

}  // namespace

struct AvahiServiceBrowser::Callbacks {
    static void clientState(AvahiClient* client, AvahiClientState state, void* userdata) {
        auto* self = static_cast<AvahiServiceBrowser*>(userdata);
        if (state != AVAHI_CLIENT_FAILURE) return;
        // Also called from inside avahi_client_new, before client_ is set.
        const std::string error = errorText(avahi_client_errno(client));
        logLine("AvahiServiceBrowser: ERROR - lost the service discovery daemon: " + error);
        if (self->client_ == nullptr) return;
        self->report(error);
        // The client is dead for good; the next start makes a new one. It
        // cannot be freed from inside its own callback.
        QTimer::singleShot(0, &self->context_, [self] { self->freeClient(); });
    }

    static void browse(::AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                       const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiServiceBrowser*>(userdata);
        switch (event) {
            case AVAHI_BROWSER_NEW: {
                // IPv4 first and only: the link's address text holds one ":".
                AvahiServiceResolver* resolver =
                    avahi_service_resolver_new(self->client_, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                               static_cast<AvahiLookupFlags>(0), resolve, self);
                if (resolver == nullptr) {
                    logLine("AvahiServiceBrowser: ERROR - can not resolve " + toASCIIString(name) + ": " +
                            errorText(avahi_client_errno(self->client_)));
                    return;
                }
                self->resolvers_.insert(resolver);
                return;
            }
            case AVAHI_BROWSER_FAILURE: {
                const std::string error = errorText(avahi_client_errno(self->client_));
                logLine("AvahiServiceBrowser: ERROR - browsing failed: " + error);
                self->report(error);
                return;
            }
            case AVAHI_BROWSER_REMOVE:
            case AVAHI_BROWSER_CACHE_EXHAUSTED:
            case AVAHI_BROWSER_ALL_FOR_NOW:
                // A device that left is noticed by its failing probe.
                return;
        }
    }

    static void resolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                        const char* name, const char*, const char*, const char*, const AvahiAddress* address,
                        uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiServiceBrowser*>(userdata);
        if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            ResolvedService service;
            service.name = name;
            // The address rather than the ".local" name: the host resolver
            // after us needs no multicast name lookup to use it.
            service.hostName = text;
            service.port = port;
            service.txt = txtMap(txt);
            QTimer::singleShot(0, &self->context_, [self, service = std::move(service)] {
                if (self->resolved_) self->resolved_(service);
            });
        } else {
            logLine("AvahiServiceBrowser: ERROR - can not resolve " + toASCIIString(name != nullptr ? name : "") +
                    ": " + errorText(avahi_client_errno(self->client_)));
        }
        // One answer per resolver is all the link wants.
        self->resolvers_.erase(resolver);
        avahi_service_resolver_free(resolver);
    }
};

std::unique_ptr<AvahiServiceBrowser> AvahiServiceBrowser::create() {
    std::unique_ptr<AvahiServiceBrowser> browser(new AvahiServiceBrowser);
    if (!browser->connectClient()) return nullptr;
    return browser;
}

AvahiServiceBrowser::~AvahiServiceBrowser() { freeClient(); }

bool AvahiServiceBrowser::connectClient() {
    int error = 0;
    // No AVAHI_CLIENT_NO_FAIL: without a daemon this fails at once instead of
    // waiting for one.
    client_ = avahi_client_new(poll_.poll(), static_cast<AvahiClientFlags>(0), Callbacks::clientState, this, &error);
    if (client_ == nullptr) {
        logLine("AvahiServiceBrowser: no service discovery: " + errorText(error));
        return false;
    }
    return true;
}

void AvahiServiceBrowser::freeBrowsing() {
    for (auto* resolver : resolvers_) avahi_service_resolver_free(resolver);
    resolvers_.clear();
    if (browser_ != nullptr) avahi_service_browser_free(browser_);
    browser_ = nullptr;
}

void AvahiServiceBrowser::freeClient() {
    freeBrowsing();
    if (client_ != nullptr) avahi_client_free(client_);
    client_ = nullptr;
}

void AvahiServiceBrowser::report(const std::string& errorName) {
    QTimer::singleShot(0, &context_, [this, errorName] {
        if (error_) error_(errorName);
    });
}

void AvahiServiceBrowser::setHandlers(Resolved resolved, Error error) {
    resolved_ = std::move(resolved);
    error_ = std::move(error);
}

bool AvahiServiceBrowser::startDiscovery(const std::string& serviceType) {
    freeBrowsing();
    if (client_ != nullptr && avahi_client_get_state(client_) == AVAHI_CLIENT_FAILURE) freeClient();
    // A daemon that went away and came back is found again on a restart.
    if (client_ == nullptr && !connectClient()) return false;
    browser_ =
        avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, avahiServiceType(serviceType).c_str(),
                                  nullptr, static_cast<AvahiLookupFlags>(0), Callbacks::browse, this);
    if (browser_ == nullptr) {
        logLine("AvahiServiceBrowser: ERROR - can not browse " + toASCIIString(serviceType) + ": " +
                errorText(avahi_client_errno(client_)));
        return false;
    }
    return true;
}

void AvahiServiceBrowser::stopDiscovery(Done done) {
    freeBrowsing();
    if (done) QTimer::singleShot(0, &context_, std::move(done));
}

}  // namespace ferlo
