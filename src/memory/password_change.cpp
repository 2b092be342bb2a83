#include "memory/password_change.h"

#include "base/change_notifier.h"
#include "base/text.h"
#include "session/connections_set.h"
#include "session/storage_engine.h"
#include "tree/json.h"
#include "tree/node_write.h"

namespace ferlo {

namespace {
constexpr char kPasswordPath[] = "root\\sys\\pwd";
// Any request the device answers: the name, which even a locked device reads out.
constexpr char kProbeCommand[] = "read root\\sys\\_name";
}  // namespace

bool passwordKeepsAsciiRule(std::string_view password) { return toASCIIString(password) == password; }

std::string passwordWriteMessage(std::string_view password) {
    return writeCommandPrefix(kPasswordPath) + ":{\"value\":" + jsonQuote(std::string(password)) + "}";
}

namespace {

// Asks the device whether it now holds `password`, with a request whose
// token is made with it; `settle(taken)` once that is known.
void probePassword(ConnectionsSet& devices, const std::string& physicalID, const std::string& password,
                   std::function<void(bool taken)> settle, int triesLeft) {
    // A token needs the challenge of the device's last answer; an answer
    // that carried none (garbage, say) leaves the first probe without one.
    const bool withToken = devices.requiresPassword(physicalID);
    devices.transmitMessage(
        physicalID, std::string(kProbeCommand), true,
        [&devices, physicalID, password, settle, withToken, triesLeft](const std::string&) {
            // A lock is there exactly when the device sends challenges; the
            // new password is in place when the probe was authorised with it.
            const bool locked = devices.requiresPassword(physicalID);
            if (password.empty() || !locked || devices.isSecure(physicalID)) {
                settle(password.empty() ? !locked : locked);
            } else if (!withToken && triesLeft > 0) {
                probePassword(devices, physicalID, password, settle, triesLeft - 1);
            } else {
                settle(false);
            }
        },
        [settle](const std::string&) { settle(false); });
}

}  // namespace

void changeDevicePassword(ConnectionsSet& devices, StorageEngine& store, const std::string& physicalID,
                          const std::string& password, std::function<void(bool ok)> done) {
    if (!passwordKeepsAsciiRule(password) || !devices.isBrowsed(physicalID)) {
        if (done) done(false);
        return;
    }
    // Messages queued on a link that goes are dropped unanswered: the device
    // going ends the change as a failure, whatever step it had come to.
    struct Change {
        bool finished = false;
        Subscription watch;
        std::function<void()> restore;
    };
    auto change = std::make_shared<Change>();
    auto end = [change, done](bool ok) {
        if (change->finished) return;
        change->finished = true;
        change->watch.reset();
        if (!ok && change->restore) change->restore();
        if (done) done(ok);
    };
    change->watch = devices.subscribe([&devices, physicalID, end] {
        if (!devices.isBrowsed(physicalID)) end(false);
    });
    // The write's answer does not say whether the device took the password
    // (it never sends it back). The next request does: made with the new
    // password's token, it is answered as authorised only by a device that
    // took it. Until then the old password stays the one kept.
    const auto verify = [&devices, &store, physicalID, password, change, end](const std::string&) {
        if (change->finished) return;
        change->restore = [&store, physicalID, previous = store.getPassword(physicalID)] {
            store.cachePassword(physicalID, previous);
        };
        store.cachePassword(physicalID, password);
        devices.requestPriority(physicalID);
        probePassword(
            devices, physicalID, password,
            [&devices, physicalID, end](bool taken) {
                devices.releasePriority(physicalID);
                end(taken);
            },
            1);
    };
    devices.transmitMessage(
        physicalID, passwordWriteMessage(password), true, verify, [end](const std::string&) { end(false); },
        writeReplacementKey(kPasswordPath));
}

}  // namespace ferlo
