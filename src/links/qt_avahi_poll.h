#pragma once

#include <avahi-common/watch.h>

namespace ferlo {

// Avahi's event-loop hooks served by Qt's loop: file descriptors through
// QSocketNotifier, timeouts through single-shot QTimers. The Avahi client then
// calls back on the application's one loop, with no thread of its own and no
// polling. Every Avahi object made with this poll must be freed before it.
class QtAvahiPoll {
public:
    QtAvahiPoll();
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    const AvahiPoll* poll() const { return &api_; }

private:
    AvahiPoll api_{};
};

}  // namespace ferlo
