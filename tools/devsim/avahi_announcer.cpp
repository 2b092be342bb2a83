/*
 * Registers one service with the Avahi daemon and reports the outcome through two callbacks.
 * start() creates the client; when Avahi reports it running, clientState calls publish(), which
 * fills and commits an entry group, and groupState later hears whether the name was established or
 * collided. The state callbacks get the announcer itself as userdata and share its name_, group_
 * and client_, so a renamed service is retried in the same group. Errors after start() go through
 * fail().
 */
#include "devsim/avahi_announcer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace ferlo {

// Static members match the plain function pointers Avahi takes, and nesting them in the class lets
// them reach its private state through userdata.
struct AvahiAnnouncer::Callbacks {
    static void clientState(AvahiClient* client, AvahiClientState state, void* userdata) {
        auto* self = static_cast<AvahiAnnouncer*>(userdata);
        switch (state) {
            case AVAHI_CLIENT_S_RUNNING:
                // Also reached from inside avahi_client_new: use `client`, not client_.
                if (self->group_ == nullptr) self->publish(client);
                return;
            case AVAHI_CLIENT_S_COLLISION:
            case AVAHI_CLIENT_S_REGISTERING:
                // The host name is being (re)negotiated: publish again once it runs.
                if (self->group_ != nullptr) avahi_entry_group_reset(self->group_);
                return;
            case AVAHI_CLIENT_FAILURE:
                // From inside avahi_client_new, start() reports it.
                if (self->client_ == nullptr) return;
                self->fail(avahi_strerror(avahi_client_errno(client)));
                return;
            case AVAHI_CLIENT_CONNECTING:
                // Avahi enters this state only with AVAHI_CLIENT_NO_FAIL, which start() does not
                // pass.
                return;
        }
    }

    static void groupState(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
        auto* self = static_cast<AvahiAnnouncer*>(userdata);
        switch (state) {
            case AVAHI_ENTRY_GROUP_ESTABLISHED:
                // Passes name_ as it now stands, which may differ from the constructor's after a
                // collision.
                if (self->announced_) self->announced_(self->name_);
                return;
            case AVAHI_ENTRY_GROUP_COLLISION: {
                // Another simulator (or device) has this name: take the next one.
                char* alternative = avahi_alternative_service_name(self->name_.c_str());
                self->name_ = alternative;
                avahi_free(alternative);
                // Drops the entries under the old name so that publish() can fill the same group
                // again.
                avahi_entry_group_reset(group);
                self->publish(avahi_entry_group_get_client(group));
                return;
            }
            case AVAHI_ENTRY_GROUP_FAILURE:
                self->fail(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
                return;
            case AVAHI_ENTRY_GROUP_UNCOMMITED:
            case AVAHI_ENTRY_GROUP_REGISTERING:
                return;
        }
    }
};

AvahiAnnouncer::AvahiAnnouncer(std::string serviceName, std::string serviceType, int port, std::vector<std::string> txt,
                               Announced announced, Failed failed)
    : name_(std::move(serviceName)),
      type_(std::move(serviceType)),
      port_(port),
      txt_(std::move(txt)),
      announced_(std::move(announced)),
      failed_(std::move(failed)) {}

// poll_ is a member and so outlives this body: the client is freed while the poll object it uses
// still exists.
AvahiAnnouncer::~AvahiAnnouncer() {
    // Freeing the client withdraws the announcement and frees the group with it.
    if (client_ != nullptr) avahi_client_free(client_);
}

bool AvahiAnnouncer::start(std::string& error) {
    int code = 0;
    // With no flags set, a missing daemon makes this return null instead of waiting for one. True
    // from start() means only that a client exists, not that the service is announced.
    client_ = avahi_client_new(poll_.poll(), static_cast<AvahiClientFlags>(0), Callbacks::clientState, this, &code);
    if (client_ == nullptr) {
        error = avahi_strerror(code);
        return false;
    }
    return true;
}

void AvahiAnnouncer::publish(AvahiClient* client) {
    if (group_ == nullptr) {
        group_ = avahi_entry_group_new(client, Callbacks::groupState, this);
        if (group_ == nullptr) {
            fail(avahi_strerror(avahi_client_errno(client)));
            return;
        }
    }
    AvahiStringList* txt = nullptr;
    for (const auto& entry : txt_) txt = avahi_string_list_add(txt, entry.c_str());
    // The list is built in reverse; DNS-SD does not care about the order, but
    // anyone reading the announcement with a tool does.
    txt = avahi_string_list_reverse(txt);
    int result = avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                      static_cast<AvahiPublishFlags>(0), name_.c_str(), type_.c_str(),
                                                      nullptr, nullptr, static_cast<uint16_t>(port_), txt);
    avahi_string_list_free(txt);
    // A name this daemon already holds is refused here at once, while a clash found on the network
    // arrives later in groupState. Each retry takes the next name: "amp", then "amp #2", then "amp
    // #3".
    if (result == AVAHI_ERR_COLLISION) {
        char* alternative = avahi_alternative_service_name(name_.c_str());
        name_ = alternative;
        avahi_free(alternative);
        publish(client);
        return;
    }
    // Commit runs only if the add succeeded, so result holds the first error of the two.
    if (result >= 0) result = avahi_entry_group_commit(group_);
    if (result < 0) fail(avahi_strerror(result));
}

// The flag is never cleared, so later errors are dropped.
void AvahiAnnouncer::fail(const std::string& error) {
    if (hasFailed_) return;
    hasFailed_ = true;
    if (failed_) failed_(error);
}

}  // namespace ferlo
