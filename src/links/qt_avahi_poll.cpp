#include "links/qt_avahi_poll.h"

#include <avahi-common/timeval.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <limits>

// Avahi declares these opaque; their layout is ours to choose.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
    // What the callback being delivered was told; Avahi asks for it from inside.
    AvahiWatchEvent delivering = static_cast<AvahiWatchEvent>(0);
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    QTimer* timer = nullptr;
};

namespace ferlo {

namespace {

// A notifier may be freed from inside its own signal: Avahi frees watches in
// its callbacks. Qt then wants deleteLater, never a plain delete.
void retire(QObject* object) {
    if (object == nullptr) return;
    QObject::disconnect(object, nullptr, nullptr, nullptr);
    if (auto* notifier = qobject_cast<QSocketNotifier*>(object)) notifier->setEnabled(false);
    if (auto* timer = qobject_cast<QTimer*>(object)) timer->stop();
    object->deleteLater();
}

void deliver(AvahiWatch* watch, AvahiWatchEvent event) {
    watch->delivering = event;
    // The callback may free `watch`: nothing touches it afterwards.
    watch->callback(watch, watch->fd, event, watch->userdata);
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) {
    // Error and hang-up are reported by poll() whatever was asked for; Qt
    // wakes the read notifier for them, so a watch that only asks for them
    // still needs it.
    const bool wantsRead = (events & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP)) != 0;
    if (wantsRead && watch->read == nullptr) {
        watch->read = new QSocketNotifier(watch->fd, QSocketNotifier::Read);
        QObject::connect(watch->read, &QSocketNotifier::activated, watch->read,
                         [watch] { deliver(watch, AVAHI_WATCH_IN); });
    }
    if (watch->read != nullptr) watch->read->setEnabled(wantsRead);

    const bool wantsWrite = (events & AVAHI_WATCH_OUT) != 0;
    if (wantsWrite && watch->write == nullptr) {
        watch->write = new QSocketNotifier(watch->fd, QSocketNotifier::Write);
        QObject::connect(watch->write, &QSocketNotifier::activated, watch->write,
                         [watch] { deliver(watch, AVAHI_WATCH_OUT); });
    }
    // A socket is nearly always writable: leaving this on would spin the loop.
    if (watch->write != nullptr) watch->write->setEnabled(wantsWrite);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata) {
    auto* watch = new AvahiWatch;
    watch->fd = fd;
    watch->callback = callback;
    watch->userdata = userdata;
    watchUpdate(watch, events);
    return watch;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) { return watch->delivering; }

void watchFree(AvahiWatch* watch) {
    retire(watch->read);
    retire(watch->write);
    delete watch;
}

// Avahi gives absolute wall-clock times; a QTimer wants a delay from now.
int delayUntil(const struct timeval* when) {
    const AvahiUsec late = avahi_age(when);  // negative while `when` is ahead
    if (late >= 0) return 0;
    const AvahiUsec ms = (-late + 999) / 1000;
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) {
    // No time means: disarmed until updated again.
    if (when == nullptr) {
        timeout->timer->stop();
        return;
    }
    timeout->timer->start(delayUntil(when));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* when, AvahiTimeoutCallback callback, void* userdata) {
    auto* timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    timeout->timer = new QTimer;
    timeout->timer->setSingleShot(true);
    QObject::connect(timeout->timer, &QTimer::timeout, timeout->timer,
                     [timeout] { timeout->callback(timeout, timeout->userdata); });
    timeoutUpdate(timeout, when);
    return timeout;
}

void timeoutFree(AvahiTimeout* timeout) {
    retire(timeout->timer);
    delete timeout;
}

}  // namespace

QtAvahiPoll::QtAvahiPoll() {
    api_.userdata = this;
    api_.watch_new = watchNew;
    api_.watch_update = watchUpdate;
    api_.watch_get_events = watchGetEvents;
    api_.watch_free = watchFree;
    api_.timeout_new = timeoutNew;
    api_.timeout_update = timeoutUpdate;
    api_.timeout_free = timeoutFree;
}

}  // namespace ferlo
